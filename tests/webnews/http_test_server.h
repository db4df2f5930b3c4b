#pragma once
// A hand-driven HTTP server on 127.0.0.1 for the news tests: each path answers
// with raw bytes the test wrote, so every status, header, stall and size is
// under the test's control.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <chrono>
#include <memory>

// Qt's Schannel backend, Windows' only one here, takes a server's key from no
// file (PEM or PKCS#12 alike), so a test cannot serve TLS there.
#ifdef Q_OS_WIN
#define VENBROOK_SKIP_WITHOUT_TLS_SERVER()                                                         \
    QSKIP("Qt's Schannel backend on Windows takes a server's key from no file, so no local "       \
          "TLS server can be made for the test")
#else
#define VENBROOK_SKIP_WITHOUT_TLS_SERVER()
#endif

namespace venbrook::test {

class HttpTestServer : public QObject
{
    Q_OBJECT
public:
    HttpTestServer();
    // The same over TLS, with tls's certificate and key: https addresses.
    explicit HttpTestServer(const QSslConfiguration &tls);

    // A certificate for 127.0.0.1, made by openssl in folder, and its key,
    // as a server's TLS set-up; null when openssl could not make one.
    static QSslConfiguration selfSignedTls(const QString &folder);

    QUrl url(const QString &path) const;
    quint16 port() const { return m_server->serverPort(); }

    // Anything but an HTTP request (a TLS handshake, say) is answered "400
    // Bad Request" in plain HTTP, as real servers answer it.
    //
    // Answers path with raw bytes, then closes the connection, or keeps it
    // open and silent when stallAfter is set. An empty answer with stallAfter
    // is a server that accepts and never answers.
    void route(const QByteArray &path, const QByteArray &raw, bool stallAfter = false);
    // Answers path with head, then one more byte every interval, for ever.
    void trickle(const QByteArray &path, const QByteArray &head, std::chrono::milliseconds every);

    // Requests seen for path so far.
    int requests(const QByteArray &path) const { return m_requests.value(path); }
    // The paths of every request seen so far, in the order they came.
    QList<QByteArray> requestedPaths() const { return m_paths; }
    // Connections the server still holds open.
    int openConnections() const;

    // A complete HTTP/1.1 response with Content-Length (unless length is false)
    // and "Connection: close".
    static QByteArray response(int status, const QByteArray &reason, const QByteArray &headers,
                               const QByteArray &body, bool length = true);
    static QByteArray page(const QByteArray &body, const QByteArray &contentType = "text/html");

private:
    struct Route
    {
        QByteArray raw;
        bool stallAfter = false;
        std::chrono::milliseconds trickleEvery{0};
    };

    void onConnection();
    void onReadable(QTcpSocket *socket);

    std::unique_ptr<QTcpServer> m_server;
    QHash<QByteArray, Route> m_routes;
    QHash<QByteArray, int> m_requests;
    QList<QByteArray> m_paths;
    QHash<QTcpSocket *, QByteArray> m_pending;
    QList<QPointer<QTcpSocket>> m_sockets;
};

} // namespace venbrook::test
