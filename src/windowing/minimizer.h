#pragma once
// Minimizing windows that have no taskbar button, so that none is ever lost.
// Where the desktop has a system tray, a tray icon lists the minimized windows
// (its menu restores one, a click on it restores all). Where there is none, a
// minimized window gets a taskbar entry until it is restored.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace venbrook {

class Minimizer : public QObject
{
    Q_OBJECT
public:
    // Auto asks the desktop at each minimize whether it has a tray.
    enum class Mode { Auto, Tray, Taskbar };

    explicit Minimizer(QObject *parent = nullptr, Mode mode = Mode::Auto);
    ~Minimizer() override;

    Mode mode() const { return m_mode; }
    // Takes effect at the next minimize.
    void setMode(Mode mode) { m_mode = mode; }

    void minimize(QWidget *window);
    void restore(QWidget *window);
    void restoreAll();
    // A window that is being destroyed.
    void forget(QWidget *window);

    QList<QWidget *> minimizedWindows() const;

    // Shows a message from the tray icon, which stays in the tray until the
    // message or the icon is clicked. False, showing nothing, where the
    // desktop has no tray.
    bool showMessage(const QString &title, const QString &body);
    bool messageWaiting() const { return m_messageWaiting; }

    // Items the tray menu offers below the minimized windows, such as the
    // music player's controls, for as long as each exists. The menu does not
    // take them over.
    void setMenuExtras(const QList<QAction *> &actions);

    // The tray icon and its menu; null until a window is minimized to the tray.
    QSystemTrayIcon *trayIcon() const { return m_tray; }
    QMenu *trayMenu() const { return m_menu.get(); }

    // The text that names window in the tray menu: its kCaptionProperty when
    // it has one (a window frame sets its title strip's caption there), else
    // its window title.
    static constexpr const char *kCaptionProperty = "venbrookMenuCaption";
    static QString menuCaption(const QWidget *window);

signals:
    void minimizedChanged();
    // The message last shown was clicked.
    void messageClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry
    {
        QPointer<QWidget> window;
        bool taskbarEntry; // lost its tool-window type while minimized
    };

    bool trayWanted() const;
    void ensureTray();
    void rebuildMenu();
    // The list of minimized windows changed: the tray follows, listeners hear.
    void listChanged();
    void updateTray();
    // Takes window off the list; returns whether it was on it and how.
    bool take(QWidget *window, bool *taskbarEntry);
    // Gives a window that had a taskbar entry its tool-window type back.
    static void dropTaskbarEntry(QWidget *window);
    static void bringBack(QWidget *window);

    Mode m_mode;
    std::vector<Entry> m_minimized;
    QList<QPointer<QAction>> m_extras;
    QSystemTrayIcon *m_tray = nullptr;
    std::unique_ptr<QMenu> m_menu;
    bool m_messageWaiting = false;
};

} // namespace venbrook
