/*
 * Reads an avatar upload by finding the multipart part named "picture", keeping its bytes, and
 * then reading the picture format from those bytes. It decodes the picture once and makes the
 * thumbnail from that decoded image. On each failure it returns early with only the fields filled
 * so far, so data can be set while format and thumbnail stay empty.
 */
#include "UploadedPicture.h"

#include "MultipartParser.h"
#include "PictureGenerator.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace backend {

UploadedPicture UploadedPicture::read(const QByteArray& body, const QByteArray& boundary)
{
    const QList<MultipartPart> parts = MultipartParser::parse(body, boundary);
    const auto part = std::find_if(parts.cbegin(), parts.cend(),
                                   [](const MultipartPart& each) { return each.name == "picture"; });
    UploadedPicture picture;
    if (part == parts.cend() || part->data.isEmpty())
        return picture;
    picture.data = part->data;
    // The file name says nothing reliable about the bytes; the format is read from them.
    QBuffer buffer;
    buffer.setData(picture.data);
    QImageReader reader(&buffer);
    // The format is read from the first bytes before any full decode and is lowercased, so "PNG"
    // comes out as "png".
    const QByteArray format = reader.format().toLower();
    if (format.isEmpty())
        return picture;
    // The format can be recognised while the picture fails to decode, so format is set only after
    // the full read succeeds.
    const QImage image = reader.read();
    if (image.isNull())
        return picture;
    picture.format = format;
    picture.thumbnail = PictureGenerator::thumbnailJpeg(image);
    return picture;
}

} // namespace backend
