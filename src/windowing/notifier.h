#pragma once
// Tells the user something while they look elsewhere: through the desktop's
// notification service where the program was built with D-Bus and a service
// answers, else as a message of the tray icon, else nowhere, which the caller
// hears and makes up for in its own windows.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace venbrook {

class DesktopNotifications;
class Minimizer;

class Notifier : public QObject
{
    Q_OBJECT
public:
    enum class Via { Desktop, Tray, Nowhere };
    Q_ENUM(Via)

    struct Action
    {
        QString key;
        QString label;
    };

    // tray: the minimizer whose tray icon carries a message when no service does.
    explicit Notifier(Minimizer *tray, QObject *parent = nullptr);
    ~Notifier() override;

    // Shows summary and body, both plain text, with actions where the
    // desktop's service offers them; a click on the tray's message counts as
    // the first action. token comes back with where it went and with an action.
    void notify(quint64 token, const QString &summary, const QString &body,
                const QList<Action> &actions);

signals:
    void delivered(quint64 token, venbrook::Notifier::Via via);
    void actionInvoked(quint64 token, const QString &key);

private:
    struct Pending
    {
        QString summary;
        QString body;
        QString firstAction;
    };
    void toTray(quint64 token, const Pending &pending);

    QPointer<Minimizer> m_tray;
    DesktopNotifications *m_desktop = nullptr;
    // What the desktop's service has not yet taken or refused.
    QHash<quint64, Pending> m_pending;
    // The tray's message: a click on it is its first action.
    quint64 m_trayToken = 0;
    QString m_trayAction;
};

} // namespace venbrook
