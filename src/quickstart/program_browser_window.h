#pragma once
// Form4, the program browser: picks a program file for one quick-start slot.

#include "shell/form.h"
#include "shell/window_id.h"

namespace venbrook {

class FileList;
class FolderList;

class Form4 : public Form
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
    explicit Form4(WindowRegistry &registry);

    void formLoad() override;

    // Label3, hidden: the slot "1" to "4" that "Save" fills, set by the setup window.
    ClickLabel *slotMarker() const { return m_slotMarker; }
    FolderList *folderList() const { return m_folders; }
    FileList *fileList() const { return m_files; }

    void Dir1_Change(const QString &path);
    void Label12_Click(); // "Save"
    void Label11_Click(); // "X"

protected:
    void closeRequested() override { Label11_Click(); }

private:
    FolderList *m_folders;
    FileList *m_files;
    ClickLabel *m_slotMarker;
    QLineEdit *m_skinField;
};

} // namespace venbrook
