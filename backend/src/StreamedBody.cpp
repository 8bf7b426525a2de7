/*
 * Streams a JSON body of a set byte count to a socket, making each piece from its offset instead
 * of holding the whole body. The constructor ties bytesWritten to writeMore and writes the first
 * pieces itself; each drain tops the queue up again, and the done callback runs once, when the
 * last byte is queued.
 */
#include "StreamedBody.h"

#include <QTcpSocket>

namespace backend {

namespace {

constexpr qint64 kPieceBytes = 64 * 1024;
const QByteArray kOpening = R"({"status":1,"msg":")";
const QByteArray kClosing = R"("})";

} // namespace

StreamedBody::StreamedBody(QTcpSocket* socket, qint64 bytes, std::function<void()> done, QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_bytes(bytes)
    , m_done(std::move(done))
{
    connect(m_socket, &QTcpSocket::bytesWritten, this, &StreamedBody::writeMore);
    writeMore();
}

void StreamedBody::writeMore()
{
    // A couple of pieces wait in the socket at most; the next go when the client has read them.
    while (m_written < m_bytes && m_socket->bytesToWrite() < 2 * kPieceBytes) {
        // If the socket has disconnected, writing stops for good and done never runs.
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return;
        const QByteArray bytes = piece(m_written, qMin(kPieceBytes, m_bytes - m_written));
        m_socket->write(bytes);
        m_written += bytes.size();
    }
    // The callback is taken out of m_done before it is called, so a later writeMore cannot run it
    // a second time.
    if (m_written == m_bytes && m_done)
        std::exchange(m_done, {})();
}

QByteArray StreamedBody::piece(qint64 offset, qint64 length) const
{
    QByteArray bytes(length, 'x');
    for (qint64 i = offset; i < qMin(offset + length, qint64(kOpening.size())); ++i)
        bytes[i - offset] = kOpening[i];
    // With m_bytes 100 and a two-byte closing, closingStart is 98, so a piece at offset 64 of
    // length 36 gets the closing in its last two bytes.
    const qint64 closingStart = m_bytes - kClosing.size();
    for (qint64 i = qMax(offset, closingStart); i < offset + length; ++i)
        bytes[i - offset] = kClosing[i - closingStart];
    return bytes;
}

} // namespace backend
