#pragma once
// Form5, the quick-start names window: edits the names the quick-start menu shows.

#include "shell/form.h"
#include "shell/window_id.h"

#include <array>

namespace venbrook {

class Form5 : public Form
{
    Q_OBJECT
public:
    static constexpr int kId = WindowId::QuickStartNames;
    explicit Form5(WindowRegistry &registry);

    void formLoad() override;

    // Text1 to Text4: the working copy of slot 1 to 4's name.
    QLineEdit *nameBox(int slot) const { return m_names.at(slot - 1); }

    void Label8_Click(); // "Save Names"
    void Label3_Click(); // "X"

protected:
    void closeRequested() override { Label3_Click(); }

private:
    std::array<QLineEdit *, 4> m_names{};
    QLineEdit *m_skinField;
};

} // namespace venbrook
