// The news fetcher: no address of its own, decoding, and every way a fetch
// ends, against a real HTTP server on 127.0.0.1.

#include "http_test_server.h"
#include "webnews/news_fetcher.h"
#include "webnews/news_text.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using venbrook::NewsFetcher;
using venbrook::test::HttpTestServer;

namespace {

// The bound is read from the fetcher itself, so the /at-bound and /huge-streamed routes sit
// exactly at it and one byte past it, whatever its value.
constexpr qint64 kMax = NewsFetcher::kMaxBodyBytes;

// A redirect to path, as the server sends it.
QByteArray redirectTo(const QByteArray &path)
{
    // The Location value is a bare path, so each hop stays on the same test server; the body is
    // empty.
    return HttpTestServer::response(302, "Found", "Location: " + path + "\r\n", {});
}

} // namespace

// All fetch tests share the one server in m_server, and every route is registered once in
// initTestCase before any test runs.
class TestNewsFetcher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hasNoBuiltInAddress();
    void decodesByBomThenCharsetThenUtf8ThenWindows1252_data();
    void decodesByBomThenCharsetThenUtf8ThenWindows1252();
    void overlongLinesAreSplitForShowing_data();
    void overlongLinesAreSplitForShowing();
    void longPagesAreCutAfterSoManyLines_data();
    void longPagesAreCutAfterSoManyLines();
    void piecesEndAfterWholeLineBreaks_data();
    void piecesEndAfterWholeLineBreaks();
    void fetchEndsOnceWithPageOrReason_data();
    void fetchEndsOnceWithPageOrReason();
    void refusedConnectionFails();
    void trickleEndsAtTheTotalDeadline();
    void httpsPageOnlyFromATrustedServer();
    void startWhileRunningStartsNothing();
    void cancelAndDestructionAbortSilently();

private:
    HttpTestServer m_server;
};

// The /stall, /stall-mid and /huge-announced routes pass true and are the rows expected to fail by
// silence or size. /closed-mid omits it and is expected to fail with a closed connection.
void TestNewsFetcher::initTestCase()
{
    // A zero port means the server is not listening, and every fetch below would then fail for the
    // wrong reason.
    QVERIFY(m_server.port() != 0);
    HttpTestServer &s = m_server;
    s.route("/markup", HttpTestServer::page(
                           "<html><head><script>alert(1)</script></head>"
                           "<body><h1>News &amp; more</h1><a href=\"/x\">x</a></body></html>"));
    // The CR LF and LF bodies come back byte for byte, so neither the fetch nor the decoding may
    // rewrite line ends.
    s.route("/crlf", HttpTestServer::page("one\r\ntwo\r\n\r\nthree", "text/plain"));
    s.route("/lf", HttpTestServer::page("one\ntwo\n\nthree\n", "text/plain"));
    s.route("/empty", HttpTestServer::page({}));
    s.route("/cp1252",
            HttpTestServer::page("caf\xe9 \x80 \x93ok\x94", "text/plain; charset=windows-1252"));
    s.route("/404", HttpTestServer::response(404, "Not Found", {}, "<h1>gone</h1>"));
    s.route("/500", HttpTestServer::response(500, "Internal Server Error", {}, "oops"));
    // The empty reason phrase checks that the failure text ends at the code: "the server answered
    // 503", with no trailing space.
    s.route("/no-phrase", HttpTestServer::response(503, {}, {}, {}));
    // A 3xx without a Location header must end as a failure, not be taken for a redirect.
    s.route("/not-modified", HttpTestServer::response(304, "Not Modified", {}, {}));
    // Announces more than the bound, then sends nothing: must fail at once,
    // not by the time-out.
    s.route("/huge-announced",
            "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(kMax + 1) + "\r\n\r\nxyz",
            true);
    // The row "body over the bound" expects the same reason as the announced case, so the size
    // check must also apply to bytes as they arrive.
    s.route("/huge-streamed",
            HttpTestServer::response(200, "OK", {}, QByteArray(kMax + 1, 'x'), false));
    // Exactly kMax bytes must arrive as a page, so the bound is inclusive.
    s.route("/at-bound", HttpTestServer::response(200, "OK", {}, QByteArray(kMax, 'x'), false));
    // It redirects to itself forever, so only the redirect count can end it.
    s.route("/loop", redirectTo("/loop"));
    s.route("/hop0", HttpTestServer::page("arrived", "text/plain"));
    // This builds the chain hopN → hop(N-1) … → hop0, so /hopN takes N redirects. /hop5 still
    // arrives and /hop6 fails, which puts the limit at five redirects, inclusive.
    for (int n = 1; n <= 6; ++n)
        s.route("/hop" + QByteArray::number(n), redirectTo("/hop" + QByteArray::number(n - 1)));
    s.route("/stall", {}, true);
    // It promises 100 bytes but sends only the 22 of "first part of the body", so the stall
    // time-out must also run after the body has begun.
    s.route("/stall-mid", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst part of the body",
            true);
    // It sends 9 of the 100 promised bytes and then closes, which must be reported as a closed
    // connection, not as a short page.
    s.route("/closed-mid", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this");
}

// A new fetcher has no address and default time-outs of 15 s idle and 60 s total. start then
// returns false and emits nothing, so a refused start is reported only by its return value.
void TestNewsFetcher::hasNoBuiltInAddress()
{
    NewsFetcher fetcher;
    QVERIFY(fetcher.url().isEmpty());
    QCOMPARE(fetcher.stallTimeout(), 15s);
    QCOMPARE(fetcher.totalDeadline(), 60s);
    QSignalSpy failed(&fetcher, &NewsFetcher::failed);
    QVERIFY(!fetcher.start());
    QVERIFY(!fetcher.isRunning());
    QCOMPARE(failed.size(), 0);
}

// The rows fix the order of precedence: a byte-order mark first, then a named charset, then valid
// UTF-8, and windows-1252 last.
void TestNewsFetcher::decodesByBomThenCharsetThenUtf8ThenWindows1252_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("text");

    QTest::newRow("utf-8, no charset")
        << QByteArray("caf\xc3\xa9") << QByteArray("text/html") << QStringLiteral("café");
    // With no charset and bytes that are not valid UTF-8, the windows-1252 reading is used.
    QTest::newRow("not utf-8, no charset: windows-1252")
        << QByteArray("caf\xe9 \x80 \x93q\x94") << QByteArray() << QStringLiteral("café € “q”");
    // A named charset beats the UTF-8 guess, so two valid UTF-8 bytes decode as two windows-1252
    // characters.
    QTest::newRow("named windows-1252 wins over valid utf-8")
        << QByteArray("\xc3\xa9") << QByteArray("text/plain; charset=windows-1252")
        << QStringLiteral("Ã©");
    // An ISO-8859-1 label is read as windows-1252, and the parameter name is matched regardless of
    // case ("Charset").
    QTest::newRow("iso-8859-1 read as windows-1252")
        << QByteArray("\x80") << QByteArray("text/html; Charset=ISO-8859-1") << QStringLiteral("€");
    // Other parameters before charset are skipped, and the quotes around the value are stripped.
    QTest::newRow("quoted charset")
        << QByteArray("caf\xc3\xa9") << QByteArray("text/html; q=1; charset=\"UTF-8\"")
        << QStringLiteral("café");
    // The length of 4 is explicit because the embedded NUL bytes would otherwise end the literal
    // after "h".
    QTest::newRow("utf-16le")
        << QByteArray("h\0i\0", 4) << QByteArray("text/plain;charset=utf-16le")
        << QStringLiteral("hi");
    // An unknown charset name is ignored and the guessing order applies; the bytes are not UTF-8,
    // so windows-1252 is used.
    QTest::newRow("unknown charset: guessed")
        << QByteArray("caf\xe9") << QByteArray("text/html; charset=x-klingon")
        << QStringLiteral("café");
    // The UTF-8 mark overrides the windows-1252 header and is itself dropped from the text.
    QTest::newRow("byte-order mark decides")
        << QByteArray("\xef\xbb\xbf" "caf\xc3\xa9") << QByteArray("text/html; charset=windows-1252")
        << QStringLiteral("café");
    // A named UTF-8 charset is trusted: a bad byte becomes U+FFFD rather than sending the whole
    // body to the windows-1252 fallback.
    QTest::newRow("named utf-8 with a bad byte")
        << QByteArray("a\xff" "b") << QByteArray("text/plain; charset=utf-8")
        << QStringLiteral("a\uFFFDb");
    // Decoding only turns bytes into text: markup, lone CR and doubled LF all pass through.
    QTest::newRow("markup and line ends untouched")
        << QByteArray("<p>a</p>\r\nb\rc\n\n") << QByteArray("text/html")
        << QStringLiteral("<p>a</p>\r\nb\rc\n\n");
    // An empty body gives empty text whatever the charset says.
    QTest::newRow("empty") << QByteArray() << QByteArray("text/html") << QString();
    // clang-format on
}

void TestNewsFetcher::decodesByBomThenCharsetThenUtf8ThenWindows1252()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, text);
    QCOMPARE(venbrook::decodeNewsBody(body, contentType), text);
}

void TestNewsFetcher::overlongLinesAreSplitForShowing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("no line too long")
        << QString("abc\r\nabcd\nab\rabcd") << QString("abc\r\nabcd\nab\rabcd");
    QTest::newRow("one over") << QString("abcde") << QString("abcd\ne");
    QTest::newRow("several pieces") << QString("abcdefghij\nxy") << QString("abcd\nefgh\nij\nxy");
    // A cut after the space at index 2 is preferred to a hard cut at 4: "ab cdef" becomes "ab "
    // and "cdef".
    QTest::newRow("after a space near the limit") << QString("ab cdef") << QString("ab \ncdef");
    // The emoji takes two UTF-16 units at indices 3–4. A cut at 4 would split the pair, so the
    // line is broken at 3 instead.
    QTest::newRow("not inside a surrogate pair")
        << QStringLiteral("abc\U0001F600d") << QStringLiteral("abc\n\U0001F600d");
    // U+2029 and a lone CR both end a line, so only the last "abcde" goes over the limit.
    QTest::newRow("each line counted alone")
        << QStringLiteral("abcd\u2029abcd\rabcde") << QStringLiteral("abcd\u2029abcd\rabcd\ne");
}

void TestNewsFetcher::overlongLinesAreSplitForShowing()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(venbrook::withOverlongLinesBroken(text, 4), shown);
}

// The rows use a cap of 2 lines. A break after the last line adds no empty line to the count, and
// the notice uses the singular form for one line.
void TestNewsFetcher::longPagesAreCutAfterSoManyLines_data()
{
    // clang-format off
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown"); // with at most 2 lines of the page

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("two lines") << QString("a\nb") << QString("a\nb");
    QTest::newRow("two lines, last one ended") << QString("a\r\nb\r\n") << QString("a\r\nb\r\n");
    QTest::newRow("one more")
        << QString("a\nb\nc") << QString("a\nb\n[1 more line of the page is not shown]");
    QTest::newRow("CR LF counts once, each line kept exact")
        << QString(" a \r\n\tb\r\nc\r\nd\r\n")
        << QString(" a \r\n\tb\r\n[2 more lines of the page are not shown]");
    QTest::newRow("every kind of break")
        << QStringLiteral("a\rb\u2029c\nd")
        << QStringLiteral("a\rb\u2029[2 more lines of the page are not shown]");
    // Five LFs count as five empty lines: two are kept with their breaks and three are reported,
    // with no sixth line after the final break.
    QTest::newRow("nothing but breaks")
        << QString("\n\n\n\n\n") << QString("\n\n[3 more lines of the page are not shown]");
    // clang-format on
}

void TestNewsFetcher::longPagesAreCutAfterSoManyLines()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(venbrook::withLinesCapped(text, 2), shown);
}

// end is an absolute index into text, just past the last whole break that fits in maxChars from
// from, or earlier once maxLines breaks are reached.
void TestNewsFetcher::piecesEndAfterWholeLineBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("maxChars");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<int>("end");

    QTest::newRow("rest fits") << QString("ab\ncd") << 0 << 10 << 10 << 5;
    // The first 7 characters hold breaks at 2 and 5, so the piece ends after the second break, at
    // 6.
    QTest::newRow("after the last break in reach") << QString("ab\ncd\nefgh") << 0 << 7 << 10 << 6;
    QTest::newRow("line count reached") << QString("a\nb\nc\nd") << 0 << 10 << 2 << 4;
    QTest::newRow("CR LF counts once") << QString("a\r\nb\r\nc") << 0 << 10 << 1 << 3;
    // The first 6 characters end on the CR at 5, whose LF lies outside them. That break is not
    // whole, so the piece ends after the LF at 2, giving 3.
    QTest::newRow("CR LF never split") << QString("ab\ncd\r\nef") << 0 << 6 << 10 << 3;
    QTest::newRow("lone CR is a break") << QString("ab\rcdef") << 0 << 5 << 10 << 3;
    // Starting at 3 with one line allowed, the piece covers "cd\n" and ends at 6.
    QTest::newRow("from the middle") << QString("ab\ncd\nef\n") << 3 << 10 << 1 << 6;
    QTest::newRow("no break: cut at the limit") << QString("abcdefgh") << 0 << 4 << 10 << 4;
    QTest::newRow("no break: not inside a surrogate pair")
        << QStringLiteral("abc\U0001F600d") << 0 << 4 << 10 << 3;
    // The only break, a CR LF at 3–4, straddles the limit of 4. The cut comes at 3, before the CR,
    // rather than at 4 between CR and LF.
    QTest::newRow("only break is a CR LF across the limit")
        << QString("abc\r\nd") << 0 << 4 << 10 << 3;
}

void TestNewsFetcher::piecesEndAfterWholeLineBreaks()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, maxChars);
    QFETCH(int, maxLines);
    QFETCH(int, end);
    QCOMPARE(venbrook::nextPieceEnd(text, from, maxChars, maxLines), qsizetype(end));
}

// A null reason marks a row that must deliver a page, and a null text marks one that must fail.
// The empty page uses "" and so still counts as a page.
void TestNewsFetcher::fetchEndsOnceWithPageOrReason_data()
{
    // clang-format off
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");   // the page, when it arrives
    QTest::addColumn<QString>("reason"); // why not, when it does not

    const QString none;
    QTest::newRow("markup, raw")
        << "/markup"
        << "<html><head><script>alert(1)</script></head>" "<body><h1>News &amp; more</h1><a href=\"/x\">x</a></body></html>"
        << none;
    QTest::newRow("CR LF body") << "/crlf" << "one\r\ntwo\r\n\r\nthree" << none;
    QTest::newRow("LF body") << "/lf" << "one\ntwo\n\nthree\n" << none;
    QTest::newRow("empty page") << "/empty" << "" << none;
    QTest::newRow("windows-1252 charset") << "/cp1252" << QStringLiteral("café € “ok”") << none;
    QTest::newRow("at the size bound") << "/at-bound" << QString(kMax, u'x') << none;
    QTest::newRow("one redirect") << "/hop1" << "arrived" << none;
    QTest::newRow("five redirects") << "/hop5" << "arrived" << none;

    QTest::newRow("404") << "/404" << none << "the server answered 404 Not Found";
    QTest::newRow("500") << "/500" << none << "the server answered 500 Internal Server Error";
    QTest::newRow("status without phrase") << "/no-phrase" << none << "the server answered 503";
    QTest::newRow("3xx not followed")
        << "/not-modified" << none << "the server answered 304 Not Modified";
    QTest::newRow("six redirects") << "/hop6" << none << "the page redirected more than 5 times";
    QTest::newRow("redirect loop") << "/loop" << none << "the page redirected more than 5 times";
    QTest::newRow("size announced over the bound")
        << "/huge-announced" << none << "the page is larger than 10 MB";
    QTest::newRow("body over the bound")
        << "/huge-streamed" << none << "the page is larger than 10 MB";
    // "0.8 seconds" follows from the 800 ms stall time-out that the test sets on every fetch.
    QTest::newRow("never answers") << "/stall" << none << "the server sent nothing for 0.8 seconds";
    QTest::newRow("stops mid-body")
        << "/stall-mid" << none << "the server sent nothing for 0.8 seconds";
    QTest::newRow("closes mid-body") << "/closed-mid" << none << "the server closed the connection";
    // clang-format on
}

void TestNewsFetcher::fetchEndsOnceWithPageOrReason()
{
    QFETCH(QString, path);
    QFETCH(QString, text);
    QFETCH(QString, reason);

    // A fresh fetcher for each row keeps signals from one row out of the next.
    NewsFetcher fetcher;
    fetcher.setUrl(m_server.url(path));
    fetcher.setStallTimeout(800ms);
    QSignalSpy finished(&fetcher, &NewsFetcher::finished);
    QSignalSpy failed(&fetcher, &NewsFetcher::failed);

    QVERIFY(fetcher.start());
    QVERIFY(fetcher.isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!fetcher.isRunning(), 5000);
    // The short wait lets a second, late emission reach the spies before the count is checked.
    QTest::qWait(50); // nothing may follow the end
    QCOMPARE(finished.size() + failed.size(), 1);
    if (reason.isNull()) {
        QCOMPARE(finished.size(), 1);
        // finished carries the raw body and the content type. Both pass through decodeNewsBody, so
        // the expected text is compared after decoding.
        QCOMPARE(venbrook::decodeNewsBody(finished.at(0).at(0).toByteArray(),
                                          finished.at(0).at(1).toByteArray()),
                 text);
    } else {
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), reason);
    }
}

// Listening on a free port and closing again leaves a port nobody serves. The refusal must arrive
// within the QTRY default wait, well before the 15 s stall default.
void TestNewsFetcher::refusedConnectionFails()
{
    quint16 port = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    } // closed again: nothing listens there now
    NewsFetcher fetcher;
    fetcher.setUrl(QUrl(QStringLiteral("http://127.0.0.1:%1/news").arg(port)));
    QSignalSpy failed(&fetcher, &NewsFetcher::failed);
    QVERIFY(fetcher.start());
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("the connection was refused"));
}

// The test sends a byte every 100 ms, well inside the 800 ms stall, so only the 1.5 s total
// deadline can end the fetch. The reason text must render 1500 ms as "1.5 seconds".
void TestNewsFetcher::trickleEndsAtTheTotalDeadline()
{
    // A byte well within every stall time-out, for a page that never ends.
    m_server.trickle("/trickle", "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", 100ms);
    NewsFetcher fetcher;
    fetcher.setUrl(m_server.url("/trickle"));
    fetcher.setStallTimeout(800ms);
    fetcher.setTotalDeadline(1500ms);
    QSignalSpy finished(&fetcher, &NewsFetcher::finished);
    QSignalSpy failed(&fetcher, &NewsFetcher::failed);

    QVERIFY(fetcher.start());
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
    QCOMPARE(failed.at(0).at(0).toString(),
             QStringLiteral("the page did not arrive within 1.5 seconds"));
    QVERIFY(!fetcher.isRunning());
    QCOMPARE(finished.size(), 0);
    // The fetcher must also close its connection when the deadline ends the fetch.
    QTRY_COMPARE(m_server.openConnections(), 0);
}

// A zero request count after the first failure shows that the untrusted handshake fails before any
// HTTP request is read. The second start on the same fetcher, now trusting the certificate, must
// succeed.
void TestNewsFetcher::httpsPageOnlyFromATrustedServer()
{
    VENBROOK_SKIP_WITHOUT_TLS_SERVER();
    QTemporaryDir folder;
    const QSslConfiguration tls = HttpTestServer::selfSignedTls(folder.path());
    QVERIFY(!tls.localCertificate().isNull());
    HttpTestServer server(tls);
    server.route("/news", HttpTestServer::page("secure caf\xc3\xa9", "text/plain"));
    QVERIFY(server.url("/news").toString().startsWith("https://127.0.0.1:"));

    NewsFetcher fetcher;
    fetcher.setUrl(server.url("/news"));
    QSignalSpy finished(&fetcher, &NewsFetcher::finished);
    QSignalSpy failed(&fetcher, &NewsFetcher::failed);
    // A certificate nobody vouches for: no page, nothing asked of the server.
    QVERIFY(fetcher.start());
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(finished.size(), 0);
    QCOMPARE(server.requests("/news"), 0);

    fetcher.addCaCertificates({tls.localCertificate()});
    QVERIFY(fetcher.start());
    QTRY_VERIFY2(finished.size() == 1, qPrintable(failed.last().at(0).toString()));
    // The raw bytes are compared here, without decoding, to check that the body arrives unchanged
    // over TLS.
    QCOMPARE(finished.at(0).at(0).toByteArray(), QByteArray("secure caf\xc3\xa9"));
    // The count stays at one: the successful second fetch adds no failure.
    QCOMPARE(failed.size(), 1);
}

// A start while a fetch runs returns false and sends no request. The single failure and request
// come from the first start, through its 300 ms stall.
void TestNewsFetcher::startWhileRunningStartsNothing()
{
    NewsFetcher fetcher;
    fetcher.setUrl(m_server.url("/stall"));
    fetcher.setStallTimeout(300ms);
    QSignalSpy failed(&fetcher, &NewsFetcher::failed);
    const int before = m_server.requests("/stall");

    QVERIFY(fetcher.start());
    QTRY_COMPARE(m_server.requests("/stall"), before + 1);
    QVERIFY(!fetcher.start());
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(m_server.requests("/stall"), before + 1);

    // Once it has ended, the next start fetches again.
    QVERIFY(fetcher.start());
    QTRY_COMPARE(failed.size(), 2);
    QCOMPARE(m_server.requests("/stall"), before + 2);
}

void TestNewsFetcher::cancelAndDestructionAbortSilently()
{
    // This waits until connections left by earlier tests have closed, so the counts below see only
    // this fetcher.
    QTRY_COMPARE(m_server.openConnections(), 0);
    // The fetcher is on the heap so that it can be deleted in the middle of a fetch.
    auto *fetcher = new NewsFetcher;
    fetcher->setUrl(m_server.url("/stall"));
    fetcher->setStallTimeout(300ms);
    QSignalSpy finished(fetcher, &NewsFetcher::finished);
    QSignalSpy failed(fetcher, &NewsFetcher::failed);

    QVERIFY(fetcher->start());
    QTRY_COMPARE(m_server.openConnections(), 1);
    // cancel clears isRunning at once and closes the connection. Even after the 300 ms stall
    // time-out has passed, no signal follows.
    fetcher->cancel();
    QVERIFY(!fetcher->isRunning());
    QTRY_COMPARE(m_server.openConnections(), 0);
    QTest::qWait(500); // past the time-out: still nothing
    QCOMPARE(finished.size() + failed.size(), 0);

    QVERIFY(fetcher->start());
    QTRY_COMPARE(m_server.openConnections(), 1);
    // Destroying a running fetcher must close its connection as well.
    delete fetcher;
    QTRY_COMPARE(m_server.openConnections(), 0);
}

// A QCoreApplication event loop, with no GUI, drives the sockets, timers and QTRY waits.
QTEST_GUILESS_MAIN(TestNewsFetcher)
#include "test_news_fetcher.moc"
