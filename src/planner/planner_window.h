#pragma once
// The planner: the list of dated notes, with "Add", "Save" and "Delete".

#include "planner/reminder_rules.h"
#include "settings/file_watch.h"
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
    // Removes the entry whose number is in the delete box, empties the box,
    // and says on the hint line what went.
    void deleteEntry();
    // The add-date window added the entry of date and name: says so, or
    // that no reminder can come from its date.
    void entryAdded(const QString &date, const QString &name);
    // Back to the main bar, asking first about unsaved changes.
    void closeWindow();
    // Selects the entry reminder came from, where the list holds it.
    void selectEntry(const planner::Reminder &reminder);

    QString unsavedWork() const override;
    // With no one to ask: a plan file that another program changed since the
    // planner read it is left as it is, and the entries go to a copy beside it.
    SaveOutcome saveWork() override;

    // The questions about a plan file that another program changed.
    static QString changedOnDiskQuestion();
    static QString saveOverChangesQuestion();

protected:
    void closeRequested() override { closeWindow(); }
    // Asks before saving over a plan file that another program changed.
    bool saveAskingFirst(QWidget *asker) override;

private:
    // The plan file changed on disk: shown at once without unsaved work,
    // otherwise the user chooses between the file's entries and the list's.
    void planFileChanged();
    // Shows the file's lines, which are the saved state from now on.
    void takeFile(const QStringList &diskLines);
    bool changedOnDisk() const;
    SaveOutcome writePlan();

    // Refills the list with lines, keeping the view where it was.
    void refill(const QStringList &lines, qsizetype removedFirst, qsizetype removedCount);

    QLineEdit *m_skinField;
    QListWidget *m_list;
    QLineEdit *m_deleteBox;
    // The list as last loaded or saved, against which unsaved changes show.
    QStringList m_savedLines;
    // The plan file's lines as last read or written, against which a change
    // by another program shows.
    QStringList m_diskLines;
    FileWatch m_planWatch;
    bool m_askingAboutFile = false;
    bool m_fileChangedAgain = false;
};

} // namespace venbrook
