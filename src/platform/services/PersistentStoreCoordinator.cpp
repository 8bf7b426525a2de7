/*
 * Opens SQLite store files for an object model through Qt SQL connections. addSQLiteStore gives
 * each attempt a newly named connection, opens and probes it, and on success keeps the connection
 * name and path. The destructor closes and removes every kept connection. A failure is wrapped as
 * a saved-data error that carries the SQLite error as its underlying error.
 */
#include "platform/services/PersistentStoreCoordinator.h"

#include "platform/foundation/Log.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace platform::services {

namespace {

QString nextConnectionName()
{
    // The counter only grows, so each attempt gets a connection name not used before in this
    // process, even after failed connections were removed.
    static int counter = 0;
    return QStringLiteral("halvern.objectstore.%1").arg(++counter);
}

ServiceError sqlError(const QSqlError& sql, const QString& path)
{
    ServiceError error;
    error.domain = QStringLiteral("ObjectStore.SQLite");
    // nativeErrorCode is text, and a non-numeric code becomes 0.
    error.code = sql.nativeErrorCode().toInt();
    error.userInfo.insert(ServiceError::LocalizedDescriptionKey, sql.text());
    error.userInfo.insert(QStringLiteral("path"), path);
    return error;
}

ServiceError savedDataError(const ServiceError& underlying)
{
    ServiceError error;
    error.domain = QStringLiteral("YOUR_ERROR_DOMAIN");
    error.code = 9999;
    error.userInfo.insert(ServiceError::LocalizedDescriptionKey,
                          QStringLiteral("Failed to initialize the application's saved data"));
    error.userInfo.insert(ServiceError::LocalizedFailureReasonKey,
                          QStringLiteral("There was an error creating or loading the application's saved data."));
    error.userInfo.insert(ServiceError::UnderlyingErrorKey, QVariant::fromValue(underlying));
    return error;
}

// SQLite opens lazily; reading the schema version makes it touch the file, so a folder, a
// missing parent or a file that is no database fails here rather than on first use.
QSqlError openAndProbe(QSqlDatabase& db)
{
    if (!db.open())
        return db.lastError();
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("PRAGMA schema_version")))
        return probe.lastError();
    return {};
}

} // namespace

PersistentStoreCoordinator::PersistentStoreCoordinator(std::shared_ptr<const ObjectStoreModel> model)
    : m_model(std::move(model))
{
}

PersistentStoreCoordinator::~PersistentStoreCoordinator()
{
    for (const QString& name : std::as_const(m_connections)) {
        // Passing false fetches the connection without opening it. It is closed before
        // removeDatabase drops it.
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
}

bool PersistentStoreCoordinator::addSQLiteStore(const QString& path, ServiceError* error)
{
    const QString connection = nextConnectionName();
    QSqlError failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        failure = openAndProbe(db);
        if (failure.isValid())
            db.close();
    }
    if (failure.isValid()) {
        QSqlDatabase::removeDatabase(connection);
        qCWarning(lcServices).noquote() << "object store: cannot open" << path << "-" << failure.text();
        if (error)
            *error = savedDataError(sqlError(failure, path));
        return false;
    }
    m_connections.append(connection);
    m_storePaths.append(path);
    qCInfo(lcServices).noquote() << "object store: opened" << path;
    return true;
}

} // namespace platform::services
