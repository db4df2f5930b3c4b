#include "loadskin/load_skin_window.h"

#include "settings/folder_settings.h"
#include "settings/paths.h"
#include "settings/shipped_skins.h"
#include "shell/messages.h"
#include "shell/window_registry.h"
#include "windowing/keep_above.h"

#include <QFileInfo>

namespace venbrook {

LoadSkinWindow::LoadSkinWindow(WindowRegistry &registry)
    : FramedWindow(registry, FrameSpec{.widthTw = 4680,
                                       .heightTw = 2145,
                                       .title = QStringLiteral("Venbrook - Load Skin"),
                                       .titleWidthTw = 4455,
                                       .minimizeName = kMinimize,
                                       .closeName = kClose})
{
    setObjectName(QStringLiteral("Form6"));
    m_folders = new FolderList(this);
    place(m_folders, kFolders, 120, 480, 4455, 1215);
    nameControl(m_folders, QStringLiteral("Folders"));
    ClickLabel *setSkin =
        addButtonLabel(kSetSkin, QStringLiteral("Set Skin"), 1200, 1800, 2415, 255);
    m_skinField = addScratchField(kSkinField, 480, 3360, 255, 285);

    connect(setSkin, &ClickLabel::clicked, this, &LoadSkinWindow::setSkin);
    connect(closeLabel(), &ClickLabel::clicked, this, &LoadSkinWindow::closeWindow);
}

void LoadSkinWindow::load()
{
    keepAbove(this);
    applySkin(m_skinField, QStringLiteral("/loadskin.bmp"));
    // Start where skins are, not in whatever folder the program was started from.
    const QString current = m_skinField->text();
    const QString start = QFileInfo(current).isDir() ? current : shippedSkinsFolder();
    if (!start.isEmpty())
        m_folders->setPath(start);
    m_folders->markFolders(&isSkinFolder, QStringLiteral("skin"));
}

void LoadSkinWindow::setSkin()
{
    // The folder the user points at, opened or only highlighted.
    const QString chosen = m_folders->highlightedPath();
    if (const QString question = plainSkinQuestion(chosen);
        !question.isEmpty() && !askToGoOn(this, question, QStringLiteral("&Use It")))
        return;
    // A failure leaves the window with the folder chosen (the user may pick
    // one whose name can be stored) rather than the old skin back.
    if (!savedOrTold(this, saveOutcome(QStringLiteral("the skin setting"), settingsFilePath(),
                                       writeSkinFolder(chosen))))
        return;
    WindowRegistry &reg = registry();
    reg.showHome();
    reg.unload<LoadSkinWindow>();
}

void LoadSkinWindow::closeWindow()
{
    WindowRegistry &reg = registry();
    reg.unload<LoadSkinWindow>();
    reg.showHome();
}

} // namespace venbrook
