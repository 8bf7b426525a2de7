#pragma once

#include <QByteArray>
#include <QMetaType>

namespace backend {

// The picture of an avatar upload, read from the multipart body and decoded once to be sure
// it is one; its share thumbnail is made from that one decoding. Pure work on bytes: it may run
// on any thread.
struct UploadedPicture {
    QByteArray data;       // the "picture" part; empty when the body has none
    QByteArray format;     // "png", "jpeg"...; empty when the bytes do not decode as a picture
    QByteArray thumbnail;  // JPEG; empty when the bytes do not decode as a picture

    static UploadedPicture read(const QByteArray& body, const QByteArray& boundary);
};

} // namespace backend

Q_DECLARE_METATYPE(backend::UploadedPicture)
