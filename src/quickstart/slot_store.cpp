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
    return Dos322::GetFromINI(keys::sectionQuickStart, keyOf(field, slot), settingsFilePath());
}

SlotValues readSlots(SlotField field)
{
    SlotValues values;
    for (int slot = 1; slot <= 4; ++slot)
        values[slot - 1] = readSlot(field, slot);
    return values;
}

bool writeSlots(SlotField field, const SlotValues &values)
{
    const QString file = settingsFilePath();
    bool allWritten = true;
    for (int slot = 1; slot <= 4; ++slot) {
        if (!Dos322::WriteToINI(keys::sectionQuickStart, keyOf(field, slot), values[slot - 1],
                                file))
            allWritten = false;
    }
    return allWritten;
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
