#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace backend {

// Draws the demo pictures: a room-like scene in colours derived from the picture's path, with
// its label across the bottom. The same path always gives the same picture.
class PictureGenerator
{
public:
    static constexpr QSize kThumbnailSize{80, 80};

    // The size of a picture by the kind its path names (advert-, service-, article-...).
    static QSize sizeFor(const QString& path);
    static QImage render(const QString& path, const QString& label, QSize size);
    // Scaled to cover the size and cropped to its centre.
    static QImage cover(const QImage& source, QSize size);
    static QByteArray jpeg(const QImage& image, int quality = 85);
    // The JPEG of the picture covering kThumbnailSize. Any thread.
    static QByteArray thumbnailJpeg(const QImage& source);
};

} // namespace backend
