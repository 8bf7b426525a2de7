/*
 * Launches the app delegate against a sandbox and local back end and checks what start-up sets up.
 * It covers the order of service calls, keyboard settings, notification registration by system
 * version, push token and payload handling, background fetch, the chat service's state, URL
 * hand-back, and the store written on termination. launch builds a window with a ViewController
 * root, gives it to a new AppDelegate and launches the shared application. cleanup resets the
 * application before dropping the delegate and window, and keeps the back end until no URL
 * connection is running. The last test reruns this executable as a child, chosen in main by
 * TST_STARTUP_CHILD, which runs the real application loop and reports its progress on stdout.
 */
#include "TestSupport.h"

#include "Server.h"
#include "app/AppDelegate.h"
#include "app/AppMain.h"
#include "app/MainTabbarController.h"
#include "app/ViewController.h"
#include "content/DetialContentViewController.h"
#include "content/FavorTableViewCell.h"
#include "content/MyMainViewController.h"
#include "platform/foundation/AppHome.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/http/UrlConnection.h"
#include "platform/kit/KeyboardManager.h"
#include "platform/services/AnalyticsConfig.h"
#include "platform/services/CustomerChatClient.h"
#include "platform/services/MessagingClient.h"
#include "platform/services/PushClient.h"
#include "platform/services/ServiceCallLog.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TouchDriver.h"
#include "platform/ui/Window.h"
#include "platform/web/WebProfile.h"
#include "platform/web/WebWarmUp.h"
#include "platform/web/WebView.h"

#include <QApplication>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace platform::services;
using Registration = ui::Application::NotificationRegistration;

class tst_Startup : public QObject {
    Q_OBJECT
public:
    // QTest::qExec runs this first in main, before any QApplication is built, as Qt requires for
    // this attribute.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void init()
    {
        m_sandbox = std::make_unique<halverntest::AppSandbox>();
        m_backend = std::make_unique<halverntest::BackendFixture>();
        halverntest::resetPlatform();
    }
    void cleanup()
    {
        // The shared application is reset before the delegate and window go, and the back end
        // lives on until every URL connection has finished.
        ui::Application::shared().reset();
        m_delegate.reset();
        m_window.reset();
        QTRY_COMPARE(platform::http::UrlConnection::runningCount(), 0);
        m_backend.reset();
        m_sandbox.reset();
    }

    void launchRunsItsSequenceInOrder()
    {
        // The badge is preset to 5, so the launch is seen to clear it to 0.
        ui::Application::shared().setApplicationIconBadgeNumber(5);
        launch();
        QCOMPARE(ui::Application::shared().applicationIconBadgeNumber(), 0);
        const QStringList calls = ServiceCallLog::instance().calls();
        const QStringList expected{"messaging.registerApp", "analytics.setAppKey", "analytics.setChannelId",
                                   "analytics.startWithConfigure", "customerChat.initWithAppKey",
                                   "push.startWithAppId"};
        // Only the first six calls must match, in this order; any later calls are ignored.
        QCOMPARE(calls.mid(0, expected.size()), expected);
        QCOMPARE(AnalyticsConfig::instance().channelId(), QString("App Store"));

        // Credentials of the forms the services expect.
        QVERIFY(QRegularExpression("^[a-z]{2}[0-9a-f]{16}$").match(MessagingClient::shared().registeredAppId()).hasMatch());
        QVERIFY(QRegularExpression("^[0-9a-f]{24}$").match(AnalyticsConfig::instance().appKey()).hasMatch());
        QVERIFY(QRegularExpression("^[A-Za-z0-9]{21}$").match(PushClient::shared().appId()).hasMatch());

        const auto& keyboard = kit::KeyboardManager::sharedManager();
        // The keyboard manager is switched off with its auto toolbar, but it keeps resigning on
        // outside touches and tinting the toolbar from the field.
        QVERIFY(!keyboard.enable());
        QVERIFY(keyboard.shouldResignOnTouchOutside());
        QVERIFY(keyboard.shouldToolbarUsesTextFieldTintColor());
        QVERIFY(!keyboard.enableAutoToolbar());

        QVERIFY(std::dynamic_pointer_cast<MainTabbarController>(m_window->rootViewController()));
        // The version request and the push client id arrive asynchronously, so both are polled.
        QTRY_COMPARE((*m_backend)->requestsTo("/app/getVersion").size(), 1);
        QTRY_VERIFY(!PushClient::shared().clientId().isEmpty());
    }

    void remoteNotificationRegistration_data()
    {
        QTest::addColumn<QString>("systemVersion");
        QTest::addColumn<bool>("categories");
        // From 8.0 the launch registers twice, for remote notifications and then for settings with
        // one category; 7.1 gets only the single registration by types.
        QTest::newRow("8.0") << "8.0" << true;
        QTest::newRow("10.3") << "10.3" << true;
        QTest::newRow("7.1") << "7.1" << false;
    }

    void remoteNotificationRegistration()
    {
        QFETCH(QString, systemVersion);
        QFETCH(bool, categories);
        ui::Device::current().setSystemVersion(systemVersion);
        launch();
        const auto& registrations = ui::Application::shared().notificationRegistrations();
        const ui::NotificationTypes all = ui::NotificationType::Badge | ui::NotificationType::Sound
            | ui::NotificationType::Alert;
        if (!categories) {
            QCOMPARE(registrations.size(), size_t(1));
            QCOMPARE(registrations[0].kind, Registration::Kind::RemoteNotificationTypes);
            QCOMPARE(registrations[0].types, all);
            return;
        }
        QCOMPARE(registrations.size(), size_t(2));
        QCOMPARE(registrations[0].kind, Registration::Kind::RemoteNotifications);
        QCOMPARE(registrations[1].kind, Registration::Kind::UserNotificationSettings);
        const auto& settings = registrations[1].settings;
        QCOMPARE(settings.types, all);
        QCOMPARE(settings.categories.size(), size_t(1));
        QCOMPARE(settings.categories[0].identifier(), QString("ACTIONABLE"));
        // The category's default context holds two background actions, both non-destructive and
        // without authentication.
        const auto actions = settings.categories[0].actionsForContext(ui::UserNotificationActionContext::Default);
        QCOMPARE(actions.size(), size_t(2));
        QCOMPARE(actions[0].identifier, QString("ACTION_ONE"));
        QCOMPARE(actions[0].title, QString("取消"));
        QCOMPARE(actions[1].identifier, QString("ACTION_TWO"));
        QCOMPARE(actions[1].title, QString("回复"));
        for (const auto& action : actions) {
            QCOMPARE(action.activationMode, ui::UserNotificationActivationMode::Background);
            QVERIFY(!action.destructive);
            QVERIFY(!action.authenticationRequired);
        }
    }

    void deviceTokenRegistersAsPlainHex()
    {
        // deviceTokenText drops the angle brackets and space of the description form: "<0a1b
        // 2c3d>" gives "0a1b2c3d".
        QCOMPARE(AppDelegate::deviceTokenText("<0a1b 2c3d>"), QString("0a1b2c3d"));
        launch();
        platform::LogCapture log;
        // Eight raw bytes sent as the token come back as 16 lowercase hex digits, both in the push
        // client and in the log line.
        ui::Application::shared().sendDeviceToken(QByteArray::fromHex("0a1b2c3d4e5f6071"));
        QCOMPARE(PushClient::shared().deviceToken(), QString("0a1b2c3d4e5f6071"));
        QVERIFY(log.contains("\n>>>[DeviceToken Success]:0a1b2c3d4e5f6071\n\n"));
    }

    void payloadsAreLoggedAndAcknowledged_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("offLine");
        QTest::addColumn<QString>("line");
        // An offline payload gets a marker after its text, and an empty payload is logged as
        // "(null)".
        QTest::newRow("online") << QByteArray("你好") << false << "taskId=t1,messageId:m1,payloadMsg:你好";
        QTest::newRow("offline") << QByteArray("hi") << true << "taskId=t1,messageId:m1,payloadMsg:hi<离线消息>";
        QTest::newRow("no data") << QByteArray() << false << "taskId=t1,messageId:m1,payloadMsg:(null)";
    }

    void payloadsAreLoggedAndAcknowledged()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, offLine);
        QFETCH(QString, line);
        launch();
        // The push client must have its id before the log is cleared, so launch's calls don't mix
        // with the feedback.
        QTRY_VERIFY(!PushClient::shared().clientId().isEmpty());
        ServiceCallLog::instance().clear();
        platform::LogCapture log;
        PushClient::shared().deliverPayload(payload, "t1", "m1", offLine);
        QTRY_VERIFY(log.lines().contains(line));
        const auto feedback = ServiceCallLog::instance().entries("push");
        // Each payload is acknowledged by exactly one push feedback call carrying the task and
        // message ids.
        QCOMPARE(feedback.size(), 1);
        QCOMPARE(feedback[0].call, QString("sendFeedbackMessage"));
        QCOMPARE(feedback[0].arguments, QStringList({"900001", "t1", "m1"}));
    }

    void backgroundFetchResumesPushAndReportsNewData()
    {
        launch();
        ServiceCallLog::instance().clear();
        std::optional<ui::BackgroundFetchResult> result;
        // The result is checked straight after the call, with no waiting, so the handler must run
        // before sendPerformFetch returns.
        ui::Application::shared().sendPerformFetch([&](ui::BackgroundFetchResult r) { result = r; });
        // Fetch touches only the push client, with a single resume.
        QCOMPARE(ServiceCallLog::instance().calls(), QStringList{"push.resume"});
        QCOMPARE(result, std::optional(ui::BackgroundFetchResult::NewData));
    }

    void chatServiceFollowsTheApplicationState()
    {
        launch();
        // The chat service opens some time after launch, but follows later state changes at once.
        QTRY_VERIFY(CustomerChatClient::shared().isServiceOpen());
        ui::Application::shared().moveToState(ui::ApplicationState::Background);
        QVERIFY(!CustomerChatClient::shared().isServiceOpen());
        ui::Application::shared().moveToState(ui::ApplicationState::Active);
        QVERIFY(CustomerChatClient::shared().isServiceOpen());
    }

    void urlHandBackGoesToTheMessagingClient()
    {
        launch();
        // The messaging client's registered app id doubles as its URL scheme.
        const QString scheme = MessagingClient::shared().registeredAppId();
        // Both entry points refuse another scheme; only openURL is tried with the messaging
        // scheme, and it accepts it.
        QVERIFY(!ui::Application::shared().sendHandleOpenURL(QUrl("other://x")));
        QVERIFY(!ui::Application::shared().sendOpenURL(QUrl("other://x")));
        QVERIFY(ui::Application::shared().sendOpenURL(QUrl(scheme + "://response?errCode=0")));
    }

    void terminationOpensTheStoreAndSavesNothing()
    {
        launch();
        // The store is absent after launch and appears only when the application terminates, with
        // no tables in it.
        const QString store = platform::AppHome::documents() + "/Halvern.sqlite";
        QVERIFY(!QFile::exists(store));
        ui::Application::shared().terminate();
        QVERIFY(QFile::exists(store));
        {
            auto db = QSqlDatabase::addDatabase("QSQLITE", "check");
            db.setDatabaseName(store);
            QVERIFY(db.open());
            QVERIFY(db.tables().isEmpty());
        }
        QSqlDatabase::removeDatabase("check");
    }

    // However the run ends, the engine's pages go before the profile they use; the engine
    // complains on the console otherwise.
    void appEndsWithNoPageLeftOnTheWebProfile_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("reached");
        // Each row names the last step the child must report before it ends.
        QTest::newRow("window closed over an article") << "article" << "CHILD article loaded";
        QTest::newRow("window closed during the web warm-up") << "warm-up" << "CHILD warm-up started";
        QTest::newRow("quit over an article") << "quit" << "CHILD article loaded";
    }

    void appEndsWithNoPageLeftOnTheWebProfile()
    {
        QFETCH(QString, mode);
        QFETCH(QString, reached);
        // The child is this same executable, switched into app mode by the environment variable.
        QProcess child;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("TST_STARTUP_CHILD", mode);
        child.setProcessEnvironment(env);
        // Merged channels put the engine's console warnings in the output checked for "still not
        // deleted".
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {});
        // The 90-second wait outlasts the child's own 60-second give-up, so a stuck child ends on
        // its own first.
        QVERIFY(child.waitForFinished(90000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        QVERIFY2(output.contains(reached), qPrintable(output));
        QVERIFY2(output.contains("CHILD ended 0"), qPrintable(output));
        QVERIFY2(!output.contains("still not deleted"), qPrintable(output));
        // The child also reports that the settings URL cannot be opened on this desktop.
        QVERIFY2(output.contains("CHILD system settings cannot open"), qPrintable(output));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        // A child that hit its give-up timer exits with code 3, so this check fails.
        QCOMPARE(child.exitCode(), 0);
    }

private:
    void launch()
    {
        // The order matters: window and root first, then a delegate holding the window, set on the
        // application before launch, and only then is the window shown.
        m_window = ui::Window::create();
        m_window->setRootViewController(ui::makeViewController<ViewController>());
        m_delegate = AppDelegate::create();
        m_delegate->setWindow(m_window);
        ui::Application::shared().setDelegate(m_delegate);
        QVERIFY(ui::Application::shared().launch());
        m_window->makeKeyAndVisible();
    }

    std::unique_ptr<halverntest::AppSandbox> m_sandbox;
    std::unique_ptr<halverntest::BackendFixture> m_backend;
    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<AppDelegate> m_delegate;
};

namespace {

// The child of appEndsWithNoPageLeftOnTheWebProfile: the app as its own main runs it, the
// application object going after the run, driven in real time by a user who opens the first
// article of the feed (or by the web warm-up) and then closes the window or quits.
int runAppAsChild(int argc, char** argv)
{
    // Read before the application is built; "quit", "warm-up" or any other value chooses how the
    // run ends.
    const QString mode = qEnvironmentVariable("TST_STARTUP_CHILD");
    QApplication app(argc, argv);
    // The child keeps its own sandbox and back end for its whole run.
    halverntest::AppSandbox sandbox(false);
    halverntest::BackendFixture backend;
    auto say = [](const QString& line) {
        fprintf(stdout, "CHILD %s\n", qPrintable(line));
        fflush(stdout);
    };
    // "quit" leaves the event loop directly; every other mode closes the key window's host widget
    // instead.
    auto end = [mode] {
        if (mode == "quit")
            QCoreApplication::quit();
        else if (auto window = ui::Window::keyWindow())
            window->hostWidget()->close();
    };
    bool tapped = false;
    bool askedForSettings = false;
    // Acts as the user, waking every 50 ms and doing one step per tick once a key window exists.
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, &user, [&] {
        const auto window = ui::Window::keyWindow();
        if (!window)
            return;
        // The settings question is asked once, on the first tick that has a key window.
        if (!askedForSettings) {
            // No desktop has a handler for the phone's settings page.
            askedForSettings = true;
            const bool opens = ui::Application::shared().canOpenURL(QUrl(ui::Application::openSettingsURLString()));
            say(opens ? "system settings open" : "system settings cannot open");
        }
        if (mode == "warm-up") {
            // The app starts the warm-up once the feed is drawn; the window goes as soon as
            // the spare view has begun loading its blank page.
            web::WebWarmUp::start();
            // WebWarmUp::start runs on every tick, and the window closes once three warm-up steps
            // have been taken.
            if (web::WebWarmUp::stepsTaken() < 3)
                return;
            say("warm-up started");
            user.stop();
            end();
            return;
        }
        const auto shell = std::dynamic_pointer_cast<MainTabbarController>(window->rootViewController());
        if (!shell)
            return;
        const auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(shell->viewControllers()[0]);
        const auto feed = std::dynamic_pointer_cast<MyMainViewController>(navigation->viewControllers().front());
        // The first tick that finds the shell taps row 0's image; later ticks wait for the
        // article's web view to stop loading with progress at 1.0.
        if (!tapped) {
            const auto table = feed->MyHomeTableView();
            table->layoutIfNeeded();
            const auto cell = std::dynamic_pointer_cast<FavorTableViewCell>(table->cellForRowAtIndexPath({0, 0}));
            tapped = cell && ui::TouchDriver::tap(*cell->imgView());
            return;
        }
        const auto article = std::dynamic_pointer_cast<DetialContentViewController>(navigation->topViewController());
        if (article && article->mian_W() && !article->mian_W()->isLoading()
            && article->mian_W()->estimatedProgress() == 1.0) {
            say("article loaded");
            user.stop();
            end();
        }
    });
    user.start(50);
    // After 60 seconds the run exits with code 3, so a child that never reaches its step still
    // ends.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &giveUp, [] { QCoreApplication::exit(3); });
    giveUp.start(60000);
    // runApplication runs the app's own loop, and its exit code is printed as "ended <code>" for
    // the parent to check.
    const int code = runApplication({});
    say(QStringLiteral("ended %1").arg(code));
    return code;
}

} // namespace

// A hand-written main stands in for QTEST_MAIN so that the child mode can build its own
// QApplication and run the app instead of the tests.
int main(int argc, char* argv[])
{
    tst_Startup::initMain();
    if (qEnvironmentVariableIsSet("TST_STARTUP_CHILD"))
        return runAppAsChild(argc, argv);
    QApplication app(argc, argv);
    tst_Startup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_startup.moc"
