#pragma once
// The keyboard's media keys (play/pause, stop, next, previous) for the music
// player wherever the focus is, on Windows through the system's hot keys. On
// Linux the desktop hands these keys to players over MPRIS instead; there this
// object does nothing.

#include <QObject>

#include <memory>

namespace venbrook {

class MediaKeys : public QObject
{
    Q_OBJECT
public:
    explicit MediaKeys(QObject *parent = nullptr);
    ~MediaKeys() override;

    // Whether any of the keys could be taken: another program may hold them.
    bool active() const;

signals:
    void playPausePressed();
    void stopPressed();
    void nextPressed();
    void previousPressed();

private:
    struct HotKeys;
    std::unique_ptr<HotKeys> m_keys;
};

} // namespace venbrook
