/*
 * Gathers benchmark figures from Linux /proc: memory lines from status and smaps_rollup, CPU ticks
 * from stat, and a process tree built from parent ids. It also provides a nearest-rank percentile
 * and prints figures on standard output. A file that cannot be read gives 0 or nothing instead of
 * an error.
 */
#include "BenchSupport.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QMultiHash>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <unistd.h>

namespace bench {

namespace {
// Gives the number on the line "field:" of /proc/<pid>/status, so "VmRSS:   12345 kB" gives 12345;
// it gives 0 when the file cannot be read or has no such line.
double statusKiB(const QString& pid, const QByteArray& field)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // The colon is appended so that a field name does not also match a longer name that begins
        // with it.
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

// The number in kB on the line of /proc/<pid>/smaps_rollup that starts with `field`, or nothing
// when the file cannot be read.
std::optional<double> rollupKiB(const QString& pid, const QByteArray& field)
{
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toDouble();
    }
    return std::nullopt;
}

// The process and every process below it, from the parent ids in /proc/<pid>/stat.
QStringList processTree(const QString& root)
{
    // Each process id is stored under its parent's id, so one lookup lists a process's direct
    // children.
    QMultiHash<QString, QString> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        // Non-numeric entries in /proc, such as "self", are not processes and are skipped.
        entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile file(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = file.readAll();
        // After the command in parentheses: the state, then the parent's id.
        const QByteArray parent = line.mid(line.lastIndexOf(')') + 2).split(' ').value(1);
        children.insert(QString::fromLatin1(parent), entry);
    }
    QStringList tree{root};
    // The list grows while it is walked, so every descendant is reached breadth-first.
    for (qsizetype i = 0; i < tree.size(); ++i)
        tree += children.values(tree.at(i));
    return tree;
}
} // namespace

double percentile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // For 10 values, q 0.99 gives rank 10 (the largest) and q 0.5 gives rank 5; q 0 gives rank 0,
    // which the clamp raises to 1, the smallest.
    const size_t rank = size_t(std::ceil(q * double(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

double peakMemoryMiB(const QString& pid) { return statusKiB(pid, "VmHWM") / 1024; }

double residentMemoryMiB(const QString& pid) { return statusKiB(pid, "VmRSS") / 1024; }

TreeMemory processTreeMemory(const QString& pid)
{
    const QStringList tree = processTree(pid);
    TreeMemory memory;
    memory.processes = int(tree.size());
    memory.proportional = true;
    double pssKiB = 0;
    for (const QString& process : tree) {
        const std::optional<double> pss = rollupKiB(process, "Pss");
        // A missing rollup together with a missing /proc entry means the process ended, so it is
        // dropped from the count; otherwise the rollup could not be read.
        if (!pss && !QFile::exists(QStringLiteral("/proc/") + process)) {
            --memory.processes; // ended since the tree was read
            continue;
        }
        // A single unreadable PSS switches the whole tree to RSS, so the two measures are never
        // mixed in one sum.
        if (!pss) {
            memory.proportional = false;
            break;
        }
        pssKiB += *pss;
    }
    if (memory.proportional) {
        memory.mib = pssKiB / 1024;
        return memory;
    }
    // A process that ended by now reads as 0 here, because statusKiB gives 0 for an unreadable
    // file.
    for (const QString& process : tree)
        memory.mib += residentMemoryMiB(process);
    return memory;
}

double cpuSeconds(const QString& pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = file.readAll();
    // After the command, index 0 is the state, so utime and stime, the 14th and 15th fields of the
    // line, land at indices 11 and 12.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    // The times are in clock ticks, and dividing by the ticks per second turns them into seconds.
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    // The first three fields are the 1, 5 and 15 minute averages.
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

void report(const QString& key, double value)
{
    std::printf("figure %s %.3f\n", qPrintable(key), value);
    // The flush makes each line reach a reading pipe at once instead of waiting in stdout's
    // buffer.
    std::fflush(stdout);
}

} // namespace bench
