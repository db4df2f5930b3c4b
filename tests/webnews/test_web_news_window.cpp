// The web news window: opened from the options menu, fetching on request,
// showing the page as plain text or one line saying why not, and never
// holding up the rest of the program.

#include "http_test_server.h"
#include "mainbar/main_bar_window.h"
#include "mainbar/menu_holder.h"
#include "shell/twips.h"
#include "shell/window_registry.h"
#include "support/test_support.h"
#include "webnews/news_fetcher.h"
#include "webnews/web_news_window.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <memory>

using namespace std::chrono_literals;
using namespace venbrook;
using venbrook::test::HttpTestServer;

namespace {

const QString kMarkup =
    QStringLiteral("<html><body><h1>Venbrook 2.0</h1><p>New &amp; <b>bold</b></p>"
                   "<script>document.write('x')</script></body></html>");

} // namespace

class TestWebNewsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void webNewsItemReplacesTheMainBar();
    void opensEmptyWithItsControls();
    void takesItsSkinFromWebnewsBmp();
    void eachPressReplacesTheWholeText();
    void failureShowsOneLineInPlaceOfTheText();
    void longPageScrollsAndLongLinesWrap();
    void bigPageArrivesWholeAndFailureStopsIt();
    void pressDuringFetchStartsNothingAndTheClockRuns();
    void closingDuringFetchAbortsAndShowsTheMainBar();
    void pageOfTooManyLinesEndsWithALineSayingSo();
    void storedNewsAddressIsFetchedAtEachPress();
    void storedHttpsAddressIsFetched();

private:
    Form9 *openNews(const QString &path);
    QPlainTextEdit *text1(Form9 *form) const
    {
        return form->findChild<QPlainTextEdit *>(Form9::kNewsText);
    }
    NewsFetcher *inet1(Form9 *form) const
    {
        return form->findChild<NewsFetcher *>(Form9::kFetcher);
    }
    void press(Form9 *form);
    // Presses "Get Web News" and waits for the fetch to end.
    void fetch(Form9 *form);

    void storeNewsAddress(const QString &address)
    {
        m_config->writeSettings("[OPTION]\r\nNEWSURL=" + address.toUtf8() + "\r\n");
    }

    HttpTestServer m_server;
    std::unique_ptr<test::TempConfig> m_config;
    std::unique_ptr<WindowRegistry> m_registry;
};

void TestWebNewsWindow::initTestCase()
{
    QVERIFY(m_server.port() != 0);
    m_server.route("/markup", HttpTestServer::page(kMarkup.toUtf8()));
    m_server.route("/crlf", HttpTestServer::page("first\r\nsecond\r\n\r\nfourth", "text/plain"));
    m_server.route("/empty", HttpTestServer::page({}));
    m_server.route("/stall", {}, true);
}

void TestWebNewsWindow::init()
{
    m_config = std::make_unique<test::TempConfig>();
    m_registry = std::make_unique<WindowRegistry>();
    m_registry->setHome<Form1>();
}

void TestWebNewsWindow::cleanup()
{
    m_registry.reset();
    m_config.reset();
}

Form9 *TestWebNewsWindow::openNews(const QString &path)
{
    Form9 *form = m_registry->show<Form9>();
    inet1(form)->setUrl(m_server.url(path));
    return form;
}

void TestWebNewsWindow::press(Form9 *form)
{
    QTest::mouseClick(form->findChild<QLabel *>(Form9::kGetNews), Qt::LeftButton);
}

void TestWebNewsWindow::fetch(Form9 *form)
{
    press(form);
    QVERIFY(inet1(form)->isRunning());
    QTRY_VERIFY(!inet1(form)->isRunning());
}

void TestWebNewsWindow::webNewsItemReplacesTheMainBar()
{
    QPointer<Form1> bar = m_registry->show<Form1>();
    QAction *item =
        m_registry->find<Form2>()->optionMenu()->findChild<QAction *>(Form2::kWebNewsItem);
    QVERIFY(item);
    // Chosen from the bar's own "Options" popup, as the user does it.
    QTimer::singleShot(0, this, [item] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        menu->setActiveAction(item);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mouseClick(bar->findChild<QLabel *>(Form1::kOptions), Qt::LeftButton);

    QTRY_VERIFY(!m_registry->isLoaded(Form1::kId));
    auto *news = m_registry->find<Form9>();
    QVERIFY(news);
    QVERIFY(news->isVisible());
    QCOMPARE(inet1(news)->url(), newsPageUrl());
    QVERIFY(!inet1(news)->isRunning()); // nothing is fetched until asked
    QTRY_VERIFY(bar.isNull());          // deleted once the popup had returned
}

void TestWebNewsWindow::opensEmptyWithItsControls()
{
    Form9 *form = m_registry->show<Form9>();
    QCOMPARE(form->titleStrip()->text(), QStringLiteral("Venbrook - Web News"));
    QCOMPARE(form->size(), twSize(4680, 3555));
    QPlainTextEdit *text = text1(form);
    QVERIFY(text);
    QCOMPARE(text->geometry(), twRect(120, 480, 4455, 2655));
    QVERIFY(text->toPlainText().isEmpty());
    QVERIFY(text->isReadOnly()); // only for reading
    QCOMPARE(text->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    auto *label2 = form->findChild<QLabel *>(Form9::kGetNews);
    QCOMPARE(label2->text(), QStringLiteral("Get Web News"));
    QCOMPARE(label2->geometry(), twRect(1320, 3240, 2055, 255));
    QCOMPARE(label2->focusPolicy(), Qt::TabFocus);
    QVERIFY(!form->findChild<QWidget *>(Form9::kSkinField)->isVisible());
    QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!inet1(form)->isRunning());
}

void TestWebNewsWindow::takesItsSkinFromWebnewsBmp()
{
    const QString skins = m_config->root() + QStringLiteral("/skins");
    QVERIFY(QDir().mkpath(skins));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(skins + QStringLiteral("/webnews.bmp"), "BMP"));
    m_config->writeSettings("[OPTION]\r\nSKIN=" + skins.toUtf8() + "\r\n");

    Form9 *form = m_registry->show<Form9>();
    QCOMPARE(form->findChild<QLineEdit *>(Form9::kSkinField)->text(), skins);
    QCOMPARE(form->skinPicture().size(), QSize(40, 30));
}

void TestWebNewsWindow::eachPressReplacesTheWholeText()
{
    Form9 *form = openNews("/markup");
    QPlainTextEdit *text = text1(form);

    fetch(form);
    QCOMPARE(text->toPlainText(), kMarkup); // shown raw, not rendered
    fetch(form);
    QCOMPARE(m_server.requests("/markup"), 2);
    QCOMPARE(text->toPlainText(), kMarkup); // replaced, not appended

    // A CR LF page: each CR LF is one line break, no empty lines between.
    inet1(form)->setUrl(m_server.url("/crlf"));
    fetch(form);
    QCOMPARE(text->blockCount(), 4);
    QCOMPARE(text->toPlainText(), QStringLiteral("first\nsecond\n\nfourth"));

    inet1(form)->setUrl(m_server.url("/empty"));
    fetch(form);
    QCOMPARE(text->toPlainText(), QString());
}

void TestWebNewsWindow::failureShowsOneLineInPlaceOfTheText()
{
    Form9 *form = openNews("/markup");
    QPlainTextEdit *text = text1(form);
    fetch(form);
    QCOMPARE(text->toPlainText(), kMarkup);

    inet1(form)->setUrl(m_server.url("/missing")); // the server's 404
    fetch(form);
    QCOMPARE(text->toPlainText(),
             QStringLiteral("Could not fetch the news: the server answered 404 Not Found"));
    QCOMPARE(text->blockCount(), 1);

    // The window stays usable: the next good fetch shows the page again.
    inet1(form)->setUrl(m_server.url("/markup"));
    fetch(form);
    QCOMPARE(text->toPlainText(), kMarkup);
}

void TestWebNewsWindow::longPageScrollsAndLongLinesWrap()
{
    QByteArray page = QByteArray("wrap ").repeated(400) + '\n'; // one long line first
    for (int i = 0; i < 200; ++i)
        page += "line " + QByteArray::number(i) + '\n';
    m_server.route("/long", HttpTestServer::page(page, "text/plain"));
    // One line far past what the box lays out at once comes in pieces, all of it there.
    const QByteArray huge = QByteArray("0123456789abcdef").repeated(5000);
    m_server.route("/huge-line", HttpTestServer::page(huge, "text/plain"));

    Form9 *form = openNews("/long");
    QPlainTextEdit *text = text1(form);
    fetch(form);
    QTRY_VERIFY(text->verticalScrollBar()->maximum() > 0);
    QVERIFY(text->verticalScrollBar()->isVisible());
    QCOMPARE(text->horizontalScrollBar()->maximum(), 0);
    const QTextBlock first = text->document()->firstBlock();
    QVERIFY(first.layout()->lineCount() > 1);
    QCOMPARE(first.text(), QString::fromLatin1(QByteArray("wrap ").repeated(400)));

    text->verticalScrollBar()->setValue(text->verticalScrollBar()->maximum());
    inet1(form)->setUrl(m_server.url("/huge-line"));
    fetch(form);
    QTRY_COMPARE(text->blockCount(), int(huge.size() / Form9::kMaxShownLineLength) + 1);
    QCOMPARE(text->toPlainText().remove(u'\n'), QString::fromLatin1(huge));
    QCOMPARE(text->verticalScrollBar()->value(), 0); // a new page starts at its top
}

void TestWebNewsWindow::bigPageArrivesWholeAndFailureStopsIt()
{
    // Enough CR LF lines, some empty, to go into Text1 over many turns.
    QByteArray page;
    QString shown;
    for (int i = 0; i < 5 * Form9::kPieceLines; ++i) {
        const QByteArray line = (i % 3 == 0) ? QByteArray() : "item " + QByteArray::number(i);
        page += line + "\r\n";
        shown += QString::fromLatin1(line) + u'\n';
    }
    m_server.route("/big", HttpTestServer::page(page, "text/plain"));

    Form9 *form = openNews("/big");
    QPlainTextEdit *text = text1(form);
    int turns = 0;
    QTimer probe;
    connect(&probe, &QTimer::timeout, this, [&] { ++turns; });
    probe.start(0);
    int blocksWhenArrived = 0;
    connect(inet1(form), &NewsFetcher::finished, this,
            [&] { blocksWhenArrived = text->blockCount(); });

    fetch(form);
    QVERIFY(blocksWhenArrived > 0);
    QVERIFY(blocksWhenArrived < 5 * Form9::kPieceLines); // not all in one turn
    QTRY_COMPARE(text->toPlainText(), shown);
    QCOMPARE(text->blockCount(), 5 * Form9::kPieceLines + 1);
    QVERIFY(turns >= 4);

    // A failure while a page is still going in replaces all of it.
    emit inet1(form)->finished(QString::fromLatin1(page));
    emit inet1(form)->failed(QStringLiteral("the connection was refused"));
    // Ten more turns of the event loop, twice the five pieces of the whole page:
    // a piece still queued would have been added by then.
    const int turnsAtFailure = turns;
    QVERIFY(QTest::qWaitFor([&] { return turns >= turnsAtFailure + 10; }));
    QCOMPARE(text->toPlainText(),
             QStringLiteral("Could not fetch the news: the connection was refused"));
}

void TestWebNewsWindow::pressDuringFetchStartsNothingAndTheClockRuns()
{
    Form1 *bar = m_registry->show<Form1>();
    auto *clock = bar->findChild<QLabel *>(Form1::kClock);
    Form9 *form = openNews("/markup");
    QPlainTextEdit *text = text1(form);
    fetch(form);

    inet1(form)->setUrl(m_server.url("/stall"));
    inet1(form)->setStallTimeout(1500ms);
    const int before = m_server.requests("/stall");

    int ticks = 0;
    QStringList clockTexts{clock->text()};
    QTimer probe;
    connect(&probe, &QTimer::timeout, this, [&] {
        ++ticks;
        if (clockTexts.constLast() != clock->text())
            clockTexts << clock->text();
    });
    probe.start(50);

    press(form);
    QTRY_COMPARE(m_server.requests("/stall"), before + 1);
    press(form);                            // during the fetch: nothing new
    QCOMPARE(text->toPlainText(), kMarkup); // the earlier page stays while waiting
    QTRY_VERIFY_WITH_TIMEOUT(!inet1(form)->isRunning(), 4000);
    QCOMPARE(m_server.requests("/stall"), before + 1);
    QCOMPARE(text->toPlainText(),
             QStringLiteral("Could not fetch the news: the server sent nothing for 1.5 seconds"));

    // The event loop kept turning all along, and the clock with it.
    QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
    QVERIFY2(clockTexts.size() >= 2, qPrintable(clockTexts.join(u',')));
}

void TestWebNewsWindow::closingDuringFetchAbortsAndShowsTheMainBar()
{
    QTRY_COMPARE(m_server.openConnections(), 0);
    Form9 *form = openNews("/stall");
    text1(form)->setPlainText(QStringLiteral("typed by the user"));
    press(form);
    QTRY_COMPARE(m_server.openConnections(), 1);

    QPointer<Form9> closing(form);
    QTest::mouseClick(form->closeLabel(), Qt::LeftButton);
    QVERIFY(!m_registry->isLoaded(Form9::kId));
    QVERIFY(m_registry->find<Form1>());
    QVERIFY(m_registry->find<Form1>()->isVisible());
    QTRY_VERIFY(closing.isNull());
    QTRY_COMPARE(m_server.openConnections(), 0);

    // Opened again through "Web News": a fresh, empty window.
    m_registry->form<Form2>()->webnews_Click();
    Form9 *again = m_registry->find<Form9>();
    QVERIFY(again && again->isVisible());
    QVERIFY(text1(again)->toPlainText().isEmpty());
    QVERIFY(!inet1(again)->isRunning());
}

void TestWebNewsWindow::pageOfTooManyLinesEndsWithALineSayingSo()
{
    // Nothing but line breaks, three more than the window shows.
    m_server.route("/breaks",
                   HttpTestServer::page(QByteArray(Form9::kMaxShownLines + 3, '\n'), "text/plain"));
    Form9 *form = openNews("/breaks");
    QPlainTextEdit *text = text1(form);
    fetch(form);
    QTRY_COMPARE(text->document()->lastBlock().text(),
                 QStringLiteral("[3 more lines of the page are not shown]"));
    QCOMPARE(text->blockCount(), int(Form9::kMaxShownLines) + 1);
    QVERIFY(text->document()->firstBlock().text().isEmpty());
}

void TestWebNewsWindow::storedNewsAddressIsFetchedAtEachPress()
{
    m_server.route("/stored", HttpTestServer::page("the stored page", "text/plain"));
    // The fetcher's own address stands for the built-in one.
    Form9 *form = openNews("/crlf");
    QPlainTextEdit *text = text1(form);
    fetch(form);
    QCOMPARE(text->toPlainText(), QStringLiteral("first\nsecond\n\nfourth"));

    storeNewsAddress(m_server.url("/stored").toString());
    fetch(form);
    QCOMPARE(text->toPlainText(), QStringLiteral("the stored page"));
    QCOMPARE(inet1(form)->url(), m_server.url("/crlf"));

    // Anything but an http or https address: the failure line, and no fetch.
    for (const QString &bad :
         {QStringLiteral("ftp://127.0.0.1:%1/stored"), QStringLiteral("file:///stored"),
          QStringLiteral("not an address")}) {
        const int before = m_server.requests("/stored");
        storeNewsAddress(bad.arg(m_server.port()));
        press(form);
        QVERIFY(!inet1(form)->isRunning());
        QCOMPARE(text->toPlainText(),
                 QStringLiteral(
                     "Could not fetch the news: the news address is not an http or https address"));
        QTest::qWait(50);
        QCOMPARE(m_server.requests("/stored"), before);
    }

    // An empty value counts as no address stored: the built-in one again.
    storeNewsAddress({});
    fetch(form);
    QCOMPARE(text->toPlainText(), QStringLiteral("first\nsecond\n\nfourth"));
}

void TestWebNewsWindow::storedHttpsAddressIsFetched()
{
    QTemporaryDir folder;
    const QSslConfiguration tls = HttpTestServer::selfSignedTls(folder.path());
    QVERIFY(!tls.localCertificate().isNull());
    HttpTestServer server(tls);
    server.route("/news", HttpTestServer::page("<p>over TLS</p>"));
    storeNewsAddress(server.url("/news").toString());

    Form9 *form = openNews("/stall");
    const int stalls = m_server.requests("/stall");
    inet1(form)->addCaCertificates({tls.localCertificate()});
    fetch(form);
    QCOMPARE(text1(form)->toPlainText(), QStringLiteral("<p>over TLS</p>"));
    QCOMPARE(server.requests("/news"), 1);
    QCOMPARE(m_server.requests("/stall"), stalls);
}

QTEST_MAIN(TestWebNewsWindow)
#include "test_web_news_window.moc"
