#pragma once
// The music player: lists the music folder, plays the chosen file and plays
// on through the list, answers the desktop's media controls, and can shrink
// to its button row and dock under the main bar.

#include "music/name_line.h"
#include "music/player_remote.h"
#include "music/player_state.h"
#include "shell/framed_window.h"
#include "shell/window_id.h"

#include <QPointer>
#include <QTimer>

#include <optional>

class QAction;

namespace venbrook {

class FileList;
class FolderWatch;
class MediaPlayer;

// The files the player lists and its setup window counts.
inline constexpr QLatin1StringView kMusicFilePattern{"*.mp3;*.mid;*.wav;*.flac;*.ogg;*.opus"};

class MusicPlayerWindow : public FramedWindow
{
    Q_OBJECT
public:
    static constexpr int kId = WindowId::MusicPlayer;

    // Its controls' names, for building them and for finding them.
    static constexpr const char *kSkinField = "Text1";
    static constexpr const char *kFileName = "Label2";
    static constexpr const char *kState = "Label8";
    static constexpr const char *kPlay = "Label3";
    static constexpr const char *kPause = "Label4";
    static constexpr const char *kStop = "Label5";
    static constexpr const char *kSetup = "Label7";
    static constexpr const char *kAttach = "Label9";
    static constexpr const char *kMini = "Label6";
    static constexpr const char *kFiles = "File1";
    static constexpr const char *kMinimize = "Label10";
    static constexpr const char *kClose = "Label11";
    static constexpr const char *kPlayer = "MP";
    static constexpr const char *kDockTimer = "Timer1";

    explicit MusicPlayerWindow(WindowRegistry &registry);

    void load() override;

    void choose(const QString &name);
    void playFile(const QString &name);
    void play();
    void pause();
    void stop();
    // Play when not playing, else pause: the media keys' play/pause.
    void playPause();
    // The next or the previous file of the list: played at once while a file
    // plays (paused at its start while one is paused), else only chosen.
    void next();
    void previous();
    // After its last file the list starts again; stored in the settings.
    void setRepeat(bool repeat);
    bool repeats() const { return m_repeat; }
    // "Mini" shrinks the player to its button row; "Extend" brings the list back.
    void toggleCompact();
    void openSetup();
    // "Attach" docks the player under the bar; "Detach" lets it go.
    void toggleDocked();
    void closeWindow();
    // Puts a docked player back against the bar.
    void dockStep();

    bool isDocked() const;
    MediaPlayer *mediaPlayer() const { return m_player; }
    // The player as the desktop's media controls see it.
    PlayerRemote *remote() const { return m_remote; }
    PlayerRemote::State remoteState() const;
    // The tray menu's items for the player: previous, play/pause, next, repeat.
    QList<QAction *> trayItems() const { return m_trayItems; }
    // The file "Play" plays: the one selected in the list, or none.
    QString chosenFile() const { return m_chosen; }

    // Docked, the player is part of the bar and closes with it.
    bool closesWithHome() const override { return isDocked(); }

protected:
    void closeRequested() override { closeWindow(); }
    // A docked player dragged away goes back under the bar when the drag ends.
    void dragEnded() override { dockStep(); }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followBar(QWidget *bar);
    // The name line: what the player does, and why the last "Play" failed.
    void showNameLine();
    player::NameLine nameLine() const;

    // The row the list steps from: the file loaded, else the chosen one; -1
    // for none.
    int currentRow() const;
    void chooseRow(int row);
    void step(player::Step step);
    // Plays on from row, going step, past the files that will not play
    // (alreadySkipped among them: row itself, just refused).
    void playOn(int row, player::Step step, const QList<player::Unplayed> &alreadySkipped = {});
    // The loaded file played to its end.
    void ranOut(qint64 playedMs);
    // A person asked for something: earlier skips and failures are old news.
    void forgetNotes();
    void makeTrayItems();
    // The player window is unloaded: it leaves the desktop's controls at once.
    void leaveDesktopControls();

    ClickLabel *m_fileName;
    ClickLabel *m_state;
    ClickLabel *m_play;
    ClickLabel *m_mini;
    ClickLabel *m_attach;
    FileList *m_files;
    QLineEdit *m_skinField;
    MediaPlayer *m_player;
    QString m_chosen;
    // Why the last "Play" failed, until the user moves on.
    std::optional<player::NameLine> m_failure;
    // Files skipped on the way to the one that plays now.
    QList<player::Unplayed> m_skipped;
    // The files that would not play, or ran out without a sound, one after
    // another since a file last played: a whole list of them ends a round.
    QList<player::Unplayed> m_silentRun;
    // The file the player last opened, for where the list goes on from.
    QString m_lastOpened;
    bool m_repeat = false;
    PlayerRemote *m_remote;
    QObject *m_desktopControls = nullptr;
    QList<QAction *> m_trayItems;
    // Keeps the list as the music folder is.
    FolderWatch *m_watch;
    // Runs a docking step once control is back in the event loop: after the
    // main bar was unloaded or loaded anew.
    QTimer m_dockTimer;
    // The main bar whose moves the player follows. Held as a QWidget: the
    // filter still sees the bar's last events while ~QWidget runs, when it is
    // no longer the bar's own class.
    QPointer<QWidget> m_bar;
};

} // namespace venbrook
