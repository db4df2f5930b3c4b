// The quick-start setup window: loading, saving and keeping the slot commands,
// and the trips to the program browser and the names window.

#include "mainbar/main_bar.h"
#include "mainbar/menu_holder.h"
#include "quick_start_helpers.h"
#include "quickstart/program_browser_window.h"
#include "quickstart/quick_start_names_window.h"
#include "quickstart/quick_start_setup_window.h"
#include "quickstart/slot_store.h"
#include "shell/messages.h"
#include "shell/window_registry.h"
#include "support/test_support.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <optional>

using namespace venbrook;
using namespace venbrook::test;

// Each test gets its own TempConfig and WindowRegistry. init() sets the question hook to answer
// with m_answer, which a test may change before a close.
class TestQuickStartSetup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void qsSetupClosesBarAndLoadsCommands_data();
    void qsSetupClosesBarAndLoadsCommands();
    void saveWritesAllFourInSlotOrder();
    void editsSurviveTrips_data();
    void editsSurviveTrips();
    void closeLosesEditsAndShowsNewBar();
    void focusRunsThroughSlotsInOrder();
    void failedSaveIsTold();
    void typedTextIsAskedAboutBeforeItGoes_data();
    void typedTextIsAskedAboutBeforeItGoes();
    void savesAreConfirmedAndTheNoteGoes();
    void commandThatWouldReadBackCutIsRefused();
    void commandThatCannotBeSplitIsRefused_data();
    void commandThatCannotBeSplitIsRefused();

private:
    // Texts passed to the message hook, in tests that install it; cleared in cleanup().
    QStringList m_messages;
    // Text of each unsaved-changes question, in the order asked.
    QStringList m_questions;
    // Reply the question hook returns. init() resets it to Cancel before every test, so a test
    // gets Save or Discard only by setting it itself.
    UnsavedAnswer m_answer = UnsavedAnswer::Cancel;
};

namespace {

// Fires the setup item of the bar's quick-start menu, found among the menu's children by its
// object name.
void triggerSetupItem(WindowRegistry &registry)
{
    registry.get<MenuHolder>()
        ->quickStartMenu()
        ->findChild<QAction *>(MenuHolder::kQuickStartSetupItem)
        ->trigger();
}

// Reads command boxes 1 to kSlotCount, so index 0 holds slot 1's text.
QStringList commandsOf(QuickStartSetupWindow *form)
{
    QStringList out;
    for (int slot = 1; slot <= kSlotCount; ++slot)
        out.append(form->commandBox(slot)->text());
    return out;
}

} // namespace

void TestQuickStartSetup::init()
{
    m_answer = UnsavedAnswer::Cancel;
    setQuestionHookForTesting([this](const QString &text) {
        m_questions.append(text);
        return m_answer;
    });
}

void TestQuickStartSetup::cleanup()
{
    setMessageHookForTesting({});
    setQuestionHookForTesting({});
    m_messages.clear();
    m_questions.clear();
    // Runs pending deferred deletions so windows left by one test are destroyed before the next
    // test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestQuickStartSetup::qsSetupClosesBarAndLoadsCommands_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("commands");
    QTest::newRow("no settings file") << QByteArray() << QStringList{"", "", "", ""};
    // The commands load exactly as stored, markup and entity included, and the QS1N name key plays
    // no part in the command boxes.
    QTest::newRow("saved commands")
        << QByteArray("[QS]\r\nQS1=/usr/bin/xterm -e top\r\nQS3=/opt/<b>&amp;\r\nQS1N=Top\r\n")
        << QStringList{"/usr/bin/xterm -e top", "", "/opt/<b>&amp;", ""};
}

void TestQuickStartSetup::qsSetupClosesBarAndLoadsCommands()
{
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, commands);
    TempConfig config;
    if (!settings.isNull())
        config.writeSettings(settings);

    WindowRegistry registry;

    registry.setHome<MainBar>();
    QPointer<MainBar> bar = registry.show<MainBar>();
    triggerSetupItem(registry);

    // Opening setup unloads the bar from the registry at once. The bar's widget is deleted later,
    // which the QTRY on the QPointer below waits for.
    QVERIFY(!registry.isLoaded(MainBar::kId));
    QuickStartSetupWindow *setup = registry.find<QuickStartSetupWindow>();
    QVERIFY(setup);
    QVERIFY(setup->isVisible());
    QCOMPARE(commandsOf(setup), commands);
    QTRY_VERIFY(bar.isNull());
    // Loading reads; it writes nothing.
    QCOMPARE(QFile::exists(config.settingsFile()), !settings.isNull());
}

void TestQuickStartSetup::saveWritesAllFourInSlotOrder()
{
    TempConfig config;
    WindowRegistry registry;
    registry.setHome<MainBar>();
    QuickStartSetupWindow *setup = registry.show<QuickStartSetupWindow>();
    // With no file at all, one save writes a [QS] section holding all four command keys, each
    // empty, in slot order.
    QVERIFY(clickLabel(setup, QuickStartSetupWindow::kSave));
    QCOMPARE(config.settingsBytes(), QByteArray("[QS]\r\nQS1=\r\nQS2=\r\nQS3=\r\nQS4=\r\n"));

    // The file is rewritten behind the open window, so the next save must merge into this content
    // rather than into what the window loaded.
    config.writeSettings("[OPTION]\r\nSKIN=/skins\r\n[QS]\r\nQS2N=Mail\r\nQS3=/bin/old\r\n");
    setup->commandBox(1)->setText("/usr/bin/gimp");
    setup->commandBox(3)->setText("");
    setup->commandBox(4)->setText("\"/my apps/run\" --fast");
    QVERIFY(clickLabel(setup, QuickStartSetupWindow::kSave));
    // The other section and QS2N are kept, and QS3 is emptied in place. The missing keys QS1, QS2
    // and QS4 are appended in slot order. The quoted command is stored as typed.
    const QByteArray saved("[OPTION]\r\nSKIN=/skins\r\n[QS]\r\nQS2N=Mail\r\nQS3=\r\n"
                           "QS1=/usr/bin/gimp\r\nQS2=\r\nQS4=\"/my apps/run\" --fast\r\n");
    QCOMPARE(config.settingsBytes(), saved);
    // Saving again with nothing changed leaves the bytes identical, so nothing is appended twice.
    QVERIFY(clickLabel(setup, QuickStartSetupWindow::kSave));
    QCOMPARE(config.settingsBytes(), saved);
    QVERIFY(setup->isVisible());
    QVERIFY(m_messages.isEmpty());
}

void TestQuickStartSetup::editsSurviveTrips_data()
{
    QTest::addColumn<QByteArray>("opener");
    QTest::addColumn<int>("otherId");
    QTest::addColumn<QByteArray>("leaver");
    // Rows pair a label that opens another window with the label that leaves it: the browser's
    // close through one slot row's search label, and the names window by "X" or by "Save Names".
    QTest::newRow("browser, X") << QByteArray(QuickStartSetupWindow::kSlotRows[1].search)
                                << ProgramBrowserWindow::kId
                                << QByteArray(ProgramBrowserWindow::kClose);
    QTest::newRow("names, X") << QByteArray(QuickStartSetupWindow::kSetNames)
                              << QuickStartNamesWindow::kId
                              << QByteArray(QuickStartNamesWindow::kClose);
    QTest::newRow("names, Save Names")
        << QByteArray(QuickStartSetupWindow::kSetNames) << QuickStartNamesWindow::kId
        << QByteArray(QuickStartNamesWindow::kSave);
}

void TestQuickStartSetup::editsSurviveTrips()
{
    QFETCH(QByteArray, opener);
    QFETCH(int, otherId);
    QFETCH(QByteArray, leaver);
    TempConfig config;
    config.writeSettings("[QS]\r\nQS1=/bin/one\r\nQS2=/bin/two\r\n");

    WindowRegistry registry;

    registry.setHome<MainBar>();
    QuickStartSetupWindow *setup = registry.show<QuickStartSetupWindow>();
    setup->commandBox(2)->setText("/bin/edited");
    setup->commandBox(4)->setText("/bin/new");

    // The other window is opened while slots 2 and 4 hold unsaved edits.
    QVERIFY(clickLabel(setup, opener.constData()));
    QVERIFY(!setup->isVisible());
    QWidget *other = registry.window(otherId);
    QVERIFY(other && other->isVisible());

    QVERIFY(clickLabel(other, leaver.constData()));
    QVERIFY(!registry.isLoaded(otherId));
    // The same setup object comes back, not a new one loaded from the file, which is why the edits
    // are still in its boxes.
    QCOMPARE(registry.find<QuickStartSetupWindow>(), setup);
    QVERIFY(setup->isVisible());
    QCOMPARE(commandsOf(setup), (QStringList{"/bin/one", "/bin/edited", "", "/bin/new"}));
    // Only "Save" here stores commands.
    const QByteArray bytes = config.settingsBytes();
    QVERIFY(bytes.contains("QS2=/bin/two\r\n"));
    // Even the "Save Names" row leaves slot 2 as stored and never adds QS4.
    QVERIFY(!bytes.contains("QS4="));
}

void TestQuickStartSetup::closeLosesEditsAndShowsNewBar()
{
    TempConfig config;
    config.writeSettings("[QS]\r\nQS1=/bin/saved\r\n");
    WindowRegistry registry;
    registry.setHome<MainBar>();
    registry.show<MainBar>();
    triggerSetupItem(registry);
    QPointer<QuickStartSetupWindow> setup = registry.find<QuickStartSetupWindow>();
    setup->commandBox(1)->setText("/bin/unsaved");

    // Discard lets the close go ahead and drops the typed command.
    m_answer = UnsavedAnswer::Discard;
    QVERIFY(clickLabel(setup, QuickStartSetupWindow::kClose));
    QCOMPARE(m_questions.size(), 1);
    QVERIFY(!registry.isLoaded(QuickStartSetupWindow::kId));
    QVERIFY(registry.find<MainBar>() && registry.find<MainBar>()->isVisible());
    QTRY_VERIFY(setup.isNull());
    // Nothing was written, so the file keeps only the saved command.
    QCOMPARE(config.settingsBytes(), QByteArray("[QS]\r\nQS1=/bin/saved\r\n"));

    triggerSetupItem(registry);
    // A fresh setup window reloads from the file and shows the saved command, not the discarded
    // one.
    QCOMPARE(registry.find<QuickStartSetupWindow>()->commandBox(1)->text(), QString("/bin/saved"));
}

void TestQuickStartSetup::focusRunsThroughSlotsInOrder()
{
    TempConfig config;
    WindowRegistry registry;
    registry.setHome<MainBar>();
    QuickStartSetupWindow *setup = registry.show<QuickStartSetupWindow>();
    // Each slot's box, then its "Apps" and "Search"; the buttons below, then "-" and "X".
    QCOMPARE(tabOrder(setup),
             (QStringList{"Text1", "Label15", "Label2", "Text2", "Label16", "Label7", "Text3",
                          "Label17", "Label8", "Text4", "Label18", "Label9", "Label12", "Label13",
                          "Label10", "Label11"}));
}

void TestQuickStartSetup::failedSaveIsTold()
{
    TempConfig config;
    // The file is 6 + 4 × 12 = 54 bytes.
    const QByteArray old = "[QS]\r\nQS1=/bin/a\r\nQS2=/bin/b\r\nQS3=/bin/c\r\nQS4=/bin/d\r\n";
    QVERIFY(config.writeSettings(old));
    setMessageHookForTesting([this](const QString &text) { m_messages.append(text); });
    WindowRegistry registry;
    registry.setHome<MainBar>();
    QuickStartSetupWindow *setup = registry.show<QuickStartSetupWindow>();
    const QStringList typed{"/bin/new1", "/bin/new2", "/bin/new3", "/bin/new4"};
    for (int slot = 1; slot <= kSlotCount; ++slot)
        setup->commandBox(slot)->setText(typed[slot - 1]);

    // The disk fills after one changed slot but before all four: writing the
    // slots one at a time would leave some new and some old.
    InjectedWriteFailure full(old.size() + 6);
    // The result is held and the failure lifted before QVERIFY can return early and leave writes
    // failing.
    const bool clicked = clickLabel(setup, QuickStartSetupWindow::kSave);
    full.lift();

    QVERIFY(clicked);
    // The file is unchanged even though the first changed slots would have fitted under the limit.
    QCOMPARE(config.settingsBytes(), old);
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(
        m_messages.first(),
        QStringLiteral("Could not save the quick-start commands to %1: %2.")
            .arg(QDir::toNativeSeparators(config.settingsFile()), InjectedWriteFailure::reason()));
    QVERIFY(setup->isVisible());
    // All four typed commands stay in their boxes.
    QCOMPARE(commandsOf(setup), typed);
    QVERIFY(!setup->savedNote()->isVisible()); // nothing claims it was saved
}

void TestQuickStartSetup::typedTextIsAskedAboutBeforeItGoes_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("typed"); // something typed differs from what is stored
    QTest::addColumn<QString>("answer");
    // "setup X" and "setup close request" (Alt+F4) close the setup window,
    // "names X" the names window; "bar's X" is the bar brought back by a
    // second start while the setup window is open, whose "X" closes both.
    for (const char *way : {"setup X", "setup close request", "names X", "bar's X"}) {
        QTest::addRow("%s, nothing typed", way) << QString(way) << false << QString();
        for (const char *answer : {"save", "failing save", "discard", "cancel"})
            QTest::addRow("%s, typed, %s", way, answer) << QString(way) << true << QString(answer);
    }
}

void TestQuickStartSetup::typedTextIsAskedAboutBeforeItGoes()
{
    QFETCH(QString, way);
    QFETCH(bool, typed);
    QFETCH(QString, answer);
    TempConfig config;
    const QByteArray stored = "[QS]\r\nQS1=/bin/old\r\nQS1N=Old\r\n";
    QVERIFY(config.writeSettings(stored));
    setMessageHookForTesting([this](const QString &text) { m_messages.append(text); });
    // "save" and "failing save" both answer Save. They differ only in the write failure set up
    // below.
    m_answer = answer == "cancel"    ? UnsavedAnswer::Cancel
               : answer == "discard" ? UnsavedAnswer::Discard
                                     : UnsavedAnswer::Save;

    WindowRegistry registry;
    registry.setHome<MainBar>();
    QSignalSpy ended(&registry, &WindowRegistry::lastWindowUnloaded);
    registry.show<MainBar>();
    triggerSetupItem(registry);
    QuickStartSetupWindow *setup = registry.find<QuickStartSetupWindow>();
    QVERIFY(setup);
    QuickStartNamesWindow *names = nullptr;
    QLineEdit *box = setup->commandBox(1);
    if (way == "names X") {
        QVERIFY(clickLabel(setup, QuickStartSetupWindow::kSetNames));
        names = registry.find<QuickStartNamesWindow>();
        // For the names way, the name box of slot 1, loaded as "Old", is the one edited.
        box = names->nameBox(1);
    } else if (way == "bar's X") {
        // The bar comes back while the setup window stays open, so closing the bar has to deal
        // with setup's typed text.
        MainBar::bringForward(registry);
    }
    // With typed false the box is set to its own loaded text, so nothing differs from the file and
    // no question should come.
    const QString text = box->text() + (typed ? "-typed" : "");
    box->setText(text);

    std::optional<InjectedWriteFailure> full;
    if (answer == "failing save")
        full.emplace(stored.size() / 2);
    if (way == "setup X")
        QVERIFY(clickLabel(setup, QuickStartSetupWindow::kClose));
    else if (way == "setup close request")
        setup->close();
    else if (way == "names X")
        QVERIFY(clickLabel(names, QuickStartNamesWindow::kClose));
    else
        QVERIFY(clickLabel(registry.find<MainBar>(), MainBar::kClose));
    // Resetting the optional ends the write failure before the checks, since a failed check
    // returns at once.
    full.reset();

    QCOMPARE(m_questions.size(), typed ? 1 : 0);
    if (typed)
        QVERIFY2(m_questions[0].contains(names ? "quick-start names" : "quick-start commands"),
                 qPrintable(m_questions[0]));
    // The file changes only on a typed row answered "save". The window stays on Cancel, and also
    // when the save it asked for fails.
    const bool saved = typed && answer == "save";
    const bool stays = typed && (answer == "cancel" || answer == "failing save");
    QCOMPARE(m_messages.size(), answer == "failing save" ? 1 : 0);
    if (saved)
        QVERIFY(config.settingsBytes().contains(
            QByteArray(QByteArray(names ? "QS1N=" : "QS1=") + text.toUtf8())));
    else
        QCOMPARE(config.settingsBytes(), stored);

    const int closing = names ? QuickStartNamesWindow::kId : QuickStartSetupWindow::kId;
    // A window that stays is still loaded. One that closes is unloaded at once, without waiting
    // for its deletion.
    QCOMPARE(registry.isLoaded(closing), stays);
    if (stays) {
        QCOMPARE(box->text(), text); // kept as typed
        QVERIFY(registry.window(closing)->isVisible());
    }
    if (way == "bar's X") {
        QCOMPARE(registry.isLoaded(MainBar::kId), stays);
        // Closing everything unloads the last window once, so the signal fires only when nothing
        // stayed.
        QTRY_COMPARE(ended.count(), stays ? 0 : 1);
    } else if (!stays) {
        // Back where the window returns to: the bar, or the setup window.
        QWidget *back = names ? static_cast<QWidget *>(registry.find<QuickStartSetupWindow>())
                              : registry.find<MainBar>();
        QVERIFY(back && back->isVisible());
    }
}

void TestQuickStartSetup::savesAreConfirmedAndTheNoteGoes()
{
    TempConfig config;
    WindowRegistry registry;
    registry.setHome<MainBar>();
    QuickStartSetupWindow *setup = registry.show<QuickStartSetupWindow>();
    // The note and both labels are fetched once, so their geometry and descriptions can be
    // compared before and after each save.
    ClickLabel *note = setup->savedNote();
    ClickLabel *save = label(setup, QuickStartSetupWindow::kSave);
    ClickLabel *setNames = label(setup, QuickStartSetupWindow::kSetNames);
    const QString saveDescription = save->accessibleDescription();
    const QString setNamesDescription = setNames->accessibleDescription();
    QVERIFY(!note->isVisible());

    setup->commandBox(1)->setText("/bin/one");
    QVERIFY(clickLabel(setup, QuickStartSetupWindow::kSave));
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), QStringLiteral("Saved."));
    QVERIFY(note->geometry().left() > save->geometry().right()); // beside "Save"
    // Whole within its label, whatever the font; and told to screen readers.
    QVERIFY(note->fontMetrics().horizontalAdvance(note->text()) <= note->contentsRect().width());
    QVERIFY(save->accessibleDescription().contains(QStringLiteral("commands were saved")));
    // The note hides on a timer of kSavedNoteMs, with 2 seconds of slack allowed. Once it is gone,
    // Save's description is back to what it was.
    QTRY_VERIFY_WITH_TIMEOUT(!note->isVisible(), QuickStartSetupWindow::kSavedNoteMs + 2000);
    QCOMPARE(save->accessibleDescription(), saveDescription);

    // "Save Names" closes its window: the setup window it returns to says so.
    QVERIFY(clickLabel(setup, QuickStartSetupWindow::kSetNames));
    QuickStartNamesWindow *names = registry.find<QuickStartNamesWindow>();
    names->nameBox(2)->setText("Mail");
    // Saving the names returns to the setup window, which shows the same note, now placed left of
    // "Set Names".
    QVERIFY(clickLabel(names, QuickStartNamesWindow::kSave));
    QVERIFY(setup->isVisible());
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), QStringLiteral("Saved."));
    QVERIFY(note->geometry().right() < setNames->geometry().left()); // beside "Set Names"
    QVERIFY(note->fontMetrics().horizontalAdvance(note->text()) <= note->contentsRect().width());
    QVERIFY(setNames->accessibleDescription().contains(QStringLiteral("names were saved")));
    QTRY_VERIFY_WITH_TIMEOUT(!note->isVisible(), QuickStartSetupWindow::kSavedNoteMs + 2000);
    QCOMPARE(setNames->accessibleDescription(), setNamesDescription);
    // No question came at any point: the command was saved before the trip, and the names save
    // left nothing unsaved.
    QVERIFY(m_questions.isEmpty());
}

void TestQuickStartSetup::commandThatWouldReadBackCutIsRefused()
{
    TempConfig config;
    const QByteArray old = "[QS]\r\nQS1=/bin/a\r\nQS2=/bin/b\r\nQS3=/bin/c\r\nQS4=/bin/d\r\n";
    QVERIFY(config.writeSettings(old));
    setMessageHookForTesting([this](const QString &text) { m_messages.append(text); });
    WindowRegistry registry;
    registry.setHome<MainBar>();
    QuickStartSetupWindow *setup = registry.show<QuickStartSetupWindow>();
    // Read back as its first 749 characters, it would start another program.
    const QString longest = "/bin/true " + QString(739, u'x');
    setup->commandBox(1)->setText(longest);
    // Slot 2 is 750 characters, one past the limit, so the whole save is refused, slot 1 included.
    setup->commandBox(2)->setText(longest + u'y');
    QVERIFY(clickLabel(setup, QuickStartSetupWindow::kSave));
    QCOMPARE(config.settingsBytes(), old);
    QCOMPARE(m_messages, QStringList{"Could not save the quick-start commands: the command in "
                                     "slot 2 is longer than 749 characters, so it would run cut "
                                     "short."});
    QVERIFY(setup->isVisible());
    // The refused command stays in its box to be shortened.
    QCOMPARE(setup->commandBox(2)->text(), longest + u'y');

    setup->commandBox(2)->setText(longest);
    // With both at 749 the save succeeds with no new message, and each reads back whole.
    QVERIFY(clickLabel(setup, QuickStartSetupWindow::kSave));
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(readSlot(SlotField::Command, 1), longest);
    QCOMPARE(readSlot(SlotField::Command, 2), longest);
}

void TestQuickStartSetup::commandThatCannotBeSplitIsRefused_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("why");
#ifdef Q_OS_WIN
    // Single quotes and backslashes are plain characters to Windows.
    QTest::newRow("open quote") << "notepad.exe \"C:\\My Notes\\todo.txt"
                                << "opens a quote that it never closes";
#else
    // The single quote is never closed, so the command cannot be split into arguments.
    QTest::newRow("open quote") << "xterm -title 'Hello there -e sleep 20"
                                << "opens a quote that it never closes";
    // The trailing backslash has no character after it to escape.
    QTest::newRow("backslash at the end") << "echo done\\"
                                          << "ends in a backslash that escapes nothing";
#endif
}

void TestQuickStartSetup::commandThatCannotBeSplitIsRefused()
{
    QFETCH(QString, command);
    QFETCH(QString, why);
    TempConfig config;
    const QByteArray old = "[QS]\r\nQS1=/bin/a\r\n";
    QVERIFY(config.writeSettings(old));
    setMessageHookForTesting([this](const QString &text) { m_messages.append(text); });
    WindowRegistry registry;
    registry.setHome<MainBar>();
    QuickStartSetupWindow *setup = registry.show<QuickStartSetupWindow>();
    setup->commandBox(3)->setText(command);
    // Return in the box saves, as "Save" does.
    QTest::keyClick(setup->commandBox(3), Qt::Key_Return);
    // The file keeps its old bytes, and the message names the slot and the reason from the row.
    QCOMPARE(config.settingsBytes(), old);
    QCOMPARE(
        m_messages,
        QStringList{"Could not save the quick-start commands: the command in slot 3 " + why + "."});
    // Nothing typed is lost: the box keeps it to be mended.
    QVERIFY(setup->isVisible());
    QCOMPARE(setup->commandBox(3)->text(), command);
    // The note stays hidden, since nothing was saved.
    QVERIFY(!setup->savedNote()->isVisible());
}

QTEST_MAIN(TestQuickStartSetup)
#include "test_quick_start_setup.moc"
