#include "settings/text_codec.h"

#include <QStringDecoder>

#include <array>

namespace venbrook {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F. Undefined bytes map to
// the C1 control of the same value, as Windows does.
constexpr std::array<char16_t, 32> kHighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)decoder.decode(bytes);
    return !decoder.hasError();
}

QString fromWindows1252(QByteArrayView bytes)
{
    QString out;
    out.resize(bytes.size());
    QChar *dst = out.data();
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *dst++ = (b >= 0x80 && b < 0xA0) ? QChar(kHighTable[b - 0x80]) : QChar(char16_t(b));
    }
    return out;
}

bool toWindows1252(const QString &text, QByteArray *out)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            bytes.append(static_cast<char>(u));
            continue;
        }
        const auto *it = std::find(kHighTable.begin(), kHighTable.end(), u);
        if (it == kHighTable.end())
            return false;
        bytes.append(static_cast<char>(0x80 + (it - kHighTable.begin())));
    }
    *out = std::move(bytes);
    return true;
}

QByteArray encodeText(const QString &text, TextEncoding encoding, bool withBom)
{
    constexpr char kBom[] = "\xEF\xBB\xBF";
    QByteArray bytes;
    if (encoding == TextEncoding::Windows1252 && toWindows1252(text, &bytes)) {
        if (withBom)
            bytes.prepend(kBom);
        // Windows-1252 bytes that happen to be valid UTF-8 would be read as
        // UTF-8 next time, and every other value would change.
        if (decodeText(bytes).text == text)
            return bytes;
    }
    bytes = text.toUtf8();
    // Text that begins with U+FEFF needs a mark before it, or the reader
    // takes that character for the mark.
    if (withBom || text.startsWith(QChar(0xFEFF)))
        bytes.prepend(kBom);
    return bytes;
}

DecodedText decodeText(const QByteArray &bytes)
{
    DecodedText result;
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF")) {
        result.hadBom = true;
        view = view.sliced(3);
    }
    // One mark, skipped above, is a mark: a second is the text's first
    // character, which Qt's decoder would drop as well unless told.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(view);
    if (!decoder.hasError()) {
        result.text = std::move(text);
        return result;
    }
    // The mark stays a mark: only what follows it is Windows-1252.
    result.encoding = TextEncoding::Windows1252;
    result.text = fromWindows1252(view);
    return result;
}

} // namespace venbrook
