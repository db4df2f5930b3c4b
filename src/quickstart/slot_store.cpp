#include "quickstart/slot_store.h"

#include "settings/ini.h"
#include "settings/paths.h"
#include "settings/setting_keys.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>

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

QString commandLineOf(const QStringList &words)
{
    QString line;
    for (const QString &word : words) {
        if (!line.isEmpty())
            line += u' ';
        const bool needsQuotes =
            std::any_of(word.begin(), word.end(), [](QChar c) { return c.isSpace() || c == u'"'; });
        if (!needsQuotes) {
            line += word;
            continue;
        }
        // The launcher splits the stored line into words; inside quotes a
        // literal quote is written as three.
        QString quoted = word;
        quoted.replace(u'"', QStringLiteral("\"\"\""));
        line += u'"' + quoted + u'"';
    }
    return line;
}

QString systemProgramsFolder()
{
#ifdef Q_OS_WIN
    const QString programFiles = qEnvironmentVariable("ProgramFiles");
    return QDir::cleanPath(programFiles.isEmpty() ? QStringLiteral("C:/Program Files")
                                                  : programFiles);
#else
    return QStringLiteral("/usr/bin");
#endif
}

QString browserStartFolder(const QString &command,
                           const std::function<QString(const QString &name)> &findProgram)
{
    const QStringList words = QProcess::splitCommand(command);
    QString program = words.value(0);
    // A name alone is where the launcher finds it; a path is taken as written.
    if (!program.isEmpty() && !program.contains(u'/') && !program.contains(u'\\'))
        program = findProgram(program);
    if (!program.isEmpty()) {
        const QFileInfo info(QDir::fromNativeSeparators(program));
        const QFileInfo folder(info.absolutePath());
        if (info.isAbsolute() && folder.isDir())
            return QDir::cleanPath(folder.absoluteFilePath());
    }
    return systemProgramsFolder();
}

QString programCommandLine(const QString &folder, const QString &fileName)
{
    return commandLineOf({QDir::toNativeSeparators(folder) + QDir::separator() + fileName});
}

} // namespace venbrook
