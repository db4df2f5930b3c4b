/*
 * Reads and writes the quick-start slots in the settings file's quick-start section, mapping each
 * field and slot number to its own key. writeSlots checks every command before anything is
 * written, then passes all four values to writeIniValues in one call; names go through without
 * checks. The rest derives the program browser's starting folder from a slot's command and builds
 * the command line for a file picked there.
 */
#include "quickstart/slot_store.h"

#include "quickstart/command_words.h"
#include "settings/ini.h"
#include "settings/paths.h"
#include "settings/setting_keys.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace venbrook {

namespace {

// Why the command in slot cannot be run as written; empty when it can.
QString commandFaultText(int slot, CommandFault fault)
{
    // CommandFault::None yields the empty text, which writeSlots takes as a command it accepts.
    switch (fault) {
    case CommandFault::OpenQuote:
        return QStringLiteral("the command in slot %1 opens a quote that it never closes")
            .arg(slot);
    case CommandFault::TrailingBackslash:
        return QStringLiteral("the command in slot %1 ends in a backslash that escapes nothing")
            .arg(slot);
    case CommandFault::None:
        break;
    }
    return {};
}

QString keyOf(SlotField field, int slot)
{
    // Every field other than Command maps to the name key.
    return field == SlotField::Command ? keys::quickStartCommand(slot) : keys::quickStartName(slot);
}

} // namespace

QString readSlot(SlotField field, int slot)
{
    return readIniValue(keys::sectionQuickStart, keyOf(field, slot), settingsFilePath());
}

SlotValues readSlots(SlotField field)
{
    // One read for all four keys; read[i] is taken as the value of the key at the same position.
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
    // The field test sits in the loop's condition, so for names the loop never runs. The first bad
    // command ends the write: a fault in slot 2 leaves all four keys unwritten.
    for (int slot = 1; field == SlotField::Command && slot <= kSlotCount; ++slot) {
        const QString &command = values[slot - 1];
        // A command that reads back cut would start another program than the one saved.
        if (command.size() > kMaxIniValueLength)
            return WriteResult::failed(
                WriteResult::Failure::TooLong,
                QStringLiteral("the command in slot %1 is longer than %2 characters, so it would "
                               "run cut short")
                    .arg(slot)
                    .arg(kMaxIniValueLength));
        // One that cannot be split into words would never start at all.
        if (const QString fault = commandFaultText(slot, splitCommandLine(command).fault);
            !fault.isEmpty())
            return WriteResult::failed(WriteResult::Failure::Refused, fault);
    }
    // Keys are appended in slot order, 1 to 4.
    IniKeyValues keyValues;
    for (int slot = 1; slot <= kSlotCount; ++slot)
        keyValues.append({keyOf(field, slot), values[slot - 1]});
    return writeIniValues(keys::sectionQuickStart, keyValues, settingsFilePath());
}

QString systemProgramsFolder()
{
#ifdef Q_OS_WIN
    const QString programFiles = qEnvironmentVariable("ProgramFiles");
    // An unset or empty ProgramFiles falls back to the usual path; cleanPath gives '/' separators
    // either way.
    return QDir::cleanPath(programFiles.isEmpty() ? QStringLiteral("C:/Program Files")
                                                  : programFiles);
#else
    return QStringLiteral("/usr/bin");
#endif
}

QString browserStartFolder(const QString &command,
                           const std::function<QString(const QString &name)> &findProgram)
{
    const QStringList words = splitCommandLine(command).words;
    // value(0) gives the empty text for an empty command, and that leads to the system folder.
    QString program = words.value(0);
    // A name alone is where the launcher finds it; a path is taken as written.
    if (!program.isEmpty() && !program.contains(u'/') && !program.contains(u'\\'))
        program = findProgram(program);
    // For "xterm -e top" the word "xterm" may be found as /usr/bin/xterm; a name that is not found
    // comes back empty and falls through to the system folder.
    if (!program.isEmpty()) {
        const QFileInfo info(QDir::fromNativeSeparators(program));
        const QFileInfo folder(info.absolutePath());
        // A relative program such as bin/tool is not absolute, so it also gives the system folder;
        // /opt/app/run gives /opt/app when that folder exists.
        if (info.isAbsolute() && folder.isDir())
            return QDir::cleanPath(folder.absoluteFilePath());
    }
    return systemProgramsFolder();
}

QString programCommandLine(const QString &folder, const QString &fileName)
{
    // Folder /usr/bin and file xterm join to /usr/bin/xterm (with native separators) before
    // quotedProgram decides whether to quote it.
    return quotedProgram(QDir::toNativeSeparators(folder) + QDir::separator() + fileName);
}

} // namespace venbrook
