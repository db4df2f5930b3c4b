#pragma once
// Minimizing windows that have no taskbar button, so that none is ever lost.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace venbrook {

class Minimizer : public QObject
{
    Q_OBJECT
public:
    explicit Minimizer(QObject *parent = nullptr);

    void minimize(QWidget *window);
    void restore(QWidget *window);
    void restoreAll();
    // A window that is being destroyed.
    void forget(QWidget *window);

    QList<QWidget *> minimizedWindows() const;

private:
    std::vector<QPointer<QWidget>> m_minimized;
};

} // namespace venbrook
