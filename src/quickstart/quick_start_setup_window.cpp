/*
 * Edits the four quick-start commands in a SlotBoxes and sends the user to the program browser,
 * the application chooser or the names window, hiding itself while they show. Names that arrive
 * with chosen applications wait in m_chosenNames until they are saved with the commands, handed to
 * the names window, or cleared once that window saves. A successful save shows "Saved." beside the
 * control that saved and gives that control a description for screen readers. The single-shot
 * timer, or the next confirmation, hides the note and puts back the control's earlier description.
 */
#include "quickstart/quick_start_setup_window.h"

#include "quickstart/application_chooser_window.h"
#include "quickstart/program_browser_window.h"
#include "quickstart/quick_start_names_window.h"
#include "quickstart/slot_store.h"
#include "settings/paths.h"
#include "shell/messages.h"
#include "shell/window_registry.h"
#include "windowing/keep_above.h"

#include <QStandardPaths>

#include <algorithm>

namespace venbrook {

QuickStartSetupWindow::QuickStartSetupWindow(WindowRegistry &registry)
    : FramedWindow(registry, FrameSpec{.widthTw = kWidthTw,
                                       .heightTw = kHeightTw,
                                       .title = QStringLiteral("Venbrook - Quick Start Setup"),
                                       .titleWidthTw = kTitleWidthTw,
                                       .minimizeName = kMinimize,
                                       .closeName = kClose,
                                       .minimizeWidthTw = kMinimizeTw.width})
{
    setObjectName(QStringLiteral("Form3"));
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        const SlotRow &row = kSlotRows[slot - 1];
        ClickLabel *number =
            addFaceLabel(row.number, QString::number(slot), 120, row.topTw, 255, 255);
        QLineEdit *command =
            m_commands.set(slot, addTextBox(row.command, QString(), 480, row.topTw, 2775, 285));
        nameControl(command, QStringLiteral("Command %1").arg(slot), number);
        // Return in a command box saves, as "Save" does.
        connect(command, &QLineEdit::returnPressed, this, &QuickStartSetupWindow::save);
        ClickLabel *applications =
            addButtonLabel(row.applications, QStringLiteral("Apps"), 3360, row.topTw, 555, 255);
        setHint(applications, QStringLiteral("Choose one of the installed applications"));
        // slot is captured by value, so each row's button opens the chooser for its own slot.
        connect(applications, &ClickLabel::clicked, this,
                [this, slot] { chooseApplicationFor(slot); });
        ClickLabel *search =
            addButtonLabel(row.search, QStringLiteral("Search"), 3960, row.topTw, 615, 255);
        // Four "Search" buttons sound alike: each says which box it fills.
        search->setAccessibleName(QStringLiteral("Browse for command %1").arg(slot));
        connect(search, &ClickLabel::clicked, this, [this, slot] { browseFor(slot); });
    }
    m_setNames = addButtonLabel(kSetNames, QStringLiteral("Set Names"), 1080, 1920, 975, 255);
    m_save = addButtonLabel(kSave, QStringLiteral("Save"), kSaveTw.x, kSaveTw.y, kSaveTw.width,
                            kSaveTw.height);
    m_skinField = addScratchField(kSkinField, 360, 2040, 375, 285);
    // Beside the control that saved, where the window has room; shown only
    // while it confirms.
    m_savedNote = addFaceLabel(kSavedNote, QString(), kSaveNoteTw.x, kSaveNoteTw.y,
                               kSaveNoteTw.width, kSaveNoteTw.height);
    // A note, not a button: no border, but its own background over any skin.
    m_savedNote->setFrameStyle(QFrame::NoFrame);
    m_savedNote->hide();
    m_savedNoteTimer.setSingleShot(true);
    m_savedNoteTimer.setInterval(kSavedNoteMs);
    connect(&m_savedNoteTimer, &QTimer::timeout, this, &QuickStartSetupWindow::clearConfirmation);

    // Typing starts in slot 1's command.
    m_commands.box(1)->setFocus();

    connect(closeLabel(), &ClickLabel::clicked, this, &QuickStartSetupWindow::closeWindow);
    connect(m_setNames, &ClickLabel::clicked, this, &QuickStartSetupWindow::setNames);
    connect(m_save, &ClickLabel::clicked, this, &QuickStartSetupWindow::save);
}

void QuickStartSetupWindow::load()
{
    keepAbove(this);
    m_commands.load();
    applySkin(m_skinField, QStringLiteral("/quicksetup.bmp"));
}

void QuickStartSetupWindow::closeWindow()
{
    if (!mayDropUnsaved())
        return;
    WindowRegistry &reg = registry();
    // Leaving setup returns to the home window, not to a window that opened it.
    reg.unload<QuickStartSetupWindow>();
    reg.showHome();
}

void QuickStartSetupWindow::browseFor(int slot)
{
    WindowRegistry &reg = registry();
    ProgramBrowserWindow *browser = reg.show<ProgramBrowserWindow>();
    hide();
    // The browser has loaded and appeared before it learns its slot.
    browser->slotMarker()->setText(QString::number(slot));
    // The box's current text decides the folder, unsaved typing included; a bare name is looked up
    // on PATH through QStandardPaths::findExecutable.
    browser->startAt(browserStartFolder(commandBox(slot)->text(), [](const QString &name) {
        return QStandardPaths::findExecutable(name);
    }));
}

void QuickStartSetupWindow::chooseApplicationFor(int slot)
{
    ApplicationChooserWindow *chooser = registry().show<ApplicationChooserWindow>();
    hide();
    chooser->slotMarker()->setText(QString::number(slot));
}

void QuickStartSetupWindow::applicationChosen(int slot, const QString &command, const QString &name)
{
    commandBox(slot)->setText(command);
    // at() throws std::out_of_range for a slot outside 1 to 4.
    m_chosenNames.at(slot - 1) = name;
}

void QuickStartSetupWindow::setNames()
{
    hide();
    QuickStartNamesWindow *names = registry().show<QuickStartNamesWindow>();
    // A name that came with a chosen application is there to be edited.
    for (int slot = 1; slot <= kSlotCount; ++slot)
        if (!chosenName(slot).isEmpty())
            names->nameBox(slot)->setText(chosenName(slot));
}

QString QuickStartSetupWindow::unsavedWork() const
{
    // Commands are checked first, so when both are pending the message names the commands.
    if (QString commands = m_commands.unsavedWork(); !commands.isEmpty())
        return commands;
    const bool named = std::any_of(m_chosenNames.begin(), m_chosenNames.end(),
                                   [](const QString &name) { return !name.isEmpty(); });
    return named ? QStringLiteral("the quick-start names you chose") : QString();
}

SaveOutcome QuickStartSetupWindow::saveWork()
{
    // When the commands fail, no names are written and the chosen names stay pending.
    if (SaveOutcome failed = m_commands.save())
        return failed;
    // The names of chosen applications go with their commands.
    SlotValues names = readSlots(SlotField::Name);
    bool named = false;
    for (int i = 0; i < kSlotCount; ++i) {
        if (!m_chosenNames[i].isEmpty()) {
            names[i] = m_chosenNames[i];
            named = true;
        }
    }
    // Nothing chosen: the commands alone were the work, and the names are left untouched.
    if (!named)
        return {};
    // By this point the commands are already stored; on failure the chosen names are kept, so
    // unsavedWork() still reports them.
    if (SaveOutcome failed = saveOutcome(QStringLiteral("the quick-start names"),
                                         settingsFilePath(), writeSlots(SlotField::Name, names)))
        return failed;
    // Cleared only after the names were written.
    m_chosenNames = {};
    return {};
}

void QuickStartSetupWindow::save()
{
    if (!savedOrTold(this, saveWork()))
        return;
    confirmSaved(m_save, kSaveNoteTw, QStringLiteral("The quick-start commands were saved."));
}

void QuickStartSetupWindow::namesSaved()
{
    // The names window stored the names as the user settled them.
    m_chosenNames = {};
    confirmSaved(m_setNames, kSetNamesNoteTw, QStringLiteral("The quick-start names were saved."));
}

void QuickStartSetupWindow::confirmSaved(ClickLabel *control, TwRect noteAt,
                                         const QString &description)
{
    // Undoes any earlier confirmation first. Otherwise a second save on the same control within
    // kSavedNoteMs would record the confirmation text as its description before, and that text
    // would never go away.
    clearConfirmation();
    m_savedNote->setGeometry(twRect(noteAt));
    m_savedNote->setText(QStringLiteral("Saved."));
    m_savedNote->setAccessibleDescription(description);
    m_savedNote->show();
    m_confirmed = control;
    m_descriptionBefore = control->accessibleDescription();
    control->setAccessibleDescription(description);
    // start() restarts the interval, so each confirmation stays its full 4000 ms.
    m_savedNoteTimer.start();
}

void QuickStartSetupWindow::clearConfirmation()
{
    m_savedNoteTimer.stop();
    m_savedNote->hide();
    m_savedNote->clear();
    m_savedNote->setAccessibleDescription(QString());
    // m_confirmed is a QPointer and becomes null if the control was destroyed, so only a living
    // control gets its description back.
    if (m_confirmed)
        m_confirmed->setAccessibleDescription(m_descriptionBefore);
    m_confirmed = nullptr;
}

} // namespace venbrook
