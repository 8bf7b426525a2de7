/*
 * Adds one query parameter to a content item's URL. Page loads get the user's phone number when
 * the user is signed in, and share links get a share flag.
 */
#include "content/ContentPageUrl.h"

#include "model/UserInfoManager.h"

#include <QUrl>

QString ContentPageUrl::loadUrl(const QString& itemUrl, UserInfoManager& userMessage)
{
    // A signed-out user gets the item URL back unchanged, with no parameter at all.
    if (!userMessage.isLogin())
        return itemUrl;
    // Encoded so that a number holding "&", "#" or "+" stays one value.
    const QString phone = QString::fromLatin1(QUrl::toPercentEncoding(userMessage.userPhone()));
    return joined(itemUrl, QStringLiteral("phone=") + phone);
}

QString ContentPageUrl::shareLink(const QString& itemUrl) { return joined(itemUrl, QStringLiteral("share=1")); }

QString ContentPageUrl::joined(const QString& itemUrl, const QString& parameter)
{
    // Only whether a "?" is present matters: "a?b" becomes "a?b&share=1", and "a" becomes
    // "a?share=1".
    return itemUrl + (itemUrl.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + parameter;
}
