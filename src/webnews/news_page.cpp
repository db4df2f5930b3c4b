/*
 * Decides what a fetched body is, turns it into bounded text for display, and finds the link on a
 * shown line. newsKindOf reads only the first 4096 bytes, decoded as decodeNewsBody would. It
 * walks past any declaration, processing instructions, comments and doctype, then judges by the
 * first element's name and the server's type. newsPageText passes the whole body to the converter
 * for that kind, then bounds the result's lines.
 */
#include "webnews/news_page.h"

#include "webnews/feed_text.h"
#include "webnews/html_text.h"
#include "webnews/news_text.h"

#include <algorithm>
#include <array>

namespace venbrook {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Tags that make a document of unknown type HTML when it opens with one.
constexpr std::array<const char *, 26> kHtmlTags = {
    "html", "head", "body", "title", "meta", "link",    "script",  "style",  "iframe",
    "h1",   "h2",   "h3",   "div",   "font", "table",   "a",       "b",      "br",
    "p",    "span", "ul",   "ol",    "img",  "section", "article", "header",
};

// The name of the tag that starts at text[at] ('<'), lower-cased.
QByteArray tagNameAt(const QByteArray &text, qsizetype at)
{
    qsizetype end = at + 1;
    while (end < text.size() && !isSpace(text[end]) && text[end] != '>' && text[end] != '/')
        ++end;
    // The name ends at a blank, '>' or '/', so "<br/>" gives "br" and a closing tag such as "</p>"
    // gives an empty name.
    return text.mid(at + 1, end - at - 1).toLower();
}

} // namespace

NewsKind newsKindOf(const QByteArray &body, const QByteArray &contentType)
{
    // The beginning as text, whatever its encoding; a cut last character does no harm.
    const QByteArray head = decodeNewsBody(body.left(4096), contentType).toUtf8();
    qsizetype at = 0;
    auto skipSpaces = [&] {
        while (at < head.size() && isSpace(head[at]))
            ++at;
    };
    // Before the first element: an XML declaration, processing instructions,
    // comments and a document type.
    bool xml = false;
    bool commentFirst = false;
    for (skipSpaces(); at < head.size(); skipSpaces()) {
        // Nine characters, the length of "<!doctype", the longest opening tested here.
        const QByteArray rest = head.mid(at, 9).toLower();
        qsizetype end = -1;
        if (rest.startsWith("<?")) {
            xml = true;
            end = head.indexOf("?>", at);
            end = end < 0 ? -1 : end + 2;
        } else if (rest.startsWith("<!--")) {
            // A comment makes the document HTML only when no "<?" came before it, so "<?xml?><!--
            // x --><data>" stays plain text.
            commentFirst = commentFirst || !xml;
            end = head.indexOf("-->", at);
            end = end < 0 ? -1 : end + 3;
        } else if (rest.startsWith("<!doctype")) {
            qsizetype name = at + 9;
            while (name < head.size() && isSpace(head[name]))
                ++name;
            // For "<!DOCTYPE html>" the four letters after the blanks are "html" followed by '>',
            // so the page is HTML at once.
            if (head.mid(name, 4).toLower() == "html" &&
                (name + 4 == head.size() || isSpace(head[name + 4]) || head[name + 4] == '>'))
                return NewsKind::Html;
            const qsizetype subset = head.indexOf('[', at);
            const qsizetype close = head.indexOf('>', at);
            // An internal subset in brackets may itself hold '>', so the doctype then ends at "]>"
            // instead.
            if (subset >= 0 && (close < 0 || subset < close)) {
                end = head.indexOf("]>", subset);
                end = end < 0 ? -1 : end + 2;
            } else {
                end = close < 0 ? -1 : close + 1;
            }
        } else {
            break;
        }
        if (end < 0) // cut off before any element
            return commentFirst ? NewsKind::Html : NewsKind::PlainText;
        at = end;
    }
    // Text before any tag, as in "Hello <b>", is plain text unless a comment came first.
    if (at >= head.size() || head[at] != '<')
        return commentFirst ? NewsKind::Html : NewsKind::PlainText;

    QByteArray name = tagNameAt(head, at);
    if (const qsizetype colon = name.indexOf(':'); colon >= 0)
        name = name.mid(colon + 1); // rdf:RDF
    if (name == "rss" || name == "rdf" || name == "feed")
        return NewsKind::Feed;
    if (commentFirst || std::find(kHtmlTags.begin(), kHtmlTags.end(), name) != kHtmlTags.end())
        return NewsKind::Html;
    const QByteArray type = contentType.split(';').value(0).trimmed().toLower();
    // The server's HTML type counts only when no XML declaration came first and a named tag opens
    // the body.
    if (!xml && (type == "text/html" || type == "application/xhtml+xml") && !name.isEmpty())
        return NewsKind::Html;
    return NewsKind::PlainText;
}

QString newsPageText(const QByteArray &body, const QByteArray &contentType, const QUrl &base,
                     qsizetype maxChars, qsizetype maxLineLength, qsizetype maxLines)
{
    QString text;
    switch (newsKindOf(body, contentType)) {
    case NewsKind::Feed:
        text = feedToText(body, contentType, base, maxChars);
        break;
    case NewsKind::Html:
        text = htmlToText(body, contentType, base, maxChars);
        break;
    case NewsKind::PlainText:
        text = decodeNewsBody(body, contentType);
        break;
    }
    // Lines are broken before they are capped, so the pieces of one huge line count toward
    // maxLines too.
    return withLinesCapped(withOverlongLinesBroken(text, maxLineLength), maxLines);
}

QUrl linkOnLine(QStringView line, qsizetype column)
{
    QUrl first;
    for (qsizetype at = 0; at < line.size();) {
        qsizetype start = line.indexOf(u"http", at, Qt::CaseInsensitive);
        if (start < 0)
            break;
        qsizetype end = start;
        while (end < line.size() && !line[end].isSpace() && line[end] != u'<' &&
               line[end] != u'>' && line[end] != u'"')
            ++end;
        at = end > start ? end : start + 4;
        // Punctuation after an address in running text is not part of it.
        qsizetype last = end;
        while (last > start && QStringView(u".,;:!?)]}'").contains(line[last - 1]))
            --last;
        const QStringView word = line.sliced(start, last - start);
        // This also skips words such as "httpd" that merely start with those letters.
        if (!word.startsWith(u"http://", Qt::CaseInsensitive) &&
            !word.startsWith(u"https://", Qt::CaseInsensitive))
            continue;
        const QUrl url(word.toString(), QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty())
            continue;
        // Column is compared with the untrimmed end, so a cursor on trailing punctuation or just
        // past the address still picks it; otherwise the first valid address on the line wins.
        if (column >= start && column <= end)
            return url;
        if (!first.isValid())
            first = url;
    }
    return first;
}

} // namespace venbrook
