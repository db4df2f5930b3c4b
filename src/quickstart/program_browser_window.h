#pragma once
// The program browser: picks a program file for one quick-start slot.

#include "shell/framed_window.h"
#include "shell/window_id.h"

namespace venbrook {

class FileList;
class FolderList;

class ProgramBrowserWindow : public FramedWindow
{
    Q_OBJECT
public:
    static constexpr int kId = WindowId::ProgramBrowser;

    // Its controls' names, for building them and for finding them.
    static constexpr const char *kFolders = "Dir1";
    static constexpr const char *kFiles = "File1";
    static constexpr const char *kSave = "Label12";
    static constexpr const char *kSlotMarker = "Label3";
    static constexpr const char *kSkinField = "Text1";
    static constexpr const char *kMinimize = "Label2";
    static constexpr const char *kClose = "Label11";
    explicit ProgramBrowserWindow(WindowRegistry &registry);

    void load() override;

    // The hidden slot marker: the slot "1" to "4" that "Save" fills, set by the setup window.
    ClickLabel *slotMarker() const { return m_slotMarker; }
    FolderList *folderList() const { return m_folders; }
    FileList *fileList() const { return m_files; }

    // Opens folder in both lists, as the place to start from.
    void startAt(const QString &folder);
    void folderChanged(const QString &path);
    // Puts the chosen program into the slot's command box.
    void save();
    void closeWindow();

protected:
    void closeRequested() override { closeWindow(); }

private:
    FolderList *m_folders;
    FileList *m_files;
    ClickLabel *m_slotMarker;
    QLineEdit *m_skinField;
};

} // namespace venbrook
