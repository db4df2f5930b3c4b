/*
 * Keeps a list of the windows it minimized, held through QPointer so that destroyed ones read as
 * null, so that they can be restored one at a time or all together.
 */
#include "shell/minimizer.h"

namespace venbrook {

Minimizer::Minimizer(QObject *parent) : QObject(parent) {}

void Minimizer::minimize(QWidget *window)
{
    if (!window)
        return;
    // Removing the window first means it is listed only once, however often it is minimized;
    // forget also drops the entries of destroyed windows.
    forget(window);
    m_minimized.emplace_back(window);
    window->showMinimized();
}

void Minimizer::restore(QWidget *window)
{
    if (!window)
        return;
    forget(window);
    window->showNormal();
    window->raise();
}

void Minimizer::restoreAll()
{
    // A copy, because restore removes entries from the list while this loop walks it.
    const QList<QWidget *> windows = minimizedWindows();
    for (QWidget *w : windows)
        restore(w);
}

void Minimizer::forget(QWidget *window)
{
    std::erase_if(m_minimized, [window](const QPointer<QWidget> &p) { return !p || p == window; });
}

QList<QWidget *> Minimizer::minimizedWindows() const
{
    QList<QWidget *> out;
    for (const auto &p : m_minimized)
        if (p)
            out.append(p.data());
    return out;
}

} // namespace venbrook
