#pragma once
// The music player as the desktop's controls see it: media keys, a panel's
// media controls, playerctl. The player window answers through this; the
// desktop's side (MPRIS on Linux, hot keys on Windows) knows nothing of it.

#include <QObject>
#include <QString>

namespace venbrook {

class PlayerRemote : public QObject
{
    Q_OBJECT
public:
    enum class Status { Stopped, Playing, Paused };

    struct State
    {
        Status status = Status::Stopped;
        // The file playing or paused, else the chosen one; empty for none.
        QString path;
        // Its title from its tags, else its name without the extension.
        QString title;
        // Its length, where known.
        qint64 lengthMicroseconds = -1;
        bool canPlay = false;
        bool canPause = false;
        bool canGoNext = false;
        bool canGoPrevious = false;
        bool repeat = false;

        bool operator==(const State &) const = default;
    };

    using QObject::QObject;

    virtual State state() const = 0;
    // How far the file has played; negative when nothing plays.
    virtual qint64 positionMicroseconds() const = 0;

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void playPause() = 0;
    virtual void stop() = 0;
    virtual void next() = 0;
    virtual void previous() = 0;
    // Brings the player's window to the front.
    virtual void raise() = 0;
    virtual void setRepeat(bool repeat) = 0;

signals:
    // Something in state() may have changed.
    void changed();
};

} // namespace venbrook
