#pragma once

#include "StoreRecords.h"

#include <QString>

namespace backend {

// The HTML pages that content items link to, each with a link to a second page so that a web
// view gathers history, and the customer-service pages. All pages are UTF-8.
class PageGenerator
{
public:
    enum class Kind { Article, Advert, Service };

    static QString article(const ArticleRecord& article);
    static QString advert(const AdvertRecord& advert);
    static QString service(const ServiceRecord& service);
    // The second page of an item: its "more" page, linking back to the first.
    static QString more(Kind kind, qint64 id, const QString& title);
    static QString customerService();
    static QString customerServiceHours();
    static QString notFound();

    static QString pagePath(Kind kind, qint64 id);
    static QString morePath(Kind kind, qint64 id);

private:
    static QString document(const QString& title, const QString& body);
};

} // namespace backend
