#include "loadskin/load_skin_window.h"

#include "settings/folder_settings.h"
#include "settings/paths.h"
#include "shell/messages.h"
#include "shell/window_ops.h"
#include "shell/window_registry.h"

namespace venbrook {

Form6::Form6(WindowRegistry &registry)
    : Form(registry, FrameSpec{.widthTw = 4680,
                               .heightTw = 2145,
                               .title = QStringLiteral("Venbrook - Load Skin"),
                               .titleWidthTw = 4455,
                               .minimize = {kMinimize, 4080, 120, 255, 255},
                               .close = {kClose, 4320, 150, 255, 255}})
{
    setObjectName(QStringLiteral("Form6"));
    m_folders = new FolderList(this);
    place(m_folders, kFolders, 120, 480, 4455, 1215);
    nameControl(m_folders, QStringLiteral("Folders"));
    ClickLabel *setSkin =
        addButtonLabel(kSetSkin, QStringLiteral("Set Skin"), 1200, 1800, 2415, 255);
    m_skinField = addScratchField(kSkinField, 480, 3360, 255, 285);

    connect(setSkin, &ClickLabel::clicked, this, &Form6::Label4_Click);
    connect(closeLabel(), &ClickLabel::clicked, this, &Form6::Label3_Click);
}

void Form6::formLoad()
{
    Dos322::SetOnTop(this);
    applySkin(m_skinField, QStringLiteral("/loadskin.bmp"));
}

void Form6::Label4_Click()
{
    const QString file = settingsFilePath();
    const WriteResult saved = writeSkinFolder(m_folders->path());
    if (!saved) {
        tellSaveFailed(this, QStringLiteral("the skin setting"), file, saved);
        // A folder whose name cannot be stored stays chosen, so the user can
        // pick another one; other failures leave the old skin in force.
        if (saved.failure == WriteResult::Failure::Unstorable ||
            saved.failure == WriteResult::Failure::TooLong)
            return;
    }
    WindowRegistry &reg = registry();
    reg.showHome();
    reg.unload<Form6>();
}

void Form6::Label3_Click()
{
    WindowRegistry &reg = registry();
    reg.unload<Form6>();
    reg.showHome();
}

} // namespace venbrook
