#pragma once

#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/UserNotificationSettings.h"

#include <QObject>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

namespace ui {

enum class ApplicationState { Active, Inactive, Background };

// The running application: its delegate, its state in the phone's life cycle, URL opening
// and remote-notification registration. The life cycle follows the desktop application's
// state once followGuiApplicationState() is called (the app's main does); tests drive it
// with moveToState() and the send... entry points. Each transition tells the delegate and
// emits the matching signal, for observers other than the delegate. Resigning active, entering
// the background and terminating commit the user defaults at once.
class Application : public QObject {
    Q_OBJECT
public:
    static Application& shared();

    std::shared_ptr<ApplicationDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { m_delegate = std::move(delegate); }

    ApplicationState applicationState() const { return m_state; }
    // Launching: didFinishLaunching, then active.
    bool launch(const QVariantMap& options = {});
    // Tells the delegate every step between the current state and `state`.
    void moveToState(ApplicationState state);
    void terminate();
    void followGuiApplicationState();
    // A hidden or minimised window is the application in the background, as a phone app is
    // when the user leaves it: when no window is left on screen the application enters the
    // background, and it becomes active again when one shows. Windows call this as they show,
    // hide or change state.
    void windowVisibilityChanged();

    // Entry points of what the system hands the application.
    bool sendOpenURL(const QUrl& url, const QVariantMap& options = {});
    bool sendHandleOpenURL(const QUrl& url);
    void sendDeviceToken(const QByteArray& token);
    void sendPerformFetch(std::function<void(BackgroundFetchResult)> completion);
    void sendRemoteNotification(const QVariantMap& payload);

    int applicationIconBadgeNumber() const { return m_badgeNumber; }
    void setApplicationIconBadgeNumber(int number) { m_badgeNumber = number; }

    // Opening URLs in other applications. Every URL asked for is recorded; the opener (the
    // desktop's, set by main) decides. Without one, a URL opens when canOpenURL says so.
    bool openURL(const QUrl& url);
    bool canOpenURL(const QUrl& url) const;
    void setURLOpener(std::function<bool(const QUrl&)> opener) { m_opener = std::move(opener); }
    void setCanOpenURL(std::function<bool(const QUrl&)> check) { m_canOpen = std::move(check); }
    QList<QUrl> openedURLs() const { return m_openedURLs; }
    void clearOpenedURLs() { m_openedURLs.clear(); }
    static QString openSettingsURLString() { return QStringLiteral("app-settings:"); }

    // Remote notifications: requests are recorded in order for tests.
    struct NotificationRegistration {
        enum class Kind { RemoteNotifications, UserNotificationSettings, RemoteNotificationTypes };
        Kind kind;
        UserNotificationSettings settings;
        NotificationTypes types;
    };
    void registerForRemoteNotifications();
    void registerUserNotificationSettings(const UserNotificationSettings& settings);
    void registerForRemoteNotificationTypes(NotificationTypes types);
    const std::vector<NotificationRegistration>& notificationRegistrations() const { return m_registrations; }
    bool isRegisteredForRemoteNotifications() const { return m_registeredForRemote; }

    // Back to a fresh state: no delegate, inactive, nothing recorded (tests).
    void reset();

signals:
    void willResignActive();
    void didEnterBackground();
    void willEnterForeground();
    void didBecomeActive();
    void willTerminate();

private:
    Application() = default;

    std::shared_ptr<ApplicationDelegate> m_delegate;
    ApplicationState m_state = ApplicationState::Inactive;
    bool m_terminated = false;
    bool m_following = false;
    int m_badgeNumber = 0;
    std::function<bool(const QUrl&)> m_opener;
    std::function<bool(const QUrl&)> m_canOpen;
    QList<QUrl> m_openedURLs;
    std::vector<NotificationRegistration> m_registrations;
    bool m_registeredForRemote = false;
};

} // namespace ui
