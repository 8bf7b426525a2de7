#pragma once

#include "HttpResponse.h"
#include "RecordedRequest.h"

#include <QByteArray>
#include <QCache>
#include <QString>

namespace backend {

class Router;
class Store;

// Pictures under "/images/" (generated ones, their 80x80 thumbnails and uploaded avatars) and
// the web pages of articles, advertisements, services and customer service.
class ResourceHandlers
{
public:
    explicit ResourceHandlers(Store& store);
    void addRoutes(Router& router);

    static constexpr const char* kThumbnailSuffix = "_80x80.jpg";

private:
    HttpResponse picture(const QString& path);
    HttpResponse avatarThumbnail(const QString& avatarPath);
    HttpResponse itemPage(const QString& kind, qint64 id, bool morePage) const;

    Store& m_store;
    QCache<QString, QByteArray> m_jpegCache;  // generated pictures, by path; cost in KiB
};

} // namespace backend
