#pragma once

#include <QString>

class UserInfoManager;

// The addresses built from a content item's URL: the page that the web screens load and the
// link that a share carries. Both join their parameter with "?", or with "&" when the item
// URL already holds a "?" anywhere.
class ContentPageUrl {
public:
    // Signed in: the item URL with "phone=" and the user's number, percent-encoded.
    // Signed out: the item URL unchanged.
    static QString loadUrl(const QString& itemUrl, UserInfoManager& userMessage);
    // The item URL with "share=1"; never the user's number.
    static QString shareLink(const QString& itemUrl);

private:
    static QString joined(const QString& itemUrl, const QString& parameter);
};
