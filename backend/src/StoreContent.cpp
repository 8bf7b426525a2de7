// Store: articles, advertisements, services and favourites.
#include "Store.h"

#include <QSqlQuery>

namespace backend {

namespace {
// The readers take columns by position in these orders, so a change here must also be made in
// readArticle, readCatalogueItem and the column list in favouriteArticles.
const QString kArticleColumns = QStringLiteral("id, title, introduction, picture_url, target_url, page_title");
const QString kCatalogueColumns = QStringLiteral("id, title, remarks, picture_url, target_url");

ArticleRecord readArticle(const QSqlQuery& query)
{
    ArticleRecord article{query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
                          query.value(3).toString(), query.value(4).toString(), std::nullopt};
    // Only a NULL column leaves pageTitle unset; a stored empty text becomes an empty page title.
    if (!query.value(5).isNull())
        article.pageTitle = query.value(5).toString();
    return article;
}

CatalogueRecord readCatalogueItem(const QSqlQuery& query)
{
    return {query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
            query.value(3).toString(), query.value(4).toString()};
}

// Walks every row of the query it takes by value; a failed query has no rows and gives an empty
// list.
template <typename Record, typename Reader>
QList<Record> readAll(QSqlQuery query, Reader reader)
{
    QList<Record> list;
    while (query.next())
        list.append(reader(query));
    return list;
}
} // namespace

qint64 Store::addArticle(const ArticleRecord& article)
{
    // A nullopt page title is bound as an invalid QVariant, which run does not turn into empty
    // text, so the column holds NULL and reads back as nullopt.
    const QVariant pageTitle = article.pageTitle ? QVariant(*article.pageTitle) : QVariant();
    return insert(QStringLiteral("INSERT INTO articles (title, introduction, picture_url, target_url, page_title)"
                                 " VALUES (?, ?, ?, ?, ?)"),
                  {article.title, article.introduction, article.pictureUrl, article.targetUrl, pageTitle});
}

std::optional<ArticleRecord> Store::article(qint64 id) const
{
    QSqlQuery query = run(QStringLiteral("SELECT %1 FROM articles WHERE id = ?").arg(kArticleColumns), {id});
    if (!query.next())
        return std::nullopt;
    return readArticle(query);
}

QList<ArticleRecord> Store::articles(int offset, int limit) const
{
    // Values are bound as limit then offset, matching the placeholder order. Ordering by id keeps
    // pages stable: offset 20 with limit 10 gives the 21st to 30th article by id.
    return readAll<ArticleRecord>(
        run(QStringLiteral("SELECT %1 FROM articles ORDER BY id LIMIT ? OFFSET ?").arg(kArticleColumns),
            {limit, offset}),
        readArticle);
}

int Store::articleCount() const
{
    return count(QStringLiteral("SELECT COUNT(*) FROM articles"));
}

qint64 Store::addAdvert(const AdvertRecord& advert)
{
    return insert(QStringLiteral("INSERT INTO adverts (title, remarks, picture_url, target_url) VALUES (?, ?, ?, ?)"),
                  {advert.title, advert.remarks, advert.pictureUrl, advert.targetUrl});
}

std::optional<AdvertRecord> Store::advert(qint64 id) const
{
    // Advertisements and services share one column layout and one reader; only the table differs.
    QSqlQuery query = run(QStringLiteral("SELECT %1 FROM adverts WHERE id = ?").arg(kCatalogueColumns), {id});
    if (!query.next())
        return std::nullopt;
    return readCatalogueItem(query);
}

QList<AdvertRecord> Store::adverts() const
{
    return readAll<AdvertRecord>(
        run(QStringLiteral("SELECT %1 FROM adverts ORDER BY id").arg(kCatalogueColumns)), readCatalogueItem);
}

qint64 Store::addService(const ServiceRecord& service)
{
    return insert(QStringLiteral("INSERT INTO services (title, remarks, picture_url, target_url) VALUES (?, ?, ?, ?)"),
                  {service.title, service.remarks, service.pictureUrl, service.targetUrl});
}

std::optional<ServiceRecord> Store::service(qint64 id) const
{
    QSqlQuery query = run(QStringLiteral("SELECT %1 FROM services WHERE id = ?").arg(kCatalogueColumns), {id});
    if (!query.next())
        return std::nullopt;
    return readCatalogueItem(query);
}

QList<ServiceRecord> Store::services(int offset, int limit) const
{
    return readAll<ServiceRecord>(
        run(QStringLiteral("SELECT %1 FROM services ORDER BY id LIMIT ? OFFSET ?").arg(kCatalogueColumns),
            {limit, offset}),
        readCatalogueItem);
}

int Store::serviceCount() const
{
    return count(QStringLiteral("SELECT COUNT(*) FROM services"));
}

std::optional<QString> Store::pictureLabel(const QString& path) const
{
    // The same path is bound once for each table. LIMIT 1 applies to the whole union, so when
    // several items share a picture path only one title comes back.
    QSqlQuery query = run(QStringLiteral("SELECT title FROM articles WHERE picture_url = ?"
                                         " UNION ALL SELECT title FROM adverts WHERE picture_url = ?"
                                         " UNION ALL SELECT title FROM services WHERE picture_url = ?"
                                         " LIMIT 1"),
                          {path, path, path});
    if (!query.next())
        return std::nullopt;
    // A matching row with an empty title gives an empty string, not nullopt.
    return query.value(0).toString();
}

bool Store::addFavourite(qint64 userId, qint64 articleId, const QString& typeDef)
{
    // Both ids must name existing rows before the insert. A favourite already present is left
    // unchanged by OR IGNORE, keeping its seq and typedef, and the call still returns true.
    if (!userById(userId) || !article(articleId))
        return false;
    run(QStringLiteral("INSERT OR IGNORE INTO favourites (user_id, article_id, typedef) VALUES (?, ?, ?)"),
        {userId, articleId, typeDef});
    return true;
}

bool Store::removeFavourite(qint64 userId, qint64 articleId)
{
    // Gives false when the pair was not a favourite, so removing twice gives true, then false.
    return run(QStringLiteral("DELETE FROM favourites WHERE user_id = ? AND article_id = ?"), {userId, articleId})
               .numRowsAffected() > 0;
}

QList<ArticleRecord> Store::favouriteArticles(qint64 userId) const
{
    // The inner join drops favourites whose article no longer exists. seq grows with each insert,
    // so DESC lists the most recently added first.
    return readAll<ArticleRecord>(
        run(QStringLiteral("SELECT a.id, a.title, a.introduction, a.picture_url, a.target_url, a.page_title"
                           " FROM favourites f JOIN articles a ON a.id = f.article_id"
                           " WHERE f.user_id = ? ORDER BY f.seq DESC"),
            {userId}),
        readArticle);
}

QSet<qint64> Store::favouriteIds(qint64 userId) const
{
    // Reads favourites without the articles join used by favouriteArticles and favouriteCount.
    QSqlQuery query = run(QStringLiteral("SELECT article_id FROM favourites WHERE user_id = ?"), {userId});
    QSet<qint64> ids;
    while (query.next())
        ids.insert(query.value(0).toLongLong());
    return ids;
}

int Store::favouriteCount(qint64 userId) const
{
    // Counts through the same join as favouriteArticles, so it equals the length of that list.
    return count(QStringLiteral("SELECT COUNT(*) FROM favourites f JOIN articles a ON a.id = f.article_id"
                                " WHERE f.user_id = ?"),
                 {userId});
}

} // namespace backend
