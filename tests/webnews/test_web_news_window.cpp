// The web news window: opened from the options menu, fetching the address
// typed into it on request, showing feeds as headlines, pages as text or one
// line saying why not, opening links, and never holding up the rest of the
// program.

#include "http_test_server.h"
#include "mainbar/main_bar.h"
#include "mainbar/menu_holder.h"
#include "news_fixtures.h"
#include "shell/twips.h"
#include "shell/window_registry.h"
#include "support/test_support.h"
#include "webnews/news_fetcher.h"
#include "webnews/web_news_window.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <ctime>
#include <memory>

using namespace std::chrono_literals;
using namespace venbrook;
using namespace venbrook::test;

namespace {

// Expected text when "Get Web News" is pressed with an empty address; the same press also moves
// the focus to the address box.
const QString kAskForAddress =
    QStringLiteral("Type the address of a news page or feed in the box above, then press Return or "
                   "\"Get Web News\".");
// Expected single line for any address that is not a well-formed http or https address, including
// one with a space in its host.
const QString kNotWeb =
    QStringLiteral("Could not fetch the news: the news address is not an http or https address");

} // namespace

// Stands in for the user's browser: every address the window opens, of any scheme.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Addresses in the order the window asked for them to be opened, so a test can check both what
    // was opened and how many times.
    QList<QUrl> opened;
public slots:
    // Registered by name through QDesktopServices::setUrlHandler, so it must stay a slot taking a
    // const QUrl reference.
    void open(const QUrl &url) { opened << url; }
};

// Drives a real WebNewsWindow, opened through a WindowRegistry, against a local HTTP server, and
// checks what the user sees: layout, fetched text, remembered addresses, links opened and the
// event loop staying responsive during fetches.
class TestWebNewsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void webNewsItemReplacesTheMainBar();
    void opensWithTheAddressFirstAndTheTextEmpty();
    void takesItsSkinFromWebnewsBmp();
    void feedsAndPagesAreShownAsText_data();
    void feedsAndPagesAreShownAsText();
    void eachPressReplacesTheWholeText();
    void feedOverTlsFromATrustedServer();
    void nothingButThePageItselfIsRequested();
    void addressIsTypedRememberedAndOfferedAgain();
    void noAddressAsksForOneAndOtherSchemesFetchNothing();
    void linksOpenOnReturnOrDoubleClick();
    void failureShowsOneLineInPlaceOfTheText();
    void addressWithoutSchemeFallsBackToPlainHttp();
    void linkThatCannotBeOpenedIsTold();
    void longPageScrollsAndLongLinesWrap();
    void bigPageArrivesWholeAndFailureStopsIt();
    void pressDuringFetchStartsNothingAndTheClockRuns();
    void eventLoopTurnsWhileALargePageIsConverted();
    void closingDuringFetchAbortsAndShowsTheMainBar();
    void pageOfTooManyLinesEndsWithALineSayingSo();

private:
    // The window, opened with path on the test server typed in as its address.
    WebNewsWindow *openNews(const QString &path);
    // The child widgets are looked up by the object names WebNewsWindow publishes; findChild gives
    // null when no child has that name.
    QPlainTextEdit *text1(WebNewsWindow *form) const
    {
        return form->findChild<QPlainTextEdit *>(WebNewsWindow::kNewsText);
    }
    QComboBox *address(WebNewsWindow *form) const
    {
        return form->findChild<QComboBox *>(WebNewsWindow::kAddress);
    }
    QLabel *statusLine(WebNewsWindow *form) const
    {
        return form->findChild<QLabel *>(WebNewsWindow::kStatusLine);
    }
    // The window's own fetcher, through which tests add trusted certificates, shorten the stall
    // timeout or emit results directly.
    NewsFetcher *inet1(WebNewsWindow *form) const
    {
        return form->findChild<NewsFetcher *>(WebNewsWindow::kFetcher);
    }
    void press(WebNewsWindow *form);
    // Presses "Get Web News" and waits until the page is shown or the fetch failed.
    void fetch(WebNewsWindow *form);
    // The origin of the test server, "http://127.0.0.1:port".
    QString origin() const { return m_server.url({}).toString(); }

    // One server for the whole run: routes added in initTestCase or inside a test stay in place
    // for every later test.
    HttpTestServer m_server;
    // Replaced in init, so each test starts with no settings file.
    std::unique_ptr<test::TempConfig> m_config;
    std::unique_ptr<WindowRegistry> m_registry;
};

void TestWebNewsWindow::initTestCase()
{
    // Fixing the zone and calling tzset makes any time turned into local time come out the same
    // wherever the tests run.
    qputenv("TZ", "UTC");
    tzset();
    // A zero port would mean the server never started listening, and every address built from it
    // would be useless.
    QVERIFY(m_server.port() != 0);
    m_server.route("/rss2", HttpTestServer::page(kRss2Feed, "text/xml"));
    m_server.route("/atom", HttpTestServer::page(kAtomFeed, "application/atom+xml"));
    // Called a web page by its server: judged by what it holds.
    m_server.route("/rss1", HttpTestServer::page(kRss1Feed, "text/html"));
    m_server.route("/page", HttpTestServer::page(kHtmlPage));
    m_server.route("/plain",
                   HttpTestServer::page("first <b>\r\n  second &amp;\r\n\r\nfourth", "text/plain"));
    m_server.route("/laughs", HttpTestServer::page(billionLaughsFeed(), "application/rss+xml"));
    m_server.route("/truncated", HttpTestServer::page(truncatedFeed(), "application/rss+xml"));
    // An empty body; eachPressReplacesTheWholeText expects it to leave the text box empty.
    m_server.route("/empty", HttpTestServer::page({}));
    // The tests use /stall as a path that never answers, so a fetch of it ends only through the
    // fetcher's stall timeout.
    m_server.route("/stall", {}, true);
}

void TestWebNewsWindow::init()
{
    // Fresh settings and a fresh registry per test keep remembered addresses and open windows from
    // carrying over between tests.
    m_config = std::make_unique<test::TempConfig>();
    m_registry = std::make_unique<WindowRegistry>();
    // MainBar is the registry's home window; closingDuringFetchAbortsAndShowsTheMainBar expects it
    // shown again when the news window closes.
    m_registry->setHome<MainBar>();
}

void TestWebNewsWindow::cleanup()
{
    // The registry goes first, so windows are torn down while the temporary configuration they
    // were opened with still exists.
    m_registry.reset();
    m_config.reset();
}

// Only types the address; nothing is fetched until press or fetch is called.
WebNewsWindow *TestWebNewsWindow::openNews(const QString &path)
{
    WebNewsWindow *form = m_registry->show<WebNewsWindow>();
    address(form)->setEditText(m_server.url(path).toString());
    return form;
}

void TestWebNewsWindow::press(WebNewsWindow *form)
{
    // Clicks the label, as the user does, rather than calling a method of the window.
    QTest::mouseClick(form->findChild<QLabel *>(WebNewsWindow::kGetNews), Qt::LeftButton);
}

void TestWebNewsWindow::fetch(WebNewsWindow *form)
{
    press(form);
    // Busy right after the click shows the fetch starts within the click itself; QTRY_VERIFY then
    // waits up to its default timeout for it to end.
    QVERIFY(form->isBusy());
    QTRY_VERIFY(!form->isBusy());
}

void TestWebNewsWindow::webNewsItemReplacesTheMainBar()
{
    // Requests made by earlier tests on the shared server are counted first, so only new ones are
    // compared below.
    const qsizetype requests = m_server.requestedPaths().size();
    QPointer<MainBar> bar = m_registry->show<MainBar>();
    QAction *item = m_registry->find<MenuHolder>()->optionMenu()->findChild<QAction *>(
        MenuHolder::kWebNewsItem);
    QVERIFY(item);
    // Chosen from the bar's own "Options" popup, as the user does it.
    QTimer::singleShot(0, this, [item] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        menu->setActiveAction(item);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mouseClick(bar->findChild<QLabel *>(MainBar::kOptions), Qt::LeftButton);

    // MainBar::kId is no longer loaded once the news window has replaced it.
    QTRY_VERIFY(!m_registry->isLoaded(MainBar::kId));
    auto *news = m_registry->find<WebNewsWindow>();
    QVERIFY(news);
    QVERIFY(news->isVisible());
    QCOMPARE(address(news)->currentText(), QString()); // no built-in address
    QVERIFY(!news->isBusy());                          // nothing is fetched until asked
    QCOMPARE(m_server.requestedPaths().size(), requests);
    // The bar outlives the click briefly, so its deletion is awaited rather than checked at once.
    QTRY_VERIFY(bar.isNull()); // deleted once the popup had returned
}

void TestWebNewsWindow::opensWithTheAddressFirstAndTheTextEmpty()
{
    WebNewsWindow *form = m_registry->show<WebNewsWindow>();
    QCOMPARE(form->titleStrip()->text(), QStringLiteral("Venbrook - Web News"));
    // Two lines taller than a window without the address and the status line.
    QCOMPARE(form->size(), twSize(4680, 3555 + 360 + 360));
    QComboBox *box = address(form);
    QVERIFY(box);
    QCOMPARE(box->geometry(), twRect(120, 480, 4455, 285));
    QVERIFY(box->isEditable() && box->isVisible());
    QCOMPARE(box->accessibleName(), QStringLiteral("Address"));
    QVERIFY(!box->lineEdit()->placeholderText().isEmpty());
    // The address box takes the focus first so the user can type at once.
    QCOMPARE(form->focusWidget(), box);
    QPlainTextEdit *text = text1(form);
    QTest::keyClick(box, Qt::Key_Tab); // Tab goes on to the text
    QCOMPARE(form->focusWidget(), text);
    QCOMPARE(text->geometry(), twRect(120, 840, 4455, 2655));
    QVERIFY(text->toPlainText().isEmpty());
    QVERIFY(text->isReadOnly()); // only for reading
    QCOMPARE(text->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    auto *label2 = form->findChild<QLabel *>(WebNewsWindow::kGetNews);
    QCOMPARE(label2->text(), QStringLiteral("Get Web News"));
    QCOMPARE(label2->geometry(), twRect(1320, 3600, 2055, 255));
    QCOMPARE(label2->focusPolicy(), Qt::TabFocus);
    // The skin path field exists on the window but stays hidden; takesItsSkinFromWebnewsBmp reads
    // it.
    QVERIFY(!form->findChild<QWidget *>(WebNewsWindow::kSkinField)->isVisible());
    QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
}

void TestWebNewsWindow::takesItsSkinFromWebnewsBmp()
{
    const QString skins = m_config->root() + QStringLiteral("/skins");
    QVERIFY(QDir().mkpath(skins));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(skins + QStringLiteral("/webnews.bmp"), "BMP"));
    // The settings file is written with CR LF line ends and an upper-case option section.
    m_config->writeSettings("[OPTION]\r\nSKIN=" + skins.toUtf8() + "\r\n");

    WebNewsWindow *form = m_registry->show<WebNewsWindow>();
    QCOMPARE(form->findChild<QLineEdit *>(WebNewsWindow::kSkinField)->text(), skins);
    // 40 by 30 is the size of the picture saved above, showing webnews.bmp from the configured
    // skin folder was loaded.
    QCOMPARE(form->skinPicture().size(), QSize(40, 30));
}

void TestWebNewsWindow::feedsAndPagesAreShownAsText_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");

    QTest::newRow("RSS 2.0") << "/rss2" << kRss2Text;
    // Atom and HTML expected texts depend on the server's origin because relative links are shown
    // made absolute.
    QTest::newRow("Atom") << "/atom" << atomText(origin());
    QTest::newRow("RSS 1.0 called text/html") << "/rss1" << kRss1Text;
    QTest::newRow("HTML page") << "/page" << htmlPageText(origin());
    QTest::newRow("plain text, as it came") << "/plain"
                                            << "first <b>\n  second &amp;\n\nfourth";
    // A feed from billionLaughsFeed() is expected to be refused, with kRefusedFeedText shown
    // instead of expanded content.
    QTest::newRow("billion laughs") << "/laughs" << kRefusedFeedText;
    // The headlines read before the feed breaks off are kept, followed by one bracketed line
    // giving the parser's reason and line.
    QTest::newRow("truncated feed")
        << "/truncated"
        << kTruncatedText +
               "\n\n[The rest of the feed could not be read: Premature end of document (line 18)]";
}

void TestWebNewsWindow::feedsAndPagesAreShownAsText()
{
    QFETCH(QString, path);
    QFETCH(QString, text);
    WebNewsWindow *form = openNews(path);
    fetch(form);
    QCOMPARE(text1(form)->toPlainText(), text);
}

void TestWebNewsWindow::eachPressReplacesTheWholeText()
{
    WebNewsWindow *form = openNews("/page");
    QPlainTextEdit *text = text1(form);
    // Counted before, because other tests also fetch /page on the shared server.
    const int before = m_server.requests("/page");

    fetch(form);
    QCOMPARE(text->toPlainText(), htmlPageText(origin()));
    fetch(form);
    // Two presses make exactly two requests: nothing is cached between presses.
    QCOMPARE(m_server.requests("/page"), before + 2);
    QCOMPARE(text->toPlainText(), htmlPageText(origin())); // replaced, not appended

    address(form)->setEditText(m_server.url("/empty").toString());
    fetch(form);
    // An empty body clears the previous page rather than leaving it in place.
    QCOMPARE(text->toPlainText(), QString());
}

void TestWebNewsWindow::feedOverTlsFromATrustedServer()
{
    // Skipped where no TLS server can be run; the rest of the test depends on one.
    VENBROOK_SKIP_WITHOUT_TLS_SERVER();
    QTemporaryDir folder;
    const QSslConfiguration tls = HttpTestServer::selfSignedTls(folder.path());
    QVERIFY(!tls.localCertificate().isNull());
    HttpTestServer server(tls);
    server.route("/feed", HttpTestServer::page(kRss2Feed, "application/rss+xml"));

    WebNewsWindow *form = m_registry->show<WebNewsWindow>();
    address(form)->setEditText(server.url("/feed").toString());
    // The self-signed certificate is trusted only by this window's fetcher, so the https fetch can
    // succeed.
    inet1(form)->addCaCertificates({tls.localCertificate()});
    fetch(form);
    QCOMPARE(text1(form)->toPlainText(), kRss2Text);
    // The certificate check and the feed need one request only.
    QCOMPARE(server.requestedPaths(), QList<QByteArray>{"/feed"});
}

void TestWebNewsWindow::nothingButThePageItselfIsRequested()
{
    // The page names a style sheet, a script, pictures, a frame and links on
    // this server; none of them is asked for, now or later.
    HttpTestServer server;
    // A separate server, so its requested paths hold only what this test causes.
    server.route("/news", HttpTestServer::page(kHtmlPage));
    WebNewsWindow *form = m_registry->show<WebNewsWindow>();
    address(form)->setEditText(server.url("/news").toString());
    fetch(form);
    QTRY_COMPARE(text1(form)->toPlainText(), htmlPageText(server.url({}).toString()));
    // Time for any late request for the page's style sheet, script, pictures or frame to arrive
    // before the list is checked.
    QTest::qWait(300);
    QCOMPARE(server.requestedPaths(), QList<QByteArray>{"/news"});
}

void TestWebNewsWindow::addressIsTypedRememberedAndOfferedAgain()
{
    // A settings file the program wrote before, its option section spelt as
    // the skin chooser writes it.
    m_config->writeSettings("[QS]\r\nQS1=xterm\r\n[Option]\r\nSkin=/skins/brook\r\n");
    WebNewsWindow *form = m_registry->show<WebNewsWindow>();
    QLineEdit *typing = address(form)->lineEdit();
    const QString rss2 = m_server.url("/rss2").toString();
    const QString atom = m_server.url("/atom").toString();

    QTest::keyClicks(typing, rss2);
    // Return in the address box fetches, just as the label does.
    QTest::keyClick(typing, Qt::Key_Return);
    QVERIFY(form->isBusy());
    QTRY_COMPARE(text1(form)->toPlainText(), kRss2Text);
    // The first address fetched is stored as NEWSURL with nothing in the recent list yet.
    QCOMPARE(m_config->settingsBytes(), "[QS]\r\nQS1=xterm\r\n[Option]\r\nSkin=/skins/brook\r\n"
                                        "NEWSURL=" +
                                            rss2.toUtf8() + "\r\n");

    typing->clear();
    QTest::keyClicks(typing, atom);
    QTest::keyClick(typing, Qt::Key_Return);
    QTRY_COMPARE(text1(form)->toPlainText(), atomText(origin()));
    // The new address takes NEWSURL and the one before moves to NEWSRECENT1.
    QCOMPARE(m_config->settingsBytes(), "[QS]\r\nQS1=xterm\r\n[Option]\r\nSkin=/skins/brook\r\n"
                                        "NEWSURL=" +
                                            atom.toUtf8() + "\r\nNEWSRECENT1=" + rss2.toUtf8() +
                                            "\r\n");

    // Closed and opened again: the last address is there, the one before on offer.
    QTest::mouseClick(form->closeLabel(), Qt::LeftButton);
    // Reopening reads the stored addresses: the current one in the edit field and both, newest
    // first, in the list.
    form = m_registry->show<WebNewsWindow>();
    QComboBox *box = address(form);
    QCOMPARE(box->currentText(), atom);
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->itemText(0), atom);
    QCOMPARE(box->itemText(1), rss2);

    // Picked from the list with the keyboard and fetched: it comes first again.
    box->setFocus();
    // Down moves to the next list item, index 1, which is rss2.
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(box->currentText(), rss2);
    QVERIFY(!form->isBusy()); // choosing does not fetch
    fetch(form);
    QCOMPARE(text1(form)->toPlainText(), kRss2Text);
    // Fetching an older address moves it back to the front without duplicating it; the list still
    // has two entries.
    QCOMPARE(box->itemText(0), rss2);
    QCOMPARE(box->itemText(1), atom);
    QCOMPARE(m_config->settingsBytes(), "[QS]\r\nQS1=xterm\r\n[Option]\r\nSkin=/skins/brook\r\n"
                                        "NEWSURL=" +
                                            rss2.toUtf8() + "\r\nNEWSRECENT1=" + atom.toUtf8() +
                                            "\r\n");
}

void TestWebNewsWindow::noAddressAsksForOneAndOtherSchemesFetchNothing()
{
    const qsizetype requests = m_server.requestedPaths().size();
    WebNewsWindow *form = m_registry->show<WebNewsWindow>();
    QPlainTextEdit *text = text1(form);
    text->setFocus();
    // The focus is put on the text first, so the move back to the address box is seen.
    press(form);
    QVERIFY(!form->isBusy());
    QCOMPARE(text->toPlainText(), kAskForAddress);
    QCOMPARE(form->focusWidget(), address(form));

    for (const QString &bad :
         {QStringLiteral("ftp://127.0.0.1:%1/rss2"), QStringLiteral("file:///etc/passwd"),
          QStringLiteral("javascript:alert(1)"), QStringLiteral("http://exa mple.org/")}) {
        address(form)->setEditText(bad.arg(m_server.port()));
        press(form);
        QVERIFY(!form->isBusy());
        QCOMPARE(text->toPlainText(), kNotWeb);
    }
    // A short wait gives any stray request time to reach the server before the count is compared.
    QTest::qWait(50);
    QCOMPARE(m_server.requestedPaths().size(), requests);
    // Refused addresses are not remembered, so no settings file is created.
    QVERIFY(!QFile::exists(m_config->settingsFile())); // nothing remembered
}

void TestWebNewsWindow::linksOpenOnReturnOrDoubleClick()
{
    UrlRecorder browser;
    const QStringList schemes{"http", "https", "ftp", "file", "javascript"};
    // Every scheme on the page is routed to the recorder, so an address opened under any of them
    // would be recorded instead of reaching a real browser.
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &browser, "open");
    // Handlers are unset when the test leaves, even on a failed check, so later tests and the
    // system opener are unaffected.
    auto unset = qScopeGuard([&] {
        for (const QString &scheme : schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    });
    m_server.route("/links", HttpTestServer::page("ftp://127.0.0.1/file\n"
                                                  "file:///etc/passwd and javascript:alert(1)\n"
                                                  "No address here\n"
                                                  "Read on at https://brook.example/story.\n",
                                                  "text/plain"));
    WebNewsWindow *form = openNews("/links");
    QPlainTextEdit *text = text1(form);
    fetch(form);
    const QString shown = text->toPlainText();
    auto returnOnLine = [&](int line) {
        // NextWord puts the cursor at the second word of the line, inside it, so the line and not
        // the one before is the one acted on.
        QTextCursor cursor(text->document()->findBlockByNumber(line));
        cursor.movePosition(QTextCursor::NextWord);
        text->setTextCursor(cursor);
        QTest::keyClick(text, Qt::Key_Return);
    };

    returnOnLine(3);
    // Only the https address opens, and the full stop after it is not part of the link.
    QCOMPARE(browser.opened, QList<QUrl>{QUrl("https://brook.example/story")});
    QCOMPARE(text->toPlainText(), shown); // opening it added no line break
    // Return on a line with other schemes or none opens nothing.
    for (int line : {2, 1, 0})
        returnOnLine(line);
    QCOMPARE(browser.opened.size(), 1);

    // A double click on a link's line, here on the page's own menu link.
    address(form)->setEditText(m_server.url("/page").toString());
    fetch(form);
    const QTextBlock menu = text->document()->findBlock(text->toPlainText().indexOf("• Menu"));
    QVERIFY(menu.isValid());
    QTextCursor onMenu(menu);
    // Ten pixels right of the cursor rectangle's centre lands on the line's text, not its left
    // edge.
    const QPoint at = text->cursorRect(onMenu).center() + QPoint(10, 0);
    QTest::mouseDClick(text->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(browser.opened.size(), 2);
    // The page's relative menu link opens resolved against the server it came from.
    QCOMPARE(browser.opened.last(), m_server.url("/menu.html"));
}

void TestWebNewsWindow::failureShowsOneLineInPlaceOfTheText()
{
    WebNewsWindow *form = openNews("/rss2");
    QPlainTextEdit *text = text1(form);
    fetch(form);
    QCOMPARE(text->toPlainText(), kRss2Text);

    address(form)->setEditText(m_server.url("/missing").toString()); // the server's 404
    fetch(form);
    QCOMPARE(text->toPlainText(),
             QStringLiteral("Could not fetch the news: the server answered 404 Not Found"));
    // The failure replaces the whole feed with a single line.
    QCOMPARE(text->blockCount(), 1);

    // The window stays usable: the next good fetch shows the feed again.
    address(form)->setEditText(m_server.url("/rss2").toString());
    fetch(form);
    QCOMPARE(text->toPlainText(), kRss2Text);
}

void TestWebNewsWindow::addressWithoutSchemeFallsBackToPlainHttp()
{
    // A local feed on a plain http server, its address typed as people type it.
    HttpTestServer server;
    server.route("/rss.xml", HttpTestServer::page(kRss2Feed, "application/rss+xml"));
    const QString typed = QStringLiteral("127.0.0.1:%1/rss.xml").arg(server.port());
    const QString plain = QStringLiteral("http://") + typed;
    WebNewsWindow *form = m_registry->show<WebNewsWindow>();
    QTest::keyClicks(address(form)->lineEdit(), typed);
    QTest::keyClick(address(form)->lineEdit(), Qt::Key_Return);
    QTRY_VERIFY(!form->isBusy());
    QCOMPARE(text1(form)->toPlainText(), kRss2Text);
    // Only one request reaches the plain server, and the failed https attempt is not counted as a
    // request for the path.
    QCOMPARE(server.requests("/rss.xml"), 1);
    QLabel *status = statusLine(form);
    QVERIFY(status);
    // It says how the page came, where the address shows which address it was.
    QCOMPARE(status->text(),
             QStringLiteral("This came over plain http, unencrypted: https did not answer."));
    // The address box is rewritten to the http address actually used, and that is what gets
    // remembered.
    QCOMPARE(address(form)->currentText(), plain);
    const QByteArray remembered = "NEWSURL=" + plain.toUtf8() + "\r\n";
    QVERIFY(m_config->settingsBytes().contains(remembered));

    // The next page over https says nothing of the kind.
    VENBROOK_SKIP_WITHOUT_TLS_SERVER();
    QTemporaryDir folder;
    const QSslConfiguration tls = HttpTestServer::selfSignedTls(folder.path());
    QVERIFY(!tls.localCertificate().isNull());
    HttpTestServer secure(tls);
    secure.route("/feed", HttpTestServer::page(kRss2Feed, "application/rss+xml"));
    inet1(form)->addCaCertificates({tls.localCertificate()});
    address(form)->setEditText(QStringLiteral("127.0.0.1:%1/feed").arg(secure.port()));
    fetch(form);
    QCOMPARE(text1(form)->toPlainText(), kRss2Text);
    // A page that came over https restores the usual credit line in the status line.
    QCOMPARE(status->text(), FramedWindow::creditLine());

    // Typed with https://, it is fetched over https or not at all.
    address(form)->setEditText(QStringLiteral("https://") + typed);
    fetch(form);
    QVERIFY2(text1(form)->toPlainText().startsWith(QStringLiteral("Could not fetch the news: ")),
             qPrintable(text1(form)->toPlainText()));
    // Still one request: the failed https fetch did not fall back to the plain server.
    QCOMPARE(server.requests("/rss.xml"), 1);
    QCOMPARE(status->text(), FramedWindow::creditLine());
}

void TestWebNewsWindow::linkThatCannotBeOpenedIsTold()
{
    // A browser that cannot be started: the system's opener reports failure.
    QObject noBrowser;
    // The handler object has no slot of that name, so opening the link fails and Qt warns;
    // ignoreMessage below expects that warning.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &noBrowser, "noSuchBrowser");
    auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); });
    m_server.route("/link",
                   HttpTestServer::page("Read on at https://brook.example/story.\n", "text/plain"));
    WebNewsWindow *form = openNews("/link");
    QPlainTextEdit *text = text1(form);
    fetch(form);
    QTextCursor cursor(text->document()->firstBlock());
    cursor.movePosition(QTextCursor::NextWord);
    text->setTextCursor(cursor);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("noSuchBrowser")));
    QTest::keyClick(text, Qt::Key_Return);
    const QString told = QStringLiteral("No web browser could open https://brook.example/story");
    QVERIFY(statusLine(form));
    QCOMPARE(statusLine(form)->text(), told);
    // The same message is set as the text box's accessible description, so it is available beyond
    // the status line.
    QCOMPARE(text->accessibleDescription(), told);
}

void TestWebNewsWindow::longPageScrollsAndLongLinesWrap()
{
    // "wrap " repeated 400 times is 2000 characters on one line, followed by 200 short lines.
    QByteArray page = QByteArray("wrap ").repeated(400) + '\n'; // one long line first
    for (int i = 0; i < 200; ++i)
        page += "line " + QByteArray::number(i) + '\n';
    m_server.route("/long", HttpTestServer::page(page, "text/plain"));
    // One line far past what the box lays out at once comes in pieces, all of it there.
    const QByteArray huge = QByteArray("0123456789abcdef").repeated(5000);
    m_server.route("/huge-line", HttpTestServer::page(huge, "text/plain"));

    WebNewsWindow *form = openNews("/long");
    QPlainTextEdit *text = text1(form);
    fetch(form);
    QTRY_VERIFY(text->verticalScrollBar()->maximum() > 0);
    QVERIFY(text->verticalScrollBar()->isVisible());
    // WidgetWidth wrapping leaves nothing to scroll sideways.
    QCOMPARE(text->horizontalScrollBar()->maximum(), 0);
    const QTextBlock first = text->document()->firstBlock();
    QVERIFY(first.layout()->lineCount() > 1);
    // Wrapping is only visual: the first block keeps all 2000 characters on one line of text.
    QCOMPARE(first.text(), QString::fromLatin1(QByteArray("wrap ").repeated(400)));

    // Scrolled to the bottom first, so the check below shows a new page going back to its top.
    text->verticalScrollBar()->setValue(text->verticalScrollBar()->maximum());
    address(form)->setEditText(m_server.url("/huge-line").toString());
    fetch(form);
    // 80000 characters split into pieces of at most kMaxShownLineLength each; the expected block
    // count is that integer quotient plus one.
    QTRY_COMPARE(text->blockCount(), int(huge.size() / WebNewsWindow::kMaxShownLineLength) + 1);
    // With the breaks removed the pieces join back into the whole line, so nothing is lost where
    // it was split.
    QCOMPARE(text->toPlainText().remove(u'\n'), QString::fromLatin1(huge));
    QCOMPARE(text->verticalScrollBar()->value(), 0); // a new page starts at its top
}

void TestWebNewsWindow::bigPageArrivesWholeAndFailureStopsIt()
{
    // Enough CR LF lines, some empty, to go into Text1 over many turns.
    QByteArray page;
    QString shown;
    for (int i = 0; i < 5 * WebNewsWindow::kPieceLines; ++i) {
        // Every third line is empty: i = 0, 3, 6 give empty lines, i = 1 gives "item 1".
        const QByteArray line = (i % 3 == 0) ? QByteArray() : "item " + QByteArray::number(i);
        page += line + "\r\n";
        shown += QString::fromLatin1(line) + u'\n';
    }
    m_server.route("/big", HttpTestServer::page(page, "text/plain"));

    WebNewsWindow *form = openNews("/big");
    QPlainTextEdit *text = text1(form);
    int turns = 0;
    QTimer probe;
    // A zero-interval timer fires once per event-loop turn, so turns counts how often the loop
    // ran.
    connect(&probe, &QTimer::timeout, this, [&] { ++turns; });
    probe.start(0);
    int blocksWhenShown = 0;
    // Records the block count at the first change of the text, to show the page did not go in all
    // at once.
    connect(text, &QPlainTextEdit::textChanged, this, [&] {
        if (blocksWhenShown == 0)
            blocksWhenShown = text->blockCount();
    });

    fetch(form);
    QVERIFY(blocksWhenShown > 1);
    QVERIFY(blocksWhenShown < 5 * WebNewsWindow::kPieceLines); // not all in one turn
    QTRY_COMPARE(text->toPlainText(), shown);
    // Each line ends in a line break, so the document has one empty block after the last line.
    QCOMPARE(text->blockCount(), 5 * WebNewsWindow::kPieceLines + 1);
    QVERIFY(turns >= 4);

    // A failure while a page is still going in replaces all of it. It comes
    // on the turn after the first piece shows, however loaded the machine is.
    bool failedWhileGoingIn = false;
    bool failureSent = false;
    connect(text, &QPlainTextEdit::textChanged, this, [&] {
        // The clearing at the start leaves one block and is passed over; only the first real piece
        // queues the failure.
        if (failureSent || text->blockCount() <= 1)
            return;
        failureSent = true;
        QMetaObject::invokeMethod(
            this,
            [&] {
                // Recorded at the moment the failure is emitted: fewer lines than the whole page
                // means it came while the page was still going in.
                failedWhileGoingIn = text->blockCount() < 5 * WebNewsWindow::kPieceLines;
                emit inet1(form)->failed(QStringLiteral("the connection was refused"));
            },
            Qt::QueuedConnection);
    });
    // Emitted directly on the fetcher, so the page goes in again without the server.
    emit inet1(form)->finished(page, "text/plain");
    QTRY_VERIFY(failureSent);
    QTRY_COMPARE(text->toPlainText(),
                 QStringLiteral("Could not fetch the news: the connection was refused"));
    QVERIFY(failedWhileGoingIn);
    // Ten more turns of the event loop, twice the five pieces of the whole page:
    // a piece still queued would have been added by then.
    const int turnsAtFailure = turns;
    QVERIFY(QTest::qWaitFor([&] { return turns >= turnsAtFailure + 10; }));
    QCOMPARE(text->toPlainText(),
             QStringLiteral("Could not fetch the news: the connection was refused"));
}

void TestWebNewsWindow::pressDuringFetchStartsNothingAndTheClockRuns()
{
    MainBar *bar = m_registry->show<MainBar>();
    auto *clock = bar->findChild<QLabel *>(MainBar::kClock);
    WebNewsWindow *form = openNews("/rss2");
    QPlainTextEdit *text = text1(form);
    fetch(form);

    address(form)->setEditText(m_server.url("/stall").toString());
    // 1500 ms is what the failure text below gives as 1.5 seconds.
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
    // Every 50 ms: at least 20 ticks over the stall means about a second of turns the fetch never
    // held up.
    probe.start(50);

    press(form);
    QTRY_COMPARE(m_server.requests("/stall"), before + 1);
    // A second press while busy makes no request, as the unchanged request count after the stall
    // shows.
    press(form);                              // during the fetch: nothing new
    QCOMPARE(text->toPlainText(), kRss2Text); // the earlier feed stays while waiting
    // 4000 ms leaves room past the 1.5 s stall timeout.
    QTRY_VERIFY_WITH_TIMEOUT(!form->isBusy(), 4000);
    QCOMPARE(m_server.requests("/stall"), before + 1);
    QCOMPARE(text->toPlainText(),
             QStringLiteral("Could not fetch the news: the server sent nothing for 1.5 seconds"));

    // The event loop kept turning all along, and the clock with it.
    QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
    // At least one change of the clock's text, showing the bar kept updating during the fetch.
    QVERIFY2(clockTexts.size() >= 2, qPrintable(clockTexts.join(u',')));
}

void TestWebNewsWindow::eventLoopTurnsWhileALargePageIsConverted()
{
    // The largest page the fetcher takes, all of it markup to read.
    QByteArray page;
    page.reserve(NewsFetcher::kMaxBodyBytes);
    // Each appended paragraph is far shorter than 100 bytes, so the loop stops with the page still
    // below kMaxBodyBytes.
    for (int n = 0; page.size() < NewsFetcher::kMaxBodyBytes - 100; ++n)
        page += "<p>Item " + QByteArray::number(n) + " of <a href=\"/n\">the news</a></p>\n";
    m_server.route("/large", HttpTestServer::page(page));
    WebNewsWindow *form = openNews("/large");

    int turnsWhileConverting = 0;
    bool arrived = false;
    connect(inet1(form), &NewsFetcher::finished, this, [&] { arrived = true; });
    QTimer probe;
    connect(&probe, &QTimer::timeout, this, [&] {
        // Counted only between the page's arrival and the end of busy, the time spent turning it
        // into text.
        if (arrived && form->isBusy())
            ++turnsWhileConverting;
    });
    probe.start(0);
    press(form);
    QTRY_VERIFY_WITH_TIMEOUT(!form->isBusy(), 30000);
    QVERIFY(arrived);
    // At least three turns during the conversion show it is spread over several turns of the event
    // loop.
    QVERIFY2(turnsWhileConverting >= 3, qPrintable(QString::number(turnsWhileConverting)));
    // Two lines for each of its paragraphs: more than the window shows.
    QTRY_VERIFY_WITH_TIMEOUT(text1(form)->document()->lastBlock().text().endsWith(
                                 u"more lines of the page are not shown]"),
                             30000);
    // The relative link /n is shown made absolute against the server's origin.
    QCOMPARE(text1(form)->document()->firstBlock().text(),
             QStringLiteral("Item 0 of the news <%1/n>").arg(origin()));
}

void TestWebNewsWindow::closingDuringFetchAbortsAndShowsTheMainBar()
{
    // Connections left open by earlier tests are first waited out, so the counts below are this
    // test's own.
    QTRY_COMPARE(m_server.openConnections(), 0);
    WebNewsWindow *form = openNews("/stall");
    // Text typed by the user is expected gone from the window opened again afterwards.
    text1(form)->setPlainText(QStringLiteral("typed by the user"));
    press(form);
    QTRY_COMPARE(m_server.openConnections(), 1);

    QPointer<WebNewsWindow> closing(form);
    QTest::mouseClick(form->closeLabel(), Qt::LeftButton);
    // Closing unloads the news window at once, though its object is deleted later.
    QVERIFY(!m_registry->isLoaded(WebNewsWindow::kId));
    QVERIFY(m_registry->find<MainBar>());
    QVERIFY(m_registry->find<MainBar>()->isVisible());
    QTRY_VERIFY(closing.isNull());
    // The stalled connection closes, so the fetch did not outlive the window.
    QTRY_COMPARE(m_server.openConnections(), 0);

    // Opened again through "Web News": a fresh, empty window with the address kept.
    m_registry->get<MenuHolder>()->openWebNews();
    WebNewsWindow *again = m_registry->find<WebNewsWindow>();
    QVERIFY(again && again->isVisible());
    QVERIFY(text1(again)->toPlainText().isEmpty());
    // The address is kept although its fetch never finished.
    QCOMPARE(address(again)->currentText(), m_server.url("/stall").toString());
    QVERIFY(!again->isBusy());
}

void TestWebNewsWindow::pageOfTooManyLinesEndsWithALineSayingSo()
{
    // Nothing but line breaks, three more than the window shows.
    m_server.route(
        "/breaks",
        HttpTestServer::page(QByteArray(WebNewsWindow::kMaxShownLines + 3, '\n'), "text/plain"));
    WebNewsWindow *form = openNews("/breaks");
    QPlainTextEdit *text = text1(form);
    fetch(form);
    QTRY_COMPARE(text->document()->lastBlock().text(),
                 QStringLiteral("[3 more lines of the page are not shown]"));
    // kMaxShownLines shown lines plus the one line telling how many were left out.
    QCOMPARE(text->blockCount(), int(WebNewsWindow::kMaxShownLines) + 1);
    QVERIFY(text->document()->firstBlock().text().isEmpty());
}

// Builds main with a QApplication, which the widgets, popups and desktop services here need.
QTEST_MAIN(TestWebNewsWindow)
#include "test_web_news_window.moc"
