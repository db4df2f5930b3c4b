#pragma once
// The quick-start names window: edits the names the quick-start menu shows.

#include "quickstart/slot_boxes.h"
#include "shell/framed_window.h"
#include "shell/window_id.h"

#include <array>

namespace venbrook {

class QuickStartNamesWindow : public FramedWindow
{
    Q_OBJECT
public:
    static constexpr int kId = WindowId::QuickStartNames;

    // Its controls' names, for building them and for finding them.
    struct SlotRow
    {
        const char *number; // the slot's number
        const char *name;   // its name box
        int topTw;
    };
    static constexpr std::array<SlotRow, kSlotCount> kSlotRows{{
        {"Label4", "Text1", 600},
        {"Label7", "Text2", 960},
        {"Label5", "Text3", 1320},
        {"Label6", "Text4", 1680},
    }};
    static constexpr const char *kSave = "Label8";
    static constexpr const char *kSkinField = "Text5";
    static constexpr const char *kMinimize = "Label2";
    static constexpr const char *kClose = "Label3";
    explicit QuickStartNamesWindow(WindowRegistry &registry);

    void load() override;

    // The working copy of slot 1 to 4's name.
    QLineEdit *nameBox(int slot) const { return m_names.box(slot); }

    void save();
    void closeWindow();

    QString unsavedWork() const override;
    SaveOutcome saveWork() override;

protected:
    void closeRequested() override { closeWindow(); }

private:
    // Names each box for the command it names: "Name for command 1 (xterm)".
    void nameBoxesByCommand();

    SlotBoxes m_names{SlotField::Name, QStringLiteral("the quick-start names")};
    std::array<ClickLabel *, kSlotCount> m_numbers{}; // the slot numbers beside the boxes
    QLineEdit *m_skinField;
};

} // namespace venbrook
