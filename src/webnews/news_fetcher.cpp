/*
 * Fetches one page at a time with QNetworkAccessManager, gathering its body up to kMaxBodyBytes.
 * It ends with finished(body, Content-Type) or failed(reason). start sends the request and starts
 * a deadline for the whole fetch, and a stall timer, restarted on each header, redirect or data,
 * fails a fetch that goes quiet. When allowed, an https fetch that never got an answer is retried
 * once over plain http within the time left, and a failure then gives both reasons. takeReply
 * detaches the reply and stops both timers, so an abandoned reply's signals no longer arrive.
 */
#include "webnews/news_fetcher.h"

#include "webnews/web_address.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslConfiguration>

namespace venbrook {

namespace {

// Three significant digits: 1500 ms gives "1.5 seconds", 30000 ms gives "30 seconds", and exactly
// 1000 ms gives "1 second".
QString secondsText(std::chrono::milliseconds timeout)
{
    const double seconds = double(timeout.count()) / 1000.0;
    if (seconds == 1.0)
        return QStringLiteral("1 second");
    return QString::number(seconds, 'g', 3) + QStringLiteral(" seconds");
}

QString sizeLimitReason()
{
    return QStringLiteral("the page is larger than %1 MB")
        .arg(NewsFetcher::kMaxBodyBytes / (1024 * 1024));
}

int statusOf(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Status 0 means no HTTP status is known, and counts as success.
bool isSuccess(int status)
{
    return status == 0 || (status >= 200 && status < 300);
}
bool isRedirect(int status)
{
    return status >= 300 && status < 400;
}

QString statusReason(const QNetworkReply *reply)
{
    // The phrase comes from the server: keep it to one short line.
    const QString phrase =
        QString::fromLatin1(
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray())
            .simplified()
            .left(60);
    // For example "the server answered 404 Not Found", with the server's phrase simplified and cut
    // to 60 characters.
    QString reason = QStringLiteral("the server answered ") + QString::number(statusOf(reply));
    if (!phrase.isEmpty())
        reason += u' ' + phrase;
    return reason;
}

QString errorReason(const QNetworkReply *reply)
{
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("the connection was refused");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("the server closed the connection");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("the host name could not be resolved");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("the connection timed out");
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("the page redirected more than %1 times")
            .arg(NewsFetcher::kMaxRedirects);
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("the page redirected to an unsafe address");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("the network is not available");
    default:
        return reply->errorString();
    }
}

// Errors where https never got as far as a page: nothing answered on its
// port, or what answered spoke no TLS (a plain http server) or TLS it could
// not agree on.
bool httpsDidNotConnect(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::SslHandshakeFailedError:
        return true;
    default:
        return false;
    }
}

} // namespace

bool newsTextHasScheme(const QString &typed)
{
    // A scheme is a name and a colon; "localhost:8080" is a host and a port.
    static const QRegularExpression hasScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?![0-9])"));
    return hasScheme.match(typed.trimmed()).hasMatch();
}

QUrl newsUrlFromText(const QString &typed)
{
    QString text = typed.trimmed();
    if (!text.isEmpty() && !newsTextHasScheme(text))
        text.prepend(QStringLiteral("https://"));
    const QUrl url(text, QUrl::StrictMode);
    return isWebAddress(url) ? url : QUrl();
}

NewsFetcher::NewsFetcher(QObject *parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
    m_stallTimer.setSingleShot(true);
    connect(&m_stallTimer, &QTimer::timeout, this, &NewsFetcher::onStalled);
    m_deadlineTimer.setSingleShot(true);
    connect(&m_deadlineTimer, &QTimer::timeout, this, &NewsFetcher::onDeadline);
}

NewsFetcher::~NewsFetcher()
{
    cancel();
}

void NewsFetcher::addCaCertificates(const QList<QSslCertificate> &certificates)
{
    m_extraCaCertificates += certificates;
    // A connection made under the old trust is not used again.
    m_manager->clearConnectionCache();
}

bool NewsFetcher::start(const QUrl &url, HttpFallback fallback)
{
    if (isRunning() || !url.isValid())
        return false;
    // The fallback is kept only for https addresses; an earlier https failure is forgotten.
    m_fallback = url.scheme() == QStringLiteral("https") ? fallback : HttpFallback::No;
    m_httpsFailure.clear();
    request(url);
    m_deadlineTimer.start(m_totalDeadline);
    return true;
}

bool NewsFetcher::fellBackToHttp(const QString &reason)
{
    // Falls back once at most, since m_fallback is cleared before the retry.
    if (m_fallback != HttpFallback::WhenHttpsFails)
        return false;
    m_fallback = HttpFallback::No;
    m_httpsFailure = reason;
    // The deadline goes on: it bounds the whole fetch, both tries.
    const int left = std::max(0, m_deadlineTimer.remainingTime());
    if (QNetworkReply *reply = takeReply()) {
        reply->abort();
        reply->deleteLater();
    }
    QUrl plain = m_current;
    plain.setScheme(QStringLiteral("http"));
    request(plain);
    m_deadlineTimer.start(left);
    return true;
}

void NewsFetcher::request(const QUrl &url)
{
    m_current = url;
    // Stays false until headers arrive; only an unanswered request may fall back to http.
    m_answered = false;
    QNetworkRequest request(url);
    if (!m_extraCaCertificates.isEmpty()) {
        QSslConfiguration tls = request.sslConfiguration();
        tls.addCaCertificates(m_extraCaCertificates);
        request.setSslConfiguration(tls);
    }
    // A redirect from https to plain http is refused and ends as InsecureRedirectError.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    m_body.clear();
    // Lets a queued call tell whether it still belongs to the current fetch.
    ++m_fetchNumber;
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &NewsFetcher::onMetaDataChanged);
    connect(m_reply, &QNetworkReply::readyRead, this, &NewsFetcher::onReadyRead);
    // start() without an argument reuses the interval set below.
    connect(m_reply, &QNetworkReply::redirected, this, [this] { m_stallTimer.start(); });
    connect(m_reply, &QNetworkReply::finished, this, &NewsFetcher::onFinished);
    m_stallTimer.start(m_stallTimeout);
}

void NewsFetcher::cancel()
{
    // Detached before the abort, so the abort's finished signal is not handled here.
    if (QNetworkReply *reply = takeReply()) {
        reply->abort();
        reply->deleteLater();
    }
    m_body.clear();
}

QNetworkReply *NewsFetcher::takeReply()
{
    m_stallTimer.stop();
    m_deadlineTimer.stop();
    QNetworkReply *reply = m_reply.data();
    m_reply.clear();
    if (reply)
        disconnect(reply, nullptr, this, nullptr);
    return reply;
}

// The reply is dropped before emitting. Both reasons read, for example, "over https, the
// connection was refused; over plain http, the server answered 404 Not Found".
void NewsFetcher::fail(const QString &reason)
{
    cancel();
    // Both tries failed: each for its own reason.
    if (!m_httpsFailure.isEmpty())
        emit failed(QStringLiteral("over https, %1; over plain http, %2")
                        .arg(std::exchange(m_httpsFailure, {}), reason));
    else
        emit failed(reason);
}

void NewsFetcher::onMetaDataChanged()
{
    m_stallTimer.start();
    // Once any headers arrive the fetch counts as answered and never falls back.
    m_answered = true;
    const int status = statusOf(m_reply);
    // A redirect is followed by the network layer; its headers say nothing
    // about the page.
    if (isRedirect(status))
        return;
    if (!isSuccess(status)) {
        // No need to wait for the error page. Aborting from inside this signal
        // trips the network layer's own error handling, so do it right after.
        QMetaObject::invokeMethod(
            this,
            [this, fetch = m_fetchNumber, reason = statusReason(m_reply)] {
                if (isRunning() && fetch == m_fetchNumber)
                    fail(reason);
            },
            Qt::QueuedConnection);
        return;
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // A declared length over the limit fails at once; otherwise the buffer is reserved for it.
    if (length.isValid() && length.toLongLong() > kMaxBodyBytes) {
        fail(sizeLimitReason());
        return;
    }
    if (length.isValid())
        m_body.reserve(length.toLongLong());
}

void NewsFetcher::onReadyRead()
{
    m_stallTimer.start();
    appendBody();
}

bool NewsFetcher::appendBody()
{
    // The data is read even for an error page, so it does not pile up in the reply. Returns false
    // only after failing on size, which tells onFinished to stop.
    const QByteArray chunk = m_reply->readAll();
    if (!isSuccess(statusOf(m_reply)))
        return true; // an error page: only its status counts
    m_body += chunk;
    if (m_body.size() <= kMaxBodyBytes)
        return true;
    fail(sizeLimitReason());
    return false;
}

void NewsFetcher::onFinished()
{
    // Empty when the reply was already taken by cancel or fail.
    if (!m_reply)
        return;
    const bool ok = m_reply->error() == QNetworkReply::NoError;
    if (ok && !appendBody())
        return;
    // Only a connection-level error with no answer yet triggers the http retry.
    if (!ok && !m_answered && httpsDidNotConnect(m_reply->error()) &&
        fellBackToHttp(errorReason(m_reply)))
        return;
    QNetworkReply *reply = takeReply();
    // deleteLater keeps reply usable for the rest of this function.
    reply->deleteLater();
    const int status = statusOf(reply);
    if (!ok) {
        // For an error with a status of 400 or more, the status says more than the error string.
        fail(status >= 400 ? statusReason(reply) : errorReason(reply));
        return;
    }
    if (!isSuccess(status)) {
        fail(statusReason(reply));
        return;
    }
    // m_body is emptied, so a later fetch starts with nothing.
    const QByteArray body = std::exchange(m_body, {});
    emit finished(body, reply->rawHeader("Content-Type"));
}

void NewsFetcher::onStalled()
{
    // Nothing answered on the https port at all: as a refused connection.
    if (!m_answered && fellBackToHttp(QStringLiteral("the connection could not be made")))
        return;
    fail(QStringLiteral("the server sent nothing for ") + secondsText(m_stallTimeout));
}

void NewsFetcher::onDeadline()
{
    fail(QStringLiteral("the page did not arrive within ") + secondsText(m_totalDeadline));
}

} // namespace venbrook
