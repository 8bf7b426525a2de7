#include "util/compressImage.h"

namespace {

QByteArray encodeJpeg(const ui::Image& image, double quality) { return image.jpegData(quality); }

bool fits(const QByteArray& data, qint64 limit)
{
    // Unsigned comparison, as the platform's: a negative limit reads as a huge one.
    return quint64(data.size()) <= quint64(limit);
}

} // namespace

compressImage::compressImage(Encoder encoder)
    : m_encoder(std::move(encoder))
{
}

ui::ImagePtr compressImage::compressImageToMaxFileSize(const ui::ImagePtr& image, qint64 maxFileSize) const
{
    // A missing image encodes to nothing, which fits any limit and decodes to no image.
    if (!image)
        return nullptr;
    return ui::Image::imageWithData(compressedJpegData(*image, maxFileSize, m_encoder));
}

QByteArray compressImage::compressedJpegData(const ui::Image& image, qint64 limit, const Encoder& encoder)
{
    const Encoder encode = encoder ? encoder : Encoder(encodeJpeg);
    double quality = 0.9f; // 0.899999976 once widened
    QByteArray data = encode(image, quality);
    if (fits(data, limit))
        return data;
    do {
        quality -= 0.1;
        data = encode(image, quality);
    } while (quality > 0.1f && !fits(data, limit));
    return data;
}
