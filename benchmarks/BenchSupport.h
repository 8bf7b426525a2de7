#pragma once

#include <QString>

#include <vector>

namespace bench {

// The value at fraction q (0..1) of the sorted values, nearest rank.
double percentile(std::vector<double> values, double q);
inline double median(std::vector<double> values) { return percentile(std::move(values), 0.5); }

// Peak and current resident memory of a process in MiB ("self" for this one), from /proc.
double peakMemoryMiB(const QString& pid = QStringLiteral("self"));
double residentMemoryMiB(const QString& pid = QStringLiteral("self"));
// Memory of a process and all of its descendants (the web engine's helper processes) together:
// the sum of their proportional set sizes (PSS, shared pages split among the processes that map
// them) where /proc lets us read every one, else of their resident set sizes (RSS).
struct TreeMemory {
    double mib = 0;
    int processes = 0;
    bool proportional = false; // PSS, else RSS
};
TreeMemory processTreeMemory(const QString& pid);

// User plus system CPU time of a process in seconds.
double cpuSeconds(const QString& pid = QStringLiteral("self"));

// CPU time of the calling thread in milliseconds: what a frame costs the main thread, apart
// from the time it waited for a core on a busy machine.
double threadCpuMs();

// The machine's load averages, as /proc/loadavg gives them.
QString loadAverage();

// Prints "figure <key> <value>" on standard output, for the runner.
void report(const QString& key, double value);

} // namespace bench
