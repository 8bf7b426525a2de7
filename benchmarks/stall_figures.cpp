// The longest main-thread stall in the first seconds after start, with a user scrolling: the app
// starts as usual; once its feed has been drawn, a scripted finger flicks the feed up and down
// (a press, quick moves, a release that leaves the list coasting, a rest) until five seconds
// after the process began (at least two seconds of it). Prints the longest time the main thread
// kept an event waiting in that span.
//
//   bench_stall [--rest MS]   the rest after each flick (600 ms: the list is still coasting)
#include "BenchSupport.h"
#include "StallWatch.h"

#include "app/AppMain.h"
#include "platform/foundation/PerfMarks.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "platform/web/WebWarmUp.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>

namespace {

constexpr double kUntilMs = 5000;
constexpr double kAtLeastMs = 2000;
constexpr int kMoves = 8;
constexpr int kMoveMs = 12;
constexpr int kDefaultRestMs = 600;

class ScriptedUser : public QObject {
public:
    ScriptedUser(bench::StallWatch& watch, int restMs)
        : m_watch(watch)
        , m_restMs(restMs)
    {
        platform::PerfMarks::setListener([this](const QString& name, double ms) {
            if (name == QLatin1String("feed-drawn") && m_endMs < 0) {
                m_endMs = std::max(kUntilMs, ms + kAtLeastMs);
                m_watch.reset();
                flick();
            }
        });
    }

private:
    void flick()
    {
        if (platform::PerfMarks::sinceProcessStart() >= m_endMs) {
            bench::report(QStringLiteral("stall_max_ms"), m_watch.longestMs());
            // Whether the web engine's warm-up ran in the span measured, or waited beyond it.
            bench::report(QStringLiteral("spare_view_ready"), web::WebWarmUp::isSpareReady() ? 1 : 0);
            QCoreApplication::exit(0);
            return;
        }
        const auto window = ui::Window::keyWindow();
        if (!window)
            qFatal("no window");
        // Up the feed twice, then back down, so that the list stays within its rows.
        const double direction = (m_flicks++ % 4) < 2 ? -1 : 1;
        const ui::Point from{187, direction < 0 ? 520.0 : 220.0};
        ui::TouchDriver::press(*window, from);
        move(window, from, direction, 1);
    }

    void move(const std::shared_ptr<ui::Window>& window, ui::Point from, double direction, int step)
    {
        QTimer::singleShot(kMoveMs, this, [this, window, from, direction, step] {
            const ui::Point at{from.x, from.y + direction * 35.0 * step};
            if (step < kMoves) {
                ui::TouchDriver::moveTo(*window, at);
                move(window, from, direction, step + 1);
                return;
            }
            ui::TouchDriver::release(*window, at);
            QTimer::singleShot(m_restMs, this, [this] { flick(); });
        });
    }

    bench::StallWatch& m_watch;
    int m_restMs;
    double m_endMs = -1;
    int m_flicks = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QStringList arguments = QApplication::arguments().mid(1);
    int restMs = kDefaultRestMs;
    if (const int at = int(arguments.indexOf(QStringLiteral("--rest"))); at >= 0 && at + 1 < arguments.size()) {
        restMs = arguments.at(at + 1).toInt();
        arguments.remove(at, 2);
    }
    bench::StallWatch watch;
    ScriptedUser user(watch, restMs);
    const int code = runApplication(arguments);
    watch.stop();
    return code;
}
