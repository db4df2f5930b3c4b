// The settings file: any bytes read as the settings document, one of the
// program's keys set to a value, the document written and read again. The
// key reads back what was set and every other key reads as it did.
//
// Input: one byte choosing the key, one byte giving the value's length, the
// value, then the file.

#include "fuzz_support.h"

#include "settings/ini_document.h"
#include "settings/text_codec.h"

#include <QSet>

#include <array>
#include <utility>

using venbrook::fuzz::require;

namespace {

// What the program writes, with the spellings its writers pass.
const std::array<std::pair<const char *, const char *>, 11> kKeys = {{
    {"QS", "QS1"},
    {"QS", "QS2"},
    {"QS", "QS3"},
    {"QS", "QS4"},
    {"QS", "QS1N"},
    {"QS", "QS2N"},
    {"QS", "QS3N"},
    {"QS", "QS4N"},
    {"OPTION", "MUSICDIR"},
    {"Option", "SKIN"},
    {"OPTION", "SKIN"},
}};

// Every section and key name the document's lines could be asked for.
void namesIn(const venbrook::IniDocument &doc, QStringList *sections, QStringList *keys)
{
    QSet<QString> seenSections, seenKeys;
    for (const QString &line : doc.lines()) {
        const QString t = line.trimmed();
        if (t.startsWith(u'[')) {
            const qsizetype close = t.indexOf(u']');
            const QString name = t.mid(1, close < 0 ? -1 : close - 1).trimmed().toUpper();
            if (!seenSections.contains(name) && seenSections.size() < 32) {
                seenSections.insert(name);
                sections->append(name);
            }
        } else if (const qsizetype eq = t.indexOf(u'='); eq > 0) {
            const QString name = t.first(eq).trimmed().toUpper();
            if (!seenKeys.contains(name) && seenKeys.size() < 64) {
                seenKeys.insert(name);
                keys->append(name);
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const auto &[section, keyName] = kKeys[data[0] % kKeys.size()];
    const std::size_t valueLength = std::min<std::size_t>(data[1], size - 2);
    const QByteArray valueBytes(reinterpret_cast<const char *>(data) + 2, qsizetype(valueLength));
    const QByteArray file(reinterpret_cast<const char *>(data) + 2 + valueLength,
                          qsizetype(size - 2 - valueLength));
    // A typed value: the writer refuses line breaks and NULs before it gets here.
    QString value = venbrook::decodeText(valueBytes).text;
    value.remove(u'\r').remove(u'\n').remove(QChar(0));
    const QString sectionName = QString::fromLatin1(section);
    const QString key = QString::fromLatin1(keyName);

    venbrook::IniDocument doc = venbrook::IniDocument::fromBytes(file);
    QStringList sections, keys;
    namesIn(doc, &sections, &keys);
    sections << sectionName.toUpper();
    keys << key;
    QList<std::optional<QString>> before;
    for (const QString &s : sections)
        for (const QString &k : keys)
            before << doc.value(s, k);

    doc.setValue(sectionName, key, value);
    const venbrook::IniDocument again = venbrook::IniDocument::fromBytes(doc.toBytes());
    require(again.value(sectionName, key) == value, "the key set reads back what was set");
    qsizetype i = 0;
    for (const QString &s : sections) {
        for (const QString &k : keys) {
            const bool theSetKey = s.compare(sectionName, Qt::CaseInsensitive) == 0 && k == key;
            if (!theSetKey)
                require(again.value(s, k) == before[i], "every other key reads as it did");
            ++i;
        }
    }
    return 0;
}
