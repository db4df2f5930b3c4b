#pragma once
// Form5, the quick-start names window: edits the names the quick-start menu shows.

#include "quickstart/slot_boxes.h"
#include "shell/form.h"
#include "shell/window_id.h"

#include <array>

namespace venbrook {

class Form5 : public Form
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
    explicit Form5(WindowRegistry &registry);

    void formLoad() override;

    // Text1 to Text4: the working copy of slot 1 to 4's name.
    QLineEdit *nameBox(int slot) const { return m_names.box(slot); }

    void Label8_Click(); // "Save Names"
    void Label3_Click(); // "X"

    QString unsavedWork() const override;
    SaveOutcome saveWork() override;

protected:
    void closeRequested() override { Label3_Click(); }

private:
    SlotBoxes m_names{SlotField::Name, QStringLiteral("the quick-start names")};
    QLineEdit *m_skinField;
};

} // namespace venbrook
