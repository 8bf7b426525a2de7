#pragma once

#include "HttpResponse.h"
#include "RecordedRequest.h"

namespace backend {

class Router;
class ServerUrls;
class Store;

// The paged home feed (advertisements and articles) and the paged service list.
class CatalogueHandlers
{
public:
    CatalogueHandlers(Store& store, const ServerUrls& urls);
    void addRoutes(Router& router);

private:
    HttpResponse feed(const RecordedRequest& request) const;
    HttpResponse services(const RecordedRequest& request) const;

    Store& m_store;
    const ServerUrls& m_urls;
};

} // namespace backend
