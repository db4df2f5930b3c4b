/*
 * Extends the accessible application root so that visible popup menus, which are top-level
 * widgets, appear as extra children after the windows Qt already lists. Children are numbered
 * windows first, then open menus in the order topLevelWidgets gives them. The menu list is rebuilt
 * on every call, so an index holds only while the set of open menus stays the same. A factory,
 * installed once, hands out this root for the application object only.
 */
#include "shell/accessible_popups.h"

#include <QAccessibleObject>
#include <QApplication>
#include <QMenu>

namespace venbrook {

namespace {

class ApplicationWithPopups : public QAccessibleApplication
{
public:
    int childCount() const override
    {
        return QAccessibleApplication::childCount() + int(openMenus().size());
    }

    QAccessibleInterface *child(int index) const override
    {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        const QList<QMenu *> menus = openMenus();
        index -= windows;
        // An index past the last open menu names no child.
        return index < menus.size() ? QAccessible::queryAccessibleInterface(menus[index])
                                    : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (const int window = QAccessibleApplication::indexOfChild(child); window >= 0)
            return window;
        const qsizetype menu =
            child ? openMenus().indexOf(qobject_cast<QMenu *>(child->object())) : -1;
        // Example: with 2 windows, the second open menu (menu 1) is child 3.
        return menu < 0 ? -1 : QAccessibleApplication::childCount() + int(menu);
    }

private:
    static QList<QMenu *> openMenus()
    {
        QList<QMenu *> menus;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *menu = qobject_cast<QMenu *>(window); menu && menu->isVisible())
                menus << menu;
        return menus;
    }
};

QAccessibleInterface *applicationWithPopups(const QString &, QObject *object)
{
    return object && object == QCoreApplication::instance() ? new ApplicationWithPopups
                                                            : nullptr;
}

} // namespace

void listPopupMenusForScreenReaders()
{
    // The function-local static runs the lambda once, so repeated calls install the factory only
    // once.
    static const bool installed = [] {
        QAccessible::installFactory(applicationWithPopups);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace venbrook
