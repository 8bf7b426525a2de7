/*
 * Drives the life cycle through Active, Inactive and Background, with Inactive as the hub:
 * moveToState steps out of the current state to Inactive, then on to the target. Each step tells
 * the delegate and emits a signal, and leaving Active or entering Background commits the user
 * defaults. Transitions come from launch, from Qt's application-state signals once
 * followGuiApplicationState has run, and from windowVisibilityChanged. After terminate,
 * moveToState does nothing until reset. The send… functions forward system events to the delegate,
 * with fallbacks when none is set, and openURL records each request before deciding.
 */
#include "platform/ui/Application.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Window.h"

#include <QGuiApplication>
#include <QWidget>

namespace ui {

namespace {

// Any Qt state other than active or inactive, such as hidden or suspended, counts as background.
ApplicationState fromQt(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        return ApplicationState::Active;
    case Qt::ApplicationInactive:
        return ApplicationState::Inactive;
    default:
        return ApplicationState::Background;
    }
}

} // namespace

Application& Application::shared()
{
    static Application* application = new Application();
    return *application;
}

bool Application::launch(const QVariantMap& options)
{
    // The local shared_ptr copy keeps the delegate alive through its callback even if the callback
    // calls setDelegate.
    const auto delegate = m_delegate;
    // Without a delegate launching succeeds; either way the application goes active.
    const bool launched = delegate ? delegate->didFinishLaunchingWithOptions(*this, options) : true;
    moveToState(ApplicationState::Active);
    return launched;
}

void Application::moveToState(ApplicationState target)
{
    const auto delegate = m_delegate;
    auto resignActive = [&] {
        if (delegate)
            delegate->applicationWillResignActive(*this);
        emit willResignActive();
        platform::UserDefaults::commitPendingChanges();
        // Set after notifying, so the delegate still sees Active in willResignActive.
        m_state = ApplicationState::Inactive;
    };
    auto enterBackground = [&] {
        // Set before notifying, so the delegate already sees Background.
        m_state = ApplicationState::Background;
        if (delegate)
            delegate->applicationDidEnterBackground(*this);
        emit didEnterBackground();
        platform::UserDefaults::commitPendingChanges();
    };
    auto enterForeground = [&] {
        if (delegate)
            delegate->applicationWillEnterForeground(*this);
        emit willEnterForeground();
        // Set only after the delegate and observers have been told.
        m_state = ApplicationState::Inactive;
    };
    auto becomeActive = [&] {
        m_state = ApplicationState::Active;
        if (delegate)
            delegate->applicationDidBecomeActive(*this);
        emit didBecomeActive();
    };
    // Asking for the current state, or any state after terminate, does nothing.
    if (target == m_state || m_terminated)
        return;
    // From Background to Active: willEnterForeground (now Inactive), then didBecomeActive. From
    // Active to Background: willResignActive, then didEnterBackground. From Inactive only the
    // second step runs.
    if (m_state == ApplicationState::Active)
        resignActive();
    else if (m_state == ApplicationState::Background)
        enterForeground();
    // Now inactive: one more step, if any.
    if (target == ApplicationState::Active)
        becomeActive();
    else if (target == ApplicationState::Background)
        enterBackground();
}

void Application::terminate()
{
    // A second terminate is ignored, so the delegate and the signal hear it once.
    if (m_terminated)
        return;
    const auto delegate = m_delegate;
    if (delegate)
        delegate->applicationWillTerminate(*this);
    emit willTerminate();
    platform::UserDefaults::commitPendingChanges();
    m_terminated = true;
}

void Application::followGuiApplicationState()
{
    // Only a QGuiApplication has state signals; m_following makes the connections once.
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (m_following || !gui)
        return;
    m_following = true;
    connect(gui, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { moveToState(fromQt(state)); });
    connect(gui, &QCoreApplication::aboutToQuit, this, &Application::terminate);
}

void Application::windowVisibilityChanged()
{
    bool onScreen = false;
    // A window counts only through a host widget that is visible and not minimised.
    for (const auto& window : Window::windows()) {
        const QWidget* host = window->hostWidget();
        if (host && host->isVisible() && !host->isMinimized())
            onScreen = true;
    }
    // Moves only when on-screen status and state disagree; an Inactive application with a window
    // shown stays Inactive.
    if (!onScreen && m_state != ApplicationState::Background)
        moveToState(ApplicationState::Background);
    else if (onScreen && m_state == ApplicationState::Background)
        moveToState(ApplicationState::Active);
}

bool Application::sendOpenURL(const QUrl& url, const QVariantMap& options)
{
    const auto delegate = m_delegate;
    return delegate && delegate->openURL(*this, url, options);
}

bool Application::sendHandleOpenURL(const QUrl& url)
{
    const auto delegate = m_delegate;
    return delegate && delegate->handleOpenURL(*this, url);
}

void Application::sendDeviceToken(const QByteArray& token)
{
    if (const auto delegate = m_delegate)
        delegate->didRegisterForRemoteNotificationsWithDeviceToken(*this, token);
}

void Application::sendPerformFetch(std::function<void(BackgroundFetchResult)> completion)
{
    // Without a delegate the completion still gets an answer, NoData.
    if (const auto delegate = m_delegate)
        delegate->performFetchWithCompletionHandler(*this, std::move(completion));
    else if (completion)
        completion(BackgroundFetchResult::NoData);
}

void Application::sendRemoteNotification(const QVariantMap& payload)
{
    if (const auto delegate = m_delegate)
        delegate->didReceiveRemoteNotification(*this, payload);
}

bool Application::openURL(const QUrl& url)
{
    // Recorded before the decision, so failed requests show in openedURLs too.
    m_openedURLs.append(url);
    if (m_opener)
        return m_opener(url);
    return canOpenURL(url);
}

bool Application::canOpenURL(const QUrl& url) const
{
    if (m_canOpen)
        return m_canOpen(url);
    // By default only http and https (scheme compared case-insensitively) or exactly the settings
    // URL string can open.
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https")
        || url.toString() == openSettingsURLString();
}

void Application::registerForRemoteNotifications()
{
    // Each request is appended; registering user-notification settings does not set
    // m_registeredForRemote.
    m_registrations.push_back({NotificationRegistration::Kind::RemoteNotifications, {}, {}});
    m_registeredForRemote = true;
}

void Application::registerUserNotificationSettings(const UserNotificationSettings& settings)
{
    m_registrations.push_back({NotificationRegistration::Kind::UserNotificationSettings, settings, {}});
}

void Application::registerForRemoteNotificationTypes(NotificationTypes types)
{
    m_registrations.push_back({NotificationRegistration::Kind::RemoteNotificationTypes, {}, types});
    m_registeredForRemote = true;
}

void Application::reset()
{
    // m_following is left as it is, so the Qt connections stay.
    m_delegate.reset();
    m_state = ApplicationState::Inactive;
    m_terminated = false;
    m_badgeNumber = 0;
    m_opener = nullptr;
    m_canOpen = nullptr;
    m_openedURLs.clear();
    m_registrations.clear();
    m_registeredForRemote = false;
}

} // namespace ui
