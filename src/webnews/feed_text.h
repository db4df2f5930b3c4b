#pragma once
// An RSS 2.0, RSS 1.0 or Atom feed as headlines: the feed's title, then one
// block per item in the feed's own order (newest first, as feeds order them):
// its date, its title, its summary as plain text and its link.
// Read with QXmlStreamReader, which never fetches a DTD or an external entity;
// a feed that declares entities of its own is refused before any is
// expanded, so nested expansions cannot swamp the program.

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace venbrook {

// The text of the feed in body, at most maxChars characters. A feed that
// breaks off or is not well-formed shows what could be read, then one line
// saying the rest could not be. contentType (the server's Content-Type, or
// empty) names the charset when the feed itself names none; base is the
// feed's own address, against which relative links are resolved.
QString feedToText(const QByteArray &body, const QByteArray &contentType = {},
                   const QUrl &base = {}, qsizetype maxChars = 10 * 1024 * 1024);

// A feed's date (RFC 822 as RSS 2.0 writes it, or ISO 8601 as RSS 1.0 and
// Atom do) in local time, as "Wed 2 Oct 2002, 15:00"; a date alone as
// "Wed 2 Oct 2002"; anything else as it was written, simplified.
QString feedDateText(const QString &written);

} // namespace venbrook
