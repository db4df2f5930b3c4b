#pragma once
// What the news may name and open: http and https addresses with a host,
// nothing else (no files, no other schemes).

#include <QString>
#include <QUrl>

namespace venbrook {

// Whether url is a valid http or https address with a host.
bool isWebAddress(const QUrl &url);

// The address a link or an item names, as a person can open it from the
// news: a web address, a relative one resolved against base; empty for
// anything else, a place on the same page included.
QUrl webAddress(const QString &href, const QUrl &base);

} // namespace venbrook
