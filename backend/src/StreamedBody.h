#pragma once

#include <QObject>

#include <functional>

class QTcpSocket;

namespace backend {

// A JSON body of a given size, {"status":1,"msg":"xxx..."}, written to a socket a piece at a
// time as the socket drains: a reply of any size costs the server next to no memory. Calls
// `done` once the last byte is queued; stops if the socket closes first.
class StreamedBody : public QObject
{
    Q_OBJECT
public:
    StreamedBody(QTcpSocket* socket, qint64 bytes, std::function<void()> done, QObject* parent);

private:
    void writeMore();
    QByteArray piece(qint64 offset, qint64 length) const;

    QTcpSocket* m_socket;
    qint64 m_bytes;
    qint64 m_written = 0;
    std::function<void()> m_done;
};

} // namespace backend
