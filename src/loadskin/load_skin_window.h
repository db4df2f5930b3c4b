#pragma once
// Form6, the Load Skin window: chooses the skin folder and reopens the main bar with it.

#include "shell/folder_list.h"
#include "shell/form.h"
#include "shell/window_id.h"

namespace venbrook {

class Form6 : public Form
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
    explicit Form6(WindowRegistry &registry);

    void formLoad() override;

    FolderList *folderList() const { return m_folders; }

    void Label4_Click(); // "Set Skin"
    void Label3_Click(); // "X"

protected:
    void closeRequested() override { Label3_Click(); }

private:
    FolderList *m_folders;
    QLineEdit *m_skinField;
};

} // namespace venbrook
