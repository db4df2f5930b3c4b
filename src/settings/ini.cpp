/*
 * Reads and writes single values of the settings file through IniDocument. Every read goes through
 * findIniValues, which reads the file once up to kMaxSettingsFileBytes, looks up each key and cuts
 * each value to kMaxIniValueLength; the read functions differ only in how they report a missing
 * value. Every write goes through writeIniValues, which refuses text that would change the file's
 * lines, rereads the existing file, edits it in memory with keys in upper case and replaces it
 * with writeFileAtomically.
 */
#include "settings/ini.h"

#include "settings/ini_document.h"
#include "settings/text_codec.h"

namespace venbrook {

namespace {

bool hasLineBreakOrNul(const QString &s)
{
    // A CR or LF would start a new line on the next read, since splitLines breaks at either;
    // QChar(0) is the NUL character.
    return s.contains(u'\r') || s.contains(u'\n') || s.contains(QChar(0));
}

QString cutToReadLength(QString value)
{
    if (value.size() > kMaxIniValueLength) {
        qsizetype cut = kMaxIniValueLength;
        // When the 749th UTF-16 unit is the first half of a surrogate pair, only 748 are kept, so
        // the value stays whole characters.
        if (value[cut - 1].isHighSurrogate())
            --cut; // never leave half a character behind
        value.truncate(cut);
    }
    return value;
}

QList<std::optional<QString>> findIniValues(const QString &section, const QStringList &keys,
                                            const QString &path)
{
    // One empty optional per key, so an unreadable file gives nothing for every key while the list
    // stays as long as keys.
    QList<std::optional<QString>> values(keys.size());
    const ReadResult file = readFileBounded(path, kMaxSettingsFileBytes);
    if (!file.readable())
        return values;
    const IniDocument doc = IniDocument::fromBytes(file.bytes);
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (std::optional<QString> value = doc.value(section, keys[i].toLower()))
            values[i] = cutToReadLength(*std::move(value));
    }
    return values;
}

} // namespace

QStringList readIniValues(const QString &section, const QStringList &keys, const QString &path)
{
    QStringList values;
    values.reserve(keys.size());
    // A missing key and an unreadable file both become the empty text here; findIniValue keeps
    // them apart.
    for (const std::optional<QString> &value : findIniValues(section, keys, path))
        values.append(value.value_or(QString()));
    return values;
}

std::optional<QString> findIniValue(const QString &section, const QString &key, const QString &path)
{
    // One key in gives exactly one element out, so constFirst always has an element.
    return findIniValues(section, {key}, path).constFirst();
}

WriteResult writeFolderSetting(const QString &section, const QString &key, const QString &folder,
                               const QString &path)
{
    // A path of exactly 749 characters is stored; one of 750 is refused with TooLong and the file
    // is not touched.
    if (folder.size() > kMaxIniValueLength)
        return WriteResult::failed(WriteResult::Failure::TooLong);
    return writeIniValue(section, key, folder, path);
}

QString readIniValue(const QString &section, const QString &key, const QString &path)
{
    return readIniValues(section, {key}, path).constFirst();
}

WriteResult writeIniValue(const QString &section, const QString &key, const QString &value,
                          const QString &path)
{
    return writeIniValues(section, {{key, value}}, path);
}

WriteResult writeIniValues(const QString &section, const IniKeyValues &values, const QString &path)
{
    using Failure = WriteResult::Failure;
    if (path.isEmpty())
        return WriteResult::failed(Failure::System, QStringLiteral("no file name was given"));
    // A ']' inside the name would end the header early on the next read, since sectionName stops
    // at the first ']'.
    if (hasLineBreakOrNul(section) || section.contains(u']'))
        return WriteResult::failed(Failure::Unstorable);
    for (const auto &[key, value] : values) {
        // keyLine splits at the first '=', so an '=' in a key would move part of it into the
        // value; a blank key is refused too.
        if (hasLineBreakOrNul(key) || hasLineBreakOrNul(value) || key.contains(u'=') ||
            key.trimmed().isEmpty())
            return WriteResult::failed(Failure::Unstorable);
    }

    // A file that could not be read must not be replaced by one holding only these keys.
    const ReadResult existing = readFileBounded(path, kMaxSettingsFileBytes);
    if (!existing.readable())
        return WriteResult::failed(Failure::Unreadable, existing.error);
    IniDocument doc = IniDocument::fromBytes(existing.bytes);
    // Keys are written in upper case, but setValue keeps the spelling of a key already in the
    // file.
    for (const auto &[key, value] : values)
        doc.setValue(section, key.toUpper(), value);
    // The document remembers the encoding and mark it was read in, so the file is written back in
    // the same form where that reads back unchanged.
    return writeFileAtomically(path, doc.toBytes());
}

} // namespace venbrook
