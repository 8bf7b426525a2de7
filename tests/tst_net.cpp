/*
 * Qt Test cases for the REST client and the session client, run against a backend fixture whose
 * routes can be given faults, and against a local server of raw HTTP replies. They check which
 * method and path each call uses and how forms are encoded. They also check how replies are
 * rewritten and parsed, and that a reply cut short, refused or timed out fails without a callback.
 * Other cases cover the reply size limit and the memory it bounds, and how logged replies are cut,
 * masked and kept free of the user token. The Reply and Outcome holders collect what each callback
 * received, and cleanup waits until no connection is running before the fixtures go.
 */
#include "ProcessMemory.h"
#include "TestSupport.h"

#include "Server.h"
#include "model/UserInfoManager.h"
#include "net/Login_RegisterAPI.h"
#include "net/httpRequest.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/http/SessionClient.h"
#include "platform/http/UrlConnection.h"

#include <QBuffer>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using Operation = void (*)(const QVariantMap&, Login_RegisterAPI::Finished);
// Registering the function pointer type lets it be used as a QTest data column.
Q_DECLARE_METATYPE(Operation)

namespace {

// Collects what a REST callback received.
struct Reply {
    // Counts callback runs, so a second or missing callback shows.
    int calls = 0;
    QVariant value;
    // The lambda captures this, so the Reply must stay alive until its callback runs; tests keep
    // it on the stack and wait on calls.
    Login_RegisterAPI::Finished callback()
    {
        return [this](const QVariant& v) {
            ++calls;
            value = v;
        };
    }
};

// A server of raw replies. Each request gets a head that announces `announced` body bytes
// (no length when negative: the body then ends where the connection closes), then `sent` bytes
// of a JSON body; then the connection closes, unless `hold` keeps it open. The head is a
// redirect that cannot be followed when `redirect` is set.
class RawReplyServer : public QTcpServer {
public:
    RawReplyServer(qint64 announced, qint64 sent, bool hold, bool redirect = false)
    {
        // Listens on an arbitrary free port of the loopback address; url() reads the port back.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this, announced, sent, hold, redirect] {
            // Accepts every queued connection, since one newConnection signal can stand for
            // several.
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket, announced, sent, hold, redirect] {
                    // Nothing is sent until a read holds the blank line that ends the request
                    // head.
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    // The redirect points to an ftp URL, a scheme the HTTP clients cannot follow.
                    QByteArray head = redirect ? "HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1/elsewhere\r\n"
                                               : "HTTP/1.1 200 OK\r\n";
                    head += "Content-Type: application/json\r\nConnection: close\r\n";
                    // With a negative `announced`, no Content-Length is sent, so the reader can
                    // only find the end when the connection closes.
                    if (announced >= 0)
                        head += "Content-Length: " + QByteArray::number(announced) + "\r\n";
                    socket->write(head + "\r\n" + body(sent));
                    // A held connection stays open, so the client sees a head and part or none of
                    // the body, but no end.
                    if (!hold)
                        socket->disconnectFromHost();
                });
            }
        });
    }
    // Every test that uses this server requests the same path.
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/appservice/big").arg(serverPort()); }

    // {"s":"xx...x"}, `size` bytes in all.
    static QByteArray body(qint64 size)
    {
        // Zero or less gives an empty body.
        if (size <= 0)
            return {};
        // The frame {"s":""} takes 8 bytes, so a size of 20 gives 12 x's.
        return "{\"s\":\"" + QByteArray(size - 8, 'x') + "\"}";
    }
};

} // namespace

class tst_Net : public QObject {
    Q_OBJECT
public:
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void init()
    {
        // The sandbox is made before the backend fixture that runs inside it.
        m_sandbox = std::make_unique<halverntest::AppSandbox>();
        m_backend = std::make_unique<halverntest::BackendFixture>();
    }
    void cleanup()
    {
        // Waits until every transfer has ended before the backend and sandbox go, so no reply
        // arrives into a torn-down fixture.
        QTRY_COMPARE(platform::http::UrlConnection::runningCount(), 0);
        m_backend.reset();
        m_sandbox.reset();
    }

    void postsGoToTheirPathsAsEncodedForms_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("path");
        // Each POST operation is paired with the path the backend must record for it.
        QTest::newRow("send message") << Operation(&Login_RegisterAPI::appSendMessageByDic) << "/appservice/user/v1/sendmessage";
        QTest::newRow("register") << Operation(&Login_RegisterAPI::appRegisterByDic) << "/appservice/user/v1/register";
        QTest::newRow("login") << Operation(&Login_RegisterAPI::appLoginByDic) << "/appservice/user/v1/login";
        QTest::newRow("logout") << Operation(&Login_RegisterAPI::appLoginOutByDic) << "/appservice/user/v1/loginout";
        QTest::newRow("reset") << Operation(&Login_RegisterAPI::appChangpwdByDic) << "/appservice/user/v1/resetpwd";
        QTest::newRow("favourites") << Operation(&Login_RegisterAPI::appFaverListByDic) << "/appservice/collection/v1/list";
        QTest::newRow("house") << Operation(&Login_RegisterAPI::appUpdateInfoByDic) << "/appservice/user/v1/updateHouse";
        QTest::newRow("city") << Operation(&Login_RegisterAPI::appUpdateCityInfoByDic) << "/appservice/user/v1/updateCity";
    }

    void postsGoToTheirPathsAsEncodedForms()
    {
        QFETCH(Operation, operation);
        QFETCH(QString, path);
        // Values that a raw form would corrupt arrive as typed.
        const QVariantMap dic{{"phone", "13800138000"}, {"city", "上海 & 杭州=a+b"}, {"n", 3}};
        Reply reply;
        // The reply is awaited first, so the backend has recorded the request by the time it is
        // inspected.
        operation(dic, reply.callback());
        QTRY_COMPARE(reply.calls, 1);
        const auto received = (*m_backend)->requestsTo(path);
        QCOMPARE(received.size(), 1);
        QCOMPARE(received[0].method, QByteArray("POST"));
        QVERIFY(received[0].header("Content-Type").startsWith("application/x-www-form-urlencoded"));
        const QUrlQuery form = received[0].form();
        // Exactly the three keys arrive, so the & and = inside the city value did not split it
        // into extra fields.
        QCOMPARE(form.queryItems(QUrl::FullyDecoded).size(), 3);
        QCOMPARE(form.queryItemValue("city", QUrl::FullyDecoded), QString("上海 & 杭州=a+b"));
        // The integer 3 is sent as the text 3.
        QCOMPARE(form.queryItemValue("n", QUrl::FullyDecoded), QString("3"));
        QVERIFY(reply.value.toMap().contains("status"));
    }

    void formTextFollowsTheDictionaryOrder()
    {
        // QVariantMap keeps its keys sorted, so this order is also the alphabetical one.
        QCOMPARE(Login_RegisterAPI::dicToString({{"phone", "1"}, {"version", "1.0"}}),
                 QString("phone=1&version=1.0"));
        // An empty dictionary gives an empty string, not a stray & or =.
        QCOMPARE(Login_RegisterAPI::dicToString({}), QString());
    }

    void emptyDictionaryPostsAnEmptyBody()
    {
        Reply reply;
        Login_RegisterAPI::appLoginByDic({}, reply.callback());
        QTRY_COMPARE(reply.calls, 1);
        // With no fields, the POST carries no body at all.
        QCOMPARE((*m_backend)->requestsTo("/user/v1/login").at(0).body, QByteArray());
        QCOMPARE(platform::json::integerValue(reply.value.toMap().value("status")), 0);
    }

    void getsIgnoreTheirDictionary_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("expected");
        QTest::newRow("user record") << Operation(&Login_RegisterAPI::appRefreshUserInfoByDic)
                                     << "/services/user/info/1.0/tok-1";
        QTest::newRow("version") << Operation(&Login_RegisterAPI::appGetVersonInfoByDic)
                                 << "/appservice/app/getVersion?appId=com.Halvern.kq&device=ios";
    }

    void getsIgnoreTheirDictionary()
    {
        QFETCH(Operation, operation);
        QFETCH(QString, expected);
        // Signing in puts the token into the user record path.
        halverntest::signIn({{"userID", "1"}, {"userToken", "tok-1"}});
        Reply a, b;
        operation({}, a.callback());
        // The second call passes keys that could change the URL, and the URL must stay the same.
        operation({{"appId", "other"}, {"x", "y"}}, b.callback());
        QTRY_COMPARE(a.calls + b.calls, 2);
        const auto received = (*m_backend)->requests();
        QCOMPARE(received.size(), 2);
        for (const auto& r : received) {
            QCOMPARE(r.method, QByteArray("GET"));
            QCOMPARE(r.body, QByteArray());
            // The path and query are joined back into one string to compare with the expected URL.
            QString full = r.path;
            if (!r.query.isEmpty())
                full += "?" + r.query.toString();
            QCOMPARE(full, expected);
        }
    }

    void replyRewriteAndParse_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QString>("msg");
        // A JSON null for msg must come back as an empty string, so the type check below can pass.
        QTest::newRow("null msg") << QByteArray(R"({"status":1,"msg":null,"data":{"a":null}})") << 200 << true << "";
        QTest::newRow("spaced null") << QByteArray(R"({"status":1,"msg" : null})") << 200 << true << "";
        // Only real nulls are rewritten: the text :null inside a string value stays as it is.
        QTest::newRow(":null in a string") << QByteArray(R"({"status":1,"msg":"a:null b"})") << 200 << true << "a:null b";
        // An HTTP error status does not stop a JSON body from being parsed and delivered.
        QTest::newRow("status 500 with json") << QByteArray(R"({"status":0,"msg":"服务器错误"})") << 500 << true << "服务器错误";
        // Bodies that are not JSON, are cut off or are not valid UTF-8 still call back once, but
        // with an invalid QVariant.
        QTest::newRow("not json") << QByteArray("<html>oops</html>") << 200 << false << "";
        QTest::newRow("truncated") << QByteArray(R"({"status":)") << 200 << false << "";
        QTest::newRow("not utf-8") << QByteArray("{\"msg\":\"\xff\xfe\"}") << 200 << false << "";
    }

    void replyRewriteAndParse()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, httpStatus);
        QFETCH(bool, parsed);
        QFETCH(QString, msg);
        backend::Fault fault;
        fault.body = body;
        fault.httpStatus = httpStatus;
        (*m_backend)->setFault("/user/v1/login", fault);
        Reply reply;
        Login_RegisterAPI::appLoginByDic({{"phone", "1"}}, reply.callback());
        QTRY_COMPARE(reply.calls, 1);
        QCOMPARE(reply.value.isValid(), parsed);
        if (parsed) {
            const QVariantMap map = reply.value.toMap();
            QCOMPARE(map.value("msg").toString(), msg);
            // The msg value must be a QString, not a null or another type.
            QCOMPARE(map.value("msg").typeId(), int(QMetaType::QString));
        }
    }

    void emptyBodyGivesNothing()
    {
        backend::Fault fault;
        // A body of only whitespace counts as empty and gives an invalid value.
        fault.body = " ";
        (*m_backend)->setFault("/app/getVersion", fault);
        Reply reply;
        Login_RegisterAPI::appGetVersonInfoByDic({}, reply.callback());
        QTRY_COMPARE(reply.calls, 1);
        QVERIFY(!reply.value.isValid());
    }

    void refusedConnectionOnlyLogs()
    {
        // The probe takes a free port and then closes it, so the request below finds nothing
        // listening there.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        platform::Config::setServiceBaseUrl(QString("http://127.0.0.1:%1/").arg(port));
        platform::LogCapture log;
        Reply reply;
        Login_RegisterAPI::appLoginByDic({{"phone", "1"}}, reply.callback());
        // The failure is only logged: the error line appears and the callback never runs.
        QTRY_VERIFY(log.contains("出错信息 = "));
        QTRY_COMPARE(platform::http::UrlConnection::runningCount(), 0);
        QCOMPARE(reply.calls, 0);
        // No reply data is logged for a request that failed.
        QVERIFY(!log.contains("data = "));
    }

    void cutShortReplyNeverCallsBack_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("closed mid-body, POST") << "closed post";
        QTest::newRow("closed mid-body, GET") << "closed get";
        QTest::newRow("timed out mid-body") << "stalled";
    }

    void cutShortReplyNeverCallsBack()
    {
        QFETCH(QString, kind);
        backend::Fault fault;
        fault.body = R"({"status":1,"msg":"成功","data":{"userID":"1","userName":"半截"}})";
        // Two rows close the connection partway through the body, and the third stalls there until
        // the time-out ends the transfer.
        fault.cutMidBody = kind != "stalled";
        fault.stallMidBody = kind == "stalled";
        (*m_backend)->setFault(kind == "closed post" ? "/user/v1/login" : "/app/getVersion", fault);
        platform::LogCapture log;
        Reply reply;
        QByteArray blockData;
        int blockCalls = 0;
        if (kind == "closed post") {
            Login_RegisterAPI::appLoginByDic({{"phone", "1"}}, reply.callback());
        } else if (kind == "closed get") {
            Login_RegisterAPI::appGetVersonInfoByDic({}, reply.callback());
        } else {
            // The request object as the REST client makes it, with a time-out short enough to
            // wait for.
            auto request = httpRequest::requestWithURL(
                QUrl(platform::Config::serviceBaseUrl() + "appservice/app/getVersion"));
            // A 0.3 s time-out keeps the stalled row short.
            request->setTimeoutInterval(0.3);
            request->startAsynrc();
            // The block is set after the start, so it must still be in place when the transfer
            // ends.
            request->setBlock([&](const QByteArray& data) {
                ++blockCalls;
                blockData = data;
            });
        }
        // Each kind ends in the same way: one error line, no running connection, and neither the
        // callback nor the block run.
        QTRY_VERIFY(log.contains("出错信息 = "));
        QTRY_COMPARE(platform::http::UrlConnection::runningCount(), 0);
        QCOMPARE(reply.calls, 0);
        QCOMPARE(blockCalls, 0);
        QVERIFY(!log.contains("data = "));
    }

    void oversizedReplyFailsWithoutBeingRead_data()
    {
        QTest::addColumn<bool>("restClient");  // else the session client
        QTest::addColumn<bool>("announced");   // the reply gives its length up front
        QTest::newRow("REST client, length announced") << true << true;
        QTest::newRow("REST client, length not announced") << true << false;
        QTest::newRow("session client, length announced") << false << true;
        QTest::newRow("session client, length not announced") << false << false;
    }

    void oversizedReplyFailsWithoutBeingRead()
    {
        QFETCH(bool, restClient);
        QFETCH(bool, announced);
        // 64 MB is far above the reply limit, so memory growth shows whether the body was read in
        // full.
        constexpr qint64 kReplyBytes = 64 * 1024 * 1024;
        backend::Fault fault;
        fault.streamedBodyBytes = kReplyBytes;
        fault.streamedWithoutLength = !announced;
        const QString path = restClient ? "/app/getVersion" : "/appArticle/v1/indexAdver";
        (*m_backend)->setFault(path, fault);
        platform::LogCapture log;
        // Peak memory is reset first, so the growth measured below belongs to this transfer alone.
        const bool measured = halverntest::resetPeakResident();
        const qint64 before = halverntest::peakResidentBytes();

        Reply reply;
        int failures = 0;
        platform::http::NetworkError error;
        if (restClient) {
            Login_RegisterAPI::appGetVersonInfoByDic({}, reply.callback());
        } else {
            platform::http::SessionClient::manager()->GET(
                (*m_backend)->baseUrl() + "appservice" + path, {}, {},
                [&](platform::http::SessionTask&, const QByteArray&) { ++reply.calls; },
                [&](platform::http::SessionTask&, const platform::http::NetworkError& e) {
                    ++failures;
                    error = e;
                });
        }
        // The 20 s bound leaves room for a transfer that has to be cut off.
        QTRY_COMPARE_WITH_TIMEOUT(platform::http::UrlConnection::runningCount(), 0, 20000);
        const qint64 growth = halverntest::peakResidentBytes() - before;

        // A failed transfer, as one cut short: the REST callback never runs, the session
        // client's failure block runs once, and the log says why.
        QCOMPARE(reply.calls, 0);
        // The limit's byte count must appear in exactly one log line, as the reason for the
        // failure.
        const QString why = QString::number(platform::http::UrlConnection::kMaxReplyBytes);
        if (restClient) {
            QVERIFY(log.contains("出错信息 = "));
            QVERIFY(!log.contains("data = "));
        } else {
            QCOMPARE(failures, 1);
            QCOMPARE(error.code, platform::http::UrlConnection::kReplyTooLargeError);
        }
        // The log is printed on failure, so a missing or repeated reason can be seen.
        QVERIFY2(log.lines().filter(why).size() == 1, qPrintable(log.lines().join('\n')));
        // Reading stopped near the limit: memory stays far below the reply's size.
        if (measured && !halverntest::underAddressSanitizer())
            QVERIFY2(growth < kReplyBytes / 2, qPrintable(QString("peak grew by %1 MB").arg(growth >> 20)));
    }

    // Replies at the size limit, through both clients: the limit itself still arrives whole, one
    // byte more fails, with or without a length announced; a length past the limit fails before
    // any body is sent; a head announcing too much on a connection that then closes gives one
    // failure.
    void replyAtTheSizeLimit_data()
    {
        // Every row is built around the limit, so it moves with the constant.
        constexpr qint64 limit = platform::http::UrlConnection::kMaxReplyBytes;
        QTest::addColumn<bool>("restClient"); // else the session client
        QTest::addColumn<qint64>("announced"); // -1: no length
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<bool>("hold");        // the connection stays open after what was sent
        QTest::addColumn<bool>("redirect");    // a redirect that is not followed
        QTest::addColumn<bool>("succeeds");
        for (const bool rest : {true, false}) {
            const char* client = rest ? "REST client" : "session client";
            // Each row is named after its client and starts its data with the client flag.
            const auto row = [&](const char* name) -> QTestData& { return QTest::addRow("%s, %s", client, name) << rest; };
            const qint64 mb = 1024 * 1024;
            // A body of exactly the limit succeeds and one byte more fails, both with and without
            // a length.
            row("the limit, announced") << limit << limit << false << false << true;
            row("the limit plus one, announced") << limit + 1 << limit + 1 << false << false << false;
            row("the limit, not announced") << qint64(-1) << limit << false << false << true;
            row("the limit plus one, not announced") << qint64(-1) << limit + 1 << false << false << false;
            // The connection is held open with no body, so only the announced 64 MB can end the
            // transfer.
            row("64 MB announced, no body sent") << 64 * mb << qint64(0) << true << false << false;
            // The connection closes before any body, and the row expects a failure that names the
            // limit.
            row("9 MB announced, closed before the body") << 9 * mb << qint64(0) << false << false << false;
            // Not taken as the reply when its head comes, but only when the transfer ends.
            row("redirect not followed, 9 MB announced, closed before the body")
                << 9 * mb << qint64(0) << false << true << false;
        }
    }

    void replyAtTheSizeLimit()
    {
        QFETCH(bool, restClient);
        QFETCH(qint64, announced);
        QFETCH(qint64, sent);
        QFETCH(bool, hold);
        QFETCH(bool, redirect);
        QFETCH(bool, succeeds);
        // The server lives only for this case, on its own port.
        RawReplyServer server(announced, sent, hold, redirect);
        platform::LogCapture log;
        // What the callbacks received; it outlives a check that gives up before they run.
        struct Outcome {
            int successes = 0;
            int failures = 0;
            QVariant value;
            QByteArray body;
            platform::http::NetworkError error;
        };
        // Shared ownership keeps the outcome alive for callbacks that arrive after a check has
        // given up and the function has returned.
        const auto outcome = std::make_shared<Outcome>();
        if (restClient) {
            Login_RegisterAPI::startPOSTRequests(server.url(), [outcome](const QVariant& value) {
                ++outcome->successes;
                outcome->value = value;
            });
        } else {
            platform::http::SessionClient::manager()->GET(
                server.url(), {}, {},
                [outcome](platform::http::SessionTask&, const QByteArray& bytes) {
                    ++outcome->successes;
                    outcome->body = bytes;
                },
                [outcome](platform::http::SessionTask&, const platform::http::NetworkError& e) {
                    ++outcome->failures;
                    outcome->error = e;
                });
        }
        // Well inside the clients' own time-out: a held reply fails on its announcement alone.
        QTRY_COMPARE_WITH_TIMEOUT(platform::http::UrlConnection::runningCount(), 0, 10000);
        // Lets callbacks queued as the last transfer ended run before they are counted.
        QCoreApplication::processEvents();

        QCOMPARE(outcome->successes, succeeds ? 1 : 0);
        if (restClient) {
            // The REST client only logs a failure.
            QCOMPARE(log.lines().filter("出错信息 = ").size(), succeeds ? 0 : 1);
            if (succeeds)
                QCOMPARE(outcome->value.toMap().value("s").toString().size(), sent - 8);
        } else {
            QCOMPARE(outcome->failures, succeeds ? 0 : 1);
            if (succeeds)
                QCOMPARE(outcome->body, RawReplyServer::body(sent));
        }
        // The failure says why.
        if (!succeeds) {
            const QString why = QString::number(platform::http::UrlConnection::kMaxReplyBytes);
            // Every failing row, on either client, expects exactly one log line with the limit's
            // number.
            QVERIFY2(log.lines().filter(why).size() == 1, qPrintable(log.lines().join('\n')));
            if (!restClient)
                QCOMPARE(outcome->error.code, platform::http::UrlConnection::kReplyTooLargeError);
        }
    }

    void loggedReplyIsWhatTheCallbackGets()
    {
        backend::Fault fault;
        // The body mixes a null, a spaced null and :null inside a string, so the logged text must
        // show the same rewrite the callback got.
        fault.body = R"({"status":1,"msg":null,"data":{"userName" : null,"note":"a:null b"}})";
        (*m_backend)->setFault("/user/v1/login", fault);
        platform::LogCapture log;
        Reply reply;
        Login_RegisterAPI::appLoginByDic({{"phone", "1"}}, reply.callback());
        QTRY_COMPARE(reply.calls, 1);
        const QStringList lines = log.lines().filter("data = ");
        QCOMPARE(lines.size(), 1);
        // mid(7) drops the "data = " prefix, and the rest must parse to exactly the callback's
        // value.
        const QVariant logged = platform::json::parse(lines[0].mid(7).toUtf8());
        QCOMPARE(logged, reply.value);
        QCOMPARE(logged.toMap().value("msg"), QVariant(QString("")));
        QCOMPARE(logged.toMap().value("data").toMap().value("note"), QVariant(QString("a:null b")));
    }

    void loggedRepliesAreBoundedAndReadable_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // the logged text after "data = "; "*" ends a prefix

        // 2 MB of x's, far past the log's cut.
        const QByteArray many(2 * 1024 * 1024, 'x');
        // The opening of the reply, up to the text of its "msg".
        const QByteArray open = "{\"msg\":\"";
        const QByteArray close = "\"}";
        // The cut keeps 500 characters, 8 of the opening and 492 of the message, and then adds
        // "...".
        QTest::newRow("two megabytes") << QByteArray(open + many + close) << QString(open + QString(492, 'x') + "...");
        const QString north = QString(600, QChar(0x5317)); // 北
        // Each 北 takes three bytes in UTF-8, so the 492 shows that the cut counts characters, not
        // bytes.
        QTest::newRow("Chinese, cut") << QString(open + north + close).toUtf8() << QString(open + north.left(492) + "...");
        QTest::newRow("Chinese, whole") << QByteArray(R"({"msg":"北京"})") << QString(R"({"msg":"北京"})");
        QByteArray picture;
        QBuffer buffer(&picture);
        buffer.open(QIODevice::WriteOnly);
        // JPEG bytes are not text, so the log gives their size and content type instead of the
        // bytes.
        QImage(8, 8, QImage::Format_RGB32).save(&buffer, "JPG");
        QTest::newRow("picture") << picture
                                 << QString("<%1 bytes of application/json>").arg(picture.size());
    }

    void loggedRepliesAreBoundedAndReadable()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        backend::Fault fault;
        fault.body = body;
        (*m_backend)->setFault("/app/getVersion", fault);
        platform::LogCapture log;
        Reply reply;
        Login_RegisterAPI::appGetVersonInfoByDic({}, reply.callback());
        QTRY_COMPARE(reply.calls, 1);
        const QStringList lines = log.lines().filter("data = ");
        QCOMPARE(lines.size(), 1);
        // Exactly one data line is logged, and it matches the expected text in full.
        QCOMPARE(lines[0], "data = " + expected);
    }

    void phoneNumbersAreMasked()
    {
        halverntest::signIn({{"userID", "1"}, {"userToken", "tok-1"}, {"userPhone", "13800138000"}});
        backend::Fault fault;
        fault.body = R"({"status":0,"msg":"13912345678 已注册","data":{"userPhone":"13800138000","phone":"+86 13700001111"}})";
        (*m_backend)->setFault("/user/v1/register", fault);
        platform::LogCapture log;
        Reply reply;
        Login_RegisterAPI::appRegisterByDic({{"phone", "13800138000"}}, reply.callback());
        QTRY_COMPARE(reply.calls, 1);
        const QString logged = log.lines().join('\n');
        // An 11-digit number keeps its first 3 and last 4 digits: 13912345678 is logged as
        // 139****5678.
        QVERIFY2(logged.contains("139****5678 已注册"), qPrintable(logged));
        QVERIFY2(logged.contains(R"("userPhone":"138****8000")"), qPrintable(logged));
        // Neither the whole numbers nor these runs of their middle digits may appear, which covers
        // the +86 form as well.
        for (const char* digits : {"13912345678", "13800138000", "13700001111", "00138", "0000111"})
            QVERIFY2(!logged.contains(digits), qPrintable(logged));
        // The callback still gets the numbers as they are.
        QCOMPARE(reply.value.toMap().value("data").toMap().value("userPhone").toString(), QString("13800138000"));
    }

    void tokenNeverReachesTheLog()
    {
        halverntest::signIn({{"userID", "1"}, {"userToken", "secret-token-1"}});
        backend::Fault fault;
        fault.body = R"({"status":1,"data":{"userID":"1","userToken":"secret-token-1"}})";
        (*m_backend)->setFault("/services/user/info/1.0/secret-token-1", fault);
        platform::LogCapture log;
        Reply reply;
        Login_RegisterAPI::appRefreshUserInfoByDic({}, reply.callback());
        QTRY_COMPARE(reply.calls, 1);
        QVERIFY(log.contains("data = "));
        // The token must appear nowhere in the log, whether from the path or the body.
        QVERIFY(!log.lines().join('\n').contains("secret-token-1"));
        QCOMPARE(reply.value.toMap().value("data").toMap().value("userToken").toString(), QString("secret-token-1"));
    }

    void requestLivesExactlyAsLongAsItsTransfer()
    {
        // Only a weak pointer is kept, so the test holds no ownership of the request.
        std::weak_ptr<httpRequest> weak;
        QByteArray received;
        {
            auto request = httpRequest::requestWithURL(QUrl(platform::Config::serviceBaseUrl() + "appservice/app/getVersion"));
            request->startAsynrc();
            request->setBlock([&](const QByteArray& data) { received = data; });
            weak = request;
        }
        // The case's own pointer is gone, yet the request is still held while its transfer runs.
        QVERIFY(!weak.expired());
        QTRY_VERIFY(!received.isEmpty());
        // Once the block has run, nothing holds the request any longer.
        QTRY_VERIFY(weak.expired());
    }

    void slowReplyStillArrivesOnce()
    {
        backend::Fault fault;
        // A 300 ms delay before the reply checks that slowness does not lead to a second callback.
        fault.delayMs = 300;
        (*m_backend)->setFault("/user/v1/login", fault);
        Reply reply;
        Login_RegisterAPI::appLoginByDic({{"phone", "13800138000"}}, reply.callback());
        QTRY_COMPARE(reply.calls, 1);
        // A later request's round trip gives any stray second callback time to show.
        Reply later;
        Login_RegisterAPI::appGetVersonInfoByDic({}, later.callback());
        QTRY_COMPARE(later.calls, 1);
        QCOMPARE(reply.calls, 1);
    }

private:
    // Made fresh in init and released last in cleanup.
    std::unique_ptr<halverntest::AppSandbox> m_sandbox;
    // The fake backend, made in init and released in cleanup once no transfer is running.
    std::unique_ptr<halverntest::BackendFixture> m_backend;
};

QTEST_MAIN(tst_Net)
#include "tst_net.moc"
