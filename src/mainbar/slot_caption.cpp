/*
 * Picks the quick-start item's caption and state: disabled with a hint when the command yields no
 * program, else the stored name if it has any non-blank character, else the program's file name.
 */
#include "mainbar/slot_caption.h"

#include "quickstart/command_words.h"

#include <QFileInfo>

namespace venbrook {

SlotMenuItem slotMenuItem(const QString &name, const QString &command)
{
    const QString program = commandProgram(command);
    if (program.isEmpty())
        return {QStringLiteral("(empty \u2014 set it in Q.S. Setup)"), false};
    if (!name.trimmed().isEmpty())
        return {name, true};
    const QString fileName = QFileInfo(program).fileName();
    // A program path ending in a separator has no file name, so the whole program is shown.
    return {fileName.isEmpty() ? program : fileName, true};
}

} // namespace venbrook
