#pragma once
// Form10, the planner: the list of dated notes, with "Add", "Save" and "Delete".

#include "shell/form.h"
#include "shell/window_id.h"

class QListWidget;

namespace venbrook {

class Form10 : public Form
{
    Q_OBJECT
public:
    static constexpr int kId = WindowId::Planner;

    // Its controls' names, for building them and for finding them.
    static constexpr const char *kSkinField = "Text1";
    static constexpr const char *kList = "List1";
    static constexpr const char *kAdd = "Label2";
    static constexpr const char *kSave = "Label3";
    static constexpr const char *kDelete = "Label4";
    static constexpr const char *kDeleteBox = "Text2";
    static constexpr const char *kHintLine = "Label5";
    static constexpr const char *kMinimize = "Label10";
    static constexpr const char *kClose = "Label11";

    explicit Form10(WindowRegistry &registry);

    void formLoad() override;

    // List1: the planner list itself; the add-date window appends to it.
    QListWidget *list() const { return m_list; }

    void Label2_Click();  // "Add": open the add-date window
    void Label3_Click();  // "Save": write the list to the plan file
    void Label4_Click();  // "Delete": remove the entry named in the delete box
    void Label11_Click(); // "X": back to the main bar

    QString unsavedWork() const override;
    SaveOutcome saveWork() override;

protected:
    void closeRequested() override { Label11_Click(); }

private:
    // Refills the list with lines, keeping the view where it was.
    void refill(const QStringList &lines, qsizetype removedFirst, qsizetype removedCount);

    QLineEdit *m_skinField;
    QListWidget *m_list;
    QLineEdit *m_deleteBox;
    // The list as last loaded or saved, against which unsaved changes show.
    QStringList m_savedLines;
};

} // namespace venbrook
