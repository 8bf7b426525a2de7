#include "platform/foundation/Log.h"

#include <QRegularExpression>
#include <QStringDecoder>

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

// "138****8000": the first three and the last four characters stay.
QString maskedPhone(const QString& phone)
{
    if (phone.size() < 8)
        return QStringLiteral("****");
    return phone.left(3) + QStringLiteral("****") + phone.right(4);
}

QString maskPhones(const QString& text)
{
    // A phone field's value, in JSON or in a form or query; a value cut off by the end of a
    // shortened log line counts too.
    static const QRegularExpression phoneField(
        QStringLiteral(R"re(("(?:phone|userPhone|mobile)"\s*:\s*"|(?:^|[?&\s])(?:phone|userPhone|mobile)=)((?:[^"\\&#\s]|\\.)*))re"),
        QRegularExpression::CaseInsensitiveOption);
    // A mainland mobile number anywhere else: eleven digits starting with 1.
    static const QRegularExpression mobile(QStringLiteral(R"re((?<![0-9])(1[0-9]{2})[0-9]{4}([0-9]{4})(?![0-9]))re"));

    QString out;
    qsizetype done = 0;
    for (auto it = phoneField.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(text).mid(done, match.capturedStart(2) - done);
        out += maskedPhone(match.captured(2));
        done = match.capturedEnd(2);
    }
    out += QStringView(text).mid(done);
    out.replace(mobile, QStringLiteral("\\1****\\2"));
    return out;
}

} // namespace

QString redactSecrets(const QString& text)
{
    // A value may be cut off by the end of a shortened log line: up to the end counts too.
    static const QRegularExpression jsonMember(
        QStringLiteral(R"re(("(?:userToken|token|password|pwd)"\s*:\s*)"(?:[^"\\]|\\.)*(?:"|\\?$))re"),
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
    return maskPhones(out);
}

namespace {

bool isTextType(const QByteArray& mimeType)
{
    return mimeType.startsWith("text/") || mimeType == "application/json" || mimeType.endsWith("+json")
        || mimeType == "application/xml" || mimeType.endsWith("+xml") || mimeType == "application/javascript"
        || mimeType == "application/x-www-form-urlencoded";
}

} // namespace

QString loggedBody(const QByteArray& body, const QByteArray& contentType, int maxCharacters)
{
    const QByteArray mimeType = contentType.split(';').first().trimmed().toLower();
    const auto described = [&] {
        return QStringLiteral("<%1 bytes of %2>")
            .arg(body.size())
            .arg(mimeType.isEmpty() ? QStringLiteral("unknown type") : QString::fromLatin1(mimeType));
    };
    if (!mimeType.isEmpty() && !isTextType(mimeType))
        return described();

    // Only the head is decoded: a character takes at most four bytes, and the margin keeps
    // a secret that ends just past the cut whole for the redaction. The decoder keeps a
    // character split by the head's end in its state instead of giving a replacement for it.
    const qsizetype headBytes = qsizetype(maxCharacters) * 4 + 64;
    const QByteArray head = body.left(headBytes);
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(head);
    if (decoder.hasError() || text.contains(QChar(0)))
        return described();

    text = redactSecrets(text);
    if (text.size() <= maxCharacters && head.size() == body.size())
        return text;
    qsizetype cut = qMin<qsizetype>(text.size(), maxCharacters);
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QStringLiteral("...");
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
