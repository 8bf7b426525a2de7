#pragma once

#include "HttpResponse.h"
#include "RecordedRequest.h"

#include <QByteArrayList>
#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <functional>

namespace backend {

// Maps a request's method and path to its handler. Patterns are regular expressions matched
// against the whole path; their capture groups are handed to the handler.
class Router
{
public:
    using Handler = std::function<HttpResponse(const RecordedRequest&, const QStringList& captures)>;

    void add(const QByteArrayList& methods, const QString& pattern, Handler handler);
    void get(const QString& pattern, Handler handler) { add({"GET"}, pattern, std::move(handler)); }
    void post(const QString& pattern, Handler handler) { add({"POST"}, pattern, std::move(handler)); }

    // The handler's reply; 405 when the path is known but not for that method, else 404.
    HttpResponse dispatch(const RecordedRequest& request) const;

private:
    struct Route {
        QByteArrayList methods;
        QRegularExpression pattern;
        Handler handler;
    };
    QList<Route> m_routes;
};

} // namespace backend
