#pragma once
// Form8, the music folder setup: walk to a folder, see how many music files it
// holds, and store it as the music folder.

#include "shell/form.h"
#include "shell/window_id.h"

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QThreadPool>
#include <QTimer>

namespace venbrook {

class FolderList;

// How long to wait before recounting after the folder changed: at least a
// short gap, and at least four times what the last count cost, counted from
// its end, so a large folder that keeps changing takes a fifth of a core at
// most, never all of it.
qint64 recountDelayMs(qint64 lastCostMs, qint64 sinceLastMs);

class Form8 : public Form
{
    Q_OBJECT
public:
    static constexpr int kId = WindowId::MusicSetup;

    // Its controls' names, for building them and for finding them.
    static constexpr const char *kFolders = "Dir1";
    static constexpr const char *kSkinField = "Text1";
    static constexpr const char *kCountCaption = "Label2";
    static constexpr const char *kCount = "Label3";
    static constexpr const char *kSetDirectory = "Label4";
    static constexpr const char *kMinimize = "Label10";
    static constexpr const char *kClose = "Label11";
    static constexpr const char *kRecountTimer = "Timer1";

    explicit Form8(WindowRegistry &registry);

    void formLoad() override;

    void Dir1_Change(const QString &path);
    void Timer1_Timer();  // counts the candidate folder's music files again
    void Label4_Click();  // Set Directory
    void Label11_Click(); // X

protected:
    void closeRequested() override { Label11_Click(); }

private:
    // Watches the candidate folder for files coming and going, and shows its count.
    void watchCandidate();
    void recount();
    void folderChanged();
    void startBackgroundCount();
    void backgroundCountDone(quint64 generation, qsizetype count, qint64 costMs);

    FolderList *m_folders;
    QString m_candidate; // the folder list's open folder, which "Set Directory" stores
    ClickLabel *m_count;
    QLineEdit *m_skinField;
    QFileSystemWatcher m_watcher;
    // Coalesces a burst of folder changes (a copy of many files) into one
    // recount after recountDelayMs(); a lone change is counted at once.
    QTimer m_recount;
    QElapsedTimer m_sinceRecount; // since the last count ended
    qint64 m_lastRecountCostMs = 0;
    // Counts after a change run on a thread of their own, so a large folder
    // never holds up the windows; a count for a folder left meanwhile is dropped.
    quint64 m_countGeneration = 0;
    bool m_counting = false;
    bool m_countAgain = false;
    QThreadPool m_countThread; // last: waits for a running count before the rest goes
};

} // namespace venbrook
