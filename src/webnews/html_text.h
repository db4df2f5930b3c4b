#pragma once
// An HTML page as text a person can read: its title, then headings,
// paragraphs and list items on lines of their own, entities decoded, scripts,
// styles and comments dropped, and each link as its text followed by its
// address. Parsed by libxml2's HTML parser, which is given the bytes alone:
// it never loads anything the page names, from the network or from files.

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace venbrook {

// The text of the page in body, at most maxChars characters, then a line
// saying the rest is not shown. contentType (the server's Content-Type, or
// empty) may name the charset; base is the page's own address, against which
// relative links are resolved (without it they are left out). Only http and
// https link addresses are shown.
QString htmlToText(const QByteArray &body, const QByteArray &contentType = {},
                   const QUrl &base = {}, qsizetype maxChars = 10 * 1024 * 1024);

// A piece of HTML (a feed item's summary) as text: no title, and no empty lines.
QString htmlFragmentToText(QStringView html, const QUrl &base = {},
                           qsizetype maxChars = 10 * 1024 * 1024);

// The charset a <meta> element in the first kilobyte of a page names,
// lower-cased; empty when none does.
QByteArray metaCharsetOf(const QByteArray &body);

} // namespace venbrook
