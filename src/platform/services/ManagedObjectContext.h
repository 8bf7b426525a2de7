#pragma once

#include "platform/services/PersistentStoreCoordinator.h"
#include "platform/services/ServiceError.h"

#include <memory>

namespace platform::services {

// The scratch pad over an object store. Nothing in the app creates or changes objects, so it
// never has changes and a save writes nothing.
class ManagedObjectContext {
public:
    explicit ManagedObjectContext(std::shared_ptr<PersistentStoreCoordinator> coordinator);

    std::shared_ptr<PersistentStoreCoordinator> coordinator() const { return m_coordinator; }
    bool hasChanges() const { return false; }
    // Writes pending changes to the stores; with none, succeeds without touching them.
    bool save(ServiceError* error);

private:
    std::shared_ptr<PersistentStoreCoordinator> m_coordinator;
};

} // namespace platform::services
