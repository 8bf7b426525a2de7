/*
 * Answers the picture and page routes. picture serves, in this order, a stored avatar or its
 * stored thumbnail, then a cached generated JPEG, and otherwise renders one from the store's label
 * and caches it. A stored avatar that lacks a thumbnail gets one made on a worker through
 * afterWork, and it is saved back. itemPage fetches an article, advert or service by id and builds
 * its page, or its "more" page, through PageGenerator.
 */
#include "ResourceHandlers.h"

#include "PageGenerator.h"
#include "PictureGenerator.h"
#include "Router.h"
#include "Store.h"

namespace backend {

namespace {
HttpResponse missingPage()
{
    // A 404 with an HTML page body, unlike the HttpResponse::notFound that the picture paths
    // return.
    return HttpResponse::html(PageGenerator::notFound(), 404);
}

PageGenerator::Kind kindNamed(const QString& name)
{
    if (name == QLatin1String("advert"))
        return PageGenerator::Kind::Advert;
    if (name == QLatin1String("service"))
        return PageGenerator::Kind::Service;
    // Any other name gives Article; the routes pass only the three names, so this line is reached
    // only for "article".
    return PageGenerator::Kind::Article;
}
} // namespace

ResourceHandlers::ResourceHandlers(Store& store)
    : m_store(store)
    , m_jpegCache(32 * 1024)
{
}

void ResourceHandlers::addRoutes(Router& router)
{
    router.get(QStringLiteral("/images/(.+)"), [this](const RecordedRequest&, const QStringList& captures) {
        return picture(captures[0]);
    });
    // An item page by path, its second page, and the same page with the id in the query.
    router.get(QStringLiteral("/pages/(article|advert|service)/(\\d+)\\.html"),
               [this](const RecordedRequest&, const QStringList& captures) {
                   // The pattern allows only digits, but a number too large for qint64 makes
                   // toLongLong give 0, and id 0 is then looked up.
                   return itemPage(captures[0], captures[1].toLongLong(), false);
               });
    router.get(QStringLiteral("/pages/(article|advert|service)/(\\d+)/more\\.html"),
               [this](const RecordedRequest&, const QStringList& captures) {
                   return itemPage(captures[0], captures[1].toLongLong(), true);
               });
    router.get(QStringLiteral("/pages/(article|advert|service)\\.html"),
               [this](const RecordedRequest& request, const QStringList& captures) {
                   // A missing or non-numeric id gives 0.
                   const qint64 id = request.query.queryItemValue(QStringLiteral("id")).toLongLong();
                   return itemPage(captures[0], id, false);
               });
    router.get(QStringLiteral("/appservice/resource/app/clientserver\\.html"),
               [](const RecordedRequest&, const QStringList&) {
                   return HttpResponse::html(PageGenerator::customerService());
               });
    router.get(QStringLiteral("/appservice/resource/app/clientserver-hours\\.html"),
               [](const RecordedRequest&, const QStringList&) {
                   return HttpResponse::html(PageGenerator::customerServiceHours());
               });
}

HttpResponse ResourceHandlers::picture(const QString& path)
{
    const bool thumbnail = path.endsWith(QLatin1String(kThumbnailSuffix));
    // For example, "x.jpg_80x80.jpg" yields the source "x.jpg".
    const QString source = thumbnail ? path.chopped(int(qstrlen(kThumbnailSuffix))) : path;

    if (thumbnail) {
        // A stored entry that is present but empty means the avatar exists without a thumbnail, so
        // one is made. nullopt means there is no avatar, and the lookup falls through to the
        // generated pictures.
        if (const std::optional<QByteArray> stored = m_store.avatarThumbnail(source))
            return stored->isEmpty() ? avatarThumbnail(source) : HttpResponse::bytes(*stored, "image/jpeg");
    } else if (const std::optional<AvatarRecord> avatar = m_store.avatar(source)) {
        return HttpResponse::bytes(avatar->data, avatar->contentType);
    }
    // The key is the full path, so a source's full picture and its thumbnail are cached
    // separately.
    if (const QByteArray* cached = m_jpegCache.object(path))
        return HttpResponse::bytes(*cached, "image/jpeg");
    const std::optional<QString> label = m_store.pictureLabel(source);
    // Without a label there is nothing to generate, so an unknown path gets a 404.
    if (!label)
        return HttpResponse::notFound();
    QImage image = PictureGenerator::render(source, *label, PictureGenerator::sizeFor(source));
    auto* bytes = new QByteArray(thumbnail ? PictureGenerator::thumbnailJpeg(image) : PictureGenerator::jpeg(image));
    // The response is built before insert because QCache owns the bytes from then on and may
    // delete them at once if their cost is over its capacity.
    const HttpResponse response = HttpResponse::bytes(*bytes, "image/jpeg");
    // The cost is rounded down to KiB with a minimum of 1: 45,000 bytes cost 43.
    m_jpegCache.insert(path, bytes, qMax<qsizetype>(1, bytes->size() / 1024));
    return response;
}

HttpResponse ResourceHandlers::avatarThumbnail(const QString& avatarPath)
{
    // An avatar of an older store, kept without its thumbnail: decoding a picture of many
    // pixels takes long enough to hold other requests back, so it is done on a worker thread,
    // and the thumbnail kept for the requests after it.
    const QByteArray data = m_store.avatar(avatarPath)->data;
    return HttpResponse::afterWork(
        [data] {
            const QImage image = QImage::fromData(data);
            // Data that cannot be decoded gives empty bytes. The second step turns these into a
            // 404 and stores nothing, so the next request tries again.
            return QVariant(image.isNull() ? QByteArray() : PictureGenerator::thumbnailJpeg(image));
        },
        [this, avatarPath](const QVariant& result) {
            const QByteArray thumbnail = result.toByteArray();
            if (thumbnail.isEmpty())
                return HttpResponse::notFound();
            // Once saved, the next request for this thumbnail takes the stored branch in picture
            // instead of returning here.
            m_store.setAvatarThumbnail(avatarPath, thumbnail);
            return HttpResponse::bytes(thumbnail, "image/jpeg");
        });
}

HttpResponse ResourceHandlers::itemPage(const QString& kindText, qint64 id, bool morePage) const
{
    const PageGenerator::Kind kind = kindNamed(kindText);
    QString title;
    QString page;
    switch (kind) {
    case PageGenerator::Kind::Article:
        if (const std::optional<ArticleRecord> article = m_store.article(id)) {
            title = article->title;
            page = PageGenerator::article(*article);
        }
        break;
    case PageGenerator::Kind::Advert:
        if (const std::optional<AdvertRecord> advert = m_store.advert(id)) {
            title = advert->title;
            page = PageGenerator::advert(*advert);
        }
        break;
    case PageGenerator::Kind::Service:
        if (const std::optional<ServiceRecord> service = m_store.service(id)) {
            title = service->title;
            page = PageGenerator::service(*service);
        }
        break;
    }
    // page stays empty when no record has that id.
    if (page.isEmpty())
        return missingPage();
    // The "more" page needs only the title, but the record is still fetched first, so an unknown
    // id gets a 404 for the "more" page too.
    return HttpResponse::html(morePage ? PageGenerator::more(kind, id, title) : page);
}

} // namespace backend
