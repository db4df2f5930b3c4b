/*
 * Builds the setup window around a folder list whose open folder is the candidate; each change of
 * folder points a FolderWatch at it, counts its music files at once on this thread and passes the
 * watch what that count cost, after which the watch's readDone results replace the count shown.
 * "Set Directory" writes the candidate to the settings and then swaps this window for the player,
 * while closing makes the same swap without writing anything.
 */
#include "music/music_setup_window.h"

#include "lists/file_list.h"
#include "lists/folder_list.h"
#include "music/music_player_window.h"
#include "settings/folder_settings.h"
#include "settings/paths.h"
#include "shell/messages.h"
#include "shell/window_registry.h"
#include "windowing/keep_above.h"

#include <QDir>
#include <QElapsedTimer>

namespace venbrook {

namespace {
QString absoluteFolder(const QString &folder)
{
    // An empty folder stays empty instead of turning into the working folder that QDir("") would
    // give; any other path is made absolute and cleaned, so "music/../songs" becomes the working
    // folder's "songs".
    return folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
}
} // namespace

MusicSetupWindow::MusicSetupWindow(WindowRegistry &registry)
    : FramedWindow(registry, FrameSpec{.widthTw = 4680,
                                       .heightTw = 2415,
                                       .title = QStringLiteral("Venbrook - Music Player Setup"),
                                       .titleWidthTw = 4455,
                                       .minimizeName = kMinimize,
                                       .closeName = kClose})
{
    setObjectName(QStringLiteral("Form8"));
    // Both lists start at the working folder; the stored music folder is not read.
    m_folders = new FolderList(this);
    place(m_folders, kFolders, 120, 480, 4455, 1440);
    nameControl(m_folders, QStringLiteral("Folders"));
    m_skinField = addScratchField(kSkinField, 1920, 1920, 255, 285);
    addFaceLabel(kCountCaption, QStringLiteral("Music Files:"), 120, 2040, 975, 255);
    m_count = addFaceLabel(kCount, QStringLiteral("0"), 1080, 2040, 855, 255);
    ClickLabel *setDirectory =
        addButtonLabel(kSetDirectory, QStringLiteral("Set Directory"), 3240, 2040, 1335, 255);
    // The candidate folder's files are only counted, never listed: a folder
    // of 100,000 songs costs no list of 100,000 rows.
    m_candidate = absoluteFolder(m_folders->path());

    m_watch = new FolderWatch(
        [](const QString &folder, const QVariant &) {
            // The read function ignores its second argument and hands back the count as a qint64
            // QVariant, which readDone later delivers to the lambda below.
            return QVariant::fromValue(qint64(countMatchingFiles(folder, kMusicFilePattern)));
        },
        this);
    // The timer gets a control name so that it can be found like the window's other controls.
    m_watch->delayTimer()->setObjectName(QLatin1StringView(kRecountTimer));
    connect(m_watch, &FolderWatch::readDone, this, [this](const QVariant &count) {
        m_count->setText(QString::number(count.toLongLong()));
    });

    connect(m_folders, &FolderList::changed, this, &MusicSetupWindow::folderChanged);
    connect(setDirectory, &ClickLabel::clicked, this, &MusicSetupWindow::setFolder);
    connect(closeLabel(), &ClickLabel::clicked, this, &MusicSetupWindow::closeWindow);
}

void MusicSetupWindow::load()
{
    keepAbove(this);
    applySkin(m_skinField, QStringLiteral("/musicsetup.bmp"));
    // The first count runs here, on load, rather than in the constructor, which only sets the
    // candidate.
    watchCandidate();
}

void MusicSetupWindow::folderChanged(const QString &path)
{
    m_candidate = absoluteFolder(path);
    watchCandidate();
}

void MusicSetupWindow::watchCandidate()
{
    // The watch is pointed at the folder before the count on this thread, and noteRead then gets
    // that count's elapsed milliseconds; an empty candidate goes through the same steps.
    m_watch->setFolder(m_candidate);
    // A folder just opened is counted at once.
    QElapsedTimer cost;
    cost.start();
    m_count->setText(QString::number(countMatchingFiles(m_candidate, kMusicFilePattern)));
    m_watch->noteRead(cost.elapsed());
}

void MusicSetupWindow::countMusicFiles()
{
    m_watch->readNow();
}

void MusicSetupWindow::setFolder()
{
    // When savedOrTold reports false, this returns early and the setup window stays open on the
    // same candidate.
    if (!savedOrTold(this, saveOutcome(QStringLiteral("the music folder"), settingsFilePath(),
                                       writeMusicFolder(m_candidate))))
        return;
    WindowRegistry &reg = registry();
    reg.unload<MusicSetupWindow>();
    reg.show<MusicPlayerWindow>();
}

void MusicSetupWindow::closeWindow()
{
    WindowRegistry &reg = registry();
    reg.unload<MusicSetupWindow>();
    reg.show<MusicPlayerWindow>();
}

} // namespace venbrook
