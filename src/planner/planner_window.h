#pragma once
// The planner: the list of dated notes, with "Add", "Save" and "Delete".

#include "shell/framed_window.h"
#include "shell/window_id.h"

class QListWidget;

namespace venbrook {

class PlannerWindow : public FramedWindow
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

    explicit PlannerWindow(WindowRegistry &registry);

    void load() override;

    // The planner list itself; the add-date window appends to it.
    QListWidget *list() const { return m_list; }

    // Shows an entry that was added to the plan file itself (by a request
    // from outside the program): at the end of the list, and not unsaved.
    void showSavedEntry(const QString &date, const QString &name, const QString &description);

    void openAddDate();
    // Writes the list to the plan file.
    void save();
    // Removes the entry whose number is in the delete box.
    void deleteEntry();
    // Back to the main bar, asking first about unsaved changes.
    void closeWindow();

    QString unsavedWork() const override;
    SaveOutcome saveWork() override;

protected:
    void closeRequested() override { closeWindow(); }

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
