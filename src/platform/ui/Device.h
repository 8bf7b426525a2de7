#pragma once

#include <QString>

namespace ui {

// The device the application runs on, as the system reports it.
class Device {
public:
    static Device& current();

    // Text as "10.3"; configurable so that both registration paths can be exercised.
    QString systemVersion() const { return m_systemVersion; }
    void setSystemVersion(const QString& version) { m_systemVersion = version; }

private:
    Device() = default;
    QString m_systemVersion = QStringLiteral("10.3");
};

} // namespace ui
