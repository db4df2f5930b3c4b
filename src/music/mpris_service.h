#pragma once
// The music player on the session bus as org.mpris.MediaPlayer2.venbrook,
// the interface through which Linux desktops' media keys and panels and
// playerctl control players. The name is held while this object lives.

#include "music/player_remote.h"

#include <QObject>
#include <QVariantMap>

namespace venbrook {

// The player interface's properties for a state, as they go on the bus.
QVariantMap mprisPlayerProperties(const PlayerRemote::State &state);
// The properties of after that differ from before (all of after when
// before is empty).
QVariantMap changedProperties(const QVariantMap &before, const QVariantMap &after);

class MprisService : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kObjectPath = "/org/mpris/MediaPlayer2";
    static constexpr const char *kServiceName = "org.mpris.MediaPlayer2.venbrook";

    // Registers at once where there is a session bus; where there is none,
    // or the bus refuses, nothing is registered and the player works on.
    explicit MprisService(PlayerRemote *remote, QObject *parent = nullptr);
    ~MprisService() override;

    // The bus name held: kServiceName, or, when another Venbrook (with other
    // settings) holds that, an instance name after it. Empty when none.
    QString serviceName() const { return m_serviceName; }

private:
    // Once control is back in the event loop: a step through the list that
    // passes several files tells only where it ended.
    void queueChanges();
    void sendChanges();

    PlayerRemote *m_remote;
    QObject *m_object = nullptr;
    QString m_serviceName;
    QVariantMap m_sent;
    bool m_queued = false;
};

} // namespace venbrook
