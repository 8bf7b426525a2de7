#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

namespace platform {

// Names posted by the application as it moves through its life cycle.
inline const QString ApplicationDidBecomeActiveNotification = QStringLiteral("ApplicationDidBecomeActiveNotification");
inline const QString ApplicationWillResignActiveNotification = QStringLiteral("ApplicationWillResignActiveNotification");
inline const QString ApplicationDidEnterBackgroundNotification = QStringLiteral("ApplicationDidEnterBackgroundNotification");
inline const QString ApplicationWillEnterForegroundNotification = QStringLiteral("ApplicationWillEnterForegroundNotification");
inline const QString ApplicationWillTerminateNotification = QStringLiteral("ApplicationWillTerminateNotification");

struct Notification {
    QString name;
    QVariantMap userInfo;
};

// Broadcasts named notifications on the main thread to the blocks of observers. An observation
// belongs to an owner held weakly: once the owner is gone its blocks are skipped and dropped,
// so an owner need not remove itself before it dies (removing is still how it stops early).
class NotificationCenter {
public:
    using Block = std::function<void(const Notification&)>;
    using Token = quint64;

    // The application's center; it posts the Application...Notification names as the
    // application changes state.
    static NotificationCenter& defaultCenter();

    // Observes `name` (every name when empty). Returns 0 and observes nothing when the owner
    // is already gone.
    Token addObserver(const std::weak_ptr<const void>& owner, const QString& name, Block block);
    // Owners are matched by address: pass the same pointer that was given to addObserver
    // (a destructor may pass `this`).
    void removeObserver(const void* owner);
    void removeObserver(const void* owner, const QString& name);
    void removeObservation(Token token);
    bool isObserving(const void* owner, const QString& name = {}) const;

    // Calls the matching blocks in the order they were added. Blocks may add or remove
    // observations; one removed during the post is not called afterwards.
    void postNotification(const QString& name, const QVariantMap& userInfo = {});

private:
    struct Observation {
        Token token = 0;
        const void* owner = nullptr;
        std::weak_ptr<const void> ownerRef;
        QString name;
        Block block;
    };

    void dropExpired();
    bool contains(Token token) const;

    std::vector<Observation> m_observations;
    Token m_nextToken = 1;
};

} // namespace platform
