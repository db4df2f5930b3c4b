#pragma once
// The music player: lists the music folder, plays the chosen file, and
// can shrink to its button row and dock under the main bar.

#include "shell/framed_window.h"
#include "shell/window_id.h"

#include <QPointer>
#include <QTimer>

#include <optional>

namespace venbrook {

class FileList;
class FolderWatch;
class MediaPlayer;

// The files the player lists and its setup window counts.
inline constexpr QLatin1StringView kMusicFilePattern{"*.mp3;*.mid;*.wav"};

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
    std::optional<QString> m_failure;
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
