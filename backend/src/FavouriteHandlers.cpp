/*
 * Serves adding, cancelling and listing a user's favourite articles through Store. Ids are read
 * from the userId and referId fields and must be positive integers. Adding and listing require the
 * user to exist, whereas cancelling does not. The list route answers both GET and POST and returns
 * the articles in the same shape as the feed.
 */
#include "FavouriteHandlers.h"

#include "ContentJson.h"
#include "Messages.h"
#include "Router.h"
#include "Store.h"

#include <QJsonArray>

namespace backend {

namespace {
// A missing, non-numeric, zero or negative value all give 0, which the handlers treat as a bad
// parameter.
qint64 idField(const RecordedRequest& request, const QString& key)
{
    bool ok = false;
    const qint64 id = request.field(key).value_or(QString()).trimmed().toLongLong(&ok);
    return ok && id > 0 ? id : 0;
}
} // namespace

FavouriteHandlers::FavouriteHandlers(Store& store, const ServerUrls& urls)
    : m_store(store)
    , m_urls(urls)
{
}

void FavouriteHandlers::addRoutes(Router& router)
{
    router.post(QStringLiteral("/appservice/collection/v1/add"),
                [this](const RecordedRequest& request, const QStringList&) { return add(request); });
    router.post(QStringLiteral("/appservice/collection/v1/cancle"),
                [this](const RecordedRequest& request, const QStringList&) { return cancel(request); });
    router.add({"GET", "POST"}, QStringLiteral("/appservice/collection/v1/list"),
               [this](const RecordedRequest& request, const QStringList&) { return list(request); });
}

HttpResponse FavouriteHandlers::add(const RecordedRequest& request)
{
    const qint64 userId = idField(request, QStringLiteral("userId"));
    const qint64 articleId = idField(request, QStringLiteral("referId"));
    // A missing typedef defaults to "1", and the check in the call below also turns a blank one
    // into "1".
    const QString typeDef = request.field(QStringLiteral("typedef")).value_or(QStringLiteral("1")).trimmed();
    if (userId == 0 || articleId == 0)
        return HttpResponse::failure(Messages::badParameters());
    // The user is checked first, so when addFavourite then fails, the missing article is the
    // failure reported.
    if (!m_store.userById(userId))
        return HttpResponse::failure(Messages::unknownUser());
    if (!m_store.addFavourite(userId, articleId, typeDef.isEmpty() ? QStringLiteral("1") : typeDef))
        return HttpResponse::failure(QStringLiteral("文章不存在"));
    return HttpResponse::success(QJsonValue::Null, QStringLiteral("收藏成功"));
}

HttpResponse FavouriteHandlers::cancel(const RecordedRequest& request)
{
    // The user's existence is not checked, so cancelling for an unknown user succeeds as well.
    const qint64 userId = idField(request, QStringLiteral("userId"));
    const qint64 articleId = idField(request, QStringLiteral("referId"));
    if (userId == 0 || articleId == 0)
        return HttpResponse::failure(Messages::badParameters());
    // Cancelling what is not a favourite is not an error: the wish is already met.
    m_store.removeFavourite(userId, articleId);
    return HttpResponse::success(QJsonValue::Null, QStringLiteral("取消收藏成功"));
}

HttpResponse FavouriteHandlers::list(const RecordedRequest& request) const
{
    const qint64 userId = idField(request, QStringLiteral("userId"));
    // The failures here still carry an empty array as their data, so the data field is always a
    // list.
    if (userId == 0)
        return HttpResponse::failure(Messages::badParameters(), QJsonArray());
    if (!m_store.userById(userId))
        return HttpResponse::failure(Messages::unknownUser(), QJsonArray());
    QJsonArray items;
    for (const ArticleRecord& article : m_store.favouriteArticles(userId))
        items.append(ContentJson::article(article, m_urls));
    return HttpResponse::success(items);
}

} // namespace backend
