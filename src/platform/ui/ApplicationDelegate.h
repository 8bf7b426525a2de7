/*
 * Declares the callbacks Application makes at launch, on each life-cycle step, for URLs handed
 * over, for remote notifications and for background fetch. Each one is virtual with a default, so
 * a subclass overrides only what it needs.
 */
#pragma once

#include <QByteArray>
#include <QUrl>
#include <QVariantMap>

#include <functional>

namespace ui {

class Application;

enum class BackgroundFetchResult { NewData, NoData, Failed };

// The application's callbacks; every one has an empty default.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    // The default returns true, so launching succeeds unless a delegate says otherwise.
    virtual bool didFinishLaunchingWithOptions(Application&, const QVariantMap&) { return true; }
    // A URL handed to the application by another one (the older and the newer callback).
    virtual bool handleOpenURL(Application&, const QUrl&) { return false; }
    virtual bool openURL(Application&, const QUrl&, const QVariantMap&) { return false; }
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(Application&, const QByteArray&) {}
    virtual void didFailToRegisterForRemoteNotificationsWithError(Application&, const QString&) {}
    virtual void didReceiveRemoteNotification(Application&, const QVariantMap&) {}
    // The default answers at once with NoData, so a fetch always gets its completion.
    virtual void performFetchWithCompletionHandler(Application&, std::function<void(BackgroundFetchResult)> completion)
    {
        if (completion)
            completion(BackgroundFetchResult::NoData);
    }
    virtual void applicationWillResignActive(Application&) {}
    virtual void applicationDidEnterBackground(Application&) {}
    virtual void applicationWillEnterForeground(Application&) {}
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationWillTerminate(Application&) {}
};

} // namespace ui
