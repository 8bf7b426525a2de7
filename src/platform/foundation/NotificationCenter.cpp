/*
 * Keeps a list of observations, each with a token, an owner address, a weak reference to that
 * owner, a name filter and a block, and delivers each posted notification to the matching ones.
 * Observations whose owner has expired are swept out whenever an observer is added or a
 * notification is posted, and their blocks are never called. The default center also forwards the
 * application object's life-cycle signals as notifications, wired up once on first use.
 */
#include "platform/foundation/NotificationCenter.h"

#include "platform/ui/Application.h"

#include <QObject>

#include <algorithm>

namespace platform {

namespace {

// The application object emits its transitions as signals; the default center turns them
// into notifications for observers that are not its delegate.
void followApplication(NotificationCenter& center)
{
    ui::Application& app = ui::Application::shared();
    // Each signal gets its own lambda holding the notification name; the center is a
    // function-local static, so the captured reference stays valid.
    const auto post = [&center](const QString& name) { return [&center, name] { center.postNotification(name); }; };
    QObject::connect(&app, &ui::Application::didBecomeActive, &app, post(ApplicationDidBecomeActiveNotification));
    QObject::connect(&app, &ui::Application::willResignActive, &app, post(ApplicationWillResignActiveNotification));
    QObject::connect(&app, &ui::Application::didEnterBackground, &app, post(ApplicationDidEnterBackgroundNotification));
    QObject::connect(&app, &ui::Application::willEnterForeground, &app, post(ApplicationWillEnterForegroundNotification));
    QObject::connect(&app, &ui::Application::willTerminate, &app, post(ApplicationWillTerminateNotification));
}

} // namespace

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    // Initializing a static runs followApplication only on the first call, so the signals are
    // never connected twice.
    static const bool following = (followApplication(center), true);
    Q_UNUSED(following);
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const std::weak_ptr<const void>& owner, const QString& name,
                                                          Block block)
{
    // Locking checks that the owner is still alive and also gives the raw address that removal by
    // pointer matches against.
    const std::shared_ptr<const void> alive = owner.lock();
    if (!alive || !block)
        return 0;
    dropExpired();
    // Tokens start at 1, so 0 never names an observation and can signal that nothing was observed.
    const Token token = m_nextToken++;
    m_observations.push_back({token, alive.get(), owner, name, std::move(block)});
    return token;
}

void NotificationCenter::removeObserver(const void* owner)
{
    std::erase_if(m_observations, [owner](const Observation& o) { return o.owner == owner; });
}

void NotificationCenter::removeObserver(const void* owner, const QString& name)
{
    std::erase_if(m_observations, [&](const Observation& o) { return o.owner == owner && o.name == name; });
}

void NotificationCenter::removeObservation(Token token)
{
    std::erase_if(m_observations, [token](const Observation& o) { return o.token == token; });
}

bool NotificationCenter::isObserving(const void* owner, const QString& name) const
{
    return std::any_of(m_observations.begin(), m_observations.end(), [&](const Observation& o) {
        // An owner whose reference has expired no longer counts, even before dropExpired removes
        // its entry.
        return o.owner == owner && !o.ownerRef.expired() && (name.isEmpty() || o.name == name);
    });
}

void NotificationCenter::postNotification(const QString& name, const QVariantMap& userInfo)
{
    dropExpired();
    const Notification notification{name, userInfo};
    // A snapshot, as blocks may change the list; each entry is checked again before its call.
    const std::vector<Observation> snapshot = m_observations;
    for (const Observation& o : snapshot) {
        if (!o.name.isEmpty() && o.name != name)
            continue;
        // Kept alive for the call, so that the block may release the last other reference.
        const std::shared_ptr<const void> owner = o.ownerRef.lock();
        // contains checks the live list again, so an observation removed by an earlier block in
        // this post is skipped. One added during the post is not in the snapshot and first hears
        // the next post.
        if (owner && contains(o.token))
            o.block(notification);
    }
}

void NotificationCenter::dropExpired()
{
    std::erase_if(m_observations, [](const Observation& o) { return o.ownerRef.expired(); });
}

bool NotificationCenter::contains(Token token) const
{
    return std::any_of(m_observations.begin(), m_observations.end(),
                       [token](const Observation& o) { return o.token == token; });
}

} // namespace platform
