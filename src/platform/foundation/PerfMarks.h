#pragma once

#include <QLoggingCategory>
#include <QString>

#include <functional>

// Marks of the app's own progress (first frame, feed drawn...) for measuring it from outside:
// off unless the rules enable "halvern.perf" (QT_LOGGING_RULES="halvern.perf.info=true").
Q_DECLARE_LOGGING_CATEGORY(lcPerf)

namespace platform {

class PerfMarks {
public:
    // Reports `name` now: "mark <name> <milliseconds since the process began>".
    static void mark(const QString& name);
    // Reports `name` once the next frame of a window has reached the screen (painted and
    // flushed).
    static void markAfterNextFrame(const QString& name);

    // Milliseconds since the process began (the system's start time of the process).
    static double sinceProcessStart();

    // Hears every mark, enabled or not (benchmarks in the same process); one at a time.
    using Listener = std::function<void(const QString& name, double msSinceStart)>;
    static void setListener(Listener listener);
};

} // namespace platform
