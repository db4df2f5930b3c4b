// What a screen reader gets from every window, read through Qt's accessibility
// interfaces, which the desktop's bridge (AT-SPI) passes on as they are:
// windows with names and a window role, label-buttons as push buttons with a
// name, a hint and a Press action that does what a click does, named boxes and
// lists, the hint lines as status bars, and nothing hidden shown.

#include "every_window.h"
#include "lists/folder_list.h"
#include "mainbar/menu_holder.h"
#include "press_cases.h"
#include "settings/paths.h"
#include "shell/accessible_popups.h"
#include "shell/messages.h"
#include "support/controls.h"
#include "support/test_support.h"

#include <QAccessible>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

using namespace venbrook;
using namespace venbrook::test;

namespace {

QAccessibleInterface *accessible(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

QString nameOf(QObject *object)
{
    return accessible(object)->text(QAccessible::Name);
}

QString descriptionOf(QObject *object)
{
    return accessible(object)->text(QAccessible::Description);
}

// The caption that labels control, as a screen reader finds it: it then
// speaks the caption's name, not the control's own.
QAccessibleInterface *labelOf(QObject *control)
{
    const auto relations = accessible(control)->relations(QAccessible::Label);
    return relations.isEmpty() ? nullptr : relations.first().first;
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowsAndTheirControls_data();
    void windowsAndTheirControls();
    void pressActionDoesWhatAClickDoes_data();
    void pressActionDoesWhatAClickDoes();
    void folderRowsTellTheirDepth();
    void failureLinesDescribeTheControlThatFailed();
    void namesSayWhichCommandTheyName();
    void menusAreNamedMenus();

private:
    QStringList m_messages;
};

void TestAccessibility::initTestCase()
{
    // As the program does before its first window.
    listPopupMenusForScreenReaders();
}

void TestAccessibility::init()
{
    m_messages.clear();
    setMessageHookForTesting([this](const QString &text) { m_messages << text; });
}

void TestAccessibility::cleanup()
{
    setMessageHookForTesting({});
    settleAfterPress();
}

void TestAccessibility::windowsAndTheirControls_data()
{
    QTest::addColumn<int>("window");
    for (size_t i = 0; i < everyWindow().size(); ++i)
        QTest::newRow(everyWindow()[i].row) << int(i);
}

void TestAccessibility::windowsAndTheirControls()
{
    QFETCH(int, window);
    const WindowCase &w = everyWindow()[window];
    TempConfig config;
    WindowRegistry registry;
    registry.setHome<MainBar>();
    FramedWindow *form = w.open(registry);

    // The window: named by its title strip, there and in the window list.
    QAccessibleInterface *windowFace = accessible(form);
    QCOMPARE(windowFace->role(), QAccessible::Window);
    QCOMPARE(windowFace->text(QAccessible::Name), w.title);
    QCOMPARE(form->windowTitle(), w.title);

    // Its label-buttons: push buttons named by their captions, with their hints.
    QStringList buttons;
    for (const ButtonCase &b : w.buttons) {
        ClickLabel *control = label(form, b.control);
        QVERIFY2(control, b.control);
        QAccessibleInterface *face = accessible(control);
        QCOMPARE(face->role(), QAccessible::PushButton);
        QCOMPARE(face->text(QAccessible::Name), b.name);
        QCOMPARE(face->text(QAccessible::Description), b.description);
        QVERIFY(face->state().focusable);
        QVERIFY(face->actionInterface());
        QVERIFY(face->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        buttons << QString::fromLatin1(b.control);
    }

    // Its boxes and lists: named, by the caption beside them where there is
    // one, which then says the same.
    for (const NamedCase &n : w.named) {
        QWidget *control = form->findChild<QWidget *>(QLatin1StringView(n.control));
        QVERIFY2(control, n.control);
        QCOMPARE(nameOf(control), n.name);
        QAccessibleInterface *caption = labelOf(control);
        QCOMPARE(caption ? caption->object() : nullptr,
                 n.caption ? static_cast<QObject *>(label(form, n.caption)) : nullptr);
        if (caption)
            QCOMPARE(caption->text(QAccessible::Name), n.name);
    }

    if (w.statusLine) {
        ClickLabel *hints = label(form, w.statusLine);
        QCOMPARE(accessible(hints)->role(), QAccessible::StatusBar);
        QCOMPARE(nameOf(hints), FramedWindow::creditLine());
    }

    // What shows is what the table names: every push button, nothing that
    // takes the focus without a name. What is hidden is not shown.
    QStringList shownButtons;
    int hidden = 0;
    for (int i = 0; i < windowFace->childCount(); ++i) {
        QAccessibleInterface *child = windowFace->child(i);
        const QString control = child->object()->objectName();
        const auto *widget = qobject_cast<QWidget *>(child->object());
        if (widget && widget->isHidden()) {
            ++hidden;
            QVERIFY2(child->state().invisible, qPrintable(control));
            continue;
        }
        if (child->role() == QAccessible::PushButton)
            shownButtons << control;
        if (child->state().focusable)
            QVERIFY2(!child->text(QAccessible::Name).isEmpty(), qPrintable(control));
    }
    QVERIFY(hidden > 0); // every window has its scratch field
    buttons.sort();
    shownButtons.sort();
    QCOMPARE(shownButtons, buttons);
}

void TestAccessibility::pressActionDoesWhatAClickDoes_data()
{
    QTest::addColumn<int>("pressCase");
    for (size_t i = 0; i < pressCases().size(); ++i)
        QTest::newRow(pressCases()[i].row) << int(i);
}

void TestAccessibility::pressActionDoesWhatAClickDoes()
{
    QFETCH(int, pressCase);
    const PressCase &c = pressCases()[pressCase];
    const QString clicked = runPressCase(c, [](ClickLabel *button) { click(button); });
    const QString pressed = runPressCase(c, [](ClickLabel *button) {
        QAccessibleActionInterface *actions = accessible(button)->actionInterface();
        QVERIFY(actions);
        actions->doAction(QAccessibleActionInterface::pressAction());
    });
    QCOMPARE(pressed, clicked);
}

void TestAccessibility::folderRowsTellTheirDepth()
{
    QTemporaryDir tmp;
    const QString alpha = QDir::cleanPath(tmp.filePath(QStringLiteral("alpha")));
    QVERIFY(QDir().mkpath(alpha + QStringLiteral("/beta")));
    FolderList folders;
    folders.setPath(alpha);
    // The root is level 1, each folder below it one more.
    const int alphaLevel = int(alpha.count(u'/')) + 1;
#ifdef Q_OS_WIN
    const QString root = alpha.left(3); // the drive, "C:/"
#else
    const QString root = QStringLiteral("/");
#endif
    const QString rootShown = QDir::toNativeSeparators(root);
    const QList<std::pair<QString, QString>> rows{
        {root, rootShown + QStringLiteral(", level 1")},
        {alpha, QStringLiteral("alpha, level %1").arg(alphaLevel)},
        {alpha + QStringLiteral("/beta"), QStringLiteral("beta, level %1").arg(alphaLevel + 1)},
    };
    QAccessibleTableInterface *table = accessible(&folders)->tableInterface();
    QVERIFY(table);
    for (const auto &[folder, spoken] : rows) {
        const int row = folders.rowOf(folder);
        QVERIFY2(row >= 0, qPrintable(folder));
        QCOMPARE(table->cellAt(row, 0)->text(QAccessible::Name), spoken);
        // What the eye sees stays indented.
        QVERIFY(folders.item(row)->text().endsWith(folder == root ? rootShown
                                                                  : QDir(folder).dirName()));
    }
}

void TestAccessibility::failureLinesDescribeTheControlThatFailed()
{
    TempConfig config;
    QVERIFY(config.writeSettings("[QS]\r\nQS1=/no/such/program\r\n"));
    WindowRegistry registry;
    registry.setHome<MainBar>();

    // The bar: a quick-start program that cannot start.
    MainBar *bar = registry.show<MainBar>();
    ClickLabel *quickStart = label(bar, MainBar::kQuickStart);
    const QString hint = descriptionOf(quickStart);
    registry.get<MenuHolder>()->launchSlot(1);
    QCOMPARE(label(bar, MainBar::kHintLine)->text(),
             QStringLiteral("Could not start: /no/such/program"));
    QCOMPARE(descriptionOf(quickStart), QStringLiteral("Could not start: /no/such/program"));
    // Opening the menu again starts afresh.
    bar->popUpQuickStart();
    QCOMPARE(descriptionOf(quickStart), hint);
    settleAfterPress();

    // The player: nothing to play, and no folder chosen to play from.
    MusicPlayerWindow *player = registry.show<MusicPlayerWindow>();
    ClickLabel *play = label(player, MusicPlayerWindow::kPlay);
    QWidget *files = player->findChild<QWidget *>(QLatin1StringView(MusicPlayerWindow::kFiles));
    click(play);
    QVERIFY2(descriptionOf(play).startsWith(QStringLiteral("No music folder yet")),
             qPrintable(descriptionOf(play)));
    QCOMPARE(descriptionOf(files), descriptionOf(play));
    // Choosing another file puts the failure away.
    player->choose(QStringLiteral("other.wav"));
    QCOMPARE(descriptionOf(play), QString());
    QCOMPARE(descriptionOf(files), QString());
}

void TestAccessibility::namesSayWhichCommandTheyName()
{
    TempConfig config;
    QVERIFY(config.writeSettings("[QS]\r\nQS1=xterm -title 'Hello there'\r\n"
                                 "QS2=\"/opt/my tools/run\" -v\r\nQS3=gimp\r\n"));
    WindowRegistry registry;
    registry.setHome<MainBar>();
    // A command typed and not saved yet is the one the name goes with.
    QuickStartSetupWindow *setup = registry.show<QuickStartSetupWindow>();
    setup->commandBox(3)->setText(QStringLiteral("/usr/bin/inkscape --new"));
    setup->setNames();
    auto *names = registry.find<QuickStartNamesWindow>();
    QVERIFY(names);
    const QStringList expected{"Name for command 1 (xterm)", "Name for command 2 (run)",
                               "Name for command 3 (inkscape)", "Name for command 4"};
    const char *boxes[] = {"Text1", "Text2", "Text3", "Text4"};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(nameOf(names->findChild<QLineEdit *>(QLatin1StringView(boxes[i]))), expected[i]);
}

void TestAccessibility::menusAreNamedMenus()
{
    TempConfig config;
    WindowRegistry registry;
    registry.setHome<MainBar>();
    MainBar *bar = registry.show<MainBar>();
    MenuHolder *holder = registry.find<MenuHolder>();
    QAccessibleInterface *program = accessible(qApp);
    for (const auto &[menu, button, name] :
         {std::tuple{holder->quickStartMenu(), MainBar::kQuickStart, QStringLiteral("Quick Start")},
          std::tuple{holder->optionMenu(), MainBar::kOptions, QStringLiteral("Options")}}) {
        QAccessibleInterface *face = accessible(menu);
        QCOMPARE(face->role(), QAccessible::PopupMenu);
        QCOMPARE(face->text(QAccessible::Name), name);
        // Open, it is among the program's windows, where a screen reader
        // looks for it; closed, it is not.
        QCOMPARE(program->indexOfChild(face), -1);
        label(bar, button)->press();
        QTRY_VERIFY(menu->isVisible());
        const int index = program->indexOfChild(face);
        QVERIFY(index >= 0);
        QCOMPARE(program->child(index), face);
        QCOMPARE(face->parent(), program);
        menu->close();
        QTRY_COMPARE(program->indexOfChild(face), -1);
    }
}

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
