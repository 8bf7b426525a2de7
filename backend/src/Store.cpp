/*
 * Opens a SQLite connection under a name unique to each Store, creates the tables, and gives the
 * other Store files their query helpers. The constructor picks an in-memory database for an empty
 * path. Otherwise it makes the folder and narrows the file's permissions before opening it. When
 * opening fails it stops before the schema, so isOpen() reports false and later queries fail and
 * are logged. run binds values, turning null strings into empty text, then executes; insert and
 * count build on it. The destructor closes and drops the named connection.
 */
#include "Store.h"

#include "BackendLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace backend {

namespace {
// Each statement uses IF NOT EXISTS, so running the whole list against an existing file changes
// nothing. The keys allow one favourite per user and article, one SMS code per phone and one city
// per name.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS users ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, phone TEXT NOT NULL UNIQUE, password TEXT NOT NULL,"
    " name TEXT NOT NULL DEFAULT '', gender TEXT NOT NULL DEFAULT '', icon TEXT NOT NULL DEFAULT '',"
    " province_id TEXT NOT NULL DEFAULT '', province TEXT NOT NULL DEFAULT '',"
    " city_id TEXT NOT NULL DEFAULT '', city TEXT NOT NULL DEFAULT '',"
    " house_area TEXT NOT NULL DEFAULT '', community TEXT NOT NULL DEFAULT '',"
    " bedroom_qty TEXT NOT NULL DEFAULT '', livingroom_qty TEXT NOT NULL DEFAULT '',"
    " bathroom_qty TEXT NOT NULL DEFAULT '')",
    "CREATE TABLE IF NOT EXISTS tokens (token TEXT PRIMARY KEY, user_id INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS sms_codes (phone TEXT PRIMARY KEY, code TEXT NOT NULL,"
    " type INTEGER NOT NULL, expires_at INTEGER NOT NULL, used INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS articles (id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " title TEXT NOT NULL, introduction TEXT NOT NULL, picture_url TEXT NOT NULL,"
    " target_url TEXT NOT NULL, page_title TEXT)",
    "CREATE TABLE IF NOT EXISTS adverts (id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " title TEXT NOT NULL, remarks TEXT NOT NULL, picture_url TEXT NOT NULL, target_url TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS services (id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " title TEXT NOT NULL, remarks TEXT NOT NULL, picture_url TEXT NOT NULL, target_url TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS favourites (seq INTEGER PRIMARY KEY AUTOINCREMENT,"
    " user_id INTEGER NOT NULL, article_id INTEGER NOT NULL, typedef TEXT NOT NULL,"
    " UNIQUE (user_id, article_id))",
    "CREATE TABLE IF NOT EXISTS suggestions (id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " user_id TEXT NOT NULL, content TEXT NOT NULL, created_at INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS avatars (path TEXT PRIMARY KEY, user_id INTEGER NOT NULL,"
    " data BLOB NOT NULL, content_type TEXT NOT NULL, thumbnail BLOB)",
    "CREATE TABLE IF NOT EXISTS cities (name TEXT PRIMARY KEY, id TEXT NOT NULL,"
    " province_id TEXT NOT NULL, province TEXT NOT NULL)",
};
// The file holds what users sign in with: it is made for its owner alone, and one made
// before is taken back to its owner. SQLite gives its journal the file's own permissions.
void keepToOwner(const QString& path)
{
    QFile file(path);
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    // A missing file is created empty with NewOnly, which fails if the file appeared meanwhile, so
    // it starts with owner-only permissions; an existing file only has its permissions narrowed.
    if (!file.exists())
        file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly);
    else
        file.setPermissions(ownerOnly);
}
} // namespace

// A fresh UUID in the connection name lets several Stores in one process each hold their own
// connection.
Store::Store(const QString& databasePath)
    : m_connectionName(QStringLiteral("halvern-backend-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    if (databasePath.isEmpty()) {
        // Each connection to ":memory:" gets a database of its own, which is lost when the Store
        // goes.
        m_db.setDatabaseName(QStringLiteral(":memory:"));
    } else {
        // mkpath creates any missing parent folders, and the permissions are set before open.
        QDir().mkpath(QFileInfo(databasePath).absolutePath());
        keepToOwner(databasePath);
        m_db.setDatabaseName(databasePath);
    }
    // On failure no schema is made, and every later query fails and is only logged by run.
    if (!m_db.open()) {
        qCWarning(lcBackend) << "cannot open the store:" << m_db.lastError().text();
        return;
    }
    createSchema();
    // Runs on every open after the schema exists: a file that still holds client MD5s is converted
    // once, and later opens find nothing to change.
    deriveKeptPasswords();
}

Store::~Store()
{
    m_db.close();
    // Releasing this handle first leaves no copy of the connection alive, which removeDatabase
    // needs in order to drop the name without warning.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool Store::isOpen() const
{
    return m_db.isOpen();
}

void Store::inTransaction(const std::function<void()>& work)
{
    // When the transaction cannot start, work still runs statement by statement, and nothing is
    // committed here.
    const bool started = m_db.transaction();
    work();
    if (started)
        m_db.commit();
}

void Store::createSchema()
{
    // CREATE TABLE IF NOT EXISTS leaves an older avatars table as it is, so the column is added
    // separately.
    for (const char* statement : kSchema)
        run(QString::fromLatin1(statement));
    // Stores written before avatars kept their thumbnails: those are made on first request.
    if (!hasColumn(QStringLiteral("avatars"), QStringLiteral("thumbnail")))
        run(QStringLiteral("ALTER TABLE avatars ADD COLUMN thumbnail BLOB"));
}

bool Store::hasColumn(const QString& table, const QString& column) const
{
    QSqlQuery query = run(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?) WHERE name = ?"), {table, column});
    return query.next() && query.value(0).toInt() > 0;
}

// Every query of the Store passes through here. A failed prepare or exec is only logged, and the
// caller gets a query whose next() is false, so readers return nullopt or empty lists.
QSqlQuery Store::run(const QString& sql, const QVariantList& values) const
{
    QSqlQuery query(m_db);
    query.prepare(sql);
    for (const QVariant& value : values) {
        // A null QString would be stored as NULL; text columns hold empty text instead.
        const bool nullText = value.typeId() == QMetaType::QString && value.toString().isNull();
        query.addBindValue(nullText ? QVariant(QStringLiteral("")) : value);
    }
    if (!query.exec())
        qCWarning(lcBackend) << "store query failed:" << query.lastError().text() << sql;
    return query;
}

qint64 Store::insert(const QString& sql, const QVariantList& values)
{
    QSqlQuery query = run(sql, values);
    // lastInsertId is the new rowid; after a failed insert it is an invalid QVariant, read as 0.
    return query.lastInsertId().toLongLong();
}

int Store::count(const QString& sql, const QVariantList& values) const
{
    QSqlQuery query = run(sql, values);
    // Reads the first column of the first row, and gives 0 when the query failed or returned no
    // row.
    return query.next() ? query.value(0).toInt() : 0;
}

} // namespace backend
