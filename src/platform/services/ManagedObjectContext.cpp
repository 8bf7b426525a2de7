#include "platform/services/ManagedObjectContext.h"

namespace platform::services {

ManagedObjectContext::ManagedObjectContext(std::shared_ptr<PersistentStoreCoordinator> coordinator)
    : m_coordinator(std::move(coordinator))
{
}

bool ManagedObjectContext::save(ServiceError* /*error*/)
{
    // No object can be inserted or changed, so there is never anything to write or to fail.
    return true;
}

} // namespace platform::services
