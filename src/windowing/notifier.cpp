/*
 * Delivers a notification by the first way that works: the desktop's notification service when
 * built with D-Bus, then a tray message, else nowhere, and reports which through delivered().
 * m_pending holds each request until the desktop shows or fails it, so a failure can be retried in
 * the tray.
 */
#include "windowing/notifier.h"

#include "windowing/minimizer.h"

#ifdef VENBROOK_HAVE_DBUS
#include "windowing/desktop_notifications.h"
#endif

namespace venbrook {

Notifier::Notifier(Minimizer *tray, QObject *parent) : QObject(parent), m_tray(tray)
{
#ifdef VENBROOK_HAVE_DBUS
    m_desktop = new DesktopNotifications(this);
    connect(m_desktop, &DesktopNotifications::shown, this, [this](quint64 token) {
        m_pending.remove(token);
        emit delivered(token, Via::Desktop);
    });
    connect(m_desktop, &DesktopNotifications::failed, this, [this](quint64 token) {
        // Only a token still pending falls back; the Pending is copied before erase invalidates
        // the iterator.
        if (const auto pending = m_pending.constFind(token); pending != m_pending.cend()) {
            const Pending what = *pending;
            m_pending.erase(pending);
            toTray(token, what);
        }
    });
    connect(m_desktop, &DesktopNotifications::actionInvoked, this, &Notifier::actionInvoked);
#endif
    if (m_tray) {
        connect(m_tray, &Minimizer::messageClicked, this, [this] {
            // A tray message has one click, answered with the first action of the last message
            // shown there.
            if (m_trayToken != 0 && !m_trayAction.isEmpty())
                emit actionInvoked(m_trayToken, m_trayAction);
        });
    }
}

Notifier::~Notifier() = default;

void Notifier::notify(quint64 token, const QString &summary, const QString &body,
                      const QList<Action> &actions)
{
    Pending pending{summary, body, actions.isEmpty() ? QString() : actions.front().key};
#ifdef VENBROOK_HAVE_DBUS
    // The service takes keys and labels interleaved: {open, Open} becomes [open, Open].
    QStringList keysAndLabels;
    for (const Action &action : actions)
        keysAndLabels << action.key << action.label;
    m_pending.insert(token, pending);
    m_desktop->show({token, summary, body, keysAndLabels});
#else
    toTray(token, pending);
#endif
}

void Notifier::toTray(quint64 token, const Pending &pending)
{
    if (m_tray && m_tray->showMessage(pending.summary, pending.body)) {
        m_trayToken = token;
        m_trayAction = pending.firstAction;
        emit delivered(token, Via::Tray);
        return;
    }
    emit delivered(token, Via::Nowhere);
}

} // namespace venbrook
