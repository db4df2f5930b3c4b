#pragma once
// The desktop's notification service, org.freedesktop.Notifications on the
// session bus. Every call is asynchronous, so a service that hangs never holds
// up the windows; one that does not answer within a few seconds counts as none.

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>

namespace venbrook {

class NotificationsProxy;

class DesktopNotifications : public QObject
{
    Q_OBJECT
public:
    // How long the service has to answer.
    static constexpr int kAnswerMs = 5000;

    struct Request
    {
        quint64 token = 0;   // comes back with the outcome and with an action
        QString summary;     // plain text
        QString body;        // plain text
        QStringList actions; // pairs of an action's key and its label
    };

    explicit DesktopNotifications(QObject *parent = nullptr);
    ~DesktopNotifications() override;

    // Asks the service to show request; shown() or failed() tells what became of it.
    void show(const Request &request);

signals:
    void shown(quint64 token);
    // No service took it: there is no session bus, no service, or no answer.
    void failed(quint64 token);
    void actionInvoked(quint64 token, const QString &key);

private:
    bool connectToService();
    void askCapabilities();
    void capabilitiesKnown(const QStringList &capabilities);
    void send(const Request &request);
    void failAllWaiting();

    std::unique_ptr<NotificationsProxy> m_proxy;
    enum class Capabilities { Unknown, Asking, Known };
    Capabilities m_capabilities = Capabilities::Unknown;
    bool m_actions = false;
    bool m_bodyMarkup = false;
    // Requests made while the service's capabilities are still being asked.
    QList<Request> m_waiting;
    // The service's notification ids and the tokens they were shown for.
    QHash<uint, quint64> m_tokens;
};

} // namespace venbrook
