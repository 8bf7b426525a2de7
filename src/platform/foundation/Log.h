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
// user-record and avatar URLs. Phone numbers keep only their first three and last four digits
// ("138****8000"): mobile numbers anywhere in the text, and any value of a phone field.
QString redactSecrets(const QString& text);

// How a reply body appears in a log: text is cut after maxCharacters characters (never inside
// one) with "..." marking the cut, then redacted; a body that is not text (a picture, bytes
// that are not UTF-8) is given as its size and content type, never as its bytes.
QString loggedBody(const QByteArray& body, const QByteArray& contentType = {}, int maxCharacters = 500);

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
