/*
 * Records each service-client call in one process-wide list and writes it as a log line. The
 * stored entry keeps every argument, while the logged copy masks the secret indices and passes
 * through redactSecrets.
 */
#include "platform/services/ServiceCallLog.h"

#include "platform/foundation/Log.h"

namespace platform::services {

ServiceCallLog& ServiceCallLog::instance()
{
    static ServiceCallLog log;
    return log;
}

void ServiceCallLog::record(const QString& service, const QString& call,
                            const QStringList& arguments, const QList<int>& secretArguments)
{
    m_entries.append({service, call, arguments});

    QStringList shown = arguments;
    for (int index : secretArguments) {
        // Out-of-range indices are skipped, so {5} on three arguments masks nothing.
        if (index >= 0 && index < shown.size())
            shown[index] = QStringLiteral("<redacted>");
    }
    // For example, record("push", "resume") logs "push.resume()".
    const QString line = QStringLiteral("%1.%2(%3)").arg(service, call, shown.join(QStringLiteral(", ")));
    qCInfo(lcServices).noquote() << redactSecrets(line);
}

QList<ServiceCall> ServiceCallLog::entries(const QString& service) const
{
    QList<ServiceCall> out;
    for (const ServiceCall& entry : m_entries) {
        if (entry.service == service)
            out.append(entry);
    }
    return out;
}

QStringList ServiceCallLog::calls() const
{
    QStringList out;
    for (const ServiceCall& entry : m_entries)
        out.append(entry.service + QLatin1Char('.') + entry.call);
    return out;
}

} // namespace platform::services
