/*
 * Declares the application's delegate, which is also the delegate of the messaging and push
 * clients. The application calls its life cycle methods, the clients call their callbacks, and it
 * hands both clients weak pointers to itself. It keeps the window set from outside and the three
 * lazily made pieces of the object store.
 */
#pragma once

#include "platform/services/ManagedObjectContext.h"
#include "platform/services/MessagingClientDelegate.h"
#include "platform/services/ObjectStoreModel.h"
#include "platform/services/PersistentStoreCoordinator.h"
#include "platform/services/PushClientDelegate.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Window.h"

#include <memory>

// The application's delegate: registers the outside service clients and remote notifications
// at launch, puts the first tab shell on screen, and answers the application's events.
class AppDelegate : public ui::ApplicationDelegate,
                    public platform::services::MessagingClientDelegate,
                    public platform::services::PushClientDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
public:
    // Objects should be made through create, since the delegate hands out pointers from
    // shared_from_this, which needs an owning shared pointer.
    static std::shared_ptr<AppDelegate> create() { return std::make_shared<AppDelegate>(); }

    // This is the window set before launch; the tab shell goes into it, and with no window the
    // shell is never shown.
    std::shared_ptr<ui::Window> window() const { return m_window; }
    void setWindow(std::shared_ptr<ui::Window> window) { m_window = std::move(window); }

    bool didFinishLaunchingWithOptions(ui::Application& application, const QVariantMap& options) override;
    bool handleOpenURL(ui::Application& application, const QUrl& url) override;
    bool openURL(ui::Application& application, const QUrl& url, const QVariantMap& options) override;
    void didRegisterForRemoteNotificationsWithDeviceToken(ui::Application& application,
                                                          const QByteArray& deviceToken) override;
    void performFetchWithCompletionHandler(ui::Application& application,
                                           std::function<void(ui::BackgroundFetchResult)> completion) override;
    void applicationDidEnterBackground(ui::Application& application) override;
    void applicationWillEnterForeground(ui::Application& application) override;
    void applicationWillTerminate(ui::Application& application) override;

    void pushClientDidRegisterClient(const QString& clientId) override;
    void pushClientDidOccurError(const QString& localizedDescription) override;
    void pushClientDidReceivePayloadData(const QByteArray& payload, const QString& taskId,
                                         const QString& msgId, bool offLine, const QString& appId) override;

    void initMainTabbar();
    void startCustomerChat();
    void registerRemoteNotification();

    // The device token as the push client takes it: the token's description text without the
    // angle brackets and spaces, e.g. "<0a1b 2c3d>" gives "0a1b2c3d".
    static QString deviceTokenText(const QString& description);

    // The object store, each piece made on first use.
    std::shared_ptr<platform::services::ManagedObjectContext> managedObjectContext();
    // Loaded from the "Halvern" model bundle on first use.
    std::shared_ptr<platform::services::ObjectStoreModel> managedObjectModel();
    // Also made on first use, and still returned when its SQLite store could not be added.
    std::shared_ptr<platform::services::PersistentStoreCoordinator> persistentStoreCoordinator();
    // This is where the SQLite store file lives.
    QString applicationDocumentsDirectory() const;
    // Writes the context only when it has changes; a failure is logged.
    void saveContext();

private:
    // Set from outside before launch, and it may be empty.
    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<platform::services::ManagedObjectContext> m_managedObjectContext;
    std::shared_ptr<platform::services::ObjectStoreModel> m_managedObjectModel;
    std::shared_ptr<platform::services::PersistentStoreCoordinator> m_persistentStoreCoordinator;
};
