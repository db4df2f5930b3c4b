#include "webnews/news_fetcher.h"

#include "webnews/web_address.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslConfiguration>

namespace venbrook {

namespace {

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

} // namespace

QUrl newsUrlFromText(const QString &typed)
{
    QString text = typed.trimmed();
    // A scheme is a name and a colon; "localhost:8080" is a host and a port.
    static const QRegularExpression hasScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?![0-9])"));
    if (!text.isEmpty() && !hasScheme.match(text).hasMatch())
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

bool NewsFetcher::start(const QUrl &url)
{
    if (isRunning() || !url.isValid())
        return false;
    QNetworkRequest request(url);
    if (!m_extraCaCertificates.isEmpty()) {
        QSslConfiguration tls = request.sslConfiguration();
        tls.addCaCertificates(m_extraCaCertificates);
        request.setSslConfiguration(tls);
    }
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    m_body.clear();
    ++m_fetchNumber;
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &NewsFetcher::onMetaDataChanged);
    connect(m_reply, &QNetworkReply::readyRead, this, &NewsFetcher::onReadyRead);
    connect(m_reply, &QNetworkReply::redirected, this, [this] { m_stallTimer.start(); });
    connect(m_reply, &QNetworkReply::finished, this, &NewsFetcher::onFinished);
    m_stallTimer.start(m_stallTimeout);
    m_deadlineTimer.start(m_totalDeadline);
    return true;
}

void NewsFetcher::cancel()
{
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

void NewsFetcher::fail(const QString &reason)
{
    cancel();
    emit failed(reason);
}

void NewsFetcher::onMetaDataChanged()
{
    m_stallTimer.start();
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
    if (!m_reply)
        return;
    const bool ok = m_reply->error() == QNetworkReply::NoError;
    if (ok && !appendBody())
        return;
    QNetworkReply *reply = takeReply();
    reply->deleteLater();
    const int status = statusOf(reply);
    if (!ok) {
        emit failed(status >= 400 ? statusReason(reply) : errorReason(reply));
        return;
    }
    if (!isSuccess(status)) {
        emit failed(statusReason(reply));
        return;
    }
    const QByteArray body = std::exchange(m_body, {});
    emit finished(body, reply->rawHeader("Content-Type"));
}

void NewsFetcher::onStalled()
{
    fail(QStringLiteral("the server sent nothing for ") + secondsText(m_stallTimeout));
}

void NewsFetcher::onDeadline()
{
    fail(QStringLiteral("the page did not arrive within ") + secondsText(m_totalDeadline));
}

} // namespace venbrook
