#include "music/music_player_window.h"

#include "lists/file_list.h"
#include "lists/folder_watch.h"
#include "music/media_keys.h"
#include "music/media_player.h"
#include "music/music_setup_window.h"
#include "settings/folder_settings.h"
#include "settings/paths.h"
#include "shell/messages.h"
#include "shell/window_registry.h"
#include "windowing/keep_above.h"
#include "windowing/minimizer.h"
#include "windowing/workspaces.h"

#ifdef VENBROOK_HAVE_DBUS
#include "music/mpris_service.h"
#endif

#include <QAction>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QShortcut>
#include <QSignalBlocker>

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

// A file that ran out sooner than this after it began sounded nothing (an
// empty track): a list of nothing else must not go round for ever.
constexpr qint64 kSilentMs = 200;

// The player as the desktop's controls see it: every request goes to the
// window's own handlers, as its buttons do.
class WindowRemote : public PlayerRemote
{
public:
    explicit WindowRemote(MusicPlayerWindow *window) : PlayerRemote(window), m_window(window) {}

    State state() const override { return m_window->remoteState(); }
    qint64 positionMicroseconds() const override
    {
        const double at = m_window->mediaPlayer()->positionSeconds();
        return at < 0 ? -1 : qint64(at * 1e6);
    }
    void play() override { m_window->play(); }
    void pause() override
    {
        // A pause with nothing playing would change what the next "Play" does.
        if (state().status == Status::Playing)
            m_window->pause();
    }
    void playPause() override { m_window->playPause(); }
    void stop() override { m_window->stop(); }
    void next() override { m_window->next(); }
    void previous() override { m_window->previous(); }
    void raise() override
    {
        if (m_window->isMinimized() &&
            m_window->registry().minimizer()->minimizedWindows().contains(m_window))
            m_window->registry().minimizer()->restore(m_window);
        else
            WindowRegistry::showWindow(m_window);
        m_window->activateWindow();
    }
    void setRepeat(bool repeat) override { m_window->setRepeat(repeat); }

private:
    MusicPlayerWindow *m_window;
};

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
    m_remote = new WindowRemote(this);

    m_dockTimer.setObjectName(QLatin1StringView(kDockTimer));
    m_dockTimer.setSingleShot(true);
    m_dockTimer.setInterval(0);
    connect(&m_dockTimer, &QTimer::timeout, this, &MusicPlayerWindow::dockStep);
    // A docked player stays under the main bar even when the bar is closed
    // (the next step creates it again, hidden) or created anew.
    connect(&registry, &WindowRegistry::windowUnloaded, this, [this](int id) {
        if (id == this->registry().homeId() && isDocked())
            m_dockTimer.start();
        if (id == kId)
            leaveDesktopControls();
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
    // At the end of a file the list plays on.
    connect(m_player, &MediaPlayer::ranOut, this, &MusicPlayerWindow::ranOut);
    connect(m_files, &FileList::fileDoubleClicked, this, &MusicPlayerWindow::playFile);
    m_files->installEventFilter(this);
    connect(m_play, &ClickLabel::clicked, this, &MusicPlayerWindow::play);
    connect(pause, &ClickLabel::clicked, this, &MusicPlayerWindow::pause);
    connect(stop, &ClickLabel::clicked, this, &MusicPlayerWindow::stop);
    connect(m_mini, &ClickLabel::clicked, this, &MusicPlayerWindow::toggleCompact);
    connect(setup, &ClickLabel::clicked, this, &MusicPlayerWindow::openSetup);
    connect(m_attach, &ClickLabel::clicked, this, &MusicPlayerWindow::toggleDocked);
    connect(closeLabel(), &ClickLabel::clicked, this, &MusicPlayerWindow::closeWindow);

    // Next and previous from the keyboard, and the keyboard's media keys
    // while the player has the focus.
    const auto onKeys = [this](QKeySequence keys, void (MusicPlayerWindow::*handler)()) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, handler);
    };
    onKeys(QKeySequence(Qt::ALT | Qt::Key_Right), &MusicPlayerWindow::next);
    onKeys(QKeySequence(Qt::ALT | Qt::Key_Left), &MusicPlayerWindow::previous);
    onKeys(QKeySequence(Qt::Key_MediaNext), &MusicPlayerWindow::next);
    onKeys(QKeySequence(Qt::Key_MediaPrevious), &MusicPlayerWindow::previous);
    onKeys(QKeySequence(Qt::Key_MediaTogglePlayPause), &MusicPlayerWindow::playPause);
    onKeys(QKeySequence(Qt::Key_MediaPlay), &MusicPlayerWindow::play);
    onKeys(QKeySequence(Qt::Key_MediaPause), &MusicPlayerWindow::pause);
    onKeys(QKeySequence(Qt::Key_MediaStop), &MusicPlayerWindow::stop);

    // The media keys wherever the focus is: MPRIS on Linux, hot keys on Windows.
    m_desktopControls = new QObject(this);
#ifdef VENBROOK_HAVE_DBUS
    new MprisService(m_remote, m_desktopControls);
#endif
    auto *keys = new MediaKeys(m_desktopControls);
    connect(keys, &MediaKeys::playPausePressed, this, &MusicPlayerWindow::playPause);
    connect(keys, &MediaKeys::stopPressed, this, &MusicPlayerWindow::stop);
    connect(keys, &MediaKeys::nextPressed, this, &MusicPlayerWindow::next);
    connect(keys, &MediaKeys::previousPressed, this, &MusicPlayerWindow::previous);
    makeTrayItems();
}

void MusicPlayerWindow::makeTrayItems()
{
    const auto item = [this](const QString &text, void (MusicPlayerWindow::*handler)()) {
        auto *action = new QAction(text, this);
        connect(action, &QAction::triggered, this, handler);
        m_trayItems.append(action);
        return action;
    };
    item(QStringLiteral("Previous File"), &MusicPlayerWindow::previous);
    item(QStringLiteral("Play or Pause"), &MusicPlayerWindow::playPause);
    item(QStringLiteral("Next File"), &MusicPlayerWindow::next);
    QAction *repeat = new QAction(QStringLiteral("Repeat the List"), this);
    repeat->setCheckable(true);
    connect(repeat, &QAction::triggered, this, &MusicPlayerWindow::setRepeat);
    // It shows what is, whatever changed it.
    connect(m_remote, &PlayerRemote::changed, repeat,
            [this, repeat] { repeat->setChecked(m_repeat); });
    m_trayItems.append(repeat);
    registry().minimizer()->setMenuExtras(m_trayItems);
}

void MusicPlayerWindow::leaveDesktopControls()
{
    delete m_desktopControls;
    m_desktopControls = nullptr;
    registry().minimizer()->setMenuExtras({});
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
    m_repeat = readMusicRepeat();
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

void MusicPlayerWindow::forgetNotes()
{
    m_failure.reset();
    m_skipped.clear();
    m_silentRun.clear();
}

void MusicPlayerWindow::play()
{
    forgetNotes();
    if (m_files->names().isEmpty()) {
        m_failure = player::emptyListLine(!m_files->path().isEmpty());
        showNameLine();
        return;
    }
    if (m_chosen.isEmpty())
        chooseRow(0); // the list from its start
    const QString chosen = player::musicPath(m_files->path(), m_chosen);
    const QString paused = m_player->isPaused() ? m_player->loadedPath() : QString();
    if (player::playAction(m_state->text(), chosen, paused) == player::PlayAction::Resume) {
        m_player->play();
    } else if (m_player->open(chosen)) {
        m_lastOpened = chosen;
    } else {
        // Skipped, as it would be had the list come to it: the next one plays.
        const int row = int(m_files->names().indexOf(m_chosen));
        playOn(row, player::Step::Next, {{m_chosen, m_player->failure(), m_player->errorString()}});
    }
    showNameLine();
}

void MusicPlayerWindow::pause()
{
    m_player->pause();
    m_state->setText(player::statePause);
    forgetNotes();
    showNameLine();
}

void MusicPlayerWindow::stop()
{
    m_player->stop();
    m_state->setText(player::stateStop);
    forgetNotes();
    showNameLine();
}

void MusicPlayerWindow::playPause()
{
    if (m_player->isPlaying())
        pause();
    else
        play();
}

void MusicPlayerWindow::next()
{
    step(player::Step::Next);
}

void MusicPlayerWindow::previous()
{
    step(player::Step::Previous);
}

int MusicPlayerWindow::currentRow() const
{
    const QString loaded = m_player->loadedPath();
    const QString name = QFileInfo(loaded).fileName();
    if (!loaded.isEmpty() && loaded == player::musicPath(m_files->path(), name))
        return int(m_files->names().indexOf(name));
    return m_chosen.isEmpty() ? -1 : int(m_files->names().indexOf(m_chosen));
}

void MusicPlayerWindow::chooseRow(int row)
{
    // Quietly: the caller shows the line once it knows what plays, so a
    // screen reader hears no file that was only passed on the way.
    const QSignalBlocker quiet(m_files);
    m_files->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    m_files->scrollToItem(m_files->item(row));
    m_chosen = m_files->selectedFileName();
}

void MusicPlayerWindow::step(player::Step step)
{
    const int from = currentRow();
    const auto to = player::stepFrom(int(m_files->names().size()), from, step, m_repeat);
    if (!to)
        return; // at the end of the list: nothing to go to
    forgetNotes();
    const bool paused = m_player->isPaused();
    if (m_player->isPlaying() || paused) {
        playOn(from, step);
        // Paused, it stays paused, at the start of the new file.
        if (paused && m_player->isPlaying())
            m_player->pause();
    } else {
        chooseRow(*to);
    }
    showNameLine();
}

void MusicPlayerWindow::playOn(int row, player::Step step,
                               const QList<player::Unplayed> &alreadySkipped)
{
    const QStringList names = m_files->names();
    m_silentRun.append(alreadySkipped);
    QList<player::Unplayed> skipped = alreadySkipped;
    const player::PlayOn result = player::playOn(
        int(names.size()), row, step, m_repeat, int(m_silentRun.size()), [&](int at) {
            chooseRow(at);
            const QString path = player::musicPath(m_files->path(), names.at(at));
            if (m_player->open(path)) {
                m_lastOpened = path;
                return true;
            }
            skipped.append({names.at(at), m_player->failure(), m_player->errorString()});
            return false;
        });
    m_failure.reset();
    m_skipped = skipped;
    m_silentRun.append(skipped.mid(alreadySkipped.size()));
    if (result.played)
        return;
    // Nothing plays: why, as a failure.
    m_skipped.clear();
    if (result.roundDone)
        m_failure = player::nothingPlayableLine(m_silentRun);
    else if (skipped.size() == 1)
        m_failure = player::failureLine(skipped.first());
    else if (!skipped.isEmpty())
        m_failure = player::soundingLine(player::Sounding::Stopped, {}, {}, skipped);
    if (m_failure)
        m_failure->failure = true;
}

void MusicPlayerWindow::ranOut(qint64 playedMs)
{
    if (registry().find<MusicPlayerWindow>() != this)
        return; // unloaded: nothing plays on
    const QString name = QFileInfo(m_lastOpened).fileName();
    if (playedMs < kSilentMs)
        m_silentRun.append({name, player::PlayFailure::NoSound, {}});
    else
        m_silentRun.clear();
    const bool here = m_lastOpened == player::musicPath(m_files->path(), name);
    playOn(here ? int(m_files->names().indexOf(name)) : -1, player::Step::Next);
    showNameLine();
}

void MusicPlayerWindow::setRepeat(bool repeat)
{
    if (repeat != m_repeat &&
        savedOrTold(this, saveOutcome(QStringLiteral("the repeat setting"), settingsFilePath(),
                                      writeMusicRepeat(repeat))))
        m_repeat = repeat;
    emit m_remote->changed();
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

PlayerRemote::State MusicPlayerWindow::remoteState() const
{
    PlayerRemote::State state;
    if (m_player->isPlaying())
        state.status = PlayerRemote::Status::Playing;
    else if (m_player->isPaused())
        state.status = PlayerRemote::Status::Paused;
    const QString loaded = m_player->loadedPath();
    if (!loaded.isEmpty()) {
        state.path = loaded;
        state.title = m_player->title();
        if (m_player->lengthSeconds() > 0)
            state.lengthMicroseconds = qint64(m_player->lengthSeconds() * 1e6);
    } else if (!m_chosen.isEmpty()) {
        state.path = player::musicPath(m_files->path(), m_chosen);
    }
    if (state.title.isEmpty() && !state.path.isEmpty())
        state.title = QFileInfo(state.path).completeBaseName();
    const int count = int(m_files->names().size());
    const int from = currentRow();
    state.canPlay = state.canPause = count > 0;
    state.canGoNext = player::stepFrom(count, from, player::Step::Next, m_repeat).has_value();
    state.canGoPrevious =
        player::stepFrom(count, from, player::Step::Previous, m_repeat).has_value();
    state.repeat = m_repeat;
    return state;
}

player::NameLine MusicPlayerWindow::nameLine() const
{
    if (m_failure)
        return *m_failure;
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
    return player::soundingLine(state, name, also, m_skipped);
}

void MusicPlayerWindow::showNameLine()
{
    const QFontMetrics fm = m_fileName->fontMetrics();
    const int room = m_fileName->contentsRect().width() - 2 * m_fileName->margin() -
                     2 * fm.horizontalAdvance(u' ');
    const player::NameLine line = nameLine();
    const QString whole = line.whole();
    m_fileName->setText(player::fitLine(
        line, room, [&fm](const QString &text) { return fm.horizontalAdvance(text); }));
    // All of it, however much the line could show, and why where it failed.
    m_fileName->setToolTip(line.wholeWithDetail());
    m_fileName->setAccessibleDescription(line.detail);
    if (m_fileName->accessibleName() != whole) {
        // What it says now reaches a screen reader, whatever has the focus.
        m_fileName->setAccessibleName(whole);
    }
    // Said by a screen reader with either control that plays, when it has the focus.
    const QString told = line.failure ? line.wholeWithDetail() : QString();
    m_play->setAccessibleDescription(told);
    m_files->setAccessibleDescription(told);
    QPalette pal = m_fileName->palette();
    pal.setColor(QPalette::WindowText,
                 line.failure ? QColor(0xb0, 0x00, 0x00) : pal.color(QPalette::Text));
    m_fileName->setPalette(pal);
    emit m_remote->changed();
}

} // namespace venbrook
