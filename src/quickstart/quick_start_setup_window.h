#pragma once
// The quick-start setup window: edits the four slot commands and opens
// the program browser and the names window.

#include "quickstart/slot_boxes.h"
#include "shell/framed_window.h"
#include "shell/twips.h"
#include "shell/window_id.h"

#include <QPointer>
#include <QTimer>

#include <array>

namespace venbrook {

class QuickStartSetupWindow : public FramedWindow
{
    Q_OBJECT
public:
    static constexpr int kId = WindowId::QuickStartSetup;

    // Its controls' names, for building them and for finding them.
    struct SlotRow
    {
        const char *number;       // the slot's number
        const char *command;      // its command box
        const char *search;       // its "Search"
        const char *applications; // its "Apps": the installed applications
        int topTw;
    };
    static constexpr std::array<SlotRow, kSlotCount> kSlotRows{{
        {"Label3", "Text1", "Label2", "Label15", 480},
        {"Label4", "Text2", "Label7", "Label16", 840},
        {"Label5", "Text3", "Label8", "Label17", 1200},
        {"Label6", "Text4", "Label9", "Label18", 1560},
    }};
    static constexpr const char *kSetNames = "Label12";
    static constexpr const char *kSave = "Label13";
    static constexpr const char *kSkinField = "Text5";
    static constexpr const char *kSavedNote = "Label14";
    static constexpr const char *kMinimize = "Label10";
    static constexpr const char *kClose = "Label11";

    // The window's design in twips: its size and the controls a person clicks.
    static constexpr int kWidthTw = 4680;
    static constexpr int kTitleWidthTw = 4455;
    static constexpr TwRect kMinimizeTw = minimizeCornerTw(kTitleWidthTw, 135);
    static constexpr TwRect kCloseTw = closeCornerTw(kTitleWidthTw);
    static constexpr int kHeightTw = 2235;
    static constexpr TwRect kSaveTw{2280, 1920, 975, 255};
    // Where a confirmation shows: beside the control that saved.
    static constexpr TwRect kSaveNoteTw{3360, 1920, 1215, 255};
    static constexpr TwRect kSetNamesNoteTw{120, 1920, 900, 255};
    // How long a confirmation stays before it goes away by itself.
    static constexpr int kSavedNoteMs = 4000;

    explicit QuickStartSetupWindow(WindowRegistry &registry);

    void load() override;

    // The working copy of slot 1 to 4's command.
    QLineEdit *commandBox(int slot) const { return m_commands.box(slot); }

    void closeWindow();
    // Opens the program browser for slot, at the folder of its program.
    void browseFor(int slot);
    // Opens the choice of installed applications for slot.
    void chooseApplicationFor(int slot);
    // An installed application was chosen for slot: its command goes into
    // the slot's box and its name is kept to be saved with it, both unsaved.
    void applicationChosen(int slot, const QString &command, const QString &name);
    // The names chosen with applications and not saved yet; empty for a slot
    // without one.
    QString chosenName(int slot) const { return m_chosenNames.at(slot - 1); }
    void setNames();
    void save();
    // The names window saved the names: says so here, where it returns.
    void namesSaved();

    // The confirmation of the last save, empty once it has gone.
    ClickLabel *savedNote() const { return m_savedNote; }

    QString unsavedWork() const override;
    SaveOutcome saveWork() override;

protected:
    void closeRequested() override { closeWindow(); }

private:
    // Shows text in the confirmation line and gives description to the
    // control that saved, for screen readers; both go after a while.
    void confirmSaved(ClickLabel *control, TwRect noteAt, const QString &description);
    void clearConfirmation();

    SlotBoxes m_commands{SlotField::Command, QStringLiteral("the quick-start commands")};
    SlotValues m_chosenNames;
    QLineEdit *m_skinField;
    ClickLabel *m_setNames;
    ClickLabel *m_save;
    ClickLabel *m_savedNote;
    QPointer<ClickLabel> m_confirmed; // the control whose description tells the save
    QString m_descriptionBefore;
    QTimer m_savedNoteTimer;
};

} // namespace venbrook
