/*
 * A window where the user picks a program file for one quick-start slot. Changes in the folder
 * list drive the file list. Save writes the chosen file's command line into that slot's command
 * box in the setup window, and the slot's number is read from the text of a hidden label. Close
 * also returns to the setup window, without changing it.
 */
#include "quickstart/program_browser_window.h"

#include "lists/file_list.h"
#include "lists/folder_list.h"
#include "quickstart/quick_start_setup_window.h"
#include "quickstart/slot_store.h"
#include "shell/window_registry.h"
#include "windowing/keep_above.h"

namespace venbrook {

ProgramBrowserWindow::ProgramBrowserWindow(WindowRegistry &registry)
    : FramedWindow(registry, FrameSpec{.widthTw = 4680,
                                       .heightTw = 4035,
                                       .title = QStringLiteral("Venbrook"),
                                       .titleWidthTw = 4455,
                                       .minimizeName = kMinimize,
                                       .closeName = kClose})
{
    setObjectName(QStringLiteral("Form4"));
    m_folders = new FolderList(this);
    place(m_folders, kFolders, 120, 480, 4455, 1665);
    m_files = new FileList(this);
    place(m_files, kFiles, 120, 2160, 4455, 1455);
    m_files->setProgramsOnly();
    // Where programs are, whatever folder Venbrook was started from; the
    // setup window then opens the folder of the slot's own program.
    startAt(systemProgramsFolder());
    nameControl(m_folders, QStringLiteral("Folders"));
    nameControl(m_files, QStringLiteral("Files"));
    ClickLabel *save = addButtonLabel(kSave, QStringLiteral("Save"), 1920, 3720, 855, 255);
    m_slotMarker = addHiddenLabel(kSlotMarker, QLatin1StringView(kSlotMarker), 600, 3720, 255, 135);
    m_skinField = addScratchField(kSkinField, 3000, 3600, 1095, 285);

    m_files->setFocus();

    connect(m_folders, &FolderList::changed, this, &ProgramBrowserWindow::folderChanged);
    connect(save, &ClickLabel::clicked, this, &ProgramBrowserWindow::save);
    connect(closeLabel(), &ClickLabel::clicked, this, &ProgramBrowserWindow::closeWindow);
}

void ProgramBrowserWindow::load()
{
    keepAbove(this);
    applySkin(m_skinField, QStringLiteral("/qsbrowser.bmp"));
}

void ProgramBrowserWindow::startAt(const QString &folder)
{
    m_folders->setPath(folder); // lists the files too, when that is another folder
    // Setting the folder list to the folder it already shows may not list the files, so this check
    // makes the file list follow it either way.
    if (m_files->path() != m_folders->path())
        m_files->setPath(m_folders->path());
}

void ProgramBrowserWindow::folderChanged(const QString &path)
{
    m_files->setPath(path);
}

void ProgramBrowserWindow::save()
{
    const QString marker = m_slotMarker->text();
    int slot = 0;
    // Only exact text "1" to kSlotCount chooses a slot; any other text, including empty, leaves
    // slot at 0.
    for (int n = 1; n <= kSlotCount && slot == 0; ++n) {
        if (marker == QString::number(n))
            slot = n;
    }
    // With no slot, Save does nothing and the window stays open.
    if (slot == 0)
        return;

    WindowRegistry &reg = registry();
    QuickStartSetupWindow *setup = reg.show<QuickStartSetupWindow>();
    setup->commandBox(slot)->setText(
        programCommandLine(m_files->path(), m_files->selectedFileName()));
    // The browser is unloaded only after the command has been written into the setup window.
    reg.unload<ProgramBrowserWindow>();
}

void ProgramBrowserWindow::closeWindow()
{
    WindowRegistry &reg = registry();
    // This is the reverse of save's order: the browser is unloaded first and the setup window
    // shown after it.
    reg.unload<ProgramBrowserWindow>();
    reg.show<QuickStartSetupWindow>();
}

} // namespace venbrook
