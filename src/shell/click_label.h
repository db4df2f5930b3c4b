#pragma once
// A label that a person presses: with the mouse as a click, and, when it acts
// as a button, from the keyboard (it takes Tab focus; Space, Return and Enter
// press it) and from a screen reader (a push button with a Press action). Every
// window makes its buttons with this one class.

#include <QLabel>

namespace venbrook {

class ClickLabel : public QLabel
{
    Q_OBJECT
public:
    // What the label is to the keyboard and to assistive technology.
    enum class Kind {
        Caption,    // text to read: a title strip, a caption, a shown value
        Button,     // pressed like a push button
        StatusLine, // the hint line, a status bar
    };

    explicit ClickLabel(QWidget *parent = nullptr, Kind kind = Kind::Caption);

    Kind kind() const { return m_kind; }

    // Presses the button as a key does: clicked() with pressedByKeys() true.
    // A disabled label is not pressed.
    void press();
    // True while clicked() is emitted for a key or a screen reader's press,
    // so a handler can answer at the label rather than at the mouse pointer.
    bool pressedByKeys() const { return m_pressedByKeys; }

    // The key that presses it from anywhere in its window ("Alt+Q"), for a
    // screen reader to tell; the window makes the shortcut itself.
    void setShortcutText(const QString &keys) { m_shortcutText = keys; }
    QString shortcutText() const { return m_shortcutText; }

signals:
    // A press and release of the left button over the label, or a press from
    // the keyboard or a screen reader.
    void clicked();
    void doubleClicked();
    // A press of any mouse button, the second press of a double click
    // included; pos is in the label's coordinates.
    void mouseDown(Qt::MouseButton button, QPointF pos);
    void mouseMoved();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Kind m_kind;
    bool m_leftPressed = false;
    bool m_pressedByKeys = false;
    // The focus came by the keyboard: only then is it marked, so a mouse user
    // sees the labels exactly as they always were.
    bool m_focusMark = false;
    QString m_shortcutText;
};

} // namespace venbrook
