#pragma once
// A label that acts as a push button: reacts to clicks, takes no focus, has no pressed look.

#include <QLabel>

namespace venbrook {

class ClickLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ClickLabel(QWidget *parent = nullptr);

signals:
    // A press and release of the left button over the label.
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

private:
    bool m_leftPressed = false;
};

} // namespace venbrook
