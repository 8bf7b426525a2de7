/*
 * Keeps routes in the order they were added, and dispatch tries them in that order. The first
 * route whose pattern matches the whole path and whose methods include the request's method gives
 * the answer.
 */
#include "Router.h"

#include "Messages.h"

namespace backend {

void Router::add(const QByteArrayList& methods, const QString& pattern, Handler handler)
{
    // Anchoring makes "/images/(.+)" match only a whole path, not a prefix of a longer one.
    m_routes.append({methods, QRegularExpression(QRegularExpression::anchoredPattern(pattern)),
                     std::move(handler)});
}

HttpResponse Router::dispatch(const RecordedRequest& request) const
{
    bool pathKnown = false;
    for (const Route& route : m_routes) {
        const QRegularExpressionMatch match = route.pattern.match(request.path);
        if (!match.hasMatch())
            continue;
        // A path match under another method is remembered for the 405 answer, and later routes are
        // still tried.
        if (!route.methods.contains(request.method)) {
            pathKnown = true;
            continue;
        }
        QStringList captures = match.capturedTexts();
        // Capture 0 is the whole match; dropping it makes captures[0] the first group.
        captures.removeFirst();
        return route.handler(request, captures);
    }
    if (pathKnown)
        return HttpResponse::failure(Messages::methodNotAllowed(), QJsonValue::Null, 405);
    return HttpResponse::notFound();
}

} // namespace backend
