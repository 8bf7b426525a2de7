#pragma once

#include "HttpResponse.h"
#include "RecordedRequest.h"

#include <QVariant>
#include <QVariantMap>

namespace backend {

class Router;
class Store;

// The application-level routes: the version record and feedback.
class AppHandlers
{
public:
    explicit AppHandlers(Store& store);
    void addRoutes(Router& router);

    // What app/getVersion answers: its "data" object and "status".
    void setVersionRecord(const QVariantMap& data, const QVariant& status);

private:
    HttpResponse version(const RecordedRequest& request) const;
    HttpResponse addSuggestion(const RecordedRequest& request);

    Store& m_store;
    QVariantMap m_versionData;
    QVariant m_versionStatus;
};

} // namespace backend
