#pragma once
// Form8, the music folder setup: walk to a folder, see how many music files it
// holds, and store it as the music folder.

#include "shell/form.h"

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QTimer>

namespace venbrook {

class FileList;
class FolderList;

class Form8 : public Form
{
    Q_OBJECT
public:
    static constexpr int kId = 8;
    explicit Form8(WindowRegistry &registry);

    void formLoad() override;

    void Dir1_Change(const QString &path);
    void Timer1_Timer();  // reads the candidate folder again and shows its count
    void Label4_Click();  // Set Directory
    void Label11_Click(); // X

    FileList *musicFiles() const { return m_files; }

protected:
    void closeRequested() override { Label11_Click(); }

private:
    // Watches the candidate folder for files coming and going, and shows its count.
    void watchCandidate();
    void showCount();
    void folderChanged();

    FolderList *m_folders;
    FileList *m_files; // never visible: the candidate folder and its music files
    ClickLabel *m_count;
    QLineEdit *m_skinField;
    QFileSystemWatcher m_watcher;
    // Coalesces a burst of folder changes (a copy of many files) into a
    // recount at most every kRecountGapMs; a lone change is counted at once.
    QTimer m_recount;
    QElapsedTimer m_sinceRecount;
};

} // namespace venbrook
