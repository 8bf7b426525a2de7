#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace backend {

// Rows of the store, as the handlers and tests use them.

struct UserRecord {
    qint64 id = 0;
    QString phone;
    QString passwordHash;  // what is kept of the MD5 that the client sends (PasswordHash)
    QString name;
    QString gender;
    QString icon;         // path under the image base
    QString provinceId;
    QString province;
    QString cityId;
    QString city;
    QString houseArea;
    QString communityName;
    QString bedroomQty;
    QString livingroomQty;
    QString bathroomQty;
};

struct ArticleRecord {
    qint64 id = 0;
    QString title;
    QString introduction;
    QString pictureUrl;  // path under the image base
    QString targetUrl;   // absolute, or a path under the service base
    std::optional<QString> pageTitle;  // the page's <title>; nullopt: the article's title
};

// Advertisements and services carry the same fields.
struct CatalogueRecord {
    qint64 id = 0;
    QString title;
    QString remarks;
    QString pictureUrl;
    QString targetUrl;
};
using AdvertRecord = CatalogueRecord;
using ServiceRecord = CatalogueRecord;

struct SmsCodeRecord {
    QString phone;
    QString code;
    int type = 1;  // 1 registration, 2 password reset
    QDateTime expiresAt;
    bool used = false;
};

struct CityRecord {
    QString id;
    QString name;
    QString provinceId;
    QString province;
};

struct SuggestionRecord {
    qint64 id = 0;
    QString userId;
    QString content;
    QDateTime createdAt;
};

struct AvatarRecord {
    QString path;
    qint64 userId = 0;
    QByteArray data;
    QByteArray contentType;
};

} // namespace backend
