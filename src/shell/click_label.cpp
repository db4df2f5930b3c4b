#include "shell/click_label.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace venbrook {

namespace {

// What a screen reader gets from a label that is a button or the hint line;
// a caption is left to Qt, which reads it as static text.
class LabelAccessible : public QAccessibleWidget
{
public:
    explicit LabelAccessible(ClickLabel *label)
        : QAccessibleWidget(label, label->kind() == ClickLabel::Kind::Button
                                       ? QAccessible::PushButton
                                       : QAccessible::StatusBar)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return widget()->accessibleName().isEmpty() ? label()->text()
                                                        : widget()->accessibleName();
        case QAccessible::Description:
            return widget()->accessibleDescription();
        case QAccessible::Accelerator:
            return label()->shortcutText();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QStringList actionNames() const override
    {
        if (!isButton() || !widget()->isEnabled())
            return QAccessibleWidget::actionNames();
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action != pressAction() || !isButton()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // Once the call has returned, as a push button does, so the screen
        // reader never waits on what the press opens.
        ClickLabel *target = label();
        QMetaObject::invokeMethod(
            target, [target] { target->press(); }, Qt::QueuedConnection);
    }

    QStringList keyBindingsForAction(const QString &action) const override
    {
        if (action == pressAction() && !label()->shortcutText().isEmpty())
            return {label()->shortcutText()};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

private:
    ClickLabel *label() const { return static_cast<ClickLabel *>(widget()); }
    bool isButton() const { return label()->kind() == ClickLabel::Kind::Button; }
};

QAccessibleInterface *accessibleLabel(const QString &className, QObject *object)
{
    if (className != QLatin1StringView(ClickLabel::staticMetaObject.className()))
        return nullptr;
    auto *label = qobject_cast<ClickLabel *>(object);
    if (!label || label->kind() == ClickLabel::Kind::Caption)
        return nullptr;
    return new LabelAccessible(label);
}

} // namespace

ClickLabel::ClickLabel(QWidget *parent, Kind kind) : QLabel(parent), m_kind(kind)
{
    static const bool accessible = [] {
        QAccessible::installFactory(accessibleLabel);
        return true;
    }();
    Q_UNUSED(accessible);
    setTextFormat(Qt::PlainText);
    // Tab reaches a button; a click gives it no focus, as it gave none before.
    setFocusPolicy(kind == Kind::Button ? Qt::TabFocus : Qt::NoFocus);
}

void ClickLabel::press()
{
    if (!isEnabled())
        return;
    const QPointer<ClickLabel> self(this);
    m_pressedByKeys = true;
    emit clicked();
    if (self)
        m_pressedByKeys = false;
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

void ClickLabel::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // With Ctrl, Alt or Shift the key means something else.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (m_kind != Kind::Button || !plain ||
        (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter)) {
        QLabel::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!m_focusMark) {
        m_focusMark = true;
        update();
    }
    // A held key presses once, as a held mouse button does.
    if (!event->isAutoRepeat())
        press();
}

void ClickLabel::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
        reason == Qt::ShortcutFocusReason)
        m_focusMark = true;
    QLabel::focusInEvent(event);
    update();
}

void ClickLabel::focusOutEvent(QFocusEvent *event)
{
    // A menu or another window has the focus for a while; the mark comes back
    // with it. Anything else takes the focus away for good.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
        m_focusMark = false;
    QLabel::focusOutEvent(event);
    update();
}

void ClickLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!m_focusMark || !hasFocus())
        return;
    // A dotted frame inside the border, in the label's text colour, which
    // every skin already keeps readable.
    QPainter painter(this);
    painter.setPen(QPen(palette().color(foregroundRole()), 1, Qt::DotLine));
    painter.drawRect(rect().adjusted(2, 2, -3, -3));
}

} // namespace venbrook
