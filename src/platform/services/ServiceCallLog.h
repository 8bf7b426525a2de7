#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace platform::services {

// One call that the system made on an outside service client.
struct ServiceCall {
    QString service;      // "messaging", "push", "analytics", "customerChat"
    QString call;         // the client's method name
    QStringList arguments; // the arguments as text, in the method's order (secrets unmasked)
};

// Every call made on the service clients, in order across all of them, so tests can check
// what was asked and in which sequence. Each call is also logged, with secrets masked.
class ServiceCallLog {
public:
    static ServiceCallLog& instance();

    // `secretArguments` are indices into `arguments` that the log line masks.
    void record(const QString& service, const QString& call, const QStringList& arguments = {},
                const QList<int>& secretArguments = {});

    QList<ServiceCall> entries() const { return m_entries; }
    QList<ServiceCall> entries(const QString& service) const;
    // "service.call" for each entry, in order.
    QStringList calls() const;
    void clear() { m_entries.clear(); }

private:
    ServiceCallLog() = default;
    QList<ServiceCall> m_entries;
};

} // namespace platform::services
