/*
 * Drives the HTTP session client and the image loader against a local test backend and small raw
 * TCP servers, checking what reaches the wire, the log, the callbacks and the disk cache. Each
 * test slot runs between init and cleanup. init builds a fresh app sandbox and backend and resets
 * the shared loader's memory cache and maximum age. cleanup waits for every connection and pending
 * load to end before tearing both down. Outcome and Loaded record what the callbacks received, so
 * a test can wait with QTRY for the expected count and then check that no extra call follows.
 */
#include "TestSupport.h"

#include "Server.h"
#include "platform/foundation/AppHome.h"
#include "platform/foundation/Log.h"
#include "platform/http/ImageLoader.h"
#include "platform/http/SessionClient.h"
#include "platform/http/UrlConnection.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

#include <QDir>
#include <QLocale>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QPainter>
#include <QtTest>

using platform::http::ImageLoader;
using platform::http::NetworkError;
using platform::http::SessionClient;
using platform::http::SessionTask;

namespace {

// What the callbacks of one session request received.
struct Outcome {
    // The two counters let a test prove that a reply reached exactly one callback; calls() sums
    // them.
    int successes = 0;
    int failures = 0;
    QByteArray body;
    NetworkError error;

    int calls() const { return successes + failures; }
    // The returned callback captures this, so the Outcome must outlive the request; every test
    // keeps it on its stack and either waits for the call or cancels the task before returning.
    SessionClient::Success success()
    {
        return [this](SessionTask&, const QByteArray& bytes) {
            ++successes;
            body = bytes;
        };
    }
    // Only the last error is kept; since each test expects a single call, that is the only one.
    SessionClient::Failure failure()
    {
        return [this](SessionTask&, const NetworkError& e) {
            ++failures;
            error = e;
        };
    }
};

// What an image completion received.
struct Loaded {
    int calls = 0;
    ui::ImagePtr image;
    std::optional<NetworkError> error;
    QUrl url;

    // Like Outcome, the completion captures this. On failure, image stays empty and error is set,
    // as failureKeepsThePlaceholder checks.
    ImageLoader::Completion completion()
    {
        return [this](ui::ImagePtr i, const std::optional<NetworkError>& e, const QUrl& u) {
            ++calls;
            image = std::move(i);
            error = e;
            url = u;
        };
    }
};

// A loopback port that nobody listens on.
quint16 refusedPort()
{
    // Listening on port 0 lets the system pick a free loopback port. Once the probe closes,
    // nothing listens there, so a connection to it is expected to be refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

ui::ImagePtr solidImage(int side)
{
    // Each call makes a new flat square in its own shared object, so tests can compare pointers to
    // tell a placeholder from a downloaded picture.
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    return std::make_shared<ui::Image>(image);
}

} // namespace

class tst_PlatformNet : public QObject {
    Q_OBJECT
public:
    // QTEST_MAIN calls initMain before it creates the application, which is when Qt requires this
    // attribute to be set.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private slots:
    void init()
    {
        // Each test gets its own sandboxed home and backend, so cache files and recorded requests
        // never carry over from one test to the next.
        m_sandbox = std::make_unique<halverntest::AppSandbox>();
        m_backend = std::make_unique<halverntest::BackendFixture>();
        // The shared loader outlives the tests. Its memory is emptied and its maximum age is set
        // back to one week, 7 × 24 × 3600 = 604800 seconds, because
        // diskCacheIsMeasuredAgedAndCleared lowers it to an hour.
        ImageLoader::shared().clearMemory();
        ImageLoader::shared().setMaxCacheAge(7 * 24 * 3600.0);
    }

    void cleanup()
    {
        // Waiting until running connections and pending loads reach zero keeps late callbacks from
        // reaching a destroyed backend or sandbox.
        QTRY_COMPARE(platform::http::UrlConnection::runningCount(), 0);
        QTRY_COMPARE(ImageLoader::shared().pendingLoadCount(), 0);
        ImageLoader::shared().fileCount(); // lets queued disk work finish inside this home
        // parametersAreSortedEscapedAndJoined sets a Chinese default locale; this restores the
        // system locale for the tests that follow.
        QLocale::setDefault(QLocale::system());
        // The backend is released before the sandbox, the reverse of the order in which init built
        // them.
        m_backend.reset();
        m_sandbox.reset();
    }

    // --- session client -------------------------------------------------------------------

    void parametersAreSortedEscapedAndJoined_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("expected"); // query (GET) or body (POST) as received

        // The expected text has the keys in the order a, b, n, u, with each value percent-encoded.
        // In b, '&', '=', '+' and the space become %26, %3D, %2B and %20. The integer 10 becomes
        // text, and '-._~' stays as it is.
        const QByteArray encoded = "a=%E4%B8%8A%E6%B5%B7%20%E6%9D%AD%E5%B7%9E&b=x%26y%3Dz%2Bw%20v&n=10&u=-._~";
        QTest::newRow("GET") << QByteArray("GET") << "appservice/appArticle/v1/indexAdver" << encoded;
        // When the path already carries a query, its own items come first and the parameters
        // follow after an '&'.
        QTest::newRow("GET after a query") << QByteArray("GET") << "appservice/appArticle/v1/indexAdver?pre=1"
                                           << QByteArray("pre=1&" + encoded);
        QTest::newRow("POST") << QByteArray("POST") << "appservice/suggestion/v1/add" << encoded;
    }

    void parametersAreSortedEscapedAndJoined()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, expected);
        // The default locale drives the Accept-Language header that is checked at the end of the
        // test body.
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));

        // The values are given with characters that must be escaped and with an integer that must
        // be turned into text.
        const QVariantMap parameters{{"n", 10}, {"b", "x&y=z+w v"}, {"a", "上海 杭州"}, {"u", "-._~"}};
        const QString url = (*m_backend)->baseUrl() + path;
        Outcome outcome;
        auto client = SessionClient::manager();
        if (method == "GET")
            client->GET(url, parameters, {}, outcome.success(), outcome.failure());
        else
            client->POST(url, parameters, {}, outcome.success(), outcome.failure());
        QTRY_COMPARE(outcome.calls(), 1);

        // The backend records requests by path without the query, so the part after '?' is
        // dropped; in the second row that leaves the path before '?pre=1'.
        const auto received = (*m_backend)->requestsTo(path.section('?', 0, 0));
        QCOMPARE(received.size(), 1);
        const backend::RecordedRequest& request = received[0];
        QCOMPARE(request.method, method);
        if (method == "GET") {
            // GET parameters travel only in the URL, compared in fully encoded form against the
            // expected bytes.
            QCOMPARE(request.query.toString(QUrl::FullyEncoded).toLatin1(), expected);
            QVERIFY(request.body.isEmpty());
        } else {
            // POST parameters travel only in a form-encoded body with the matching Content-Type,
            // leaving the query empty.
            QCOMPARE(request.body, expected);
            QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
            QVERIFY(request.query.isEmpty());
        }
        // Decoding the expected text back shows that the escaping round-trips to the original
        // values.
        const QUrlQuery sent(QString::fromLatin1(expected));
        QCOMPARE(sent.queryItemValue("a", QUrl::FullyDecoded), QString("上海 杭州"));
        QCOMPARE(sent.queryItemValue("b", QUrl::FullyDecoded), QString("x&y=z+w v"));
        // This is what the zh_CN default set above should produce: the script-tagged form at q=1,
        // then two broader tags at 0.9 and 0.8.
        QCOMPARE(request.header("Accept-Language"), QByteArray("zh-Hans-CN;q=1, zh-CN;q=0.9, zh;q=0.8"));
        QVERIFY(request.header("User-Agent").startsWith("Halvern/1.0 (desktop; Qt 6"));
    }

    void replyReachesExactlyOneCallback_data()
    {
        QTest::addColumn<int>("faultStatus"); // 0: no fault
        QTest::addColumn<QByteArray>("faultBody");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("cut"); // "closed" or "stalled" after half the body
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<int>("code"); // of the failure

        // A valid reply for the route, used by the rows where the backend cuts or stalls the reply
        // partway through the body.
        const QByteArray json = R"({"status":"1","data":{"services":[],"servicesTotal":0}})";
        // A failure keeps HTTP status 200 when the head had already arrived before the body broke
        // off, as in the last two rows.
        QTest::newRow("200") << 0 << QByteArray() << false << QString() << true << 200 << 0;
        // A 200 reply counts as success even when its body is not JSON: the client hands the raw
        // bytes on.
        QTest::newRow("200 not JSON") << 200 << QByteArray("<html>not json") << false << QString() << true << 200 << 0;
        // Error statuses fail with a code equal to the HTTP status, as in 500 → 500 and 404 → 404,
        // even when a body comes with them.
        QTest::newRow("500") << 500 << QByteArray() << false << QString() << false << 500 << 500;
        QTest::newRow("404 with a body") << 404 << QByteArray("{\"status\":1}") << false << QString() << false << 404 << 404;
        // Nothing answered, so the HTTP status stays 0 and the code is Qt's network error.
        QTest::newRow("refused") << 0 << QByteArray() << true << QString() << false << 0
                                 << int(QNetworkReply::ConnectionRefusedError);
        QTest::newRow("closed mid-body") << 200 << json << false << "closed" << false << 200
                                         << int(QNetworkReply::RemoteHostClosedError);
        QTest::newRow("timed out mid-body") << 200 << json << false << "stalled" << false << 200
                                            << int(QNetworkReply::OperationCanceledError);
    }

    void replyReachesExactlyOneCallback()
    {
        QFETCH(int, faultStatus);
        QFETCH(QByteArray, faultBody);
        QFETCH(bool, refused);
        QFETCH(QString, cut);
        QFETCH(bool, succeeds);
        QFETCH(int, httpStatus);
        QFETCH(int, code);

        const QString path = QStringLiteral("appservice/appArticle/v1/indexAdver");
        // A fault status of 0 leaves the route's own reply. Any other status replaces it with the
        // fault, which may also cut or stall the reply halfway through the body.
        if (faultStatus) {
            backend::Fault fault{faultStatus, 0, false, false, faultBody};
            fault.cutMidBody = cut == "closed";
            fault.stallMidBody = cut == "stalled";
            (*m_backend)->setFault(path, fault);
        }
        const QString base = refused ? QStringLiteral("http://127.0.0.1:%1/").arg(refusedPort())
                                     : (*m_backend)->baseUrl();
        Outcome outcome;
        // Only a weak reference stays here, so whether the client lives on depends on the running
        // request alone.
        std::weak_ptr<SessionClient> client;
        {
            // Nobody holds the client or its task: the request keeps them alive.
            auto made = SessionClient::manager();
            client = made;
            if (cut == "stalled")
                made->setTimeoutInterval(0.3);
            made->GET(base + path, {{"pageSize", "10"}}, {}, outcome.success(), outcome.failure());
        }
        // Right after the scope closes, the request still holds the client.
        QVERIFY(!client.expired());
        QTRY_COMPARE(outcome.calls(), 1);
        QTRY_COMPARE(platform::http::UrlConnection::runningCount(), 0);
        // Checked again after all connections have ended, to catch a second callback that arrives
        // late.
        QCOMPARE(outcome.calls(), 1);
        // After its single callback and the end of its connection, the client has been released.
        QVERIFY(client.expired());

        QCOMPARE(outcome.successes, succeeds ? 1 : 0);
        if (succeeds) {
            // Fault rows must deliver the fault body byte for byte; the plain 200 row gets the
            // route's own JSON.
            if (!faultBody.isEmpty())
                QCOMPARE(outcome.body, faultBody);
            else
                QVERIFY(outcome.body.startsWith("{"));
        } else {
            QCOMPARE(outcome.error.httpStatus, httpStatus);
            QCOMPARE(outcome.error.code, code);
        }
    }

    void replyGarbledAfterItsStatusFails_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("whole") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\n{\"status\":1}") << true;
        QTest::newRow("compressed body that does not inflate")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 12\r\n\r\nhello world!")
            << false;
    }

    void replyGarbledAfterItsStatusFails()
    {
        // A server of raw bytes: whatever the request, it answers `reply` and closes.
        QFETCH(QByteArray, reply);
        QFETCH(bool, succeeds);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        // The lambda copies reply and holds the server by reference. The server lives on the stack
        // until the test returns, which is after the request has finished.
        connect(&server, &QTcpServer::newConnection, &server, [&server, reply] {
            QTcpSocket* socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, reply] {
                // Waits for the blank line that ends the request head before answering.
                if (!socket->readAll().contains("\r\n\r\n"))
                    return;
                socket->write(reply);
                // Closing after the write ends the reply, which its Content-Length of 12 also
                // bounds.
                socket->disconnectFromHost();
            });
        });

        Outcome outcome;
        // The returned task is dropped; the request keeps itself alive until its one callback.
        SessionClient::manager()->GET(QStringLiteral("http://127.0.0.1:%1/appservice/x").arg(server.serverPort()), {}, {},
                                      outcome.success(), outcome.failure());
        QTRY_COMPARE(outcome.calls(), 1);
        QTRY_COMPARE(platform::http::UrlConnection::runningCount(), 0);
        QCOMPARE(outcome.calls(), 1);
        QCOMPARE(outcome.successes, succeeds ? 1 : 0);
        if (succeeds) {
            QCOMPARE(outcome.body, QByteArray("{\"status\":1}"));
        } else {
            // The bytes so far are not the reply: a failure of the transfer, not of the status.
            QCOMPARE(outcome.error.httpStatus, 200);
            // A body marked gzip that cannot be inflated yields UnknownContentError, even though
            // the status line said 200.
            QCOMPARE(outcome.error.code, int(QNetworkReply::UnknownContentError));
        }
    }

    // A redirect's head is not the reply's: the task reports the target's status and body.
    void followedRedirectGivesTheTargetsReply()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        // Chooses the answer by the request line: /moved gets a 302 pointing to /here with a
        // five-byte body, and any other path gets the JSON reply.
        connect(&server, &QTcpServer::newConnection, &server, [&server] {
            QTcpSocket* socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                const QByteArray head = socket->readAll();
                if (head.startsWith("GET /moved "))
                    socket->write("HTTP/1.1 302 Found\r\nLocation: /here\r\nContent-Length: 5\r\n\r\nmoved");
                else
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\n{\"status\":1}");
                socket->disconnectFromHost();
            });
        });
        Outcome outcome;
        // The task is kept so the test can read the status it reports once the redirect has been
        // followed.
        auto task = SessionClient::manager()->GET(QStringLiteral("http://127.0.0.1:%1/moved").arg(server.serverPort()),
                                                  {}, {}, outcome.success(), outcome.failure());
        QTRY_COMPARE(outcome.calls(), 1);
        QCOMPARE(outcome.successes, 1);
        // The status is 200 rather than 302 because it is the target's, and the redirect's body
        // 'moved' never reaches the callback.
        QCOMPARE(task->statusCode(), 200);
        QCOMPARE(outcome.body, QByteArray("{\"status\":1}"));
        QTRY_COMPARE(platform::http::UrlConnection::runningCount(), 0);
    }

    void cancelledTaskCallsNothing()
    {
        const QString path = QStringLiteral("appservice/suggestion/v1/add");
        (*m_backend)->setFault(path, backend::Fault{200, 0, false, true});
        Outcome outcome;
        int progressed = 0;
        // Upload progress is counted too, since a cancelled task must report nothing at all.
        auto task = SessionClient::manager()->POST((*m_backend)->baseUrl() + path, {{"content", "x"}},
                                                   [&](qint64, qint64) { ++progressed; }, outcome.success(),
                                                   outcome.failure());
        // Waiting until the backend has recorded the request makes the cancel land while the task
        // is still in flight, as isRunning confirms.
        QTRY_COMPARE((*m_backend)->requestsTo(path).size(), 1);
        QVERIFY(task->isRunning());
        task->cancel();
        QVERIFY(!task->isRunning());
        QTRY_COMPARE(platform::http::UrlConnection::runningCount(), 0);
        // Flushes queued events, so any callback posted before the cancel would have run before
        // the next check.
        QCoreApplication::processEvents();
        QCOMPARE(outcome.calls(), 0);
        QCOMPARE(progressed, 0);
    }

    void secretsStayOutOfTheLog()
    {
        // Collects the log lines written while this object lives.
        platform::LogCapture log;
        Outcome outcome;
        const QString path = QStringLiteral("appservice/suggestion/v1/add");
        // The token and password values must stay out of the log, while an ordinary field appears
        // there as content=hi.
        SessionClient::manager()->POST((*m_backend)->baseUrl() + path,
                                       {{"token", "tok-secret-1"}, {"password", "pw-secret-2"}, {"content", "hi"}},
                                       {}, outcome.success(), outcome.failure());
        QTRY_COMPARE(outcome.calls(), 1);
        QVERIFY(log.contains(QStringLiteral("suggestion/v1/add")));
        QVERIFY(log.contains(QStringLiteral("content=hi")));
        QVERIFY(!log.contains(QStringLiteral("tok-secret-1")));
        QVERIFY(!log.contains(QStringLiteral("pw-secret-2")));
    }

    void loggedRepliesAreBoundedReadableAndMasked_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("faultBody"); // empty: the route's own reply
        QTest::addColumn<QString>("expected");     // the logged reply after the URL

        // One character spelled as a UTF-8 escape, repeated below to build a reply far longer than
        // the log keeps.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        QString manyEmoji;
        for (int i = 0; i < 400; ++i)
            manyEmoji += emoji;
        QString cutEmoji = QStringLiteral("a");
        for (int i = 0; i < 249; ++i)
            cutEmoji += emoji;
        // The reply is 'a' followed by 400 copies. The logged text must stop after 249 whole
        // copies and end in '...', so the length bound never splits a character.
        QTest::newRow("cut between characters")
            << "appservice/suggestion/v1/add" << QString("a" + manyEmoji).toUtf8() << cutEmoji + "...";
        // Multibyte text under the bound is logged whole and readable, not as escaped bytes.
        QTest::newRow("Chinese, whole") << "appservice/suggestion/v1/add" << QByteArray("北京") << "北京";
        // Eleven-digit numbers keep their first three and last four digits with four asterisks
        // between them, as in 13800138000 → 138****8000. This applies in any field, not only
        // phone.
        QTest::newRow("phone numbers") << "appservice/suggestion/v1/add"
                                       << QByteArray(R"({"msg":"13912345678","phone":"13800138000"})")
                                       << R"({"msg":"139****5678","phone":"138****8000"})";
        // An image body is logged as its byte count and content type. The test matches it by
        // pattern, since the count depends on the file.
        QTest::newRow("picture") << "images/pictures/article-1.jpg" << QByteArray() << "<* bytes of image/jpeg>";
    }

    void loggedRepliesAreBoundedReadableAndMasked()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, faultBody);
        QFETCH(QString, expected);
        if (!faultBody.isEmpty())
            (*m_backend)->setFault(path, backend::Fault{200, 0, false, false, faultBody});
        platform::LogCapture log;
        Outcome outcome;
        SessionClient::manager()->GET((*m_backend)->baseUrl() + path, {{"phone", "13800138000"}}, {},
                                       outcome.success(), outcome.failure());
        QTRY_COMPARE(outcome.calls(), 1);
        QCOMPARE(outcome.successes, 1);
        // Exactly one reply line must be logged for the request.
        const QStringList replies = log.lines().filter(QRegularExpression("^reply 200 "));
        QCOMPARE(replies.size(), 1);
        // Splitting on spaces gives 'reply', the status and the URL as the first three fields;
        // everything from the fourth field on is the logged reply text.
        const QString logged = replies[0].section(' ', 3);
        if (expected.startsWith('<'))
            QVERIFY2(QRegularExpression("^<\\d+ bytes of image/jpeg>$").match(logged).hasMatch(), qPrintable(logged));
        else
            QCOMPARE(logged, expected);
        // A replacement character would mean that a multibyte sequence had been cut in half.
        QVERIFY(!logged.contains(QChar::ReplacementCharacter));
        // The number sent in the URL is masked in the request line too.
        const QString all = log.lines().join('\n');
        QVERIFY2(!all.contains("13800138000") && !all.contains("13912345678"), qPrintable(all));
        QVERIFY2(all.contains("phone=138****8000"), qPrintable(all));
    }

    // --- image loader ---------------------------------------------------------------------

    void imageArrivesAndIsCachedOnDisk()
    {
        const QUrl url((*m_backend)->imageBaseUrl() + "pictures/article-1.jpg");
        // The view starts with a different 2-pixel image, so finding the placeholder proves that
        // setImage swapped it in at once.
        auto placeholder = solidImage(4);
        auto view = ui::ImageView::create(solidImage(2));
        Loaded loaded;
        ImageLoader::shared().setImage(*view, url, placeholder, loaded.completion());
        QCOMPARE(view->image(), placeholder); // at once, until the picture comes
        QTRY_COMPARE(loaded.calls, 1);
        QVERIFY(!loaded.error);
        QCOMPARE(loaded.url, url);
        QCOMPARE(view->image(), loaded.image);
        // A width over 80 pixels shows that the real picture has replaced the 4-pixel placeholder.
        QVERIFY(view->image()->size().width > 80);

        // The bytes lie under the caches folder, in a file named by a hash.
        const QString folder = platform::AppHome::caches() + "/images";
        // fileCount is called before the folder is read directly, so the disk work it lets finish
        // has already written the file.
        QCOMPARE(ImageLoader::shared().fileCount(), 1);
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
        QCOMPARE(files.size(), 1);
        // The name is 32 lower-case hex digits and carries nothing of the URL itself.
        QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(files[0].fileName()).hasMatch());
        // diskSize counts the bytes of the cached files, here the only one.
        QCOMPARE(ImageLoader::shared().diskSize(), files[0].size());
        QVERIFY(files[0].size() > 0);

        // From memory: at once, without a request.
        auto again = ui::ImageView::create();
        ImageLoader::shared().setImage(*again, url);
        // A memory hit is set synchronously and is the very same shared image object.
        QCOMPARE(again->image(), loaded.image);

        // From disk once memory is cleared: later, still without a request.
        ImageLoader::shared().clearMemory();
        auto third = ui::ImageView::create();
        ImageLoader::shared().setImage(*third, url, placeholder);
        // A disk hit is asynchronous, so the placeholder shows first.
        QCOMPARE(third->image(), placeholder);
        QTRY_VERIFY(third->image() != placeholder);
        QCOMPARE(third->image()->size(), loaded.image->size());
        // Only the first load reached the backend; the memory and disk hits made no request.
        QCOMPARE((*m_backend)->requestsTo("pictures/article-1.jpg").size(), 1);
    }

    // A picture comes already scaled to the size its view fills, made off the main thread,
    // whether downloaded or read from the disk cache; the view draws that copy as it is.
    void pictureArrivesScaledForItsView_data()
    {
        QTest::addColumn<bool>("fromDisk");
        QTest::newRow("downloaded") << false;
        QTest::newRow("from the disk cache") << true;
    }
    void pictureArrivesScaledForItsView()
    {
        QFETCH(bool, fromDisk);
        const QUrl url((*m_backend)->imageBaseUrl() + "pictures/article-1.jpg");
        // The disk row warms the disk cache with one load, drops that view and clears memory, so
        // the load measured below must read from disk.
        if (fromDisk) {
            auto earlier = ui::ImageView::create();
            ImageLoader::shared().setImage(*earlier, url);
            QTRY_VERIFY(earlier->image());
            QTRY_COMPARE(ImageLoader::shared().fileCount(), 1);
            earlier.reset();
            ImageLoader::shared().clearMemory();
        }
        // A 120 × 60 frame gives the view a definite size to scale for.
        auto view = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 120, 60));
        ImageLoader::shared().setImage(*view, url);
        QTRY_VERIFY(view->image());
        const QSize pixels = view->scaledPixelSize();
        QCOMPARE(pixels, QSize(120, 60));
        // scaledCopy must equal a smooth, aspect-ignoring scale of the full image to exactly the
        // view's pixel size.
        const QImage copy = view->image()->scaledCopy(pixels);
        QVERIFY(!copy.isNull());
        QCOMPARE(copy, view->image()->qimage().scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));

        // Drawing into a transparent canvas of that size and comparing as RGB32, which drops
        // alpha, shows that the view paints the scaled copy unchanged.
        QImage drawn(pixels, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        {
            QPainter painter(&drawn);
            view->draw(painter, view->bounds());
        }
        QCOMPARE(drawn.convertToFormat(QImage::Format_RGB32), copy.convertToFormat(QImage::Format_RGB32));
        // There is one request in both rows; in the disk row it was made by the warm-up load.
        QCOMPARE((*m_backend)->requestsTo("pictures/article-1.jpg").size(), 1);
    }

    void failureKeepsThePlaceholder_data()
    {
        QTest::addColumn<QString>("url"); // "%1" is the image base
        QTest::addColumn<QByteArray>("faultBody");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("httpStatus");

        QTest::newRow("404") << "%1pictures/none.jpg" << QByteArray() << 404 << 404;
        QTest::newRow("not an image") << "%1pictures/article-2.jpg" << QByteArray("no picture here")
                                      << ImageLoader::kNotAnImageError << 200;
        QTest::newRow("refused") << "refused" << QByteArray() << int(QNetworkReply::ConnectionRefusedError) << 0;
        // Empty and relative URLs fail with kBadUrlError and status 0, since no server ever
        // answered.
        QTest::newRow("empty") << "" << QByteArray() << ImageLoader::kBadUrlError << 0;
        QTest::newRow("relative") << "pictures/article-1.jpg" << QByteArray() << ImageLoader::kBadUrlError << 0;
    }

    void failureKeepsThePlaceholder()
    {
        QFETCH(QString, url);
        QFETCH(QByteArray, faultBody);
        QFETCH(int, code);
        QFETCH(int, httpStatus);
        if (!faultBody.isEmpty())
            (*m_backend)->setFault("article-2.jpg", backend::Fault{200, 0, false, false, faultBody});
        if (url == "refused")
            url = QStringLiteral("http://127.0.0.1:%1/images/pictures/article-1.jpg").arg(refusedPort());
        // Rows holding '%1' get the image base; the empty and relative rows stay as written.
        url.replace("%1", (*m_backend)->imageBaseUrl());

        auto placeholder = solidImage(4);
        auto button = ui::Button::create();
        Loaded loaded;
        ImageLoader::shared().setImage(*button, QUrl(url), ui::ControlState::Normal, placeholder, loaded.completion());
        QCOMPARE(loaded.calls, 0); // even a bad URL fails later, not inside the call
        QTRY_COMPARE(loaded.calls, 1);
        QVERIFY(!loaded.image);
        QVERIFY(loaded.error);
        QCOMPARE(loaded.error->code, code);
        QCOMPARE(loaded.error->httpStatus, httpStatus);
        // On failure the button keeps the placeholder for the state that was set.
        QCOMPARE(button->imageForState(ui::ControlState::Normal), placeholder);
        // Failed loads leave nothing in the disk cache.
        QCOMPARE(ImageLoader::shared().fileCount(), 0);
        QCoreApplication::processEvents();
        // After a flush of events there is still a single completion.
        QCOMPARE(loaded.calls, 1);
    }

    void newestRequestForAViewWins()
    {
        const QString base = (*m_backend)->imageBaseUrl();
        (*m_backend)->setFault("article-1.jpg", backend::Fault{200, 300});
        auto button = ui::Button::create();
        Loaded first, second;
        ImageLoader::shared().setImage(*button, QUrl(base + "pictures/article-1.jpg"), ui::ControlState::Normal,
                                       nullptr, first.completion());
        // Waiting until the first request has reached the backend means the second setImage
        // replaces a load that is already in flight.
        QTRY_COMPARE((*m_backend)->requestsTo("article-1.jpg").size(), 1);
        ImageLoader::shared().setImage(*button, QUrl(base + "pictures/article-1.jpg_80x80.jpg"),
                                       ui::ControlState::Normal, nullptr, second.completion());
        QTRY_COMPARE(second.calls, 1);
        QTRY_COMPARE(ImageLoader::shared().pendingLoadCount(), 0);
        // The replaced request's completion is never called, even after all loads have ended.
        QCOMPARE(first.calls, 0);
        // The button shows the second URL's 80 × 80 picture, not the first one.
        QCOMPARE(button->imageForState(ui::ControlState::Normal)->size(), ui::Size({80, 80}));

        // A view gone before its picture hears nothing.
        Loaded orphan;
        auto view = ui::ImageView::create();
        // Clearing memory keeps the load from being served at once from a cached copy, so it is
        // still pending when the view goes.
        ImageLoader::shared().clearMemory();
        ImageLoader::shared().setImage(*view, QUrl(base + "pictures/article-3.jpg"), nullptr, orphan.completion());
        // Drops the only owner of the view before its load ends.
        view.reset();
        QTRY_COMPARE(ImageLoader::shared().pendingLoadCount(), 0);
        QCOMPARE(orphan.calls, 0);
    }

    void diskCacheIsMeasuredAgedAndCleared()
    {
        const QString base = (*m_backend)->imageBaseUrl();
        Loaded a, b;
        // loadImage fetches without a view, so only the completions and the disk cache show the
        // result.
        ImageLoader::shared().loadImage(QUrl(base + "pictures/article-1.jpg"), a.completion());
        ImageLoader::shared().loadImage(QUrl(base + "pictures/article-2.jpg"), b.completion());
        QTRY_VERIFY(a.calls == 1 && b.calls == 1);
        QCOMPARE(ImageLoader::shared().fileCount(), 2);

        const QString folder = platform::AppHome::caches() + "/images";
        qint64 total = 0;
        for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files))
            total += info.size();
        // diskSize must equal the sum of the file sizes listed in the folder.
        QCOMPARE(ImageLoader::shared().diskSize(), total);

        // One file eight days old: past the default week, so it goes and the other stays.
        const QString old = ImageLoader::shared().cache().filePathForKey(a.url.toString(QUrl::FullyEncoded));
        QFile file(old);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Eight days back is past the one-week maximum age that init sets.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-8), QFileDevice::FileModificationTime));
        file.close();
        bool cleaned = false;
        // Cleaning runs asynchronously and reports its end through the callback.
        ImageLoader::shared().cleanExpiredDiskCache([&] { cleaned = true; });
        QTRY_VERIFY(cleaned);
        QVERIFY(!QFile::exists(old));
        QCOMPARE(ImageLoader::shared().fileCount(), 1);

        // A shorter age takes a younger file.
        const QString young = ImageLoader::shared().cache().filePathForKey(b.url.toString(QUrl::FullyEncoded));
        QFile youngFile(young);
        QVERIFY(youngFile.open(QIODevice::ReadWrite));
        // Two hours, 7200 seconds, is under a week but over the 3600-second age set next.
        QVERIFY(youngFile.setFileTime(QDateTime::currentDateTime().addSecs(-7200), QFileDevice::FileModificationTime));
        youngFile.close();
        ImageLoader::shared().setMaxCacheAge(3600);
        cleaned = false;
        ImageLoader::shared().cleanExpiredDiskCache([&] { cleaned = true; });
        QTRY_VERIFY(cleaned);
        QCOMPARE(ImageLoader::shared().fileCount(), 0);

        // An empty completion is allowed; the test waits on fileCount instead.
        ImageLoader::shared().loadImage(QUrl(base + "pictures/article-3.jpg"), {});
        QTRY_COMPARE(ImageLoader::shared().fileCount(), 1);
        bool cleared = false;
        ImageLoader::shared().clearDisk([&] { cleared = true; });
        QTRY_VERIFY(cleared);
        QCOMPARE(ImageLoader::shared().diskSize(), 0);
        QVERIFY(QDir(platform::AppHome::caches()).exists()); // only the images folder went
    }

private:
    // Created in init and released in cleanup, so both exist only while a test slot runs.
    std::unique_ptr<halverntest::AppSandbox> m_sandbox;
    // The unique_ptr is dereferenced and the fixture's operator-> then reaches the backend, as in
    // (*m_backend)->baseUrl().
    std::unique_ptr<halverntest::BackendFixture> m_backend;
};

// Builds the test application, calling initMain first, and runs each private slot with init before
// it and cleanup after it.
QTEST_MAIN(tst_PlatformNet)
#include "tst_platform_net.moc"
