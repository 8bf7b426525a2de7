#include "platform/foundation/PerfMarks.h"

#include "platform/foundation/FrameFlush.h"

#include <QFile>
#include <QStringList>

#include <ctime>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcPerf, "halvern.perf", QtWarningMsg)

namespace platform {

namespace {

struct State {
    PerfMarks::Listener listener;
};

State& state()
{
    static State s;
    return s;
}

double monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The process's start on the same clock: field 22 of /proc/self/stat, in clock ticks since boot,
// which the monotonic clock also counts from.
double processStartMs()
{
    static const double start = [] {
        QFile stat(QStringLiteral("/proc/self/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            return monotonicMs();
        const QByteArray line = stat.readAll();
        // The command name may hold spaces; the fields after it are counted from its ")".
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        const double ticks = fields.size() > 19 ? fields.at(19).toDouble() : 0;
        return ticks * 1e3 / double(sysconf(_SC_CLK_TCK));
    }();
    return start;
}

} // namespace

double PerfMarks::sinceProcessStart() { return monotonicMs() - processStartMs(); }

void PerfMarks::mark(const QString& name)
{
    const double ms = sinceProcessStart();
    qCInfo(lcPerf).noquote() << QStringLiteral("mark %1 %2").arg(name).arg(ms, 0, 'f', 1);
    if (state().listener)
        state().listener(name, ms);
}

void PerfMarks::markAfterNextFrame(const QString& name)
{
    FrameFlush::afterNext([name] { mark(name); });
}

void PerfMarks::setListener(Listener listener) { state().listener = std::move(listener); }

} // namespace platform
