#include "music/music_player_window.h"

#include "lists/file_list.h"
#include "lists/folder_watch.h"
#include "music/media_player.h"
#include "music/music_setup_window.h"
#include "music/player_state.h"
#include "settings/folder_settings.h"
#include "shell/window_registry.h"
#include "windowing/keep_above.h"
#include "windowing/workspaces.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>

#include <algorithm>
#include <functional>

namespace venbrook {

namespace {

constexpr int kFullHeightTw = 3045;
constexpr int kCompactHeightTw = 1140;

const QString kMiniCaption = QStringLiteral("Mini");
const QString kExtendCaption = QStringLiteral("Extend");
const QString kAttachCaption = QStringLiteral("Attach");
const QString kDetachCaption = QStringLiteral("Detach");

// A listing of the music folder and how it differs from the one before.
using Listing = std::pair<QStringList, ListingChanges>;

// line(a, b) made to fit room pixels: a and b are shortened in their middles
// (the longer one first, or a first when aFirst) until it fits; the line's
// end is cut if even that is not enough.
QString fitted(const QFontMetrics &fm, int room,
               const std::function<QString(const QString &, const QString &)> &line,
               const QString &a, const QString &b, bool aFirst = false)
{
    QString text = line(a, b);
    int widthA = fm.horizontalAdvance(a);
    int widthB = fm.horizontalAdvance(b);
    const int least = fm.horizontalAdvance(QStringLiteral("ab\u2026yz"));
    const int step = std::max(4, fm.averageCharWidth());
    while (fm.horizontalAdvance(text) > room && (widthA > least || widthB > least)) {
        int &width = (aFirst ? widthA > least : widthA >= widthB) ? widthA : widthB;
        width = std::max(least, width - step);
        text = line(fm.elidedText(a, Qt::ElideMiddle, widthA),
                    fm.elidedText(b, Qt::ElideMiddle, widthB));
    }
    return fm.elidedText(text, Qt::ElideRight, room);
}

} // namespace

bool MusicPlayerWindow::isDocked() const
{
    // The caption is the docking state: "Detach" while docked.
    return m_attach->text() == kDetachCaption;
}

MusicPlayerWindow::MusicPlayerWindow(WindowRegistry &registry)
    : FramedWindow(registry, FrameSpec{.widthTw = 4680,
                                       .heightTw = kFullHeightTw,
                                       .title = QStringLiteral("Venbrook - Music Player"),
                                       .titleWidthTw = 4455,
                                       .minimizeName = kMinimize,
                                       .closeName = kClose})
{
    setObjectName(QStringLiteral("Form7"));
    m_skinField = addScratchField(kSkinField, 600, 360, 495, 285);
    m_fileName = addFaceLabel(kFileName, QString(), 120, 480, 4455, 255);
    m_fileName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_state = addHiddenLabel(kState, player::stateInitial, 2520, 720, 375, 135);
    // Neighbouring buttons overlap by 15 twips so that their borders coincide.
    m_play = addButtonLabel(kPlay, QStringLiteral("Play"), 120, 840, 735, 255);
    ClickLabel *pause = addButtonLabel(kPause, QStringLiteral("Pause"), 840, 840, 735, 255);
    ClickLabel *stop = addButtonLabel(kStop, QStringLiteral("Stop"), 1560, 840, 735, 255);
    ClickLabel *setup = addButtonLabel(kSetup, QStringLiteral("Setup"), 2280, 840, 735, 255);
    m_attach = addButtonLabel(kAttach, kAttachCaption, 3000, 840, 735, 255);
    m_mini = addButtonLabel(kMini, kMiniCaption, 3720, 840, 855, 255);
    m_files = new FileList(this);
    place(m_files, kFiles, 120, 1200, 4455, 1785);
    m_files->setPattern(kMusicFilePattern);
    nameControl(m_files, QStringLiteral("Music files"));
    m_files->setFocus(); // where a file is chosen

    m_player = new MediaPlayer(this);
    m_player->setObjectName(QLatin1StringView(kPlayer));

    m_dockTimer.setObjectName(QLatin1StringView(kDockTimer));
    m_dockTimer.setSingleShot(true);
    m_dockTimer.setInterval(0);
    connect(&m_dockTimer, &QTimer::timeout, this, &MusicPlayerWindow::dockStep);
    // A docked player stays under the main bar even when the bar is closed
    // (the next step creates it again, hidden) or created anew.
    connect(&registry, &WindowRegistry::windowUnloaded, this, [this](int id) {
        if (id == this->registry().homeId() && isDocked())
            m_dockTimer.start();
    });
    connect(&registry, &WindowRegistry::windowLoaded, this, [this](int id) {
        if (id == this->registry().homeId() && isDocked())
            m_dockTimer.start();
    });

    // The chosen file is the selected one however the selection changed: a
    // click, the arrow keys, Home/End, Page Up/Down, a typed letter, or the
    // file leaving the folder. Enter plays it.
    connect(m_files, &FileList::fileClicked, this, &MusicPlayerWindow::choose);
    connect(m_files, &QListWidget::itemSelectionChanged, this,
            [this] { choose(m_files->selectedFileName()); });
    // Each reading lists the folder and works out what changed since the
    // one before away from the windows; the list then moves only those rows.
    m_watch = new FolderWatch(
        [](const QString &folder, const QVariant &previous) {
            QStringList names = listMatchingFiles(folder, kMusicFilePattern);
            ListingChanges changes = listingChanges(previous.value<Listing>().first, names);
            return QVariant::fromValue(Listing(std::move(names), std::move(changes)));
        },
        this);
    connect(m_watch, &FolderWatch::readDone, this, [this](const QVariant &listing) {
        const auto [names, changes] = listing.value<Listing>();
        m_files->showListing(names, changes);
    });
    // The line says so when a file has played to its end.
    connect(m_player, &MediaPlayer::ranOut, this, &MusicPlayerWindow::showNameLine);
    connect(m_files, &FileList::fileDoubleClicked, this, &MusicPlayerWindow::playFile);
    m_files->installEventFilter(this);
    connect(m_play, &ClickLabel::clicked, this, &MusicPlayerWindow::play);
    connect(pause, &ClickLabel::clicked, this, &MusicPlayerWindow::pause);
    connect(stop, &ClickLabel::clicked, this, &MusicPlayerWindow::stop);
    connect(m_mini, &ClickLabel::clicked, this, &MusicPlayerWindow::toggleCompact);
    connect(setup, &ClickLabel::clicked, this, &MusicPlayerWindow::openSetup);
    connect(m_attach, &ClickLabel::clicked, this, &MusicPlayerWindow::toggleDocked);
    connect(closeLabel(), &ClickLabel::clicked, this, &MusicPlayerWindow::closeWindow);
}

void MusicPlayerWindow::load()
{
    keepAbove(this);
    // An empty setting or a folder that is gone gives an empty list.
    QElapsedTimer cost;
    cost.start();
    m_files->setPath(readMusicFolder());
    m_watch->setFolder(m_files->path());
    m_watch->noteRead(cost.elapsed(), QVariant::fromValue(Listing(m_files->names(), {})));
    showNameLine();
    applySkin(m_skinField, QStringLiteral("/musicplayer.bmp"));
}

void MusicPlayerWindow::choose(const QString &name)
{
    if (name != m_chosen)
        m_failure.reset();
    m_chosen = name;
    showNameLine();
}

void MusicPlayerWindow::playFile(const QString &name)
{
    choose(name);
    play();
}

void MusicPlayerWindow::play()
{
    const QString chosen = player::musicPath(m_files->path(), m_chosen);
    const QString paused = m_player->isPaused() ? m_player->loadedPath() : QString();
    if (player::playAction(m_state->text(), chosen, paused) == player::PlayAction::Resume) {
        m_player->play();
        m_failure.reset();
    } else if (m_player->open(chosen)) {
        m_failure.reset();
    } else {
        m_failure = m_player->errorString();
    }
    showNameLine();
}

void MusicPlayerWindow::pause()
{
    m_player->pause();
    m_state->setText(player::statePause);
    m_failure.reset();
    showNameLine();
}

void MusicPlayerWindow::stop()
{
    m_player->stop();
    m_state->setText(player::stateStop);
    m_failure.reset();
    showNameLine();
}

void MusicPlayerWindow::toggleCompact()
{
    const bool shrink = m_mini->text() == kMiniCaption;
    const QSize size(width(), tw(shrink ? kCompactHeightTw : kFullHeightTw));
    // A compact player just over the bar grows upwards, not over the bar.
    const QPoint at = registry().places().resized(kId, size).topLeft();
    setFixedSize(size);
    registry().places().moveTo(kId, this, at);
    m_mini->setText(shrink ? kExtendCaption : kMiniCaption);
    if (isDocked())
        dockStep(); // docked over the bar, it keeps touching it
    // The list is cut off: out of Tab's round and a screen reader's sight. A
    // focus it held stays on this button, unmarked, as a click left it.
    if (shrink && m_files->hasFocus())
        m_mini->setFocus(Qt::OtherFocusReason);
    m_files->setVisible(!shrink);
}

void MusicPlayerWindow::toggleDocked()
{
    const bool dock = !isDocked();
    m_attach->setText(dock ? kDetachCaption : kAttachCaption);
    minimizeLabel()->setEnabled(!dock);
    // Docked, it is part of the bar, which is on every workspace; detached,
    // it stays on the one the user is on.
    setOnEveryWorkspace(this, dock);
    if (dock) {
        dockStep();
    } else {
        m_dockTimer.stop();
        followBar(nullptr);
    }
}

void MusicPlayerWindow::dockStep()
{
    if (!isDocked() || registry().find<MusicPlayerWindow>() != this)
        return; // undocked, or being unloaded: never bring the bar back then
    // A reference: a main bar that was closed is created again, hidden.
    QWidget *bar = registry().home();
    if (!bar)
        return;
    followBar(bar);
    // Under the bar, or over it where the bar's screen has no room below.
    WindowPlaces &places = registry().places();
    places.moveTo(kId, this, places.docked(size()).topLeft());
}

void MusicPlayerWindow::followBar(QWidget *bar)
{
    if (bar == m_bar)
        return;
    if (m_bar)
        m_bar->removeEventFilter(this);
    m_bar = bar;
    if (m_bar)
        m_bar->installEventFilter(this);
}

bool MusicPlayerWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The main bar moved (or changed size): step at once, so the player
    // follows a drag as it happens and costs nothing while the bar stands still.
    if (watched == m_bar && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        dockStep();
    if (watched == m_files && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const QString name = m_files->selectedFileName();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !name.isEmpty()) {
            playFile(name);
            return true;
        }
    }
    return FramedWindow::eventFilter(watched, event);
}

void MusicPlayerWindow::openSetup()
{
    WindowRegistry &reg = registry();
    reg.unload<MusicPlayerWindow>(); // playback ends with the window
    reg.show<MusicSetupWindow>();
}

void MusicPlayerWindow::closeWindow()
{
    WindowRegistry &reg = registry();
    reg.unload<MusicPlayerWindow>();
    reg.showHome();
}

void MusicPlayerWindow::showNameLine()
{
    const QFontMetrics fm = m_fileName->fontMetrics();
    const int room = m_fileName->contentsRect().width() - 2 * m_fileName->margin() -
                     2 * fm.horizontalAdvance(u' ');
    QString full;
    QString shown;
    if (m_failure) {
        const auto line = [](const QString &name, const QString &reason) {
            return player::failureLine(name, reason);
        };
        full = line(m_chosen, *m_failure);
        // The name is in the list already; the reason is news.
        shown = fitted(fm, room, line, m_chosen, *m_failure, true);
    } else {
        player::Sounding state = player::Sounding::Stopped;
        if (m_player->isPlaying())
            state = player::Sounding::Playing;
        else if (m_player->isPaused())
            state = player::Sounding::Paused;
        // Stopped, the line names the chosen file; otherwise the one it has,
        // and the chosen one too where "Play" would start that instead.
        const QString loaded = QFileInfo(m_player->loadedPath()).fileName();
        const bool stopped = state == player::Sounding::Stopped;
        const QString name = stopped ? m_chosen : loaded;
        const QString also = !stopped && m_chosen != loaded ? m_chosen : QString();
        const auto line = [state](const QString &a, const QString &b) {
            return player::nameLine(state, a, b);
        };
        full = line(name, also);
        shown = fitted(fm, room, line, name, also);
    }
    m_fileName->setText(shown);
    // All of it, however much the line could show.
    m_fileName->setToolTip(full);
    m_fileName->setAccessibleDescription(full);
    // Said by a screen reader with either control that plays, when it has the focus.
    const QString told = m_failure ? full : QString();
    m_play->setAccessibleDescription(told);
    m_files->setAccessibleDescription(told);
    QPalette pal = m_fileName->palette();
    pal.setColor(QPalette::WindowText,
                 m_failure ? QColor(0xb0, 0x00, 0x00) : pal.color(QPalette::Text));
    m_fileName->setPalette(pal);
}

} // namespace venbrook
