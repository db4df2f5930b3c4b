/*
 * Edits the menu names of the four quick-start slots, kept in a SlotBoxes that loads them from the
 * settings file and saves them back. On load, each box is also given a screen-reader name built
 * from the program its slot's command starts. Those commands come from the setup window's boxes
 * when that window exists, so unsaved typing counts. Saving or closing unloads this window and
 * shows the setup window again; a failed save or a refused close keeps it open.
 */
#include "quickstart/quick_start_names_window.h"

#include "quickstart/command_words.h"
#include "quickstart/quick_start_setup_window.h"
#include "quickstart/slot_store.h"
#include "shell/messages.h"
#include "shell/window_registry.h"
#include "windowing/keep_above.h"

#include <QFileInfo>

namespace venbrook {

QuickStartNamesWindow::QuickStartNamesWindow(WindowRegistry &registry)
    : FramedWindow(registry, FrameSpec{.widthTw = 4680,
                                       .heightTw = 2400,
                                       .title = QStringLiteral("Venbrook - Set Q.S. Names"),
                                       .titleWidthTw = 4455,
                                       .minimizeName = kMinimize,
                                       .closeName = kClose})
{
    setObjectName(QStringLiteral("Form5"));
    // Slots count from 1, while kSlotRows and m_numbers count from 0, hence slot - 1.
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        const SlotRow &row = kSlotRows[slot - 1];
        ClickLabel *number =
            addFaceLabel(row.number, QString::number(slot), 120, row.topTw, 255, 255);
        // set() returns the box it stores, so the same box is both kept in m_names and named
        // below.
        QLineEdit *name =
            m_names.set(slot, addTextBox(row.name, QString(), 480, row.topTw, 4095, 285));
        m_numbers[slot - 1] = number;
        // A plain name for now; nameBoxesByCommand() replaces it on each load.
        nameControl(name, QStringLiteral("Name for command %1").arg(slot), number);
    }
    ClickLabel *save = addButtonLabel(kSave, QStringLiteral("Save Names"), 1800, 2040, 1095, 255);
    m_skinField = addScratchField(kSkinField, 960, 2160, 255, 285);

    connect(save, &ClickLabel::clicked, this, &QuickStartNamesWindow::save);
    connect(closeLabel(), &ClickLabel::clicked, this, &QuickStartNamesWindow::closeWindow);
}

void QuickStartNamesWindow::load()
{
    keepAbove(this);
    m_names.load();
    nameBoxesByCommand();
    applySkin(m_skinField, QStringLiteral("/qsnames.bmp"));
}

void QuickStartNamesWindow::nameBoxesByCommand()
{
    // The commands as the setup window holds them, typed and not yet saved
    // included; the stored ones when it is not open.
    SlotValues commands = readSlots(SlotField::Command);
    // find() gives null when the setup window is not loaded, and the stored commands then stand.
    if (const auto *setup = registry().find<QuickStartSetupWindow>())
        for (int slot = 1; slot <= kSlotCount; ++slot)
            commands[slot - 1] = setup->commandBox(slot)->text();
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        // fileName() keeps only the last path element, so a program of /usr/bin/xterm gives
        // "xterm"; an empty command gives an empty program and the plain name.
        const QString program = QFileInfo(commandProgram(commands[slot - 1])).fileName();
        QString name = QStringLiteral("Name for command %1").arg(slot);
        if (!program.isEmpty())
            name += QStringLiteral(" (%1)").arg(program);
        nameControl(m_names.box(slot), name, m_numbers[slot - 1]);
    }
}

QString QuickStartNamesWindow::unsavedWork() const
{
    return m_names.unsavedWork();
}

SaveOutcome QuickStartNamesWindow::saveWork()
{
    return m_names.save();
}

void QuickStartNamesWindow::save()
{
    // When the save fails, nothing is unloaded and the typed names stay in the boxes.
    if (!savedOrTold(this, saveWork()))
        return;
    WindowRegistry &reg = registry();
    // namesSaved() clears the setup window's chosen names, since these boxes already held them and
    // now have stored them.
    reg.unload<QuickStartNamesWindow>();
    reg.show<QuickStartSetupWindow>()->namesSaved();
}

void QuickStartNamesWindow::closeWindow()
{
    // A close does not call namesSaved(), so names chosen with applications stay pending in the
    // setup window.
    if (!mayDropUnsaved())
        return;
    WindowRegistry &reg = registry();
    reg.unload<QuickStartNamesWindow>();
    reg.show<QuickStartSetupWindow>();
}

} // namespace venbrook
