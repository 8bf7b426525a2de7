/*
 * Builds whole HTML pages for articles, adverts and services, their "more" pages and the fixed
 * customer-service pages. Each builder fills a body with arg() and wraps it with document(), which
 * adds the head, the inline style and the escaped title. Detail pages and their more pages link to
 * each other through morePath and pagePath. Filler paragraphs are drawn from the fixed tip list,
 * starting at an index derived from the record's id.
 */
#include "PageGenerator.h"

namespace backend {

namespace {
const char* const kTips[] = {
    "装修前先量好尺寸，列出每个房间的功能需求，再决定风格和预算，可以少走很多弯路。",
    "水电改造属于隐蔽工程，管线走向要拍照留底，日后维修和打孔时心里有数。",
    "软装占整体效果的一半：窗帘、地毯和灯光的色温统一，空间会显得更加协调。",
    "收纳要趁早规划，顶天立地的柜子比零散的小家具更省空间，也更容易打理。",
    "选择环保板材和涂料，完工后通风至少一个月，再请专业机构检测空气质量。",
    "小户型多用浅色和镜面，减少隔断，让自然光照进每个角落。",
};

// This gives the path segment for each kind; a value outside the three kinds gives an empty
// segment, as in "/pages//7.html".
QString kindName(PageGenerator::Kind kind)
{
    switch (kind) {
    case PageGenerator::Kind::Article: return QStringLiteral("article");
    case PageGenerator::Kind::Advert: return QStringLiteral("advert");
    case PageGenerator::Kind::Service: return QStringLiteral("service");
    }
    return {};
}

QString tips(qint64 seed, int count)
{
    QString html;
    const int total = int(std::size(kTips));
    // The tips rotate from seed: with six tips, seed 7 and count 3 give indices 1, 2 and 3, and
    // larger values wrap around.
    for (int i = 0; i < count; ++i)
        html += QStringLiteral("<p>%1</p>").arg(QString::fromUtf8(kTips[(seed + i) % total]));
    return html;
}

QString picture(const QString& path)
{
    if (path.isEmpty())
        return {};
    // The path is HTML-escaped but not URL-encoded; an empty path gives no tag at all.
    return QStringLiteral("<img src=\"/images/%1\" alt=\"\">").arg(path.toHtmlEscaped());
}
} // namespace

QString PageGenerator::pagePath(Kind kind, qint64 id)
{
    // For example, Kind::Article with id 12 gives "/pages/article/12.html".
    return QStringLiteral("/pages/%1/%2.html").arg(kindName(kind)).arg(id);
}

QString PageGenerator::morePath(Kind kind, qint64 id)
{
    return QStringLiteral("/pages/%1/%2/more.html").arg(kindName(kind)).arg(id);
}

QString PageGenerator::article(const ArticleRecord& article)
{
    // The multi-argument arg() fills %1 to %5 in one pass, so a "%" sequence inside a title or
    // introduction is not substituted again.
    const QString body = QStringLiteral("<h1>%1</h1>%2<p class=\"lead\">%3</p>%4"
                                        "<p><a id=\"more\" href=\"%5\">继续阅读</a></p>")
                             .arg(article.title.toHtmlEscaped(), picture(article.pictureUrl),
                                  article.introduction.toHtmlEscaped(), tips(article.id, 3),
                                  morePath(Kind::Article, article.id));
    // A set pageTitle replaces the text only in <title>; the h1 keeps the article's title.
    return document(article.pageTitle.value_or(article.title), body);
}

QString PageGenerator::advert(const AdvertRecord& advert)
{
    const QString body = QStringLiteral("<h1>%1</h1>%2<p class=\"lead\">%3</p>"
                                        "<p>活动期间到店或在线预约，即可享受专属优惠，名额有限，先到先得。</p>"
                                        "<p><a id=\"more\" href=\"%4\">查看活动细则</a></p>")
                             .arg(advert.title.toHtmlEscaped(), picture(advert.pictureUrl),
                                  advert.remarks.toHtmlEscaped(), morePath(Kind::Advert, advert.id));
    return document(advert.title, body);
}

QString PageGenerator::service(const ServiceRecord& service)
{
    const QString body = QStringLiteral("<h1>%1</h1>%2<p class=\"lead\">%3</p>%4"
                                        "<p><a id=\"more\" href=\"%5\">服务流程与收费</a></p>")
                             .arg(service.title.toHtmlEscaped(), picture(service.pictureUrl),
                                  service.remarks.toHtmlEscaped(), tips(service.id + 2, 2),
                                  morePath(Kind::Service, service.id));
    return document(service.title, body);
}

QString PageGenerator::more(Kind kind, qint64 id, const QString& title)
{
    const QString moreTitle = title + QStringLiteral(" · 详情");
    // The title is escaped here for the h1 and separately by document() for <title>, each from the
    // raw string, so neither is escaped twice; more pages offset the tips by 3, so id 4 shows
    // indices 1, 2 and 3.
    const QString body = QStringLiteral("<h1>%1</h1>%2<p><a id=\"back\" href=\"%3\">返回上一页</a></p>")
                             .arg(moreTitle.toHtmlEscaped(), tips(id + 3, 3), pagePath(kind, id));
    return document(moreTitle, body);
}

QString PageGenerator::customerService()
{
    const QString body = QStringLiteral(
        "<h1>专属客服</h1>"
        "<p>您好，欢迎咨询！我们的家装顾问将为您解答设计、报价、施工和售后方面的问题。</p>"
        "<p>客服热线：400-800-8686</p>"
        "<p><a id=\"more\" href=\"/appservice/resource/app/clientserver-hours.html\">服务时间</a></p>");
    // This page and customerServiceHours link to each other by fixed paths, not through pagePath.
    return document(QStringLiteral("专属客服"), body);
}

QString PageGenerator::customerServiceHours()
{
    const QString body = QStringLiteral(
        "<h1>服务时间</h1><p>周一至周日 9:00 - 21:00，法定节假日照常服务。</p>"
        "<p><a id=\"back\" href=\"/appservice/resource/app/clientserver.html\">返回客服首页</a></p>");
    return document(QStringLiteral("服务时间"), body);
}

QString PageGenerator::notFound()
{
    return document(QStringLiteral("页面不存在"), QStringLiteral("<h1>页面不存在</h1><p>您访问的页面不存在或已下线。</p>"));
}

QString PageGenerator::document(const QString& title, const QString& body)
{
    // Only the title is escaped here; the body goes in as it is, so each builder escapes its own
    // text, and the style's "100%" is left alone because only %1 and %2 are replaced.
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
               "<title>%1</title><style>"
               "body{font-family:sans-serif;margin:0;padding:16px;color:#333;background:#fff;line-height:1.7}"
               "h1{font-size:20px}img{width:100%;border-radius:6px}.lead{color:#666}"
               "a{color:#e4393c}</style></head>\n<body>%2</body></html>\n")
        .arg(title.toHtmlEscaped(), body);
}

} // namespace backend
