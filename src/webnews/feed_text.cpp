#include "webnews/feed_text.h"

#include "settings/text_codec.h"
#include "webnews/html_text.h"
#include "webnews/news_text.h"
#include "webnews/text_builder.h"
#include "webnews/web_address.h"

#include <libxml/HTMLparser.h>

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace venbrook {

namespace {

const QString kAtomNamespace = QStringLiteral("http://www.w3.org/2005/Atom");

// The reader keeps every open element in memory: millions of them, nested,
// cost it gigabytes. Feeds, even with XHTML content, need a few dozen levels.
constexpr int kMaxDepth = 256;

// True, with the reader stopped on an error, when depth is deeper than a feed goes.
bool tooDeep(QXmlStreamReader &reader, int depth)
{
    if (depth <= kMaxDepth)
        return false;
    reader.raiseError(QStringLiteral("it nests elements more than %1 deep").arg(kMaxDepth));
    return true;
}

struct Item
{
    QString title;
    QString date;    // when it was published
    QString updated; // when it last changed, if that is all the feed says
    QString summary;
    QString content; // the whole text, shown when there is no summary
    QString link;
    QString permaLink;

    bool isEmpty() const
    {
        return title.isEmpty() && date.isEmpty() && updated.isEmpty() && summary.isEmpty() &&
               content.isEmpty() && link.isEmpty() && permaLink.isEmpty();
    }
};

bool startsWithByteOrderMark(const QByteArray &body)
{
    return body.startsWith("\xEF\xBB\xBF") || body.startsWith("\xFE\xFF") ||
           body.startsWith("\xFF\xFE");
}

// The encoding the feed's XML declaration names, lower-cased, or nothing.
QByteArray declaredEncoding(const QByteArray &body)
{
    if (!body.startsWith("<?xml"))
        return {};
    const qsizetype end = body.indexOf("?>");
    if (end < 0)
        return {};
    static const QRegularExpression encoding(
        QStringLiteral("\\sencoding\\s*=\\s*([\"'])([A-Za-z0-9._:-]*)\\1"));
    const QRegularExpressionMatch m = encoding.match(QString::fromLatin1(body.left(end)));
    return m.hasMatch() ? m.captured(2).toLatin1().toLower() : QByteArray();
}

// True when the feed says itself how its bytes are encoded: a byte-order mark
// or an encoding in its XML declaration. Otherwise the server's charset, or
// the usual guess, decides.
bool namesItsEncoding(const QByteArray &body)
{
    if (startsWithByteOrderMark(body))
        return true;
    if (!body.startsWith("<?xml"))
        return false;
    const qsizetype end = body.indexOf("?>");
    return end > 0 && body.left(end).contains("encoding");
}

// An entity a feed uses without declaring it (old RSS 0.91 feeds name
// Netscape's DTD and use HTML's entities): HTML's meaning, else as written.
QString undeclaredEntity(QStringView name)
{
    const QByteArray utf8 = name.toUtf8();
    if (const htmlEntityDesc *entity =
            htmlEntityLookup(reinterpret_cast<const xmlChar *>(utf8.constData()))) {
        const char32_t code = entity->value;
        return QString::fromUcs4(&code, 1);
    }
    return u'&' + name.toString() + u';';
}

QString escaped(QStringView text)
{
    return text.toString().toHtmlEscaped();
}

// The text of the element the reader is at (at depth in the feed), up to its
// end: its characters, and, when asMarkup, its child elements written out
// again as HTML (Atom's "xhtml" content). At most maxChars characters are kept.
QString elementText(QXmlStreamReader &reader, int depth, qsizetype maxChars, bool asMarkup)
{
    QString text;
    auto add = [&](QStringView part) {
        if (text.size() < maxChars)
            text += part.left(maxChars - text.size());
    };
    for (int inside = 1; inside > 0 && !reader.atEnd();) {
        switch (reader.readNext()) {
        case QXmlStreamReader::Characters:
            add(asMarkup ? escaped(reader.text()) : reader.text().toString());
            break;
        case QXmlStreamReader::EntityReference:
            add(asMarkup ? escaped(undeclaredEntity(reader.name()))
                         : undeclaredEntity(reader.name()));
            break;
        case QXmlStreamReader::StartElement:
            if (tooDeep(reader, depth + inside++))
                return text;
            if (asMarkup) {
                QString tag = u'<' + reader.name().toString();
                for (const QXmlStreamAttribute &a : reader.attributes())
                    tag += u' ' + a.name().toString() + u"=\"" + escaped(a.value()) + u'"';
                add(QString(tag + u'>'));
            }
            break;
        case QXmlStreamReader::EndElement:
            if (--inside > 0 && asMarkup)
                add(QString(u"</" + reader.name().toString() + u'>'));
            break;
        default:
            break;
        }
    }
    return text;
}

// A field's text as plain text: HTML converted, plain text with its blanks simplified.
QString plainText(const QString &text, bool isHtml, const QUrl &base, qsizetype maxChars)
{
    if (!isHtml || (!text.contains(u'<') && !text.contains(u'&')))
        return text.simplified();
    return htmlFragmentToText(text, base, maxChars);
}

// An item's link: http or https only, relative ones resolved against base.
QString webLink(const QString &written, const QUrl &base)
{
    return webAddress(written, base).toString(QUrl::FullyEncoded);
}

class FeedReader
{
public:
    // The feed's title is one line; the bound keeps it so.
    static constexpr qsizetype kMaxTitle = 1000;

    FeedReader(const QUrl &base, qsizetype maxChars)
        : m_base(base), m_max(maxChars), m_out(maxChars)
    {
    }

    QString read(QXmlStreamReader &reader);

private:
    void readField(QXmlStreamReader &reader);
    void writeItem();

    QUrl m_base;
    qsizetype m_max;
    TextBuilder m_out;
    QString m_title;
    bool m_titleSeen = false;
    Item m_item;
    int m_depth = 0;
    int m_itemDepth = -1;
    int m_channelDepth = -1;
    bool m_atom = false;
};

QString FeedReader::read(QXmlStreamReader &reader)
{
    bool refused = false;
    while (!reader.atEnd() && !m_out.isFull()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD) {
            // Feeds have no use for entities of their own; expanding them is
            // how a small document asks for gigabytes.
            if (!reader.entityDeclarations().isEmpty()) {
                refused = true;
                break;
            }
            continue;
        }
        if (token == QXmlStreamReader::EndElement) {
            if (m_depth == m_itemDepth) {
                writeItem();
                m_itemDepth = -1;
            } else if (m_depth == m_channelDepth) {
                m_channelDepth = -1;
            }
            --m_depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (tooDeep(reader, ++m_depth))
            break;
        const QStringView name = reader.name();
        if (m_depth == 1)
            m_atom = name == u"feed";
        if (m_itemDepth >= 0) {
            if (m_depth == m_itemDepth + 1)
                readField(reader);
        } else if (name == u"item" || name == u"entry") {
            m_itemDepth = m_depth;
            m_item = {};
        } else if (name == u"channel") {
            m_channelDepth = m_depth;
        } else if (name == u"title" && !m_titleSeen &&
                   (m_depth == m_channelDepth + 1 || (m_atom && m_depth == 2))) {
            m_titleSeen = true;
            const bool html = reader.attributes().value(QLatin1StringView("type")) == u"html";
            const bool xhtml = reader.attributes().value(QLatin1StringView("type")) == u"xhtml";
            m_title = plainText(elementText(reader, m_depth, kMaxTitle, xhtml), html || xhtml,
                                m_base, kMaxTitle);
            --m_depth;
        }
    }

    QString failure;
    if (refused) {
        failure = QStringLiteral("[The feed could not be read: it declares entities of its own, "
                                 "which are never expanded]");
    } else if (m_out.isFull()) {
        failure = QStringLiteral("[The rest of the feed is too long to show]");
    } else if (reader.hasError()) {
        if (m_itemDepth >= 0)
            writeItem(); // what there is of it
        QString why = reader.errorString().trimmed();
        if (why.endsWith(u'.'))
            why.chop(1);
        failure = QStringLiteral("[The rest of the feed could not be read: %1 (line %2)]")
                      .arg(why)
                      .arg(reader.lineNumber());
    }

    QString text = m_out.take();
    if (!m_title.isEmpty())
        text = text.isEmpty() ? m_title : m_title + u"\n\n" + text;
    if (!failure.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) + failure;
    return text;
}

void FeedReader::readField(QXmlStreamReader &reader)
{
    const QStringView name = reader.name();
    const QXmlStreamAttributes attributes = reader.attributes();
    const QStringView type = attributes.value(QLatin1StringView("type"));
    const bool atom = reader.namespaceUri() == kAtomNamespace;
    // Atom says what a text holds; RSS descriptions are HTML.
    const bool xhtml = atom && type == u"xhtml";
    const bool html = atom ? (type == u"html" || xhtml || type == u"text/html")
                           : (name == u"description" || name == u"encoded");

    if (name == u"link" && attributes.hasAttribute(QLatin1StringView("href"))) {
        const QStringView rel = attributes.value(QLatin1StringView("rel"));
        if (m_item.link.isEmpty() && (rel.isEmpty() || rel == u"alternate"))
            m_item.link = webLink(attributes.value(QLatin1StringView("href")).toString(), m_base);
        elementText(reader, m_depth, 0, false);
        --m_depth;
        return;
    }
    const bool permaLink =
        name == u"guid" && attributes.value(QLatin1StringView("isPermaLink")) != u"false";
    const QString text = elementText(reader, m_depth, m_max, xhtml);
    --m_depth;

    if (name == u"title")
        m_item.title = plainText(text, html, m_base, m_max);
    else if (name == u"link")
        m_item.link = m_item.link.isEmpty() ? webLink(text, m_base) : m_item.link;
    else if (permaLink) // a guid is an address only when it is a whole one
        m_item.permaLink = webLink(text, QUrl());
    else if (name == u"description" || name == u"summary")
        m_item.summary = plainText(text, html, m_base, m_max);
    else if (name == u"encoded" || name == u"content")
        m_item.content = plainText(text, html, m_base, m_max);
    else if (name == u"pubDate" || name == u"published" || name == u"date" || name == u"issued")
        m_item.date = m_item.date.isEmpty() ? feedDateText(text) : m_item.date;
    else if (name == u"updated" || name == u"modified")
        m_item.updated = feedDateText(text);
}

void FeedReader::writeItem()
{
    if (m_item.isEmpty())
        return;
    m_out.blankLine();
    auto line = [this](const QString &text) {
        if (text.isEmpty())
            return;
        m_out.addText(text);
        m_out.lineBreak();
    };
    line(m_item.date.isEmpty() ? m_item.updated : m_item.date);
    line(m_item.title);
    const QString summary = m_item.summary.isEmpty() ? m_item.content : m_item.summary;
    for (const QString &part : summary.split(u'\n', Qt::SkipEmptyParts))
        line(part);
    m_out.addWord(m_item.link.isEmpty() ? m_item.permaLink : m_item.link);
    m_item = {};
}

// The zone of an RFC 822 date as an offset, which is all Qt reads: "GMT" and
// the North American zones RFC 822 names; empty for any other name.
QString withNumericZone(const QString &date)
{
    const qsizetype space = date.lastIndexOf(u' ');
    const QString zone = date.mid(space + 1).toUpper();
    if (space < 0 || zone.isEmpty() || !zone[0].isLetter())
        return date;
    static const QHash<QString, QString> offsets = {
        {QStringLiteral("GMT"), QStringLiteral("+0000")},
        {QStringLiteral("UT"), QStringLiteral("+0000")},
        {QStringLiteral("UTC"), QStringLiteral("+0000")},
        {QStringLiteral("Z"), QStringLiteral("+0000")},
        {QStringLiteral("EST"), QStringLiteral("-0500")},
        {QStringLiteral("EDT"), QStringLiteral("-0400")},
        {QStringLiteral("CST"), QStringLiteral("-0600")},
        {QStringLiteral("CDT"), QStringLiteral("-0500")},
        {QStringLiteral("MST"), QStringLiteral("-0700")},
        {QStringLiteral("MDT"), QStringLiteral("-0600")},
        {QStringLiteral("PST"), QStringLiteral("-0800")},
        {QStringLiteral("PDT"), QStringLiteral("-0700")},
    };
    const auto offset = offsets.constFind(zone);
    return offset == offsets.cend() ? QString() : date.left(space + 1) + *offset;
}

} // namespace

QString feedDateText(const QString &written)
{
    const QString date = written.simplified();
    const QLocale english = QLocale::c();
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}"));
    QDateTime when;
    if (iso.match(date).hasMatch()) {
        if (date.size() == 10) {
            const QDate day = QDate::fromString(date, Qt::ISODate);
            if (day.isValid())
                return english.toString(day, QStringLiteral("ddd d MMM yyyy"));
        }
        when = QDateTime::fromString(date, Qt::ISODateWithMs);
    } else {
        when = QDateTime::fromString(withNumericZone(date), Qt::RFC2822Date);
    }
    if (!when.isValid())
        return date.left(100);
    return english.toString(when.toLocalTime(), QStringLiteral("ddd d MMM yyyy, HH:mm"));
}

QString feedToText(const QByteArray &body, const QByteArray &contentType, const QUrl &base,
                   qsizetype maxChars)
{
    QXmlStreamReader reader;
    if (!namesItsEncoding(body))
        reader.addData(decodeNewsBody(body, contentType));
    else if (!startsWithByteOrderMark(body) && isWindows1252Label(declaredEncoding(body)))
        // Read as browsers read it, by the program's own decoder: Qt's reader
        // knows such encodings only through ICU, which not every Qt has
        // (Windows' has none), and would read iso-8859-1's 0x80-0x9F as
        // control characters where the feed meant quotes and dashes.
        reader.addData(fromWindows1252(body));
    else
        reader.addData(body);
    return FeedReader(base, maxChars).read(reader);
}

} // namespace venbrook
