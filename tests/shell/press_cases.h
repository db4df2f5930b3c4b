/*
 * Gathers label-buttons whose press has a visible effect, each as a PressCase pairing a scene
 * builder with an effect reader. runPressCase gives each run a new TempConfig and a registry whose
 * home is MainBar. It then calls open, applies the caller's press, lets queued work run and reads
 * the effect while the registry still exists. After the registry is destroyed it calls
 * settleAfterPress. Because outcomes are compared only as strings, each effect must produce
 * different text whenever the press did something different.
 */
#pragma once
// Label-buttons whose press shows plainly what it did, for tests that press
// them another way (a key, a screen reader's Press action) and compare what
// that did with what a mouse click does. Each case sets its own scene in a
// fresh settings folder and registry.

#include "every_window.h"
#include "planner/planner_list.h"
#include "support/catch_up.h"
#include "support/controls.h"
#include "support/test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>

namespace venbrook::test {

// A press case: open builds the scene in the given registry and settings folder and returns the
// button; effect describes the result afterwards.
struct PressCase
{
    // Row name for QTest::newRow, so each must be unique.
    const char *row;
    // Sets the scene and gives the label-button to press.
    ClickLabel *(*open)(WindowRegistry &, const TempConfig &);
    // What the press did, in words that differ when it did something else.
    QString (*effect)(WindowRegistry &, const TempConfig &);
};

// Joins the item texts with '|', so both the content and the order of the rows are compared: items
// "a" and "b" give "a|b", and an empty list gives an empty string.
inline QString listLines(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out.join(u'|');
}

// Built once as a function-local static, like everyWindow(), so an index taken in a _data function
// names the same case later.
inline const std::vector<PressCase> &pressCases()
{
    static const std::vector<PressCase> cases{
        {"main bar X",
         [](WindowRegistry &r, const TempConfig &) {
             return label(r.show<MainBar>(), MainBar::kClose);
         },
         [](WindowRegistry &r, const TempConfig &) {
             // Whether the registry still holds the main bar after its X was pressed.
             return QStringLiteral("bar loaded: %1").arg(r.isLoaded(MainBar::kId));
         }},
        {"main bar Options",
         [](WindowRegistry &r, const TempConfig &) {
             return label(r.show<MainBar>(), MainBar::kOptions);
         },
         [](WindowRegistry &, const TempConfig &) {
             // Reports the object name of whichever popup is active, so both ways of pressing must
             // open the same popup; with none open the text is fixed.
             const QWidget *popup = QApplication::activePopupWidget();
             return popup ? popup->objectName() : QStringLiteral("no popup");
         }},
        {"planner Add",
         [](WindowRegistry &r, const TempConfig &) {
             return label(r.show<PlannerWindow>(), PlannerWindow::kAdd);
         },
         [](WindowRegistry &r, const TempConfig &) {
             const AddDateWindow *adder = r.find<AddDateWindow>();
             // Checks for null first, so a press that never made the add-date window reads as
             // false instead of crashing.
             return QStringLiteral("add date shown: %1").arg(adder && adder->isVisible());
         }},
        {"planner Delete",
         [](WindowRegistry &r, const TempConfig &config) {
             QStringList lines;
             // Two entries are written to the plan file before the planner is shown, so the
             // planner starts with a known list.
             planner::addEntry(lines, "1/1/26", "first", "one");
             planner::addEntry(lines, "2/2/26", "second", "two");
             // Lines are joined with CRLF and end with one, so the file holds two complete lines.
             writeFile(config.planFile(), (lines.join("\r\n") + "\r\n").toUtf8());
             PlannerWindow *planner = r.show<PlannerWindow>();
             // Delete is set to act on the number 0; the effect then shows which rows are left.
             box(planner, PlannerWindow::kDeleteBox)->setText(QStringLiteral("0"));
             return label(planner, PlannerWindow::kDelete);
         },
         [](WindowRegistry &r, const TempConfig &) {
             return listLines(r.find<PlannerWindow>()->list());
         }},
        {"planner -",
         [](WindowRegistry &r, const TempConfig &) {
             return label(r.show<PlannerWindow>(), PlannerWindow::kMinimize);
         },
         [](WindowRegistry &r, const TempConfig &) {
             // Whether the planner is minimized after its minimize label was pressed.
             return QStringLiteral("minimized: %1").arg(r.find<PlannerWindow>()->isMinimized());
         }},
        {"music player Mini",
         [](WindowRegistry &r, const TempConfig &) {
             return label(r.show<MusicPlayerWindow>(), MusicPlayerWindow::kMini);
         },
         [](WindowRegistry &r, const TempConfig &) {
             const MusicPlayerWindow *player = r.find<MusicPlayerWindow>();
             // Combines the Mini label's caption with the player's height, so both must change the
             // same way for the two texts to match.
             return QStringLiteral("%1 at height %2")
                 .arg(label(player, MusicPlayerWindow::kMini)->text())
                 .arg(player->height());
         }},
        {"web news Get Web News",
         [](WindowRegistry &r, const TempConfig &config) {
             // An address that is never fetched: the press shows its failure line.
             config.writeSettings("[OPTION]\r\nNEWSURL=ftp://example.org/news\r\n");
             // The settings are written before the window is shown, so the window sees that news
             // address.
             return label(r.show<WebNewsWindow>(), WebNewsWindow::kGetNews);
         },
         [](WindowRegistry &r, const TempConfig &) {
             const WebNewsWindow *news = r.find<WebNewsWindow>();
             // The whole text of the news box, which here holds the line the failed fetch put
             // there.
             return news->findChild<QPlainTextEdit *>(WebNewsWindow::kNewsText)->toPlainText();
         }},
        {"add date Add",
         [](WindowRegistry &r, const TempConfig &) {
             // Fills date, name and description, then returns Add.
             AddDateWindow *adder = r.show<AddDateWindow>();
             box(adder, AddDateWindow::kDate)->setText(QStringLiteral("3/3/26"));
             box(adder, AddDateWindow::kName)->setText(QStringLiteral("third"));
             box(adder, AddDateWindow::kDescription)->setText(QStringLiteral("three"));
             return label(adder, AddDateWindow::kAdd);
         },
         [](WindowRegistry &r, const TempConfig &) {
             const PlannerWindow *planner = r.find<PlannerWindow>();
             // Whether the add-date window is still loaded, plus the planner's rows, or "none"
             // when the registry has no planner.
             return QStringLiteral("add date loaded: %1; planner: %2")
                 .arg(r.isLoaded(AddDateWindow::kId))
                 .arg(planner ? listLines(planner->list()) : QStringLiteral("none"));
         }},
        {"add date X",
         [](WindowRegistry &r, const TempConfig &) {
             AddDateWindow *adder = r.show<AddDateWindow>();
             // Text is typed but never added, so the effect shows what closing does with unsaved
             // input.
             box(adder, AddDateWindow::kName)->setText(QStringLiteral("dropped"));
             return label(adder, AddDateWindow::kClose);
         },
         [](WindowRegistry &r, const TempConfig &) {
             // Whether the add-date window and the planner are still loaded after X.
             return QStringLiteral("add date loaded: %1; planner loaded: %2")
                 .arg(r.isLoaded(AddDateWindow::kId))
                 .arg(r.isLoaded(PlannerWindow::kId));
         }},
        {"quick-start setup Save",
         [](WindowRegistry &r, const TempConfig &) {
             QuickStartSetupWindow *setup = r.show<QuickStartSetupWindow>();
             // Only command box 2 is set before Save.
             setup->commandBox(2)->setText(QStringLiteral("xterm -e top"));
             return label(setup, QuickStartSetupWindow::kSave);
         },
         [](WindowRegistry &, const TempConfig &config) {
             // The raw settings file decoded as UTF-8, so every byte Save wrote takes part in the
             // comparison.
             return QString::fromUtf8(config.settingsBytes());
         }},
        {"load skin X",
         [](WindowRegistry &r, const TempConfig &) {
             return label(r.show<LoadSkinWindow>(), LoadSkinWindow::kClose);
         },
         [](WindowRegistry &r, const TempConfig &) {
             const MainBar *bar = r.find<MainBar>();
             // Whether Load Skin is still loaded, and whether the bar exists and is visible.
             return QStringLiteral("load skin loaded: %1; bar shown: %2")
                 .arg(r.isLoaded(LoadSkinWindow::kId))
                 .arg(bar && bar->isVisible());
         }},
    };
    return cases;
}

// Lets what a press set off run out, and puts away what it left open, so the
// next scene starts clean.
inline void settleAfterPress()
{
    // Runs pending work first, so any popup it opens exists before the loop below closes popups.
    catchUp();
    // Repeats until none is active, since closing one popup can leave another active.
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    // Destroys objects queued with deleteLater now, so they cannot outlive the case.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs a case with a fresh registry: press does the pressing, the case's
// effect says what it did.
template<class Press> QString runPressCase(const PressCase &c, Press press)
{
    // Declared outside the inner block, so the settings folder exists for the registry's whole
    // life, including while it is destroyed.
    TempConfig config;
    QString effect;
    {
        // Scoped so the registry and its windows are destroyed before settleAfterPress runs.
        WindowRegistry registry;
        registry.setHome<MainBar>();
        ClickLabel *button = c.open(registry, config);
        // Without a button the run stops with a fixed text, and neither press nor effect is
        // called.
        if (!button)
            return QStringLiteral("no button");
        press(button);
        // Lets queued work from the press run before the effect is read.
        catchUp();
        // Read inside the block, while the registry and its windows still exist.
        effect = c.effect(registry, config);
    }
    settleAfterPress();
    return effect;
}

} // namespace venbrook::test
