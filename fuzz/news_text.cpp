// The news text: a page body and its Content-Type header from a hostile
// server, decoded and cut up as the web news window does. Lines are broken
// only by inserting line breaks, the line cap keeps a prefix, and the pieces
// the window inserts cover the text exactly, never splitting a surrogate pair
// or a CR LF.
//
// Input: the header up to the first line break, then the body; one more
// byte chooses the limits.

#include "fuzz_support.h"

#include "webnews/news_text.h"

using venbrook::fuzz::require;

namespace {

bool isBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator;
}

QString withoutBreaks(QString text)
{
    text.remove(u'\n').remove(u'\r').remove(QChar::ParagraphSeparator);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int choice = data[0];
    const QByteArray input(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const qsizetype headerEnd = input.indexOf('\n');
    const QByteArray contentType = headerEnd < 0 ? QByteArray() : input.left(headerEnd);
    const QByteArray body = headerEnd < 0 ? input : input.mid(headerEnd + 1);

    const QString text = venbrook::decodeNewsBody(body, contentType);
    require(text.size() <= 2 * body.size() + 2, "decoding stays within the body's size");

    const qsizetype maxLength = 2 + (choice & 0x3f);
    const QString broken = venbrook::withOverlongLinesBroken(text, maxLength);
    require(withoutBreaks(broken) == withoutBreaks(text), "breaking lines only adds line breaks");
    qsizetype run = 0;
    for (const QChar c : broken) {
        run = isBreak(c) ? 0 : run + 1;
        require(run <= maxLength, "no line is longer than the limit");
    }

    const qsizetype maxLines = 1 + (choice >> 6);
    const QString capped = venbrook::withLinesCapped(text, maxLines);
    const qsizetype noteAt = capped.lastIndexOf(u'[');
    require(capped == text || (noteAt >= 0 && text.startsWith(capped.left(noteAt))),
            "a capped page is the page's first lines and a note");

    const qsizetype maxChars = 2 + (choice & 0x1f);
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype end = venbrook::nextPieceEnd(text, from, maxChars, maxLines);
        require(end > from && end <= text.size() && end - from <= maxChars,
                "each piece moves on and is no longer than allowed");
        if (end < text.size()) {
            require(!(text[end - 1].isHighSurrogate() && text[end].isLowSurrogate()),
                    "no piece splits a surrogate pair");
            require(!(text[end - 1] == u'\r' && text[end] == u'\n'), "no piece splits a CR LF");
        }
        from = end;
    }
    return 0;
}
