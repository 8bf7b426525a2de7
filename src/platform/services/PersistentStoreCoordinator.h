#pragma once

#include "platform/services/ObjectStoreModel.h"
#include "platform/services/ServiceError.h"

#include <QStringList>

#include <memory>

namespace platform::services {

// Connects an object model to its store files. Each SQLite store gets a database connection
// of its own, closed when the coordinator goes.
class PersistentStoreCoordinator {
public:
    explicit PersistentStoreCoordinator(std::shared_ptr<const ObjectStoreModel> model);
    ~PersistentStoreCoordinator();
    PersistentStoreCoordinator(const PersistentStoreCoordinator&) = delete;
    PersistentStoreCoordinator& operator=(const PersistentStoreCoordinator&) = delete;

    // Opens (creating when absent) the SQLite store at `path` without writing to it. On
    // failure returns false and, when `error` is given, sets the saved-data error: domain
    // "YOUR_ERROR_DOMAIN", code 9999, with the database's error as underlying error.
    bool addSQLiteStore(const QString& path, ServiceError* error);

    std::shared_ptr<const ObjectStoreModel> model() const { return m_model; }
    QStringList storePaths() const { return m_storePaths; }

private:
    std::shared_ptr<const ObjectStoreModel> m_model;
    QStringList m_storePaths;
    QStringList m_connections;
};

} // namespace platform::services
