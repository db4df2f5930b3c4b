/*
 * Turns HTML into readable lines by feeding it to libxml2's push HTML parser in SAX mode. The
 * parser's callbacks pass each start tag, end tag and run of characters to a Sink. The Sink tracks
 * the skipped, title and preformatted elements, the open lists and the current link, and writes
 * through a TextBuilder. htmlToText picks the charset (the server's, else a <meta> one), decodes
 * the bytes and re-encodes them as UTF-8 for the parser. It then puts the title first and adds a
 * note when the builder filled. htmlFragmentToText uses the same Sink but drops the title and
 * collapses empty lines.
 */
#include "webnews/html_text.h"

#include "webnews/news_text.h"
#include "webnews/text_builder.h"
#include "webnews/web_address.h"

#include <libxml/HTMLparser.h>

#include <QHash>
#include <QRegularExpression>

#include <cctype>
#include <cstring>
#include <mutex>
#include <vector>

namespace venbrook {

namespace {

// How Sink::start and Sink::end treat an element; a name missing from the table in kindOf is
// Other, which adds no line breaks, though its text is still shown.
enum class Kind {
    Other,
    Skipped, // never shown: scripts, styles, templates, drawings
    Title,
    Block,     // starts and ends a line
    Paragraph, // set apart by an empty line
    List,
    OrderedList,
    ListItem,
    Preformatted,
    LineBreak,
    Image,
    Link,
    Cell,
    Base,
};

// The table is built on the first call only, as a function-local static; the lookup wraps name
// with fromRawData rather than copying it.
Kind kindOf(const char *name)
{
    // libxml2 gives HTML element names in lower case.
    static const QHash<QByteArray, Kind> kinds = [] {
        QHash<QByteArray, Kind> k;
        for (const char *n : {"script", "style", "template", "svg", "noembed", "noframes", "iframe",
                              "object", "embed", "select"})
            k.insert(n, Kind::Skipped);
        for (const char *n : {"div",    "section", "article", "header",     "footer",  "nav",
                              "main",   "aside",   "figure",  "figcaption", "form",    "fieldset",
                              "legend", "address", "center",  "details",    "summary", "dt",
                              "dd",     "tr",      "caption", "body"})
            k.insert(n, Kind::Block);
        for (const char *n :
             {"p", "h1", "h2", "h3", "h4", "h5", "h6", "blockquote", "dl", "table", "hr", "hgroup"})
            k.insert(n, Kind::Paragraph);
        for (const char *n : {"ul", "menu", "dir"})
            k.insert(n, Kind::List);
        k.insert("ol", Kind::OrderedList);
        k.insert("li", Kind::ListItem);
        for (const char *n : {"pre", "listing", "xmp", "plaintext"})
            k.insert(n, Kind::Preformatted);
        k.insert("br", Kind::LineBreak);
        k.insert("img", Kind::Image);
        k.insert("a", Kind::Link);
        k.insert("td", Kind::Cell);
        k.insert("th", Kind::Cell);
        k.insert("base", Kind::Base);
        k.insert("title", Kind::Title);
        return k;
    }();
    return kinds.value(QByteArray::fromRawData(name, qsizetype(std::strlen(name))), Kind::Other);
}

// libxml2 passes attributes as a null-terminated array of name and value pairs, so the loop steps
// by two; a missing attribute, a null array or a null value all give an empty string.
QString attribute(const xmlChar **attributes, const char *name)
{
    for (int i = 0; attributes && attributes[i]; i += 2) {
        if (std::strcmp(reinterpret_cast<const char *>(attributes[i]), name) == 0)
            return attributes[i + 1]
                       ? QString::fromUtf8(reinterpret_cast<const char *>(attributes[i + 1]))
                       : QString();
    }
    return {};
}

// length counts bytes, not characters; the parser is always given UTF-8.
QString fromXml(const xmlChar *text, int length)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(text), length);
}

// What the parser reports, turned into text as it comes.
struct Sink
{
    Sink(qsizetype maxChars, const QUrl &pageBase) : out(maxChars), base(pageBase) {}

    TextBuilder out;
    QUrl base;
    QString title;
    // Above zero while inside a title: text then goes to title, not to out.
    int titleDepth = 0;
    // Counts every element opened inside a skipped one, so its own end tag brings this back to
    // zero; while above zero nothing is shown.
    int skipDepth = 0;
    int preDepth = 0;
    // Open lists, each with its next number (0 for bullets); deeper ones are
    // counted but not remembered.
    std::vector<int> lists;
    // Counts every open list, while lists stops growing at kMaxListsRemembered, so lists.size()
    // equals listDepth only up to 32 levels deep.
    int listDepth = 0;
    // Whether a cell has already begun in the current row, so that later cells get a space before
    // them; a tr resets it.
    bool cellInRow = false;
    // While a link is open its text is collected in linkText, capped at kMaxLinkText, and linkUrl
    // holds its resolved href.
    bool inLink = false;
    QUrl linkUrl;
    QString linkText;

    // Caps that keep a huge title or link text from growing without bound.
    static constexpr qsizetype kMaxTitle = 1000;
    static constexpr qsizetype kMaxLinkText = 1000;
    static constexpr int kMaxListsRemembered = 32;

    // libxml2 passes a '<' that opens no tag as a character of its own, and
    // what follows it as text, with at most an element it implies opened
    // between.
    // After "<!" that is neither a comment nor a document type it is a bogus
    // comment, such as IE's "<![if !IE]>", which browsers drop up to its '>',
    // tags in it included; so is it dropped here.
    bool lessThanHeld = false;
    // Set when a held '<' is followed by text starting with '!'; characters are then dropped up to
    // the next '>'.
    bool inBogusComment = false;

    void start(const char *name, const xmlChar **attributes);
    void end(const char *name);
    void characters(QStringView chars);
    void text(QStringView text);
    // A held '<' turns out to be text after all.
    void releaseLessThan();
    void endLink();
};

void Sink::start(const char *name, const xmlChar **attributes)
{
    // Inside a skipped element every start tag, whatever its kind, only deepens the count.
    if (skipDepth > 0) {
        ++skipDepth;
        return;
    }
    switch (kindOf(name)) {
    case Kind::Skipped:
        skipDepth = 1;
        break;
    case Kind::Title:
        ++titleDepth;
        break;
    case Kind::Block:
        out.lineBreak();
        if (std::strcmp(name, "tr") == 0)
            cellInRow = false;
        break;
    case Kind::Paragraph:
        out.blankLine();
        break;
    case Kind::List:
    case Kind::OrderedList:
        // A list at the top gets an empty line around it; a nested one only starts a new line.
        if (listDepth == 0)
            out.blankLine();
        else
            out.lineBreak();
        if (lists.size() < kMaxListsRemembered)
            lists.push_back(kindOf(name) == Kind::OrderedList ? 1 : 0);
        ++listDepth;
        break;
    case Kind::ListItem: {
        out.lineBreak();
        // Two spaces per remembered list beyond the first. For example, an ol inside a ul has
        // lists {0, 1}: its items get "  1. ", then "  2. ", while bullets get "• ".
        const QString indent(std::max<qsizetype>(qsizetype(lists.size()) - 1, 0) * 2, u' ');
        if (!lists.empty() && lists.back() > 0)
            out.setLinePrefix(indent + QString::number(lists.back()++) + u". ");
        else
            out.setLinePrefix(indent + u"• ");
        break;
    }
    case Kind::Preformatted:
        out.blankLine();
        ++preDepth;
        break;
    case Kind::LineBreak:
        out.forcedBreak();
        break;
    case Kind::Image: {
        // Shown in brackets, so alt "Logo" becomes "[Logo]"; an image with no alt shows nothing.
        const QString alt = attribute(attributes, "alt").simplified();
        if (!alt.isEmpty())
            text(QString(u'[' + alt + u']'));
        break;
    }
    case Kind::Link:
        // An earlier link left open gets its address written now. webAddress may give an invalid
        // URL, in which case no address is shown.
        endLink(); // links do not nest
        inLink = true;
        linkUrl = webAddress(attribute(attributes, "href"), base);
        break;
    case Kind::Cell:
        if (cellInRow)
            out.addText(u" ");
        cellInRow = true;
        break;
    case Kind::Base: {
        const QUrl url = webAddress(attribute(attributes, "href"), base);
        // Only links after the <base> element are resolved against its address; an address that
        // does not resolve leaves base as it was.
        if (url.isValid())
            base = url;
        break;
    }
    case Kind::Other:
        break;
    }
}

void Sink::end(const char *name)
{
    // A held '<' is written before the element closes, so it stays in its place in the text.
    releaseLessThan();
    if (skipDepth > 0) {
        --skipDepth;
        return;
    }
    switch (kindOf(name)) {
    case Kind::Title:
        // Clamped at zero so a stray end tag cannot push the depth below zero.
        titleDepth = std::max(titleDepth - 1, 0);
        break;
    case Kind::Block:
    case Kind::ListItem:
        out.lineBreak();
        break;
    case Kind::Paragraph:
        out.blankLine();
        break;
    case Kind::List:
    case Kind::OrderedList:
        // Pops only when the closing list was remembered. At 33 levels, listDepth is 33 and
        // lists.size() is 32, so the deepest end pops nothing; the next end finds 32 == 32 and
        // pops.
        if (listDepth > 0 && qsizetype(lists.size()) == listDepth)
            lists.pop_back();
        listDepth = std::max(listDepth - 1, 0);
        if (listDepth == 0)
            out.blankLine();
        else
            out.lineBreak();
        break;
    case Kind::Preformatted:
        preDepth = std::max(preDepth - 1, 0);
        out.blankLine();
        break;
    case Kind::Link:
        endLink();
        break;
    default:
        break;
    }
}

void Sink::characters(QStringView chars)
{
    // A held '<' decides here: before '!' it opens a bogus comment, otherwise it is plain text
    // written before chars.
    if (lessThanHeld) {
        lessThanHeld = false;
        if (chars.startsWith(u'!'))
            inBogusComment = true;
        else
            text(u"<");
    }
    if (inBogusComment) {
        // With no '>' in this run, the whole run is dropped and the comment stays open. For
        // example, "<" then "![if !IE]>hi" shows only "hi".
        const qsizetype close = chars.indexOf(u'>');
        if (close < 0)
            return;
        inBogusComment = false;
        chars = chars.sliced(close + 1);
    }
    // A run that is only '<' is held, because what follows decides whether it is text.
    if (chars == u"<") {
        lessThanHeld = true;
        return;
    }
    if (!chars.isEmpty())
        text(chars);
}

void Sink::releaseLessThan()
{
    if (std::exchange(lessThanHeld, false))
        text(u"<");
}

void Sink::text(QStringView chars)
{
    // Text is routed in order: dropped when skipped, else capped into title, else verbatim inside
    // pre, else as flowing text. Link text is also collected, as well as shown.
    if (skipDepth > 0)
        return;
    if (titleDepth > 0) {
        if (title.size() < kMaxTitle)
            title += chars.left(kMaxTitle - title.size());
        return;
    }
    if (preDepth > 0)
        out.addVerbatim(chars);
    else
        out.addText(chars);
    if (inLink && linkText.size() < kMaxLinkText)
        linkText += chars.left(kMaxLinkText - linkText.size());
}

void Sink::endLink()
{
    if (!inLink)
        return;
    inLink = false;
    const QString shown = linkText.simplified();
    linkText.clear();
    if (!linkUrl.isValid())
        return;
    // Encoded, the address holds no blank, so it reads as one word.
    const QString address = linkUrl.toString(QUrl::FullyEncoded);
    if (shown != address && shown != linkUrl.toString())
        out.addWord(QString(u'<' + address + u'>'));
}

Sink *sinkOf(void *context)
{
    // context is the Sink given to htmlCreatePushParserCtxt in parseHtml.
    return static_cast<Sink *>(context);
}

void onStart(void *context, const xmlChar *name, const xmlChar **attributes)
{
    sinkOf(context)->start(reinterpret_cast<const char *>(name), attributes);
}

void onEnd(void *context, const xmlChar *name)
{
    sinkOf(context)->end(reinterpret_cast<const char *>(name));
}

void onCharacters(void *context, const xmlChar *text, int length)
{
    sinkOf(context)->characters(fromXml(text, length));
}

// Used for CDATA blocks, so script and style bodies never reach the Sink.
void ignore(void *, const xmlChar *, int) {}

// Feeds utf8 to libxml2's HTML parser, a slice at a time so that a page too
// long to show is not parsed to its end.
void parseHtml(const QByteArray &utf8, Sink &sink)
{
    static std::once_flag initialized;
    // xmlInitParser runs once per process, even when several threads parse at once.
    std::call_once(initialized, [] { xmlInitParser(); });

    htmlSAXHandler sax;
    // Zeroed so that every callback not set below is null and is not called.
    std::memset(&sax, 0, sizeof sax);
    sax.startElement = onStart;
    sax.endElement = onEnd;
    sax.characters = onCharacters;
    sax.ignorableWhitespace = onCharacters;
    sax.cdataBlock = ignore; // what scripts and styles hold
    // Nothing else is handled: no comments, no document type, and no entity
    // or resource is ever looked up outside the bytes given.
    htmlParserCtxtPtr parser =
        htmlCreatePushParserCtxt(&sax, &sink, nullptr, 0, nullptr, XML_CHAR_ENCODING_UTF8);
    if (!parser)
        return;
    // Recover from broken markup, never use the network, stay quiet on errors and warnings, add no
    // default document type, and ignore encoding declarations, since the bytes are already UTF-8.
    htmlCtxtUseOptions(parser, HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR |
                                   HTML_PARSE_NOWARNING | HTML_PARSE_NODEFDTD |
                                   HTML_PARSE_IGNORE_ENC);
    constexpr qsizetype kSlice = 64 * 1024;
    // Stops slicing once the builder is full, so the rest of a long page is never parsed.
    for (qsizetype at = 0; at < utf8.size() && !sink.out.isFull(); at += kSlice)
        htmlParseChunk(parser, utf8.constData() + at, int(std::min(kSlice, utf8.size() - at)), 0);
    // The terminating call flushes the parser, which may still report text and end tags. Only
    // after it are a held '<' and an open link written out.
    htmlParseChunk(parser, nullptr, 0, 1);
    sink.releaseLessThan();
    sink.endLink();
    htmlFreeParserCtxt(parser);
}

QString tooLongNote()
{
    return QStringLiteral("[The rest of the page is too long to show]");
}

} // namespace

// Only the first 1024 bytes are searched, lower-cased. In each <meta tag, up to its '>', the value
// after "charset" is read, past spaces, '=' and one quote. So <meta charset="UTF-8"> gives
// "utf-8", and content="text/html; charset=iso-8859-1" gives "iso-8859-1". A tag whose value is
// empty moves on to the next <meta.
QByteArray metaCharsetOf(const QByteArray &body)
{
    const QByteArray head = body.left(1024).toLower();
    for (qsizetype meta = head.indexOf("<meta"); meta >= 0;
         meta = head.indexOf("<meta", meta + 5)) {
        const qsizetype close = head.indexOf('>', meta);
        const QByteArray tag = head.mid(meta, close < 0 ? -1 : close - meta);
        qsizetype at = tag.indexOf("charset");
        if (at < 0)
            continue;
        at += 7;
        while (at < tag.size() && (tag[at] == ' ' || tag[at] == '='))
            ++at;
        if (at < tag.size() && (tag[at] == '"' || tag[at] == '\''))
            ++at;
        qsizetype end = at;
        while (end < tag.size() &&
               (std::isalnum(static_cast<unsigned char>(tag[end])) || tag[end] == '-' ||
                tag[end] == '_' || tag[end] == '.' || tag[end] == ':'))
            ++end;
        if (end > at)
            return tag.mid(at, end - at);
    }
    return {};
}

QString htmlToText(const QByteArray &body, const QByteArray &contentType, const QUrl &base,
                   qsizetype maxChars)
{
    // The page's bytes become text by the same rules as a plain page, except
    // that a <meta> charset counts when the server named none.
    QByteArray type = contentType;
    // The server's charset wins; a <meta> one is used only when the server named none, passed on
    // as a Content-Type that decodeNewsBody reads.
    if (charsetOf(contentType).isEmpty()) {
        const QByteArray meta = metaCharsetOf(body);
        if (!meta.isEmpty())
            type = "text/html; charset=" + meta;
    }
    Sink sink(maxChars, base);
    parseHtml(decodeNewsBody(body, type).toUtf8(), sink);
    // Read before the text is taken, so the note can be added after it.
    const bool cut = sink.out.isFull();
    QString text = sink.out.take();
    const QString title = sink.title.simplified();
    // The title, then an empty line, then the text; the title alone when there is no text.
    if (!title.isEmpty())
        text = text.isEmpty() ? title : title + u"\n\n" + text;
    if (cut)
        text += u'\n' + tooLongNote();
    return text;
}

QString htmlFragmentToText(QStringView html, const QUrl &base, qsizetype maxChars)
{
    Sink sink(maxChars, base);
    parseHtml(html.toUtf8(), sink);
    // Two or more newlines become one, so paragraphs and lists come out without empty lines. A
    // fragment gets no too-long note, and its title is dropped.
    static const QRegularExpression emptyLines(QStringLiteral("\n{2,}"));
    return sink.out.take().replace(emptyLines, QStringLiteral("\n"));
}

} // namespace venbrook
