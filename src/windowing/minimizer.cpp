/*
 * Keeps a list of minimized windows and gives each a way to be found again: the tray icon's menu,
 * or a taskbar entry made by turning a tool window into an ordinary one. minimize() lists the
 * window and watches its state changes; restore(), a tray menu item, a tray click or a restore by
 * other means takes it off the list. Every change to the list goes through listChanged(), which
 * rebuilds the menu, shows or hides the icon and emits minimizedChanged. Whether a window goes to
 * the tray is decided at each minimize.
 */
#include "windowing/minimizer.h"

#include "windowing/menu_text.h"
#include "windowing/program_icon.h"

#include <QEvent>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QVariant>
#include <QWindow>

namespace venbrook {

namespace {

Qt::WindowFlags withType(Qt::WindowFlags flags, Qt::WindowType type)
{
    // Swaps only the window type and keeps the hints: Tool with WindowStaysOnTopHint becomes
    // Window with the same hint.
    return (flags & ~Qt::WindowType_Mask) | type;
}

} // namespace

Minimizer::Minimizer(QObject *parent, Mode mode) : QObject(parent), m_mode(mode) {}

Minimizer::~Minimizer()
{
    // The tray icon, a child, would outlive m_menu (members die before
    // children) while still holding it as its context menu: it goes first.
    delete m_tray;
    m_tray = nullptr;
}

QString Minimizer::menuCaption(const QWidget *window)
{
    const QVariant caption = window->property(kCaptionProperty);
    return caption.isValid() ? caption.toString() : window->windowTitle();
}

bool Minimizer::trayWanted() const
{
    switch (m_mode) {
    case Mode::Tray:
        return true;
    case Mode::Taskbar:
        return false;
    case Mode::Auto:
        break;
    }
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void Minimizer::minimize(QWidget *window)
{
    if (!window)
        return;
    bool wasTaskbarEntry = false;
    // A window minimized twice is taken off first so it is listed once; its earlier taskbar flag
    // is discarded and decided anew.
    take(window, &wasTaskbarEntry);
    const bool taskbar = !trayWanted();
    m_minimized.push_back({window, taskbar});
    // Removed before installing so the filter is on the window just once.
    window->removeEventFilter(this);
    window->installEventFilter(this);

    if (taskbar && window->windowType() == Qt::Tool) {
        // A tool window has no taskbar button, so a minimized one could not be
        // found again: make it an ordinary window until it is restored. This
        // hides it; the position stays.
        window->setWindowFlags(withType(window->windowFlags(), Qt::Window));
    }
    window->showMinimized();
    // The icon is made only when a window actually goes to the tray.
    if (!taskbar)
        ensureTray();
    listChanged();
}

void Minimizer::restore(QWidget *window)
{
    if (!window)
        return;
    bool taskbarEntry = false;
    take(window, &taskbarEntry);
    window->showNormal();
    if (taskbarEntry)
        dropTaskbarEntry(window);
    bringBack(window);
    listChanged();
}

void Minimizer::restoreAll()
{
    // minimizedWindows() returns its own list, so restore() can change m_minimized during the
    // loop.
    const QList<QWidget *> windows = minimizedWindows();
    for (QWidget *w : windows)
        restore(w);
}

void Minimizer::forget(QWidget *window)
{
    bool taskbarEntry = false;
    // A window that was never listed, or was already taken off, leaves the list and its listeners
    // untouched.
    if (!take(window, &taskbarEntry))
        return;
    window->removeEventFilter(this);
    listChanged();
}

QList<QWidget *> Minimizer::minimizedWindows() const
{
    QList<QWidget *> out;
    // Leaves out windows already destroyed and listed windows that are hidden.
    for (const Entry &e : m_minimized)
        if (e.window && e.window->isVisible())
            out.append(e.window.data());
    return out;
}

bool Minimizer::take(QWidget *window, bool *taskbarEntry)
{
    bool found = false;
    // Also drops every entry whose window is gone, but reports only the live match: with [A,
    // destroyed, B], take(B) leaves [A] and returns true.
    std::erase_if(m_minimized, [&](const Entry &e) {
        if (e.window && e.window != window)
            return false;
        if (e.window) {
            found = true;
            *taskbarEntry = e.taskbarEntry;
        }
        return true;
    });
    return found;
}

void Minimizer::dropTaskbarEntry(QWidget *window)
{
    // Only an ordinary window is turned into a tool window.
    if (window->windowType() != Qt::Window)
        return;
    const Qt::WindowFlags tool = withType(window->windowFlags(), Qt::Tool);
    QWindow *handle = window->windowHandle();
    if (handle && window->isVisible()) {
        // In place: hiding and showing the window again while the window
        // manager is still bringing it back can leave it minimized.
        window->overrideWindowFlags(tool);
        handle->setFlags(tool);
    } else {
        window->setWindowFlags(tool);
    }
}

void Minimizer::bringBack(QWidget *window)
{
    window->raise();
    window->activateWindow();
}

bool Minimizer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::WindowStateChange || !watched->isWidgetType())
        return false;
    auto *window = static_cast<QWidget *>(watched);
    // Still minimized: the entry stays.
    if (window->windowState() & Qt::WindowMinimized)
        return false;
    // Restored by other means: the window manager, a taskbar, or a window
    // that showed it again.
    bool taskbarEntry = false;
    if (!take(window, &taskbarEntry))
        return false;
    window->removeEventFilter(this);
    if (taskbarEntry) {
        // Not while Qt is still handling the state change.
        QMetaObject::invokeMethod(
            this,
            [this, w = QPointer<QWidget>(window)] {
                // By then the window may be gone or listed again; either way it keeps its type.
                if (w && !minimizedWindows().contains(w.data()))
                    dropTaskbarEntry(w);
            },
            Qt::QueuedConnection);
    }
    listChanged();
    // The window still receives its state change.
    return false;
}

void Minimizer::ensureTray()
{
    if (m_tray)
        return;
    // The menu has no parent: the unique_ptr owns it, and the destructor deletes the icon first.
    m_menu = std::make_unique<QMenu>();
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    m_tray = new QSystemTrayIcon(programIcon(), this);
    m_tray->setObjectName(QStringLiteral("trayIcon"));
    m_tray->setToolTip(QStringLiteral("Venbrook"));
    m_tray->setContextMenu(m_menu.get());
    connect(m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // A single or double click restores every window and clears a waiting message; a
                // context click opens the menu instead.
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
                    m_messageWaiting = false;
                    restoreAll();
                    updateTray();
                }
            });
    connect(m_tray, &QSystemTrayIcon::messageClicked, this, [this] {
        m_messageWaiting = false;
        updateTray();
        emit messageClicked();
    });
}

bool Minimizer::showMessage(const QString &title, const QString &body)
{
    if (!trayWanted())
        return false;
    ensureTray();
    // Keeps the icon visible for the message even when no window is in the tray.
    m_messageWaiting = true;
    updateTray();
    m_tray->showMessage(title, body, programIcon());
    return true;
}

void Minimizer::rebuildMenu()
{
    if (!m_menu)
        return;
    // An item may be the one being triggered right now: delete it later.
    const QList<QAction *> old = m_menu->actions();
    // Extras are only taken out of the menu, never deleted here.
    for (QAction *a : old) {
        m_menu->removeAction(a);
        if (!m_extras.contains(a))
            a->deleteLater();
    }
    const QList<QWidget *> windows = minimizedWindows();
    for (QWidget *w : windows) {
        QAction *item = m_menu->addAction(menuText(menuCaption(w)));
        connect(item, &QAction::triggered, this, [this, p = QPointer<QWidget>(w)] {
            if (p)
                restore(p);
        });
    }
    // Extras destroyed since are null QPointers now and dropped.
    m_extras.removeAll(nullptr);
    if (!m_extras.isEmpty())
        m_menu->addSeparator();
    for (QAction *extra : std::as_const(m_extras))
        m_menu->addAction(extra);
}

void Minimizer::setMenuExtras(const QList<QAction *> &actions)
{
    m_extras.clear();
    for (QAction *a : actions)
        m_extras.append(a);
    // Without a menu yet this does nothing; the extras are added when the tray is next updated.
    rebuildMenu();
}

void Minimizer::listChanged()
{
    updateTray();
    emit minimizedChanged();
}

void Minimizer::updateTray()
{
    if (!m_tray)
        return;
    rebuildMenu();
    bool inTray = false;
    for (const Entry &e : m_minimized)
        inTray = inTray || (e.window && e.window->isVisible() && !e.taskbarEntry);
    // Windows listed in taskbar mode do not keep the icon up; a waiting message does.
    m_tray->setVisible(inTray || m_messageWaiting);
}

} // namespace venbrook
