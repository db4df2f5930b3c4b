#pragma once
// Form3, the quick-start setup window: edits the four slot commands and opens
// the program browser and the names window.

#include "quickstart/slot_store.h"
#include "shell/form.h"
#include "shell/twips.h"
#include "shell/window_id.h"

#include <array>

namespace venbrook {

class Form3 : public Form
{
    Q_OBJECT
public:
    static constexpr int kId = WindowId::QuickStartSetup;

    // Its controls' names, for building them and for finding them.
    struct SlotRow
    {
        const char *number;  // the slot's number
        const char *command; // its command box
        const char *search;  // its "Search"
        int topTw;
    };
    static constexpr std::array<SlotRow, kSlotCount> kSlotRows{{
        {"Label3", "Text1", "Label2", 480},
        {"Label4", "Text2", "Label7", 840},
        {"Label5", "Text3", "Label8", 1200},
        {"Label6", "Text4", "Label9", 1560},
    }};
    static constexpr const char *kSetNames = "Label12";
    static constexpr const char *kSave = "Label13";
    static constexpr const char *kSkinField = "Text5";
    static constexpr const char *kMinimize = "Label10";
    static constexpr const char *kClose = "Label11";

    // The window's design in twips: its size and the controls a person clicks.
    static constexpr int kWidthTw = 4680;
    static constexpr int kHeightTw = 2235;
    static constexpr TwRect kSaveTw{2280, 1920, 975, 255};
    static constexpr TwRect kMinimizeTw{4080, 120, 135, 255};
    static constexpr TwRect kCloseTw{4320, 150, 255, 255};

    explicit Form3(WindowRegistry &registry);

    void formLoad() override;

    // Text1 to Text4: the working copy of slot 1 to 4's command.
    QLineEdit *commandBox(int slot) const { return m_commands.at(slot - 1); }

    void Label11_Click();       // "X"
    void searchClick(int slot); // a slot row's "Search"
    void Label12_Click();       // "Set Names"
    void Label13_Click();       // "Save"

protected:
    void closeRequested() override { Label11_Click(); }

private:
    std::array<QLineEdit *, kSlotCount> m_commands{};
    QLineEdit *m_skinField;
};

} // namespace venbrook
