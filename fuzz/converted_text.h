#pragma once
// What the feed and page targets ask of the text they are shown: bounded, and
// free of the markup it came in.

#include "fuzz_support.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <initializer_list>

namespace venbrook::fuzz {

// The first input byte picks the bound on the shown text: small ones make the
// cut-off happen, 0 leaves the window's own 10 MB.
inline qsizetype maxCharsFor(std::uint8_t choice)
{
    return choice == 0 ? 10 * 1024 * 1024 : qsizetype(choice) * 16;
}

// The shown text is at most the bound, plus a title and one closing line.
inline void requireBounded(const QString &text, qsizetype maxChars)
{
    constexpr qsizetype kTitle = 1000; // both converters keep this much of a title
    constexpr qsizetype kClosingLine = 600;
    require(text.size() <= maxChars + kTitle + kClosingLine, "the shown text stays bounded");
}

// Whether c can follow a '<' that opens a tag, an end tag, a comment or the like.
inline bool opensMarkup(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '/' || c == '!' || c == '?';
}

// In an input of printable ASCII that names no encoding (so its bytes are its
// characters, none of them dropped as unprintable), where every '<' opens
// markup and there is no entity, no CDATA section and none of the names whose
// content is shown as text, no tag can reach the text: so every '<' shown
// that looks like one must be the bracket before a link's address. (A '<'
// that does not, such as one a failure line quotes, is the reader's own.)
inline void requireNoMarkupLeft(const QByteArray &input, const QString &text,
                                std::initializer_list<const char *> namesShownAsText)
{
    for (qsizetype i = 0; i < input.size(); ++i) {
        const char c = input[i];
        if (c <= 0 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r'))
            return;
        if (c == '<' && (i + 1 == input.size() || !opensMarkup(input[i + 1])))
            return;
    }
    const QByteArray lower = input.toLower();
    if (lower.contains('&') || lower.contains("cdata") || lower.contains("charset") ||
        lower.contains("encoding"))
        return;
    for (const char *name : namesShownAsText)
        if (lower.contains(name))
            return;
    for (qsizetype at = text.indexOf(u'<'); at >= 0; at = text.indexOf(u'<', at + 1)) {
        const QStringView rest = QStringView(text).mid(at + 1);
        if (rest.isEmpty() || rest.front().unicode() > 0x7f ||
            !opensMarkup(char(rest.front().unicode())))
            continue;
        require(rest.startsWith(u"http://") || rest.startsWith(u"https://"),
                "no markup is left in the shown text");
    }
}

// What converting one input may cost at the most, beyond its result.
inline void requireModestPeak(long long peak, std::size_t inputSize)
{
    require(peak <= 64LL * 1024 * 1024 + 2000LL * (long long)inputSize,
            "converting holds no more than a modest multiple of the input");
}

} // namespace venbrook::fuzz
