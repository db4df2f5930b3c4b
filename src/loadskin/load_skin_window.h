#pragma once
// The Load Skin window: chooses the skin folder and reopens the main bar with it.

#include "lists/folder_list.h"
#include "shell/framed_window.h"
#include "shell/window_id.h"

namespace venbrook {

class LoadSkinWindow : public FramedWindow
{
    Q_OBJECT
public:
    static constexpr int kId = WindowId::LoadSkin;

    // Its controls' names, for building them and for finding them.
    static constexpr const char *kFolders = "Dir1";
    static constexpr const char *kSetSkin = "Label4";
    static constexpr const char *kSkinField = "Text1";
    static constexpr const char *kMinimize = "Label2";
    static constexpr const char *kClose = "Label3";
    explicit LoadSkinWindow(WindowRegistry &registry);

    void load() override;

    FolderList *folderList() const { return m_folders; }

    // Stores the highlighted folder as the skin and brings the bar back in it;
    // one without the bar's picture only once the user has said so.
    void setSkin();
    void closeWindow();

protected:
    void closeRequested() override { closeWindow(); }

private:
    FolderList *m_folders;
    QLineEdit *m_skinField;
};

} // namespace venbrook
