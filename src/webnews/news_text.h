#pragma once
// Turning the news page's bytes into the text the web news window shows.

#include <QByteArray>
#include <QString>

namespace venbrook {

// The charset parameter of a Content-Type header value, lower-cased and
// unquoted; empty when there is none.
QByteArray charsetOf(const QByteArray &contentType);

// Whether a charset or encoding name (lower-cased) is one that browsers read
// as Windows-1252: windows-1252 itself, iso-8859-1, us-ascii and their aliases.
bool isWindows1252Label(const QByteArray &charset);

// Decodes a page body: a byte-order mark decides first, then the charset the
// server named, else UTF-8 when the bytes are valid UTF-8, else Windows-1252.
// Line ends and everything else come through unchanged.
QString decodeNewsBody(const QByteArray &body, const QByteArray &contentType);

// Lines (between \n, \r or U+2029) longer than maxLength characters, split
// into pieces of at most maxLength, after a space where one is near the
// limit. The text box lays out a line as a whole, so a page that is one huge
// line would otherwise stall the program for seconds. Returns the text itself
// (no copy) when no line is that long.
QString withOverlongLinesBroken(const QString &text, qsizetype maxLength);

// The first maxLines lines of text (between \n, \r, CR LF or U+2029, each
// with its line break), then one line saying how many more the page holds;
// the text itself when it has no more lines than that. A page of millions of
// short lines would otherwise cost the text box a gigabyte and half a minute.
QString withLinesCapped(const QString &text, qsizetype maxLines);

// Where the piece of text that starts at from should end so that it holds at
// most maxChars characters and maxLines line breaks: just after a line break
// when there is one (never between the CR and LF of a pair), else at
// maxChars, never inside a surrogate pair. A long page goes into the text box
// piece by piece, so the program keeps answering while it fills.
qsizetype nextPieceEnd(QStringView text, qsizetype from, qsizetype maxChars, qsizetype maxLines);

} // namespace venbrook
