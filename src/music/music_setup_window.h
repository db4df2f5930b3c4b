#pragma once
// The music folder setup: walk to a folder, see how many music files it
// holds, and store it as the music folder.

#include "lists/folder_watch.h"
#include "shell/framed_window.h"
#include "shell/window_id.h"

namespace venbrook {

class FolderList;

class MusicSetupWindow : public FramedWindow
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

    explicit MusicSetupWindow(WindowRegistry &registry);

    void load() override;

    void folderChanged(const QString &path);
    // Counts the candidate folder's music files again, off this thread.
    void countMusicFiles();
    // Stores the open folder as the music folder.
    void setFolder();
    void closeWindow();

protected:
    void closeRequested() override { closeWindow(); }

private:
    // Watches the candidate folder for files coming and going, and shows its count.
    void watchCandidate();

    FolderList *m_folders;
    QString m_candidate; // the folder list's open folder, which "Set Directory" stores
    ClickLabel *m_count;
    QLineEdit *m_skinField;
    // Counts again after each change, on a thread of its own.
    FolderWatch *m_watch;
};

} // namespace venbrook
