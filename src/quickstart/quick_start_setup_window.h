#pragma once
// Form3, the quick-start setup window: edits the four slot commands and opens
// the program browser and the names window.

#include "shell/form.h"
#include "shell/window_id.h"

#include <array>

namespace venbrook {

class Form3 : public Form
{
    Q_OBJECT
public:
    static constexpr int kId = WindowId::QuickStartSetup;
    explicit Form3(WindowRegistry &registry);

    void formLoad() override;

    // Text1 to Text4: the working copy of slot 1 to 4's command.
    QLineEdit *commandBox(int slot) const { return m_commands.at(slot - 1); }

    void Label11_Click();       // "X"
    void searchClick(int slot); // Label2, Label7, Label8, Label9: "Search"
    void Label12_Click();       // "Set Names"
    void Label13_Click();       // "Save"

protected:
    void closeRequested() override { Label11_Click(); }

private:
    std::array<QLineEdit *, 4> m_commands{};
    QLineEdit *m_skinField;
};

} // namespace venbrook
