// Turning fetched bytes into what a person reads: feeds as headlines, HTML
// pages as text, everything else as it came; which kind a body is; the link
// on a line; and the addresses the window remembers.

#include "news_fixtures.h"
#include "webnews/feed_text.h"
#include "webnews/html_text.h"
#include "webnews/news_address.h"
#include "webnews/news_fetcher.h"
#include "webnews/news_page.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <QRegularExpression>
#include <QTest>

#include <ctime>

using namespace venbrook;
using namespace venbrook::test;

// Lets NewsKind be used as a data column type and with QFETCH.
Q_DECLARE_METATYPE(venbrook::NewsKind)

namespace {

// Every resource libxml2 is asked to load, from any parser in this process.
QStringList g_loads;

// Has the shape of an xmlExternalEntityLoader: the URL, the public id (ignored), and the parser
// context.
xmlParserInputPtr recordLoad(const char *url, const char *, xmlParserCtxtPtr context)
{
    // A null URL is recorded as "(none)", so that even such a request shows up in g_loads.
    g_loads << QString::fromUtf8(url ? url : "(none)");
    // Loads nothing, whatever was asked.
    return xmlNewStringInputStream(context, reinterpret_cast<const xmlChar *>(""));
}

} // namespace

class TestNewsConvert : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void htmlPagesReadAsText_data();
    void htmlPagesReadAsText();
    void htmlLoadsNothingThePageNames();
    void feedsReadAsHeadlines_data();
    void feedsReadAsHeadlines();
    void brokenFeedsShowWhatWasReadThenSaySo();
    void feedDatesReadInLocalTime_data();
    void feedDatesReadInLocalTime();
    void kindIsJudgedByContent_data();
    void kindIsJudgedByContent();
    void pageTextIsBoundedLikeAPlainPage();
    void linkOnLineIsTheOneAtTheCursorOrTheFirst_data();
    void linkOnLineIsTheOneAtTheCursorOrTheFirst();
    void typedAddressIsReadStrictly_data();
    void typedAddressIsReadStrictly();
    void recentAddressesPutTheLastFirst_data();
    void recentAddressesPutTheLastFirst();
};

// Every date in the fixture texts is written in UTC, so local time must be UTC before any date is
// formatted.
void TestNewsConvert::initTestCase()
{
    qputenv("TZ", "UTC");
    // tzset makes the C library read the TZ that was just set.
    tzset();
}

void TestNewsConvert::htmlPagesReadAsText_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("text");

    const QByteArray html = "text/html";
    QTest::newRow("the whole page")
        << kHtmlPage << html << htmlPageText(QStringLiteral("https://brook.example"));
    // An unknown entity stays as written, and &nbsp; becomes U+00A0, which is not folded into the
    // surrounding spaces.
    QTest::newRow("entities, the unknown one as written")
        << QByteArray(
               "<p>Caf&eacute; &amp; cr&egrave;me &#8364; &#x263A; &nbsp;x &bogus; 1 &lt; 2</p>")
        << html << QStringLiteral("Café & crème € ☺ \u00A0x &bogus; 1 < 2");
    // Headings and paragraphs are set apart by a blank line and adjacent divs by a single line
    // end; runs of whitespace, "\n\t" included, become one space.
    QTest::newRow("headings and paragraphs apart, blanks collapsed")
        << QByteArray("<h2>One</h2>\n\n  <p>a\n\tb</p><div>c</div><div>d</div><p>e</p>") << html
        << QStringLiteral("One\n\na b\n\nc\nd\n\ne");
    // A new p closes the open one, and the stray </span> is ignored.
    QTest::newRow("unclosed paragraphs and a stray end tag")
        << QByteArray("<p>one<p>two</span><div>three") << html
        << QStringLiteral("one\n\ntwo\n\nthree");
    // A nested list is indented by two spaces, an ordered list is numbered from 1, and a blank
    // line separates the two lists.
    QTest::newRow("nested and numbered lists")
        << QByteArray("<ul><li>one<li>two<ul><li>inner</ul></ul><ol><li>a<li>b</ol>") << html
        << QStringLiteral("• one\n• two\n  • inner\n\n1. a\n2. b");
    // One br gives a line end and two give a blank line; pre keeps its leading spaces and turns
    // CRLF into a single line end.
    QTest::newRow("line breaks and preformatted text")
        << QByteArray("<p>a<br>b<br><br>c</p><pre>  x\r\n    y</pre>z") << html
        << QStringLiteral("a\nb\n\nc\n\n  x\n    y\n\nz");
    // The cells of a row are joined by a space, one row per line.
    QTest::newRow("table rows on lines")
        << QByteArray("<table><tr><th>Day<th>Temp<tr><td>Mon<td>12</table>") << html
        << QStringLiteral("Day Temp\nMon 12");
    // Only the https link gets an address: its space becomes %20 and its &amp; becomes &.
    QTest::newRow("only web links get addresses")
        << QByteArray(
               "<a href=\"javascript:alert(1)\">js</a> <a href=\"#top\">top</a> "
               "<a href=\"mailto:a@b.example\">mail</a> <a href=\"ftp://f.example/\">ftp</a> "
               "<a href=\"https://b.example/a b?q=1&amp;r=2\">web</a>")
        << html << QStringLiteral("js top mail ftp web <https://b.example/a%20b?q=1&r=2>");
    QTest::newRow("a base element moves relative links")
        << QByteArray("<base href=\"https://other.example/dir/\"><a href=\"x.html\">x</a>") << html
        << QStringLiteral("x <https://other.example/dir/x.html>");
    // Byte 0xE9 reads as é and 0x80 reads as €, so the ISO-8859-1 label is read as Windows-1252.
    QTest::newRow("charset from a meta element")
        << QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">"
                      "<p>caf\xe9 \x80</p>")
        << html << QStringLiteral("café €");
    // The server's charset wins over the page's meta, so the bytes C3 A9 read as the UTF-8 é.
    QTest::newRow("the server's charset wins over the page's")
        << QByteArray("<meta charset=\"iso-8859-1\"><p>caf\xc3\xa9</p>")
        << QByteArray("text/html; charset=utf-8") << QStringLiteral("café");
    // The explicit length keeps the bytes after the NUL, which the char-pointer constructor alone
    // would stop at; the NUL comes out as a space.
    QTest::newRow("a NUL character does not end the page")
        << QByteArray("<p>before\0after</p><p>end</p>", 28) << html
        << QStringLiteral("before after\n\nend");
    // A page with no text gives an empty string, not a blank line.
    QTest::newRow("nothing but markup")
        << QByteArray("<html><body></body></html>") << html << QString();
    // "<!" that opens neither a comment nor a document type runs to the next
    // '>', tags included, as browsers read it; a bare '<' stays text.
    QTest::newRow("conditional and other bogus comments dropped, a bare < kept")
        << QByteArray("<!x><p>a<![if !IE]>b<![endif]>c</p><p>d<!e <b>f</b> g>h</p>"
                      "<p>1 < 2 <<i>x</i> y<</p>")
        << html << QStringLiteral("abc\n\ndh\n\n1 < 2 <x y<");
}

void TestNewsConvert::htmlPagesReadAsText()
{
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, text);
    QCOMPARE(htmlToText(page, contentType,
                        QUrl(QStringLiteral("https://brook.example/news/today.html"))),
             text);
}

// Swaps libxml2's process-wide external entity loader for recordLoad, keeping the old one to put
// back.
void TestNewsConvert::htmlLoadsNothingThePageNames()
{
    const xmlExternalEntityLoader systemLoader = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(recordLoad);
    // Cleared so that loads asked for by earlier parses in this process are not counted.
    g_loads.clear();

    // Every way a page can name another resource, local files included.
    const QByteArray page =
        "<!DOCTYPE html SYSTEM \"file:///etc/venbrook-test.dtd\">"
        "<html><head><link rel=stylesheet href=\"file:///etc/passwd\">"
        "<script src=\"file:///etc/hosts\"></script></head><body>"
        "<img src=\"file:///etc/passwd\" alt=\"pic\"><iframe src=\"file:///etc/hosts\"></iframe>"
        "<object data=\"file:///etc/hosts\"></object><p>text</p></body></html>";
    // No base address is passed here. The image's alt comes out as "[pic]", while the link,
    // script, iframe and object add nothing.
    const QString text = htmlToText(page, "text/html");
    QCOMPARE(g_loads, QStringList());
    QCOMPARE(text, QStringLiteral("[pic]\n\ntext"));

    // The recorder does see what a parser asks for: an XML parser told to
    // load the DTD asks for it.
    const QByteArray xml = "<!DOCTYPE r SYSTEM \"file:///etc/venbrook-test.dtd\"><r/>";
    // XML_PARSE_DTDLOAD makes libxml2 ask the loader for the DTD, showing that the recorder is
    // really consulted; without this check an empty g_loads would prove nothing. The NOERROR and
    // NOWARNING flags keep the empty DTD's complaints out of the test output.
    xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr,
                                  XML_PARSE_DTDLOAD | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlFreeDoc(doc);
    // The system loader is put back before the last comparison, so a failing comparison does not
    // leave the recorder in place.
    xmlSetExternalEntityLoader(systemLoader);
    QCOMPARE(g_loads, QStringList{QStringLiteral("file:///etc/venbrook-test.dtd")});
}

void TestNewsConvert::feedsReadAsHeadlines_data()
{
    QTest::addColumn<QByteArray>("feed");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("text");

    // The description's escaped HTML becomes two paragraphs, é is decoded, the script text is
    // dropped, and the item with no link shows its guid as its link.
    QTest::newRow("RSS 2.0") << kRss2Feed << QByteArray("application/rss+xml") << kRss2Text;
    QTest::newRow("Atom, relative link resolved")
        << kAtomFeed << QByteArray("application/atom+xml")
        << atomText(QStringLiteral("https://mill.example"));
    QTest::newRow("RSS 1.0") << kRss1Feed << QByteArray("text/xml") << kRss1Text;
    // The encoding named in the XML declaration wins over the server's utf-8; in Windows-1252,
    // bytes 0x93 and 0x94 are the curly quotes.
    QTest::newRow("encoding named by the feed")
        << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?><rss><channel>"
                      "<title>Caf\xe9 \x93news\x94</title></channel></rss>")
        << QByteArray("text/xml; charset=utf-8") << QStringLiteral("Café “news”");
    // Read as browsers read it: Windows-1252's quotes, not control characters.
    QTest::newRow("iso-8859-1 named by the feed")
        << QByteArray("<?xml version='1.0' encoding='ISO-8859-1'?><rss><channel>"
                      "<title>Caf\xe9 \x93news\x94</title></channel></rss>")
        << QByteArray() << QStringLiteral("Café “news”");
    // With no encoding in the feed, the server's iso-8859-1 turns byte 0xE9 into é.
    QTest::newRow("no encoding named: the server's charset")
        << QByteArray("<rss><channel><title>Caf\xe9</title></channel></rss>")
        << QByteArray("text/xml; charset=iso-8859-1") << QStringLiteral("Café");
    // The HTML entity names eacute, egrave and hellip are decoded even though the DTD that defines
    // them is never fetched.
    QTest::newRow("an old feed's HTML entities, its DTD not fetched")
        << QByteArray(
               "<!DOCTYPE rss PUBLIC \"-//Netscape Communications//DTD RSS 0.91//EN\" "
               "\"http://127.0.0.1:1/rss-0.91.dtd\"><rss><channel><title>Caf&eacute; "
               "&amp; cr&egrave;me</title><item><title>x&hellip;</title></item></channel></rss>")
        << QByteArray() << QStringLiteral("Café & crème\n\nx…");
    // A guid that is not an address, or one marked isPermaLink="false", gives no link line, though
    // the title stays.
    QTest::newRow("a guid that is no address is no link")
        << QByteArray("<rss><channel><item><title>c</title><guid>post-17</guid></item>"
                      "<item><title>d</title><guid isPermaLink=\"false\">https://x.example/d</guid>"
                      "</item></channel></rss>")
        << QByteArray() << QStringLiteral("c\n\nd");
    // The empty item is left out. The javascript link is dropped, but its item still shows its
    // title.
    QTest::newRow("an item with nothing to show is left out")
        << QByteArray("<rss><channel><title>T</title><item></item><item><title>b</title>"
                      "<link>javascript:alert(1)</link></item></channel></rss>")
        << QByteArray() << QStringLiteral("T\n\nb");
}

void TestNewsConvert::feedsReadAsHeadlines()
{
    QFETCH(QByteArray, feed);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, text);
    QCOMPARE(feedToText(feed, contentType, QUrl(QStringLiteral("https://mill.example/atom.xml"))),
             text);
}

void TestNewsConvert::brokenFeedsShowWhatWasReadThenSaySo()
{
    // Entities a feed declares are refused before any is expanded: Qt's own
    // bound stops one huge expansion, not many small ones.
    QCOMPARE(feedToText(manyLaughsFeed()), kRefusedFeedText);
    // Nine levels of ten references each over "lol" would expand to 10^9 copies.
    QCOMPARE(feedToText(billionLaughsFeed()), kRefusedFeedText);
    // An external entity naming a local file is refused with the same text, so the file is never
    // read.
    QCOMPARE(feedToText("<!DOCTYPE rss [<!ENTITY file SYSTEM \"file:///etc/passwd\">]>"
                        "<rss><channel><title>&file;</title></channel></rss>"),
             kRefusedFeedText);

    // The feed stops before the second item's description, so "Fair on Sunday" and its guid link
    // still show, followed by a blank line and the failure line.
    const QString truncated = feedToText(truncatedFeed());
    QVERIFY2(truncated.startsWith(kTruncatedText + u"\n\n"), qPrintable(truncated));
    // The +2 skips the "\n\n" between the text read and the failure line.
    const QString last = truncated.mid(kTruncatedText.size() + 2);
    QVERIFY2(
        QRegularExpression(
            QStringLiteral("^\\[The rest of the feed could not be read: [^\\n]+ \\(line 18\\)\\]$"))
            .match(last)
            .hasMatch(),
        qPrintable(last));

    // Nesting without end costs the reader memory for every level: it stops
    // at a depth no feed needs, inside an item or outside.
    const QByteArray deep = QByteArray("<x>").repeated(300) + QByteArray("</x>").repeated(300);
    const QString tooDeep = QStringLiteral(
        "[The rest of the feed could not be read: it nests elements more than 256 deep (line 1)]");
    // Inside an item, the earlier item "a" is kept and the deep item shows nothing before the
    // failure line.
    QCOMPARE(feedToText("<rss><channel><title>T</title><item><title>a</title></item><item>"
                        "<description>" +
                        deep + "</description></item></channel></rss>"),
             u"T\n\na\n\n" + tooDeep);
    // Outside any item, in an Atom feed, only the title is kept.
    QCOMPARE(feedToText("<feed><title>T</title>" + deep + "</feed>"), u"T\n\n" + tooDeep);

    // Not well-formed halfway: the items before it stay.
    const QString broken = feedToText("<rss><channel><title>T</title><item><title>a</title></item>"
                                      "<item><title>b</oops></item></channel></rss>");
    // The mismatched </oops> is met only after b's title was read, so b still shows before the
    // failure line.
    QVERIFY2(broken.startsWith(
                 QStringLiteral("T\n\na\n\nb\n\n[The rest of the feed could not be read: ")),
             qPrintable(broken));
}

void TestNewsConvert::feedDatesReadInLocalTime_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("shown");

    QTest::newRow("RFC 822, GMT") << "Wed, 02 Oct 2024 13:00:00 GMT"
                                  << "Wed 2 Oct 2024, 13:00";
    // +0200 is two hours ahead of UTC, so 13:00 is shown as 11:00.
    QTest::newRow("RFC 822, offset") << "Wed, 02 Oct 2024 13:00:00 +0200"
                                     << "Wed 2 Oct 2024, 11:00";
    // EST is five hours behind UTC, so 08:00 is shown as 13:00. The weekday is worked out even
    // though the text has none.
    QTest::newRow("RFC 822, EST, no weekday") << "2 Oct 2024 08:00:00 EST"
                                              << "Wed 2 Oct 2024, 13:00";
    // An offset of -01:00 moves 23:30 to 00:30 of the next day, so the date becomes Thu 3 Oct.
    QTest::newRow("ISO 8601 with offset") << "2024-10-02T23:30:00-01:00"
                                          << "Thu 3 Oct 2024, 00:30";
    // The fraction of a second is dropped.
    QTest::newRow("ISO 8601 with fractions") << "2024-10-02T13:00:00.250Z"
                                             << "Wed 2 Oct 2024, 13:00";
    // A date with no time is shown without a time part.
    QTest::newRow("a date alone") << "2024-10-02"
                                  << "Wed 2 Oct 2024";
    // An unknown zone name leaves the text exactly as written.
    QTest::newRow("an unknown zone: as written") << "Wed, 02 Oct 2024 13:00:00 CEST"
                                                 << "Wed, 02 Oct 2024 13:00:00 CEST";
    // Text that is not a date is shown with its whitespace runs folded and its ends trimmed.
    QTest::newRow("not a date: as written, simplified") << "  last\n Tuesday "
                                                        << "last Tuesday";
}

void TestNewsConvert::feedDatesReadInLocalTime()
{
    QFETCH(QString, written);
    QFETCH(QString, shown);
    QCOMPARE(feedDateText(written), shown);
}

void TestNewsConvert::kindIsJudgedByContent_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<NewsKind>("kind");

    // The content wins over the content type in both directions.
    QTest::newRow("RSS 2.0 called text/html")
        << kRss2Feed << QByteArray("text/html") << NewsKind::Feed;
    QTest::newRow("Atom called text/plain")
        << kAtomFeed << QByteArray("text/plain") << NewsKind::Feed;
    QTest::newRow("RSS 1.0") << kRss1Feed << QByteArray() << NewsKind::Feed;
    // A byte order mark, the XML declaration, a comment and a processing instruction are skipped
    // before the root element is judged.
    QTest::newRow("feed after a comment, a style sheet and a BOM")
        << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- made by hand -->\n"
                      "<?xml-stylesheet href=\"s.xsl\"?><rss version=\"2.0\"/>")
        << QByteArray() << NewsKind::Feed;
    // A feed with an internal DTD subset is still judged a feed, even though converting it gives
    // the refusal text.
    QTest::newRow("feed with a DTD subset")
        << billionLaughsFeed() << QByteArray() << NewsKind::Feed;
    // UTF-16LE: the bytes FF FE and then "<feed/>" at two bytes per character, 16 bytes in all.
    QTest::newRow("UTF-16 feed") << QByteArray("\xFF\xFE<\0f\0e\0e\0d\0/\0>\0", 16) << QByteArray()
                                 << NewsKind::Feed;
    QTest::newRow("HTML page") << kHtmlPage << QByteArray("text/html") << NewsKind::Html;
    // Leading spaces and a doctype in mixed case still make it HTML.
    QTest::newRow("HTML called text/plain")
        << QByteArray("  <!doctype HTML><p>x") << QByteArray("text/plain") << NewsKind::Html;
    // An XML document whose root is html counts as HTML.
    QTest::newRow("XHTML") << QByteArray("<?xml version=\"1.0\"?><html xmlns=\"x\"/>")
                           << QByteArray() << NewsKind::Html;
    // A body that starts with a comment counts as HTML, whatever element follows.
    QTest::newRow("comment first")
        << QByteArray("<!-- x --><custom/>") << QByteArray() << NewsKind::Html;
    // An unknown element is HTML only when the server calls it text/html; with no type it is plain
    // text.
    QTest::newRow("unknown tag called text/html")
        << QByteArray("<custom>x</custom>") << QByteArray("text/html") << NewsKind::Html;
    QTest::newRow("unknown tag, no type")
        << QByteArray("<custom>x</custom>") << QByteArray() << NewsKind::PlainText;
    // Text that does not start with markup is plain text, even when it is called text/html.
    QTest::newRow("text called text/html") << QByteArray("Brook news\n<b>not at the start</b>")
                                           << QByteArray("text/html") << NewsKind::PlainText;
    // XML whose root is neither a feed nor html is plain text, even when it is called text/html.
    QTest::newRow("other XML") << QByteArray("<?xml version=\"1.0\"?><catalog/>")
                               << QByteArray("text/html") << NewsKind::PlainText;
    QTest::newRow("empty") << QByteArray() << QByteArray("text/html") << NewsKind::PlainText;
}

void TestNewsConvert::kindIsJudgedByContent()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(NewsKind, kind);
    QCOMPARE(newsKindOf(body, contentType), kind);
}

void TestNewsConvert::pageTextIsBoundedLikeAPlainPage()
{
    const QUrl base(QStringLiteral("https://brook.example/"));
    // A plain page comes through as it is, line ends and all.
    QCOMPARE(newsPageText("a <b>\r\n  b &amp;\r\n", "text/html", base, 100, 100, 100),
             QStringLiteral("a <b>\r\n  b &amp;\r\n"));
    // Each kind is cut at the character bound with a line saying so, and
    // its lines are bounded as a plain page's are.
    QCOMPARE(newsPageText("<p>one two three four</p>", "text/html", base, 12, 100, 100),
             QStringLiteral("one two\n[The rest of the page is too long to show]"));
    // With a bound of 20, the text is cut inside the second title, after "four", and the feed's
    // own notice follows.
    QCOMPARE(
        newsPageText("<rss><channel><title>T</title><item><title>one two three</title></item>"
                     "<item><title>four five</title></item></channel></rss>",
                     {}, base, 20, 100, 100),
        QStringLiteral("T\n\none two three\n\nfour\n\n[The rest of the feed is too long to show]"));
    // The last two bounds, 4 and 3, wrap "abcdefgh" into "abcd" and "efgh". That gives six lines
    // (abcd, efgh, blank, 2, blank, 3), of which three are shown and the other three are counted
    // in the notice.
    QCOMPARE(newsPageText("<p>abcdefgh</p><p>2</p><p>3</p>", "text/html", base, 100, 4, 3),
             QStringLiteral("abcd\nefgh\n\n[3 more lines of the page are not shown]"));
}

void TestNewsConvert::linkOnLineIsTheOneAtTheCursorOrTheFirst_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("url"); // empty: none

    const QString two = QStringLiteral("Menu <https://a.example/menu> or http://b.example/x.");
    // Column 10 falls inside the first address, which spans columns 6 to 27, and column 40 falls
    // inside the second, which starts at 33. The angle brackets and the final '.' are not part of
    // either address.
    QTest::newRow("cursor on the first") << two << 10 << "https://a.example/menu";
    QTest::newRow("cursor on the second") << two << 40 << "http://b.example/x";
    QTest::newRow("cursor elsewhere: the first") << two << 0 << "https://a.example/menu";
    QTest::newRow("a whole line of address")
        << "https://gazette.example/bridge" << 30 << "https://gazette.example/bridge";
    // The closing ')' and the ',' are not part of the address, though '?' and '=' are.
    QTest::newRow("punctuation after it is not part of it")
        << "(see http://c.example/a?b=1)," << 0 << "http://c.example/a?b=1";
    // Only http and https count, even with the cursor on another scheme's address.
    QTest::newRow("other schemes never")
        << "ftp://f.example/ file:///etc/passwd javascript:alert(1)" << 5 << QString();
    QTest::newRow("no host") << "http:/// and https:" << 0 << QString();
    QTest::newRow("plain text") << "Fair on Sunday" << 3 << QString();
}

void TestNewsConvert::linkOnLineIsTheOneAtTheCursorOrTheFirst()
{
    QFETCH(QString, line);
    QFETCH(int, column);
    QFETCH(QString, url);
    QCOMPARE(linkOnLine(line, column).toString(), url);
}

void TestNewsConvert::typedAddressIsReadStrictly_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("url"); // empty: not an address to fetch

    QTest::newRow("http") << "http://news.example.org/today.html"
                          << "http://news.example.org/today.html";
    QTest::newRow("https with port and query") << "https://127.0.0.1:8443/n?x=1"
                                               << "https://127.0.0.1:8443/n?x=1";
    // Spaces around the text are trimmed and the scheme is lower-cased.
    QTest::newRow("scheme in capitals, spaces around") << "  HTTP://news.example.org/  "
                                                       << "http://news.example.org/";
    QTest::newRow("no scheme: https") << "news.example.org/feed.xml"
                                      << "https://news.example.org/feed.xml";
    // "localhost:" is not taken as a scheme; the text gets https like any address without one.
    QTest::newRow("host and port, no scheme") << "localhost:8080/rss"
                                              << "https://localhost:8080/rss";
    QTest::newRow("ftp") << "ftp://news.example.org/n.txt" << QString();
    QTest::newRow("file") << "file:///etc/passwd" << QString();
    QTest::newRow("javascript") << "javascript:alert(1)" << QString();
    QTest::newRow("mailto") << "mailto:news@example.org" << QString();
    QTest::newRow("no host") << "http:///today.html" << QString();
    QTest::newRow("space in host") << "http://news example.org/" << QString();
    QTest::newRow("empty") << "   " << QString();
}

void TestNewsConvert::typedAddressIsReadStrictly()
{
    QFETCH(QString, typed);
    QFETCH(QString, url);
    // The read address must be valid exactly when a result is expected, and then read back
    // unchanged from its own text.
    const QUrl read = newsUrlFromText(typed);
    QCOMPARE(read.isValid(), !url.isEmpty());
    if (url.isEmpty())
        return;
    QCOMPARE(read.toString(), url);
    // What the window stores and shows reads back as the same address.
    QCOMPARE(newsUrlFromText(read.toString()), read);
}

void TestNewsConvert::recentAddressesPutTheLastFirst_data()
{
    QTest::addColumn<QStringList>("recent");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("after");

    const QStringList five{"a", "b", "c", "d", "e"};
    QTest::newRow("first ever") << QStringList() << "a" << QStringList{"a"};
    // The list holds five at most: the new "f" goes first and the oldest, "e", drops off.
    QTest::newRow("new one goes first, the oldest drops")
        << five << "f" << QStringList{"f", "a", "b", "c", "d"};
    // "d" moves to the front, and the others keep their order.
    QTest::newRow("one from further down moves up")
        << five << "d" << QStringList{"d", "a", "b", "c", "e"};
    QTest::newRow("the last one again: no change") << five << "a" << five;
    // An address of 750 characters leaves the list as it was.
    QTest::newRow("too long to read back: not remembered") << five << QString(750, u'x') << five;
}

void TestNewsConvert::recentAddressesPutTheLastFirst()
{
    QFETCH(QStringList, recent);
    QFETCH(QString, address);
    QFETCH(QStringList, after);
    QCOMPARE(withNewsAddressFirst(recent, address), after);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI. On Windows, the main()
// from windows_test_main.h ends the process as soon as the tests return.
QTEST_GUILESS_MAIN(TestNewsConvert)
#include "test_news_convert.moc"
