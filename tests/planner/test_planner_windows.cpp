// The planner window and the add-date window, offscreen.

#include "mainbar/main_bar.h"
#include "mainbar/menu_holder.h"
#include "planner/add_date_window.h"
#include "planner/planner_window.h"
#include "settings/file_watch.h"
#include "settings/text_file.h"
#include "shell/messages.h"
#include "shell/twips.h"
#include "shell/window_registry.h"
#include "support/controls.h"
#include "support/test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <memory>
#include <optional>

using namespace venbrook;
using namespace venbrook::test;

namespace {

// Each planner entry is five rows: the date, "Delete #: n", the name, the description and this
// separator. Entry k therefore starts at row 5k, and the tests expect 5k as its delete number.
const QString sep = QStringLiteral("----------------");
// The day the add-date window takes for today, and how its date box shows it.
const QDate kToday(2027, 1, 2);
// The text is month first with a two-digit year, so 2027-01-02 shows as "01/02/27".
// dateBoxStartsWithToday checks the same rule at a century turn.
const QString kTodayText = QStringLiteral("01/02/27");
// This is the hint-line text expected while the pointer rests on the Delete label. hintLine
// compares against it.
const QString deleteHint =
    QStringLiteral("Enter the number next to the Date you wish to delete...");

// Copies the row texts in order so a whole list can be checked with one QCOMPARE against a
// QStringList. An empty list gives an empty QStringList.
QStringList items(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

// True when the window carries the stay-on-top flag. The tests use it to follow which of the
// planner and the add-date window is kept above the other.
bool pinned(const QWidget *w)
{
    return w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// Lets deferred deletes of unloaded windows happen.
void settle()
{
    // Only deferred-delete events are sent, so windows that were unloaded with a later delete are
    // really gone afterwards. isLoaded and QPointer checks that follow a close rely on this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// QtTest runs each private slot as a test: init before every test function and data row, cleanup
// after it. A slot ending in _data supplies the rows for the slot of the same name.
class TestPlannerWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Each test builds its own plan file, registry and hook records through init. No state carries
    // over from one test to the next.
    void loadsWithoutPlanFile();
    void loadsPlanFileWithNumbersThatDelete();
    void addWithUntouchedFields();
    void dateBoxStartsWithToday_data();
    void dateBoxStartsWithToday();
    void addWhileAddWindowIsOpen();
    void addWindowXAddsNothingAndLeavesPlannerUnpinned();
    void plannerClosedWhileAddWindowOpen();
    void addShowsPlannerWhenNothingElseIsOnScreen();
    void deleteAndAddNeverSave();
    void deleteKeepsTheViewOnTheSameLines();
    void oneReturnDeletesOneEntryAndSaysWhich();
    void hintLine();
    void saveAndReloadKeepsCommasAndQuotes();
    void failedSaveIsToldAndListStays();
    void unreadablePlanFileIsNeverReplaced_data();
    void unreadablePlanFileIsNeverReplaced();
    void plannerMenuItemClosesMenuHolder();
    void unsavedChangesAreAskedAbout_data();
    void unsavedChangesAreAskedAbout();
    void saveSaysHowManyEntries_data();
    void saveSaysHowManyEntries();
    void sessionEndAsksOrSaves_data();
    void sessionEndAsksOrSaves();
    void addSaysWhatNoReminderComesFrom_data();
    void addSaysWhatNoReminderComesFrom();
    void planFileChangedOnDisk_data();
    void planFileChangedOnDisk();
    void saveAsksBeforeReplacingAChangedFile_data();
    void saveAsksBeforeReplacingAChangedFile();

private:
    // show<> gives a visible planner. In contrast, get<> in unsavedChangesAreAskedAbout leaves a
    // newly created planner hidden.
    PlannerWindow *openPlanner() { return m_registry->show<PlannerWindow>(); }
    void writePlan(const QStringList &lines)
    {
        // Every line, the last included, ends in CRLF, e.g. {"a","b"} becomes "a\r\nb\r\n". This
        // is the same byte form the save checks expect on disk.
        writeFile(m_config->planFile(), (lines.join("\r\n") + "\r\n").toUtf8());
    }

    // This holds the temporary configuration that provides planFile and writeSettings. cleanup
    // drops it last, after the windows that use its files are gone.
    std::unique_ptr<TempConfig> m_config;
    std::unique_ptr<WindowRegistry> m_registry;
    // Texts handed to the message hook, in order. A failed save must add exactly one.
    QStringList m_messages;
    // Texts of unsaved-changes questions. Each one is answered with m_answer as it stands when the
    // question is put.
    QStringList m_questions;
    UnsavedAnswer m_answer = UnsavedAnswer::Discard;
    // Texts of the two-way questions, about a changed plan file or saving over changes. Each is
    // answered with m_twoWayAnswer.
    QStringList m_twoWays;
    bool m_twoWayAnswer = false;
};

void TestPlannerWindows::init()
{
    // Pins "today" so the date box's starting text is always kTodayText unless a test sets another
    // day.
    AddDateWindow::setTodayForTesting(kToday);
    m_config = std::make_unique<TempConfig>();
    m_registry = std::make_unique<WindowRegistry>();
    m_registry->setHome<MainBar>();
    m_messages.clear();
    // The hook stores each message text so a test can count and compare them.
    setMessageHookForTesting([this](const QString &text) { m_messages.append(text); });
    m_questions.clear();
    m_answer = UnsavedAnswer::Discard;
    // The lambda reads m_answer at call time. A test may therefore set the answer after init, as
    // the unsaved and session tests do.
    setQuestionHookForTesting([this](const QString &text) {
        m_questions.append(text);
        return m_answer;
    });
    m_twoWays.clear();
    m_twoWayAnswer = false;
    // Like the question hook, this returns m_twoWayAnswer as it stands when the question is asked.
    setTwoWayHookForTesting([this](const QString &text) {
        m_twoWays.append(text);
        return m_twoWayAnswer;
    });
}

void TestPlannerWindows::cleanup()
{
    // The testing overrides are cleared with empty values so nothing set here outlives this test.
    AddDateWindow::setTodayForTesting({});
    setMessageHookForTesting({});
    setQuestionHookForTesting({});
    setTwoWayHookForTesting({});
    // The registry goes first and settle then runs the deferred deletes of its windows. Only after
    // that is the configuration with the plan file removed.
    m_registry.reset();
    settle();
    m_config.reset();
}

// With no plan file, the planner opens empty, pinned, with the credit line as its hint and "0" in
// the delete box. Opening creates no file.
void TestPlannerWindows::loadsWithoutPlanFile()
{
    PlannerWindow *planner = openPlanner();
    QVERIFY(planner->isVisible());
    QCOMPARE(planner->list()->objectName(), QStringLiteral("List1"));
    QCOMPARE(planner->list()->count(), 0);
    QVERIFY(pinned(planner));
    QCOMPARE(label(planner, FramedWindow::kTitleStrip)->text(),
             QStringLiteral("Venbrook - Planner"));
    QCOMPARE(label(planner, PlannerWindow::kHintLine)->text(), FramedWindow::creditLine());
    QCOMPARE(box(planner, PlannerWindow::kDeleteBox)->text(), QStringLiteral("0"));
    // Three digits reach 995 at most, which is the delete number 5k of the 200th entry, k = 199.
    QCOMPARE(box(planner, PlannerWindow::kDeleteBox)->maxLength(), 3);
    QVERIFY(!QFileInfo::exists(m_config->planFile()));

    // "Delete" on the empty list removes nothing and does not fail.
    click(label(planner, PlannerWindow::kDelete));
    QCOMPARE(planner->list()->count(), 0);
}

void TestPlannerWindows::loadsPlanFileWithNumbersThatDelete()
{
    // Saved by an older version after a delete: the second entry still shows 10.
    const QStringList stale{"01/02/26",
                            "Delete #: 0",
                            "Smith, John",
                            "\"quoted\", text",
                            sep,
                            "03/04/26",
                            "Delete #: 10",
                            "Ann",
                            "",
                            sep};
    // The second entry sits at rows 5 to 9, yet its file line says 10. Loading must renumber it by
    // position.
    writePlan(stale);
    const QByteArray onDisk = readFile(m_config->planFile());

    PlannerWindow *planner = openPlanner();
    QStringList expected = stale;
    // Index 6 is the delete line of the second entry, row 5 + 1. Only that row differs from the
    // file.
    expected[6] = QStringLiteral("Delete #: 5");
    QCOMPARE(items(planner->list()), expected);
    QCOMPARE(readFile(m_config->planFile()), onDisk); // loading writes nothing

    // Number 5 names the entry starting at row 5. Deleting it removes rows 5 to 9 and leaves the
    // first five rows.
    box(planner, PlannerWindow::kDeleteBox)->setText(QStringLiteral("5"));
    click(label(planner, PlannerWindow::kDelete));
    QCOMPARE(items(planner->list()), stale.mid(0, 5));
    // The numbers after it have moved: the box is emptied, so that the same
    // number is not taken for the next entry.
    QCOMPARE(box(planner, PlannerWindow::kDeleteBox)->text(), QString());
}

void TestPlannerWindows::addWithUntouchedFields()
{
    PlannerWindow *planner = openPlanner();
    click(label(planner, PlannerWindow::kAdd));
    auto *adder = m_registry->find<AddDateWindow>();
    QVERIFY(adder && adder->isVisible());
    // While the add-date window is open, the planner loses stay-on-top and the add-date window has
    // it, so the add-date window is the one kept above.
    QVERIFY(!pinned(planner));
    QVERIFY(pinned(adder));
    QCOMPARE(label(adder, FramedWindow::kTitleStrip)->text(),
             QStringLiteral("Venbrook - Planner - Add Date"));
    QCOMPARE(adder->focusWidget(), box(adder, AddDateWindow::kDate));
    // It takes the keys typed next, as a window a person has just opened does.
    QVERIFY(QTest::qWaitForWindowActive(adder));

    QLineEdit *date = box(adder, AddDateWindow::kDate);
    QCOMPARE(date->text(), kTodayText);
    // Selected once the window is active, so that typing replaces it.
    QTRY_COMPARE(date->selectedText(), kTodayText);
    QCOMPARE(date->maxLength(), AddDateWindow::kDateLength);
    QCOMPARE(box(adder, AddDateWindow::kName)->text(), QString());
    QCOMPARE(box(adder, AddDateWindow::kDescription)->text(), QString());

    // Add with untouched fields still makes a full entry: today's date, "Delete #: 0", an empty
    // name and description, and the separator. The add-date window then unloads and the planner is
    // pinned again.
    click(label(adder, AddDateWindow::kAdd));
    QCOMPARE(items(planner->list()), (QStringList{kTodayText, "Delete #: 0", "", "", sep}));
    QVERIFY(!m_registry->isLoaded(AddDateWindow::kId));
    QVERIFY(pinned(planner));
    QVERIFY(planner->isVisible());

    // Typing replaces today's date, and a time may follow it; a character
    // past the box's length is refused. The next entry is numbered by where
    // its date line lands.
    click(label(planner, PlannerWindow::kAdd));
    adder = m_registry->find<AddDateWindow>();
    QVERIFY(QTest::qWaitForWindowActive(adder));
    // The date text is selected, so typing replaces it. "12/24/2026 12:30 p.m." is 21 characters,
    // and the check after this holds only if the 22nd character "!" is refused by the box.
    QTest::keyClicks(box(adder, AddDateWindow::kDate), "12/24/2026 12:30 p.m.!");
    QCOMPARE(box(adder, AddDateWindow::kDate)->text(), QStringLiteral("12/24/2026 12:30 p.m."));
    click(label(adder, AddDateWindow::kAdd));
    // The second entry lands at rows 5 to 9, so its delete line reads 5.
    QCOMPARE(items(planner->list()).mid(5),
             (QStringList{"12/24/2026 12:30 p.m.", "Delete #: 5", "", "", sep}));
}

void TestPlannerWindows::dateBoxStartsWithToday_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("shown");
    // Both rows show month first with a two-digit year. 2100-03-09 keeps only "00" of its year.
    QTest::newRow("late in the year") << QDate(2026, 12, 24) << "12/24/26";
    QTest::newRow("a new century") << QDate(2100, 3, 9) << "03/09/00";
}

void TestPlannerWindows::dateBoxStartsWithToday()
{
    QFETCH(QDate, today);
    QFETCH(QString, shown);
    // Today is set before the planner's Add creates the add-date window, so the window starts from
    // this day and not from kToday.
    AddDateWindow::setTodayForTesting(today);
    click(label(openPlanner(), PlannerWindow::kAdd));
    QLineEdit *date = box(m_registry->find<AddDateWindow>(), AddDateWindow::kDate);
    QCOMPARE(date->text(), shown);
    QTRY_COMPARE(date->selectedText(), shown);
}

void TestPlannerWindows::addWhileAddWindowIsOpen()
{
    PlannerWindow *planner = openPlanner();
    click(label(planner, PlannerWindow::kAdd));
    // The QPointer would go null if the first add-date window were deleted. The checks below then
    // show that the second Add reused it.
    QPointer<AddDateWindow> adder = m_registry->find<AddDateWindow>();
    box(adder, AddDateWindow::kDate)->setText(QStringLiteral("1/2/27"));
    box(adder, AddDateWindow::kName)->setText(QStringLiteral("Ann"));

    click(label(planner, PlannerWindow::kAdd));
    // A second Add returns the same window with its typed date and name intact, and the planner
    // stays unpinned.
    QCOMPARE(m_registry->find<AddDateWindow>(), adder.data());
    QCOMPARE(box(adder, AddDateWindow::kDate)->text(), QStringLiteral("1/2/27"));
    QCOMPARE(box(adder, AddDateWindow::kName)->text(), QStringLiteral("Ann"));
    QVERIFY(!pinned(planner));
}

void TestPlannerWindows::addWindowXAddsNothingAndLeavesPlannerUnpinned()
{
    PlannerWindow *planner = openPlanner();
    click(label(planner, PlannerWindow::kAdd));
    auto *adder = m_registry->find<AddDateWindow>();
    box(adder, AddDateWindow::kName)->setText(QStringLiteral("never added"));
    // Closing the add-date window drops the typed name. Unlike Add, it leaves the planner
    // unpinned.
    click(label(adder, AddDateWindow::kClose));
    QVERIFY(!m_registry->isLoaded(AddDateWindow::kId));
    QCOMPARE(planner->list()->count(), 0);
    QVERIFY(!pinned(planner));
    QVERIFY(planner->isVisible());
}

void TestPlannerWindows::plannerClosedWhileAddWindowOpen()
{
    // The file holds one entry, five rows.
    writePlan(QStringList{"01/02/26", "Delete #: 0", "saved", "", sep});
    m_registry->show<MainBar>();
    PlannerWindow *planner = openPlanner();
    click(label(planner, PlannerWindow::kAdd));
    auto *adder = m_registry->find<AddDateWindow>();
    // A row added straight to the list makes it differ from the file. That is why closing asks one
    // question.
    planner->list()->addItem(QStringLiteral("unsaved, discarded"));

    click(label(planner, PlannerWindow::kClose)); // answered "Discard"
    QCOMPARE(m_questions.size(), 1);
    settle();
    QVERIFY(!m_registry->isLoaded(PlannerWindow::kId));
    auto *bar = m_registry->find<MainBar>();
    QVERIFY(bar->isVisible());
    // With the planner gone, the main bar is shown and pinned.
    QVERIFY(pinned(bar));
    QVERIFY(adder->isVisible()); // the add-date window stays

    box(adder, AddDateWindow::kName)->setText(QStringLiteral("new"));
    // The add-date window that outlived the planner recreates it hidden from the file. The
    // discarded row is gone, and the new entry follows the saved one at row 5 with number 5.
    click(label(adder, AddDateWindow::kAdd));
    // The planner comes back hidden, from the plan file, with the new entry.
    PlannerWindow *again = m_registry->find<PlannerWindow>();
    QVERIFY(again);
    QVERIFY(!again->isVisible());
    QVERIFY(pinned(again));
    QCOMPARE(items(again->list()), (QStringList{"01/02/26", "Delete #: 0", "saved", "", sep,
                                                kTodayText, "Delete #: 5", "new", "", sep}));

    // The options menu's "Planner" shows it as it is.
    m_registry->get<MenuHolder>()->openPlanner();
    QCOMPARE(m_registry->find<PlannerWindow>(), again);
    QVERIFY(again->isVisible());
    QCOMPARE(again->list()->count(), 10);
}

void TestPlannerWindows::addShowsPlannerWhenNothingElseIsOnScreen()
{
    // The spy is set up before any window exists, so any emission during the test is counted.
    QSignalSpy ended(m_registry.get(), &WindowRegistry::lastWindowUnloaded);
    m_registry->show<MainBar>();
    PlannerWindow *planner = openPlanner();
    click(label(planner, PlannerWindow::kAdd));
    auto *adder = m_registry->find<AddDateWindow>();
    // The planner has no unsaved changes here, so closing it asks nothing.
    click(label(planner, PlannerWindow::kClose));
    click(label(m_registry->find<MainBar>(), MainBar::kClose)); // the main bar's exit
    settle();
    QVERIFY(!m_registry->isLoaded(MainBar::kId));

    // Only the add-date window is left on screen. Its Add brings up a planner that is visible this
    // time, holding just the new 5-row entry, and the last-window signal never fires.
    click(label(adder, AddDateWindow::kAdd));
    PlannerWindow *again = m_registry->find<PlannerWindow>();
    QVERIFY(again && again->isVisible());
    QCOMPARE(again->list()->count(), 5);
    QCOMPARE(ended.count(), 0);
}

void TestPlannerWindows::deleteAndAddNeverSave()
{
    const QStringList saved = QStringList{"a", "Delete #: 0", "n", "s", sep} +
                              QStringList{"b", "Delete #: 5", "n", "s", sep};
    writePlan(saved);
    const QByteArray onDisk = readFile(m_config->planFile());

    PlannerWindow *planner = openPlanner();
    // Row 7 is the "n" line of the second entry.
    planner->list()->setCurrentRow(7);
    // Deleting entry 0 removes rows 0 to 4. The second entry becomes the first, renumbered to 0,
    // and its "n" line moves from row 7 to row 2.
    click(label(planner, PlannerWindow::kDelete)); // the untouched box: "0"
    QCOMPARE(items(planner->list()), (QStringList{"b", "Delete #: 0", "n", "s", sep}));
    QCOMPARE(planner->list()->currentRow(), 2); // the same line stays the current one
    click(label(planner, PlannerWindow::kAdd));
    click(label(m_registry->find<AddDateWindow>(), AddDateWindow::kAdd));
    QCOMPARE(planner->list()->count(), 10);
    // After a delete and an add, the file is still byte-for-byte as loaded.
    QCOMPARE(readFile(m_config->planFile()), onDisk);

    click(label(planner, PlannerWindow::kClose)); // answered "Discard"
    QCOMPARE(m_questions.size(), 1);
    settle();
    // Discard keeps the file as written, so a new planner loads the original two entries.
    QCOMPARE(items(openPlanner()->list()), saved);
}

void TestPlannerWindows::deleteKeepsTheViewOnTheSameLines()
{
    QStringList saved;
    // 200 entries of 5 rows make 1000 rows. Entry k starts at row 5k with name "n" + k, and row
    // 500 is "d100".
    for (int k = 0; k < 200; ++k)
        saved += QStringList{"d" + QString::number(k), "Delete #: " + QString::number(5 * k),
                             "n" + QString::number(k), "s", sep};
    writePlan(saved);
    PlannerWindow *planner = openPlanner();
    QListWidget *list = planner->list();
    list->scrollToItem(list->item(500), QAbstractItemView::PositionAtTop);
    // Row 502 is "n100", the name line of entry 100.
    list->setCurrentRow(502);
    QCOMPARE(list->indexAt(QPoint(0, 0)).row(), 500);

    // Deleting entry 0 removes 5 rows above the view. The count drops to 995, "n100" stays current
    // at row 497, and the top row becomes 495, still "d100", so the same lines stay on screen.
    click(label(planner, PlannerWindow::kDelete)); // "0": the first entry
    QCOMPARE(list->count(), 995);
    QCOMPARE(list->currentItem()->text(), QStringLiteral("n100"));
    QTRY_COMPARE(list->indexAt(QPoint(0, 0)).row(), 495);
    QCOMPARE(list->item(495)->text(), QStringLiteral("d100"));
}

void TestPlannerWindows::oneReturnDeletesOneEntryAndSaysWhich()
{
    const QStringList first{"12/01/26", "Delete #: 0", "Baker", "bread", sep};
    const QStringList third{"12/24/26", "Delete #: 10", "", "party", sep};
    writePlan(first + QStringList{"12/13/26", "Delete #: 5", "Dentist", "9 am", sep} + third);
    PlannerWindow *planner = openPlanner();
    ClickLabel *hint = label(planner, PlannerWindow::kHintLine);
    QLineEdit *deleteBox = box(planner, PlannerWindow::kDeleteBox);
    deleteBox->setFocus();
    deleteBox->selectAll();
    // The box's "0" is selected, so typing gives "5".
    QTest::keyClicks(deleteBox, QStringLiteral("5"));
    QTest::keyClick(deleteBox, Qt::Key_Return);
    // The first Return deletes the entry at row 5 and empties the box. The second Return, with an
    // empty box, deletes nothing, so only Dentist is gone.
    QTest::keyClick(deleteBox, Qt::Key_Return);
    QStringList left = first + third;
    // The third entry moves from rows 10 to 14 to rows 5 to 9, and its number is rewritten from 10
    // to 5.
    left[6] = QStringLiteral("Delete #: 5");
    QCOMPARE(items(planner->list()), left);
    QCOMPARE(deleteBox->text(), QString());
    QCOMPARE(hint->text(), QStringLiteral("Deleted 12/13/26 Dentist; unsaved until Save."));

    // An entry without a name is named by its date; an add is told the same way.
    deleteBox->setText(QStringLiteral("5"));
    click(label(planner, PlannerWindow::kDelete));
    QCOMPARE(hint->text(), QStringLiteral("Deleted 12/24/26; unsaved until Save."));
    click(label(planner, PlannerWindow::kAdd));
    auto *adder = m_registry->find<AddDateWindow>();
    box(adder, AddDateWindow::kDate)->setText(QStringLiteral("01/05/27"));
    box(adder, AddDateWindow::kName)->setText(QStringLiteral("Smith, John"));
    click(label(adder, AddDateWindow::kAdd));
    QCOMPARE(hint->text(), QStringLiteral("Added 01/05/27 Smith, John; unsaved until Save."));
    click(label(planner, PlannerWindow::kSave));
    // After the second delete and one add, the list holds the Baker entry and the added one, two
    // entries.
    QCOMPARE(hint->text(), QStringLiteral("Saved 2 entries."));
}

void TestPlannerWindows::hintLine()
{
    PlannerWindow *planner = openPlanner();
    // movePointer goes through the window system, so the window must be exposed first.
    QVERIFY(QTest::qWaitForWindowExposed(planner));
    ClickLabel *hint = label(planner, PlannerWindow::kHintLine);

    QVERIFY(movePointer(label(planner, PlannerWindow::kSave)));
    QCOMPARE(hint->text(), QStringLiteral("Save the planner..."));
    // None of these widgets changes the hint. The text set by "Save" stays while the pointer
    // crosses them.
    for (QWidget *quiet : {static_cast<QWidget *>(planner->list()->viewport()),
                           static_cast<QWidget *>(box(planner, PlannerWindow::kDeleteBox)),
                           static_cast<QWidget *>(label(planner, FramedWindow::kTitleStrip)),
                           static_cast<QWidget *>(hint)}) {
        QVERIFY2(movePointer(quiet), qPrintable(quiet->objectName()));
        QCOMPARE(hint->text(), QStringLiteral("Save the planner..."));
    }
    QVERIFY(movePointer(label(planner, PlannerWindow::kAdd)));
    QCOMPARE(hint->text(), QStringLiteral("Add Item..."));
    QVERIFY(movePointer(label(planner, PlannerWindow::kDelete)));
    QCOMPARE(hint->text(), deleteHint);

    // Bare background between "Save" and "Delete".
    QVERIFY(movePointer(planner, QPoint(tw(2500), tw(2400))));
    QCOMPARE(hint->text(), FramedWindow::creditLine());
}

void TestPlannerWindows::saveAndReloadKeepsCommasAndQuotes()
{
    PlannerWindow *planner = openPlanner();
    click(label(planner, PlannerWindow::kAdd));
    auto *adder = m_registry->find<AddDateWindow>();
    box(adder, AddDateWindow::kDate)->setText(QStringLiteral("7/4/26"));
    box(adder, AddDateWindow::kName)->setText(QStringLiteral("Smith, John"));
    box(adder, AddDateWindow::kDescription)
        ->setText(QStringLiteral("\"picnic\", then <b>&amp; fireworks"));
    click(label(adder, AddDateWindow::kAdd));
    const QStringList added = items(planner->list());

    click(label(planner, PlannerWindow::kSave));
    QVERIFY(m_messages.isEmpty());
    // Commas, quotes and markup are written as typed, one field per line with CRLF, and nothing is
    // escaped.
    QCOMPARE(readFile(m_config->planFile()),
             QByteArray("7/4/26\r\nDelete #: 0\r\nSmith, John\r\n\"picnic\", then <b>&amp; "
                        "fireworks\r\n----------------\r\n"));

    click(label(planner, PlannerWindow::kClose));
    // After a save nothing is unsaved, so the close puts no question.
    QVERIFY(m_questions.isEmpty()); // all of it saved
    settle();
    QCOMPARE(items(openPlanner()->list()), added);
}

void TestPlannerWindows::failedSaveIsToldAndListStays()
{
    writePlan({"1/2/26", "Delete #: 0", "Old", "entry", "----------------"});
    const QByteArray old = readFile(m_config->planFile());
    PlannerWindow *planner = openPlanner();
    QCOMPARE(planner->list()->count(), 5);
    click(label(planner, PlannerWindow::kAdd));
    click(label(m_registry->find<AddDateWindow>(), AddDateWindow::kAdd));
    const QStringList before = items(planner->list());
    QCOMPARE(before.size(), 10);

    // The disk fills halfway through the new file: a save that went on would
    // leave a file cut short.
    InjectedWriteFailure full(old.size() / 2);
    click(label(planner, PlannerWindow::kSave));
    // The injected failure is ended before the file is read back for the checks.
    full.lift();

    QCOMPARE(readFile(m_config->planFile()), old);
    QCOMPARE(m_messages.size(), 1);
    // The message gives the path with native separators and the injected reason.
    QCOMPARE(m_messages[0], QStringLiteral("Could not save the planner to %1: %2.")
                                .arg(QDir::toNativeSeparators(m_config->planFile()),
                                     InjectedWriteFailure::reason()));
    QCOMPARE(items(planner->list()), before);
    // On failure the hint must not claim a save.
    QVERIFY(!label(planner, PlannerWindow::kHintLine)->text().startsWith(QStringLiteral("Saved")));
}

void TestPlannerWindows::unreadablePlanFileIsNeverReplaced_data()
{
    // clang-format off
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // A folder and a pipe share one reason. Only the size case has its own.
    QTest::newRow("a folder") << "folder" << "it is not an ordinary file";
    QTest::newRow("larger than 64 MiB") << "huge" << "it is larger than 64 MiB";
    QTest::newRow("a pipe") << "fifo" << "it is not an ordinary file";
    // clang-format on
}

void TestPlannerWindows::unreadablePlanFileIsNeverReplaced()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString plan = m_config->planFile();
    // When unreadableKindMissing gives a reason, this kind cannot be made here, and the row is
    // skipped with that reason.
    if (const QString missing = unreadableKindMissing(kind); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    // The size limit is 64 << 20 = 67,108,864 bytes.
    QVERIFY(makeUnreadable(kind, plan, qint64(64) << 20, "1/2/26\r\n"));
    const QFileInfo before(plan);

    PlannerWindow *planner = openPlanner();
    // Unreadable content loads as an empty list.
    QCOMPARE(planner->list()->count(), 0);
    click(label(planner, PlannerWindow::kAdd));
    click(label(m_registry->find<AddDateWindow>(), AddDateWindow::kAdd));
    // The save is refused with one message, and the file's kind, size and modification time stay
    // unchanged.
    click(label(planner, PlannerWindow::kSave));

    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0], QStringLiteral("Could not save the planner: the file %1 could not be "
                                           "read (%2), so it was left as it was.")
                                .arg(QDir::toNativeSeparators(plan), reason));
    const QFileInfo after(plan);
    QCOMPARE(after.isDir(), before.isDir());
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after.lastModified(), before.lastModified());
    // The refused save keeps the added entry's 5 rows in the list.
    QCOMPARE(planner->list()->count(), 5);
}

void TestPlannerWindows::plannerMenuItemClosesMenuHolder()
{
    // This writes a settings entry whose caption is "Ready". The last check expects a new holder
    // to show it in slot 1.
    m_config->writeSettings("[QS]\r\nQS1=/bin/true\r\nQS1N=Ready\r\n");
    MainBar *bar = m_registry->show<MainBar>();
    QPointer<MenuHolder> holder = m_registry->find<MenuHolder>();
    QVERIFY(holder);

    // Choose "Planner", the third item, from the popup the way a user does,
    // so the holder closes itself from its own popup's handler.
    bool chose = false;
    // The zero-delay timer is queued before the popup opens, so it runs once the popup is the
    // active one. With no popup, chose stays false and the QTRY below fails.
    QTimer::singleShot(0, this, [&chose] {
        QWidget *popup = QApplication::activePopupWidget();
        if (!popup)
            return;
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
        chose = true;
    });
    bar->popUpOptions();
    QTRY_VERIFY(chose);
    // The holder deletes itself later, so QTRY waits for the QPointer to go null.
    QTRY_VERIFY(!holder);
    QVERIFY(!m_registry->isLoaded(MenuHolder::kId));
    QVERIFY(bar->isVisible());
    PlannerWindow *planner = m_registry->find<PlannerWindow>();
    QVERIFY(planner && planner->isVisible());
    // A holder created later shows the stored names at once.
    QCOMPARE(m_registry->get<MenuHolder>()->slotCaption(1), QStringLiteral("Ready"));
}

void TestPlannerWindows::unsavedChangesAreAskedAbout_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("change"); // since the plan file was loaded
    QTest::addColumn<QString>("answer");
    // "X" and "close request" (Alt+F4) close a planner on screen; "bar's X"
    // unloads a planner that is only hidden, as nothing else is left on screen.
    for (const char *way : {"X", "close request", "bar's X"}) {
        // There are 3 ways, each with one "none" row and 2 changes times 4 answers, so 3 × 9 = 27
        // rows.
        QTest::addRow("%s, nothing unsaved", way) << QString(way) << "none" << QString();
        for (const char *change : {"added", "deleted"})
            for (const char *answer : {"save", "failing save", "discard", "cancel"})
                QTest::addRow("%s, %s, %s", way, change, answer)
                    << QString(way) << QString(change) << QString(answer);
    }
}

void TestPlannerWindows::unsavedChangesAreAskedAbout()
{
    QFETCH(QString, way);
    QFETCH(QString, change);
    QFETCH(QString, answer);
    // The file holds two entries, 10 rows.
    writePlan(QStringList{"a", "Delete #: 0", "n", "s", sep} +
              QStringList{"b", "Delete #: 5", "n", "s", sep});
    const QByteArray onDisk = readFile(m_config->planFile());
    // "failing save" answers Save, and the injected failure below makes that save fail.
    m_answer = answer == "cancel"    ? UnsavedAnswer::Cancel
               : answer == "discard" ? UnsavedAnswer::Discard
                                     : UnsavedAnswer::Save;
    QSignalSpy ended(m_registry.get(), &WindowRegistry::lastWindowUnloaded);
    MainBar *bar = m_registry->show<MainBar>();
    // A reference alone creates the planner hidden, as the add-date window's "Add" does.
    PlannerWindow *planner = way == "bar's X" ? m_registry->get<PlannerWindow>() : openPlanner();
    if (change == "added") {
        // Adding one entry gives 15 rows. Deleting number 5 removes the second entry and leaves 5
        // rows.
        click(label(m_registry->show<AddDateWindow>(), AddDateWindow::kAdd));
    } else if (change == "deleted") {
        box(planner, PlannerWindow::kDeleteBox)->setText(QStringLiteral("5"));
        planner->deleteEntry();
    }
    const QStringList shown = items(planner->list());
    QCOMPARE(shown.size(), change == "added" ? 15 : change == "deleted" ? 5 : 10);
    QCOMPARE(planner->isVisible(), way != "bar's X");

    // The optional wraps the failure so it is injected only in the failing-save rows.
    std::optional<InjectedWriteFailure> full;
    if (answer == "failing save")
        full.emplace(16); // the disk fills at once
    if (way == "X")
        click(label(planner, PlannerWindow::kClose));
    else if (way == "close request")
        planner->close();
    else
        click(label(bar, MainBar::kClose));
    // Resetting the optional ends the injected failure before the file is read back.
    full.reset();

    const bool asked = change != "none";
    QCOMPARE(m_questions.size(), asked ? 1 : 0);
    if (asked)
        QVERIFY2(m_questions[0].contains(QStringLiteral("planner")), qPrintable(m_questions[0]));
    // The planner stays loaded only when asked and either cancelled or its save failed. In every
    // other case it unloads.
    const bool stays = asked && (answer == "cancel" || answer == "failing save");
    QCOMPARE(m_messages.size(), answer == "failing save" ? 1 : 0);
    QCOMPARE(readFile(m_config->planFile()),
             asked && answer == "save" ? (shown.join("\r\n") + "\r\n").toUtf8() : onDisk);
    QCOMPARE(m_registry->isLoaded(PlannerWindow::kId), stays);
    if (stays)
        QCOMPARE(items(planner->list()), shown); // everything as it was
    // For the bar's X, the main bar stays loaded exactly when the planner does. The last-window
    // signal fires once only when both go.
    if (way == "bar's X") {
        QCOMPARE(m_registry->isLoaded(MainBar::kId), stays);
        QTRY_COMPARE(ended.count(), stays ? 0 : 1);
    } else {
        QVERIFY(bar->isVisible());
        QCOMPARE(planner->isVisible(), stays);
    }
}

void TestPlannerWindows::saveSaysHowManyEntries_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("said");
    QTest::newRow("none") << 0 << "Saved 0 entries.";
    QTest::newRow("one") << 1 << "Saved 1 entry.";
    QTest::newRow("three") << 3 << "Saved 3 entries.";
}

void TestPlannerWindows::saveSaysHowManyEntries()
{
    QFETCH(int, entries);
    QFETCH(QString, said);
    PlannerWindow *planner = openPlanner();
    // Each Add appends one 5-row entry, so three clicks give 15 rows.
    for (int i = 0; i < entries; ++i)
        click(label(m_registry->show<AddDateWindow>(), AddDateWindow::kAdd));
    QVERIFY(QTest::qWaitForWindowExposed(planner));
    ClickLabel *hint = label(planner, PlannerWindow::kHintLine);
    ClickLabel *save = label(planner, PlannerWindow::kSave);
    // As a person's mouse: the move comes through the window system.
    QVERIFY(movePointer(save));
    QCOMPARE(hint->text(), QStringLiteral("Save the planner..."));

    click(save);
    QCOMPARE(hint->text(), said);
    // Screen readers read the line as it is now.
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(hint);
    QVERIFY(read);
    QCOMPARE(read->text(QAccessible::Name), said);
    // Each entry writes five CRLF-ended lines, e.g. 3 entries give 15 line ends.
    QCOMPARE(readFile(m_config->planFile()).count("\r\n"), 5 * entries);
    QVERIFY(m_messages.isEmpty());
    // The pointer resting over "Save" leaves it; moving on gives the hints back.
    emit save->mouseMoved();
    QCOMPARE(hint->text(), said);
    QVERIFY(movePointer(planner, QPoint(tw(2500), tw(2400))));
    QCOMPARE(hint->text(), FramedWindow::creditLine());
}

void TestPlannerWindows::sessionEndAsksOrSaves_data()
{
    QTest::addColumn<bool>("unsaved");
    QTest::addColumn<bool>("mayAsk"); // what the session manager allows
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("goesOn"); // the session may end
    QTest::addColumn<bool>("saved");
    // clang-format off
    QTest::newRow("nothing unsaved")        << false << true  << ""        << true  << false;
    QTest::newRow("no question allowed")    << true  << false << ""        << true  << true;
    QTest::newRow("asked, save")            << true  << true  << "save"    << true  << true;
    QTest::newRow("asked, discard")         << true  << true  << "discard" << true  << false;
    QTest::newRow("asked, cancel")          << true  << true  << "cancel"  << false << false;
    // clang-format on
}

void TestPlannerWindows::sessionEndAsksOrSaves()
{
    QFETCH(bool, unsaved);
    QFETCH(bool, mayAsk);
    QFETCH(QString, answer);
    QFETCH(bool, goesOn);
    QFETCH(bool, saved);
    writePlan(QStringList{"a", "Delete #: 0", "n", "s", sep});
    const QByteArray onDisk = readFile(m_config->planFile());
    m_answer = answer == "cancel"    ? UnsavedAnswer::Cancel
               : answer == "discard" ? UnsavedAnswer::Discard
                                     : UnsavedAnswer::Save;
    m_registry->show<MainBar>();
    PlannerWindow *planner = openPlanner();
    if (unsaved)
        click(label(m_registry->show<AddDateWindow>(), AddDateWindow::kAdd));
    const QStringList shown = items(planner->list());

    int permissions = 0;
    // The callback counts how often permission to ask is sought, and the return value says whether
    // the session may end.
    QCOMPARE(m_registry->settleUnsavedForSessionEnd([&] {
        ++permissions;
        return mayAsk;
    }),
             goesOn);
    // Permission is asked for only when something would be lost, and once.
    QCOMPARE(permissions, unsaved ? 1 : 0);
    // A question is put only when something is unsaved and asking is allowed.
    QCOMPARE(m_questions.size(), unsaved && mayAsk ? 1 : 0);
    QCOMPARE(readFile(m_config->planFile()),
             saved ? (shown.join("\r\n") + "\r\n").toUtf8() : onDisk);
    // The windows stay until the session really ends.
    QVERIFY(planner->isVisible());
    QCOMPARE(items(planner->list()), shown);
}

void TestPlannerWindows::addSaysWhatNoReminderComesFrom_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("remindable");
    // The first three rows cannot be reminded of. Only a real date with a valid time can.
    QTest::newRow("no such day") << "02/30/26" << false;
    QTest::newRow("the date box's pattern") << "MM/DD/YY" << false;
    QTest::newRow("no such hour") << "12/24/26 25:00" << false;
    QTest::newRow("a date and a time") << "12/24/26 9:30 AM" << true;
}

void TestPlannerWindows::addSaysWhatNoReminderComesFrom()
{
    QFETCH(QString, date);
    QFETCH(bool, remindable);
    PlannerWindow *planner = openPlanner();
    click(label(planner, PlannerWindow::kAdd));
    auto *adder = m_registry->find<AddDateWindow>();
    box(adder, AddDateWindow::kDate)->setText(date);
    click(label(adder, AddDateWindow::kAdd));
    // Added as typed either way.
    QCOMPARE(items(planner->list()), (QStringList{date, "Delete #: 0", "", "", sep}));
    const QString said = label(planner, PlannerWindow::kHintLine)->text();
    // The hint matches the "not a date" text exactly when the date cannot be reminded of. For a
    // remindable date, it must be some other text.
    QCOMPARE(said == QStringLiteral("Not a date Venbrook can remind of: ") + date, !remindable);
}

void TestPlannerWindows::planFileChangedOnDisk_data()
{
    QTest::addColumn<QString>("how");    // how the other program writes the file
    QTest::addColumn<bool>("unsaved");   // the planner holds an added entry
    QTest::addColumn<bool>("takeFile");  // the answer to the question, if asked
    QTest::addColumn<bool>("showsFile"); // the list shows the file's entries after
    // clang-format off
    QTest::newRow("written in place")           << "in place" << false << false << true;
    QTest::newRow("replaced, as editors save")  << "replaced" << false << false << true;
    QTest::newRow("removed, then written anew") << "removed"  << false << false << true;
    QTest::newRow("unsaved, take the file's")   << "replaced" << true  << true  << true;
    QTest::newRow("unsaved, keep the planner's") << "in place" << true << false << false;
    // clang-format on
}

void TestPlannerWindows::planFileChangedOnDisk()
{
    QFETCH(QString, how);
    QFETCH(bool, unsaved);
    QFETCH(bool, takeFile);
    QFETCH(bool, showsFile);
    const QString plan = m_config->planFile();
    // The planner starts from a file with one entry, 5 rows.
    writePlan({"1/2/27", "Delete #: 0", "Ours", "", sep});
    PlannerWindow *planner = openPlanner();
    if (unsaved)
        click(label(m_registry->show<AddDateWindow>(), AddDateWindow::kAdd));
    const QStringList own = items(planner->list());
    m_twoWayAnswer = takeFile;

    // Another program's copy of the file: two entries, the second numbered
    // as it was before an entry above it went.
    const QByteArray theirs = "1/2/27\r\nDelete #: 0\r\nOurs\r\n\r\n----------------\r\n"
                              "1/3/27 10:00\r\nDelete #: 9\r\nTheirs\r\n\r\n----------------\r\n";
    // The file's second entry says 9 but sits at row 5, so the list shows it numbered 5.
    const QStringList theirLines{"1/2/27",       "Delete #: 0", "Ours",   "", sep,
                                 "1/3/27 10:00", "Delete #: 5", "Theirs", "", sep};
    // Three ways to write the file: a whole new file put in its place, removal then a new write,
    // or a write into the existing file.
    if (how == "replaced") {
        QVERIFY(writeFileAtomically(plan, theirs));
    } else {
        if (how == "removed")
            QVERIFY(QFile::remove(plan));
        QVERIFY(writeFile(plan, theirs));
    }

    if (unsaved) {
        // With unsaved work, the one two-way question decides. Without unsaved work, the list is
        // replaced silently and the hint says so.
        QTRY_COMPARE(m_twoWays, QStringList{PlannerWindow::changedOnDiskQuestion()});
    } else {
        QTRY_COMPARE(items(planner->list()), theirLines);
        QVERIFY(m_twoWays.isEmpty());
        QCOMPARE(label(planner, PlannerWindow::kHintLine)->text(),
                 QStringLiteral("The plan file changed on disk; shown as it is now."));
    }
    QCOMPARE(items(planner->list()), showsFile ? theirLines : own);
    // Unsaved work is empty exactly when the list shows the file's entries.
    QCOMPARE(planner->unsavedWork().isEmpty(), showsFile);

    // Either way the planner knows the file as it is now: a save replaces it
    // without asking again, and the watch does not take the save for a change.
    click(label(planner, PlannerWindow::kSave));
    // Save puts no further question, because the planner already knows the file as it now is.
    QCOMPARE(m_twoWays.size(), unsaved ? 1 : 0);
    QCOMPARE(readFile(plan), ((showsFile ? theirLines : own).join("\r\n") + "\r\n").toUtf8());
    // Waiting twice the watch's settle time lets any change notice from the save arrive. The
    // counts and the list must stay as they were.
    QTest::qWait(FileWatch::kSettleMs * 2);
    QCOMPARE(m_twoWays.size(), unsaved ? 1 : 0);
    QCOMPARE(items(planner->list()), showsFile ? theirLines : own);
}

void TestPlannerWindows::saveAsksBeforeReplacingAChangedFile_data()
{
    QTest::addColumn<QString>("save");  // how the save is asked for
    QTest::addColumn<bool>("saveOver"); // the answer to the question
    QTest::addColumn<bool>("replaced"); // the plan file holds the planner's list after
    // clang-format off
    QTest::newRow("\"Save\", cancel")             << "Save"    << false << false;
    QTest::newRow("\"Save\", save over it")       << "Save"    << true  << true;
    QTest::newRow("closing, save, cancel")        << "close"   << false << false;
    QTest::newRow("closing, save, save over it")  << "close"   << true  << true;
    QTest::newRow("session end, no one to ask")   << "session" << false << false;
    // clang-format on
}

void TestPlannerWindows::saveAsksBeforeReplacingAChangedFile()
{
    QFETCH(QString, save);
    QFETCH(bool, saveOver);
    QFETCH(bool, replaced);
    const QString plan = m_config->planFile();
    writePlan({"1/2/27", "Delete #: 0", "Ours", "", sep});
    m_registry->show<MainBar>();
    QPointer<PlannerWindow> planner = openPlanner();
    click(label(m_registry->show<AddDateWindow>(), AddDateWindow::kAdd));
    const QStringList own = items(planner->list());
    m_twoWayAnswer = saveOver;
    // Closing answers the unsaved-changes question with Save, which leads to the save-over
    // question.
    m_answer = UnsavedAnswer::Save;

    // Changed just before the save, before the watch has told the planner.
    const QByteArray theirs = "1/2/27\r\nDelete #: 0\r\nTheirs\r\n\r\n----------------\r\n";
    // The file is written in place just before the save, with one entry renamed "Theirs".
    QVERIFY(writeFile(plan, theirs));
    if (save == "Save") {
        click(label(planner, PlannerWindow::kSave));
    } else if (save == "close") {
        click(label(planner, PlannerWindow::kClose));
        QCOMPARE(m_questions.size(), 1);
    } else {
        // With no one to ask, session end must still let the session end.
        QVERIFY(m_registry->settleUnsavedForSessionEnd([] { return false; }));
    }

    // The save-over question is asked for "Save" and for closing, never at session end.
    QCOMPARE(m_twoWays.size(), save == "session" ? 0 : 1);
    if (!m_twoWays.isEmpty())
        QCOMPARE(m_twoWays.front(), PlannerWindow::saveOverChangesQuestion());
    QCOMPARE(readFile(plan), replaced ? (own.join("\r\n") + "\r\n").toUtf8() : theirs);
    // A cancelled close keeps the planner and its list.
    settle();
    // The planner is deleted only when a close goes on to save over the file.
    QCOMPARE(planner.isNull(), save == "close" && saveOver);
    if (planner && save != "session")
        QCOMPARE(items(planner->list()), own);

    // With no one to ask, the planner's entries go to a copy beside the file.
    const QStringList copies =
        QDir(QFileInfo(plan).path()).entryList({QStringLiteral("venbrookplan-*.ini")});
    QCOMPARE(copies.size(), save == "session" ? 1 : 0);
    if (!copies.isEmpty())
        QCOMPARE(readFile(QFileInfo(plan).dir().filePath(copies.front())),
                 (own.join("\r\n") + "\r\n").toUtf8());
}

// QTEST_MAIN builds the application and runs every private slot. The moc include after it is
// needed because this file declares a Q_OBJECT class.
QTEST_MAIN(TestPlannerWindows)
#include "test_planner_windows.moc"
