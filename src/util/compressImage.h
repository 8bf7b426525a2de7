#pragma once

#include "platform/ui/Image.h"

#include <QByteArray>

#include <functional>

// JPEG compression step by step down to a size limit (the avatar upload runs the
// same algorithm with its own limit, through compressedJpegData).
class compressImage {
public:
    // Encodes an image as JPEG at a quality from 0 to 1.
    using Encoder = std::function<QByteArray(const ui::Image&, double quality)>;

    // The encoder defaults to ui::Image::jpegData; tests pass one that records the qualities.
    explicit compressImage(Encoder encoder = {});

    // compressImage:toMaxFileSize: the image decoded from the last encoding tried (see
    // compressedJpegData); a null image gives a null image.
    ui::ImagePtr compressImageToMaxFileSize(const ui::ImagePtr& image, qint64 maxFileSize) const;

    // The encoding loop itself: quality 0.9 (single precision, widened), then 0.1 less each time
    // (in double precision) while the quality is above 0.1f and the data is longer than `limit`
    // (lengths compared as unsigned numbers). Tries 0.9, 0.8, ..., 0.2, 0.0999999762 at most;
    // returns the last data, fitting or not.
    static QByteArray compressedJpegData(const ui::Image& image, qint64 limit,
                                         const Encoder& encoder = {});

private:
    Encoder m_encoder;
};
