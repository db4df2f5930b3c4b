// A 5 MB news page, from the moment its whole body is available to the moment
// Text1 holds all of it, and the longest the event loop (the clock with it) is
// held up meanwhile.
// Prints figures; asserts nothing.

#include "shell/window_registry.h"
#include "webnews/news_fetcher.h"
#include "webnews/news_text.h"
#include "webnews/web_news_window.h"

#include "bench_support.h"

#include <QApplication>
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

enum Kind { Lines, OneLine, Windows1252, NewlinesOnly };
constexpr std::array<const char *, 4> kKindNames = {"html lines", "one line",
                                                    "windows-1252 short lines", "newlines only"};

// A page of the given kind, and the Content-Type it is served with.
std::pair<QByteArray, QByteArray> makePage(Kind kind, qsizetype bytes = kPageBytes)
{
    QByteArray body;
    body.reserve(bytes + 200);
    int n = 0;
    switch (kind) {
    case Lines:
        while (body.size() < bytes)
            body += "<p>Venbrook news, item " + QByteArray::number(n++) +
                    ": caf\xc3\xa9 opens at nine, bring a friend.</p>\r\n";
        return {body.left(bytes), "text/html; charset=utf-8"};
    case OneLine:
        while (body.size() < bytes)
            body += "<span class=\"n\">item " + QByteArray::number(n++) + "</span> ";
        return {body.left(bytes), "text/html"};
    case Windows1252:
        while (body.size() < bytes)
            body += "Caf\xe9 news \x93" + QByteArray::number(n++) + "\x94 \x80 5\n";
        return {body.left(bytes), "text/plain"}; // no charset: guessed
    case NewlinesOnly:                           // the most lines a page of this size can hold
        return {QByteArray(bytes, '\n'), "text/plain"};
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
QString shownText(const QByteArray &body, const QByteArray &contentType)
{
    return venbrook::withLinesCapped(
        venbrook::withOverlongLinesBroken(venbrook::decodeNewsBody(body, contentType),
                                          venbrook::Form9::kMaxShownLineLength),
        venbrook::Form9::kMaxShownLines);
}

// What Text1's document holds once the whole page is in.
int shownCharacters(const QByteArray &body, const QByteArray &contentType)
{
    QTextDocument doc;
    doc.setPlainText(shownText(body, contentType));
    return doc.characterCount();
}

// How many blocks (lines) Text1 holds once the whole page is in, counted
// without laying the text out.
int shownBlocks(const QByteArray &body, const QByteArray &contentType)
{
    const QString text = shownText(body, contentType);
    int blocks = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue; // the pair is one break
        if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator)
            ++blocks;
    }
    return blocks;
}

// Turns the event loop until Text1 holds all of the page; returns the longest
// time between two turns, the first counted from startNs.
double waitUntilShown(QPlainTextEdit *text, int characters, const QElapsedTimer &clock,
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
        if (text->document()->characterCount() == characters) {
            *doneNs = now;
            loop.quit();
        }
    });
    turn.start(0);
    loop.exec();
    return longest;
}

// End to end: "Get Web News" against a local server. Timed from the moment the
// reply has the whole body (its last progress report) until Text1 holds all of
// it; "longest_stall_ms" is the longest the event loop (and so the clock) was
// held up in that time, painting included; "first_part_ms" is when the first
// piece of the page was in Text1.
// Presses "Get Web News" and runs the event loop until the fetch has finished
// and the window has handled it; onFinished runs right after the window's own
// handler. Returns when the page's last byte arrived, on clock.
qint64 fetchPage(venbrook::Form9 *form, venbrook::NewsFetcher *fetcher, const QElapsedTimer &clock,
                 const std::function<void()> &onFinished = {})
{
    qint64 arrived = -1;
    QEventLoop fetched;
    const auto onShown = QObject::connect(fetcher, &venbrook::NewsFetcher::finished, &fetched, [&] {
        if (onFinished)
            onFinished();
        fetched.quit();
    });
    form->Label2_Click();
    auto *reply = fetcher->findChild<QNetworkReply *>();
    QObject::connect(reply, &QNetworkReply::downloadProgress, &fetched,
                     [&](qint64 received, qint64 total) {
                         if (received == total)
                             arrived = clock.nsecsElapsed();
                     });
    fetched.exec();
    QObject::disconnect(onShown);
    return arrived;
}

void BM_PageShownAfterArrival(benchmark::State &state)
{
    const auto kind = static_cast<Kind>(state.range(0));
    state.SetLabel(kKindNames[kind]);
    const auto [body, contentType] = makePage(kind);
    const int characters = shownCharacters(body, contentType);
    PageServer server(httpResponse(body, contentType));

    venbrook::WindowRegistry registry;
    venbrook::Form9 *form = registry.show<venbrook::Form9>();
    auto *fetcher = form->findChild<venbrook::NewsFetcher *>(QStringLiteral("Inet1"));
    auto *text = form->findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
    fetcher->setUrl(server.url());

    QElapsedTimer clock;
    clock.start();
    double stallMax = 0;
    double firstPartTotal = 0;
    for (auto _ : state) {
        text->clear();
        qint64 firstPart = -1;
        const qint64 arrived =
            fetchPage(form, fetcher, clock, [&] { firstPart = clock.nsecsElapsed(); });
        qint64 done = 0;
        const double stall = std::max(msBetween(arrived, firstPart),
                                      waitUntilShown(text, characters, clock, firstPart, &done));
        stallMax = std::max(stallMax, stall);
        firstPartTotal += msBetween(arrived, firstPart);
        state.SetIterationTime(msBetween(arrived, done) / 1000.0);
    }
    state.counters["longest_stall_ms"] = stallMax;
    state.counters["first_part_ms"] = firstPartTotal / double(state.iterations());
    state.counters["blocks"] = text->blockCount();
}
BENCHMARK(BM_PageShownAfterArrival)
    ->DenseRange(Lines, NewlinesOnly)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The largest page the fetcher accepts, of each kind, end to end once: from
// arrival until Text1 holds all that it shows; "added_MiB" is the peak
// resident memory during the fetch and the filling over what the process held
// before "Get Web News".
void BM_LargestPageCost(benchmark::State &state)
{
    const auto kind = static_cast<Kind>(state.range(0));
    state.SetLabel(kKindNames[kind]);
    const qsizetype bytes = venbrook::NewsFetcher::kMaxBodyBytes;
    auto [body, contentType] = makePage(kind, bytes);
    const int blocks = shownBlocks(body, contentType);
    PageServer server(httpResponse(body, contentType));
    body = {};

    venbrook::WindowRegistry registry;
    venbrook::Form9 *form = registry.show<venbrook::Form9>();
    auto *fetcher = form->findChild<venbrook::NewsFetcher *>(QStringLiteral("Inet1"));
    auto *text = form->findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
    fetcher->setUrl(server.url());
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        text->clear();
        venbrook::bench::settle();
        const double before = venbrook::bench::residentMiB();
        venbrook::bench::resetPeakMemory();
        const qint64 arrived = fetchPage(form, fetcher, clock);
        QEventLoop filled;
        QTimer turn;
        QObject::connect(&turn, &QTimer::timeout, &filled, [&] {
            if (text->blockCount() == blocks)
                filled.quit();
        });
        turn.start(0);
        filled.exec();
        state.SetIterationTime(msBetween(arrived, clock.nsecsElapsed()) / 1000.0);
        state.counters["added_MiB"] = venbrook::bench::peakResidentMiB() - before;
        state.counters["blocks"] = text->blockCount();
    }
}
BENCHMARK(BM_LargestPageCost)
    ->DenseRange(Lines, NewlinesOnly)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The parts of it: turning the bytes into text ...
void BM_DecodeBody(benchmark::State &state)
{
    const auto kind = static_cast<Kind>(state.range(0));
    state.SetLabel(kKindNames[kind]);
    const auto [body, contentType] = makePage(kind);
    for (auto _ : state)
        benchmark::DoNotOptimize(venbrook::decodeNewsBody(body, contentType));
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_DecodeBody)->DenseRange(Lines, NewlinesOnly)->Unit(benchmark::kMillisecond);

// ... and putting the text into Text1, until all of it is in.
void BM_ShowText(benchmark::State &state)
{
    const auto kind = static_cast<Kind>(state.range(0));
    state.SetLabel(kKindNames[kind]);
    const auto [body, contentType] = makePage(kind);
    const QString page = venbrook::decodeNewsBody(body, contentType);
    const int characters = shownCharacters(body, contentType);

    venbrook::WindowRegistry registry;
    venbrook::Form9 *form = registry.show<venbrook::Form9>();
    auto *fetcher = form->findChild<venbrook::NewsFetcher *>(QStringLiteral("Inet1"));
    auto *text = form->findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
    QElapsedTimer clock;
    clock.start();
    double stallMax = 0;
    for (auto _ : state) {
        text->clear();
        const qint64 start = clock.nsecsElapsed();
        emit fetcher->finished(page);
        qint64 done = 0;
        stallMax = std::max({stallMax, msBetween(start, clock.nsecsElapsed()),
                             waitUntilShown(text, characters, clock, start, &done)});
    }
    state.counters["longest_stall_ms"] = stallMax;
}
BENCHMARK(BM_ShowText)
    ->DenseRange(Lines, NewlinesOnly)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir config; // no settings, no skin
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    return venbrook::bench::runBenchmarks(argc, argv);
}
