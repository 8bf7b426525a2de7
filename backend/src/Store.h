#pragma once

#include "StoreRecords.h"

#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

class QSqlQuery;

namespace backend {

// The back end's data in SQLite: users and their tokens, SMS codes, articles, advertisements,
// services, favourites, suggestions, avatars and cities. Each Store has its own connection;
// an empty path gives a private in-memory database. A database file is readable and writable
// by its owner only.
class Store
{
public:
    explicit Store(const QString& databasePath = {});
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    bool isOpen() const;
    // Runs the writes of work as one transaction (many inserts into a file are then fast).
    void inTransaction(const std::function<void()>& work);

    // Users and sessions
    // The password as the client sends it (its MD5); the store keeps a derivation of it.
    std::optional<UserRecord> createUser(const QString& phone, const QString& passwordMd5);
    std::optional<UserRecord> userById(qint64 id) const;
    std::optional<UserRecord> userByPhone(const QString& phone) const;
    std::optional<UserRecord> userByToken(const QString& token) const;
    bool updateUser(const UserRecord& user);
    QString issueToken(qint64 userId);
    bool revokeToken(const QString& token);
    int userCount() const;

    // SMS codes: one per phone, the latest replaces the one before
    void saveSmsCode(const SmsCodeRecord& code);
    std::optional<SmsCodeRecord> smsCode(const QString& phone) const;
    void markSmsCodeUsed(const QString& phone);

    // Content
    qint64 addArticle(const ArticleRecord& article);
    std::optional<ArticleRecord> article(qint64 id) const;
    QList<ArticleRecord> articles(int offset, int limit) const;
    int articleCount() const;
    qint64 addAdvert(const AdvertRecord& advert);
    std::optional<AdvertRecord> advert(qint64 id) const;
    QList<AdvertRecord> adverts() const;
    qint64 addService(const ServiceRecord& service);
    std::optional<ServiceRecord> service(qint64 id) const;
    QList<ServiceRecord> services(int offset, int limit) const;
    int serviceCount() const;
    // The title of the item whose picture has this path; nullopt when nothing names it.
    std::optional<QString> pictureLabel(const QString& path) const;

    // Favourites (articles), newest first
    bool addFavourite(qint64 userId, qint64 articleId, const QString& typeDef = QStringLiteral("1"));
    bool removeFavourite(qint64 userId, qint64 articleId);
    QList<ArticleRecord> favouriteArticles(qint64 userId) const;
    QSet<qint64> favouriteIds(qint64 userId) const;
    int favouriteCount(qint64 userId) const;

    // Feedback
    void addSuggestion(const QString& userId, const QString& content);
    QList<SuggestionRecord> suggestions() const;

    // Avatars, kept as uploaded, each with its share thumbnail (a JPEG)
    QString saveAvatar(qint64 userId, const QByteArray& data, const QByteArray& contentType,
                       const QString& extension, const QByteArray& thumbnail);
    std::optional<AvatarRecord> avatar(const QString& path) const;
    // The thumbnail of the avatar at path; empty when it has none yet, nullopt when there is
    // no such avatar.
    std::optional<QByteArray> avatarThumbnail(const QString& path) const;
    void setAvatarThumbnail(const QString& path, const QByteArray& thumbnail);

    // Cities; an unknown name gets an id of its own on first use
    void addCity(const CityRecord& city);
    CityRecord cityNamed(const QString& name);

private:
    QSqlQuery run(const QString& sql, const QVariantList& values = {}) const;
    qint64 insert(const QString& sql, const QVariantList& values);
    int count(const QString& sql, const QVariantList& values = {}) const;
    void createSchema();
    bool hasColumn(const QString& table, const QString& column) const;
    // Replaces the MD5s that an older store kept by their derivations.
    void deriveKeptPasswords();

    QString m_connectionName;
    QSqlDatabase m_db;
};

} // namespace backend
