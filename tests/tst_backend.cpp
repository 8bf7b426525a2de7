// The stand-in back end, driven through real HTTP on loopback.
#include "Server.h"
#include "support/ProcessMemory.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpSocket>
#include <QtTest>

#include <memory>
#include <sys/resource.h>

using backend::Fault;
using backend::RecordedRequest;
using backend::Server;

namespace {

// What send collects from one finished reply: the HTTP status (0 when none arrived), the network
// error, the Content-Type header, the raw body, and that body parsed as a JSON object. The object
// is empty when the body is not a JSON object, so status() and data() then give empty values.
struct Reply {
    int httpStatus = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray contentType;
    QByteArray body;
    QJsonObject json;

    // Status arrives as a JSON number on some routes and as a string on others. Going through
    // QVariant to a string makes both forms compare equal to "1" or "0".
    QString status() const { return json.value("status").toVariant().toString(); }
    // Empty when data is missing or is not an object, such as the array that the collection list
    // route answers with.
    QJsonObject data() const { return json.value("data").toObject(); }
};

using Fields = QList<QPair<QString, QString>>;

// Percent-encodes each key and value so that '&', '=', spaces and non-ASCII text survive, and
// keeps fields in order, duplicates included. For {{"a","x y"},{"b","&"}} it gives a=x%20y&b=%26.
QByteArray formBody(const Fields& fields)
{
    QByteArrayList pairs;
    for (const auto& [key, value] : fields)
        pairs.append(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value));
    return pairs.join('&');
}

// Gives the lowercase hex MD5 of the UTF-8 text. Tests pass plain passwords through it before they
// go on the wire, because the routes take the password in that form.
QString md5(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// Encodes a PNG of the given size, filled with one colour. Later tests compare two calls with the
// same size as equal bytes.
QByteArray pngOf(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(30, 140, 200));
    QByteArray bytes;
    // The QBuffer writes into bytes, so the encoded image lands in memory without a file.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The avatar upload as the app sends it: boundary of eight hyphens, a CRLF before the first one.
QByteArray avatarBody(const QByteArray& picture)
{
    // The opening delimiter is ten hyphens, two dashes plus the eight-hyphen boundary. The closing
    // one has twelve, adding the final two dashes. The leading CRLF comes before the first
    // delimiter, so the picture part starts only after it.
    return "\r\n----------\r\n"
           "Content-Disposition: form-data; name=\"picture\"; filename=\"vim_go.jpg\"\r\n"
           "Content-Type: application/octet-stream\r\n\r\n"
           + picture + "\r\n------------\r\n";
}

// The demo account that a default Server holds. The sign-in, upload and store tests use it as the
// account whose token and icon they check.
const QString kDemoPhone = QStringLiteral("13800138000");
// Users besides the demo user (13800138000 / 123456) of the stores that tests write.
const QList<QPair<QString, QString>> kOtherUsers{{"13911110000", "123456"}, {"13922220000", "abcdef"}};

// Runs statements on an SQLite file through a connection of its own, closed afterwards; the
// rows that the last one selects, each as its columns.
QList<QVariantList> runOnFile(const QString& path, const QStringList& statements)
{
    // Stays empty when the file does not open or the last statement selects nothing; callers
    // cannot tell these two cases apart.
    QList<QVariantList> rows;
    // A fixed name, kept apart from any connection the Server opens, so the test reads the file on
    // its own. Removing the name at the end lets the next call add it again.
    const QString name = QStringLiteral("tst_backend-file");
    {
        // The inner block ends db and query before removeDatabase runs. Qt reports a connection
        // that is removed while objects still use it.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        // A file that cannot be opened returns no rows, the same as an empty result.
        if (!db.open())
            return rows;
        QSqlQuery query(db);
        for (const QString& statement : statements)
            query.exec(statement);
        while (query.next()) {
            QVariantList row;
            // record() describes the columns of the current result. A statement that is not a
            // SELECT yields no rows, so the loop does not run.
            for (int i = 0; i < query.record().count(); ++i)
                row.append(query.value(i));
            rows.append(row);
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// A store as the back end wrote it before it derived passwords and kept thumbnails: the MD5
// that the client sent in the users table, avatars without thumbnails, the file readable by all.
void writeOlderStore(const QString& path, const QByteArray& avatarPng)
{
    // The users table keeps password as plain TEXT, and avatars has no thumbnail column. The demo
    // user is inserted first so it gets id 1, which the avatar row's user_id points at. The PNG
    // goes in as an SQLite blob literal x'…' built from its hex.
    runOnFile(path, {
        "CREATE TABLE users (id INTEGER PRIMARY KEY AUTOINCREMENT, phone TEXT NOT NULL UNIQUE,"
        " password TEXT NOT NULL, name TEXT NOT NULL DEFAULT '', gender TEXT NOT NULL DEFAULT '',"
        " icon TEXT NOT NULL DEFAULT '', province_id TEXT NOT NULL DEFAULT '', province TEXT NOT NULL DEFAULT '',"
        " city_id TEXT NOT NULL DEFAULT '', city TEXT NOT NULL DEFAULT '', house_area TEXT NOT NULL DEFAULT '',"
        " community TEXT NOT NULL DEFAULT '', bedroom_qty TEXT NOT NULL DEFAULT '',"
        " livingroom_qty TEXT NOT NULL DEFAULT '', bathroom_qty TEXT NOT NULL DEFAULT '')",
        "CREATE TABLE avatars (path TEXT PRIMARY KEY, user_id INTEGER NOT NULL, data BLOB NOT NULL,"
        " content_type TEXT NOT NULL)",
        QString("INSERT INTO users (phone, password, icon) VALUES ('%1', '%2', 'avatars/user-1-old.png')")
            .arg(kDemoPhone, md5("123456")),
        QString("INSERT INTO users (phone, password) VALUES ('%1', '%2')").arg(kOtherUsers[0].first, md5(kOtherUsers[0].second)),
        QString("INSERT INTO users (phone, password) VALUES ('%1', '%2')").arg(kOtherUsers[1].first, md5(kOtherUsers[1].second)),
        QString("INSERT INTO avatars VALUES ('avatars/user-1-old.png', 1, x'%1', 'image/png')")
            .arg(QString::fromLatin1(avatarPng.toHex())),
    });
    // Group and others may read the file. storeFileHoldsNoPasswordAClientSends expects these bits
    // to be gone once the Server has opened it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

// The server answers this request and then closes the connection, which rawExchange needs before
// it returns. Tests use it as a quick round trip that shows the server still serves. It also gives
// the server's event loop a turn to read what another socket wrote.
const QByteArray kVersionRequest = "GET /appservice/app/getVersion?appId=a&device=ios HTTP/1.1\r\n"
                                   "Connection: close\r\n\r\n";

// The back end as its own process: its memory and its event loop are its own.
class BackendProgram
{
public:
    // Kills rather than terminates a program that is still running, then waits up to 10 s so it
    // does not outlive the test.
    ~BackendProgram()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    // Starts it and reads the port it serves on; false if it does not come up. The modifier
    // runs in the child before the program does.
    bool start(bool demoContent, const std::function<void()>& childModifier = {})
    {
        // The modifier runs in the child after fork and before exec. A resource limit set there
        // applies to the program alone, not to the test process.
        if (childModifier)
            m_process.setChildProcessModifier(childModifier);
        // Port 0 lets the system pick a free port. The database file lives in this object's
        // temporary folder, so each program starts with a new store.
        QStringList arguments{"--port", "0", "--database", m_data.filePath("store.sqlite")};
        if (!demoContent)
            arguments << "--no-demo";
        // The program's path comes from a definition made by the build.
        m_process.start(HALVERN_BACKEND_PROGRAM, arguments);
        if (!m_process.waitForStarted(10000))
            return false;
        // Polls the program's output for a first line for up to 20 s, in steps of 100 ms.
        QDeadlineTimer deadline(20000);
        while (!m_process.canReadLine() && !deadline.hasExpired())
            m_process.waitForReadyRead(100);
        m_port = quint16(QUrl(QString::fromUtf8(m_process.readLine().trimmed())).port(0));
        return m_port > 0;
    }

    quint16 port() const { return m_port; }
    // Measures the child's resident memory by its process id, apart from the test's own.
    qint64 residentBytes() const { return halverntest::residentBytes(QByteArray::number(m_process.processId())); }

    // Stops it; what it wrote to its error output.
    QByteArray stop()
    {
        // terminate asks the program to end (SIGTERM on Unix), so it can shut down by itself. Its
        // error output is read after it has exited, so sanitizer reports written at exit are
        // included.
        m_process.terminate();
        m_process.waitForFinished(10000);
        return m_process.readAllStandardError();
    }

private:
    // Destroyed after m_process, so the folder and its store are removed only once the program is
    // gone.
    QTemporaryDir m_data;
    QProcess m_process;
    quint16 m_port = 0;
};

// A request whose body, the filler over and over, is sent a piece at a time as the socket
// drains, so that the client holds little of it; what comes back is collected.
class Upload
{
public:
    // The piece is the filler repeated to about 1 MiB. For "a" that is 1048576 bytes, for the
    // four-byte "a+b&" 262144 copies, and one copy for a filler longer than 1 MiB.
    Upload(quint16 port, const QByteArray& head, qint64 bodyBytes, const QByteArray& filler = "a")
        : m_piece(filler.repeated(qMax(qsizetype(1), 1024 * 1024 / filler.size())))
        , m_left(bodyBytes)
    {
        // Each time the socket hands bytes to the system, more of the body is queued. Sending
        // therefore follows the pace at which the server reads.
        QObject::connect(&m_socket, &QTcpSocket::bytesWritten, &m_socket, [this] { sendMore(); });
        QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_socket, [this] { m_answer += m_socket.readAll(); });
        // Writes made before the connection is up wait in QTcpSocket's buffer and go out once it
        // connects.
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        m_socket.write(head);
        // Queues the first pieces at once; bytesWritten then drives the rest.
        sendMore();
    }

    // All of the body is out, or the server has closed the connection.
    bool isDone() const
    {
        // Done either way. A server that answers early and closes ends the upload with m_left
        // still above zero, which bytesLeft then reports.
        return (m_left == 0 && m_socket.bytesToWrite() == 0) || m_socket.state() == QAbstractSocket::UnconnectedState;
    }
    qint64 bytesLeft() const { return m_left; }
    QByteArray answer() const { return m_answer; }

private:
    void sendMore()
    {
        // At most about two pieces (2 MiB) wait in the socket, so the test's memory stays small
        // whatever bodyBytes is. With 30 MiB to send, the loop queues two pieces and then waits
        // for bytesWritten.
        while (m_left > 0 && m_socket.bytesToWrite() < 2 * m_piece.size()) {
            // The last piece is cut to what is left. With an "a" filler, 3000 bytes go out in one
            // write of 3000.
            const qint64 size = qMin(m_left, qint64(m_piece.size()));
            m_socket.write(m_piece.constData(), size);
            m_left -= size;
        }
    }

    QTcpSocket m_socket;
    QByteArray m_piece;
    // Body bytes not yet handed to the socket.
    qint64 m_left;
    // Everything the server has sent back, head and body together.
    QByteArray m_answer;
};

// The header includes its CRLF, so request heads are built by plain concatenation.
QByteArray lengthHeader(qint64 bytes)
{
    return "Content-Length: " + QByteArray::number(bytes) + "\r\n";
}

// A client that sends the same request many times in a row without waiting for answers, and
// counts the answers once it reads (at once, or only when told to).
class Pipeline
{
public:
    // Construction sends all the requests; only reading remains to be driven afterwards.
    Pipeline(quint16 port, const QByteArray& request, int count, bool reading)
        : m_reading(reading)
    {
        // Past this the socket leaves the answers with the server, as a client that stops reading
        // does.
        m_socket.setReadBufferSize(64 * 1024);
        // Answers are parsed as they arrive, but only while m_reading is set.
        QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_socket, [this] { readAnswers(); });
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        // All copies go in one write, so the server sees the requests back to back with no answer
        // read in between.
        m_socket.write(request.repeated(count));
    }

    void startReading()
    {
        m_reading = true;
        // Parses what the socket already holds; later data arrives through readyRead.
        readAnswers();
    }
    int answers() const { return m_answers; }
    int failures() const { return m_failures; }

private:
    // Heads are read whole; bodies are skipped by their length, never kept.
    void readAnswers()
    {
        // A stalled client reads nothing. Once its 64 KiB read buffer is full, the kernel buffers
        // fill and the server's writes to it must wait.
        if (!m_reading)
            return;
        while (true) {
            // A body first drains from the bytes already in m_read, then is skipped straight from
            // the socket, so no body stays in memory.
            if (m_inBody) {
                const qint64 fromRead = qMin<qint64>(m_bodyLeft, m_read.size());
                m_read.remove(0, fromRead);
                m_bodyLeft -= fromRead;
                if (m_bodyLeft > 0)
                    m_bodyLeft -= qMax<qint64>(0, m_socket.skip(m_bodyLeft));
                // More of this body is still to come; the next readyRead resumes here.
                if (m_bodyLeft > 0)
                    return;
                m_inBody = false;
                // An answer counts only when its whole body has been passed over.
                ++m_answers;
            }
            const qsizetype end = m_read.indexOf("\r\n\r\n");
            if (end < 0) {
                // Reads in 4 KiB steps until a head's blank line is in m_read. When the socket has
                // nothing more, this round ends.
                const QByteArray more = m_socket.read(4096);
                if (more.isEmpty())
                    return;
                m_read += more;
                continue;
            }
            const QByteArray head = m_read.left(end);
            // Drops the head together with its four-byte blank line.
            m_read.remove(0, end + 4);
            // Any status other than 200 counts as a failure. The answer is still counted once its
            // body has been passed over.
            if (!head.startsWith("HTTP/1.1 200"))
                ++m_failures;
            // The pattern starts with the CRLF of the line before, so it matches only a header
            // line named content-length, in any case. An answer without one is taken to have no
            // body.
            static const QRegularExpression length("\r\ncontent-length: *(\\d+)",
                                                   QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch match = length.match(QString::fromLatin1(head));
            m_bodyLeft = match.hasMatch() ? match.captured(1).toLongLong() : 0;
            // Set even for a zero length, so the next pass counts the answer at once and moves on
            // to the next head.
            m_inBody = true;
        }
    }

    QTcpSocket m_socket;
    bool m_reading;
    QByteArray m_read;  // read, not yet taken as a head or body
    bool m_inBody = false;
    // Body bytes of the current answer not yet skipped.
    qint64 m_bodyLeft = 0;
    int m_answers = 0;
    int m_failures = 0;
};

} // namespace

// Each test function gets a new Server on loopback. Ordinary calls go through
// QNetworkAccessManager, and a raw QTcpSocket is used where the exact bytes matter. Tests that
// need their own memory figures or process limits run the program through BackendProgram.
class tst_Backend : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void accountRoundTrip();
    void passwordResetReplacesPassword();
    void registrationNeedsLiveCodeOfItsKind();
    void rejectsBadRequests_data();
    void rejectsBadRequests();
    void rejectsUnparsableHttp_data();
    void rejectsUnparsableHttp();
    void servesPipelinedAndSplitRequests_data();
    void servesPipelinedAndSplitRequests();
    void servesManyConnectionsAtOnce();
    void playsFaults_data();
    void playsFaults();
    void faultForNextRequestsOnly();
    void delayedAnswerDoesNotHoldOthers();
    void unansweredRequestWaitsUntilClientOrServerGoes();
    void pagesArticlesAndServices_data();
    void pagesArticlesAndServices();
    void favouritesFollowEachUser();
    void servesPictures_data();
    void servesPictures();
    void storesUploadedAvatar();
    void refusesUploadsThatAreNotPictures_data();
    void refusesUploadsThatAreNotPictures();
    void signingOutDuringAnUploadAnswersTokenInvalid();
    void storeFileHoldsNoPasswordAClientSends_data();
    void storeFileHoldsNoPasswordAClientSends();
    void olderStoreAvatarGetsItsThumbnailOnce();
    void servesPages_data();
    void servesPages();
    void recordsRequests();
    void recordIsOptionalAndKeepsTheLatest();
    void memoryStaysBoundedUnderManyLargePosts();
    void largeBodiesAreTurnedAwayBeforeTheyAreRead_data();
    void largeBodiesAreTurnedAwayBeforeTheyAreRead();
    void bodiesAtTheirLimitsAreRead_data();
    void bodiesAtTheirLimitsAreRead();
    void timedOutBodyGivesBackItsBudget();
    void bodiesHeldAtOnceStayWithinTheBudget();
    void answersWaitingForAClientStayBounded();
    void largePostDoesNotHoldOthersBack_data();
    void largePostDoesNotHoldOthersBack();
    void avatarThumbnailsDoNotHoldOthersBack();
    void closesSlowAndIdleConnections_data();
    void closesSlowAndIdleConnections();
    void slowHeadIsClosedWhileStillTrickling();
    void turnsAwayConnectionsPastTheLimit();
    void holdsAtTheDescriptorLimit();
    void answersBareLineFeeds();
    void versionRecordIsConfigurable();

private:
    // A timeout of 0 means 10 s of no transfer. The body is sent with contentType as its
    // Content-Type.
    Reply send(const QByteArray& method, const QString& url, const QByteArray& body = {},
               const QByteArray& contentType = "application/x-www-form-urlencoded", int timeoutMs = 0);
    Reply get(const QString& url) { return send("GET", url); }
    Reply post(const QString& path, const Fields& fields)
    {
        // The path is joined to baseUrl with nothing between them, so paths here start without a
        // slash.
        return send("POST", m_server->baseUrl() + path, formBody(fields));
    }
    // Raw bytes on a fresh connection; all that comes back until the server closes it. Port 0:
    // the in-process server's.
    QByteArray rawExchange(const QByteArray& bytes, quint16 port = 0);
    QString signIn(const QString& phone, const QString& password);
    // The demo account's token from a back end running as its own program.
    QString signInDemoOn(quint16 port);
    void restartServer(const Server::Options& options);

    // restartServer replaces it when a test needs other options; cleanup resets it after the
    // network manager.
    std::unique_ptr<Server> m_server;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

void tst_Backend::init()
{
    // Uses default options, demo content included. Tests that need others call restartServer,
    // which replaces this server.
    m_server = std::make_unique<Server>();
    QVERIFY(m_server->listen());
    m_network = std::make_unique<QNetworkAccessManager>();
}

void tst_Backend::cleanup()
{
    // The network manager goes first, so the replies and connections it owns are gone before the
    // server they talk to.
    m_network.reset();
    m_server.reset();
}

void tst_Backend::restartServer(const Server::Options& options)
{
    // The old Server is destroyed as the new one takes its place. A failed listen marks the test
    // failed but returns only from this helper.
    m_server = std::make_unique<Server>(options);
    QVERIFY(m_server->listen());
}

Reply tst_Backend::send(const QByteArray& method, const QString& url, const QByteArray& body,
                        const QByteArray& contentType, int timeoutMs)
{
    QNetworkRequest request{QUrl(url)};
    // Content-Type is set only with a body and a non-empty type. The binary-garbage row therefore
    // reaches the server with no Content-Type.
    if (!body.isEmpty() && !contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    // setTransferTimeout aborts the reply when no data moves for that long. This is how the
    // silent-fault test ends with OperationCanceledError.
    request.setTransferTimeout(timeoutMs > 0 ? timeoutMs : 10000);
    // sendCustomRequest takes any verb, so GET, POST and others share one path. The unique_ptr
    // deletes the reply on return.
    std::unique_ptr<QNetworkReply> reply(m_network->sendCustomRequest(request, method, body));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // A reply that has already finished would make the spy sit out its whole 20 s.
    if (!reply->isFinished())
        finished.wait(20000);
    Reply result;
    result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.error = reply->error();
    result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    // An aborted reply is closed, and reading from it would only warn, so an empty body is taken
    // instead.
    result.body = reply->isOpen() ? reply->readAll() : QByteArray();
    // A body that is not a JSON object leaves json empty, and status() then gives an empty string.
    result.json = QJsonDocument::fromJson(result.body).object();
    return result;
}

QByteArray tst_Backend::rawExchange(const QByteArray& bytes, quint16 port)
{
    QTcpSocket socket;
    // The spy is made before connecting, so a close that comes quickly is still seen.
    QSignalSpy closed(&socket, &QTcpSocket::disconnected);
    // Port 0 picks the in-process server.
    socket.connectToHost(QHostAddress::LocalHost, port ? port : m_server->port());
    socket.write(bytes);
    QByteArray received;
    // Connected after the write, yet nothing can arrive before the event loop runs inside wait, so
    // no data is missed.
    connect(&socket, &QTcpSocket::readyRead, &socket, [&] { received += socket.readAll(); });
    // Returns after at most 10 s even when the server never closes; whatever has come so far is
    // returned.
    closed.wait(10000);
    // Adds bytes that arrived with the close but that the slot had not read yet.
    return received + socket.readAll();
}

QString tst_Backend::signIn(const QString& phone, const QString& password)
{
    // Sends the password as its MD5. A failed sign-in has no userToken, so callers take an empty
    // string to mean failure.
    const Reply reply = post("appservice/user/v1/login",
                             {{"phone", phone}, {"password", md5(password)}, {"version", "1.0"}});
    return reply.data().value("userToken").toString();
}

QString tst_Backend::signInDemoOn(quint16 port)
{
    // The program is not the in-process server that post reaches, so the demo credentials go over
    // a raw socket with Connection: close.
    const QByteArray login = formBody({{"phone", kDemoPhone}, {"password", md5("123456")}});
    const QByteArray signedIn = rawExchange("POST /appservice/user/v1/login HTTP/1.1\r\nConnection: close\r\n"
                                            + lengthHeader(login.size()) + "\r\n" + login,
                                            port);
    // The body starts after the head's blank line. Any failure along the way gives an empty token.
    return QJsonDocument::fromJson(signedIn.mid(signedIn.indexOf("\r\n\r\n") + 4))
        .object().value("data").toObject().value("userToken").toString();
}

// Walks one new account through code, registration, sign-in, profile edits and sign-out, each step
// relying on the one before.
void tst_Backend::accountRoundTrip()
{
    const QString phone = QStringLiteral("13912345678");
    const QString password = md5(QStringLiteral("secret1"));

    Reply reply = post("appservice/user/v1/sendmessage", {{"phone", phone}, {"type", "1"}, {"version", "1.0"}});
    QCOMPARE(reply.status(), "1");
    // lastSmsCode reads the code the server made, so no text message is needed.
    const QString code = m_server->lastSmsCode(phone);
    QVERIFY(QRegularExpression("^\\d{6}$").match(code).hasMatch());

    reply = post("appservice/user/v1/register", {{"phone", phone}, {"vcode", code}, {"password", password}});
    QCOMPARE(reply.status(), "1");
    QVERIFY(!reply.json.value("msg").toString().isEmpty());
    // Registering the same phone a second time is refused.
    reply = post("appservice/user/v1/register", {{"phone", phone}, {"vcode", code}, {"password", password}});
    QCOMPARE(reply.status(), "0");

    // The automatic sign-in right after registration sends the registration's own fields.
    reply = post("appservice/user/v1/login", {{"phone", phone}, {"vcode", code}, {"password", password}});
    QCOMPARE(reply.status(), "1");
    QCOMPARE(reply.data().value("userPhone").toString(), phone);
    // The data object must carry exactly 16 keys, so adding or dropping a field shows here.
    QCOMPARE(reply.data().size(), 16);
    const QString userId = reply.data().value("userID").toString();

    // A second sign-in with the plain password gives a token. The user info route takes that token
    // as part of its path.
    const QString token = signIn(phone, QStringLiteral("secret1"));
    QVERIFY(!token.isEmpty());
    const QString infoUrl = m_server->userBaseUrl() + "/services/user/info/1.0/" + token;
    reply = get(infoUrl);
    QCOMPARE(reply.status(), "1");
    QCOMPARE(reply.data().value("userID").toString(), userId);
    QCOMPARE(reply.data().value("userToken").toString(), token);

    reply = post("appservice/user/v1/updateCity", {{"token", token}, {"city", "杭州市"}});
    QCOMPARE(reply.status(), "1");
    QCOMPARE(reply.data().value("userCity").toString(), "杭州市");
    // Only a city name is sent. The id is expected to equal the name, and the province is filled
    // in by the server.
    QCOMPARE(reply.data().value("userCityId").toString(), "杭州市");
    QCOMPARE(reply.data().value("userProvince").toString(), "浙江省");

    // A turned wheel ("...Qty") wins over the plain count.
    reply = post("appservice/user/v1/updateHouse", {{"bedroom", "3"}, {"lroom", "2"}, {"broom", "1"},
                                                    {"area", "89.5"}, {"token", token}, {"bedroomQty", "4"}});
    QCOMPARE(reply.status(), "1");
    // bedroomQty 4 overrides bedroom 3; living room and bathroom keep their plain counts of 2 and
    // 1.
    QCOMPARE(reply.data().value("userBedroomQty").toString(), "4");
    QCOMPARE(reply.data().value("userLivingroomQty").toString(), "2");
    QCOMPARE(reply.data().value("userBathroomQty").toString(), "1");
    QCOMPARE(reply.data().value("userHouseArea").toString(), "89.5");
    // The city set earlier survives the house update.
    QCOMPARE(get(infoUrl).data().value("userCity").toString(), "杭州市");

    // After sign-out the token no longer opens user info, and a second sign-out with the same
    // token is refused.
    reply = post("appservice/user/v1/loginout", {{"verson", "1.0"}, {"token", token}});
    QCOMPARE(reply.status(), "1");
    QCOMPARE(get(infoUrl).status(), "0");
    QCOMPARE(post("appservice/user/v1/loginout", {{"verson", "1.0"}, {"token", token}}).status(), "0");
}

void tst_Backend::passwordResetReplacesPassword()
{
    // Type 2 asks for a reset code, which needs an existing account; type 1, used for
    // registration, needs a new phone.
    QCOMPARE(post("appservice/user/v1/sendmessage", {{"phone", kDemoPhone}, {"type", "2"}, {"version", "1.0"}}).status(),
             "1");
    // The same fields are used three times: reset, sign-in with the new password, then a second
    // reset.
    const Fields fields{{"phone", kDemoPhone}, {"vcode", m_server->lastSmsCode(kDemoPhone)}, {"password", md5("654321")}};
    const Reply reply = post("appservice/user/v1/resetpwd", fields);
    QCOMPARE(reply.status(), "1");
    QVERIFY(!reply.data().value("userToken").toString().isEmpty());

    QVERIFY(signIn(kDemoPhone, "123456").isEmpty());
    QVERIFY(!signIn(kDemoPhone, "654321").isEmpty());
    // The login route takes phone and password and ignores the extra vcode field.
    QCOMPARE(post("appservice/user/v1/login", fields).status(), "1");
    QCOMPARE(post("appservice/user/v1/resetpwd", fields).status(), "0");  // the code is spent
}

void tst_Backend::registrationNeedsLiveCodeOfItsKind()
{
    const QString phone = QStringLiteral("13700000001");
    // Saves a type-1 code straight into the store, bypassing the send route, with an expiry one
    // second in the past.
    m_server->store().saveSmsCode({phone, "123456", 1, QDateTime::currentDateTimeUtc().addSecs(-1), false});
    const Fields expired{{"phone", phone}, {"vcode", "123456"}, {"password", md5("abcdef")}};
    QCOMPARE(post("appservice/user/v1/register", expired).status(), "0");

    // A code sent for a password reset does not register anyone.
    m_server->store().saveSmsCode({phone, "654321", 2, QDateTime::currentDateTimeUtc().addSecs(600), false});
    QCOMPARE(post("appservice/user/v1/register", {{"phone", phone}, {"vcode", "654321"}, {"password", md5("abcdef")}})
                 .status(),
             "0");
    // Neither attempt created an account for the phone.
    QVERIFY(!m_server->store().userByPhone(phone));
}

// Each row must be refused with status 0 and a message. Most still come with HTTP 200; only the
// wrong method (405) and the unknown path (404) change the HTTP status.
void tst_Backend::rejectsBadRequests_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<int>("httpStatus");

    const QByteArray form = "application/x-www-form-urlencoded";
    QTest::newRow("login without password") << QByteArray("POST") << "appservice/user/v1/login"
                                            << QByteArray("phone=13800138000") << form << 200;
    QTest::newRow("login with wrong password")
        << QByteArray("POST") << "appservice/user/v1/login"
        << "phone=13800138000&password=" + md5("wrong").toLatin1() << form << 200;
    QTest::newRow("register without code") << QByteArray("POST") << "appservice/user/v1/register"
                                           << "phone=13911112222&password=" + md5("x").toLatin1() << form << 200;
    QTest::newRow("code for a short phone") << QByteArray("POST") << "appservice/user/v1/sendmessage"
                                            << QByteArray("phone=1380013&type=1") << form << 200;
    QTest::newRow("registration code for a known phone") << QByteArray("POST") << "appservice/user/v1/sendmessage"
                                                         << QByteArray("phone=13800138000&type=1") << form << 200;
    QTest::newRow("reset code for an unknown phone") << QByteArray("POST") << "appservice/user/v1/sendmessage"
                                                     << QByteArray("phone=13911112222&type=2") << form << 200;
    // Twelve bytes given explicitly, so the leading NUL is kept. The row's empty type means no
    // Content-Type is sent.
    QTest::newRow("binary garbage") << QByteArray("POST") << "appservice/user/v1/login"
                                    << QByteArray("\x00\xff\xfe=&&==%zz%", 12) << QByteArray() << 200;
    // The body is JSON, not a form, so the update fails even though a token is in it.
    QTest::newRow("json body") << QByteArray("POST") << "appservice/user/v1/updateCity"
                               << QByteArray(R"({"token":"abc","city":"上海市"})") << QByteArray("application/json")
                               << 200;
    QTest::newRow("wrong method") << QByteArray("GET") << "appservice/user/v1/login" << QByteArray() << QByteArray()
                                  << 405;
    QTest::newRow("user info with unknown token") << QByteArray("GET") << "services/user/info/1.0/nosuchtoken"
                                                  << QByteArray() << QByteArray() << 200;
    QTest::newRow("house with unknown token")
        << QByteArray("POST") << "appservice/user/v1/updateHouse"
        << QByteArray("bedroom=1&lroom=1&broom=1&area=50&token=nosuchtoken") << form << 200;
    QTest::newRow("house with a bad count") << QByteArray("POST") << "appservice/user/v1/updateHouse"
                                            << QByteArray("bedroom=x&lroom=1&broom=1&area=50&token=t") << form << 200;
    QTest::newRow("sign-out with unknown token") << QByteArray("POST") << "appservice/user/v1/loginout"
                                                 << QByteArray("verson=1.0&token=nosuchtoken") << form << 200;
    QTest::newRow("avatar that is not multipart") << QByteArray("POST") << "appservice/user/v1/update/nosuchtoken"
                                                  << QByteArray("picture=abc") << form << 200;
    // A pageIndex that is not a number is refused rather than read as zero.
    QTest::newRow("feed with a bad offset") << QByteArray("GET") << "appservice/appArticle/v1/indexAdver?pageIndex=abc"
                                            << QByteArray() << QByteArray() << 200;
    QTest::newRow("favourite of an unknown article") << QByteArray("POST") << "appservice/collection/v1/add"
                                                     << QByteArray("userId=1&referId=999&typedef=1") << form << 200;
    QTest::newRow("empty feedback") << QByteArray("POST") << "appservice/suggestion/v1/add"
                                    << QByteArray("userId=1&content=") << form << 200;
    QTest::newRow("version without app id") << QByteArray("GET") << "appservice/app/getVersion?device=ios"
                                            << QByteArray() << QByteArray() << 200;
    QTest::newRow("unknown path") << QByteArray("GET") << "appservice/nothing/here" << QByteArray() << QByteArray()
                                  << 404;
}

void tst_Backend::rejectsBadRequests()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(int, httpStatus);

    // User info lives under userBaseUrl; every other route lives under baseUrl.
    const QString base = path.startsWith("services/") ? m_server->userBaseUrl() + '/' : m_server->baseUrl();
    const Reply reply = send(method, base + path, body, contentType);
    QCOMPARE(reply.httpStatus, httpStatus);
    // Even the 404 and 405 answers are JSON.
    QVERIFY(reply.contentType.startsWith("application/json"));
    QCOMPARE(reply.status(), "0");
    QVERIFY(!reply.json.value("msg").toString().isEmpty());

    // Nothing of it stays behind: the server answers the next request as usual.
    QCOMPARE(get(m_server->baseUrl() + "appservice/app/getVersion?appId=a&device=ios").status(), "1");
}

// Raw requests that fail before any route runs, each with the status line its answer must start
// with. Every answer must still carry a JSON body with status 0.
void tst_Backend::rejectsUnparsableHttp_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("statusLine");

    QTest::newRow("not http") << QByteArray("HELLO THERE\r\n\r\n") << QByteArray("HTTP/1.1 400");
    QTest::newRow("bad content length") << QByteArray("POST /appservice/user/v1/login HTTP/1.1\r\n"
                                                      "Content-Length: lots\r\n\r\n")
                                        << QByteArray("HTTP/1.1 400");
    QTest::newRow("header without colon") << QByteArray("GET / HTTP/1.1\r\nHost 127.0.0.1\r\n\r\n")
                                          << QByteArray("HTTP/1.1 400");
    QTest::newRow("chunked body") << QByteArray("POST /appservice/user/v1/login HTTP/1.1\r\n"
                                                "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n")
                                  << QByteArray("HTTP/1.1 501");
    // A length far above any limit gets 413 from the head alone; no body is sent.
    QTest::newRow("body larger than allowed") << QByteArray("POST /appservice/user/v1/login HTTP/1.1\r\n"
                                                            "Content-Length: 999999999999\r\n\r\n")
                                              << QByteArray("HTTP/1.1 413");
    // Two Content-Length headers that disagree leave the end of the body unclear, so the request
    // is refused with 400.
    QTest::newRow("two different lengths") << QByteArray("POST /appservice/suggestion/v1/add HTTP/1.1\r\n"
                                                         "Content-Length: 4\r\nContent-Length: 12\r\n\r\n"
                                                         "content=nice")
                                           << QByteArray("HTTP/1.1 400");
    // Each padding line is 1013 bytes (11 + 1000 + CRLF). Seventy lines make about 70 KB, and 1024
    // lines about 1 MB.
    const QByteArray padding = "X-Padding: " + QByteArray(1000, 'p') + "\r\n";
    // Sent in one write, so the head is already over the limit when it arrives.
    QTest::newRow("70 KB head in one write") << "GET / HTTP/1.1\r\n" + padding.repeated(70) + "\r\n"
                                             << QByteArray("HTTP/1.1 431");
    QTest::newRow("1 MB head") << "GET / HTTP/1.1\r\n" + padding.repeated(1024) + "\r\n"
                               << QByteArray("HTTP/1.1 431");
}

void tst_Backend::rejectsUnparsableHttp()
{
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, statusLine);

    // On failure, the message shows everything the server sent.
    const QByteArray answer = rawExchange(raw);
    QVERIFY2(answer.startsWith(statusLine), answer.constData());
    // toInt(-1) tells a missing status apart from 0; these answers carry status as a number.
    const QJsonObject json = QJsonDocument::fromJson(answer.mid(answer.indexOf("\r\n\r\n") + 4)).object();
    QCOMPARE(json.value("status").toInt(-1), 0);
    // The server keeps serving after the bad request.
    QCOMPARE(get(m_server->baseUrl() + "appservice/app/getVersion?appId=a&device=ios").status(), "1");
}

void tst_Backend::servesPipelinedAndSplitRequests_data()
{
    QTest::addColumn<QByteArrayList>("writes");  // each after the server has had a turn for the one before

    const QByteArray services = "GET /appservice/advert/v1/mktapp/services?pageStart=0&pageSize=1 HTTP/1.1\r\n"
                                "Host: x\r\n\r\n";
    // Content-Length 26 is "content=" (8 bytes) plus six percent-escapes of 3 bytes each (18).
    const QByteArray feedback = "POST /appservice/suggestion/v1/add HTTP/1.1\r\nContent-Length: 26\r\n\r\n"
                                "content=%E4%BD%A0%E5%A5%BD";
    // Connection: close on the last request makes the server close afterwards, which ends the
    // test's wait.
    const QByteArray last = "GET /appservice/app/getVersion?appId=a&device=ios HTTP/1.1\r\nConnection: close\r\n\r\n";
    // half points just past "content=", so the body splits into the field name and its escaped
    // value.
    const qsizetype half = feedback.indexOf("content=") + 8;
    QTest::newRow("requests in one write") << QByteArrayList{services + feedback + last};
    QTest::newRow("body in two writes") << QByteArrayList{services + feedback.left(half), feedback.mid(half), last};
    QTest::newRow("body's end and the next request in one write")
        << QByteArrayList{services + feedback.left(half), feedback.mid(half) + last};
}

void tst_Backend::servesPipelinedAndSplitRequests()
{
    QFETCH(QByteArrayList, writes);

    // Three requests on one connection, answered in order, the feedback's body read whole.
    QTcpSocket socket;
    QByteArray answers;
    connect(&socket, &QTcpSocket::readyRead, &socket, [&] { answers += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, m_server->port());
    // The connection must be up before the loop. Otherwise the first round trip could end before
    // this socket had even connected.
    QVERIFY(socket.waitForConnected(5000));  // the listening socket completes it; no reply is awaited
    for (const QByteArray& bytes : writes) {
        socket.write(bytes);
        // Each write is followed by a full round trip on another connection. That gives the
        // server's event loop a turn to read the write before the next part arrives.
        QVERIFY(rawExchange(kVersionRequest).startsWith("HTTP/1.1 200"));  // a turn for what was written
    }
    QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
    // Three 200 answers on the one connection.
    QCOMPARE(answers.count("HTTP/1.1 200 OK"), 3);
    // The feedback route's reply text marks its answer. The checks that follow prove the order
    // services, feedback, then version, with the Connection: close header in the last answer's
    // head.
    const qsizetype feedbackAnswer = answers.indexOf("感谢您的反馈");
    QVERIFY(answers.indexOf("servicesTotal") < feedbackAnswer);
    QVERIFY(feedbackAnswer < answers.indexOf("Connection: close"));
    QVERIFY(answers.indexOf("Connection: close") < answers.indexOf("appVersion"));
    // The body split across writes was joined whole: one suggestion, its escapes decoded to text.
    QCOMPARE(m_server->store().suggestions().size(), 1);
    QCOMPARE(m_server->store().suggestions().last().content, "你好");
}

void tst_Backend::servesManyConnectionsAtOnce()
{
    // Forty sockets connect before any of them writes, so the server holds all of them open at
    // once.
    constexpr int kConnections = 40;
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    QList<QByteArray> received(kConnections);
    for (int i = 0; i < kConnections; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        QTcpSocket* raw = socket.get();
        // Each socket appends into its own slot; i is captured by value, so the slot stays fixed.
        connect(raw, &QTcpSocket::readyRead, raw, [raw, &received, i] { received[i] += raw->readAll(); });
        raw->connectToHost(QHostAddress::LocalHost, m_server->port());
        sockets.push_back(std::move(socket));
    }
    for (auto& socket : sockets)
        socket->write("GET /appservice/app/getVersion?appId=a&device=ios HTTP/1.1\r\nConnection: close\r\n\r\n");
    // Every socket must be closed by the server, as its Connection: close asks.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(sockets.begin(), sockets.end(),
                                         [](const auto& s) { return s->state() == QAbstractSocket::UnconnectedState; }),
                             10000);
    for (const QByteArray& answer : received)
        QVERIFY(answer.startsWith("HTTP/1.1 200 OK") && answer.contains("\"appVersion\""));
    // Each connection's single request is recorded, none lost and none doubled.
    QCOMPARE(m_server->requests().size(), kConnections);
}

// Fields left at their defaults change nothing. Status 500 alone keeps the real body, and a delay
// alone keeps both the status and the body.
void tst_Backend::playsFaults_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QByteArray>("body");  // expected verbatim; empty: the real JSON reply

    Fault status;
    status.httpStatus = 500;
    QTest::newRow("status with the real body") << status << 500 << QByteArray();
    Fault malformed;
    malformed.malformedBody = true;
    // Expected as exactly these bytes, which are not valid JSON.
    QTest::newRow("malformed body") << malformed << 200 << QByteArray(R"({"status":)");
    Fault verbatim;
    // Its spacing would not survive being written out again by a JSON library, so an equal body
    // shows the bytes were sent as given.
    verbatim.body = R"({"status":1,"msg":null,"data" :null})";
    QTest::newRow("verbatim body") << verbatim << 200 << verbatim.body;
    Fault delayed;
    delayed.delayMs = 300;
    QTest::newRow("delay") << delayed << 200 << QByteArray();
}

void tst_Backend::playsFaults()
{
    QFETCH(Fault, fault);
    QFETCH(int, httpStatus);
    QFETCH(QByteArray, body);

    // The key is a piece of the request path: "app/getVersion" here, "/services" in the next test.
    m_server->setFault("app/getVersion", fault);
    QElapsedTimer clock;
    clock.start();
    Reply reply = get(m_server->baseUrl() + "appservice/app/getVersion?appId=a&device=ios");
    // The delay is a lower bound; rows with no delay compare against 0.
    QVERIFY(clock.elapsed() >= fault.delayMs);
    QCOMPARE(reply.httpStatus, httpStatus);
    if (body.isEmpty())
        QCOMPARE(reply.data().value("appVersion").toString(), "1.0.0");
    else
        QCOMPARE(reply.body, body);

    // Other routes are untouched, and clearing restores the route.
    QCOMPARE(get(m_server->baseUrl() + "appservice/advert/v1/mktapp/services").status(), "1");
    // clearFaults removes every fault, whatever its route.
    m_server->clearFaults();
    reply = get(m_server->baseUrl() + "appservice/app/getVersion?appId=a&device=ios");
    QCOMPARE(reply.httpStatus, 200);
    QCOMPARE(reply.status(), "1");
}

void tst_Backend::faultForNextRequestsOnly()
{
    Fault once;
    once.httpStatus = 503;
    // times = 1 limits the fault to the next matching request, so the second request gets the real
    // answer.
    once.times = 1;
    m_server->setFault("/services", once);
    const QString url = m_server->baseUrl() + "appservice/advert/v1/mktapp/services";
    QCOMPARE(get(url).httpStatus, 503);
    QCOMPARE(get(url).httpStatus, 200);
}

void tst_Backend::delayedAnswerDoesNotHoldOthers()
{
    Fault slow;
    slow.delayMs = 3000;
    m_server->setFault("app/getVersion", slow);
    // Sent without waiting, so it sits in the server while the next request runs.
    std::unique_ptr<QNetworkReply> delayed(
        m_network->get(QNetworkRequest(QUrl(m_server->baseUrl() + "appservice/app/getVersion?appId=a&device=ios"))));
    // Waits until the server has recorded it, so its delay has surely begun.
    QTRY_COMPARE(m_server->requestsTo("app/getVersion").size(), 1);

    // This request is answered while the other one waits out its 3 s, so a delay does not block
    // the event loop.
    QCOMPARE(get(m_server->baseUrl() + "appservice/appArticle/v1/indexAdver").status(), "1");
    QVERIFY(!delayed->isFinished());
    // The delayed reply still arrives, without error.
    QTRY_VERIFY_WITH_TIMEOUT(delayed->isFinished(), 10000);
    QCOMPARE(delayed->error(), QNetworkReply::NoError);
}

void tst_Backend::unansweredRequestWaitsUntilClientOrServerGoes()
{
    Fault silent;
    silent.noAnswer = true;
    // This fault records the request but sends nothing back, and the route does not run.
    m_server->setFault("user/v1/sendmessage", silent);

    // The client gives up by its own time-out; the request was still recorded.
    const Reply reply = send("POST", m_server->baseUrl() + "appservice/user/v1/sendmessage",
                             "phone=13900000000&type=1", "application/x-www-form-urlencoded", 300);
    // After 300 ms with no data, the client aborts on its own.
    QCOMPARE(reply.error, QNetworkReply::OperationCanceledError);
    QCOMPARE(m_server->requestsTo("user/v1/sendmessage").size(), 1);
    // The route did not run, so no code was made for the phone.
    QVERIFY(m_server->lastSmsCode("13900000000").isEmpty());

    // A request still waiting when the server goes ends with the connection.
    QNetworkRequest request(QUrl(m_server->baseUrl() + "appservice/user/v1/sendmessage"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    // Any body will do, since the route does not run.
    std::unique_ptr<QNetworkReply> waiting(m_network->post(request, QByteArray("phone=1")));
    QTRY_COMPARE(m_server->requestsTo("user/v1/sendmessage").size(), 2);
    QVERIFY(!waiting->isFinished());
    // Destroying the server closes the connection it was holding open.
    m_server.reset();
    QTRY_VERIFY(waiting->isFinished());
    // The reply ends in an error rather than hanging.
    QVERIFY(waiting->error() != QNetworkReply::NoError);
}

// pageIndex counts items, not pages: index 20 with size 10 starts at article 21. The demo content
// is expected to hold 35 articles and 12 services, so the last page is short and a page past the
// end is empty.
void tst_Backend::pagesArticlesAndServices_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("services");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("firstId");

    QTest::newRow("first articles") << "pageIndex=0&pageSize=10" << false << 10 << "1";
    QTest::newRow("defaults") << "" << false << 10 << "1";
    QTest::newRow("offset in items") << "pageIndex=20&pageSize=10" << false << 10 << "21";
    // Items 31 to 35, five in all.
    QTest::newRow("last articles") << "pageIndex=30&pageSize=10" << false << 5 << "31";
    QTest::newRow("past the end") << "pageIndex=35&pageSize=10" << false << 0 << "";
    QTest::newRow("first services") << "pageStart=0&pageSize=5" << true << 5 << "1";
    // Services 11 and 12 only.
    QTest::newRow("last services") << "pageStart=10&pageSize=5" << true << 2 << "11";
}

void tst_Backend::pagesArticlesAndServices()
{
    QFETCH(QString, query);
    QFETCH(bool, services);
    QFETCH(int, count);
    QFETCH(QString, firstId);

    const QString path = services ? "appservice/advert/v1/mktapp/services" : "appservice/appArticle/v1/indexAdver";
    const Reply reply = get(m_server->baseUrl() + path + '?' + query);
    QCOMPARE(reply.json.value("status").toString(), "1");  // these routes answer in text
    const QJsonObject data = reply.data();
    // Services come as a flat array. Articles sit in pageData.dataList, beside pageInfo.
    const QJsonArray items = services ? data.value("services").toArray()
                                      : data.value("pageData").toObject().value("dataList").toArray();
    QCOMPARE(items.size(), count);
    // An empty page has no first item to check.
    if (count > 0)
        QCOMPARE(items.first().toObject().value("id").toString(), firstId);
    if (services) {
        QCOMPARE(data.value("servicesTotal").toInt(), 12);
        return;
    }
    QCOMPARE(data.value("pageData").toObject().value("pageInfo").toObject().value("total").toInt(), 35);
    const QJsonArray adverts = data.value("advertList").toArray();
    // Adverts come with every feed page.
    QCOMPARE(adverts.size(), 4);
    for (const QString& key : {"pictureUrl", "targetUrl", "title", "remarks"})
        QVERIFY2(!adverts.first().toObject().value(key).toString().isEmpty(), qPrintable(key));
    for (const QJsonValue& item : items) {
        const QJsonObject article = item.toObject();
        // Article pictures are relative paths under pictures/, while targetUrl is absolute on this
        // server.
        QVERIFY(article.value("url").toString().startsWith("pictures/"));
        QVERIFY(article.value("targetUrl").toString().startsWith(m_server->baseUrl()));
        // No userId is sent, so no article is marked as collected.
        QCOMPARE(article.value("isCollection").toString(), "0");
    }
}

void tst_Backend::favouritesFollowEachUser()
{
    // The demo user (id 1) starts with articles 1 and 3; a second user has none.
    const qint64 other = m_server->store().createUser("13911110000", md5("pass123"))->id;
    const QString otherId = QString::number(other);

    // Adding the same favourite twice succeeds both times, yet only one entry is kept.
    for (int i = 0; i < 2; ++i) {
        const Reply reply = post("appservice/collection/v1/add", {{"userId", otherId}, {"referId", "5"}, {"typedef", "1"}});
        QCOMPARE(reply.status(), "1");
    }
    QCOMPARE(m_server->store().favouriteCount(other), 1);

    // The article ids on the first feed page that are marked collected for userId.
    const auto collected = [this](const QString& userId) {
        QStringList ids;
        const Reply feed = get(m_server->baseUrl() + "appservice/appArticle/v1/indexAdver?pageIndex=0&pageSize=10&userId=" + userId);
        for (const QJsonValue& item : feed.data().value("pageData").toObject().value("dataList").toArray()) {
            if (item.toObject().value("isCollection").toString() == "1")
                ids.append(item.toObject().value("id").toString());
        }
        return ids;
    };
    // The other user's favourite does not show in the demo user's marks.
    QCOMPARE(collected("1"), QStringList({"1", "3"}));
    QCOMPARE(collected(otherId), QStringList({"5"}));

    // This route answers with data as an array, not an object, so data() cannot be used and json
    // is read directly.
    Reply list = get(m_server->baseUrl() + "appservice/collection/v1/list?typedef=1&userId=" + otherId);
    QCOMPARE(list.status(), "1");
    const QJsonArray items = list.json.value("data").toArray();
    QCOMPARE(items.size(), 1);
    const QJsonObject item = items.first().toObject();
    QCOMPARE(item.value("id").toString(), "5");
    for (const QString& key : {"introduction", "targetUrl", "title", "url"})
        QVERIFY2(!item.value(key).toString().isEmpty(), qPrintable(key));
    // Sign-in reports the favourite count as a string.
    QCOMPARE(post("appservice/user/v1/login", {{"phone", "13911110000"}, {"password", md5("pass123")}})
                 .data().value("userCollectQty").toString(),
             "1");

    // The cancel route takes userId and referId, without typedef.
    QCOMPARE(post("appservice/collection/v1/cancle", {{"userId", otherId}, {"referId", "5"}}).status(), "1");
    // The list route reads its fields from a form body as well as from the query.
    list = send("POST", m_server->baseUrl() + "appservice/collection/v1/list", formBody({{"userId", otherId}, {"typedef", "1"}}));
    QCOMPARE(list.status(), "1");
    QVERIFY(list.json.value("data").isArray());
    QVERIFY(list.json.value("data").toArray().isEmpty());
    // Cancelling one user's favourite leaves the demo user's untouched.
    QCOMPARE(collected("1"), QStringList({"1", "3"}));

    // Without userId the list is refused, yet data is still an array.
    list = get(m_server->baseUrl() + "appservice/collection/v1/list?typedef=1");
    QCOMPARE(list.status(), "0");
    QVERIFY(list.json.value("data").isArray());
}

// An invalid QSize marks a picture whose request must end in 404.
void tst_Backend::servesPictures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");

    QTest::newRow("article") << "pictures/article-3.jpg" << QSize(640, 400);
    QTest::newRow("advert") << "pictures/advert-2.jpg" << QSize(750, 350);
    QTest::newRow("service") << "pictures/service-12.jpg" << QSize(750, 300);
    // Adding _80x80.jpg to a known picture's path asks for an 80x80 thumbnail; for an unknown
    // picture it is 404.
    QTest::newRow("share thumbnail") << "pictures/article-3.jpg_80x80.jpg" << QSize(80, 80);
    QTest::newRow("unknown picture") << "pictures/article-99.jpg" << QSize();
    QTest::newRow("thumbnail of an unknown picture") << "pictures/nothing.jpg_80x80.jpg" << QSize();
}

void tst_Backend::servesPictures()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);

    const Reply reply = get(m_server->imageBaseUrl() + path);
    if (!size.isValid()) {
        QCOMPARE(reply.httpStatus, 404);
        return;
    }
    QCOMPARE(reply.httpStatus, 200);
    QCOMPARE(reply.contentType, "image/jpeg");
    // The JPEG start-of-image marker.
    QVERIFY(reply.body.startsWith("\xff\xd8\xff"));
    const QImage image = QImage::fromData(reply.body, "JPEG");
    QCOMPARE(image.size(), size);
    // A drawn picture, not a blank one.
    QVERIFY(image.pixel(0, 0) != image.pixel(size.width() / 2, size.height() / 2));
}

void tst_Backend::storesUploadedAvatar()
{
    const QString token = signIn(kDemoPhone, "123456");
    const QByteArray png = pngOf(QSize(120, 90));
    // The boundary declared in the header is the eight hyphens that avatarBody uses.
    const Reply reply = send("POST", m_server->baseUrl() + "appservice/user/v1/update/" + token, avatarBody(png),
                             "multipart/form-data; boundary=--------");
    QCOMPARE(reply.status(), "1");
    const QString icon = reply.data().value("userIcon").toString();
    // The icon is a path relative to the image base, neither absolute nor a URL.
    QVERIFY(!icon.isEmpty() && !icon.startsWith('/') && !icon.startsWith("http"));
    QCOMPARE(m_server->store().userByPhone(kDemoPhone)->icon, icon);

    // The stored picture comes back byte for byte, and a thumbnail is made from it.
    QCOMPARE(get(m_server->imageBaseUrl() + icon).body, png);
    const Reply thumbnail = get(m_server->imageBaseUrl() + icon + "_80x80.jpg");
    QCOMPARE(QImage::fromData(thumbnail.body, "JPEG").size(), QSize(80, 80));

    // The picture is checked apart from the event loop; a fault's status still reaches the
    // answer that follows.
    Fault failing;
    // The fault key contains the token, so only this user's upload route is affected.
    failing.httpStatus = 500;
    m_server->setFault("/user/v1/update/" + token, failing);
    const Reply faulted = send("POST", m_server->baseUrl() + "appservice/user/v1/update/" + token, avatarBody(png),
                               "multipart/form-data; boundary=--------");
    QCOMPARE(faulted.httpStatus, 500);
    // The route still ran and succeeded: the JSON says 1 while the HTTP status is the fault's 500.
    QCOMPARE(faulted.status(), "1");
}

void tst_Backend::refusesUploadsThatAreNotPictures_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("msg");

    const QByteArray png = pngOf(QSize(64, 64));
    // The signature and the header chunk of a real PNG, then no picture data.
    const QByteArray brokenPng = png.left(33) + QByteArray(200, 'x');
    QTest::newRow("plain text") << avatarBody("plain text") << "图片格式错误";
    QTest::newRow("PNG signature over broken data") << avatarBody(brokenPng) << "图片格式错误";
    // Renaming the part leaves a valid picture but no picture field, which gets the parameter
    // message rather than the format one.
    QTest::newRow("no picture part") << QByteArray(avatarBody(png)).replace("name=\"picture\"", "name=\"photo\"")
                                     << "参数错误";
}

void tst_Backend::refusesUploadsThatAreNotPictures()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, msg);

    const QString token = signIn(kDemoPhone, "123456");
    const Reply reply = send("POST", m_server->baseUrl() + "appservice/user/v1/update/" + token, body,
                             "multipart/form-data; boundary=--------");
    QCOMPARE(reply.status(), "0");
    QCOMPARE(reply.json.value("msg").toString(), msg);
    // A refused upload leaves the icon empty.
    QCOMPARE(m_server->store().userByPhone(kDemoPhone)->icon, QString());
}

void tst_Backend::signingOutDuringAnUploadAnswersTokenInvalid()
{
    // A picture of many pixels: its check on the worker takes long enough for a sign-out.
    const QString token = signIn(kDemoPhone, "123456");
    QNetworkRequest request(QUrl(m_server->baseUrl() + "appservice/user/v1/update/" + token));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "multipart/form-data; boundary=--------");
    // 5600 by 5600 pixels, posted without waiting for the answer.
    std::unique_ptr<QNetworkReply> upload(m_network->post(request, avatarBody(pngOf(QSize(5600, 5600)))));
    // Once recorded, the body is in and its check has begun.
    QTRY_COMPARE(m_server->requestsTo("user/v1/update/" + token).size(), 1);

    QCOMPARE(post("appservice/user/v1/loginout", {{"verson", "1.0"}, {"token", token}}).status(), "1");
    // Guards the order the test depends on. If the check had already finished, the sign-out would
    // not overlap the upload.
    QVERIFY2(!upload->isFinished(), "the upload was answered before the sign-out");
    QTRY_VERIFY_WITH_TIMEOUT(upload->isFinished(), 20000);
    const QJsonObject reply = QJsonDocument::fromJson(upload->readAll()).object();
    QCOMPARE(reply.value("status").toInt(-1), 0);
    // The upload is answered with the invalid-token message, and the icon is not set.
    QCOMPARE(reply.value("msg").toString(), "登录已失效，请重新登录");
    QCOMPARE(m_server->store().userByPhone(kDemoPhone)->icon, QString());
}

void tst_Backend::storeFileHoldsNoPasswordAClientSends_data()
{
    QTest::addColumn<bool>("olderStore");
    QTest::newRow("made by this back end") << false;
    QTest::newRow("written by an older back end") << true;
}

void tst_Backend::storeFileHoldsNoPasswordAClientSends()
{
    QFETCH(bool, olderStore);
    // Three users, the first two with the same password.
    QTemporaryDir folder;
    // The file lives in a temporary folder that is removed when the test ends.
    const QString path = folder.filePath("store.sqlite");
    // The older store already holds all three users.
    if (olderStore)
        writeOlderStore(path, pngOf(QSize(8, 8)));
    Server::Options options;
    options.databasePath = path;
    restartServer(options);
    if (!olderStore) {
        // For a new store, the demo user comes from the default content, and the other two users
        // are added through the store.
        for (const auto& [phone, password] : kOtherUsers)
            QVERIFY(m_server->store().createUser(phone, md5(password)));
    }

    // No group or other bits may remain, even on the older file, which was written readable by
    // all.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    QCOMPARE(QFileInfo(path).permissions() & others, QFile::Permissions());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A byte search of the whole file for each MD5 in hex.
    for (const QString& password : {"123456", "abcdef"})
        QVERIFY2(!bytes.contains(md5(password).toLatin1()), "the file holds what the client sends");
    const QList<QVariantList> rows = runOnFile(path, {"SELECT password FROM users ORDER BY id"});
    QCOMPARE(rows.size(), 3);
    // Rows 0 and 1 are the demo user and 13911110000, who both have 123456.
    QVERIFY2(rows[0] != rows[1], "the same password is kept the same way twice");

    // All still sign in with their passwords, and with nothing else.
    QVERIFY(!signIn(kDemoPhone, "123456").isEmpty());
    for (const auto& [phone, password] : kOtherUsers) {
        QVERIFY(!signIn(phone, password).isEmpty());
        // A password with one extra character must fail.
        QVERIFY(signIn(phone, password + "7").isEmpty());
    }
}

void tst_Backend::olderStoreAvatarGetsItsThumbnailOnce()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("store.sqlite");
    writeOlderStore(path, pngOf(QSize(160, 120)));
    Server::Options options;
    options.databasePath = path;
    restartServer(options);
    // The thumbnail path of the avatar from the older store, which kept no thumbnails.
    const QString thumbnail = m_server->imageBaseUrl() + "avatars/user-1-old.png_80x80.jpg";

    const Reply first = get(thumbnail);
    QCOMPARE(first.httpStatus, 200);
    QCOMPARE(first.contentType, "image/jpeg");
    QCOMPARE(QImage::fromData(first.body, "JPEG").size(), QSize(80, 80));
    // Kept: the next request is answered from the store, with the same bytes.
    QCOMPARE(m_server->store().avatarThumbnail("avatars/user-1-old.png"), std::optional<QByteArray>(first.body));
    QCOMPARE(get(thumbnail).body, first.body);
    // The full picture is still served unchanged, equal to a new PNG of the same size.
    QCOMPARE(get(m_server->imageBaseUrl() + "avatars/user-1-old.png").body, pngOf(QSize(160, 120)));
}

void tst_Backend::servesPages_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");

    QTest::newRow("article") << "pages/article/1.html" << "北欧风格｜客厅装修全攻略";
    // An empty expected title means a <title> element with nothing in it.
    QTest::newRow("article without document title") << "pages/article/2.html" << "";
    // When the id comes from the query, the other query items are ignored.
    QTest::newRow("article by query, extra items ignored") << "pages/article.html?id=4&phone=13800138000&share=1"
                                                           << "日式原木风格｜卫生间防水与干湿分离";
    QTest::newRow("second page") << "pages/article/1/more.html" << "北欧风格｜客厅装修全攻略 · 详情";
    QTest::newRow("advert") << "pages/advert/1.html?phone=13800138000" << "新春家装节 全屋套餐直降万元";
    QTest::newRow("service") << "pages/service/3.html?share=1" << "全包装修";
    QTest::newRow("customer service") << "appservice/resource/app/clientserver.html" << "专属客服";
}

void tst_Backend::servesPages()
{
    QFETCH(QString, path);
    QFETCH(QString, title);

    const Reply reply = get(m_server->baseUrl() + path);
    QCOMPARE(reply.httpStatus, 200);
    QCOMPARE(reply.contentType, "text/html; charset=utf-8");
    const QString html = QString::fromUtf8(reply.body);
    // Takes the first title element; its capture may be empty.
    const QRegularExpressionMatch titleMatch = QRegularExpression("<title>([^<]*)</title>").match(html);
    QVERIFY(titleMatch.hasMatch());
    QCOMPARE(titleMatch.captured(1), title);

    // Each page links on to another page of this server.
    const QRegularExpressionMatch link = QRegularExpression("<a id=\"\\w+\" href=\"(/[^\"]+)\"").match(html);
    QVERIFY(link.hasMatch());
    // The link's path starts with a slash and is joined to userBaseUrl.
    QCOMPARE(get(m_server->userBaseUrl() + link.captured(1)).httpStatus, 200);
}

void tst_Backend::recordsRequests()
{
    // Each requestReceived carries a RecordedRequest, which is read from the spy below.
    QSignalSpy received(m_server.get(), &Server::requestReceived);
    // %E4%BD%A0%E5%A5%BD is UTF-8 for the two characters checked below; + stands for a space and
    // %26 for &.
    const QByteArray body = "userId=7&content=%E4%BD%A0%E5%A5%BD+world%26more";
    QNetworkRequest request(QUrl(m_server->baseUrl() + "appservice/suggestion/v1/add?from=test"));
    request.setRawHeader("X-Probe", "yes");
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    std::unique_ptr<QNetworkReply> reply(m_network->post(request, body));
    QTRY_VERIFY(reply->isFinished());

    QCOMPARE(received.size(), 1);
    const QList<RecordedRequest> recorded = m_server->requestsTo("suggestion/v1/add");
    QCOMPARE(recorded.size(), 1);
    const RecordedRequest& r = recorded.first();
    QCOMPARE(received.first().first().value<RecordedRequest>().body, body);
    QCOMPARE(r.method, "POST");
    QCOMPARE(r.path, "/appservice/suggestion/v1/add");
    QCOMPARE(r.query.queryItemValue("from"), "test");
    // Header lookup ignores case, so both lower- and upper-case names find the headers sent.
    QCOMPARE(r.header("x-probe"), "yes");
    QCOMPARE(r.header("CONTENT-TYPE"), "application/x-www-form-urlencoded");
    QCOMPARE(r.body, body);
    // body stays as sent. form() parses it, and FullyDecoded turns the escapes and + into text.
    QCOMPARE(r.form().queryItemValue("content", QUrl::FullyDecoded), "你好 world&more");
    QCOMPARE(m_server->store().suggestions().first().content, "你好 world&more");
    QCOMPARE(m_server->store().suggestions().first().userId, "7");

    // clearRequests empties the record without touching the store.
    m_server->clearRequests();
    QVERIFY(m_server->requests().isEmpty());
}

void tst_Backend::recordIsOptionalAndKeepsTheLatest()
{
    Server::Options options;
    options.demoContent = false;
    // A record of three drops older entries. Of five requests, appId 2, 3 and 4 remain, oldest
    // first.
    options.recordMaxRequests = 3;
    restartServer(options);
    for (int i = 0; i < 5; ++i)
        get(m_server->baseUrl() + "appservice/app/getVersion?appId=" + QString::number(i) + "&device=ios");
    const QList<RecordedRequest> kept = m_server->requests();
    QCOMPARE(kept.size(), 3);
    QCOMPARE(kept.first().query.queryItemValue("appId"), "2");
    QCOMPARE(kept.last().query.queryItemValue("appId"), "4");

    // options keeps its earlier fields, so demo content stays off.
    options.recordRequests = false;
    restartServer(options);
    QSignalSpy received(m_server.get(), &Server::requestReceived);
    QCOMPARE(get(m_server->baseUrl() + "appservice/app/getVersion?appId=a&device=ios").status(), "1");
    // With recording off the signal still fires, but nothing is kept.
    QCOMPARE(received.size(), 1);
    QVERIFY(m_server->requests().isEmpty());
}

void tst_Backend::memoryStaysBoundedUnderManyLargePosts()
{
    if (halverntest::underAddressSanitizer())
        QSKIP("the address sanitizer holds freed memory back on purpose");
    // Posts of 100 KB on one kept-alive connection, each sent when the one before is answered.
    constexpr int kPosts = 2000;
    // A path with no route, so only the reading of the body matters. Each answer is counted at a
    // "}", which the loop takes as the end of one JSON answer.
    const QByteArray post = "POST /appservice/app/none HTTP/1.1\r\nContent-Type: application/octet-stream\r\n"
                            "Content-Length: 102400\r\n\r\n"
                            + QByteArray(102400, 'm');
    QTcpSocket socket;
    int answered = 0;
    QByteArray pending;
    connect(&socket, &QTcpSocket::readyRead, &socket, [&] {
        pending += socket.readAll();
        // Each "}" found counts one answer and drops the bytes up to it. Until 2000 answers have
        // come, it also sends the next post.
        for (qsizetype end; (end = pending.indexOf("}")) >= 0; pending.remove(0, end + 1)) {
            if (++answered < kPosts)
                socket.write(post);
        }
    });
    socket.connectToHost(QHostAddress::LocalHost, m_server->port());
    QVERIFY(socket.waitForConnected(5000));
    // Resident size of this process, which runs the server too, taken after connecting.
    const qint64 before = halverntest::residentBytes();
    QVERIFY(before > 0);
    socket.write(post);
    QTRY_COMPARE_WITH_TIMEOUT(answered, kPosts, 60000);
    const qint64 growth = halverntest::residentBytes() - before;
    // 2000 posts of 100 KiB are about 195 MiB, so growth under 50 MiB shows that the bodies are
    // not all kept.
    QVERIFY2(growth < 50 * 1024 * 1024, qPrintable(QString("grew by %1 MB").arg(growth >> 20)));
    // The record holds fewer entries than there were posts, while its latest entry still has the
    // full body.
    QVERIFY(m_server->requests().size() < kPosts);
    QCOMPARE(m_server->requests().last().body.size(), 102400);
}

void tst_Backend::largeBodiesAreTurnedAwayBeforeTheyAreRead_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<qint64>("bodyBytes");
    QTest::addColumn<bool>("holdBudget");  // another upload holds most of the budget meanwhile
    QTest::addColumn<QByteArray>("statusLine");

    const QByteArray form = "application/x-www-form-urlencoded";
    const QByteArray multipart = "multipart/form-data; boundary=--------";
    QTest::newRow("form past its limit") << form << qint64(2000) << false << QByteArray("HTTP/1.1 413");
    QTest::newRow("form without a type past its limit") << QByteArray() << qint64(2000) << false
                                                        << QByteArray("HTTP/1.1 413");
    QTest::newRow("upload past the request limit") << multipart << qint64(6000) << false << QByteArray("HTTP/1.1 413");
    // With the holder's 4000 bytes claimed, 3000 more would pass the 5000 budget, so the answer is
    // 503.
    QTest::newRow("upload past what the budget has left") << multipart << qint64(3000) << true
                                                          << QByteArray("HTTP/1.1 503");
    // Alone, 3000 bytes fit both the request limit and the budget.
    QTest::newRow("upload within the budget") << multipart << qint64(3000) << false << QByteArray("HTTP/1.1 200");
}

void tst_Backend::largeBodiesAreTurnedAwayBeforeTheyAreRead()
{
    QFETCH(QByteArray, contentType);
    QFETCH(qint64, bodyBytes);
    QFETCH(bool, holdBudget);
    QFETCH(QByteArray, statusLine);

    Server::Options options;
    // Small limits keep each row cheap: forms up to 1000 bytes, other bodies up to 5000, and a
    // budget of 5000 bytes shared by all bodies being read.
    options.limits.maxFormBytes = 1000;
    options.limits.maxBodyBytes = 5000;
    options.bodyBudgetBytes = 5000;
    restartServer(options);
    const QByteArray uploadHead = "POST /appservice/user/v1/update/none HTTP/1.1\r\n"
                                  "Content-Type: multipart/form-data; boundary=--------\r\n";
    // Half of a 4000-byte upload: its claim stands until it is answered or gone.
    std::unique_ptr<Upload> holder;
    if (holdBudget) {
        // Sends 2000 of its declared 4000 bytes, then stays connected without sending the rest.
        holder = std::make_unique<Upload>(m_server->port(), uploadHead + lengthHeader(4000) + "\r\n", 2000);
        // Done here means its 2000 bytes have been handed to the system.
        QTRY_VERIFY(holder->isDone());
        // A round trip after it: the server has read the holder's head by the time it answers.
        QVERIFY(rawExchange(kVersionRequest).startsWith("HTTP/1.1 200"));
    }

    // The answer comes as soon as the head is in, though the body never follows.
    QTcpSocket socket;
    QByteArray answer;
    connect(&socket, &QTcpSocket::readyRead, &socket, [&] { answer += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, m_server->port());
    QByteArray head = "POST /appservice/suggestion/v1/add HTTP/1.1\r\n" + lengthHeader(bodyBytes);
    if (!contentType.isEmpty())
        head += "Content-Type: " + contentType + "\r\n";
    socket.write(head + "\r\n");
    // Only the accepted case sends a body; every other case must be answered from the head alone.
    if (statusLine.endsWith("200"))
        socket.write(QByteArray(bodyBytes, 'a'));
    // Waits for the end of the answer's head.
    QTRY_VERIFY2(answer.contains("\r\n\r\n"), answer.constData());
    QVERIFY2(answer.startsWith(statusLine), answer.constData());

    // Once the holder has gone, its claim is given back.
    holder.reset();
    // Polled, since the server sees the holder's close only a little later. Once it has, a full
    // 4000-byte upload fits again.
    QTRY_VERIFY(rawExchange(uploadHead + lengthHeader(4000) + "Connection: close\r\n\r\n" + QByteArray(4000, 'a'))
                    .startsWith("HTTP/1.1 200"));
}

void tst_Backend::bodiesAtTheirLimitsAreRead_data()
{
    QTest::addColumn<QByteArray>("head");  // without its length and the empty line
    QTest::addColumn<qint64>("bodyBytes");
    QTest::addColumn<QByteArray>("statusLine");

    // The server's own limits: 64 KB for a form, 32 MB for any other body.
    const QByteArray form = "POST /appservice/suggestion/v1/add HTTP/1.1\r\n"
                            "Content-Type: application/x-www-form-urlencoded\r\n";
    const QByteArray upload = "POST /appservice/user/v1/update/none HTTP/1.1\r\n"
                              "Content-Type: multipart/form-data; boundary=--------\r\n";
    // 64 KiB is 65536 bytes and 32 MiB is 33554432 bytes.
    constexpr qint64 kFormLimit = 64 * 1024;
    constexpr qint64 kBodyLimit = 32 * 1024 * 1024;
    QTest::newRow("form of 64 KB") << form << kFormLimit << QByteArray("HTTP/1.1 200");
    QTest::newRow("form a byte past it") << form << kFormLimit + 1 << QByteArray("HTTP/1.1 413");
    QTest::newRow("upload of 32 MB") << upload << kBodyLimit << QByteArray("HTTP/1.1 200");
    QTest::newRow("upload a byte past it") << upload << kBodyLimit + 1 << QByteArray("HTTP/1.1 413");
}

void tst_Backend::bodiesAtTheirLimitsAreRead()
{
    QFETCH(QByteArray, head);
    QFETCH(qint64, bodyBytes);
    QFETCH(QByteArray, statusLine);

    // Streamed by Upload, so the test never holds the 32 MiB body whole.
    Upload post(m_server->port(), head + lengthHeader(bodyBytes) + "Connection: close\r\n\r\n", bodyBytes);
    QTRY_VERIFY_WITH_TIMEOUT(post.answer().contains("\r\n\r\n"), 20000);
    QVERIFY2(post.answer().startsWith(statusLine), post.answer().constData());
    // The path is the second word of the request line, for example /appservice/suggestion/v1/add.
    const QString path = QString::fromLatin1(head.split(' ').at(1));
    const QList<RecordedRequest> read = m_server->requestsTo(path);
    if (statusLine.endsWith("200")) {
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first().body.size(), bodyBytes);
    } else {
        // A refused body is never recorded.
        QVERIFY(read.isEmpty());
    }
}

void tst_Backend::timedOutBodyGivesBackItsBudget()
{
    Server::Options options;
    options.limits.maxBodyBytes = 5000;
    options.bodyBudgetBytes = 5000;
    // 300 ms to complete a request.
    options.limits.requestTimeoutMs = 300;
    restartServer(options);
    const QByteArray uploadHead = "POST /appservice/user/v1/update/none HTTP/1.1\r\n"
                                  "Content-Type: multipart/form-data; boundary=--------\r\n";

    // Half of a 4000-byte upload, then nothing: answered 408. The client stays connected and
    // reads no more than the start of the answer, so the server still lingers on it.
    QTcpSocket holder;
    // A 16-byte read buffer lets peek see the status line while most of the answer stays unread.
    holder.setReadBufferSize(16);
    holder.connectToHost(QHostAddress::LocalHost, m_server->port());
    holder.write(uploadHead + lengthHeader(4000) + "\r\n" + QByteArray(2000, 'a'));
    // The first 12 bytes, the status line up to its code.
    QTRY_COMPARE(holder.peek(12), "HTTP/1.1 408");
    // Still connected, so any budget given back is given back at the time-out, not at a close.
    QCOMPARE(holder.state(), QAbstractSocket::ConnectedState);

    // A second 4000-byte upload fits only if the first one's 4000 were given back, since 8000
    // would pass the 5000 budget.
    const QByteArray answer =
        rawExchange(uploadHead + lengthHeader(4000) + "Connection: close\r\n\r\n" + QByteArray(4000, 'a'));
    QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.constData());
}

void tst_Backend::bodiesHeldAtOnceStayWithinTheBudget()
{
    if (halverntest::underAddressSanitizer())
        QSKIP("the address sanitizer holds freed memory back on purpose");
    // Sixteen uploads of 31 MB that stop 1 MB short, against the program with its own limits.
    constexpr qint64 kMiB = 1024 * 1024;
    // A process of its own, so resident memory counts the server alone, running with its built-in
    // limits.
    BackendProgram program;
    QVERIFY(program.start(false));
    const qint64 before = program.residentBytes();
    QVERIFY(before > 0);
    // Each upload declares 31 MiB, within the 32 MiB limit.
    const QByteArray head = "POST /appservice/user/v1/update/none HTTP/1.1\r\n"
                            "Content-Type: multipart/form-data; boundary=--------\r\n"
                            + lengthHeader(31 * kMiB) + "\r\n";
    std::vector<std::unique_ptr<Upload>> uploads;
    // Sixteen uploads, each sending 30 MiB: 480 MiB in all.
    for (int i = 0; i < 16; ++i)
        uploads.push_back(std::make_unique<Upload>(program.port(), head, 30 * kMiB));
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(uploads.begin(), uploads.end(), [](const auto& u) { return u->isDone(); }),
                             60000);
    // All but what the kernel still buffers has reached the program (without the budget it
    // would have read some 400 MB).
    const qint64 growth = program.residentBytes() - before;
    QVERIFY2(growth < 100 * kMiB, qPrintable(QString("grew by %1 MB").arg(growth >> 20)));
    const auto turnedAway = std::count_if(uploads.begin(), uploads.end(), [](const auto& u) {
        return u->answer().startsWith("HTTP/1.1 503");
    });
    // At least 14 of the 16 must be turned away with 503.
    QVERIFY2(turnedAway >= 14, qPrintable(QString::number(turnedAway)));

    // All go; the budget is whole again.
    uploads.clear();
    // Polled until the program has seen all the closes.
    QTRY_VERIFY(rawExchange(kVersionRequest, program.port()).startsWith("HTTP/1.1 200"));
    const QByteArray errors = program.stop();
    // Any sanitizer report in the program's error output fails the test.
    QVERIFY2(!errors.contains("runtime error"), errors.constData());
}

void tst_Backend::answersWaitingForAClientStayBounded()
{
    if (halverntest::underAddressSanitizer())
        QSKIP("the address sanitizer holds freed memory back on purpose");
    // Two clients each send 5000 picture requests in a row; one reads its answers, the other
    // reads none until the first has all of its own.
    constexpr int kRequests = 5000;
    constexpr qint64 kMiB = 1024 * 1024;
    BackendProgram program;
    QVERIFY(program.start(true));
    // A kept-alive request, which each Pipeline sends 5000 times.
    const QByteArray request = "GET /images/pictures/article-1.jpg HTTP/1.1\r\nHost: x\r\n\r\n";
    QVERIFY(rawExchange("GET /images/pictures/article-1.jpg HTTP/1.1\r\nConnection: close\r\n\r\n", program.port())
                .startsWith("HTTP/1.1 200"));  // drawn once before the count starts
    const qint64 before = program.residentBytes();
    QVERIFY(before > 0);

    Pipeline reader(program.port(), request, kRequests, true);
    Pipeline stalled(program.port(), request, kRequests, false);
    // Only the reader's answers are awaited; the stalled client reads nothing meanwhile.
    QTRY_COMPARE_WITH_TIMEOUT(reader.answers(), kRequests, 60000);
    // Without a bound the stalled client's answers would all wait in the program (some 120 MB).
    const qint64 growth = program.residentBytes() - before;
    // Logs the growth on every run, pass or fail.
    qInfo("the program grew by %lld KB while one client did not read", growth / 1024);
    QVERIFY2(growth < 32 * kMiB, qPrintable(QString("grew by %1 MB").arg(growth / kMiB)));

    // Reading again, the stalled client gets every answer.
    stalled.startReading();
    QTRY_COMPARE_WITH_TIMEOUT(stalled.answers(), kRequests, 60000);
    // Every answer to both clients must be a 200.
    QCOMPARE(reader.failures() + stalled.failures(), 0);
}

void tst_Backend::largePostDoesNotHoldOthersBack_data()
{
    QTest::addColumn<QByteArray>("head");       // without its length and the empty line
    QTest::addColumn<QByteArray>("bodyStart");
    QTest::addColumn<QByteArray>("filler");     // the rest of the body, over and over
    QTest::addColumn<qint64>("bodyBytes");

    // TOKEN is replaced in the test by a real token, so the upload route accepts the request.
    const QByteArray upload = "POST /appservice/user/v1/update/TOKEN HTTP/1.1\r\n"
                              "Content-Type: multipart/form-data; boundary=--------\r\n";
    // 24 MiB is 25165824 bytes. For the form, each "a+b&" adds a field and a space to decode.
    constexpr qint64 k24MiB = 24 * 1024 * 1024;
    // Spaces written as "+" and many fields: the slowest kind of form to decode.
    QTest::newRow("24 MB feedback form") << QByteArray("POST /appservice/suggestion/v1/add HTTP/1.1\r\n"
                                                       "Content-Type: application/x-www-form-urlencoded\r\n")
                                         << QByteArray("userId=1&content=") << QByteArray("a+b&") << k24MiB;
    QTest::newRow("24 MB upload") << upload
                                  << QByteArray("\r\n----------\r\nContent-Disposition: form-data; "
                                                "name=\"picture\"; filename=\"a.jpg\"\r\n\r\n")
                                  << QByteArray("a") << k24MiB;
    // As many pixels as the app's image reader takes: slow to decode, though small to send.
    const QByteArray picture = avatarBody(pngOf(QSize(5790, 5790)));
    // The length is the whole picture body, so bodyStart carries all of it and none of the filler
    // is sent.
    QTest::newRow("avatar of the most pixels") << upload << picture << QByteArray("a") << qint64(picture.size());
}

void tst_Backend::largePostDoesNotHoldOthersBack()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, bodyStart);
    QFETCH(QByteArray, filler);
    QFETCH(qint64, bodyBytes);
    // Real time, the program on its own: version requests one after another while the post
    // goes in beside them, until it is answered.
    BackendProgram program;
    QVERIFY(program.start(true));
    // Replaces TOKEN in this row's copy of the head only.
    head.replace("TOKEN", signInDemoOn(program.port()).toLatin1());

    // The head declares the full length and carries the start of the body; the rest is streamed
    // from the filler.
    Upload post(program.port(), head + lengthHeader(bodyBytes) + "\r\n" + bodyStart, bodyBytes - bodyStart.size(),
                filler);
    qint64 slowest = 0;
    int versions = 0;
    // Version requests go one after another until the post is sent and its answer head is in, with
    // 10000 requests as an upper bound.
    while (!(post.isDone() && post.answer().contains("\r\n\r\n")) && versions < 10000) {
        QElapsedTimer clock;
        clock.start();
        const QByteArray answer = rawExchange(kVersionRequest, program.port());
        QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.constData());
        // The slowest round trip so far, in milliseconds.
        slowest = qMax(slowest, clock.elapsed());
        ++versions;
    }
    // Any status will do; the post only has to be answered.
    QVERIFY2(post.answer().startsWith("HTTP/1.1"), post.answer().constData());
    // Half a second is the bound for any single version request.
    QVERIFY2(slowest < 500, qPrintable(QString("a version request waited %1 ms (%2 sent, %3 bytes of the post left)")
                                           .arg(slowest)
                                           .arg(versions)
                                           .arg(post.bytesLeft())));
}

void tst_Backend::avatarThumbnailsDoNotHoldOthersBack()
{
    // Real time, the program on its own: four clients ask for the share thumbnail of an avatar
    // of many pixels while version requests go one after another beside them.
    BackendProgram program;
    QVERIFY(program.start(true));
    const QString token = signInDemoOn(program.port());
    // So many pixels make the thumbnail slow to draw.
    const QByteArray upload = avatarBody(pngOf(QSize(5600, 5600)));
    const QByteArray uploaded = rawExchange("POST /appservice/user/v1/update/" + token.toLatin1() + " HTTP/1.1\r\n"
                                            "Content-Type: multipart/form-data; boundary=--------\r\n"
                                            "Connection: close\r\n" + lengthHeader(upload.size()) + "\r\n" + upload,
                                            program.port());
    // The icon path comes from the JSON body of the upload's answer.
    const QString icon = QJsonDocument::fromJson(uploaded.mid(uploaded.indexOf("\r\n\r\n") + 4))
                             .object().value("data").toObject().value("userIcon").toString();
    QVERIFY2(!icon.isEmpty(), uploaded.constData());

    // A kept-alive request for the 80x80 thumbnail; each of the four Pipelines sends it five
    // times.
    const QByteArray thumbnail = "GET /images/" + icon.toLatin1() + "_80x80.jpg HTTP/1.1\r\nHost: x\r\n\r\n";
    constexpr int kEach = 5;
    std::vector<std::unique_ptr<Pipeline>> askers;
    for (int i = 0; i < 4; ++i)
        askers.push_back(std::make_unique<Pipeline>(program.port(), thumbnail, kEach, true));
    const auto allAnswered = [&askers] {
        return std::all_of(askers.begin(), askers.end(), [](const auto& p) { return p->answers() == kEach; });
    };
    qint64 slowest = 0;
    int versions = 0;
    while (!allAnswered() && versions < 10000) {
        QElapsedTimer clock;
        clock.start();
        const QByteArray answer = rawExchange(kVersionRequest, program.port());
        QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.constData());
        slowest = qMax(slowest, clock.elapsed());
        ++versions;
    }
    // The loop may stop at its bound, so the answers are awaited once more.
    QTRY_VERIFY_WITH_TIMEOUT(allAnswered(), 30000);
    for (const auto& asker : askers)
        QCOMPARE(asker->failures(), 0);
    QVERIFY2(slowest < 500, qPrintable(QString("a version request waited %1 ms (%2 sent)").arg(slowest).arg(versions)));

    // After all that, the thumbnail is still a valid 80x80 JPEG.
    const QByteArray answer = rawExchange("GET /images/" + icon.toLatin1() + "_80x80.jpg HTTP/1.1\r\n"
                                          "Connection: close\r\n\r\n", program.port());
    QVERIFY(answer.startsWith("HTTP/1.1 200"));
    QCOMPARE(QImage::fromData(answer.mid(answer.indexOf("\r\n\r\n") + 4), "JPEG").size(), QSize(80, 80));
}

void tst_Backend::closesSlowAndIdleConnections_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("answer");  // the start of what comes back before the close

    // Connecting and sending nothing gets no answer at all, only a close.
    QTest::newRow("connected, nothing sent") << QByteArray() << QByteArray();
    // A kept-alive request is answered, then the idle time-out closes the connection.
    QTest::newRow("idle after an answer") << QByteArray("GET /appservice/app/getVersion?appId=a&device=ios HTTP/1.1\r\n\r\n")
                                          << QByteArray("HTTP/1.1 200");
    // A head without its blank line gets 408 after the request time-out.
    QTest::newRow("head never ends") << QByteArray("GET /appservice/app/getVersion HTTP/1.1\r\nHost: x\r\n")
                                     << QByteArray("HTTP/1.1 408");
    // Only 8 of the declared 20 body bytes, then silence.
    QTest::newRow("body never ends") << QByteArray("POST /appservice/suggestion/v1/add HTTP/1.1\r\n"
                                                   "Content-Length: 20\r\n\r\ncontent=")
                                     << QByteArray("HTTP/1.1 408");
}

void tst_Backend::closesSlowAndIdleConnections()
{
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, answer);

    Server::Options options;
    options.limits.requestTimeoutMs = 300;
    options.limits.idleTimeoutMs = 300;
    restartServer(options);
    QElapsedTimer clock;
    clock.start();
    const QByteArray received = rawExchange(sent);
    // Well under rawExchange's own 10 s, so the server, not the helper, ended the connection.
    QVERIFY2(clock.elapsed() < 5000, "the connection was held open");
    QVERIFY2(received.startsWith(answer), received.constData());
    if (answer.isEmpty())
        QVERIFY(received.isEmpty());
    // The partial feedback body never reached the route.
    QVERIFY(m_server->requestsTo("suggestion/v1/add").isEmpty());
}

void tst_Backend::slowHeadIsClosedWhileStillTrickling()
{
    Server::Options options;
    options.limits.requestTimeoutMs = 400;
    restartServer(options);
    QTcpSocket socket;
    QByteArray received;
    connect(&socket, &QTcpSocket::readyRead, &socket, [&] { received += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, m_server->port());
    QVERIFY(socket.waitForConnected(5000));
    socket.write("GET /appservice/app/getVersion HTTP/1.1\r\n");
    // A header line every 50 ms: the request never completes, though bytes keep coming.
    QTimer trickle;
    // Bytes keep arriving, so a time-out counted from the last byte would never end this
    // connection; only a limit on the whole head can.
    connect(&trickle, &QTimer::timeout, &socket, [&] { socket.write("X-Slow: 1\r\n"); });
    trickle.start(50);
    QElapsedTimer clock;
    clock.start();
    QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 5000);
    // Closed no sooner than 300 ms, near the 400 ms limit.
    QVERIFY(clock.elapsed() >= 300);
    QVERIFY2(received.startsWith("HTTP/1.1 408"), received.constData());
}

void tst_Backend::turnsAwayConnectionsPastTheLimit()
{
    Server::Options options;
    // Five connections fill the server.
    options.maxConnections = 5;
    restartServer(options);
    // Five kept-alive connections, each answered once and then idle.
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < 5; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, m_server->port());
        socket->write("GET /appservice/app/getVersion?appId=a&device=ios HTTP/1.1\r\n\r\n");
        held.push_back(std::move(socket));
    }
    // peek leaves the answer unread; each connection has been served and is kept open.
    for (auto& socket : held)
        QTRY_VERIFY(socket->bytesAvailable() > 0 && socket->peek(12) == "HTTP/1.1 200");

    QElapsedTimer clock;
    clock.start();
    const QByteArray refused = rawExchange(kVersionRequest);
    // The sixth connection is answered with 503, and within 3 s.
    QVERIFY2(refused.startsWith("HTTP/1.1 503"), refused.constData());
    QVERIFY(clock.elapsed() < 3000);

    // One place frees up: the next client is served.
    held.front()->disconnectFromHost();
    // Polled until the server has seen the close and freed the place.
    QTRY_VERIFY(rawExchange(kVersionRequest).startsWith("HTTP/1.1 200"));
}

void tst_Backend::holdsAtTheDescriptorLimit()
{
    // The program under a limit of 256 descriptors while 300 clients connect and stay idle.
    BackendProgram program;
    QVERIFY(program.start(false, [] {
        // Runs in the child after fork: only the soft limit is lowered to 256, and the hard limit
        // stays.
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = 256;
        setrlimit(RLIMIT_NOFILE, &limit);
    }));
    const quint16 port = program.port();

    std::vector<std::unique_ptr<QTcpSocket>> idle;
    // 300 connections, more than 256 descriptors can hold.
    for (int i = 0; i < 300; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(QHostAddress::LocalHost, port);
    }
    // Waits until every attempt has either connected or failed.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(idle.begin(), idle.end(), [](const auto& s) {
                                 return s->state() != QAbstractSocket::ConnectingState
                                        && s->state() != QAbstractSocket::HostLookupState;
                             }),
                             10000);

    // While full, a new client is turned away at once rather than left waiting.
    QTcpSocket late;
    QByteArray lateAnswer;
    connect(&late, &QTcpSocket::readyRead, &late, [&] { lateAnswer += late.readAll(); });
    late.connectToHost(QHostAddress::LocalHost, port);
    late.write(kVersionRequest);
    QTRY_COMPARE_WITH_TIMEOUT(late.state(), QAbstractSocket::UnconnectedState, 5000);
    // Either a plain close or a 503 is accepted.
    QVERIFY2(lateAnswer.isEmpty() || lateAnswer.startsWith("HTTP/1.1 503"), lateAnswer.constData());

    // All close at once; then the server serves again.
    idle.clear();
    // Each try opens a new connection and reads for up to about 2 s, in steps of 100 ms.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            socket.write(kVersionRequest);
            QByteArray answer;
            for (int i = 0; i < 20 && socket.state() != QAbstractSocket::UnconnectedState; ++i) {
                socket.waitForReadyRead(100);
                answer += socket.readAll();
            }
            return answer.startsWith("HTTP/1.1 200");
        }(),
        10000);

    const QByteArray errors = program.stop();
    // Neither undefined-behaviour nor address sanitizer reports may appear.
    QVERIFY2(!errors.contains("runtime error") && !errors.contains("AddressSanitizer"), errors.constData());
}

void tst_Backend::answersBareLineFeeds()
{
    // Lines end with a bare LF, which the server must accept.
    const QByteArray answer = rawExchange("GET /appservice/app/getVersion?appId=a&device=ios HTTP/1.1\n"
                                          "Host: x\nConnection: close\n\n");
    QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.constData());
    QVERIFY(answer.contains("\"appVersion\""));
}

void tst_Backend::versionRecordIsConfigurable()
{
    // appId and device in the form the version route takes.
    const QString url = m_server->baseUrl() + "appservice/app/getVersion?appId=com.Halvern.kq&device=ios";
    Reply reply = get(url);
    // The default record's status is a number.
    QCOMPARE(reply.json.value("status").toInt(), 1);
    QCOMPARE(reply.data().value("appVersion").toString(), "1.0.0");
    QCOMPARE(reply.data().value("forceUpdate").toInt(-1), 0);
    QVERIFY(!reply.data().value("appInfo").toString().isEmpty());

    // The second argument sets the status; given as the string "1", it comes back as a string.
    m_server->setVersionRecord({{"appVersion", "1.0.1"}, {"forceUpdate", 1}, {"appInfo", "请更新"}}, "1");
    reply = get(url);
    QCOMPARE(reply.json.value("status").toString(), "1");
    QCOMPARE(reply.data().value("appVersion").toString(), "1.0.1");
    QCOMPARE(reply.data().value("forceUpdate").toInt(), 1);
    QCOMPARE(reply.data().value("appInfo").toString(), "请更新");
}

// QTEST_MAIN provides main, and the moc include builds the Q_OBJECT parts of tst_Backend, which is
// declared in this .cpp.
QTEST_MAIN(tst_Backend)
#include "tst_backend.moc"
