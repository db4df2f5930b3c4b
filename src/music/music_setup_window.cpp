#include "music/music_setup_window.h"

#include "music/music_player_window.h"
#include "settings/folder_settings.h"
#include "settings/paths.h"
#include "shell/file_list.h"
#include "shell/folder_list.h"
#include "shell/messages.h"
#include "shell/window_ops.h"
#include "shell/window_registry.h"

#include <QDir>

#include <algorithm>
#include <utility>

namespace venbrook {

namespace {
constexpr qint64 kRecountGapMs = 100;
constexpr qint64 kRecountCostFactor = 4;

QString absoluteFolder(const QString &folder)
{
    return folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
}
} // namespace

qint64 recountDelayMs(qint64 lastCostMs, qint64 sinceLastMs)
{
    const qint64 gap = std::max(kRecountGapMs, kRecountCostFactor * lastCostMs);
    return std::max<qint64>(0, gap - sinceLastMs);
}

Form8::Form8(WindowRegistry &registry)
    : Form(registry, FrameSpec{.widthTw = 4680,
                               .heightTw = 2415,
                               .title = QStringLiteral("Venbrook - Music Player Setup"),
                               .titleWidthTw = 4455,
                               .minimize = {kMinimize, 4080, 120, 255, 255},
                               .close = {kClose, 4320, 150, 255, 255}})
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

    m_countThread.setMaxThreadCount(1);
    m_recount.setObjectName(QLatin1StringView(kRecountTimer));
    m_recount.setSingleShot(true);
    connect(&m_recount, &QTimer::timeout, this, &Form8::Timer1_Timer);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &Form8::folderChanged);

    connect(m_folders, &FolderList::changed, this, &Form8::Dir1_Change);
    connect(setDirectory, &ClickLabel::clicked, this, &Form8::Label4_Click);
    connect(closeLabel(), &ClickLabel::clicked, this, &Form8::Label11_Click);
}

void Form8::formLoad()
{
    Dos322::SetOnTop(this);
    applySkin(m_skinField, QStringLiteral("/musicsetup.bmp"));
    watchCandidate();
}

void Form8::Dir1_Change(const QString &path)
{
    m_recount.stop();
    m_candidate = absoluteFolder(path);
    watchCandidate();
}

void Form8::watchCandidate()
{
    const QStringList watched = m_watcher.directories();
    if (!watched.isEmpty())
        m_watcher.removePaths(watched);
    if (!m_candidate.isEmpty())
        m_watcher.addPath(m_candidate);
    recount();
}

void Form8::recount()
{
    // A folder just opened is counted at once; a count still running for the
    // one before is dropped when it ends.
    ++m_countGeneration;
    QElapsedTimer cost;
    cost.start();
    m_count->setText(QString::number(countMatchingFiles(m_candidate, kMusicFilePattern)));
    m_lastRecountCostMs = cost.elapsed();
    m_sinceRecount.start();
}

void Form8::folderChanged()
{
    if (m_recount.isActive())
        return; // a recount is already due
    if (m_counting) {
        m_countAgain = true; // what it finds may be out of date already
        return;
    }
    const qint64 since = m_sinceRecount.isValid() ? m_sinceRecount.elapsed() : kRecountGapMs;
    m_recount.start(int(recountDelayMs(m_lastRecountCostMs, since)));
}

void Form8::Timer1_Timer()
{
    startBackgroundCount();
}

void Form8::startBackgroundCount()
{
    if (m_counting) {
        m_countAgain = true;
        return;
    }
    m_counting = true;
    m_countThread.start([this, folder = m_candidate, generation = m_countGeneration] {
        QElapsedTimer cost;
        cost.start();
        const qsizetype n = countMatchingFiles(folder, kMusicFilePattern);
        const qint64 ms = cost.elapsed();
        // The window outlives this task: its thread pool waits for it.
        QMetaObject::invokeMethod(
            this, [this, generation, n, ms] { backgroundCountDone(generation, n, ms); },
            Qt::QueuedConnection);
    });
}

void Form8::backgroundCountDone(quint64 generation, qsizetype count, qint64 costMs)
{
    m_counting = false;
    if (generation == m_countGeneration) {
        m_count->setText(QString::number(count));
        m_lastRecountCostMs = costMs;
        m_sinceRecount.start();
    }
    if (std::exchange(m_countAgain, false))
        folderChanged();
}

void Form8::Label4_Click()
{
    const QString file = settingsFilePath();
    if (const WriteResult saved = writeMusicFolder(m_candidate); !saved) {
        // Stay open with the chosen folder, so the user can try again.
        tellSaveFailed(this, QStringLiteral("the music folder"), file, saved);
        return;
    }
    WindowRegistry &reg = registry();
    reg.unload<Form8>();
    reg.show<Form7>();
}

void Form8::Label11_Click()
{
    WindowRegistry &reg = registry();
    reg.unload<Form8>();
    reg.show<Form7>();
}

} // namespace venbrook
