#pragma once
// The add-date window: takes a date, a name and a description and
// appends them to the planner as one entry.

#include "planner/planner_list.h"
#include "shell/framed_window.h"
#include "shell/window_id.h"

#include <QDate>

namespace venbrook {

class AddDateWindow : public FramedWindow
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

    static constexpr int kDateLength = planner::kDateChars;

    explicit AddDateWindow(WindowRegistry &registry);

    // The day the date box starts with; tests stand in a fixed one, and a
    // null date gives the system's back.
    static void setTodayForTesting(QDate date);

    void load() override;

    // "Add": appends the entry to the planner and closes.
    void add();
    // Closes, adding nothing.
    void closeWindow();

protected:
    void closeRequested() override { closeWindow(); }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Selects today's date for typing over, once.
    void offerDate();

    QLineEdit *m_date;
    QLineEdit *m_name;
    QLineEdit *m_description;
    QLineEdit *m_skinField;
    bool m_dateOffered = false; // today's date has been selected, for typing over
    ClickLabel *m_number; // the new entry's number during an add
};

} // namespace venbrook
