/*
 * Describes every shown window as a table of WindowCase rows that tests index by position. Each
 * row pairs an open function, made from openWindow<T>, with the window's expected title, Tab
 * order, label-buttons and named controls. Both ButtonCase and NamedCase find their control by
 * object name, so the strings must match the names the windows give their children. The table is
 * built once, on the first call to everyWindow(), and is only read after that.
 */
#pragma once
// Every shown window as a keyboard user and a screen reader meet it: its name,
// the order Tab walks, its buttons and its named boxes and lists. Shared by the
// keyboard and the accessibility tests, so both walk the same windows.

#include "loadskin/load_skin_window.h"
#include "mainbar/main_bar.h"
#include "music/music_player_window.h"
#include "music/music_setup_window.h"
#include "planner/add_date_window.h"
#include "planner/planner_window.h"
#include "quickstart/application_chooser_window.h"
#include "quickstart/program_browser_window.h"
#include "quickstart/quick_start_names_window.h"
#include "quickstart/quick_start_setup_window.h"
#include "shell/window_registry.h"
#include "webnews/web_news_window.h"

#include <QStringList>

#include <vector>

namespace venbrook::test {

// One label-button: the test compares `name` and `description` with the control's accessible Name
// and Description, and where `description` is left as {}, the expected Description is an empty
// QString.
struct ButtonCase
{
    // Object name the control is looked up by; it points at a string literal, so it stays valid
    // for as long as the table does.
    const char *control;
    QString name;        // what a screen reader calls it
    QString description; // the hint the mouse would show there
};

// A box or list whose accessible Name must equal `name`; when `caption` is set, the control's
// Label relation must point at that caption, whose own Name must then be the same text.
struct NamedCase
{
    const char *control;
    QString name;
    // When null, the test requires the control to have no Label relation at all.
    const char *caption; // the label beside it that names it, or null
};

// One window. The test first checks its title, then its buttons and named controls, then its
// status line.
struct WindowCase
{
    // Row name handed to QTest::newRow, so it must be unique across the table.
    const char *row;
    // Plain function pointer rather than a template, so rows for different window types share one
    // field type.
    FramedWindow *(*open)(WindowRegistry &);
    QString title;
    // From the control that has the focus when the window opens, as Tab walks.
    QStringList tabOrder;
    // Order does not matter: both this list and the window's shown push buttons are sorted before
    // they are compared. Every shown push button must be listed, though, or the comparison fails.
    std::vector<ButtonCase> buttons;
    // May be empty, as in the main bar row, where only the buttons and the status line are
    // checked.
    std::vector<NamedCase> named;
    // Object name of a label that must report the StatusBar role with FramedWindow::creditLine()
    // as its Name.
    const char *statusLine; // the hint line, or null
};

// Works only for a T whose pointer converts to FramedWindow*; the registry decides whether
// show<T>() makes a new window or reuses one.
template<class T> FramedWindow *openWindow(WindowRegistry &registry)
{
    return registry.show<T>();
}

// A function-local static, so the vector is built once, on first use. The _data function and the
// test function therefore index the same rows.
inline const std::vector<WindowCase> &everyWindow()
{
    // Declared static ahead of the table so that several rows can share them: appsHint serves all
    // four Apps buttons.
    static const QString appsHint = QStringLiteral("Choose one of the installed applications");
    static const QString quickStartHint =
        QStringLiteral("Setup Quick Start Menu for easy access to your fav. programs");
    // Rows appear in this order as test rows. Two rows share the title "Venbrook", so titles are
    // not unique, but row names are.
    static const std::vector<WindowCase> windows{
        {"main bar",
         openWindow<MainBar>,
         "Venbrook",
         {"Label4", "Label5", "Label10", "Label11"},
         {{"Label10", "Minimize", "Click to minimize"},
          {"Label11", "Close", "Click to exit"},
          {"Label4", "Quick Start", quickStartHint},
          {"Label5", "Options", "Click to see options"}},
         {},
         "Label3"},
        {"quick-start setup",
         openWindow<QuickStartSetupWindow>,
         "Venbrook - Quick Start Setup",
         {"Text1", "Label15", "Label2", "Text2", "Label16", "Label7", "Text3", "Label17", "Label8",
          "Text4", "Label18", "Label9", "Label12", "Label13", "Label10", "Label11"},
         {{"Label10", "Minimize", {}},
          {"Label11", "Close", {}},
          {"Label15", "Apps", appsHint},
          {"Label16", "Apps", appsHint},
          {"Label17", "Apps", appsHint},
          {"Label18", "Apps", appsHint},
          {"Label2", "Browse for command 1", {}},
          {"Label7", "Browse for command 2", {}},
          {"Label8", "Browse for command 3", {}},
          {"Label9", "Browse for command 4", {}},
          {"Label12", "Set Names", {}},
          {"Label13", "Save", {}}},
         {{"Text1", "Command 1", "Label3"},
          {"Text2", "Command 2", "Label4"},
          {"Text3", "Command 3", "Label5"},
          {"Text4", "Command 4", "Label6"}},
         nullptr},
        {"program browser",
         openWindow<ProgramBrowserWindow>,
         "Venbrook",
         {"File1", "Label12", "Label2", "Label11", "Dir1"},
         {{"Label2", "Minimize", {}}, {"Label11", "Close", {}}, {"Label12", "Save", {}}},
         {{"Dir1", "Folders", nullptr}, {"File1", "Files", nullptr}},
         nullptr},
        {"installed applications",
         openWindow<ApplicationChooserWindow>,
         "Venbrook - Installed Applications",
         {"Text1", "List1", "Label12", "Label2", "Label11"},
         {{"Label2", "Minimize", {}}, {"Label11", "Close", {}}, {"Label12", "Choose", {}}},
         {{"Text1", "Find", "Label3"}, {"List1", "Installed applications", nullptr}},
         nullptr},
        {"quick-start names",
         openWindow<QuickStartNamesWindow>,
         "Venbrook - Set Q.S. Names",
         {"Text1", "Text2", "Text3", "Text4", "Label8", "Label2", "Label3"},
         {{"Label2", "Minimize", {}}, {"Label3", "Close", {}}, {"Label8", "Save Names", {}}},
         {{"Text1", "Name for command 1", "Label4"},
          {"Text2", "Name for command 2", "Label7"},
          {"Text3", "Name for command 3", "Label5"},
          {"Text4", "Name for command 4", "Label6"}},
         nullptr},
        {"load skin",
         openWindow<LoadSkinWindow>,
         "Venbrook - Load Skin",
         {"Dir1", "Label4", "Label2", "Label3"},
         {{"Label2", "Minimize", {}}, {"Label3", "Close", {}}, {"Label4", "Set Skin", {}}},
         {{"Dir1", "Folders", nullptr}},
         nullptr},
        {"music player",
         openWindow<MusicPlayerWindow>,
         "Venbrook - Music Player",
         {"File1", "Label10", "Label11", "Label3", "Label4", "Label5", "Label7", "Label9",
          "Label6"},
         {{"Label10", "Minimize", {}},
          {"Label11", "Close", {}},
          {"Label3", "Play", {}},
          {"Label4", "Pause", {}},
          {"Label5", "Stop", {}},
          {"Label7", "Setup", {}},
          {"Label9", "Attach", {}},
          {"Label6", "Mini", {}}},
         {{"File1", "Music files", nullptr}},
         nullptr},
        {"music setup",
         openWindow<MusicSetupWindow>,
         "Venbrook - Music Player Setup",
         {"Dir1", "Label4", "Label10", "Label11"},
         {{"Label10", "Minimize", {}}, {"Label11", "Close", {}}, {"Label4", "Set Directory", {}}},
         {{"Dir1", "Folders", nullptr}},
         nullptr},
        {"web news",
         openWindow<WebNewsWindow>,
         "Venbrook - Web News",
         {"Text3", "Text1", "Label2", "Label10", "Label11"},
         {{"Label10", "Minimize", {}}, {"Label11", "Close", {}}, {"Label2", "Get Web News", {}}},
         {{"Text3", "Address", nullptr}, {"Text1", "News", nullptr}},
         nullptr},
        {"planner",
         openWindow<PlannerWindow>,
         "Venbrook - Planner",
         {"List1", "Label2", "Label3", "Label4", "Text2", "Label10", "Label11"},
         {{"Label10", "Minimize", {}},
          {"Label11", "Close", {}},
          {"Label2", "Add", "Add Item..."},
          {"Label3", "Save", "Save the planner..."},
          {"Label4", "Delete", "Enter the number next to the Date you wish to delete..."}},
         {{"List1", "Planner", nullptr}, {"Text2", "Delete number", nullptr}},
         "Label5"},
        {"add date",
         openWindow<AddDateWindow>,
         "Venbrook - Planner - Add Date",
         {"Text1", "Text2", "Text3", "Label5", "Label10", "Label11"},
         {{"Label10", "Minimize", {}}, {"Label11", "Close", {}}, {"Label5", "Add", {}}},
         {{"Text1", "Date", "Label2"},
          {"Text2", "Name", "Label3"},
          {"Text3", "Description", "Label4"}},
         nullptr},
    };
    // Returns a reference to the static vector, so callers never copy the table.
    return windows;
}

} // namespace venbrook::test
