#pragma once
// What the web news window shows for a fetched body: a feed as headlines, an
// HTML page as text, anything else as the text it is; and the link a line of
// it holds.

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace venbrook {

enum class NewsKind { PlainText, Html, Feed };

// What body is, judged by its content whatever the server calls it: a feed
// by its root element (rss, RDF or feed), an HTML page by how it begins (as
// browsers judge pages whose type they do not know, or any tag when the
// server calls it text/html), else plain text.
NewsKind newsKindOf(const QByteArray &body, const QByteArray &contentType);

// The text for body, of at most maxChars characters before its lines are
// bounded: lines longer than maxLineLength broken into pieces, and no more
// than maxLines lines, then one line saying how many more there were.
// base is the page's address, for relative links.
QString newsPageText(const QByteArray &body, const QByteArray &contentType, const QUrl &base,
                     qsizetype maxChars, qsizetype maxLineLength, qsizetype maxLines);

// The http or https address on line that holds position column, else the
// first one on the line; an invalid QUrl when the line holds none.
QUrl linkOnLine(QStringView line, qsizetype column);

} // namespace venbrook
