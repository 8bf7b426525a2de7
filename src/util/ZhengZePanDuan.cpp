#include "util/ZhengZePanDuan.h"

#include <QRegularExpression>

namespace {

// The pattern as stored, matched against the whole text like ICU's MATCHES: anchored at both
// ends, with Unicode properties so that \d is any decimal digit (general category Nd).
QRegularExpression wholeTextPattern(const QString& pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::UseUnicodePropertiesOption);
}

bool matchesWhole(const QRegularExpression& re, const QString& text)
{
    return re.match(text).hasMatch();
}

} // namespace

bool ZhengZePanDuan::checkTelNumber(const QString& telNumber)
{
    static const QRegularExpression re = wholeTextPattern(QStringLiteral(u"^1+[34578]+\\d{9}"));
    return matchesWhole(re, telNumber);
}

bool ZhengZePanDuan::checkPassword(const QString& password)
{
    static const QRegularExpression re =
        wholeTextPattern(QStringLiteral(u"^(?![0-9]+$)(?![a-zA-Z]+$)[a-zA-Z0-9]{6,18}"));
    return matchesWhole(re, password);
}

bool ZhengZePanDuan::checkUserName(const QString& userName)
{
    // 一 is U+4E00, 龥 is U+9FA5.
    static const QRegularExpression re = wholeTextPattern(QStringLiteral(u"^[a-zA-Z一-龥]{1,20}"));
    return matchesWhole(re, userName);
}

bool ZhengZePanDuan::checkUserIdCard(const QString& idCard)
{
    static const QRegularExpression re =
        wholeTextPattern(QStringLiteral(u"(^[0-9]{15}$)|([0-9]{17}([0-9]|X)$)"));
    return matchesWhole(re, idCard);
}

bool ZhengZePanDuan::checkEmployeeNumber(const QString& number)
{
    static const QRegularExpression re = wholeTextPattern(QStringLiteral(u"^[0-9]{12}"));
    return matchesWhole(re, number);
}

bool ZhengZePanDuan::checkURL(const QString& url)
{
    static const QRegularExpression re = wholeTextPattern(QStringLiteral(u"^[0-9A-Za-z]{1,50}"));
    return matchesWhole(re, url);
}
