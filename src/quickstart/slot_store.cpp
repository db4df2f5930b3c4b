#include "quickstart/slot_store.h"

#include "settings/ini.h"
#include "settings/paths.h"
#include "settings/setting_keys.h"

#include <QDir>

namespace venbrook {

namespace {

QString keyOf(SlotField field, int slot)
{
    return field == SlotField::Command ? keys::quickStartCommand(slot) : keys::quickStartName(slot);
}

} // namespace

QString readSlot(SlotField field, int slot)
{
    return readIniValue(keys::sectionQuickStart, keyOf(field, slot), settingsFilePath());
}

SlotValues readSlots(SlotField field)
{
    QStringList names;
    for (int slot = 1; slot <= kSlotCount; ++slot)
        names.append(keyOf(field, slot));
    const QStringList read = readIniValues(keys::sectionQuickStart, names, settingsFilePath());
    SlotValues values;
    for (int i = 0; i < kSlotCount; ++i)
        values[i] = read[i];
    return values;
}

WriteResult writeSlots(SlotField field, const SlotValues &values)
{
    // A command that reads back cut would start another program than the one saved.
    for (int slot = 1; field == SlotField::Command && slot <= kSlotCount; ++slot) {
        if (values[slot - 1].size() > kMaxIniValueLength)
            return WriteResult::failed(
                WriteResult::Failure::TooLong,
                QStringLiteral("the command in slot %1 is longer than %2 characters, so it would "
                               "run cut short")
                    .arg(slot)
                    .arg(kMaxIniValueLength));
    }
    IniKeyValues keyValues;
    for (int slot = 1; slot <= kSlotCount; ++slot)
        keyValues.append({keyOf(field, slot), values[slot - 1]});
    return writeIniValues(keys::sectionQuickStart, keyValues, settingsFilePath());
}

QString programCommandLine(const QString &folder, const QString &fileName)
{
    const QString path = QDir::toNativeSeparators(folder) + QDir::separator() + fileName;
    bool needsQuotes = false;
    for (const QChar c : path) {
        if (c.isSpace() || c == u'"') {
            needsQuotes = true;
            break;
        }
    }
    if (!needsQuotes)
        return path;
    // The launcher splits the stored line into words; inside quotes a literal
    // quote is written as three.
    QString quoted = path;
    quoted.replace(u'"', QStringLiteral("\"\"\""));
    return u'"' + quoted + u'"';
}

} // namespace venbrook
