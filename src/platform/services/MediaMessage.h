#pragma once

#include "platform/ui/Image.h"

#include <QByteArray>
#include <QString>

namespace platform::services {

// The page a shared message opens.
struct WebpageObject {
    QString webpageUrl;
};

// A rich message for the messaging application: title, description, a small JPEG thumbnail
// and the web page it links to.
struct MediaMessage {
    // The messaging application refuses thumbnails above this size.
    static constexpr qsizetype MaxThumbBytes = 32 * 1024;

    QString title;
    QString description;
    QByteArray thumbData; // JPEG, at most MaxThumbBytes
    WebpageObject mediaObject;

    // Encodes the image as JPEG, lowering quality and then size until it fits MaxThumbBytes.
    // A null or empty image leaves the message without a thumbnail.
    void setThumbImage(const ui::ImagePtr& image);
};

} // namespace platform::services
