#pragma once

#include "BodyBudget.h"
#include "ConnectionLimits.h"
#include "Fault.h"
#include "RecordedRequest.h"
#include "RequestRecord.h"
#include "Router.h"
#include "ServerUrls.h"
#include "Store.h"

#include <QAbstractSocket>
#include <QList>
#include <QObject>
#include <QPair>
#include <QThreadPool>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class QTcpServer;

namespace backend {

class AccountHandlers;
class AppHandlers;
class CatalogueHandlers;
class FavouriteHandlers;
class HttpConnection;
class ProfileHandlers;
class ResourceHandlers;

struct ServerOptions {
    QString databasePath;  // empty: a private in-memory store
    bool demoContent = true;
    // The record of requests that tests read; the program keeps one only when asked. Either
    // way it holds only the most recent requests.
    bool recordRequests = true;
    qsizetype recordMaxRequests = 1000;
    qsizetype recordMaxBodyBytes = 16 * 1024 * 1024;
    ConnectionLimits limits;
    // Connections served at once; past it new ones are turned away. Lowered to what the
    // process's descriptor limit leaves room for.
    int maxConnections = 512;
    // Bytes that request bodies may hold at once, across all connections: room for two of the
    // largest. A request past it is answered 503 before its body is read.
    qsizetype bodyBudgetBytes = 64 * 1024 * 1024;
};

// The stand-in of the brand's REST back end on loopback. It records requests before
// answering, answers each one asynchronously (never inside the read that delivered it), and
// plays the faults that tests set on a route.
class Server : public QObject
{
    Q_OBJECT
public:
    using Options = ServerOptions;

    explicit Server(Options options = {}, QObject* parent = nullptr);
    ~Server() override;

    bool listen(quint16 port = 0);  // 127.0.0.1 only
    quint16 port() const;
    QString baseUrl() const;        // "http://127.0.0.1:PORT/"
    QString userBaseUrl() const;    // "http://127.0.0.1:PORT"
    QString imageBaseUrl() const;   // "http://127.0.0.1:PORT/images/"
    QString kefuUrl() const;

    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requestsTo(const QString& pathSuffix) const;
    void clearRequests();

    // Applies to requests whose path ends with pathSuffix; the longest matching suffix wins.
    void setFault(const QString& pathSuffix, const Fault& fault);
    void clearFaults();

    void setVersionRecord(const QVariantMap& data, const QVariant& status = 1);
    QString lastSmsCode(const QString& phone) const;
    Store& store();

signals:
    void requestReceived(const backend::RecordedRequest& request);

private:
    void acceptConnections();
    void acceptFailed(QAbstractSocket::SocketError error);
    void connectionClosed(HttpConnection* connection);
    void handle(HttpConnection* connection, const RecordedRequest& request);
    std::optional<Fault> takeFault(const QString& path);
    HttpResponse answer(const RecordedRequest& request, const std::optional<Fault>& fault) const;
    void send(HttpConnection* connection, const HttpResponse& response, const std::optional<Fault>& fault);
    void answerLater(HttpConnection* connection, std::shared_ptr<const LaterAnswer> later,
                     const std::optional<Fault>& fault);

    std::unique_ptr<Store> m_store;
    ServerUrls m_urls;
    Router m_router;
    std::unique_ptr<AccountHandlers> m_accounts;
    std::unique_ptr<ProfileHandlers> m_profiles;
    std::unique_ptr<CatalogueHandlers> m_catalogue;
    std::unique_ptr<FavouriteHandlers> m_favourites;
    std::unique_ptr<AppHandlers> m_app;
    std::unique_ptr<ResourceHandlers> m_resources;
    QTcpServer* m_tcpServer;
    bool m_recording;
    RequestRecord m_record;
    ConnectionLimits m_limits;
    BodyBudget m_bodyBudget;
    int m_maxConnections;
    int m_served = 0;
    int m_refusing = 0;
    QList<QPair<QString, Fault>> m_faults;
    // Slow work of answers (decoding an uploaded picture); waited for when the server goes.
    QThreadPool m_workers;
};

} // namespace backend
