/*
 * Serves canned bytes for each request path over plain TCP or TLS on the loopback address. Each
 * constructor picks the listener, connects its pendingConnectionAvailable to onConnection and
 * starts listening, so port() and url() work at once. onConnection tracks each new socket and
 * hooks its readyRead to onReadable. onReadable buffers the socket's bytes in m_pending until the
 * blank line that ends the request head, reads the path, counts it, and writes the route that
 * route() or trickle() set for it, or a 404. Routes are looked up when the request arrives, so
 * they must be set before the client asks.
 */
#include "http_test_server.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QTimer>

namespace venbrook::test {

HttpTestServer::HttpTestServer() : m_server(std::make_unique<QTcpServer>())
{
    // Emitted once a connection is ready to use: for TLS, after the handshake.
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this,
            &HttpTestServer::onConnection);
    // With no port given, listen() takes any free port; port() reads back the one chosen.
    m_server->listen(QHostAddress::LocalHost);
}

HttpTestServer::HttpTestServer(const QSslConfiguration &tls)
{
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(tls);
    m_server = std::move(server);
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this,
            &HttpTestServer::onConnection);
    m_server->listen(QHostAddress::LocalHost);
}

QSslConfiguration HttpTestServer::selfSignedTls(const QString &folder)
{
    const QString keyFile = QDir(folder).filePath(QStringLiteral("key.pem"));
    const QString certFile = QDir(folder).filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                   "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                   "subjectAltName=IP:127.0.0.1", "-keyout", keyFile, "-out", certFile});
    // Waits up to 30 seconds; a timeout or a nonzero exit gives the empty configuration.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        return {};
    QFile key(keyFile);
    QFile cert(certFile);
    if (!key.open(QIODevice::ReadOnly) || !cert.open(QIODevice::ReadOnly))
        return {};
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(&cert, QSsl::Pem));
    // Read as an EC key to match the -newkey ec that openssl was given.
    tls.setPrivateKey(QSslKey(&key, QSsl::Ec, QSsl::Pem));
    return tls;
}

QUrl HttpTestServer::url(const QString &path) const
{
    const bool tls = qobject_cast<const QSslServer *>(m_server.get()) != nullptr;
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                    .arg(tls ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(port())
                    .arg(path));
}

void HttpTestServer::route(const QByteArray &path, const QByteArray &raw, bool stallAfter)
{
    // Inserting replaces any earlier route for the same path.
    m_routes.insert(path, Route{raw, stallAfter});
}

void HttpTestServer::trickle(const QByteArray &path, const QByteArray &head,
                             std::chrono::milliseconds every)
{
    // stallAfter is set so the connection stays open for the timer that onReadable starts.
    m_routes.insert(path, Route{head, true, every});
}

int HttpTestServer::openConnections() const
{
    int n = 0;
    // A QPointer turns null once deleteLater has run after a disconnect, so both null and state
    // are checked.
    for (const QPointer<QTcpSocket> &s : m_sockets)
        n += (s && s->state() == QAbstractSocket::ConnectedState) ? 1 : 0;
    return n;
}

QByteArray HttpTestServer::response(int status, const QByteArray &reason, const QByteArray &headers,
                                    const QByteArray &body, bool length)
{
    // Each header line in headers must already end in "\r\n".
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
    // Drains the whole queue, since one signal can stand for several pending connections.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        m_sockets.append(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void HttpTestServer::onReadable(QTcpSocket *socket)
{
    // Bytes are kept per socket because a request head may arrive over several readyRead signals.
    QByteArray &pending = m_pending[socket];
    pending += socket->readAll();
    // What is not an HTTP request at all (a TLS handshake sent to this plain
    // server) gets the plain refusal real servers give it.
    if (!pending.isEmpty() && !(pending.front() >= 'A' && pending.front() <= 'Z')) {
        m_pending.remove(socket);
        socket->write(response(400, "Bad Request", {}, "not an HTTP request"));
        socket->disconnectFromHost();
        return;
    }
    // Waits for the whole head; the body, if any, is never read.
    const qsizetype headEnd = pending.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    // "GET /path HTTP/1.1"
    const QList<QByteArray> requestLine = pending.left(pending.indexOf("\r\n")).split(' ');
    // A request line with no second field yields an empty path, which normally meets no route and
    // gets the 404.
    const QByteArray path = requestLine.value(1);
    m_pending.remove(socket);
    ++m_requests[path];
    m_paths.append(path);

    // An unknown path gets a 404 that closes the connection, since the default Route has
    // stallAfter false.
    const Route route = m_routes.value(path, Route{response(404, "Not Found", {}, "no such page")});
    // An empty raw with stallAfter is a server that accepts the connection and never answers.
    if (!route.raw.isEmpty())
        socket->write(route.raw);
    if (route.trickleEvery.count() > 0) {
        // The timer is a child of the socket, so it stops and is freed when the socket is deleted
        // after disconnecting.
        auto *timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [socket] { socket->write("x"); });
        timer->start(route.trickleEvery);
    }
    // Qt's disconnectFromHost waits until the written bytes are sent before it closes.
    if (!route.stallAfter)
        socket->disconnectFromHost();
}

} // namespace venbrook::test
