/*
 * Publishes the player on the D-Bus session bus through two adaptors attached to one exported
 * child object. The root adaptor gives identity and raising; the player adaptor gives status,
 * metadata and controls. Both read the PlayerRemote's state afresh on every property read and pass
 * every call on to its methods. The constructor exports the object, then takes the well-known name
 * or a per-process instance name, and withdraws the export when neither is granted. Each
 * PlayerRemote::changed schedules at most one pending send; that send rebuilds the property map,
 * compares it with the map last sent and emits PropertiesChanged with only the differing entries.
 */
#include "music/mpris_service.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QUrl>

namespace venbrook {

namespace {

// Names the interface in PropertiesChanged; it has to match PlayerAdaptor's Q_CLASSINFO, or
// clients would ignore the signal.
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kNoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

// Stopped, and any value outside the three cases, falls out of the switch to "Stopped".
QString statusName(PlayerRemote::Status status)
{
    switch (status) {
    case PlayerRemote::Status::Playing:
        return QStringLiteral("Playing");
    case PlayerRemote::Status::Paused:
        return QStringLiteral("Paused");
    case PlayerRemote::Status::Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

// A track id is an object path; a file's path cannot be one, its hash can.
QDBusObjectPath trackId(const QString &path)
{
    // An empty path means nothing is loaded or chosen, so the id is the NoTrack path.
    if (path.isEmpty())
        return QDBusObjectPath(kNoTrack);
    // Example: a path hashing to 0x1a2b gives "/org/venbrook/Venbrook/Track/t1a2b". Hex digits are
    // valid in an object path element; the explicit seed 0 keeps the id independent of the global
    // hash seed.
    return QDBusObjectPath(QStringLiteral("/org/venbrook/Venbrook/Track/t") +
                           QString::number(qHash(path, 0), 16));
}

QVariantMap metadata(const PlayerRemote::State &state)
{
    QVariantMap map;
    // The track id is always present, even with no track; the other keys come only with a path.
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId(state.path)));
    if (state.path.isEmpty())
        return map;
    map.insert(QStringLiteral("xesam:title"), state.title);
    // FullyEncoded percent-encodes characters such as spaces in the URL.
    map.insert(QStringLiteral("xesam:url"),
               QUrl::fromLocalFile(state.path).toString(QUrl::FullyEncoded));
    // An unknown length (negative) is left out rather than sent as a number.
    if (state.lengthMicroseconds >= 0)
        map.insert(QStringLiteral("mpris:length"), qlonglong(state.lengthMicroseconds));
    return map;
}

// org.mpris.MediaPlayer2: who the player is, and bringing it forward.
class RootAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)

public:
    // The adaptor is a child of the exported object and goes with it. The remote is only borrowed.
    RootAdaptor(QObject *object, PlayerRemote *remote)
        : QDBusAbstractAdaptor(object), m_remote(remote)
    {
    }

    // CanQuit is false, matching Quit doing nothing.
    bool canQuit() const { return false; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Venbrook"); }
    QString desktopEntry() const { return QStringLiteral("venbrook"); }
    // It plays the files of its music folder; it opens no address it is given.
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

public slots:
    void Raise() { m_remote->raise(); }
    void Quit() {}

private:
    PlayerRemote *m_remote;
};

// org.mpris.MediaPlayer2.Player: what plays, and the controls.
class PlayerAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QString LoopStatus READ loopStatus WRITE setLoopStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)

public:
    PlayerAdaptor(QObject *object, PlayerRemote *remote)
        : QDBusAbstractAdaptor(object), m_remote(remote)
    {
    }

    // Reading the state at call time lets a Get between queued signals still see current values.
    QString playbackStatus() const { return statusName(m_remote->state().status); }
    QString loopStatus() const
    {
        return m_remote->state().repeat ? QStringLiteral("Playlist") : QStringLiteral("None");
    }
    // "Track" (one file over and over) is not something the player does:
    // it repeats the list.
    void setLoopStatus(const QString &status) { m_remote->setRepeat(status != u"None"); }
    // MinimumRate and MaximumRate read this same getter, so the only rate is 1.0, and setRate
    // discards writes.
    double rate() const { return 1.0; }
    void setRate(double) {}
    QVariantMap metadata() const { return venbrook::metadata(m_remote->state()); }
    // The player has no volume of its own: the desktop's is the one to turn.
    double volume() const { return 1.0; }
    void setVolume(double) {}
    // Nothing loaded gives -1 from the remote; that becomes 0 here. Position is never signalled,
    // so clients read it when they need it.
    qlonglong position() const { return std::max<qlonglong>(0, m_remote->positionMicroseconds()); }
    bool canGoNext() const { return m_remote->state().canGoNext; }
    bool canGoPrevious() const { return m_remote->state().canGoPrevious; }
    bool canPlay() const { return m_remote->state().canPlay; }
    bool canPause() const { return m_remote->state().canPause; }
    bool canSeek() const { return false; }
    bool canControl() const { return true; }

public slots:
    void Next() { m_remote->next(); }
    void Previous() { m_remote->previous(); }
    void Pause() { m_remote->pause(); }
    void PlayPause() { m_remote->playPause(); }
    void Stop() { m_remote->stop(); }
    void Play() { m_remote->play(); }
    // Seeking and opening addresses are accepted and ignored, consistent with CanSeek false and no
    // URI schemes.
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath &, qlonglong) {}
    void OpenUri(const QString &) {}

signals:
    // Declared because the interface has it; nothing here emits it.
    void Seeked(qlonglong Position);

private:
    PlayerRemote *m_remote;
};

} // namespace

// Only the properties that follow the state are listed; constant or polled ones (Rate, Volume,
// Position, CanSeek, CanControl) are never signalled. The keys match the Q_PROPERTY names.
QVariantMap mprisPlayerProperties(const PlayerRemote::State &state)
{
    return {
        {QStringLiteral("PlaybackStatus"), statusName(state.status)},
        {QStringLiteral("LoopStatus"),
         state.repeat ? QStringLiteral("Playlist") : QStringLiteral("None")},
        {QStringLiteral("Metadata"), metadata(state)},
        {QStringLiteral("CanGoNext"), state.canGoNext},
        {QStringLiteral("CanGoPrevious"), state.canGoPrevious},
        {QStringLiteral("CanPlay"), state.canPlay},
        {QStringLiteral("CanPause"), state.canPause},
    };
}

// Keys found only in before are not reported. Example: before {PlaybackStatus: Playing, CanGoNext:
// true} and after {PlaybackStatus: Paused, CanGoNext: true} give {PlaybackStatus: Paused}.
// Metadata is compared as a whole map.
QVariantMap changedProperties(const QVariantMap &before, const QVariantMap &after)
{
    QVariantMap changed;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const auto old = before.constFind(it.key());
        if (old == before.cend() || old.value() != it.value())
            changed.insert(it.key(), it.value());
    }
    return changed;
}

MprisService::MprisService(PlayerRemote *remote, QObject *parent)
    : QObject(parent), m_remote(remote)
{
    // Without a bus, m_serviceName stays empty, so the destructor does nothing.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    m_object = new QObject(this);
    new RootAdaptor(m_object, remote);
    new PlayerAdaptor(m_object, remote);
    // ExportAdaptors exposes only the two adaptors' interfaces. On failure the name stays empty
    // and no changes are ever sent.
    if (!bus.registerObject(QLatin1StringView(kObjectPath), m_object,
                            QDBusConnection::ExportAdaptors))
        return;
    // Another Venbrook (another settings folder) may hold the name: players
    // then take an instance name after it, which playerctl -p venbrook finds too.
    const QString name = QLatin1StringView(kServiceName);
    // Example: pid 4242 gives "org.mpris.MediaPlayer2.venbrook.instance4242".
    const QString instance =
        name + QStringLiteral(".instance") + QString::number(QCoreApplication::applicationPid());
    for (const QString &candidate : {name, instance}) {
        if (bus.registerService(candidate)) {
            m_serviceName = candidate;
            break;
        }
    }
    // No name was granted, so the export is withdrawn and no object is left without a name.
    if (m_serviceName.isEmpty()) {
        bus.unregisterObject(QLatin1StringView(kObjectPath));
        return;
    }
    // Seeding with the current state makes the first signal carry only what changed after
    // registration. Connecting only now means an unregistered service never sends.
    m_sent = mprisPlayerProperties(remote->state());
    connect(remote, &PlayerRemote::changed, this, &MprisService::queueChanges);
}

MprisService::~MprisService()
{
    if (m_serviceName.isEmpty())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(m_serviceName);
    bus.unregisterObject(QLatin1StringView(kObjectPath));
}

void MprisService::queueChanges()
{
    // Several changed emissions before the event loop runs lead to a single send.
    if (m_queued)
        return;
    m_queued = true;
    QMetaObject::invokeMethod(this, &MprisService::sendChanges, Qt::QueuedConnection);
}

void MprisService::sendChanges()
{
    // The flag is cleared first, so a change made during the send schedules another one.
    m_queued = false;
    // Building from the state at send time means intermediate states are never sent.
    const QVariantMap now = mprisPlayerProperties(m_remote->state());
    const QVariantMap changed = changedProperties(m_sent, now);
    if (changed.isEmpty())
        return;
    m_sent = now;
    QDBusMessage signal = QDBusMessage::createSignal(
        QLatin1StringView(kObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    // PropertiesChanged carries the interface, the changed values and an empty invalidated list,
    // since every changed value is sent in full.
    signal << kPlayerInterface << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

} // namespace venbrook

#include "mpris_service.moc"
