/*
 * Turns article, advert and service records into the JSON objects of the content replies. Ids are
 * sent as decimal text, page links are passed through ServerUrls::absolute, and picture paths are
 * copied unchanged.
 */
#include "ContentJson.h"

#include "ServerUrls.h"

namespace backend {

QJsonObject ContentJson::article(const ArticleRecord& article, const ServerUrls& urls)
{
    return QJsonObject{
        {"id", QString::number(article.id)},
        {"introduction", article.introduction},
        {"title", article.title},
        {"targetUrl", urls.absolute(article.targetUrl)},
        {"url", article.pictureUrl},
    };
}

QJsonObject ContentJson::advert(const AdvertRecord& advert, const ServerUrls& urls)
{
    return QJsonObject{
        {"pictureUrl", advert.pictureUrl},
        {"targetUrl", urls.absolute(advert.targetUrl)},
        {"title", advert.title},
        {"remarks", advert.remarks},
    };
}

QJsonObject ContentJson::service(const ServiceRecord& service, const ServerUrls& urls)
{
    // The service is passed in as an advert record, so it gets the same four fields, and its id is
    // added as text.
    QJsonObject object = advert(service, urls);
    object.insert("id", QString::number(service.id));
    return object;
}

} // namespace backend
