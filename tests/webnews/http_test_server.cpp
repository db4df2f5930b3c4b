#include "http_test_server.h"

namespace venbrook::test {

HttpTestServer::HttpTestServer()
{
    connect(&m_server, &QTcpServer::newConnection, this, &HttpTestServer::onConnection);
    m_server.listen(QHostAddress::LocalHost);
}

QUrl HttpTestServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

void HttpTestServer::route(const QByteArray &path, const QByteArray &raw, bool stallAfter)
{
    m_routes.insert(path, Route{raw, stallAfter});
}

int HttpTestServer::openConnections() const
{
    int n = 0;
    for (const QPointer<QTcpSocket> &s : m_sockets)
        n += (s && s->state() == QAbstractSocket::ConnectedState) ? 1 : 0;
    return n;
}

QByteArray HttpTestServer::response(int status, const QByteArray &reason, const QByteArray &headers,
                                    const QByteArray &body, bool length)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n" + headers;
    if (length)
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    return out + body;
}

QByteArray HttpTestServer::page(const QByteArray &body, const QByteArray &contentType)
{
    return response(200, "OK", "Content-Type: " + contentType + "\r\n", body);
}

void HttpTestServer::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        m_sockets.append(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void HttpTestServer::onReadable(QTcpSocket *socket)
{
    QByteArray &pending = m_pending[socket];
    pending += socket->readAll();
    const qsizetype headEnd = pending.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    // "GET /path HTTP/1.1"
    const QList<QByteArray> requestLine = pending.left(pending.indexOf("\r\n")).split(' ');
    const QByteArray path = requestLine.value(1);
    m_pending.remove(socket);
    ++m_requests[path];

    const Route route = m_routes.value(path, Route{response(404, "Not Found", {}, "no such page")});
    if (!route.raw.isEmpty())
        socket->write(route.raw);
    if (!route.stallAfter)
        socket->disconnectFromHost();
}

} // namespace venbrook::test
