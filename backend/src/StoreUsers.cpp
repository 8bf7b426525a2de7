// Store: users, sessions, SMS codes, avatars, cities and feedback.
#include "Store.h"

#include "PasswordHash.h"

#include <QSqlQuery>
#include <QUuid>

namespace backend {

namespace {
// Fifteen columns in the order readUser assigns them: id first, then the fourteen text fields in
// the order of its fields array.
const QString kUserColumns = QStringLiteral(
    "id, phone, password, name, gender, icon, province_id, province, city_id, city, house_area,"
    " community, bedroom_qty, livingroom_qty, bathroom_qty");

std::optional<UserRecord> readUser(QSqlQuery& query)
{
    // Advances the query itself, so each caller passes a fresh query. Only the first row is read,
    // and no row or a failed query gives nullopt.
    if (!query.next())
        return std::nullopt;
    UserRecord user;
    user.id = query.value(0).toLongLong();
    QString* const fields[] = {&user.phone, &user.passwordHash, &user.name, &user.gender,
                               &user.icon, &user.provinceId, &user.province, &user.cityId,
                               &user.city, &user.houseArea, &user.communityName,
                               &user.bedroomQty, &user.livingroomQty, &user.bathroomQty};
    // Field i reads column i + 1 because column 0 is the id. For example, fields[1], passwordHash,
    // reads column 2, password.
    for (int i = 0; i < int(std::size(fields)); ++i)
        *fields[i] = query.value(i + 1).toString();
    return user;
}
} // namespace

std::optional<UserRecord> Store::createUser(const QString& phone, const QString& passwordMd5)
{
    // A phone already taken gives nullopt before any insert is tried.
    if (userByPhone(phone))
        return std::nullopt;
    // The default name is a fixed prefix followed by the last four characters of the phone. Only
    // PasswordHash::derive of the client's MD5 is stored.
    const QString name = QStringLiteral("用户") + phone.right(4);
    const qint64 id = insert(QStringLiteral("INSERT INTO users (phone, password, name) VALUES (?, ?, ?)"),
                             {phone, PasswordHash::derive(passwordMd5), name});
    // Reading the row back returns the defaults the table filled in. A failed insert gives id 0,
    // which matches no AUTOINCREMENT row, so the result is nullopt.
    return userById(id);
}

std::optional<UserRecord> Store::userById(qint64 id) const
{
    QSqlQuery query = run(QStringLiteral("SELECT %1 FROM users WHERE id = ?").arg(kUserColumns), {id});
    return readUser(query);
}

std::optional<UserRecord> Store::userByPhone(const QString& phone) const
{
    QSqlQuery query = run(QStringLiteral("SELECT %1 FROM users WHERE phone = ?").arg(kUserColumns), {phone});
    return readUser(query);
}

std::optional<UserRecord> Store::userByToken(const QString& token) const
{
    if (token.isEmpty())
        return std::nullopt;
    // An unknown token makes the subquery NULL, and id = NULL matches no row.
    QSqlQuery query = run(QStringLiteral("SELECT %1 FROM users WHERE id ="
                                         " (SELECT user_id FROM tokens WHERE token = ?)").arg(kUserColumns),
                          {token});
    return readUser(query);
}

bool Store::updateUser(const UserRecord& user)
{
    const QSqlQuery query = run(
        QStringLiteral("UPDATE users SET phone = ?, password = ?, name = ?, gender = ?, icon = ?,"
                       " province_id = ?, province = ?, city_id = ?, city = ?, house_area = ?,"
                       " community = ?, bedroom_qty = ?, livingroom_qty = ?, bathroom_qty = ?"
                       " WHERE id = ?"),
        {user.phone, user.passwordHash, user.name, user.gender, user.icon, user.provinceId,
         user.province, user.cityId, user.city, user.houseArea, user.communityName, user.bedroomQty,
         user.livingroomQty, user.bathroomQty, user.id});
    // True only when exactly one row changed, so an unknown id gives false, and so does a failed
    // query, such as a phone clash on the UNIQUE column.
    return query.numRowsAffected() == 1;
}

QString Store::issueToken(qint64 userId)
{
    // Id128 writes the UUID as 32 hex digits with no braces or dashes. Each call adds a row, so a
    // user may hold several tokens at once.
    const QString token = QUuid::createUuid().toString(QUuid::Id128);
    run(QStringLiteral("INSERT INTO tokens (token, user_id) VALUES (?, ?)"), {token, userId});
    return token;
}

bool Store::revokeToken(const QString& token)
{
    // True only when the token existed.
    return run(QStringLiteral("DELETE FROM tokens WHERE token = ?"), {token}).numRowsAffected() > 0;
}

void Store::deriveKeptPasswords()
{
    QSqlQuery query = run(QStringLiteral("SELECT id, password FROM users"));
    QList<QPair<qint64, QString>> kept;
    // Rows are collected first and rewritten afterwards, so no update runs while this query still
    // walks the table.
    while (query.next()) {
        if (!PasswordHash::isDerived(query.value(1).toString()))
            kept.append({query.value(0).toLongLong(), query.value(1).toString()});
    }
    if (kept.isEmpty())
        return;
    // The MD5s go from the file too, not only from the rows: freed space is overwritten.
    QSqlQuery secureDelete = run(QStringLiteral("PRAGMA secure_delete"));
    const QVariant wasSecure = secureDelete.next() ? secureDelete.value(0) : QVariant(0);
    run(QStringLiteral("PRAGMA secure_delete = 1"));
    // All rows are rewritten in one transaction, so 1000 old rows mean one commit rather than
    // 1000.
    inTransaction([this, &kept] {
        for (const auto& [id, passwordMd5] : kept)
            run(QStringLiteral("UPDATE users SET password = ? WHERE id = ?"), {PasswordHash::derive(passwordMd5), id});
    });
    // Puts the earlier secure_delete setting back once the rows are rewritten.
    run(QStringLiteral("PRAGMA secure_delete = %1").arg(wasSecure.toInt()));
}

int Store::userCount() const
{
    return count(QStringLiteral("SELECT COUNT(*) FROM users"));
}

void Store::saveSmsCode(const SmsCodeRecord& code)
{
    // OR REPLACE on the phone key drops the earlier code, so only the latest one per phone is
    // kept. expiresAt is stored as milliseconds since the epoch.
    run(QStringLiteral("INSERT OR REPLACE INTO sms_codes (phone, code, type, expires_at, used)"
                       " VALUES (?, ?, ?, ?, ?)"),
        {code.phone, code.code, code.type, code.expiresAt.toMSecsSinceEpoch(), code.used ? 1 : 0});
}

std::optional<SmsCodeRecord> Store::smsCode(const QString& phone) const
{
    QSqlQuery query = run(QStringLiteral("SELECT code, type, expires_at, used FROM sms_codes WHERE phone = ?"),
                          {phone});
    if (!query.next())
        return std::nullopt;
    // The used column holds the 0 or 1 written by saveSmsCode and markSmsCodeUsed.
    return SmsCodeRecord{phone, query.value(0).toString(), query.value(1).toInt(),
                         QDateTime::fromMSecsSinceEpoch(query.value(2).toLongLong()),
                         query.value(3).toBool()};
}

void Store::markSmsCodeUsed(const QString& phone)
{
    // An unknown phone changes no row, and nothing reports it.
    run(QStringLiteral("UPDATE sms_codes SET used = 1 WHERE phone = ?"), {phone});
}

void Store::addSuggestion(const QString& userId, const QString& content)
{
    // created_at holds the current time in milliseconds since the epoch, which suggestions turns
    // back into a QDateTime.
    insert(QStringLiteral("INSERT INTO suggestions (user_id, content, created_at) VALUES (?, ?, ?)"),
           {userId, content, QDateTime::currentMSecsSinceEpoch()});
}

QList<SuggestionRecord> Store::suggestions() const
{
    QSqlQuery query = run(QStringLiteral("SELECT id, user_id, content, created_at FROM suggestions ORDER BY id"));
    QList<SuggestionRecord> list;
    while (query.next()) {
        list.append({query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
                     QDateTime::fromMSecsSinceEpoch(query.value(3).toLongLong())});
    }
    return list;
}

QString Store::saveAvatar(qint64 userId, const QByteArray& data, const QByteArray& contentType,
                          const QString& extension, const QByteArray& thumbnail)
{
    // A new path per upload, so that no cache of the client shows the old picture.
    const QString path = QStringLiteral("avatars/user-%1-%2.%3")
                             .arg(userId)
                             .arg(QUuid::createUuid().toString(QUuid::Id128).left(12), extension);
    // The path joins the user id, the first 12 hex digits of a new UUID and the given extension.
    // contentType is stored as Latin-1 text and turned back with toLatin1 in avatar.
    run(QStringLiteral("INSERT INTO avatars (path, user_id, data, content_type, thumbnail) VALUES (?, ?, ?, ?, ?)"),
        {path, userId, data, QString::fromLatin1(contentType), thumbnail});
    return path;
}

std::optional<AvatarRecord> Store::avatar(const QString& path) const
{
    QSqlQuery query = run(QStringLiteral("SELECT user_id, data, content_type FROM avatars WHERE path = ?"), {path});
    if (!query.next())
        return std::nullopt;
    return AvatarRecord{path, query.value(0).toLongLong(), query.value(1).toByteArray(),
                        query.value(2).toString().toLatin1()};
}

std::optional<QByteArray> Store::avatarThumbnail(const QString& path) const
{
    QSqlQuery query = run(QStringLiteral("SELECT thumbnail FROM avatars WHERE path = ?"), {path});
    // No row gives nullopt; a row whose thumbnail is NULL gives an empty QByteArray.
    if (!query.next())
        return std::nullopt;
    return query.value(0).toByteArray();
}

void Store::setAvatarThumbnail(const QString& path, const QByteArray& thumbnail)
{
    // An unknown path changes no row.
    run(QStringLiteral("UPDATE avatars SET thumbnail = ? WHERE path = ?"), {thumbnail, path});
}

void Store::addCity(const CityRecord& city)
{
    // OR REPLACE on the name key overwrites an existing city of that name with the new id and
    // province.
    run(QStringLiteral("INSERT OR REPLACE INTO cities (name, id, province_id, province) VALUES (?, ?, ?, ?)"),
        {city.name, city.id, city.provinceId, city.province});
}

CityRecord Store::cityNamed(const QString& name)
{
    QSqlQuery query = run(QStringLiteral("SELECT id, province_id, province FROM cities WHERE name = ?"), {name});
    if (query.next())
        return {query.value(0).toString(), name, query.value(1).toString(), query.value(2).toString()};
    // An unknown name gets the next number after the count of known cities, with empty province
    // fields. It is saved so that the same name keeps its id later. With 3 cities known, the new
    // city gets "900004".
    const int known = count(QStringLiteral("SELECT COUNT(*) FROM cities"));
    const CityRecord city{QString::number(900001 + known), name, QString(), QString()};
    addCity(city);
    return city;
}

} // namespace backend
