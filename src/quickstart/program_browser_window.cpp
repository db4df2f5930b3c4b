#include "quickstart/program_browser_window.h"

#include "quickstart/quick_start_setup_window.h"
#include "quickstart/slot_store.h"
#include "shell/file_list.h"
#include "shell/folder_list.h"
#include "shell/window_ops.h"
#include "shell/window_registry.h"

namespace venbrook {

Form4::Form4(WindowRegistry &registry)
    : Form(registry, FrameSpec{.widthTw = 4680,
                               .heightTw = 4035,
                               .title = QStringLiteral("Venbrook"),
                               .titleWidthTw = 4455,
                               .minimize = {kMinimize, 4080, 120, 255, 255},
                               .close = {kClose, 4320, 150, 255, 255}})
{
    setObjectName(QStringLiteral("Form4"));
    // Both lists start at the working folder, which the program never changes.
    m_folders = new FolderList(this);
    place(m_folders, kFolders, 120, 480, 4455, 1665);
    m_files = new FileList(this);
    place(m_files, kFiles, 120, 2160, 4455, 1455);
    m_files->setProgramsOnly();
    m_files->setPath(m_folders->path());
    nameControl(m_folders, QStringLiteral("Folders"));
    nameControl(m_files, QStringLiteral("Files"));
    ClickLabel *save = addButtonLabel(kSave, QStringLiteral("Save"), 1920, 3720, 855, 255);
    m_slotMarker = addHiddenLabel(kSlotMarker, QLatin1StringView(kSlotMarker), 600, 3720, 255, 135);
    m_skinField = addScratchField(kSkinField, 3000, 3600, 1095, 285);

    m_files->setFocus();

    connect(m_folders, &FolderList::changed, this, &Form4::Dir1_Change);
    connect(save, &ClickLabel::clicked, this, &Form4::Label12_Click);
    connect(closeLabel(), &ClickLabel::clicked, this, &Form4::Label11_Click);
}

void Form4::formLoad()
{
    Dos322::SetOnTop(this);
    applySkin(m_skinField, QStringLiteral("/qsbrowser.bmp"));
}

void Form4::Dir1_Change(const QString &path)
{
    m_files->setPath(path);
}

void Form4::Label12_Click()
{
    const QString marker = m_slotMarker->text();
    int slot = 0;
    for (int n = 1; n <= kSlotCount && slot == 0; ++n) {
        if (marker == QString::number(n))
            slot = n;
    }
    if (slot == 0)
        return;

    WindowRegistry &reg = registry();
    Form3 *setup = reg.show<Form3>();
    setup->commandBox(slot)->setText(
        programCommandLine(m_files->path(), m_files->selectedFileName()));
    reg.unload<Form4>();
}

void Form4::Label11_Click()
{
    WindowRegistry &reg = registry();
    reg.unload<Form4>();
    reg.show<Form3>();
}

} // namespace venbrook
