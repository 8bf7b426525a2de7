#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

// One logging category per area; console lines of the system go through these.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcNet)
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcUi)
Q_DECLARE_LOGGING_CATEGORY(lcContent)
Q_DECLARE_LOGGING_CATEGORY(lcAccount)
Q_DECLARE_LOGGING_CATEGORY(lcPersonal)
Q_DECLARE_LOGGING_CATEGORY(lcServices)

namespace platform {

// Removes session tokens and passwords from a text before it reaches a log:
// JSON members and form fields named like a secret, and the token path segments of the
// user-record and avatar URLs.
QString redactSecrets(const QString& text);

// Records every message logged while it lives (and still lets them through), so tests can read
// what the system wrote to the console.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    bool contains(const QString& fragment) const;
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    QtMessageHandler m_previous = nullptr;
    LogCapture* m_outer = nullptr;
    QStringList m_lines;
};

} // namespace platform
