// Runs the app's figures and their baselines, alternating app and baseline run by run, and
// prints for each figure the app's median, the baseline's median, their ratio and the target,
// with the machine's load before and after. The stand-in back end runs in a process of its own,
// its store grown to a thousand articles, for the app and the baselines alike.
//
//   bench_runner --bin BUILD_DIR --runs N [--display offscreen|virtual]
//                [--only start,idle,feed,article,stall]
#include "BenchSupport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <cstdio>
#include <optional>

namespace {

// Holds one figure's samples, the app's and the baseline's, kept apart so that each column gets
// its own median and run count.
struct Samples {
    std::vector<double> app;
    std::vector<double> base;
};

// Figure name to samples; a QMap iterates in key order, so the printed order comes from g_order,
// not from this map.
QMap<QString, Samples> g_figures;
QMap<QString, QString> g_targets;
QStringList g_order;

// Appends one sample to the app side or the baseline side of a figure, and records the figure's
// name the first time it is seen.
void add(const QString& figure, bool app, double value)
{
    // Keeps each figure once in g_order, in the order the benches first report it, which is the
    // order of the printed table.
    if (!g_order.contains(figure))
        g_order << figure;
    (app ? g_figures[figure].app : g_figures[figure].base).push_back(value);
}

// What the figure should come to: a ratio to the baseline ("<= 1.15x") or a value ("< 16.7").
void target(const QString& figure, const QString& text) { g_targets.insert(figure, text); }

// A child process whose output (both channels) is read line by line.
class Child {
public:
    // Starts the program at once; the clock starts before the launch, so elapsedMs counts process
    // creation as part of start time.
    Child(const QString& program, const QStringList& arguments, const QProcessEnvironment& env)
    {
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        m_process.setProcessEnvironment(env);
        // Stdout and stderr arrive as one stream, so a line printed on either channel reaches
        // waitForLine.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_clock.start();
        m_process.start();
        // A program that has not started within 10 s ends the whole runner.
        if (!m_process.waitForStarted(10000))
            qFatal("could not start %s", qPrintable(program));
    }
    // Kills a program still running when its Child leaves scope, so each measured run ends with
    // its lambda and the back end ends with main.
    ~Child()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // The process id as text, the form the bench:: memory and CPU helpers take.
    QString pid() const { return QString::number(m_process.processId()); }
    double elapsedMs() const { return double(m_clock.nsecsElapsed()) / 1e6; }
    // Every line read so far, including lines read past a match, so later parsing sees the whole
    // output up to that point.
    QStringList lines() const { return m_lines; }

    // Waits for a line matching `pattern`; returns it, or nothing after the time-out or exit.
    std::optional<QString> waitForLine(const QRegularExpression& pattern, int ms = 60000)
    {
        // One deadline for the whole wait, however many times the loop polls.
        QDeadlineTimer deadline(ms);
        while (true) {
            // Buffered lines are consumed before the exit check below, so lines printed just
            // before a program exits are still recorded and matched.
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                m_lines << line;
                if (pattern.match(line).hasMatch())
                    return line;
            }
            // Returns empty on time-out or exit, but only once no complete line is left in the
            // buffer.
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return std::nullopt;
            // Waits at most 100 ms per slice so that the deadline and the exit state are rechecked
            // often; for example, with 250 ms left it waits 100, and with 0 left it waits 1.
            if (!m_process.waitForReadyRead(int(std::max<qint64>(1, std::min<qint64>(deadline.remainingTime(), 100))))
                && m_process.state() == QProcess::NotRunning) {
                // After an exit, one more non-blocking read picks up data that arrived with the
                // exit; the next pass reads it before returning.
                m_process.waitForReadyRead(0);
            }
        }
    }
    bool waitForExit(int ms = 180000)
    {
        // The pattern matches no line, so this reads and records output until the program exits or
        // the time runs out.
        waitForLine(noLine(), ms);
        return m_process.state() == QProcess::NotRunning;
    }
    // Reads its output until `ms` after it was started, or until it exits.
    void readUntil(double ms)
    {
        // Waits only for what is left of `ms` since start: readUntil(5000) at 1200 ms elapsed
        // reads for 3800 ms, and does nothing past 5000.
        if (const double left = ms - elapsedMs(); left > 0)
            waitForLine(noLine(), int(std::ceil(left)));
    }

private:
    // `^\b$` can match no string: it allows only an empty one, and a word boundary needs a word
    // character.
    static QRegularExpression noLine() { return QRegularExpression(QStringLiteral("^\\b$")); }

    QProcess m_process;
    QElapsedTimer m_clock;
    QStringList m_lines;
};

// Returns the number after the first "mark NAME " line, or -1 when no line has that mark.
double markValue(const QStringList& lines, const QString& name)
{
    const QRegularExpression pattern(QStringLiteral("mark %1 ([0-9.]+)").arg(name));
    for (const QString& line : lines) {
        if (const auto m = pattern.match(line); m.hasMatch())
            return m.captured(1).toDouble();
    }
    return -1;
}

// Reads "figure KEY VALUE" lines of a finished program.
QMap<QString, double> figuresOf(const QStringList& lines)
{
    QMap<QString, double> out;
    // Anchored at the line's start; lines are trimmed as they are read, so leading spaces do not
    // stop a match.
    static const QRegularExpression pattern(QStringLiteral("^figure (\\S+) (-?[0-9.]+)"));
    for (const QString& line : lines) {
        // A key reported twice keeps its last value, since QMap::insert replaces.
        if (const auto m = pattern.match(line); m.hasMatch())
            out.insert(m.captured(1), m.captured(2).toDouble());
    }
    return out;
}

void sleepMs(int ms) { QThread::msleep(ulong(ms)); }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption binOption(QStringLiteral("bin"), QStringLiteral("Build directory."), QStringLiteral("DIR"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs of each."), QStringLiteral("N"),
                                        QStringLiteral("7"));
    const QCommandLineOption displayOption(QStringLiteral("display"), QStringLiteral("offscreen or virtual."),
                                           QStringLiteral("KIND"), QStringLiteral("offscreen"));
    const QCommandLineOption onlyOption(QStringLiteral("only"), QStringLiteral("start,idle,feed,article,stall"),
                                        QStringLiteral("LIST"), QStringLiteral("start,idle,feed,article,stall"));
    parser.addOptions({binOption, runsOption, displayOption, onlyOption});
    parser.process(app);
    const QDir bin(parser.value(binOption));
    // At least one run; a missing or non-numeric value reads as 0 and becomes 1.
    const int runs = std::max(1, parser.value(runsOption).toInt());
    // Any value but "virtual" means offscreen.
    const bool virtualDisplay = parser.value(displayOption) == QLatin1String("virtual");
    // Names are matched exactly below, and an unknown name selects nothing.
    const QStringList only = parser.value(onlyOption).split(QLatin1Char(','));
    const QString where = virtualDisplay ? QStringLiteral("virtual display") : QStringLiteral("offscreen");

    // Holds the back end's database and the shared home directory; both are removed when main
    // returns.
    QTemporaryDir scratch;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A virtual display is reached through the X11 platform plugin; otherwise nothing is drawn on
    // screen.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), virtualDisplay ? QStringLiteral("xcb") : QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("halvern.perf.info=true"));

    const QString appPath = bin.filePath(QStringLiteral("src/halvern"));
    auto benchPath = [&](const QString& name) { return bin.filePath(QStringLiteral("benchmarks/") + name); };
    // Taken before any program runs, to compare with the load printed after the table.
    const QString loadBefore = bench::loadAverage();

    // The back end's store, seeded once with the demo content and a thousand articles.
    const QString database = scratch.filePath(QStringLiteral("backend.sqlite"));
    {
        // The seeding run sets only the platform; the service URLs are not known yet, because the
        // back end starts after it.
        QProcessEnvironment seedEnv = QProcessEnvironment::systemEnvironment();
        seedEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        Child seeding(benchPath(QStringLiteral("bench_feed")), {QStringLiteral("--seed"), database}, seedEnv);
        // Waits up to the default 180 s; the block's end destroys the seeding Child before the
        // back end opens the same file.
        if (!seeding.waitForExit())
            qFatal("could not seed the back end's store");
    }
    QProcessEnvironment backendEnv = QProcessEnvironment::systemEnvironment();
    backendEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Port 0 lets the back end pick a free port; it prints its URL, which becomes the base for
    // every service address.
    Child backend(bin.filePath(QStringLiteral("backend/halvern-backend")),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--database"), database}, backendEnv);
    const auto url = backend.waitForLine(QRegularExpression(QStringLiteral("^http://")), 30000);
    if (!url)
        qFatal("the back end did not start");
    QString base = *url;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    env.insert(QStringLiteral("HALVERN_SERVICE_BASE_URL"), base);
    env.insert(QStringLiteral("HALVERN_USER_BASE_URL"), base.chopped(1));
    env.insert(QStringLiteral("HALVERN_IMAGE_BASE_URL"), base + QStringLiteral("images/"));
    env.insert(QStringLiteral("HALVERN_KEFU_URL"), base + QStringLiteral("appservice/resource/app/clientserver.html"));
    // One home for every run, as a user's later starts find it (past the first start's guide).
    env.insert(QStringLiteral("HALVERN_HOME"), scratch.filePath(QStringLiteral("home")));

    // The trailing space requires the mark's value to follow the name.
    const QRegularExpression feedDrawn(QStringLiteral("mark feed-drawn "));
    const QRegularExpression firstFrame(QStringLiteral("mark first-frame"));

    const QString startFigure = QStringLiteral("start to feed drawn (flushed), %1 (ms)").arg(where);
    const QString peakFigure = QStringLiteral("peak memory at first screen, %1 (MiB)").arg(where);
    const QString replyFigure = QStringLiteral("feed reply to rows drawn (flushed), %1 (ms)").arg(where);
    target(startFigure, QStringLiteral("<= 1.15x"));
    target(peakFigure, QStringLiteral("<= 1.2x"));
    target(replyFigure, QStringLiteral("< 16.7"));
    // The app against a window that loads the same Qt modules and draws a line of text in the
    // app's font. The peak is read at the first screen, before the app's web engine starts; the
    // memory again 5 s after start, with the web engine's processes (children of the app's).
    auto runStart = [&](bool isApp, bool record) {
        // A record=false pass only warms caches; it still requires the first line, but adds
        // nothing.
        Child child(isApp ? appPath : benchPath(QStringLiteral("bench_empty_window_linked")), {}, env);
        const auto line = child.waitForLine(isApp ? feedDrawn : firstFrame);
        // Read right after the matching line, so start time is launch to that line, for example
        // 812.4 ms.
        const double ms = child.elapsedMs();
        // Peak memory is read before the line check and before the 5 s wait, so it reflects the
        // first screen only.
        const double peak = bench::peakMemoryMiB(child.pid());
        if (!line)
            qFatal("no first frame from %s:\n%s", isApp ? "the app" : "the baseline", qPrintable(child.lines().join('\n')));
        if (!record)
            return;
        // Keeps reading output until 5 s after launch, so the tree's memory is measured at a fixed
        // moment for app and baseline.
        child.readUntil(5000);
        const bench::TreeMemory later = bench::processTreeMemory(child.pid());
        add(startFigure, isApp, ms);
        add(peakFigure, isApp, peak);
        // The label names PSS or RSS by what processTreeMemory could read, so the two kinds land
        // in separate rows.
        add(QStringLiteral("memory 5 s after start, all its processes (%1), %2 (MiB)")
                .arg(later.proportional ? QStringLiteral("PSS") : QStringLiteral("RSS"), where),
            isApp, later.mib);
        add(QStringLiteral("  (processes counted 5 s after start, %1)").arg(where), isApp, later.processes);
        if (isApp) {
            const double reply = markValue(child.lines(), QStringLiteral("feed-reply"));
            const double drawn = markValue(child.lines(), QStringLiteral("feed-drawn"));
            // The time from the feed reply to the rows being drawn; if either mark is missing,
            // markValue's -1 enters the difference.
            add(replyFigure, true, drawn - reply);
        }
    };
    // The same window with Qt Widgets alone: what the other Qt modules cost to load, for reference.
    auto runWidgetsOnlyStart = [&] {
        // Recorded on the baseline side only, so its rows show "-" for the app and the ratio.
        Child child(benchPath(QStringLiteral("bench_empty_window")), {}, env);
        if (!child.waitForLine(firstFrame))
            qFatal("no first frame from the window of Qt Widgets alone");
        add(QStringLiteral("  (the same window, Qt Widgets alone: start, %1 (ms))").arg(where), false, child.elapsedMs());
        add(QStringLiteral("  (the same window, Qt Widgets alone: peak memory, %1 (MiB))").arg(where), false,
            bench::peakMemoryMiB(child.pid()));
    };
    const QString idleFigure = QStringLiteral("CPU idle on the home screen, 10 s, %1 (%)").arg(where);
    target(idleFigure, QStringLiteral("< 0.5"));
    auto runIdle = [&](bool isApp) {
        Child child(isApp ? appPath : benchPath(QStringLiteral("bench_empty_window_linked")), {}, env);
        if (!child.waitForLine(isApp ? feedDrawn : firstFrame))
            qFatal("no first frame");
        // 2 s of settling after the first screen, so start-up work does not count as idle use.
        sleepMs(2000);
        const double before = bench::cpuSeconds(child.pid());
        sleepMs(10000);
        const double used = bench::cpuSeconds(child.pid()) - before;
        // CPU seconds over the 10 s window as a percentage: 0.03 s used gives 0.3.
        add(idleFigure, isApp, used / 10.0 * 100);
    };
    auto runProgram = [&](const QString& program, const QStringList& arguments) {
        Child child(program, arguments, env);
        // waitForExit also records all output, which the caller parses for figure and other lines.
        if (!child.waitForExit())
            qFatal("%s did not finish", qPrintable(program));
        return std::make_pair(figuresOf(child.lines()), child.lines());
    };

    // The progress line goes to stderr; the table goes to stdout.
    std::fprintf(stderr, "bench: %d alternating runs of each, %s\n", runs, qPrintable(where));
    if (only.contains(QLatin1String("start"))) {
        // Two unrecorded runs, one of each, so neither side pays alone for a cold file cache.
        runStart(true, false); // warm the file cache for both
        runStart(false, false);
        for (int i = 0; i < runs; ++i) {
            // The app goes first on even runs and second on odd ones, so order effects fall on
            // both sides equally.
            const bool appFirst = i % 2 == 0;
            runStart(appFirst, true);
            runStart(!appFirst, true);
            runWidgetsOnlyStart();
        }
    }
    if (only.contains(QLatin1String("idle"))) {
        // Idle runs are capped at three pairs, since each takes over 12 s.
        for (int i = 0; i < std::min(runs, 3); ++i) {
            runIdle(i % 2 == 0);
            runIdle(i % 2 != 0);
        }
    }
    if (only.contains(QLatin1String("article"))) {
        const QString firstFigure = QStringLiteral("article tap to page loaded, first article, %1 (ms)").arg(where);
        const QString laterFigure = QStringLiteral("article tap to page loaded, later article, %1 (ms)").arg(where);
        target(firstFigure, QStringLiteral("<= 1.2x"));
        target(laterFigure, QStringLiteral("<= 1.2x"));
        // The app says which pages it opened and at what size; the first run learns them.
        QStringList pageUrls;
        QString viewSize;
        auto runArticle = [&] {
            const auto [figures, lines] = runProgram(benchPath(QStringLiteral("bench_article")), {});
            QStringList urls;
            for (const QString& line : lines) {
                if (line.startsWith(QLatin1String("url ")))
                    urls << line.mid(4);
                else if (line.startsWith(QLatin1String("size ")))
                    viewSize = line.mid(5);
            }
            // Requires at least two pages and a later-article figure; otherwise the bare view
            // would have nothing to load.
            if (urls.size() < 2 || !figures.contains(QStringLiteral("later_tap_to_loaded_ms")))
                qFatal("the article bench did not open two pages:\n%s", qPrintable(lines.join('\n')));
            // The last article run's pages feed the next bare-view run; run 0 opens with the app,
            // so the baseline never starts without them.
            pageUrls = urls;
            add(firstFigure, true, figures.value(QStringLiteral("first_tap_to_loaded_ms")));
            add(laterFigure, true, figures.value(QStringLiteral("later_tap_to_loaded_ms")));
        };
        auto runBareView = [&] {
            // The bare view loads the same two pages at the size the app reported, so both load
            // comparable content.
            const auto figures =
                runProgram(benchPath(QStringLiteral("bench_bare_webview")), {pageUrls.value(0), pageUrls.value(1), viewSize})
                    .first;
            add(firstFigure, false, figures.value(QStringLiteral("first_tap_to_loaded_ms")));
            add(laterFigure, false, figures.value(QStringLiteral("later_tap_to_loaded_ms")));
        };
        for (int i = 0; i < runs; ++i) {
            if (i % 2 == 0) {
                runArticle();
                runBareView();
            } else {
                runBareView();
                runArticle();
            }
        }
    }
    if (only.contains(QLatin1String("feed"))) {
        const QString cpu99 = QStringLiteral("scroll frame p99, main-thread CPU, 1000 rows, %1 (ms)").arg(where);
        const QString cpu50 = QStringLiteral("scroll frame p50, main-thread CPU, 1000 rows, %1 (ms)").arg(where);
        const QString wall99 = QStringLiteral("scroll frame p99, wall, 1000 rows, %1 (ms)").arg(where);
        const QString wall50 = QStringLiteral("scroll frame p50, wall, 1000 rows, %1 (ms)").arg(where);
        const QString memory = QStringLiteral("memory after scrolling 1000 articles over first screen, app alone (MiB)");
        target(cpu99, QStringLiteral("<= 1.0x"));
        target(memory, QStringLiteral("<= 40"));
        // At most three pairs; the app's feed bench always runs before the stock list.
        for (int i = 0; i < std::min(runs, 3); ++i) {
            const auto feed = runProgram(benchPath(QStringLiteral("bench_feed")), {}).first;
            const auto list = runProgram(benchPath(QStringLiteral("bench_stock_list")), {}).first;
            // Each figure maps to the key both programs print, so app and baseline land in the
            // same row.
            for (const auto& [figure, key] : {std::pair{cpu99, "scroll_cpu_p99_ms"}, std::pair{cpu50, "scroll_cpu_p50_ms"},
                                               std::pair{wall99, "scroll_p99_ms"}, std::pair{wall50, "scroll_p50_ms"}}) {
                add(figure, true, feed.value(QString::fromLatin1(key)));
                add(figure, false, list.value(QString::fromLatin1(key)));
            }
            add(QStringLiteral("steady full-window repaint, %1 (ms)").arg(where), true, feed.value(QStringLiteral("repaint_ms")));
            // Memory growth from scrolling, after minus first screen, for the app alone with no
            // baseline.
            add(memory, true,
                feed.value(QStringLiteral("memory_after_scroll_mib")) - feed.value(QStringLiteral("memory_first_screen_mib")));
        }
    }
    if (only.contains(QLatin1String("stall"))) {
        // A finger that flicks again while the list still coasts (the web engine's warm-up waits
        // for rest), and one that flicks once and lets the list come to rest (the warm-up takes
        // its steps in the span measured).
        for (const int rest : {600, 4000}) {
            // The rest value enters the name, so the 600 ms and 4000 ms cases form separate rows.
            const QString stall =
                QStringLiteral("longest main-thread stall, first 5 s, flicks %1 ms apart, %2 (ms)").arg(rest).arg(where);
            const QString ready = QStringLiteral("  (web engine ready within those 5 s, flicks %1 ms apart: runs)").arg(rest);
            target(stall, QStringLiteral("<= 50"));
            // The count of runs where the spare view was ready, added once, so its median is that
            // count, for example 5 of 7.
            double readyRuns = 0;
            for (int i = 0; i < runs; ++i) {
                const auto figures =
                    runProgram(benchPath(QStringLiteral("bench_stall")), {QStringLiteral("--rest"), QString::number(rest)}).first;
                add(stall, true, figures.value(QStringLiteral("stall_max_ms")));
                readyRuns += figures.value(QStringLiteral("spare_view_ready"));
            }
            add(ready, true, readyRuns);
        }
    }

    // Columns: medians of app and baseline, app divided by baseline, target, and sample counts as
    // app/baseline.
    std::printf("\n%-78s %9s %9s %6s %9s  %s\n", "figure (medians)", "app", "baseline", "ratio", "target", "runs");
    // std::as_const keeps the range loop from detaching the shared list.
    for (const QString& figure : std::as_const(g_order)) {
        const Samples& s = g_figures[figure];
        const double app = bench::median(s.app);
        const double baseValue = bench::median(s.base);
        const QString baseText = s.base.empty() ? QStringLiteral("-") : QString::number(baseValue, 'f', 2);
        // No ratio without samples on both sides or with a zero baseline, which would divide by
        // zero.
        const QString ratio = s.base.empty() || s.app.empty() || baseValue == 0 ? QStringLiteral("-")
                                                                                : QString::number(app / baseValue, 'f', 2);
        const QString appText = s.app.empty() ? QStringLiteral("-") : QString::number(app, 'f', 2);
        // The counts show how many runs each median rests on, for example 7/7, or 3/0 for app-only
        // rows.
        std::printf("%-78s %9s %9s %6s %9s  %zu/%zu\n", qPrintable(figure), qPrintable(appText), qPrintable(baseText),
                    qPrintable(ratio), qPrintable(g_targets.value(figure, QStringLiteral("-"))), s.app.size(), s.base.size());
    }
    // Load before and after; a higher figure after suggests other work disturbed the runs.
    std::printf("load average (1, 5, 15 min): %s before, %s after\n", qPrintable(loadBefore),
                qPrintable(bench::loadAverage()));
    return 0;
}
