#pragma once

#include "StoreRecords.h"

#include <QJsonObject>

namespace backend {

class ServerUrls;

// Items of the content replies. Picture paths stay relative (the client prepends the image
// base); page links are made absolute.
namespace ContentJson {
QJsonObject article(const ArticleRecord& article, const ServerUrls& urls);
QJsonObject advert(const AdvertRecord& advert, const ServerUrls& urls);
QJsonObject service(const ServiceRecord& service, const ServerUrls& urls);
} // namespace ContentJson

} // namespace backend
