/*
 * Declares handlers that add, cancel and list a user's favourites against a Store held by
 * reference; addRoutes hands them to a Router, so the Store and ServerUrls must outlive this
 * object.
 */
#pragma once

#include "HttpResponse.h"
#include "RecordedRequest.h"

namespace backend {

class Router;
class ServerUrls;
class Store;

// A user's favourite articles: add, cancel and list.
class FavouriteHandlers
{
public:
    FavouriteHandlers(Store& store, const ServerUrls& urls);
    void addRoutes(Router& router);

private:
    HttpResponse add(const RecordedRequest& request);
    HttpResponse cancel(const RecordedRequest& request);
    HttpResponse list(const RecordedRequest& request) const;

    Store& m_store;
    const ServerUrls& m_urls;
};

} // namespace backend
