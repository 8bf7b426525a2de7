#pragma once

#include "platform/services/SendMessageRequest.h"

#include <QString>
#include <QUrl>

// The share of a content item to the messaging application, built from the item's fields
// alone. The thumbnail is downloaded afresh in the background; the request goes to the
// messaging client once that download has ended, with the picture or without it.
class ShareRequest {
public:
    static inline const QString kThumbnailSuffix = QStringLiteral("_80x80.jpg");

    struct Content {
        QString title;
        QString description;
        QString picture;  // the picture field; its thumbnail is this followed by the suffix
        QString itemUrl;  // the model's URL, not what the web view shows
    };

    // `tag` is the share sheet button's: the chat for 101, the timeline for any other.
    static void send(const Content& content, long tag);

    // The request as sent, before the thumbnail is added.
    static platform::services::SendMessageRequest request(const Content& content, long tag);
    static int sceneForTag(long tag);
    // The thumbnail's address, or an empty URL when the picture field gives no web address.
    static QUrl thumbnailUrl(const QString& picture);
};
