/*
 * Carries the application's launch and life cycle. At launch it sets up the messaging, analytics,
 * customer chat and push clients, registers for remote notifications and puts the tab shell in the
 * window. Later events go to those clients: opened links to messaging, the device token and
 * background fetch to push, and background and foreground changes to the chat service. The object
 * store is built lazily as model, then coordinator, then context, each kept after its first use.
 * Termination saves any pending changes.
 */
#include "app/AppDelegate.h"

#include "app/MainTabbarController.h"
#include "app/ServiceCredentials.h"
#include "platform/foundation/AppHome.h"
#include "platform/foundation/Log.h"
#include "platform/kit/KeyboardManager.h"
#include "platform/services/AnalyticsConfig.h"
#include "platform/services/AnalyticsReporter.h"
#include "platform/services/CustomerChatClient.h"
#include "platform/services/MessagingClient.h"
#include "platform/services/PushClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataDescription.h"
#include "platform/ui/Device.h"

#include <QDebug>
#include <QRegularExpression>

using namespace platform::services;

namespace {

// The acknowledgement the push service expects for a delivered payload.
constexpr int kPayloadReceivedAction = 900001;

// The leading number of a version text ("10.3.1" reads 10.3), in single precision.
float leadingVersionNumber(const QString& version)
{
    // The match is anchored at the start, so "10.3.1" stops at "10.3" and " 8" matches with its
    // leading space; text with no leading number, such as "beta", gives 0.
    static const QRegularExpression number(QStringLiteral(R"(^\s*[+-]?(\d+(\.\d*)?|\.\d+))"));
    const auto match = number.match(version);
    // trimmed drops any space the pattern took, so " 8" reads 8.0.
    return match.hasMatch() ? match.captured(0).trimmed().toFloat() : 0.0f;
}

void logUnresolved(const ServiceError& error)
{
    QString userInfo;
    QDebug(&userInfo).nospace() << error.userInfo;
    qCWarning(lcApp).noquote() << QStringLiteral("Unresolved error %1, %2").arg(error.description(), userInfo);
}

} // namespace

bool AppDelegate::didFinishLaunchingWithOptions(ui::Application& application, const QVariantMap&)
{
    // The badge is cleared at every launch, before any client starts.
    application.setApplicationIconBadgeNumber(0);
    MessagingClient::shared().registerApp(ServiceCredentials::messagingAppId());

    AnalyticsConfig& analytics = AnalyticsConfig::instance();
    analytics.setAppKey(ServiceCredentials::analyticsAppKey());
    analytics.setChannelId(ServiceCredentials::analyticsChannel);
    // The analytics reporter starts only after the key and channel are set on the shared
    // configuration.
    AnalyticsReporter::startWithConfigure(analytics);

    startCustomerChat();
    // The push client gets only a weak pointer to this delegate, so it cannot keep the delegate
    // alive.
    PushClient::shared().startWithAppId(ServiceCredentials::pushAppId(), ServiceCredentials::pushAppKey(),
                                        ServiceCredentials::pushAppSecret(),
                                        std::weak_ptr<PushClientDelegate>(shared_from_this()));
    registerRemoteNotification();
    // The tab shell comes last and replaces whatever root screen the window had.
    initMainTabbar();
    return true;
}

void AppDelegate::initMainTabbar()
{
    kit::KeyboardManager& keyboard = kit::KeyboardManager::sharedManager();
    keyboard.setEnable(false);
    keyboard.setShouldResignOnTouchOutside(true);
    keyboard.setShouldToolbarUsesTextFieldTintColor(true);
    keyboard.setEnableAutoToolbar(false);

    auto shell = MainTabbarController::create({}, {});
    // Without a window the shell is still built, and its version check still sent, but it is never
    // shown.
    if (m_window)
        m_window->setRootViewController(shell);
}

void AppDelegate::startCustomerChat()
{
    // The result of starting the chat client is ignored.
    CustomerChatClient::shared().initWithAppKey(ServiceCredentials::chatAppKey(), [](bool) {});
}

void AppDelegate::registerRemoteNotification()
{
    ui::Application& application = ui::Application::shared();
    const ui::NotificationTypes types = ui::NotificationType::Badge | ui::NotificationType::Sound
        | ui::NotificationType::Alert;
    // The version decides the registration path: "8.0" or "9.3" takes the category branch, while
    // "7.1" or an unreadable version (read as 0) takes the older type registration.
    if (leadingVersionNumber(ui::Device::current().systemVersion()) >= 8.0f) {
        ui::UserNotificationAction one;
        one.identifier = QStringLiteral("ACTION_ONE");
        one.title = QStringLiteral("取消");
        one.activationMode = ui::UserNotificationActivationMode::Background;
        ui::UserNotificationAction two;
        two.identifier = QStringLiteral("ACTION_TWO");
        two.title = QStringLiteral("回复");
        two.activationMode = ui::UserNotificationActivationMode::Background;

        // Both actions run in the background mode, so choosing one does not bring the application
        // forward.
        ui::UserNotificationCategory category(QStringLiteral("ACTIONABLE"));
        category.setActions({one, two}, ui::UserNotificationActionContext::Default);
        const auto settings = ui::UserNotificationSettings::settingsForTypes(types, {category});
        application.registerForRemoteNotifications();
        application.registerUserNotificationSettings(settings);
    } else {
        application.registerForRemoteNotificationTypes(types);
    }
}

bool AppDelegate::handleOpenURL(ui::Application&, const QUrl& url)
{
    return MessagingClient::shared().handleOpenURL(url, std::weak_ptr<MessagingClientDelegate>(shared_from_this()));
}

// As in handleOpenURL, the options are ignored and the messaging client decides whether the link
// is handled.
bool AppDelegate::openURL(ui::Application&, const QUrl& url, const QVariantMap&)
{
    return MessagingClient::shared().handleOpenURL(url, std::weak_ptr<MessagingClientDelegate>(shared_from_this()));
}

QString AppDelegate::deviceTokenText(const QString& description)
{
    QString text = description;
    // Any run of brackets is stripped from each end, but brackets inside stay; "<<ab>" gives "ab".
    while (text.startsWith(QLatin1Char('<')) || text.startsWith(QLatin1Char('>')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char('<')) || text.endsWith(QLatin1Char('>')))
        text.chop(1);
    return text.remove(QLatin1Char(' '));
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(ui::Application&, const QByteArray& deviceToken)
{
    const QString token = deviceTokenText(ui::dataDescription(deviceToken));
    qCInfo(lcApp).noquote() << QStringLiteral("\n>>>[DeviceToken Success]:%1\n\n").arg(token);
    PushClient::shared().registerDeviceToken(token);
}

void AppDelegate::performFetchWithCompletionHandler(ui::Application&,
                                                    std::function<void(ui::BackgroundFetchResult)> completion)
{
    // Every fetch resumes the push client and reports new data, whatever arrives; a missing
    // completion is skipped.
    PushClient::shared().resume();
    if (completion)
        completion(ui::BackgroundFetchResult::NewData);
}

// The chat service is closed on entering the background and reopened on return to the foreground.
void AppDelegate::applicationDidEnterBackground(ui::Application&) { CustomerChatClient::shared().closeService(); }

void AppDelegate::applicationWillEnterForeground(ui::Application&) { CustomerChatClient::shared().openService(); }

// Pending object store changes are saved on the way out.
void AppDelegate::applicationWillTerminate(ui::Application&) { saveContext(); }

void AppDelegate::pushClientDidRegisterClient(const QString& clientId)
{
    qCInfo(lcApp).noquote() << QStringLiteral("\n>>>[PushClient RegisterClient]:%1\n\n").arg(clientId);
}

void AppDelegate::pushClientDidOccurError(const QString& localizedDescription)
{
    qCInfo(lcApp).noquote() << QStringLiteral("\n>>>[PushClient Error]:%1\n\n").arg(localizedDescription);
}

void AppDelegate::pushClientDidReceivePayloadData(const QByteArray& payload, const QString& taskId,
                                                  const QString& msgId, bool offLine, const QString&)
{
    // A payload without data logs as the platform formats a missing text.
    const QString text = payload.isNull() ? QStringLiteral("(null)") : QString::fromUtf8(payload);
    // With task "t1", message "m1", payload "hi" and offLine set, the line reads
    // "taskId=t1,messageId:m1,payloadMsg:hi<离线消息>"; a payload that is not offline gets no suffix.
    const QString line = QStringLiteral("taskId=%1,messageId:%2,payloadMsg:%3%4")
                             .arg(taskId, msgId, text, offLine ? QStringLiteral("<离线消息>") : QString());
    qCInfo(lcApp).noquote() << line;
    // The acknowledgement is sent for every payload, offline or not, after logging.
    PushClient::shared().sendFeedbackMessage(kPayloadReceivedAction, taskId, msgId);
}

QString AppDelegate::applicationDocumentsDirectory() const { return platform::AppHome::documents(); }

std::shared_ptr<ObjectStoreModel> AppDelegate::managedObjectModel()
{
    // The model is loaded on the first call and cached; later calls return the same one.
    if (!m_managedObjectModel)
        m_managedObjectModel = ObjectStoreModel::load(QStringLiteral("Halvern"), QStringLiteral("momd"));
    return m_managedObjectModel;
}

std::shared_ptr<PersistentStoreCoordinator> AppDelegate::persistentStoreCoordinator()
{
    if (m_persistentStoreCoordinator)
        return m_persistentStoreCoordinator;
    // The coordinator is cached before its store is added, so a failed add is not retried: later
    // calls return this coordinator without trying again.
    m_persistentStoreCoordinator = std::make_shared<PersistentStoreCoordinator>(managedObjectModel());
    ServiceError error;
    const QString storePath = applicationDocumentsDirectory() + QStringLiteral("/Halvern.sqlite");
    if (!m_persistentStoreCoordinator->addSQLiteStore(storePath, &error)) {
        // The application carries on without its saved data.
        logUnresolved(error);
    }
    return m_persistentStoreCoordinator;
}

std::shared_ptr<ManagedObjectContext> AppDelegate::managedObjectContext()
{
    if (m_managedObjectContext)
        return m_managedObjectContext;
    auto coordinator = persistentStoreCoordinator();
    if (!coordinator)
        return nullptr;
    // The context is made once over the coordinator and reused by every later caller, saveContext
    // included.
    m_managedObjectContext = std::make_shared<ManagedObjectContext>(coordinator);
    return m_managedObjectContext;
}

void AppDelegate::saveContext()
{
    auto context = managedObjectContext();
    if (!context || !context->hasChanges())
        return;
    ServiceError error;
    // A failed save is only logged; the changes are not saved again.
    if (!context->save(&error))
        logUnresolved(error);
}
