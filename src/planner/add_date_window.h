#pragma once
// Form11, the add-date window: takes a date, a name and a description and
// appends them to the planner as one entry.

#include "shell/form.h"
#include "shell/window_id.h"

#include <QDate>

namespace venbrook {

class Form11 : public Form
{
    Q_OBJECT
public:
    static constexpr int kId = WindowId::AddDate;

    // Its controls' names, for building them and for finding them.
    static constexpr const char *kDateCaption = "Label2";
    static constexpr const char *kDate = "Text1";
    static constexpr const char *kNameCaption = "Label3";
    static constexpr const char *kName = "Text2";
    static constexpr const char *kDescriptionCaption = "Label4";
    static constexpr const char *kNumber = "Label6";
    static constexpr const char *kDescription = "Text3";
    static constexpr const char *kSkinField = "Text4";
    static constexpr const char *kAdd = "Label5";
    static constexpr const char *kMinimize = "Label10";
    static constexpr const char *kClose = "Label11";

    explicit Form11(WindowRegistry &registry);

    // The day the date box starts with; tests stand in a fixed one, and a
    // null date gives the system's back.
    static void setTodayForTesting(QDate date);

    void formLoad() override;

    void Label5_Click();  // "Add"
    void Label11_Click(); // "X": close, adding nothing

protected:
    void closeRequested() override { Label11_Click(); }
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLineEdit *m_date;
    QLineEdit *m_name;
    QLineEdit *m_description;
    QLineEdit *m_skinField;
    ClickLabel *m_number; // Label6: the new entry's number during an add
};

} // namespace venbrook
