#pragma once
// Feeds and pages the news tests serve and convert, with the text a person
// should read for each. Dates read in UTC (the tests set TZ=UTC).

#include <QByteArray>
#include <QString>

namespace venbrook::test {

inline const QByteArray kRss2Feed = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0" xmlns:atom="http://www.w3.org/2005/Atom">
<channel>
<image><title>Gazette logo</title><url>https://gazette.example/logo.png</url></image>
<title>Brookside Gazette</title>
<link>https://gazette.example/</link>
<atom:link href="https://gazette.example/feed.xml" rel="self" type="application/rss+xml"/>
<description>News from the brook</description>
<item>
<title>Bridge reopens &amp; traffic flows</title>
<link>https://gazette.example/bridge</link>
<pubDate>Wed, 02 Oct 2024 13:00:00 GMT</pubDate>
<description>&lt;p&gt;The &lt;b&gt;old bridge&lt;/b&gt; is open again.&lt;/p&gt;&lt;p&gt;Caf&amp;eacute; owners cheer.&lt;/p&gt;</description>
</item>
<item>
<title>Fair on Sunday</title>
<guid>https://gazette.example/fair</guid>
<description><![CDATA[Stalls from <i>nine</i> o'clock.<script>alert(1)</script>]]></description>
</item>
</channel>
</rss>
)";

inline const QString kRss2Text = QStringLiteral(R"(Brookside Gazette

Wed 2 Oct 2024, 13:00
Bridge reopens & traffic flows
The old bridge is open again.
Café owners cheer.
https://gazette.example/bridge

Fair on Sunday
Stalls from nine o'clock.
https://gazette.example/fair)");

// Relative links in it resolve against the feed's own address.
inline const QByteArray kAtomFeed = R"(<?xml version="1.0" encoding="utf-8"?>
<feed xmlns="http://www.w3.org/2005/Atom" xml:lang="en">
<title type="html">Mill &amp;amp; Brook</title>
<link href="https://mill.example/"/>
<updated>2024-10-03T08:15:00Z</updated>
<entry>
<title>Wheel turns again</title>
<link rel="enclosure" href="https://mill.example/wheel.mp3"/>
<link rel="alternate" href="/posts/wheel"/>
<id>tag:mill.example,2024:wheel</id>
<published>2024-10-03T09:30:00+02:00</published>
<updated>2024-10-04T10:00:00Z</updated>
<summary type="html">&lt;p&gt;After &lt;em&gt;ten&lt;/em&gt; years.&lt;/p&gt;</summary>
</entry>
<entry>
<title type="xhtml"><div xmlns="http://www.w3.org/1999/xhtml">Flour <b>prices</b></div></title>
<link href="https://mill.example/flour"/>
<updated>2024-10-01</updated>
<content type="xhtml"><div xmlns="http://www.w3.org/1999/xhtml"><p>Up by a penny.</p><p>See <a href="https://mill.example/prices">the list</a>.</p></div></content>
</entry>
</feed>
)";

// The text for kAtomFeed; origin is where the feed came from ("https://mill.example").
inline QString atomText(const QString &origin)
{
    return QStringLiteral(R"(Mill & Brook

Thu 3 Oct 2024, 07:30
Wheel turns again
After ten years.
%1/posts/wheel

Tue 1 Oct 2024
Flour prices
Up by a penny.
See the list <https://mill.example/prices>.
https://mill.example/flour)")
        .arg(origin);
}

inline const QByteArray kRss1Feed = R"(<?xml version="1.0"?>
<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"
         xmlns="http://purl.org/rss/1.0/" xmlns:dc="http://purl.org/dc/elements/1.1/">
<channel rdf:about="https://weir.example/rss">
<title>Weir Notes</title>
<link>https://weir.example/</link>
<description>Water levels</description>
<items><rdf:Seq><rdf:li resource="https://weir.example/high"/></rdf:Seq></items>
</channel>
<item rdf:about="https://weir.example/high">
<title>Water is high</title>
<link>https://weir.example/high</link>
<dc:date>2024-10-05T06:00:00Z</dc:date>
<description>Keep off the towpath.</description>
</item>
</rdf:RDF>
)";

inline const QString kRss1Text = QStringLiteral(R"(Weir Notes

Sat 5 Oct 2024, 06:00
Water is high
Keep off the towpath.
https://weir.example/high)");

// A page with everything that must not be shown or loaded: a style sheet, a
// script, a comment, an image naming a local file, a frame; and links, one
// relative.
inline const QByteArray kHtmlPage = R"(<!DOCTYPE html>
<html><head><title>Brook &amp; Mill News</title>
<meta charset="utf-8">
<link rel="stylesheet" href="/style.css">
<style>body { background: url(/background.png) }</style>
<script src="/script.js"></script>
<script>document.write('<p>written by a script</p>')</script>
</head>
<body>
<!-- a comment nobody sees -->
<h1>Caf&eacute; opens</h1>
<p>The caf&eacute; by the <b>mill</b>
   opens at nine &mdash; bring a friend.</p>
<img src="file:///etc/passwd" alt="A map of the brook">
<img src="/picture.png">
<ul><li>Tea &amp; cake</li><li><a href="/menu.html">Menu</a></li></ul>
<p>More at <a href="https://brook.example/">https://brook.example/</a> or <a href="http://127.0.0.1:1/other">elsewhere</a>.</p>
<iframe src="/frame.html">frame</iframe>
</body></html>
)";

// The text for kHtmlPage; origin is where the page came from.
inline QString htmlPageText(const QString &origin)
{
    return QStringLiteral(R"(Brook & Mill News

Café opens

The café by the mill opens at nine — bring a friend.

[A map of the brook]

• Tea & cake
• Menu <%1/menu.html>

More at https://brook.example/ or elsewhere <http://127.0.0.1:1/other>.)")
        .arg(origin);
}

// Ten levels of ten references each: a billion "lol"s once expanded.
inline QByteArray billionLaughsFeed()
{
    QByteArray doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE rss [\n<!ENTITY lol0 \"lol\">\n";
    for (int level = 1; level <= 9; ++level) {
        doc += "<!ENTITY lol" + QByteArray::number(level) + " \"";
        for (int i = 0; i < 10; ++i)
            doc += "&lol" + QByteArray::number(level - 1) + ';';
        doc += "\">\n";
    }
    return doc + "]>\n<rss version=\"2.0\"><channel><title>&lol9;</title></channel></rss>\n";
}

// One entity just under Qt's bound on a single expansion, used again and
// again: each use is allowed, together they ask for millions of characters.
inline QByteArray manyLaughsFeed()
{
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE rss [<!ENTITY big \"" + QByteArray(4000, 'a') +
           "\">]>\n<rss version=\"2.0\"><channel><title>" + QByteArray("&big;").repeated(2000) +
           "</title></channel></rss>\n";
}

inline const QString kRefusedFeedText = QStringLiteral(
    "[The feed could not be read: it declares entities of its own, which are never expanded]");

// kRss2Feed, broken off inside its second item.
inline QByteArray truncatedFeed()
{
    return kRss2Feed.left(kRss2Feed.indexOf("<description><![CDATA["));
}

// What truncatedFeed() shows before its failure line.
inline const QString kTruncatedText = QStringLiteral(R"(Brookside Gazette

Wed 2 Oct 2024, 13:00
Bridge reopens & traffic flows
The old bridge is open again.
Café owners cheer.
https://gazette.example/bridge

Fair on Sunday
https://gazette.example/fair)");

} // namespace venbrook::test
