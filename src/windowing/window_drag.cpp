#include "windowing/window_drag.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace venbrook {

namespace {

// Follows the pointer until the button goes up. Moving the window ourselves is
// exact on every drag; the window manager's own move loses the first drag and
// the next click on some desktops.
class DragSession : public QObject
{
public:
    DragSession(QWidget *window, QPointF grabPoint, std::function<void()> ended)
        : m_window(window), m_grab(grabPoint), m_ended(std::move(ended))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        Q_UNUSED(watched);
        switch (event->type()) {
        case QEvent::MouseMove: {
            auto *me = static_cast<QMouseEvent *>(event);
            if (!m_window || me->buttons() == Qt::NoButton) {
                finish();
                return false;
            }
            m_window->move((me->globalPosition() - m_grab).toPoint());
            return false;
        }
        case QEvent::MouseButtonRelease: {
            auto *me = static_cast<QMouseEvent *>(event);
            if (me->buttons() == Qt::NoButton)
                finish();
            return false;
        }
        default:
            return false;
        }
    }

private:
    void finish()
    {
        qApp->removeEventFilter(this);
        deleteLater();
        if (m_window && m_ended)
            m_ended();
    }

    QPointer<QWidget> m_window;
    QPointF m_grab;
    std::function<void()> m_ended;
};

QPointer<DragSession> g_activeDrag;

} // namespace

void dragWindow(QWidget *window, QPointF grabPoint, std::function<void()> ended)
{
    if (!window)
        return;
    if (g_activeDrag) {
        qApp->removeEventFilter(g_activeDrag);
        g_activeDrag->deleteLater();
    }
    g_activeDrag = new DragSession(window, grabPoint, std::move(ended));
}

} // namespace venbrook
