// The quick-start names window: loading and saving the four menu names, and
// the names reaching the quick-start menu.

#include "mainbar/main_bar.h"
#include "mainbar/menu_holder.h"
#include "quick_start_helpers.h"
#include "quickstart/quick_start_names_window.h"
#include "quickstart/quick_start_setup_window.h"
#include "shell/messages.h"
#include "shell/window_registry.h"
#include "support/test_support.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <cerrno>

using namespace venbrook;
using namespace venbrook::test;

// Each test gets its own TempConfig and WindowRegistry. Question and message hooks stand in for
// dialogs, so the window flows run without blocking. cleanup() resets both hooks after every test.
class TestQuickStartNames : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void saveNamesWritesOnlyTheNames_data();
    void saveNamesWritesOnlyTheNames();
    void closeLeavesSettingsAlone();
    void namesReachMenuOfReloadedBar();
    void failedSaveKeepsWindowAndNames();
    void focusRunsDownFromSlot1();

private:
    // Texts that reached the message hook; filled only by tests that install that hook, and
    // emptied in cleanup().
    QStringList m_messages;
    // Text of each unsaved-changes question asked; init() installs a hook that appends here and
    // answers Discard every time.
    QStringList m_questions;
};

namespace {

// Shows the setup window, clicks its "Set Names" label and returns the names window the registry
// then holds, or nullptr when the click fails.
QuickStartNamesWindow *openNames(WindowRegistry &registry)
{
    QuickStartSetupWindow *setup = registry.show<QuickStartSetupWindow>();
    if (!clickLabel(setup, QuickStartSetupWindow::kSetNames))
        return nullptr;
    return registry.find<QuickStartNamesWindow>();
}

// Reads the text of name boxes 1 to kSlotCount, which are numbered from 1, so index 0 of the
// result is slot 1.
QStringList namesOf(QuickStartNamesWindow *form)
{
    QStringList out;
    for (int slot = 1; slot <= kSlotCount; ++slot)
        out.append(form->nameBox(slot)->text());
    return out;
}

// Sets every name box from names, slot n taking names.at(n - 1); names must hold at least
// kSlotCount entries.
void typeNames(QuickStartNamesWindow *form, const QStringList &names)
{
    for (int slot = 1; slot <= kSlotCount; ++slot)
        form->nameBox(slot)->setText(names.at(slot - 1));
}

} // namespace

void TestQuickStartNames::init()
{
    // Typed names are dropped here only when the question is answered so.
    setQuestionHookForTesting([this](const QString &text) {
        // Recording the text lets a test count the questions, so closing with typed names is
        // expected to ask exactly once.
        m_questions.append(text);
        return UnsavedAnswer::Discard;
    });
}

void TestQuickStartNames::cleanup()
{
    // Clearing both hooks keeps one test's capturing lambdas from answering or recording in the
    // next test.
    setMessageHookForTesting({});
    setQuestionHookForTesting({});
    m_messages.clear();
    m_questions.clear();
    // Runs pending deferred deletions now, so windows closed with deleteLater in one test are gone
    // before the next test builds a new registry.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestQuickStartNames::saveNamesWritesOnlyTheNames_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("loaded");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QByteArray>("after");
    // With no file, the boxes load empty, and saving still writes all four name keys, each empty,
    // under a new [QS] section.
    QTest::newRow("no settings file")
        << QByteArray() << QStringList{"", "", "", ""} << QStringList{"", "", "", ""}
        << QByteArray("[QS]\r\nQS1N=\r\nQS2N=\r\nQS3N=\r\nQS4N=\r\n");
    // Existing keys are rewritten where they stand: QS1N takes its new name and QS3N is emptied.
    // QS2N and QS4N are missing, so they are appended in slot order. The QS1 and QS4 commands stay
    // as they were, and the markup in QS3N loads as plain text.
    QTest::newRow("names beside commands")
        << QByteArray("[QS]\r\nQS1=/bin/a\r\nQS1N=Old\r\nQS3N=<b>Three</b>\r\nQS4=/bin/d\r\n")
        << QStringList{"Old", "", "<b>Three</b>", ""}
        << QStringList{"One", "Mail & News", "", "Four"}
        << QByteArray("[QS]\r\nQS1=/bin/a\r\nQS1N=One\r\nQS3N=\r\nQS4=/bin/d\r\n" "QS2N=Mail & News\r\nQS4N=Four\r\n");
    // clang-format on
}

void TestQuickStartNames::saveNamesWritesOnlyTheNames()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, loaded);
    QFETCH(QStringList, typed);
    QFETCH(QByteArray, after);
    TempConfig config;
    // A null before means no settings file is written at all, which differs from writing an empty
    // one.
    if (!before.isNull())
        config.writeSettings(before);

    WindowRegistry registry;

    registry.setHome<MainBar>();
    QuickStartSetupWindow *setup = registry.show<QuickStartSetupWindow>();
    // A command typed but not saved in the setup window must come through the trip to the names
    // window and back, and must not be written by the names save.
    setup->commandBox(1)->setText("/bin/unsaved");
    QVERIFY(clickLabel(setup, QuickStartSetupWindow::kSetNames));
    // Opening the names window hides the setup window instead of closing it, which is why its
    // typed command survives.
    QVERIFY(!setup->isVisible());
    QPointer<QuickStartNamesWindow> names = registry.find<QuickStartNamesWindow>();
    QVERIFY(names && names->isVisible());
    QCOMPARE(namesOf(names), loaded);

    typeNames(names, typed);
    QVERIFY(clickLabel(names, QuickStartNamesWindow::kSave));
    QCOMPARE(config.settingsBytes(), after);
    // Saving unloads the names window from the registry at once, but the widget goes away only by
    // deferred deletion, hence the waiting QTRY on the QPointer.
    QVERIFY(!registry.isLoaded(QuickStartNamesWindow::kId));
    QVERIFY(setup->isVisible());
    QCOMPARE(setup->commandBox(1)->text(), QString("/bin/unsaved"));
    QTRY_VERIFY(names.isNull());
}

void TestQuickStartNames::closeLeavesSettingsAlone()
{
    TempConfig config;
    const QByteArray saved("[QS]\r\nQS2N=Mail\r\n");
    config.writeSettings(saved);
    WindowRegistry registry;
    registry.setHome<MainBar>();
    QuickStartNamesWindow *names = openNames(registry);
    typeNames(names, {"a", "b", "c", "d"});
    QVERIFY(clickLabel(names, QuickStartNamesWindow::kClose));
    QCOMPARE(m_questions.size(), 1); // answered "Discard"
    QVERIFY(!registry.isLoaded(QuickStartNamesWindow::kId));
    QVERIFY(registry.find<QuickStartSetupWindow>()->isVisible());
    // The close wrote nothing, so the file keeps exactly the bytes written before.
    QCOMPARE(config.settingsBytes(), saved);

    names = openNames(registry);
    // Reopening loads from the file again, so the discarded "a" to "d" are gone and only the
    // stored QS2N shows.
    QCOMPARE(namesOf(names), (QStringList{"", "Mail", "", ""}));
}

void TestQuickStartNames::namesReachMenuOfReloadedBar()
{
    TempConfig config;
    QVERIFY(
        config.writeSettings("[QS]\r\nQS1=/bin/a\r\nQS2=/bin/b\r\nQS3=/bin/c\r\nQS4=/bin/d\r\n"));
    WindowRegistry registry;
    registry.setHome<MainBar>();
    registry.show<MainBar>();
    MenuHolder *menus = registry.get<MenuHolder>();
    // Triggering the menu's setup item takes the bar down and shows the setup window, as the setup
    // tests check.
    menus->quickStartMenu()->findChild<QAction *>(MenuHolder::kQuickStartSetupItem)->trigger();

    QuickStartNamesWindow *names = openNames(registry);
    typeNames(names, {"Edit & Go", "", "Web", ""});
    QVERIFY(clickLabel(names, QuickStartNamesWindow::kSave));
    // The menu shows stored names only once the bar loads again; until then
    // a slot without a name shows its program.
    QCOMPARE(menus->slotCaption(1), QStringLiteral("a"));

    // Closing the setup window brings the bar back, and it loads the stored names from the file.
    QVERIFY(clickLabel(registry.find<QuickStartSetupWindow>(), QuickStartSetupWindow::kClose));
    QVERIFY(registry.find<MainBar>()->isVisible());
    // The holder is fetched again after the bar has loaded anew instead of reusing the pointer
    // taken earlier.
    menus = registry.get<MenuHolder>();
    const QStringList captions{menus->slotCaption(1), menus->slotCaption(2), menus->slotCaption(3),
                               menus->slotCaption(4)};
    // Slots 1 and 3 show their saved names. Slots 2 and 4 have no name, so they show their
    // program, as "b" for the command "/bin/b".
    QCOMPARE(captions, (QStringList{"Edit & Go", "b", "Web", "d"}));
}

void TestQuickStartNames::failedSaveKeepsWindowAndNames()
{
    TempConfig config;
    // The file is 6 + 12 + 8 + 8 = 34 bytes. The failure below lets 38 bytes through, too few for
    // the four new names, so the save breaks partway.
    const QByteArray old = "[QS]\r\nQS1=/bin/a\r\nQS1N=A\r\nQS2N=B\r\n";
    QVERIFY(config.writeSettings(old));
    setMessageHookForTesting([this](const QString &text) { m_messages.append(text); });
    WindowRegistry registry;
    registry.setHome<MainBar>();
    QuickStartNamesWindow *names = openNames(registry);
    typeNames(names, {"One", "Two", "Three", "Four"});

    // The disk fills before the new names are all written.
    InjectedWriteFailure full(old.size() + 4);
    // The click result is kept and the failure lifted before any check, because a failing QVERIFY
    // returns at once and would leave writes failing.
    const bool clicked = clickLabel(names, QuickStartNamesWindow::kSave);
    full.lift();

    QVERIFY(clicked);
    // The file is unchanged byte for byte, so a part-written file never replaces the old one.
    QCOMPARE(config.settingsBytes(), old);
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages.first().contains("quick-start names"));
    QVERIFY(m_messages.first().contains(InjectedWriteFailure::reason()));
    // The same names window is still registered and shown, and the setup window stays hidden
    // behind it.
    QCOMPARE(registry.find<QuickStartNamesWindow>(), names);
    QVERIFY(names->isVisible());
    QVERIFY(!registry.find<QuickStartSetupWindow>()->isVisible());
    // The typed names stay in the boxes, so the save can be tried again.
    QCOMPARE(namesOf(names), (QStringList{"One", "Two", "Three", "Four"}));
}

void TestQuickStartNames::focusRunsDownFromSlot1()
{
    TempConfig config;
    WindowRegistry registry;
    registry.setHome<MainBar>();
    QuickStartNamesWindow *names = openNames(registry);
    // In reading order, as in every window, then "Save Names", "-" and "X".
    QCOMPARE(tabOrder(names),
             (QStringList{"Text1", "Text2", "Text3", "Text4", "Label8", "Label2", "Label3"}));
}

QTEST_MAIN(TestQuickStartNames)
#include "test_quick_start_names.moc"
