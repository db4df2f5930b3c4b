// Every window from the keyboard alone: Tab walks each window's controls in
// reading order, Space, Return and Enter press a label-button as a click does,
// Return and Escape in the boxes do what their buttons do, and the main bar's
// menus open from keys at their labels.

#include "every_window.h"
#include "mainbar/menu_holder.h"
#include "press_cases.h"
#include "shell/messages.h"
#include "support/catch_up.h"
#include "support/controls.h"
#include "support/test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

using namespace venbrook;
using namespace venbrook::test;

namespace {

QString focusName()
{
    const QWidget *w = QApplication::focusWidget();
    return w ? w->objectName() : QStringLiteral("(none)");
}

// Shows a window and waits until it is the active one, as a window is that a
// person has just opened or switched to.
bool activate(QWidget *window)
{
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

enum class Way { Space, Return, Enter, HeldSpace };

void pressKey(ClickLabel *button, Way way)
{
    button->setFocus(Qt::TabFocusReason);
    switch (way) {
    case Way::Space:
        QTest::keyClick(button, Qt::Key_Space);
        break;
    case Way::Return:
        QTest::keyClick(button, Qt::Key_Return);
        break;
    case Way::Enter:
        QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
        break;
    case Way::HeldSpace: {
        // Held down, the key repeats; the repeats go where the window system
        // sends them: to a menu that opened, which holds the keyboard, else
        // to the button, which keeps the focus.
        const QPointer<ClickLabel> focus(button);
        const auto key = [&focus](bool press, bool repeat) {
            QWidget *popup = QApplication::activePopupWidget();
            QWidget *to = popup ? popup : focus.data();
            if (to)
                QTest::simulateEvent(to, press, Qt::Key_Space, {}, QStringLiteral(" "), repeat);
        };
        key(true, false);
        for (int i = 0; i < 3; ++i) {
            key(false, true);
            key(true, true);
        }
        key(false, false);
        break;
    }
    }
}

// A box and the key in it that does what a label-button of the same window does.
struct BoxKeyCase
{
    const char *row;
    int pressCase; // the button's case in pressCases()
    const char *box;
    Qt::Key key;
};

const std::vector<BoxKeyCase> &boxKeyCases()
{
    auto index = [](const char *row) {
        const auto &cases = pressCases();
        for (size_t i = 0; i < cases.size(); ++i)
            if (qstrcmp(cases[i].row, row) == 0)
                return int(i);
        return -1;
    };
    static const std::vector<BoxKeyCase> cases{
        {"Return in the description adds", index("add date Add"), AddDateWindow::kDescription,
         Qt::Key_Return},
        {"Enter in the description adds", index("add date Add"), AddDateWindow::kDescription,
         Qt::Key_Enter},
        {"Escape closes the add-date window", index("add date X"), AddDateWindow::kName,
         Qt::Key_Escape},
        {"Return in the delete box deletes", index("planner Delete"), PlannerWindow::kDeleteBox,
         Qt::Key_Return},
        {"Return in a command box saves", index("quick-start setup Save"), "Text2", Qt::Key_Return},
    };
    return cases;
}

QRect belowLeft(const QWidget *label)
{
    return QRect(label->mapToGlobal(QPoint(0, label->height())), QSize(1, 1));
}

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tabWalksReadingOrder_data();
    void tabWalksReadingOrder();
    void keysPressLikeAClick_data();
    void keysPressLikeAClick();
    void pressCasesShowTheirPress();
    void keysWithModifiersPressNothing();
    void closingTheWindowDoesWhatXDoes_data();
    void closingTheWindowDoesWhatXDoes();
    void escapeDoesWhatXDoes_data();
    void escapeDoesWhatXDoes();
    void keysInBoxesDoWhatTheirButtonsDo_data();
    void keysInBoxesDoWhatTheirButtonsDo();
    void barMenusOpenFromKeysAtTheirLabel_data();
    void barMenusOpenFromKeysAtTheirLabel();
    void barMenuFromTheMouseStaysAtThePointer();
    void focusMarkOnlyWhereTheKeyboardWent();
    void newsIsReadOnlyAndTabLeavesIt();
    void compactPlayerLeavesItsCutOffListOut();

private:
    QStringList m_messages;
};

void TestKeyboard::init()
{
    m_messages.clear();
    setMessageHookForTesting([this](const QString &text) { m_messages << text; });
}

void TestKeyboard::cleanup()
{
    setMessageHookForTesting({});
    settleAfterPress();
}

void TestKeyboard::tabWalksReadingOrder_data()
{
    QTest::addColumn<int>("window");
    for (size_t i = 0; i < everyWindow().size(); ++i)
        QTest::newRow(everyWindow()[i].row) << int(i);
}

void TestKeyboard::tabWalksReadingOrder()
{
    QFETCH(int, window);
    const WindowCase &w = everyWindow()[window];
    TempConfig config;
    WindowRegistry registry;
    registry.setHome<MainBar>();
    FramedWindow *form = w.open(registry);
    QVERIFY(activate(form));
    QCOMPARE(focusName(), w.tabOrder.first());

    QStringList walked{focusName()};
    for (qsizetype i = 0; i < w.tabOrder.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << focusName();
    }
    // Round the window and back to where it started.
    QCOMPARE(walked, w.tabOrder + QStringList{w.tabOrder.first()});

    // Shift+Tab walks the same way back: read from its end, the same list.
    QStringList back{focusName()};
    for (qsizetype i = 0; i < w.tabOrder.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        back.prepend(focusName());
    }
    QCOMPARE(back, walked);
}

void TestKeyboard::keysPressLikeAClick_data()
{
    QTest::addColumn<int>("pressCase");
    QTest::addColumn<int>("way");
    for (size_t i = 0; i < pressCases().size(); ++i) {
        const char *row = pressCases()[i].row;
        QTest::addRow("%s, Space", row) << int(i) << int(Way::Space);
        QTest::addRow("%s, Return", row) << int(i) << int(Way::Return);
        QTest::addRow("%s, Enter", row) << int(i) << int(Way::Enter);
        QTest::addRow("%s, Space held", row) << int(i) << int(Way::HeldSpace);
    }
}

void TestKeyboard::keysPressLikeAClick()
{
    QFETCH(int, pressCase);
    QFETCH(int, way);
    const PressCase &c = pressCases()[pressCase];
    const QString clicked = runPressCase(c, [](ClickLabel *button) { click(button); });
    const QString keyed =
        runPressCase(c, [way](ClickLabel *button) { pressKey(button, Way(way)); });
    QCOMPARE(keyed, clicked);
}

void TestKeyboard::pressCasesShowTheirPress()
{
    // A case whose effect reads the same without a press would prove nothing.
    for (const PressCase &c : pressCases()) {
        const QString clicked = runPressCase(c, [](ClickLabel *button) { click(button); });
        const QString untouched = runPressCase(c, [](ClickLabel *) {});
        QVERIFY2(clicked != untouched, c.row);
    }
}

void TestKeyboard::keysWithModifiersPressNothing()
{
    TempConfig config;
    WindowRegistry registry;
    ClickLabel *mini = label(registry.show<MusicPlayerWindow>(), MusicPlayerWindow::kMini);
    mini->setFocus(Qt::TabFocusReason);
    QSignalSpy pressed(mini, &ClickLabel::clicked);
    QTest::keyClick(mini, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(mini, Qt::Key_Space, Qt::AltModifier);
    QTest::keyClick(mini, Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier);
    QCOMPARE(pressed.count(), 0);
}

void TestKeyboard::escapeDoesWhatXDoes_data()
{
    QTest::addColumn<int>("window");
    for (size_t i = 0; i < everyWindow().size(); ++i)
        QTest::newRow(everyWindow()[i].row) << int(i);
}

void TestKeyboard::escapeDoesWhatXDoes()
{
    QFETCH(int, window);
    const WindowCase &w = everyWindow()[window];
    const bool isBar = qstrcmp(w.row, "main bar") == 0;
    // Opens the window, types into its first box where it has one (so a
    // window that asks about unsaved work asks), closes it one way, and says
    // which windows are left on screen and what was asked.
    const auto closeBy = [&](bool escape) {
        TempConfig config;
        QStringList asked;
        setQuestionHookForTesting([&asked](const QString &text) {
            asked << text;
            return UnsavedAnswer::Cancel;
        });
        QStringList shown;
        {
            WindowRegistry registry;
            registry.setHome<MainBar>();
            FramedWindow *form = w.open(registry);
            if (!activate(form))
                return QStringLiteral("not active");
            if (auto *box = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
                box->insert(QStringLiteral("typed"));
            if (escape) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            } else {
                for (const ButtonCase &b : w.buttons)
                    if (b.name == QStringLiteral("Close"))
                        click(label(form, b.control));
            }
            const QPointer<FramedWindow> closing(form);
            catchUp();
            for (int id = WindowRegistry::kFirstId; id <= WindowRegistry::kLastId; ++id)
                if (registry.isReachable(id))
                    shown << registry.window(id)->windowTitle();
            if (!closing || !closing->isVisible())
                shown << QStringLiteral("(it went)");
        }
        setQuestionHookForTesting({});
        settleAfterPress();
        return QStringLiteral("shown: %1; asked: %2").arg(shown.join(u','), asked.join(u','));
    };
    const QString escaped = closeBy(true);
    const QString closed = closeBy(false);
    if (isBar) {
        // The bar is the program: Escape in it closes nothing.
        QCOMPARE(escaped, QStringLiteral("shown: Venbrook; asked: "));
        QVERIFY(closed != escaped);
        return;
    }
    QCOMPARE(escaped, closed);
    // It did something: the window went, or a question about its work came.
    QVERIFY2(escaped.contains(QStringLiteral("(it went)")) ||
                 !escaped.endsWith(QStringLiteral("asked: ")),
             qPrintable(escaped));
}

void TestKeyboard::closingTheWindowDoesWhatXDoes_data()
{
    QTest::addColumn<int>("pressCase");
    for (size_t i = 0; i < pressCases().size(); ++i) {
        if (QByteArray(pressCases()[i].row).endsWith(" X"))
            QTest::newRow(pressCases()[i].row) << int(i);
    }
}

void TestKeyboard::closingTheWindowDoesWhatXDoes()
{
    // Alt+F4 asks the window to close, as the window manager's own close does.
    QFETCH(int, pressCase);
    const PressCase &c = pressCases()[pressCase];
    const QString clicked = runPressCase(c, [](ClickLabel *button) { click(button); });
    const QString closed = runPressCase(c, [](ClickLabel *button) { button->window()->close(); });
    QCOMPARE(closed, clicked);
}

void TestKeyboard::keysInBoxesDoWhatTheirButtonsDo_data()
{
    QTest::addColumn<int>("boxCase");
    for (size_t i = 0; i < boxKeyCases().size(); ++i)
        QTest::newRow(boxKeyCases()[i].row) << int(i);
}

void TestKeyboard::keysInBoxesDoWhatTheirButtonsDo()
{
    QFETCH(int, boxCase);
    const BoxKeyCase &k = boxKeyCases()[boxCase];
    QVERIFY(k.pressCase >= 0);
    const PressCase &c = pressCases()[k.pressCase];
    const QString clicked = runPressCase(c, [](ClickLabel *button) { click(button); });
    const QString keyed = runPressCase(c, [&k](ClickLabel *button) {
        QLineEdit *target = box(button->window(), k.box);
        QVERIFY(target);
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClick(target, k.key,
                        k.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    });
    QCOMPARE(keyed, clicked);
}

void TestKeyboard::barMenusOpenFromKeysAtTheirLabel_data()
{
    QTest::addColumn<QString>("focused"); // the label that has the focus
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("at"); // the label it opens under
    const auto qs = QString::fromLatin1(MainBar::kQuickStart);
    const auto opt = QString::fromLatin1(MainBar::kOptions);
    QTest::newRow("Space on Quick Start")
        << qs << int(Qt::Key_Space) << int(Qt::NoModifier) << "quick_start" << qs;
    QTest::newRow("Return on Options")
        << opt << int(Qt::Key_Return) << int(Qt::NoModifier) << "option" << opt;
    QTest::newRow("F10") << opt << int(Qt::Key_F10) << int(Qt::NoModifier) << "quick_start" << qs;
    QTest::newRow("Alt+Q") << opt << int(Qt::Key_Q) << int(Qt::AltModifier) << "quick_start" << qs;
    QTest::newRow("Alt+O") << qs << int(Qt::Key_O) << int(Qt::AltModifier) << "option" << opt;
    // The "-" label has no menu; the menu keys still reach the bar's menus from it.
    QTest::newRow("Alt+O from -") << QString::fromLatin1(MainBar::kMinimize) << int(Qt::Key_O)
                                  << int(Qt::AltModifier) << "option" << opt;
}

void TestKeyboard::barMenusOpenFromKeysAtTheirLabel()
{
    QFETCH(QString, focused);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, menu);
    QFETCH(QString, at);
    TempConfig config;
    WindowRegistry registry;
    registry.setHome<MainBar>();
    MainBar *bar = registry.show<MainBar>();
    QVERIFY(activate(bar));
    ClickLabel *start = label(bar, focused.toLatin1().constData());
    start->setFocus(Qt::TabFocusReason);
    QCursor::setPos(bar->mapToGlobal(QPoint(bar->width() - 2, bar->height() - 2)));

    QTest::keyClick(start, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(popup);
    QCOMPARE(popup->objectName(), menu);
    // Under its label, not at the pointer, with its first item chosen so it
    // is heard: a moment after the menu itself, so a screen reader says both
    // (the order it hears them in is checked on a real desktop).
    const ClickLabel *under = label(bar, at.toLatin1().constData());
    QCOMPARE(popup->geometry().topLeft(), belowLeft(under).topLeft());
    QCOMPARE(popup->activeAction(), nullptr);
    QTRY_COMPARE(popup->activeAction(), popup->actions().first());

    // Escape closes it; the focus is back on the bar's label.
    QTest::keyClick(popup, Qt::Key_Escape);
    QTRY_VERIFY(!popup->isVisible());
    QTRY_COMPARE(focusName(), at);

    // Keys typed at once, before the first item is chosen, count from it as
    // they always have: Down goes to the second item.
    QTest::keyClick(label(bar, at.toLatin1().constData()), Qt::Key(key),
                    Qt::KeyboardModifiers(modifiers));
    popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(popup);
    QCOMPARE(popup->activeAction(), nullptr);
    // Windows' style lets the keys rest on a disabled item too.
    const bool disabledToo =
        popup->style()->styleHint(QStyle::SH_Menu_AllowActiveAndDisabled, nullptr, popup);
    QList<QAction *> items;
    for (QAction *item : popup->actions())
        if (item->isVisible() && (disabledToo || item->isEnabled()) && !item->isSeparator())
            items << item;
    QVERIFY(items.size() >= 2);
    QTest::keyClick(popup, Qt::Key_Down);
    QCOMPARE(popup->activeAction(), items.at(1));
    QTest::keyClick(popup, Qt::Key_Escape);
    QTRY_VERIFY(!popup->isVisible());
}

void TestKeyboard::barMenuFromTheMouseStaysAtThePointer()
{
    TempConfig config;
    WindowRegistry registry;
    registry.setHome<MainBar>();
    MainBar *bar = registry.show<MainBar>();
    QVERIFY(activate(bar));
    ClickLabel *options = label(bar, MainBar::kOptions);
    const QPoint pointer = options->mapToGlobal(QPoint(20, 9));
    QCursor::setPos(pointer);
    QTest::mouseClick(options, Qt::LeftButton, {}, QPoint(20, 9));
    QTRY_VERIFY(QApplication::activePopupWidget());
    auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QCOMPARE(popup->objectName(), QStringLiteral("option"));
    QCOMPARE(popup->geometry().topLeft(), pointer);
    QVERIFY(!popup->activeAction());
    // A click gives a label no focus.
    QVERIFY(!options->hasFocus());
}

void TestKeyboard::focusMarkOnlyWhereTheKeyboardWent()
{
    TempConfig config;
    WindowRegistry registry;
    registry.setHome<MainBar>();
    MainBar *bar = registry.show<MainBar>();
    QVERIFY(activate(bar));
    ClickLabel *quickStart = label(bar, MainBar::kQuickStart);
    ClickLabel *options = label(bar, MainBar::kOptions);
    // The bar that the mouse user sees: focus came with the window, no mark.
    QVERIFY(quickStart->hasFocus());
    const QImage opened = bar->grab().toImage();
    quickStart->clearFocus();
    QCOMPARE(bar->grab().toImage(), opened);

    // Tab draws a mark on Options alone.
    quickStart->setFocus(Qt::ActiveWindowFocusReason);
    QTest::keyClick(quickStart, Qt::Key_Tab);
    QVERIFY(options->hasFocus());
    const QImage tabbed = bar->grab().toImage();
    QVERIFY(tabbed != opened);
    const QRect marked = options->geometry();
    for (int y = 0; y < opened.height(); ++y)
        for (int x = 0; x < opened.width(); ++x)
            if (!marked.contains(x, y) && tabbed.pixel(x, y) != opened.pixel(x, y))
                QFAIL(qPrintable(
                    QStringLiteral("pixel %1,%2 outside Options changed").arg(x).arg(y)));

    // A key press on the label that the window gave the focus shows the mark too.
    options->clearFocus();
    quickStart->setFocus(Qt::ActiveWindowFocusReason);
    QCOMPARE(bar->grab().toImage(), opened);
    QTest::keyClick(quickStart, Qt::Key_Space);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QApplication::activePopupWidget()->close();
    QTRY_VERIFY(quickStart->hasFocus());
    QVERIFY(bar->grab().toImage() != opened);
}

void TestKeyboard::newsIsReadOnlyAndTabLeavesIt()
{
    TempConfig config;
    WindowRegistry registry;
    WebNewsWindow *news = registry.show<WebNewsWindow>();
    QVERIFY(activate(news));
    auto *text = news->findChild<QPlainTextEdit *>(WebNewsWindow::kNewsText);
    text->setPlainText(QStringLiteral("first line\nsecond line"));
    text->setFocus(Qt::TabFocusReason);

    QTest::keyClicks(text, QStringLiteral("typed"));
    QTest::keyClick(text, Qt::Key_Delete);
    QTest::keyClick(text, Qt::Key_Backspace);
    QCOMPARE(text->toPlainText(), QStringLiteral("first line\nsecond line"));
    QVERIFY(text->isReadOnly());
    // The cursor still walks the lines, so they can be read one by one.
    QTest::keyClick(text, Qt::Key_Down);
    QCOMPARE(text->textCursor().blockNumber(), 1);

    QTest::keyClick(text, Qt::Key_Tab);
    QCOMPARE(focusName(), QString::fromLatin1(WebNewsWindow::kGetNews));
    QCOMPARE(text->toPlainText(), QStringLiteral("first line\nsecond line"));
}

void TestKeyboard::compactPlayerLeavesItsCutOffListOut()
{
    TempConfig config;
    WindowRegistry registry;
    MusicPlayerWindow *player = registry.show<MusicPlayerWindow>();
    QVERIFY(activate(player));
    QWidget *files = player->findChild<QWidget *>(QLatin1StringView(MusicPlayerWindow::kFiles));
    QVERIFY(files->hasFocus());

    // Shrunk with the mouse while the list has the focus: the focus stays in
    // the window, on nothing that would show a mark.
    ClickLabel *mini = label(player, MusicPlayerWindow::kMini);
    click(mini);
    QCOMPARE(focusName(), QString::fromLatin1(MusicPlayerWindow::kMini));
    const QImage shrunk = player->grab().toImage();
    mini->clearFocus();
    QCOMPARE(player->grab().toImage(), shrunk);
    mini->setFocus(Qt::OtherFocusReason);
    QVERIFY(QAccessible::queryAccessibleInterface(files)->state().invisible);
    QStringList walked;
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << focusName();
    }
    QCOMPARE(walked, (QStringList{"Label10", "Label11", "Label3", "Label4", "Label5", "Label7",
                                  "Label9", "Label6"}));

    // Extended again, the list is back in the round.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focusName(), QString::fromLatin1(MusicPlayerWindow::kFiles));
    QVERIFY(!QAccessible::queryAccessibleInterface(files)->state().invisible);
}

QTEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
