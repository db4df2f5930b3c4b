// A news page from a hostile server, read as the web news window reads one:
// libxml2's HTML parser, given the bytes alone. The text shown is bounded, no
// tag survives into it, and no page costs more than a modest multiple of its
// size. The parser never loads what a page names: a file or address it tried
// to open would need the network or file access that the converter never
// hands it, which the window tests check.
//
// Input: one byte that picks the bound on the text and the charset the server
// names, then the page.

#include "converted_text.h"

#include "webnews/html_text.h"

#include <QUrl>

using namespace venbrook::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype maxChars = maxCharsFor(data[0] & 0x3f);
    static const QByteArray contentTypes[] = {"", "text/html; charset=utf-8",
                                              "text/html; charset=windows-1252",
                                              "text/html; charset=utf-16"};
    const QByteArray &contentType = contentTypes[data[0] >> 6];
    const QByteArray page(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));

    const bool counted = Allocations::counted();
    const long long before = Allocations::live();
    Allocations::resetPeak();
    const QString text = venbrook::htmlToText(
        page, contentType, QUrl(QStringLiteral("https://news.example/page.html")), maxChars);
    if (counted)
        requireModestPeak(Allocations::peakAbove(before), size);

    requireBounded(text, maxChars);
    // Read as UTF-16, any two bytes can be a '<'.
    if (!contentType.contains("utf-16"))
        // Elements whose content the parser keeps as text, markup and all,
        // and the attribute a picture is shown by.
        requireNoMarkupLeft(page, text,
                            {"title", "textarea", "xmp", "plaintext", "noembed", "noframes",
                             "iframe", "noscript", "script", "style", "alt"});
    return 0;
}
