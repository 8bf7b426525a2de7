/*
 * Serves two paged catalogue lists from Store: the home feed, which combines every advertisement
 * with a page of articles, and the service list. Both read their paging from request fields, using
 * a default when a field is missing or blank. Their status is the text "1" or "0" rather than a
 * number, and every item is shaped by ContentJson.
 */
#include "CatalogueHandlers.h"

#include "ContentJson.h"
#include "Messages.h"
#include "Router.h"
#include "Store.h"
#include "Validation.h"

#include <QJsonArray>

namespace backend {

namespace {
constexpr int kMaxPageSize = 100;

// These two routes give their status as text.
HttpResponse textFailure(const QString& msg)
{
    // The status is the string "0", not a number; the success replies below use the string "1".
    return HttpResponse::envelope(QStringLiteral("0"), msg);
}

// A missing or blank field yields fallback; anything else goes through Validation::boundedNumber,
// and when that gives no value the caller answers with bad parameters.
std::optional<int> pagingValue(const RecordedRequest& request, const QString& key, int fallback,
                               int minimum, int maximum)
{
    const std::optional<QString> text = request.field(key);
    if (!text || text->trimmed().isEmpty())
        return fallback;
    return Validation::boundedNumber(*text, minimum, maximum);
}
} // namespace

CatalogueHandlers::CatalogueHandlers(Store& store, const ServerUrls& urls)
    : m_store(store)
    , m_urls(urls)
{
}

void CatalogueHandlers::addRoutes(Router& router)
{
    router.get(QStringLiteral("/appservice/appArticle/v1/indexAdver"),
               [this](const RecordedRequest& request, const QStringList&) { return feed(request); });
    router.get(QStringLiteral("/appservice/advert/v1/mktapp/services"),
               [this](const RecordedRequest& request, const QStringList&) { return services(request); });
}

HttpResponse CatalogueHandlers::feed(const RecordedRequest& request) const
{
    // pageIndex is passed to Store::articles as an offset, defaulting to 0, and the size defaults
    // to 10 within 1 to 100.
    const std::optional<int> offset = pagingValue(request, QStringLiteral("pageIndex"), 0, 0, INT_MAX);
    const std::optional<int> size = pagingValue(request, QStringLiteral("pageSize"), 10, 1, kMaxPageSize);
    if (!offset || !size)
        return textFailure(Messages::badParameters());
    // An unknown or missing user simply has no favourites.
    const qint64 userId = request.field(QStringLiteral("userId")).value_or(QString()).toLongLong();
    const QSet<qint64> favourites = userId > 0 ? m_store.favouriteIds(userId) : QSet<qint64>();

    QJsonArray adverts;
    // Advertisements are not paged; every one is sent with each page.
    for (const AdvertRecord& advert : m_store.adverts())
        adverts.append(ContentJson::advert(advert, m_urls));
    QJsonArray articles;
    for (const ArticleRecord& article : m_store.articles(*offset, *size)) {
        QJsonObject item = ContentJson::article(article, m_urls);
        // The flag is the text "1" or "0", looked up by the article's id among the user's
        // favourites.
        item.insert("isCollection", favourites.contains(article.id) ? QStringLiteral("1") : QStringLiteral("0"));
        articles.append(item);
    }
    // total is the count of all articles, not of this page.
    const QJsonObject pageInfo{{"total", m_store.articleCount()}, {"pageIndex", *offset}, {"pageSize", *size}};
    const QJsonObject data{
        {"advertList", adverts},
        {"pageData", QJsonObject{{"dataList", articles}, {"pageInfo", pageInfo}}},
    };
    return HttpResponse::envelope(QStringLiteral("1"), QStringLiteral("成功"), data);
}

HttpResponse CatalogueHandlers::services(const RecordedRequest& request) const
{
    // Here the offset field is named pageStart, and the page size defaults to 5.
    const std::optional<int> offset = pagingValue(request, QStringLiteral("pageStart"), 0, 0, INT_MAX);
    const std::optional<int> size = pagingValue(request, QStringLiteral("pageSize"), 5, 1, kMaxPageSize);
    if (!offset || !size)
        return textFailure(Messages::badParameters());
    QJsonArray services;
    for (const ServiceRecord& service : m_store.services(*offset, *size))
        services.append(ContentJson::service(service, m_urls));
    const QJsonObject data{{"services", services}, {"servicesTotal", m_store.serviceCount()}};
    return HttpResponse::envelope(QStringLiteral("1"), QStringLiteral("成功"), data);
}

} // namespace backend
