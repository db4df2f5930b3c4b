#include "settings/ini.h"

#include "settings/ini_document.h"
#include "settings/text_codec.h"
#include "settings/text_file.h"

#include <QFile>

namespace Dos322 {

namespace {

bool hasLineBreakOrNul(const QString &s)
{
    return s.contains(u'\r') || s.contains(u'\n') || s.contains(QChar(0));
}

} // namespace

QString GetFromINI(const QString &section, const QString &key, const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    const venbrook::IniDocument doc(venbrook::decodeText(file.readAll()).text);
    QString value = doc.value(section, key.toLower()).value_or(QString());
    if (value.size() > kMaxIniValueLength) {
        qsizetype cut = kMaxIniValueLength;
        if (value[cut - 1].isHighSurrogate())
            --cut; // never leave half a character behind
        value.truncate(cut);
    }
    return value;
}

bool WriteToINI(const QString &section, const QString &key, const QString &value,
                const QString &path)
{
    if (path.isEmpty() || hasLineBreakOrNul(section) || hasLineBreakOrNul(key) ||
        hasLineBreakOrNul(value) || section.contains(u']') || key.contains(u'=') ||
        key.trimmed().isEmpty()) {
        return false;
    }

    venbrook::DecodedText decoded;
    QFile existing(path);
    if (existing.exists()) {
        // An unreadable file must not be replaced by one holding only this key.
        if (!existing.open(QIODevice::ReadOnly))
            return false;
        decoded = venbrook::decodeText(existing.readAll());
        existing.close();
    }

    venbrook::IniDocument doc(decoded.text);
    doc.setValue(section, key.toUpper(), value);
    const QString text = doc.toText();

    // Keep the file's own encoding while the new text still fits it.
    QByteArray bytes;
    if (decoded.encoding != venbrook::TextEncoding::Windows1252 ||
        !venbrook::toWindows1252(text, &bytes)) {
        bytes = text.toUtf8();
        if (decoded.hadBom)
            bytes.prepend("\xEF\xBB\xBF");
    }

    return venbrook::writeFileAtomically(path, bytes);
}

} // namespace Dos322
