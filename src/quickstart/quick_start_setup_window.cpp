#include "quickstart/quick_start_setup_window.h"

#include "quickstart/program_browser_window.h"
#include "quickstart/quick_start_names_window.h"
#include "quickstart/slot_store.h"
#include "shell/messages.h"
#include "shell/window_ops.h"
#include "shell/window_registry.h"

namespace venbrook {

Form3::Form3(WindowRegistry &registry)
    : Form(registry,
           FrameSpec{.widthTw = kWidthTw,
                     .heightTw = kHeightTw,
                     .title = QStringLiteral("Venbrook - Quick Start Setup"),
                     .titleWidthTw = 4455,
                     .minimize = {kMinimize, kMinimizeTw.x, kMinimizeTw.y, kMinimizeTw.width,
                                  kMinimizeTw.height},
                     .close = {kClose, kCloseTw.x, kCloseTw.y, kCloseTw.width, kCloseTw.height}})
{
    setObjectName(QStringLiteral("Form3"));
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        const SlotRow &row = kSlotRows[slot - 1];
        ClickLabel *number =
            addFaceLabel(row.number, QString::number(slot), 120, row.topTw, 255, 255);
        QLineEdit *command =
            m_commands.set(slot, addTextBox(row.command, QString(), 480, row.topTw, 3375, 285));
        nameControl(command, QStringLiteral("Command %1").arg(slot), number);
        // Return in a command box saves, as "Save" does.
        connect(command, &QLineEdit::returnPressed, this, &Form3::Label13_Click);
        ClickLabel *search =
            addButtonLabel(row.search, QStringLiteral("Search"), 3960, row.topTw, 615, 255);
        connect(search, &ClickLabel::clicked, this, [this, slot] { searchClick(slot); });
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
    connect(&m_savedNoteTimer, &QTimer::timeout, this, &Form3::clearConfirmation);

    m_commands.box(1)->setFocus();

    connect(closeLabel(), &ClickLabel::clicked, this, &Form3::Label11_Click);
    connect(m_setNames, &ClickLabel::clicked, this, &Form3::Label12_Click);
    connect(m_save, &ClickLabel::clicked, this, &Form3::Label13_Click);
}

void Form3::formLoad()
{
    Dos322::SetOnTop(this);
    m_commands.load();
    applySkin(m_skinField, QStringLiteral("/quicksetup.bmp"));
}

void Form3::Label11_Click()
{
    if (!mayDropUnsaved())
        return;
    WindowRegistry &reg = registry();
    reg.unload<Form3>();
    reg.showHome();
}

void Form3::searchClick(int slot)
{
    WindowRegistry &reg = registry();
    Form4 *browser = reg.show<Form4>();
    hide();
    // The browser has loaded and appeared before it learns its slot.
    browser->slotMarker()->setText(QString::number(slot));
}

void Form3::Label12_Click()
{
    hide();
    registry().show<Form5>();
}

QString Form3::unsavedWork() const
{
    return m_commands.unsavedWork();
}

SaveOutcome Form3::saveWork()
{
    return m_commands.save();
}

void Form3::Label13_Click()
{
    if (const SaveOutcome failed = saveWork()) {
        tellSaveFailed(this, failed->what, failed->path, failed->result);
        return;
    }
    confirmSaved(m_save, kSaveNoteTw, QStringLiteral("The quick-start commands were saved."));
}

void Form3::namesSaved()
{
    confirmSaved(m_setNames, kSetNamesNoteTw, QStringLiteral("The quick-start names were saved."));
}

void Form3::confirmSaved(ClickLabel *control, TwRect noteAt, const QString &description)
{
    clearConfirmation();
    m_savedNote->setGeometry(twRect(noteAt));
    m_savedNote->setText(QStringLiteral("Saved."));
    m_savedNote->setAccessibleDescription(description);
    m_savedNote->show();
    m_confirmed = control;
    m_descriptionBefore = control->accessibleDescription();
    control->setAccessibleDescription(description);
    m_savedNoteTimer.start();
}

void Form3::clearConfirmation()
{
    m_savedNoteTimer.stop();
    m_savedNote->hide();
    m_savedNote->clear();
    m_savedNote->setAccessibleDescription(QString());
    if (m_confirmed)
        m_confirmed->setAccessibleDescription(m_descriptionBefore);
    m_confirmed = nullptr;
}

} // namespace venbrook
