/*
 * Sends notifications to the desktop's notification service over D-Bus, after asking the service
 * once what it can do. show() makes a proxy on the session bus, queues requests while
 * GetCapabilities is unanswered, and sends them with Notify once the answer comes; later requests
 * go straight to Notify. Each Notify reply maps the service's id to the caller's token, so
 * ActionInvoked is reported by token and NotificationClosed drops the mapping. A failed call sets
 * the capabilities back to unknown, so the next show() asks again.
 */
#include "windowing/desktop_notifications.h"

#include "windowing/program_icon.h"

#include <QDBusAbstractInterface>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QImage>

namespace venbrook {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
constexpr const char *kInterface = "org.freedesktop.Notifications";
// The icon's side in the notification, in pixels.
constexpr int kIconSide = 48;

// The notification's picture: "image-data", (iiibiiay).
struct IconData
{
    int width = 0;
    int height = 0;
    int rowStride = 0;
    bool hasAlpha = true;
    int bitsPerSample = 8;
    int channels = 4;
    QByteArray pixels;
};

// Writes the fields in the order of the (iiibiiay) signature; any other order or type gives the
// service a struct it cannot read.
QDBusArgument &operator<<(QDBusArgument &out, const IconData &icon)
{
    out.beginStructure();
    out << icon.width << icon.height << icon.rowStride << icon.hasAlpha << icon.bitsPerSample
        << icon.channels << icon.pixels;
    out.endStructure();
    return out;
}

// qDBusRegisterMetaType needs a reader as well as a writer; this one reads in the writer's order.
const QDBusArgument &operator>>(const QDBusArgument &in, IconData &icon)
{
    in.beginStructure();
    in >> icon.width >> icon.height >> icon.rowStride >> icon.hasAlpha >> icon.bitsPerSample >>
        icon.channels >> icon.pixels;
    in.endStructure();
    return in;
}

IconData programIconData()
{
    // RGBA8888 stores each pixel as the bytes R, G, B, A, matching hasAlpha true and four 8-bit
    // channels; bytesPerLine becomes the row stride, 192 for a row 48 pixels wide.
    const QImage image = drawProgramIcon(kIconSide).convertToFormat(QImage::Format_RGBA8888);
    return {image.width(),
            image.height(),
            int(image.bytesPerLine()),
            true,
            8,
            4,
            QByteArray(reinterpret_cast<const char *>(image.constBits()),
                       qsizetype(image.sizeInBytes()))};
}

// A service that reads markup in the body reads the text, not tags, from it.
QString asBodyText(QString text, bool markup)
{
    if (!markup)
        return text;
    // & is escaped first so that the & in the &lt; and &gt; added next is not escaped again: "a<b
    // & c" becomes "a&lt;b &amp; c".
    return text.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"));
}

} // namespace

} // namespace venbrook

Q_DECLARE_METATYPE(venbrook::IconData)

namespace venbrook {

// The service's signals, connected like any Qt signal.
class NotificationsProxy : public QDBusAbstractInterface
{
    Q_OBJECT
public:
    explicit NotificationsProxy(const QDBusConnection &bus)
        : QDBusAbstractInterface(kService, kPath, kInterface, bus, nullptr)
    {
        // GetCapabilities and Notify, both called through this proxy, end in an error reply after
        // this many milliseconds without an answer.
        setTimeout(DesktopNotifications::kAnswerMs);
    }

signals:
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);
};

DesktopNotifications::DesktopNotifications(QObject *parent) : QObject(parent) {}

DesktopNotifications::~DesktopNotifications() = default;

bool DesktopNotifications::connectToService()
{
    // The proxy is made once; while the session bus is down none is made, so a later show() tries
    // again.
    if (m_proxy)
        return true;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    qDBusRegisterMetaType<IconData>();
    m_proxy = std::make_unique<NotificationsProxy>(bus);
    connect(m_proxy.get(), &NotificationsProxy::ActionInvoked, this,
            [this](uint id, const QString &key) {
                // Ids missing from m_tokens, such as one already closed, are ignored.
                if (const auto token = m_tokens.constFind(id); token != m_tokens.cend())
                    emit actionInvoked(*token, key);
            });
    connect(m_proxy.get(), &NotificationsProxy::NotificationClosed, this,
            [this](uint id, uint) { m_tokens.remove(id); });
    return true;
}

void DesktopNotifications::show(const Request &request)
{
    if (!connectToService()) {
        emit failed(request.token);
        return;
    }
    // Known sends at once; Asking only queues behind the question already asked; Unknown queues
    // and asks.
    if (m_capabilities == Capabilities::Known) {
        send(request);
        return;
    }
    m_waiting.append(request);
    if (m_capabilities == Capabilities::Unknown)
        askCapabilities();
}

void DesktopNotifications::askCapabilities()
{
    m_capabilities = Capabilities::Asking;
    auto *watcher =
        new QDBusPendingCallWatcher(m_proxy->asyncCall(QStringLiteral("GetCapabilities")), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *call) {
                // deleteLater, not delete: the watcher is still emitting finished.
                call->deleteLater();
                const QDBusPendingReply<QStringList> reply = *call;
                if (reply.isError()) {
                    // Asked again next time: a service may have started meanwhile.
                    m_capabilities = Capabilities::Unknown;
                    failAllWaiting();
                    return;
                }
                capabilitiesKnown(reply.value());
            });
}

void DesktopNotifications::capabilitiesKnown(const QStringList &capabilities)
{
    m_capabilities = Capabilities::Known;
    // Without "actions" Notify gets an empty action list; without "body-markup" the body goes
    // unescaped.
    m_actions = capabilities.contains(QStringLiteral("actions"));
    m_bodyMarkup = capabilities.contains(QStringLiteral("body-markup"));
    // std::exchange takes the queue and leaves m_waiting empty in one step.
    const QList<Request> waiting = std::exchange(m_waiting, {});
    for (const Request &request : waiting)
        send(request);
}

void DesktopNotifications::failAllWaiting()
{
    const QList<Request> waiting = std::exchange(m_waiting, {});
    for (const Request &request : waiting)
        emit failed(request.token);
}

void DesktopNotifications::send(const Request &request)
{
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), QStringLiteral("venbrook")},
        {QStringLiteral("image-data"), QVariant::fromValue(programIconData())},
    };
    // In Notify's order: app name, replaces_id 0 for a new notification, app icon, summary, body,
    // actions, hints, and an expiry of -1, which leaves the timeout to the service.
    const QDBusPendingCall call = m_proxy->asyncCall(
        QStringLiteral("Notify"), QStringLiteral("Venbrook"), uint(0), QStringLiteral("venbrook"),
        request.summary, asBodyText(request.body, m_bodyMarkup),
        m_actions ? request.actions : QStringList(), hints, int(-1));
    auto *watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, token = request.token](QDBusPendingCallWatcher *done) {
                done->deleteLater();
                const QDBusPendingReply<uint> reply = *done;
                if (reply.isError()) {
                    // The service went away or hung: what it was is asked anew next time.
                    m_capabilities = Capabilities::Unknown;
                    emit failed(token);
                    return;
                }
                // The service's id is what ActionInvoked and NotificationClosed arrive with.
                m_tokens.insert(reply.value(), token);
                emit shown(token);
            });
}

} // namespace venbrook

#include "desktop_notifications.moc"
