/*
 * Turns an image into a JPEG thumbnail that fits the messaging limit, trying four falling
 * qualities at each size and halving the size until one encoding fits.
 */
#include "platform/services/MediaMessage.h"

namespace platform::services {

void MediaMessage::setThumbImage(const ui::ImagePtr& image)
{
    thumbData.clear();
    if (!image || image->qimage().isNull())
        return;

    QImage picture = image->qimage();
    while (!picture.isNull()) {
        for (double quality : {0.9, 0.7, 0.5, 0.3}) {
            QByteArray jpeg = ui::Image(picture).jpegData(quality);
            if (!jpeg.isEmpty() && jpeg.size() <= MaxThumbBytes) {
                thumbData = std::move(jpeg);
                return;
            }
        }
        // A 1x1 picture that still fails at quality 0.3 cannot shrink further, so the thumbnail
        // stays empty.
        if (picture.width() <= 1 && picture.height() <= 1)
            return;
        picture = picture.scaled(qMax(1, picture.width() / 2), qMax(1, picture.height() / 2),
                                 Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
}

} // namespace platform::services
