#include "Server.h"

#include "AccountHandlers.h"
#include "AppHandlers.h"
#include "BackendLog.h"
#include "CatalogueHandlers.h"
#include "DemoContent.h"
#include "FavouriteHandlers.h"
#include "HttpConnection.h"
#include "ProfileHandlers.h"
#include "ResourceHandlers.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/resource.h>

namespace backend {

namespace {

// Clients being answered 503 at once; past that, further ones are closed without an answer.
constexpr int kMaxRefusing = 32;
// Descriptors kept for the store, the listening socket, refused clients and the rest of the
// process, so that accepting never runs the process out of them.
constexpr int kReservedDescriptors = 64 + kMaxRefusing;
constexpr int kAcceptRetryMs = 100;

int connectionsWithinDescriptorLimit(int wanted)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return wanted;
    const rlim_t room = limit.rlim_cur > rlim_t(kReservedDescriptors) ? limit.rlim_cur - kReservedDescriptors : 1;
    return int(qMin(rlim_t(wanted), room));
}

} // namespace

Server::Server(Options options, QObject* parent)
    : QObject(parent)
    , m_store(std::make_unique<Store>(options.databasePath))
    , m_accounts(std::make_unique<AccountHandlers>(*m_store))
    , m_profiles(std::make_unique<ProfileHandlers>(*m_store))
    , m_catalogue(std::make_unique<CatalogueHandlers>(*m_store, m_urls))
    , m_favourites(std::make_unique<FavouriteHandlers>(*m_store, m_urls))
    , m_app(std::make_unique<AppHandlers>(*m_store))
    , m_resources(std::make_unique<ResourceHandlers>(*m_store))
    , m_tcpServer(new QTcpServer(this))
    , m_recording(options.recordRequests)
    , m_record(options.recordMaxRequests, options.recordMaxBodyBytes)
    , m_limits(options.limits)
    , m_bodyBudget(options.bodyBudgetBytes)
    , m_maxConnections(connectionsWithinDescriptorLimit(qMax(1, options.maxConnections)))
{
    qRegisterMetaType<backend::RecordedRequest>();
    DemoContent::seedCities(*m_store);
    if (options.demoContent)
        DemoContent::seed(*m_store);
    m_accounts->addRoutes(m_router);
    m_profiles->addRoutes(m_router);
    m_catalogue->addRoutes(m_router);
    m_favourites->addRoutes(m_router);
    m_app->addRoutes(m_router);
    m_resources->addRoutes(m_router);

    m_tcpServer->setListenBacklogSize(256);
    connect(m_tcpServer, &QTcpServer::newConnection, this, &Server::acceptConnections);
    connect(m_tcpServer, &QTcpServer::acceptError, this, &Server::acceptFailed);
}

Server::~Server()
{
    // Connections go first: they may hold answers that would reach into the handlers.
    const QList<HttpConnection*> connections = findChildren<HttpConnection*>();
    qDeleteAll(connections);
}

bool Server::listen(quint16 port)
{
    if (!m_tcpServer->listen(QHostAddress::LocalHost, port))
        return false;
    m_urls.setPort(m_tcpServer->serverPort());
    return true;
}

quint16 Server::port() const { return m_urls.port(); }
QString Server::baseUrl() const { return m_urls.baseUrl(); }
QString Server::userBaseUrl() const { return m_urls.userBaseUrl(); }
QString Server::imageBaseUrl() const { return m_urls.imageBaseUrl(); }
QString Server::kefuUrl() const { return m_urls.kefuUrl(); }
Store& Server::store() { return *m_store; }

QList<RecordedRequest> Server::requests() const
{
    return m_record.all();
}

QList<RecordedRequest> Server::requestsTo(const QString& pathSuffix) const
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest& request : m_record.all()) {
        if (request.path.endsWith(pathSuffix))
            matching.append(request);
    }
    return matching;
}

void Server::clearRequests()
{
    m_record.clear();
}

void Server::setFault(const QString& pathSuffix, const Fault& fault)
{
    for (auto& entry : m_faults) {
        if (entry.first == pathSuffix) {
            entry.second = fault;
            return;
        }
    }
    m_faults.append({pathSuffix, fault});
}

void Server::clearFaults()
{
    m_faults.clear();
}

void Server::setVersionRecord(const QVariantMap& data, const QVariant& status)
{
    m_app->setVersionRecord(data, status);
}

QString Server::lastSmsCode(const QString& phone) const
{
    const std::optional<SmsCodeRecord> code = m_store->smsCode(phone);
    return code ? code->code : QString();
}

void Server::acceptConnections()
{
    while (QTcpSocket* socket = m_tcpServer->nextPendingConnection()) {
        if (m_served >= m_maxConnections && m_refusing >= kMaxRefusing) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* connection = new HttpConnection(socket, m_limits, m_bodyBudget, this);
        connect(connection, &HttpConnection::closed, this, &Server::connectionClosed);
        if (m_served >= m_maxConnections) {
            ++m_refusing;
            connection->refuse();
            continue;
        }
        ++m_served;
        connect(connection, &HttpConnection::requestReady, this, &Server::handle);
    }
}

void Server::acceptFailed(QAbstractSocket::SocketError error)
{
    // Out of descriptors (other files of the process, or connections accepted elsewhere): the
    // listening socket has stopped accepting; try again shortly rather than never or at once.
    qCWarning(lcBackend) << "cannot accept a connection:" << error;
    QTimer::singleShot(kAcceptRetryMs, m_tcpServer, &QTcpServer::resumeAccepting);
}

void Server::connectionClosed(HttpConnection* connection)
{
    --(connection->isRefused() ? m_refusing : m_served);
    connection->deleteLater();
}

void Server::handle(HttpConnection* connection, const RecordedRequest& request)
{
    if (m_recording)
        m_record.append(request);
    emit requestReceived(request);

    const std::optional<Fault> fault = takeFault(request.path);
    if (fault && fault->noAnswer)
        return;  // the connection stays open, unanswered, until the client gives up
    const int delay = fault ? qMax(0, fault->delayMs) : 0;
    // Always from the event loop, so that no answer is written inside the read that brought it.
    QTimer::singleShot(delay, connection, [this, connection, request, fault] {
        send(connection, answer(request, fault), fault);
    });
}

void Server::send(HttpConnection* connection, const HttpResponse& response, const std::optional<Fault>& fault)
{
    if (response.later)
        answerLater(connection, response.later, fault);
    else if (fault && fault->streamedBodyBytes > 0)
        connection->respondStreamed(response, fault->streamedBodyBytes, !fault->streamedWithoutLength);
    else if (fault && (fault->cutMidBody || fault->stallMidBody))
        connection->respondCut(response, fault->cutMidBody);
    else
        connection->respond(response);
}

void Server::answerLater(HttpConnection* connection, std::shared_ptr<const LaterAnswer> later,
                         const std::optional<Fault>& fault)
{
    // The connection goes before the server and its handlers do, so a connection still there
    // when the work is done means that `then` may still use them.
    QPointer<HttpConnection> target(connection);
    m_workers.start([this, later = std::move(later), target, fault] {
        QVariant result = later->work();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, later, target, fault, result = std::move(result)] {
                if (target)
                    send(target, later->then(result), fault);
            },
            Qt::QueuedConnection);
    });
}

std::optional<Fault> Server::takeFault(const QString& path)
{
    qsizetype best = -1;
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        if (path.endsWith(m_faults[i].first)
            && (best < 0 || m_faults[i].first.size() > m_faults[best].first.size()))
            best = i;
    }
    if (best < 0)
        return std::nullopt;
    const Fault fault = m_faults[best].second;
    if (fault.times > 0) {
        if (fault.times == 1)
            m_faults.removeAt(best);
        else
            --m_faults[best].second.times;
    }
    return fault;
}

HttpResponse Server::answer(const RecordedRequest& received, const std::optional<Fault>& fault) const
{
    // A form is decoded once, however many fields the handler reads; only while it answers, so
    // that the record keeps no decoded copy.
    RecordedRequest request = received;
    request.readForm();
    if (!fault)
        return m_router.dispatch(request);
    HttpResponse response;
    if (!fault->body.isEmpty() || fault->streamedBodyBytes > 0) {
        // A streamed body is written by the connection after this head.
        response = HttpResponse::bytes(fault->body, "application/json; charset=utf-8");
    } else if (fault->malformedBody) {
        response = HttpResponse::bytes(R"({"status":)", "application/json; charset=utf-8");
    } else {
        response = m_router.dispatch(request);
        if (fault->httpStatus == 200)
            return response;
        if (const std::shared_ptr<const LaterAnswer> later = response.later) {
            // The status is that of the answer the work ends in.
            const int status = fault->httpStatus;
            return HttpResponse::afterWork(later->work, [later, status](const QVariant& result) {
                HttpResponse done = later->then(result);
                done.status = status;
                return done;
            });
        }
    }
    response.status = fault->httpStatus;
    return response;
}

} // namespace backend
