#include "shell/click_label.h"

#include <QMouseEvent>

namespace venbrook {

ClickLabel::ClickLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::NoFocus);
}

void ClickLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_leftPressed = true;
    event->accept();
    emit mouseDown(event->button(), event->position());
}

void ClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    const bool wasPressed = m_leftPressed && event->button() == Qt::LeftButton;
    if (event->button() == Qt::LeftButton)
        m_leftPressed = false;
    if (wasPressed && rect().contains(event->position().toPoint()))
        emit clicked();
}

void ClickLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    // Still a press: a title strip pressed twice in quick succession drags on
    // the second press too. It is not a second click.
    emit mouseDown(event->button(), event->position());
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

void ClickLabel::mouseMoveEvent(QMouseEvent *event)
{
    emit mouseMoved();
    // Only labels that show a hint track the mouse; let the rest fall through
    // to the window, which decides by what lies under the pointer.
    event->setAccepted(hasMouseTracking() || event->buttons() != Qt::NoButton);
}

} // namespace venbrook
