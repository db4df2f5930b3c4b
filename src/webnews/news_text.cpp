/*
 * Decodes page bytes to text and bounds that text for the text box. decodeNewsBody picks the
 * encoding by byte-order mark, then by the charset charsetOf reads, sending the Windows-1252
 * labels to fromWindows1252, then falls back to decodeText. withOverlongLinesBroken and
 * withLinesCapped reshape the whole text once, while nextPieceEnd is called repeatedly to cut it
 * into pieces; all share one line-break rule.
 */
#include "webnews/news_text.h"

#include "settings/text_codec.h"

#include <QList>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <optional>

namespace venbrook {

namespace {

// Labels that browsers decode as Windows-1252. Servers say "iso-8859-1" or
// "us-ascii" for pages that are really Windows-1252, so these follow suit.
constexpr std::array<const char *, 17> kWindows1252Labels = {
    "ansi_x3.4-1968", "ascii",           "cp1252",     "cp819",     "csisolatin1",
    "ibm819",         "iso-8859-1",      "iso-ir-100", "iso8859-1", "iso88591",
    "iso_8859-1",     "iso_8859-1:1987", "l1",         "latin1",    "us-ascii",
    "windows-1252",   "x-cp1252",
};

std::optional<QStringConverter::Encoding> encodingFromBom(const QByteArray &body)
{
    if (body.startsWith("\xEF\xBB\xBF"))
        return QStringConverter::Utf8;
    if (body.startsWith("\xFE\xFF"))
        return QStringConverter::Utf16BE;
    if (body.startsWith("\xFF\xFE"))
        return QStringConverter::Utf16LE;
    return std::nullopt;
}

QString decodeAs(QStringConverter::Encoding encoding, const QByteArray &body)
{
    // Skips a leading byte-order mark; bad sequences become U+FFFD.
    QStringDecoder decoder(encoding);
    return decoder.decode(body);
}

bool isLineBreak(QChar c)
{
    // What the text box starts a new line at.
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator;
}

bool hasOverlongLine(const QString &text, qsizetype maxLength)
{
    qsizetype run = 0;
    // Counts UTF-16 code units and stops at the first line past maxLength: with maxLength 3,
    // "ab\ncdef" is caught at 'f'.
    for (QChar c : text) {
        if (isLineBreak(c))
            run = 0;
        else if (++run > maxLength)
            return true;
    }
    return false;
}

} // namespace

bool isWindows1252Label(const QByteArray &charset)
{
    // The comparison is exact, so the label must already be lower-cased, as charsetOf returns it.
    return std::any_of(kWindows1252Labels.begin(), kWindows1252Labels.end(),
                       [&](const char *label) { return charset == label; });
}

QByteArray charsetOf(const QByteArray &contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    // Part 0 is the media type itself; only the parameters after it are searched, and the first
    // charset found wins.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray param = parts.at(i).trimmed();
        const qsizetype eq = param.indexOf('=');
        if (eq < 0 || param.left(eq).trimmed().toLower() != "charset")
            continue;
        QByteArray value = param.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2).trimmed();
        return value.toLower();
    }
    return {};
}

QString decodeNewsBody(const QByteArray &body, const QByteArray &contentType)
{
    if (const auto bom = encodingFromBom(body))
        return decodeAs(*bom, body);

    const QByteArray charset = charsetOf(contentType);
    if (!charset.isEmpty()) {
        if (isWindows1252Label(charset))
            return fromWindows1252(body);
        const auto named = QStringConverter::encodingForName(charset.constData());
        // Qt's System encoding follows this machine's locale, so it is not taken as the page's
        // encoding.
        if (named && *named != QStringConverter::System)
            return decodeAs(*named, body);
        // A charset this program does not know: guess as if none was named.
    }
    return decodeText(body).text;
}

QString withOverlongLinesBroken(const QString &text, qsizetype maxLength)
{
    // At least 2, so that backing off one code unit before a surrogate pair still leaves a piece
    // of one or more characters and the loop moves on.
    maxLength = std::max<qsizetype>(maxLength, 2);
    if (!hasOverlongLine(text, maxLength))
        return text;

    // A space is looked for only among the last lookBack characters before the cut.
    const qsizetype lookBack = std::min<qsizetype>(256, maxLength / 2);
    const QStringView all(text);
    const qsizetype n = all.size();
    QString out;
    out.reserve(n + n / maxLength + 1);

    qsizetype pos = 0;
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && !isLineBreak(all[end]))
            ++end;
        while (end - pos > maxLength) {
            qsizetype cut = pos + maxLength;
            qsizetype afterSpace = cut;
            // With maxLength 10 (lookBack 5), "aaaaaa bbbbbbbb" stops here at 7, just past the
            // space, so the first piece is "aaaaaa " with the space at its end.
            while (afterSpace > cut - lookBack && all[afterSpace - 1] != u' ' &&
                   all[afterSpace - 1] != u'\t')
                --afterSpace;
            // With no space near, a cut between the halves of a surrogate pair moves back one so
            // the pair stays whole.
            if (afterSpace > cut - lookBack)
                cut = afterSpace;
            else if (all[cut - 1].isHighSurrogate() && all[cut].isLowSurrogate())
                --cut;
            out += all.sliced(pos, cut - pos);
            out += u'\n';
            pos = cut;
        }
        // The last line may lack a break, so the slice stops at n; a CR LF pair ends a line at its
        // CR.
        out += all.sliced(pos, std::min(end + 1, n) - pos); // the line and its break
        pos = end + 1;
    }
    return out;
}

QString withLinesCapped(const QString &text, qsizetype maxLines)
{
    maxLines = std::max<qsizetype>(maxLines, 1);
    const qsizetype n = text.size();
    // Just after each line break; a CR LF pair counts once.
    auto breakEnd = [&](qsizetype i) -> qsizetype {
        if (!isLineBreak(text[i]))
            return -1;
        return (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') ? i + 2 : i + 1;
    };
    qsizetype cut = -1;
    qsizetype lines = 0;
    for (qsizetype i = 0; i < n && cut < 0;) {
        const qsizetype end = breakEnd(i);
        if (end < 0) {
            ++i;
            continue;
        }
        // cut lands just past the maxLines-th break, so the kept lines keep their breaks.
        if (++lines == maxLines)
            cut = end;
        i = end;
    }
    // Fewer breaks than maxLines, or nothing after the last kept break, leaves the text as it is.
    if (cut < 0 || cut == n)
        return text;

    qsizetype more = 0;
    qsizetype lastEnd = cut;
    for (qsizetype i = cut; i < n;) {
        const qsizetype end = breakEnd(i);
        if (end < 0) {
            ++i;
            continue;
        }
        ++more;
        lastEnd = end;
        i = end;
    }
    // For "a\nb\nc\nd" with maxLines 2, cut is 4 and the rest holds one break and then "d", so
    // more is 2 and the note replaces "c\nd".
    if (lastEnd < n)
        ++more; // a last line without a break of its own
    const QString note =
        more == 1 ? QStringLiteral("[1 more line of the page is not shown]")
                  : QStringLiteral("[%1 more lines of the page are not shown]").arg(more);
    return text.left(cut) + note;
}

qsizetype nextPieceEnd(QStringView text, qsizetype from, qsizetype maxChars, qsizetype maxLines)
{
    // At least 2, so backing off one code unit at limit still leaves a piece that is not empty.
    maxChars = std::max<qsizetype>(maxChars, 2);
    maxLines = std::max<qsizetype>(maxLines, 1);
    const qsizetype limit = std::min(text.size(), from + maxChars);
    qsizetype lastBreakEnd = -1;
    qsizetype lines = 0;
    for (qsizetype i = from; i < limit; ++i) {
        const QChar c = text[i];
        if (!isLineBreak(c))
            continue;
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            // For "abc\r\nd" with maxChars 4, the CR at 3 has its LF at the limit, so scanning
            // stops and, with no earlier break, the piece ends at 3, before the CR.
            if (i + 1 >= limit)
                break; // the pair goes whole into the next piece
            ++i;
        }
        lastBreakEnd = i + 1;
        if (++lines >= maxLines)
            return lastBreakEnd;
    }
    if (limit == text.size())
        return limit;
    if (lastBreakEnd > from)
        return lastBreakEnd;
    const bool splitsPair = (text[limit - 1].isHighSurrogate() && text[limit].isLowSurrogate()) ||
                            (text[limit - 1] == u'\r' && text[limit] == u'\n');
    return splitsPair ? limit - 1 : limit;
}

} // namespace venbrook
