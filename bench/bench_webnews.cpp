// News pages and feeds, from the moment the whole body is available to the
// moment Text1 holds all that it shows: converting them off the event loop,
// then filling Text1 a piece per turn; how long the event loop (the clock
// with it) is held up meanwhile, and the memory the largest ones add.
// Prints figures; asserts nothing.

#include "shell/window_registry.h"
#include "webnews/news_fetcher.h"
#include "webnews/news_page.h"
#include "webnews/web_news_window.h"

#include "bench_support.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <array>
#include <functional>

namespace {

constexpr qsizetype kPageBytes = 5 * 1024 * 1024;

enum Kind {
    Lines,
    OneLine,
    Windows1252,
    NewlinesOnly,
    RssFeed,
    // The hardest of each kind for the converters.
    TagsOnly,
    LinksOnly,
    TinyItemsFeed,
    DeepFeed,
};
constexpr std::array<const char *, 9> kKindNames = {
    "html lines",     "html one line",   "windows-1252 text",       "newlines only",   "rss feed",
    "html tags only", "html links only", "feed of tiny html items", "feed nested deep"};

// About bytes of repeated units, between head and tail.
QByteArray filled(qsizetype bytes, const QByteArray &head,
                  const std::function<QByteArray(int)> &unit, const QByteArray &tail = {})
{
    QByteArray body = head;
    body.reserve(bytes + 200);
    for (int n = 0; body.size() + tail.size() < bytes;)
        body += unit(n++);
    return body.left(bytes - tail.size()) + tail;
}

// A page of the given kind, and the Content-Type it is served with.
std::pair<QByteArray, QByteArray> makePage(Kind kind, qsizetype bytes = kPageBytes)
{
    switch (kind) {
    case Lines:
        return {filled(bytes, {},
                       [](int n) -> QByteArray {
                           return "<p>Venbrook news, item " + QByteArray::number(n) +
                                  ": caf\xc3\xa9 opens at nine, <a href=\"/friends\">bring</a> a "
                                  "friend.</p>\r\n";
                       }),
                "text/html; charset=utf-8"};
    case OneLine:
        return {filled(bytes, {},
                       [](int n) -> QByteArray {
                           return "<span class=\"n\">item " + QByteArray::number(n) + "</span> ";
                       }),
                "text/html"};
    case Windows1252:
        return {filled(bytes, {},
                       [](int n) -> QByteArray {
                           return "Caf\xe9 news \x93" + QByteArray::number(n) + "\x94 \x80 5\n";
                       }),
                "text/plain"}; // no charset: guessed
    case NewlinesOnly:         // the most lines a page of this size can hold
        return {QByteArray(bytes, '\n'), "text/plain"};
    case RssFeed:
        return {filled(
                    bytes,
                    "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>News</title>\n",
                    [](int n) -> QByteArray {
                        const QByteArray i = QByteArray::number(n);
                        return "<item><title>Item " + i + "</title><link>https://news.example/" +
                               i + "</link><pubDate>Wed, 02 Oct 2024 13:00:00 GMT</pubDate>" +
                               "<description>&lt;p&gt;The &lt;b&gt;old bridge&lt;/b&gt; is "
                               "open again, caf&amp;eacute; owners cheer.&lt;/p&gt;"
                               "</description></item>\n";
                    },
                    "</channel></rss>\n"),
                "application/rss+xml"};
    case TagsOnly:
        return {filled(bytes, {}, [](int) -> QByteArray { return QByteArray("<b>"); }),
                "text/html"};
    case LinksOnly:
        return {filled(bytes, {}, [](int) -> QByteArray { return QByteArray("<a href=x>y"); }),
                "text/html"};
    case TinyItemsFeed: // a summary to parse as HTML in every 60 bytes
        return {filled(
                    bytes, "<rss><channel><title>T</title>",
                    [](int) -> QByteArray {
                        return QByteArray("<item><description>&lt;b&gt;x&lt;/b&gt;"
                                          "</description></item>");
                    },
                    "</channel></rss>"),
                "application/rss+xml"};
    case DeepFeed:
        return {filled(bytes, "<feed xmlns=\"http://www.w3.org/2005/Atom\">",
                       [](int) -> QByteArray { return QByteArray("<x>"); }),
                "application/atom+xml"};
    }
    return {};
}

// Serves one prepared response to every request on 127.0.0.1.
class PageServer : public QObject
{
public:
    explicit PageServer(QByteArray response) : m_response(std::move(response))
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_request[socket] += socket->readAll();
                    if (!m_request[socket].contains("\r\n\r\n"))
                        return;
                    m_request.remove(socket);
                    socket->write(m_response);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    QUrl url() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/news").arg(m_server.serverPort()));
    }

private:
    QTcpServer m_server;
    QByteArray m_response;
    QHash<QTcpSocket *, QByteArray> m_request;
};

QByteArray httpResponse(const QByteArray &body, const QByteArray &contentType)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

double msBetween(qint64 fromNs, qint64 toNs)
{
    return double(toNs - fromNs) / 1e6;
}

// The text Text1 holds once the whole page is in.
QString shownText(const QByteArray &body, const QByteArray &contentType, const QUrl &url)
{
    using venbrook::WebNewsWindow;
    return venbrook::newsPageText(body, contentType, url, WebNewsWindow::kMaxShownChars,
                                  WebNewsWindow::kMaxShownLineLength,
                                  WebNewsWindow::kMaxShownLines);
}

// What Text1's document holds once the whole page is in.
int shownCharacters(const QString &text)
{
    QTextDocument doc;
    doc.setPlainText(text);
    return doc.characterCount();
}

// The window, opened, and its parts.
struct NewsWindow
{
    venbrook::WindowRegistry registry;
    venbrook::WebNewsWindow *form = registry.show<venbrook::WebNewsWindow>();
    venbrook::NewsFetcher *fetcher = form->findChild<venbrook::NewsFetcher *>(
        QLatin1StringView(venbrook::WebNewsWindow::kFetcher));
    QPlainTextEdit *text =
        form->findChild<QPlainTextEdit *>(QLatin1StringView(venbrook::WebNewsWindow::kNewsText));
    QComboBox *address =
        form->findChild<QComboBox *>(QLatin1StringView(venbrook::WebNewsWindow::kAddress));
};

// Turns the event loop until the page is converted and Text1 holds its
// characters characters; returns the longest time between two turns, the
// first counted from startNs.
double waitUntilShown(const NewsWindow &news, int characters, const QElapsedTimer &clock,
                      qint64 startNs, qint64 *doneNs)
{
    double longest = 0;
    qint64 last = startNs;
    QEventLoop loop;
    QTimer turn; // the benchmark's own probe, not part of the program
    QObject::connect(&turn, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, msBetween(last, now));
        last = now;
        if (!news.form->isBusy() && news.text->document()->characterCount() == characters) {
            *doneNs = now;
            loop.quit();
        }
    });
    turn.start(0);
    loop.exec();
    return longest;
}

// Presses "Get Web News" with url in the address box and runs the event loop
// until the reply has the whole body. Returns when its last byte arrived, on clock.
qint64 fetchPage(NewsWindow &news, const QUrl &url, const QElapsedTimer &clock)
{
    qint64 arrived = -1;
    QEventLoop fetched;
    news.address->setEditText(url.toString());
    news.form->getNews();
    auto *reply = news.fetcher->findChild<QNetworkReply *>();
    QObject::connect(reply, &QNetworkReply::downloadProgress, &fetched,
                     [&](qint64 received, qint64 total) {
                         if (received == total)
                             arrived = clock.nsecsElapsed();
                     });
    QObject::connect(news.fetcher, &venbrook::NewsFetcher::finished, &fetched, &QEventLoop::quit);
    fetched.exec();
    return arrived;
}

// End to end: "Get Web News" against a local server. Timed from the moment the
// reply has the whole body (its last progress report) until Text1 holds all
// that it shows; "longest_stall_ms" is the longest the event loop (and so the
// clock) was held up in that time, painting included; "first_part_ms" is when
// the first piece of the page was in Text1.
void BM_PageShownAfterArrival(benchmark::State &state)
{
    const auto kind = static_cast<Kind>(state.range(0));
    state.SetLabel(kKindNames[kind]);
    const auto [body, contentType] = makePage(kind);
    PageServer server(httpResponse(body, contentType));
    const int characters = shownCharacters(shownText(body, contentType, server.url()));

    NewsWindow news;
    QElapsedTimer clock;
    clock.start();
    double stallMax = 0;
    double firstPartTotal = 0;
    for (auto _ : state) {
        news.text->clear();
        qint64 firstPart = -1;
        const auto first = QObject::connect(news.text, &QPlainTextEdit::textChanged, [&] {
            if (firstPart < 0)
                firstPart = clock.nsecsElapsed();
        });
        const qint64 arrived = fetchPage(news, server.url(), clock);
        qint64 done = 0;
        const double stall = waitUntilShown(news, characters, clock, arrived, &done);
        QObject::disconnect(first);
        stallMax = std::max(stallMax, stall);
        firstPartTotal += msBetween(arrived, firstPart);
        state.SetIterationTime(msBetween(arrived, done) / 1000.0);
    }
    state.counters["longest_stall_ms"] = stallMax;
    state.counters["first_part_ms"] = firstPartTotal / double(state.iterations());
    state.counters["blocks"] = news.text->blockCount();
}
BENCHMARK(BM_PageShownAfterArrival)
    ->DenseRange(Lines, RssFeed)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The largest page the fetcher accepts, of each kind, end to end once: from
// arrival until Text1 holds all that it shows; "added_MiB" is the peak
// resident memory during the fetch, the converting and the filling over what
// the process held before "Get Web News".
void BM_LargestPageCost(benchmark::State &state)
{
    const auto kind = static_cast<Kind>(state.range(0));
    state.SetLabel(kKindNames[kind]);
    const qsizetype bytes = venbrook::NewsFetcher::kMaxBodyBytes;
    auto [body, contentType] = makePage(kind, bytes);
    std::unique_ptr<PageServer> server;
    int characters = 0;
    {
        server = std::make_unique<PageServer>(httpResponse(body, contentType));
        characters = shownCharacters(shownText(body, contentType, server->url()));
        body = {};
    }

    NewsWindow news;
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        news.text->clear();
        venbrook::bench::settle();
        const double before = venbrook::bench::residentMiB();
        venbrook::bench::resetPeakMemory();
        const qint64 arrived = fetchPage(news, server->url(), clock);
        qint64 done = 0;
        const double stall = waitUntilShown(news, characters, clock, arrived, &done);
        state.SetIterationTime(msBetween(arrived, done) / 1000.0);
        state.counters["added_MiB"] = venbrook::bench::peakResidentMiB() - before;
        state.counters["longest_stall_ms"] = stall;
        state.counters["blocks"] = news.text->blockCount();
    }
}
BENCHMARK(BM_LargestPageCost)
    ->DenseRange(Lines, DeepFeed)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The part of it off the event loop: the largest body of each kind to the
// text Text1 shows.
void BM_ConvertLargest(benchmark::State &state)
{
    const auto kind = static_cast<Kind>(state.range(0));
    state.SetLabel(kKindNames[kind]);
    const auto [body, contentType] = makePage(kind, venbrook::NewsFetcher::kMaxBodyBytes);
    const QUrl url(QStringLiteral("http://127.0.0.1:8080/news"));
    for (auto _ : state)
        benchmark::DoNotOptimize(shownText(body, contentType, url));
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_ConvertLargest)->DenseRange(Lines, DeepFeed)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir config; // no settings, no skin
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    return venbrook::bench::runBenchmarks(argc, argv);
}
