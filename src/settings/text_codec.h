#pragma once
// Decoding and encoding of the 8-bit text files the program shares with its Windows past.

#include <QByteArray>
#include <QString>

namespace venbrook {

enum class TextEncoding { Utf8, Windows1252 };

struct DecodedText
{
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
    bool hadBom = false;
};

// UTF-8 when the bytes are valid UTF-8, Windows-1252 otherwise, so files
// brought over from Windows read correctly. A leading UTF-8 byte-order mark is
// skipped either way, and hadBom says it was there.
DecodedText decodeText(const QByteArray &bytes);

bool isValidUtf8(const QByteArray &bytes);
QString fromWindows1252(QByteArrayView bytes);

// Encodes in Windows-1252 when every character fits, returning false otherwise.
bool toWindows1252(const QString &text, QByteArray *out);

// The bytes of text in encoding, after a byte-order mark when withBom, such
// that decodeText gives text back. Where Windows-1252 cannot do that (a
// character it lacks, or bytes that would read as UTF-8) the text is written
// as UTF-8, which always can.
QByteArray encodeText(const QString &text, TextEncoding encoding, bool withBom);

} // namespace venbrook
