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

struct PressCase
{
    const char *row;
    // Sets the scene and gives the label-button to press.
    ClickLabel *(*open)(WindowRegistry &, const TempConfig &);
    // What the press did, in words that differ when it did something else.
    QString (*effect)(WindowRegistry &, const TempConfig &);
};

inline QString listLines(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out.join(u'|');
}

inline const std::vector<PressCase> &pressCases()
{
    static const std::vector<PressCase> cases{
        {"main bar X",
         [](WindowRegistry &r, const TempConfig &) {
             return label(r.show<Form1>(), Form1::kClose);
         },
         [](WindowRegistry &r, const TempConfig &) {
             return QStringLiteral("bar loaded: %1").arg(r.isLoaded(Form1::kId));
         }},
        {"main bar Options",
         [](WindowRegistry &r, const TempConfig &) {
             return label(r.show<Form1>(), Form1::kOptions);
         },
         [](WindowRegistry &, const TempConfig &) {
             const QWidget *popup = QApplication::activePopupWidget();
             return popup ? popup->objectName() : QStringLiteral("no popup");
         }},
        {"planner Add",
         [](WindowRegistry &r, const TempConfig &) {
             return label(r.show<Form10>(), Form10::kAdd);
         },
         [](WindowRegistry &r, const TempConfig &) {
             const Form11 *adder = r.find<Form11>();
             return QStringLiteral("add date shown: %1").arg(adder && adder->isVisible());
         }},
        {"planner Delete",
         [](WindowRegistry &r, const TempConfig &config) {
             QStringList lines;
             planner::addEntry(lines, "1/1/26", "first", "one");
             planner::addEntry(lines, "2/2/26", "second", "two");
             writeFile(config.planFile(), (lines.join("\r\n") + "\r\n").toUtf8());
             Form10 *planner = r.show<Form10>();
             box(planner, Form10::kDeleteBox)->setText(QStringLiteral("0"));
             return label(planner, Form10::kDelete);
         },
         [](WindowRegistry &r, const TempConfig &) { return listLines(r.find<Form10>()->list()); }},
        {"planner -",
         [](WindowRegistry &r, const TempConfig &) {
             return label(r.show<Form10>(), Form10::kMinimize);
         },
         [](WindowRegistry &r, const TempConfig &) {
             return QStringLiteral("minimized: %1").arg(r.find<Form10>()->isMinimized());
         }},
        {"music player Mini",
         [](WindowRegistry &r, const TempConfig &) { return label(r.show<Form7>(), Form7::kMini); },
         [](WindowRegistry &r, const TempConfig &) {
             const Form7 *player = r.find<Form7>();
             return QStringLiteral("%1 at height %2")
                 .arg(label(player, Form7::kMini)->text())
                 .arg(player->height());
         }},
        {"web news Get Web News",
         [](WindowRegistry &r, const TempConfig &config) {
             // An address that is never fetched: the press shows its failure line.
             config.writeSettings("[OPTION]\r\nNEWSURL=ftp://example.org/news\r\n");
             return label(r.show<Form9>(), Form9::kGetNews);
         },
         [](WindowRegistry &r, const TempConfig &) {
             const Form9 *news = r.find<Form9>();
             return news->findChild<QPlainTextEdit *>(Form9::kNewsText)->toPlainText();
         }},
        {"add date Add",
         [](WindowRegistry &r, const TempConfig &) {
             Form11 *adder = r.show<Form11>();
             box(adder, Form11::kDate)->setText(QStringLiteral("3/3/26"));
             box(adder, Form11::kName)->setText(QStringLiteral("third"));
             box(adder, Form11::kDescription)->setText(QStringLiteral("three"));
             return label(adder, Form11::kAdd);
         },
         [](WindowRegistry &r, const TempConfig &) {
             const Form10 *planner = r.find<Form10>();
             return QStringLiteral("add date loaded: %1; planner: %2")
                 .arg(r.isLoaded(Form11::kId))
                 .arg(planner ? listLines(planner->list()) : QStringLiteral("none"));
         }},
        {"add date X",
         [](WindowRegistry &r, const TempConfig &) {
             Form11 *adder = r.show<Form11>();
             box(adder, Form11::kName)->setText(QStringLiteral("dropped"));
             return label(adder, Form11::kClose);
         },
         [](WindowRegistry &r, const TempConfig &) {
             return QStringLiteral("add date loaded: %1; planner loaded: %2")
                 .arg(r.isLoaded(Form11::kId))
                 .arg(r.isLoaded(Form10::kId));
         }},
        {"quick-start setup Save",
         [](WindowRegistry &r, const TempConfig &) {
             Form3 *setup = r.show<Form3>();
             setup->commandBox(2)->setText(QStringLiteral("xterm -e top"));
             return label(setup, Form3::kSave);
         },
         [](WindowRegistry &, const TempConfig &config) {
             return QString::fromUtf8(config.settingsBytes());
         }},
        {"load skin X",
         [](WindowRegistry &r, const TempConfig &) {
             return label(r.show<Form6>(), Form6::kClose);
         },
         [](WindowRegistry &r, const TempConfig &) {
             const Form1 *bar = r.find<Form1>();
             return QStringLiteral("load skin loaded: %1; bar shown: %2")
                 .arg(r.isLoaded(Form6::kId))
                 .arg(bar && bar->isVisible());
         }},
    };
    return cases;
}

// Lets what a press set off run out, and puts away what it left open, so the
// next scene starts clean.
inline void settleAfterPress()
{
    catchUp();
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs a case with a fresh registry: press does the pressing, the case's
// effect says what it did.
template<class Press> QString runPressCase(const PressCase &c, Press press)
{
    TempConfig config;
    QString effect;
    {
        WindowRegistry registry;
        registry.setHome<Form1>();
        ClickLabel *button = c.open(registry, config);
        if (!button)
            return QStringLiteral("no button");
        press(button);
        catchUp();
        effect = c.effect(registry, config);
    }
    settleAfterPress();
    return effect;
}

} // namespace venbrook::test
