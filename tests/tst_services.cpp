/*
 * Checks the platform service clients for messaging, push, analytics, customer chat and the object
 * store. init() points AppHome at a new temporary folder and resets every shared client and the
 * ServiceCallLog, so nothing carries over between tests. ServiceCallLog records each client call
 * with its real arguments, and LogCapture collects what reaches the log; tests compare the two to
 * see that the record keeps keys and secrets and the log hides them. Push and chat report to
 * delegates or callbacks later rather than inside the call, so those tests wait with QTRY or
 * qWaitFor, or flush posted events.
 */
#include "platform/foundation/AppHome.h"
#include "platform/foundation/Log.h"
#include "platform/services/AnalyticsConfig.h"
#include "platform/services/AnalyticsReporter.h"
#include "platform/services/CustomerChatClient.h"
#include "platform/services/ManagedObjectContext.h"
#include "platform/services/MessagingClient.h"
#include "platform/services/ObjectStoreModel.h"
#include "platform/services/PersistentStoreCoordinator.h"
#include "platform/services/PushClient.h"
#include "platform/services/ServiceCallLog.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace platform::services;

namespace {

// Registered as the messaging app id, and also used as the URL scheme the client accepts in
// handleOpenURL.
const QString kMessagingAppId = QStringLiteral("hv0123456789abcdef");

// Holds one push payload with every argument the delegate received, so a test can check each one
// after delivery.
struct Payload {
    QByteArray data;
    QString taskId;
    QString msgId;
    bool offLine = false;
    QString appId;
};

// Records every push callback in arrival order. Tests keep it in a shared_ptr because the client
// holds its delegate only weakly.
class RecordingPushDelegate : public PushClientDelegate {
public:
    void pushClientDidRegisterClient(const QString& clientId) override { clientIds.append(clientId); }
    void pushClientDidOccurError(const QString& description) override { errors.append(description); }
    void pushClientDidReceivePayloadData(const QByteArray& payload, const QString& taskId,
                                         const QString& msgId, bool offLine, const QString& appId) override
    {
        payloads.append({payload, taskId, msgId, offLine, appId});
    }

    QStringList clientIds;
    QStringList errors;
    QList<Payload> payloads;
};

class RecordingMessagingDelegate : public MessagingClientDelegate {
public:
    void didReceiveResponse(const MessagingResponse& response) override { responses.append(response); }
    QList<MessagingResponse> responses;
};

// A picture that compresses badly, so its JPEG is far over the thumbnail limit at full size.
ui::ImagePtr noiseImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    auto* random = QRandomGenerator::global();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, random->generate() | 0xff000000u);
    }
    return std::make_shared<ui::Image>(image);
}

// Starts push with fixed key and secret, and waits up to the qWaitFor default of five seconds for
// a client id. It returns the newest id, or an empty string when none came in time.
QString startPush(const std::shared_ptr<RecordingPushDelegate>& delegate, const QString& appId)
{
    PushClient::shared().startWithAppId(appId, QStringLiteral("key"), QStringLiteral("secret"), delegate);
    if (!QTest::qWaitFor([&] { return !delegate->clientIds.isEmpty(); }))
        return {};
    return delegate->clientIds.last();
}

} // namespace

class tst_Services : public QObject {
    Q_OBJECT

public:
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void init();

    void launchCalls_recordedInOrderWithSecretsMasked();

    void messaging_handleOpenURL_data();
    void messaging_handleOpenURL();
    void messaging_sendReq_data();
    void messaging_sendReq();
    void messaging_thumbImage_fitsLimit();

    void push_reportsClientIdStablePerAppAndHome();
    void push_missingCredentialReportsError();
    void push_deliversInjectedPayloadsAndErrors();
    void push_dropsReportsAfterResetOrWhenDelegateIsGone();

    void analytics_startNeedsAppKey();

    void chat_serviceFollowsInitCloseAndOpen();
    void chat_showChatScreen();

    void objectStore_opensStoreAndWritesNothing();
    void objectStore_unopenableStore_data();
    void objectStore_unopenableStore();

private:
    std::unique_ptr<QTemporaryDir> m_home;
};

void tst_Services::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    // The push client id depends on the home folder, so the home is set before the clients are
    // reset.
    platform::AppHome::setPath(m_home->path());

    MessagingClient::shared().reset();
    PushClient::shared().reset();
    AnalyticsConfig::instance().reset();
    AnalyticsReporter::reset();
    CustomerChatClient::shared().reset();
    // The call log is cleared last, after the resets, so each test's expected call list starts
    // empty.
    ServiceCallLog::instance().clear();
}

void tst_Services::launchCalls_recordedInOrderWithSecretsMasked()
{
    platform::LogCapture log;
    auto pushDelegate = std::make_shared<RecordingPushDelegate>();

    QVERIFY(MessagingClient::shared().registerApp(kMessagingAppId));
    AnalyticsConfig::instance().setAppKey(QStringLiteral("analyticsKey0123456789abc"));
    AnalyticsConfig::instance().setChannelId(QStringLiteral("App Store"));
    QVERIFY(AnalyticsReporter::startWithConfigure(AnalyticsConfig::instance()));
    CustomerChatClient::shared().initWithAppKey(QStringLiteral("chatKey0123456789abcdef0123456789"), {});
    PushClient::shared().startWithAppId(QStringLiteral("pushAppId"), QStringLiteral("pushKeyValue"),
                                        QStringLiteral("pushSecretValue"), pushDelegate);
    QVERIFY(PushClient::shared().registerDeviceToken(QStringLiteral("0a1b2c3d")));

    const QStringList expected{
        "messaging.registerApp", "analytics.setAppKey", "analytics.setChannelId",
        "analytics.startWithConfigure", "customerChat.initWithAppKey", "push.startWithAppId",
        "push.registerDeviceToken"};
    // Names in calls() join the service and the call with a dot, and the order follows the order
    // of the calls above.
    QCOMPARE(ServiceCallLog::instance().calls(), expected);

    // Tests see the real arguments ...
    const QList<ServiceCall> push = ServiceCallLog::instance().entries(QStringLiteral("push"));
    QCOMPARE(push.first().arguments,
             QStringList({"pushAppId", "pushKeyValue", "pushSecretValue"}));
    // Entry 3 is analytics.startWithConfigure; it records the key and channel it started with, not
    // the config object.
    QCOMPARE(ServiceCallLog::instance().entries().at(3).arguments,
             QStringList({"analyticsKey0123456789abc", "App Store"}));
    QVERIFY(AnalyticsReporter::isStarted());
    QCOMPARE(AnalyticsReporter::startedConfig().channelId(), QStringLiteral("App Store"));

    // ... the log does not see keys or secrets, but does see what is not secret.
    const QString logged = log.lines().join('\n');
    // The chat key and the push key and secret are passed to the clients in full, yet none may
    // reach the log.
    for (const char* secret : {"analyticsKey0123456789abc", "chatKey0123456789abcdef0123456789",
                               "pushKeyValue", "pushSecretValue"})
        QVERIFY2(!logged.contains(QLatin1String(secret)), secret);
    // The app id, channel and device token are not secret and are logged in full.
    QVERIFY(logged.contains(kMessagingAppId));
    QVERIFY(logged.contains(QStringLiteral("App Store")));
    QVERIFY(logged.contains(QStringLiteral("0a1b2c3d")));
}

void tst_Services::messaging_handleOpenURL_data()
{
    QTest::addColumn<bool>("registered");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<QString>("errorText");

    const QString s = kMessagingAppId;
    // Only a URL whose scheme is the registered app id, with host "response", no extra path and an
    // integer errCode is handled. errStr is optional and percent-decoded.
    QTest::newRow("success") << true << s + "://response?errCode=0" << true << 0 << "";
    QTest::newRow("cancel with text") << true << s + "://response?errCode=-2&errStr=user%20cancelled"
                                      << true << -2 << "user cancelled";
    // The scheme is matched without regard to case.
    QTest::newRow("scheme in capitals") << true << s.toUpper() + "://response?errCode=0" << true << 0 << "";
    QTest::newRow("other app's scheme") << true << "otherapp://response?errCode=0" << false << 0 << "";
    QTest::newRow("web link") << true << "https://example.com/response?errCode=0" << false << 0 << "";
    QTest::newRow("unknown host") << true << s + "://oauth?code=1" << false << 0 << "";
    QTest::newRow("extra path") << true << s + "://response/more?errCode=0" << false << 0 << "";
    QTest::newRow("no error code") << true << s + "://response" << false << 0 << "";
    QTest::newRow("error code not a number") << true << s + "://response?errCode=x" << false << 0 << "";
    // With no app id registered, even a well-formed URL is refused.
    QTest::newRow("nothing registered") << false << s + "://response?errCode=0" << false << 0 << "";
}

void tst_Services::messaging_handleOpenURL()
{
    QFETCH(bool, registered);
    QFETCH(QString, url);
    QFETCH(bool, handled);
    QFETCH(int, errorCode);
    QFETCH(QString, errorText);

    MessagingClient& client = MessagingClient::shared();
    if (registered)
        client.registerApp(kMessagingAppId);
    auto delegate = std::make_shared<RecordingMessagingDelegate>();

    // The return value says whether the URL was for this client; a response reaches the delegate
    // only when it was.
    QCOMPARE(client.handleOpenURL(QUrl(url), delegate), handled);

    QCOMPARE(delegate->responses.size(), handled ? 1 : 0);
    if (handled) {
        QCOMPARE(delegate->responses.first().errorCode, errorCode);
        QCOMPARE(delegate->responses.first().errorText, errorText);
    }
    QCOMPARE(ServiceCallLog::instance().calls().last(), QStringLiteral("messaging.handleOpenURL"));
    // The call is recorded whether or not it was handled, with the URL in QUrl's string form as
    // its one argument.
    QCOMPARE(ServiceCallLog::instance().entries().last().arguments, QStringList{QUrl(url).toString()});

    // A delegate that is gone gets nothing, and the answer is the same.
    delegate.reset();
    // An empty weak_ptr stands for a delegate that is gone; the URL is still judged, and the
    // result is the same.
    QCOMPARE(client.handleOpenURL(QUrl(url), std::weak_ptr<MessagingClientDelegate>()), handled);
}

void tst_Services::messaging_sendReq_data()
{
    QTest::addColumn<bool>("registered");
    QTest::addColumn<bool>("available");
    QTest::addColumn<int>("scene");
    QTest::addColumn<QString>("pageUrl");
    QTest::addColumn<int>("thumbBytes");
    QTest::addColumn<QString>("refusal"); // empty when the request is accepted

    const QString page = QStringLiteral("http://127.0.0.1/a.html?share=1");
    // A chat share with a small thumbnail, and a timeline share with none, both go through.
    QTest::newRow("to a chat") << true << true << int(SceneSession) << page << 1200 << "";
    QTest::newRow("to the timeline, no thumbnail") << true << true << int(SceneTimeline) << page << 0 << "";
    QTest::newRow("no messaging application") << true << false << int(SceneSession) << page << 1200
                                               << "no messaging application on this machine";
    QTest::newRow("nothing registered") << false << true << int(SceneSession) << page << 0
                                        << "no app id registered";
    // Scene 2 is neither SceneSession nor SceneTimeline, so it is refused with the number in the
    // message.
    QTest::newRow("unknown scene") << true << true << 2 << page << 0 << "unknown scene 2";
    QTest::newRow("no page URL") << true << true << int(SceneSession) << "" << 0
                                 << "media message without a page URL";
    // One byte over MaxThumbBytes is enough to be refused; the size is checked, not the content.
    QTest::newRow("thumbnail over the limit") << true << true << int(SceneSession) << page
                                              << int(MediaMessage::MaxThumbBytes + 1) << "over the limit";
}

void tst_Services::messaging_sendReq()
{
    QFETCH(bool, registered);
    QFETCH(bool, available);
    QFETCH(int, scene);
    QFETCH(QString, pageUrl);
    QFETCH(int, thumbBytes);
    QFETCH(QString, refusal);

    MessagingClient& client = MessagingClient::shared();
    // Checked before setApplicationAvailable, to show that reset leaves no messaging application
    // available.
    QVERIFY(!client.isApplicationAvailable()); // none on this machine unless a test says so
    if (registered)
        client.registerApp(kMessagingAppId);
    client.setApplicationAvailable(available);
    // Clears the registerApp and availability calls so that only sendReq remains in the record.
    ServiceCallLog::instance().clear();

    SendMessageRequest request;
    request.bText = false;
    request.scene = scene;
    request.message.title = QStringLiteral("客厅设计");
    request.message.description = QStringLiteral("三室两厅");
    request.message.thumbData = QByteArray(thumbBytes, 'j');
    request.message.mediaObject.webpageUrl = pageUrl;

    platform::LogCapture log;
    QCOMPARE(client.sendReq(request), refusal.isEmpty());

    // Every request is recorded, accepted or not.
    const QList<ServiceCall> calls = ServiceCallLog::instance().entries();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().call, QStringLiteral("sendReq"));
    // Arguments are bText as "0", the scene, title, description, thumbnail byte count and page
    // URL, in that order.
    QCOMPARE(calls.first().arguments,
             QStringList({"0", QString::number(scene), "客厅设计", "三室两厅", QString::number(thumbBytes), pageUrl}));

    if (refusal.isEmpty()) {
        const QList<SendMessageRequest> requests = client.sentRequests();
        QCOMPARE(requests.size(), 1);
        const SendMessageRequest& sent = requests.first();
        QCOMPARE(sent.scene, scene);
        QCOMPARE(sent.message.thumbData, request.message.thumbData);
        QCOMPARE(sent.message.mediaObject.webpageUrl, pageUrl);
    } else {
        QVERIFY(client.sentRequests().isEmpty());
        // Each refusal writes its reason to the log, which is the only place a refused request
        // explains itself.
        QVERIFY2(log.contains(refusal), qPrintable(log.lines().join('\n')));
    }
}

void tst_Services::messaging_thumbImage_fitsLimit()
{
    MediaMessage message;

    // A large picture is squeezed under the limit and stays a JPEG.
    message.setThumbImage(noiseImage(640, 640));
    QVERIFY(!message.thumbData.isEmpty());
    // The 640 by 640 noise JPEG would be far over the limit, so setThumbImage must shrink or
    // recompress it until it fits.
    QVERIFY(message.thumbData.size() <= MediaMessage::MaxThumbBytes);
    QBuffer buffer(&message.thumbData);
    QImageReader reader(&buffer);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    // The result must still decode, not merely be short enough.
    QVERIFY(!reader.read().isNull());

    // A thumbnail-sized picture keeps its size.
    message.setThumbImage(noiseImage(80, 80));
    // A picture already small enough is kept at 80 by 80 instead of being scaled down.
    QCOMPARE(QImage::fromData(message.thumbData).size(), QSize(80, 80));

    // No picture (a failed download) means no thumbnail, replacing any earlier one.
    message.setThumbImage(nullptr);
    QVERIFY(message.thumbData.isEmpty());
}

void tst_Services::push_reportsClientIdStablePerAppAndHome()
{
    auto delegate = std::make_shared<RecordingPushDelegate>();
    PushClient::shared().startWithAppId(QStringLiteral("appA"), QStringLiteral("key"),
                                        QStringLiteral("secret"), delegate);
    // The client id is delivered through the event loop, so it is empty right after the call and
    // arrives later.
    QVERIFY(delegate->clientIds.isEmpty()); // reported later, never inside the call
    QTRY_COMPARE(delegate->clientIds.size(), 1);
    const QString first = delegate->clientIds.first();
    QVERIFY(!first.isEmpty());
    QCOMPARE(PushClient::shared().clientId(), first);
    QVERIFY(delegate->errors.isEmpty());

    // A new run in the same home keeps the id; another app id or another home gets another.
    PushClient::shared().reset();
    // After a reset in the same home and with the same app id, the same id is reported, so the id
    // survives a restart.
    QCOMPARE(startPush(std::make_shared<RecordingPushDelegate>(), QStringLiteral("appA")), first);
    PushClient::shared().reset();
    const QString otherApp = startPush(std::make_shared<RecordingPushDelegate>(), QStringLiteral("appB"));
    QVERIFY(!otherApp.isEmpty() && otherApp != first);

    QTemporaryDir otherHome;
    // Changing the home and resetting makes the client start without the stored id, as on a new
    // install.
    platform::AppHome::setPath(otherHome.path());
    PushClient::shared().reset();
    const QString otherInstall = startPush(std::make_shared<RecordingPushDelegate>(), QStringLiteral("appA"));
    QVERIFY(!otherInstall.isEmpty() && otherInstall != first);
}

void tst_Services::push_missingCredentialReportsError()
{
    auto delegate = std::make_shared<RecordingPushDelegate>();
    // An empty secret is enough to fail the start; the error is reported through the delegate and
    // no client id is reported.
    PushClient::shared().startWithAppId(QStringLiteral("appA"), QStringLiteral("key"), QString(), delegate);

    QTRY_COMPARE(delegate->errors.size(), 1);
    QVERIFY(delegate->clientIds.isEmpty());
    QVERIFY(!PushClient::shared().isStarted());
    // Feedback needs a started client, so it fails here.
    QVERIFY(!PushClient::shared().sendFeedbackMessage(900001, "t", "m"));
}

void tst_Services::push_deliversInjectedPayloadsAndErrors()
{
    PushClient& push = PushClient::shared();
    auto delegate = std::make_shared<RecordingPushDelegate>();
    QVERIFY(!startPush(delegate, QStringLiteral("appA")).isEmpty());

    // Payloads are delivered through the event loop, in the order sent, with the app id from the
    // start.
    push.deliverPayload(QByteArray("你好"), QStringLiteral("task-1"), QStringLiteral("msg-1"), true);
    push.deliverPayload(QByteArray(), QStringLiteral("task-2"), QStringLiteral("msg-2"), false);
    push.deliverError(QStringLiteral("connection lost"));

    QTRY_COMPARE(delegate->payloads.size(), 2);
    QTRY_COMPARE(delegate->errors, QStringList{"connection lost"});
    const Payload offline = delegate->payloads.at(0);
    QCOMPARE(offline.data, QByteArray("你好"));
    QCOMPARE(offline.taskId, QStringLiteral("task-1"));
    QCOMPARE(offline.msgId, QStringLiteral("msg-1"));
    QVERIFY(offline.offLine);
    QCOMPARE(offline.appId, QStringLiteral("appA"));
    // An empty payload is still delivered and keeps its place in the order.
    QVERIFY(delegate->payloads.at(1).data.isEmpty());
    QVERIFY(!delegate->payloads.at(1).offLine);

    // Acknowledging and resuming are recorded with their arguments.
    ServiceCallLog::instance().clear();
    QVERIFY(push.sendFeedbackMessage(900001, QStringLiteral("task-1"), QStringLiteral("msg-1")));
    push.resume();
    const QList<ServiceCall> calls = ServiceCallLog::instance().entries();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(0).call, QStringLiteral("sendFeedbackMessage"));
    QCOMPARE(calls.at(0).arguments, QStringList({"900001", "task-1", "msg-1"}));
    QCOMPARE(calls.at(1).call, QStringLiteral("resume"));

    // A token that is no hexadecimal text is refused.
    QVERIFY(!push.registerDeviceToken(QStringLiteral("<0a1b 2c3d>")));
    QVERIFY(push.deviceToken().isEmpty());
}

void tst_Services::push_dropsReportsAfterResetOrWhenDelegateIsGone()
{
    PushClient& push = PushClient::shared();
    auto delegate = std::make_shared<RecordingPushDelegate>();
    QVERIFY(!startPush(delegate, QStringLiteral("appA")).isEmpty());

    push.deliverPayload("queued", "t", "m", false);
    // A payload delivered but not yet handed to the delegate is dropped by reset, so flushing
    // posted events delivers nothing.
    push.reset();
    QCoreApplication::sendPostedEvents();
    QVERIFY(delegate->payloads.isEmpty());

    // Before a start there is nothing to deliver to.
    push.deliverError(QStringLiteral("ignored"));
    QCoreApplication::sendPostedEvents();
    QVERIFY(delegate->errors.isEmpty());

    QVERIFY(!startPush(delegate, QStringLiteral("appA")).isEmpty());
    push.deliverPayload("late", "t", "m", false);
    // The weak_ptr shows that the delegate really is destroyed before the queued payload is
    // flushed.
    std::weak_ptr<RecordingPushDelegate> watch = delegate;
    delegate.reset();
    QVERIFY(watch.expired());
    QCoreApplication::sendPostedEvents(); // must not reach the destroyed delegate
}

void tst_Services::analytics_startNeedsAppKey()
{
    AnalyticsConfig::instance().setChannelId(QStringLiteral("App Store"));
    // Starting fails without an app key even when a channel is set, and the failed call is still
    // recorded.
    QVERIFY(!AnalyticsReporter::startWithConfigure(AnalyticsConfig::instance()));
    QVERIFY(!AnalyticsReporter::isStarted());
    QCOMPARE(ServiceCallLog::instance().calls().last(), QStringLiteral("analytics.startWithConfigure"));
}

void tst_Services::chat_serviceFollowsInitCloseAndOpen()
{
    CustomerChatClient& chat = CustomerChatClient::shared();

    chat.openService();
    // An openService before initialisation is ignored but still recorded, which is why it leads
    // the list below.
    QVERIFY(!chat.isServiceOpen()); // nothing to open before initialisation

    QList<bool> results;
    chat.initWithAppKey(QStringLiteral("chatKey"), [&](bool ok) { results.append(ok); });
    QVERIFY(results.isEmpty()); // completion comes later
    QTRY_COMPARE(results, QList<bool>{true});
    // A successful init opens the service without a separate openService call.
    QVERIFY(chat.isServiceOpen());

    chat.closeService(); // the app goes to the background
    QVERIFY(!chat.isServiceOpen());
    chat.openService(); // and comes back
    QVERIFY(chat.isServiceOpen());

    QCOMPARE(ServiceCallLog::instance().calls(),
             QStringList({"customerChat.openService", "customerChat.initWithAppKey",
                          "customerChat.closeService", "customerChat.openService"}));

    chat.reset();
    // After a reset an empty key makes init complete with false, and the service stays closed.
    chat.initWithAppKey(QString(), [&](bool ok) { results.append(ok); });
    QTRY_COMPARE(results, QList<bool>({true, false}));
    QVERIFY(!chat.isServiceOpen());
}

void tst_Services::chat_showChatScreen()
{
    CustomerChatClient& chat = CustomerChatClient::shared();
    auto from = ui::makeViewController<ui::ViewController>();
    auto window = ui::Window::create();
    window->setRootViewController(from);
    window->makeKeyAndVisible();

    // Before initialisation nothing is presented, so the presenting controller has no presented
    // view controller.
    QVERIFY(!chat.showChatScreen({Qt::black}, from)); // not initialised yet
    QVERIFY(!from->presentedViewController());

    chat.initWithAppKey(QStringLiteral("chatKey"), {});
    // A missing presenting controller is refused even after initialisation.
    QVERIFY(!chat.showChatScreen({Qt::black}, nullptr));
    QVERIFY(chat.showChatScreen({Qt::black}, from));
    auto stack = std::dynamic_pointer_cast<ui::NavigationController>(from->presentedViewController());
    QVERIFY(stack);
    QCOMPARE(stack->navigationBar()->tintColor(), ui::Color::black());
    QCOMPARE(ServiceCallLog::instance().calls().last(), QStringLiteral("customerChat.showChatScreen"));
    // The colour is recorded as a hex name, so black appears as "#000000".
    QCOMPARE(ServiceCallLog::instance().entries().last().arguments, QStringList{"#000000"});
}

void tst_Services::objectStore_opensStoreAndWritesNothing()
{
    // Loading a model by a name that is not present yields no model.
    QVERIFY(!ObjectStoreModel::load(QStringLiteral("Missing"), QStringLiteral("momd")));
    auto model = ObjectStoreModel::load(QStringLiteral("Halvern"), QStringLiteral("momd"));
    QVERIFY(model);
    QCOMPARE(model->name(), QStringLiteral("Halvern"));
    // The Halvern model has no entities, which is why the new store file has no tables.
    QVERIFY(model->entityNames().isEmpty());

    const QString path = platform::AppHome::documents() + QStringLiteral("/Halvern.sqlite");
    {
        auto coordinator = std::make_shared<PersistentStoreCoordinator>(model);
        ServiceError error;
        QVERIFY2(coordinator->addSQLiteStore(path, &error), qPrintable(error.description()));
        QCOMPARE(coordinator->storePaths(), QStringList{path});

        // With no changes, saving succeeds and writes nothing; the block ends the coordinator
        // before the file is read.
        ManagedObjectContext context(coordinator);
        QVERIFY(!context.hasChanges());
        QVERIFY(context.save(&error));
    }
    QVERIFY(QFile::exists(path));

    // The store file is a database with nothing in it.
    {
        // A named connection keeps this check apart from any connection the store opened. The
        // inner block ends db before removeDatabase, as Qt needs.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(QStringLiteral("SELECT count(*) FROM sqlite_master"), db);
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 0);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));

    // The same file opens again in a later run.
    PersistentStoreCoordinator again(model);
    // Adding the store again with a null error pointer must succeed on the existing file.
    QVERIFY(again.addSQLiteStore(path, nullptr));
}

void tst_Services::objectStore_unopenableStore_data()
{
    QTest::addColumn<QString>("kind");
    // The three cases fail in different ways: a missing parent folder, a folder at the file's
    // path, and 4096 bytes of non-database data.
    QTest::newRow("folder missing") << "missing";
    QTest::newRow("path is a folder") << "folder";
    QTest::newRow("file is no database") << "garbage";
}

void tst_Services::objectStore_unopenableStore()
{
    QFETCH(QString, kind);
    const QString documents = platform::AppHome::documents();
    QString path = documents + QStringLiteral("/Halvern.sqlite");
    if (kind == QLatin1String("missing")) {
        path = documents + QStringLiteral("/no/such/folder/Halvern.sqlite");
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }

    PersistentStoreCoordinator coordinator(ObjectStoreModel::load(QStringLiteral("Halvern"), QStringLiteral("momd")));
    ServiceError error;
    // A failed add leaves the coordinator with no store paths.
    QVERIFY(!coordinator.addSQLiteStore(path, &error));
    QVERIFY(coordinator.storePaths().isEmpty());

    // Every case reports the same fixed domain, code and messages, and only the underlying error
    // differs between them.
    QCOMPARE(error.domain, QStringLiteral("YOUR_ERROR_DOMAIN"));
    QCOMPARE(error.code, 9999);
    QCOMPARE(error.localizedDescription(), QStringLiteral("Failed to initialize the application's saved data"));
    QCOMPARE(error.localizedFailureReason(),
             QStringLiteral("There was an error creating or loading the application's saved data."));
    const std::optional<ServiceError> underlying = error.underlyingError();
    QVERIFY(underlying.has_value());
    QVERIFY(!underlying->localizedDescription().isEmpty());
    // description() includes the underlying error's text, so a caller can see why the store did
    // not open.
    QVERIFY(error.description().contains(underlying->localizedDescription()));

    // A failed store leaves nothing behind where the folder was missing.
    if (kind == QLatin1String("missing"))
        QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(tst_Services)
#include "tst_services.moc"
