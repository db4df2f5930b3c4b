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

namespace {

constexpr qsizetype kPageBytes = 5 * 1024 * 1024;

enum Kind { Lines, OneLine, Windows1252, NewlinesOnly };
constexpr std::array<const char *, 4> kKindNames = {"html lines", "one line",
                                                    "windows-1252 short lines", "newlines only"};

// A page of the given kind, and the Content-Type it is served with.
std::pair<QByteArray, QByteArray> makePage(Kind kind)
{
    QByteArray body;
    body.reserve(kPageBytes + 200);
    int n = 0;
    switch (kind) {
    case Lines:
        while (body.size() < kPageBytes)
            body += "<p>Venbrook news, item " + QByteArray::number(n++) +
                    ": caf\xc3\xa9 opens at nine, bring a friend.</p>\r\n";
        return {body.left(kPageBytes), "text/html; charset=utf-8"};
    case OneLine:
        while (body.size() < kPageBytes)
            body += "<span class=\"n\">item " + QByteArray::number(n++) + "</span> ";
        return {body.left(kPageBytes), "text/html"};
    case Windows1252:
        while (body.size() < kPageBytes)
            body += "Caf\xe9 news \x93" + QByteArray::number(n++) + "\x94 \x80 5\n";
        return {body.left(kPageBytes), "text/plain"}; // no charset: guessed
    case NewlinesOnly:                                // the most lines a page of this size can hold
        return {QByteArray(kPageBytes, '\n'), "text/plain"};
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

// What Text1's document holds once the whole page is in.
int shownCharacters(const QByteArray &body, const QByteArray &contentType)
{
    QTextDocument doc;
    doc.setPlainText(venbrook::withOverlongLinesBroken(venbrook::decodeNewsBody(body, contentType),
                                                       venbrook::Form9::kMaxShownLineLength));
    return doc.characterCount();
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
        qint64 arrived = -1;
        qint64 firstPart = -1;
        QEventLoop fetched;
        const auto onShown =
            QObject::connect(fetcher, &venbrook::NewsFetcher::finished, &fetched, [&] {
                // Runs after the window's own handler.
                firstPart = clock.nsecsElapsed();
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
