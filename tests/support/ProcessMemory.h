#pragma once

// A process's memory, from the kernel's account of it in /proc.

#include <QByteArray>
#include <QFile>

namespace halverntest {

// A "Vm...:" figure of /proc/<pid>/status in bytes ("self": this process); -1 when unreadable.
inline qint64 statusBytes(const char* field, const QByteArray& pid = "self")
{
    QFile status("/proc/" + pid + "/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

inline qint64 residentBytes(const QByteArray& pid = "self") { return statusBytes("VmRSS", pid); }
inline qint64 peakResidentBytes() { return statusBytes("VmHWM"); }

// Starts the peak (VmHWM) afresh from the present resident size.
inline bool resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// The address sanitizer holds freed memory back on purpose: resident sizes say little under it.
inline bool underAddressSanitizer()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
}

} // namespace halverntest
