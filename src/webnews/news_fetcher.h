#pragma once
// Fetching the news page: one plain GET, asynchronous, with bounds on waiting,
// redirects and size, so nothing a server does can hang or swamp the program.

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QTimer>
#include <QUrl>

#include <chrono>

class QNetworkReply;

namespace venbrook {

// The news address the user typed or stored, read strictly: an http or https
// address with a host, else an invalid QUrl. Text without a scheme, such as
// "example.org/news", is taken as an https address.
QUrl newsUrlFromText(const QString &typed);

// Whether typed names its scheme ("http://...", "https://..."), as opposed to
// an address such as "example.org/news" that leaves it to the program.
bool newsTextHasScheme(const QString &typed);

class NewsFetcher : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kStallTimeout{15000};
    // However steadily a server trickles, a fetch ends by then.
    static constexpr std::chrono::milliseconds kTotalDeadline{60000};
    static constexpr int kMaxRedirects = 5;
    static constexpr qint64 kMaxBodyBytes = 10 * 1024 * 1024;

    explicit NewsFetcher(QObject *parent = nullptr);
    ~NewsFetcher() override;

    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url) { m_url = url; }

    // How long the server may send nothing before the fetch fails.
    std::chrono::milliseconds stallTimeout() const { return m_stallTimeout; }
    void setStallTimeout(std::chrono::milliseconds timeout) { m_stallTimeout = timeout; }
    // How long a whole fetch may take, redirects included.
    std::chrono::milliseconds totalDeadline() const { return m_totalDeadline; }
    void setTotalDeadline(std::chrono::milliseconds deadline) { m_totalDeadline = deadline; }

    // Authorities trusted for https besides the system's (a test's own server).
    void addCaCertificates(const QList<QSslCertificate> &certificates);

    bool isRunning() const { return !m_reply.isNull(); }

    // Whether an https address is tried again over plain http when https
    // fails to connect or to agree on TLS: only for an address whose scheme
    // the user left to the program, never for one typed with https://.
    enum class HttpFallback { No, WhenHttpsFails };

    // Starts a fetch of url(); false (and nothing happens) while one runs or
    // when url() is not a valid address. Ends later with exactly one of
    // finished() or failed().
    bool start() { return start(m_url); }
    // The same for another address, once; url() stays as it is.
    bool start(const QUrl &url, HttpFallback fallback = HttpFallback::No);
    // The address the last page came from: the one started, or its plain
    // http twin when the fetch fell back to that.
    QUrl fetchedUrl() const { return m_current; }
    // Drops a running fetch; neither finished() nor failed() follows.
    void cancel();

signals:
    // The page's bytes as they came, and the Content-Type the server named.
    void finished(const QByteArray &body, const QByteArray &contentType);
    // reason: a short phrase ("the connection was refused").
    void failed(const QString &reason);

private:
    void onMetaDataChanged();
    void onReadyRead();
    void onFinished();
    void onStalled();
    void onDeadline();
    void request(const QUrl &url);
    // Starts the plain http try after https failed for reason, when allowed.
    bool fellBackToHttp(const QString &reason);
    QNetworkReply *takeReply();
    void fail(const QString &reason);
    bool appendBody();

    QNetworkAccessManager *m_manager; // a child, so its replies end with this object
    QPointer<QNetworkReply> m_reply;
    QUrl m_url;
    QUrl m_current; // the address being fetched now, or fetched last
    HttpFallback m_fallback = HttpFallback::No;
    QString m_httpsFailure;  // why https failed, while plain http is tried
    bool m_answered = false; // the server has sent its headers
    QByteArray m_body;
    quint64 m_fetchNumber = 0;
    QTimer m_stallTimer;
    QTimer m_deadlineTimer;
    std::chrono::milliseconds m_stallTimeout = kStallTimeout;
    std::chrono::milliseconds m_totalDeadline = kTotalDeadline;
    QList<QSslCertificate> m_extraCaCertificates;
};

} // namespace venbrook
