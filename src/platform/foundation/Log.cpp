#include "platform/foundation/Log.h"

#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcPlatform, "halvern.platform", QtInfoMsg)
Q_LOGGING_CATEGORY(lcNet, "halvern.net", QtInfoMsg)
Q_LOGGING_CATEGORY(lcApp, "halvern.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUi, "halvern.ui", QtInfoMsg)
Q_LOGGING_CATEGORY(lcContent, "halvern.content", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAccount, "halvern.account", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPersonal, "halvern.personal", QtInfoMsg)
Q_LOGGING_CATEGORY(lcServices, "halvern.services", QtInfoMsg)

namespace platform {

namespace {
LogCapture* g_active = nullptr;
const QString kMask = QStringLiteral("<redacted>");
} // namespace

QString redactSecrets(const QString& text)
{
    static const QRegularExpression jsonMember(
        QStringLiteral(R"re(("(?:userToken|token|password|pwd)"\s*:\s*)"(?:[^"\\]|\\.)*")re"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression formField(
        QStringLiteral(R"re((^|[?&\s])((?:userToken|token|password)=)[^&\s]*)re"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tokenPath(
        QStringLiteral(R"re((/services/user/info/[^/\s]+/|/user/v1/update/)[^/?#\s"]+)re"));

    QString out = text;
    out.replace(jsonMember, QStringLiteral("\\1\"") + kMask + QStringLiteral("\""));
    out.replace(formField, QStringLiteral("\\1\\2") + kMask);
    out.replace(tokenPath, QStringLiteral("\\1") + kMask);
    return out;
}

LogCapture::LogCapture()
{
    m_outer = g_active;
    g_active = this;
    if (!m_outer)
        m_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    g_active = m_outer;
    if (!m_outer)
        qInstallMessageHandler(m_previous);
}

QStringList LogCapture::lines() const { return m_lines; }

bool LogCapture::contains(const QString& fragment) const
{
    for (const QString& line : m_lines) {
        if (line.contains(fragment))
            return true;
    }
    return false;
}

void LogCapture::clear() { m_lines.clear(); }

void LogCapture::handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Nested captures all see the line; the handler that was there before the outermost one
    // still prints it.
    LogCapture* base = nullptr;
    for (LogCapture* c = g_active; c; c = c->m_outer) {
        c->m_lines.append(message);
        base = c;
    }
    if (base && base->m_previous)
        base->m_previous(type, context, message);
}

} // namespace platform
