// A news feed from a hostile server, read as the web news window reads one:
// RSS 2.0, RSS 1.0 or Atom through QXmlStreamReader, summaries through the
// HTML converter. The text shown is bounded, no tag survives into it, and no
// document (nested entities, deep nesting) costs more than a modest multiple
// of its size.
//
// Input: one byte that picks the bound on the text, then the feed.

#include "converted_text.h"

#include "webnews/feed_text.h"

#include <QUrl>

using namespace venbrook::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype maxChars = maxCharsFor(data[0]);
    const QByteArray feed(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));

    const bool counted = Allocations::counted();
    const long long before = Allocations::live();
    Allocations::resetPeak();
    const QString text = venbrook::feedToText(
        feed, {}, QUrl(QStringLiteral("https://news.example/feed.xml")), maxChars);
    if (counted)
        requireModestPeak(Allocations::peakAbove(before), size);

    requireBounded(text, maxChars);
    requireNoMarkupLeft(feed, text, {});
    return 0;
}
