// The program browser: listing program files, the slot marker and the delivery
// into the setup window.

#include "lists/file_list.h"
#include "lists/folder_list.h"
#include "mainbar/menu_holder.h"
#include "quick_start_helpers.h"
#include "quickstart/command_words.h"
#include "quickstart/program_browser_window.h"
#include "quickstart/quick_start_setup_window.h"
#include "quickstart/slot_store.h"
#include "shell/window_registry.h"
#include "support/test_support.h"

#include <QAction>
#include <QDir>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

using namespace venbrook;
using namespace venbrook::test;

class TestProgramBrowser : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void commandLineJoin_data();
    void commandLineJoin();
    void listsExactlyTheExecutables();
    void searchThenSaveFillsOnlyThatSlot_data();
    void searchThenSaveFillsOnlyThatSlot();
    void saveWithoutSelection_data();
    void saveWithoutSelection();
    void badMarkerDoesNothing_data();
    void badMarkerDoesNothing();
    void startFolderOfACommand_data();
    void startFolderOfACommand();
    void opensWhereTheSlotsProgramIs();
    void focusStartsInFileList();
    void pickedProgramLaunchesFromMenu();
};

namespace {

// The text of every row, top to bottom.
QStringList rowsOf(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

// Commands for slots 1 to kSlotCount, so slot n is at index n - 1.
QStringList commandsOf(QuickStartSetupWindow *form)
{
    QStringList out;
    for (int slot = 1; slot <= kSlotCount; ++slot)
        out.append(form->commandBox(slot)->text());
    return out;
}

// The setup window with unsaved edits in every box, and the browser opened for slot.
ProgramBrowserWindow *openBrowser(WindowRegistry &registry, int slot)
{
    QuickStartSetupWindow *setup = registry.show<QuickStartSetupWindow>();
    for (int s = 1; s <= kSlotCount; ++s)
        setup->commandBox(s)->setText(QStringLiteral("edit %1").arg(s));
    if (!clickLabel(setup, QuickStartSetupWindow::kSlotRows[slot - 1].search))
        return nullptr;
    ProgramBrowserWindow *browser = registry.find<ProgramBrowserWindow>();
    if (!browser || !QTest::qWaitForWindowExposed(browser))
        return nullptr;
    return browser;
}

// Where the system keeps its programs, as it says: the browser's fallback.
QString systemPrograms()
{
#ifdef Q_OS_WIN
    // Forward slashes, to match the paths the folder and file lists report.
    return QDir::fromNativeSeparators(qEnvironmentVariable("ProgramFiles"));
#else
    return QStringLiteral("/usr/bin");
#endif
}

// Selects through a real mouse click on the row's centre, as a user would. A name not in the list
// leaves the selection unchanged.
void selectFile(FileList *list, const QString &name)
{
    const int row = static_cast<int>(rowsOf(list).indexOf(name));
    if (row >= 0)
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
}

} // namespace

// Deletes windows that were scheduled for deletion, so none outlives its test and disturbs the
// next one.
void TestProgramBrowser::cleanup()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestProgramBrowser::commandLineJoin_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("program"); // what the launcher will start
#ifdef Q_OS_WIN
    // The system splits the program's own word at its closing quote,
    // backslashes and all; a Windows file name holds no quote.
    QTest::newRow("plain") << "C:/Tools"
                           << "gimp.exe"
                           << "C:\\Tools\\gimp.exe"
                           << "C:\\Tools\\gimp.exe";
    // A separator is always added between folder and name, even after a root that already ends in
    // one.
    QTest::newRow("root: two separators") << "C:/"
                                          << "tool.exe"
                                          << "C:\\\\tool.exe"
                                          << "C:\\\\tool.exe";
    // With no file chosen, the line is the folder with a trailing separator.
    QTest::newRow("no selection") << "C:/Tools"
                                  << ""
                                  << "C:\\Tools\\"
                                  << "C:\\Tools\\";
    QTest::newRow("no selection, blank in folder") << "C:/My Tools"
                                                   << ""
                                                   << "\"C:\\My Tools\\\""
                                                   << "C:\\My Tools\\";
    QTest::newRow("blank in folder") << "C:/My Tools"
                                     << "run.exe"
                                     << "\"C:\\My Tools\\run.exe\""
                                     << "C:\\My Tools\\run.exe";
    QTest::newRow("blank in name") << "C:/Tools"
                                   << "run me.bat"
                                   << "\"C:\\Tools\\run me.bat\""
                                   << "C:\\Tools\\run me.bat";
    // A single quote needs no quoting on Windows; off Windows the same name is quoted.
    QTest::newRow("single quote in name") << "C:/Tools"
                                          << "it's.exe"
                                          << "C:\\Tools\\it's.exe"
                                          << "C:\\Tools\\it's.exe";
#else
    QTest::newRow("plain") << "/usr/bin"
                           << "gimp"
                           << "/usr/bin/gimp"
                           << "/usr/bin/gimp";
    QTest::newRow("root: two separators") << "/"
                                          << "tool"
                                          << "//tool"
                                          << "//tool";
    QTest::newRow("no selection") << "/usr/bin"
                                  << ""
                                  << "/usr/bin/"
                                  << "/usr/bin/";
    QTest::newRow("no selection, blank in folder") << "/home/me/my tools"
                                                   << ""
                                                   << "\"/home/me/my tools/\""
                                                   << "/home/me/my tools/";
    QTest::newRow("blank in folder") << "/home/me/my tools"
                                     << "run"
                                     << "\"/home/me/my tools/run\""
                                     << "/home/me/my tools/run";
    QTest::newRow("blank in name") << "/opt"
                                   << "run me"
                                   << "\"/opt/run me\""
                                   << "/opt/run me";
    QTest::newRow("quote in name") << "/opt"
                                   << "say \"hi\""
                                   << "\"/opt/say \\\"hi\\\"\""
                                   << "/opt/say \"hi\"";
    QTest::newRow("single quote in name") << "/opt"
                                          << "it's"
                                          << "\"/opt/it's\""
                                          << "/opt/it's";
    QTest::newRow("backslash in name") << "/opt"
                                       << "a\\b"
                                       << "\"/opt/a\\\\b\""
                                       << "/opt/a\\b";
#endif
}

// Checks the joined line, and that it splits back into exactly one word: the program the launcher
// will start.
void TestProgramBrowser::commandLineJoin()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, line);
    QFETCH(QString, program);
    QCOMPARE(programCommandLine(folder, name), line);
    QCOMPARE(splitCommandLine(line).words, QStringList{program});
}

void TestProgramBrowser::listsExactlyTheExecutables()
{
    TempConfig config;
    QTemporaryDir tmp;
    QVERIFY(QDir(tmp.path()).mkdir("sub"));
#ifdef Q_OS_WIN
    // The kinds PATHEXT names, in any letter case, and shortcuts; by name
    // alone, so the files need hold nothing.
    for (const char *name :
         {"tool.exe", "Beta.BAT", "run.cmd", "tool", "notes.txt", "secret.exe", "sub/inner.exe"})
        QVERIFY(writeFile(tmp.filePath(name), ""));
    // The shortcut points at the test helper, so it leads to a real program.
    QVERIFY(QFile::link(testHelperPath(), tmp.filePath("Shortcut.lnk")));
    // The hidden attribute keeps secret.exe out of the list, even though its name is a program's.
    QVERIFY(SetFileAttributesW(
        reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(tmp.filePath("secret.exe")).utf16()),
        FILE_ATTRIBUTE_HIDDEN));
    // Sorted without regard to case. "tool" without an extension, notes.txt and the sub folder are
    // all left out.
    const QStringList programs{"Beta.BAT", "run.cmd", "Shortcut.lnk", "tool.exe"};
    const QString tool = "tool.exe";
    const QString inner = "inner.exe";
#else
    // Files with the executable bit, whatever their names.
    writeProgram(tmp.filePath("tool"), tmp.filePath("x"));
    writeProgram(tmp.filePath("Beta.sh"), tmp.filePath("x"));
    writeProgram(tmp.filePath(".hidden"), tmp.filePath("x"));
    writeFile(tmp.filePath("notes.exe"), "not executable here");
    writeProgram(tmp.filePath("sub/inner"), tmp.filePath("x"));
    const QStringList programs{"Beta.sh", "tool"};
    const QString tool = "tool";
    const QString inner = "inner";
#endif

    WindowRegistry registry;
    ProgramBrowserWindow *browser = openBrowser(registry, 1);
    QVERIFY(browser);
    FolderList *dir = browser->folderList();
    FileList *files = browser->fileList();
    dir->setPath(tmp.path());
    QCOMPARE(rowsOf(files), programs);
    selectFile(files, tool);
    QCOMPARE(files->selectedFileName(), tool);

    // rowOf gives -1 for a folder that is not listed.
    const int sub = dir->rowOf(tmp.filePath("sub"));
    QVERIFY(sub >= 0);
    // Opened from the keyboard; the double click is the folder list's own test.
    dir->setCurrentRow(sub);
    QTest::keyClick(dir, Qt::Key_Return);
    QCOMPARE(files->path(), tmp.filePath("sub"));
    QCOMPARE(rowsOf(files), QStringList{inner});
    QCOMPARE(files->selectedFileName(), QString());
}

void TestProgramBrowser::searchThenSaveFillsOnlyThatSlot_data()
{
    QTest::addColumn<int>("slot");
    for (int slot = 1; slot <= kSlotCount; ++slot)
        QTest::addRow("slot %d", slot) << slot;
}

void TestProgramBrowser::searchThenSaveFillsOnlyThatSlot()
{
    QFETCH(int, slot);
    TempConfig config;
    config.writeSettings("[QS]\r\nQS1=/bin/saved\r\n");
    QTemporaryDir tmp;
    const QString tool = tmp.filePath(programName("tool"));
    writeProgram(tool, tmp.filePath("x"));

    WindowRegistry registry;
    QPointer<ProgramBrowserWindow> browser = openBrowser(registry, slot);
    QVERIFY(browser && browser->isVisible());
    QuickStartSetupWindow *setup = registry.find<QuickStartSetupWindow>();
    // The setup window is hidden while the browser is open. The slot marker holds the slot's
    // number but is never shown.
    QVERIFY(!setup->isVisible());
    QCOMPARE(browser->slotMarker()->text(), QString::number(slot));
    QVERIFY(!browser->slotMarker()->isVisibleTo(browser));

    browser->folderList()->setPath(tmp.path());
    // A double click only selects; nothing is delivered before "Save".
    FileList *files = browser->fileList();
    QTest::mouseDClick(files->viewport(), Qt::LeftButton, {},
                       files->visualItemRect(files->item(0)).center());
    QVERIFY(browser->isVisible());
    QVERIFY(!setup->isVisible());

    // Save unloads the browser, shows the setup window again, and fills only the box of the marked
    // slot.
    QVERIFY(clickLabel(browser, ProgramBrowserWindow::kSave));
    QVERIFY(!registry.isLoaded(ProgramBrowserWindow::kId));
    QVERIFY(setup->isVisible());
    // The program as the system writes its paths, which the launcher reads back whole.
    const QStringList commands = commandsOf(setup);
    QCOMPARE(splitCommandLine(commands[slot - 1]).words,
             QStringList{QDir::toNativeSeparators(tool)});
    for (int other = 1; other <= kSlotCount; ++other) {
        if (other != slot)
            QCOMPARE(commands[other - 1], QString("edit %1").arg(other));
    }
    QCOMPARE(config.settingsBytes(), QByteArray("[QS]\r\nQS1=/bin/saved\r\n"));
    // The browser is deleted later, not during the click, so this waits for it.
    QTRY_VERIFY(browser.isNull());
}

void TestProgramBrowser::saveWithoutSelection_data()
{
    QTest::addColumn<bool>("atRoot");
    QTest::newRow("folder") << false;
    QTest::newRow("root") << true;
}

void TestProgramBrowser::saveWithoutSelection()
{
    QFETCH(bool, atRoot);
    TempConfig config;
    QTemporaryDir tmp;
    writeProgram(tmp.filePath(programName("tool")), tmp.filePath("x"));
    // At the root, the folder plus its separator gives two separators in a row.
    const QString folder = atRoot ? QDir::rootPath() : tmp.path();

    WindowRegistry registry;
    ProgramBrowserWindow *browser = openBrowser(registry, 2);
    browser->folderList()->setPath(folder);
    QCOMPARE(browser->fileList()->selectedFileName(), QString());
    QVERIFY(clickLabel(browser, ProgramBrowserWindow::kSave));
    // The folder and a separator, so two in a row at a root ("/" or "C:\\").
    const QString delivered = registry.find<QuickStartSetupWindow>()->commandBox(2)->text();
    QCOMPARE(splitCommandLine(delivered).words,
             QStringList{QDir::toNativeSeparators(folder + "/")});
}

// Every marker that is not exactly a slot number from 1 to kSlotCount, with no blanks and no
// leading zero. "Label3" stands for a marker that was never set.
void TestProgramBrowser::badMarkerDoesNothing_data()
{
    QTest::addColumn<QString>("marker");
    QTest::newRow("never set") << "Label3";
    QTest::newRow("5") << "5";
    QTest::newRow("0") << "0";
    QTest::newRow("leading blank") << " 1";
    QTest::newRow("trailing blank") << "1 ";
    QTest::newRow("01") << "01";
    QTest::newRow("empty") << "";
}

// With a bad marker, Save does nothing: the browser stays open, the setup window stays hidden and
// every box keeps its edit.
void TestProgramBrowser::badMarkerDoesNothing()
{
    QFETCH(QString, marker);
    TempConfig config;
    WindowRegistry registry;
    ProgramBrowserWindow *browser = openBrowser(registry, 3);
    browser->slotMarker()->setText(marker);
    browser->fileList()->setCurrentRow(0);

    QVERIFY(clickLabel(browser, ProgramBrowserWindow::kSave));
    QCOMPARE(registry.find<ProgramBrowserWindow>(), browser);
    QVERIFY(browser->isVisible());
    QuickStartSetupWindow *setup = registry.find<QuickStartSetupWindow>();
    QVERIFY(!setup->isVisible());
    QCOMPARE(commandsOf(setup), (QStringList{"edit 1", "edit 2", "edit 3", "edit 4"}));
}

void TestProgramBrowser::startFolderOfACommand_data()
{
    QTest::addColumn<QString>("command");
    // "TMP" stands for a folder of the test's own, "PROGRAMS" for the system's programs.
    QTest::addColumn<QString>("folder");
    // clang-format off
    QTest::newRow("a path") << "TMP/tool --flag" << "TMP";
    QTest::newRow("a quoted path with blanks") << "\"TMP/my tools/run\" x" << "TMP/my tools";
    QTest::newRow("a name on PATH") << "tool" << "TMP";
    QTest::newRow("a name not on PATH") << "nowhere" << "PROGRAMS";
    QTest::newRow("a folder that is gone") << "TMP/gone/tool" << "PROGRAMS";
    QTest::newRow("a relative path") << "bin/tool" << "PROGRAMS";
    QTest::newRow("empty") << "" << "PROGRAMS";
    // clang-format on
}

void TestProgramBrowser::startFolderOfACommand()
{
    QFETCH(QString, command);
    QFETCH(QString, folder);
    QTemporaryDir tmp;
    QVERIFY(QDir(tmp.path()).mkdir("my tools"));
    // Stands in for the PATH lookup and finds only "tool", in the test's folder.
    const auto find = [&tmp](const QString &name) {
        return name == u"tool" ? tmp.filePath("tool") : QString();
    };
    // Both replace calls change the fetched strings in place, turning the placeholders into real
    // paths.
    QCOMPARE(browserStartFolder(command.replace("TMP", tmp.path()), find),
             folder.replace("TMP", tmp.path()).replace("PROGRAMS", systemPrograms()));
}

void TestProgramBrowser::opensWhereTheSlotsProgramIs()
{
    TempConfig config;
    QTemporaryDir tmp;
    const QString tool = tmp.filePath(programName("tool"));
    writeProgram(tool, tmp.filePath("ran"));
    WindowRegistry registry;
    ProgramBrowserWindow *browser = openBrowser(registry, 4);
    // The boxes hold "edit n", which names no program: the system's programs.
    QCOMPARE(browser->folderList()->path(), systemPrograms());
    QCOMPARE(browser->fileList()->path(), systemPrograms());
#ifdef Q_OS_WIN
    // Programs have folders of their own there; every Windows has this one.
    QVERIFY(browser->folderList()->rowOf(systemPrograms() + "/Common Files") >= 0);
#else
    QVERIFY(browser->fileList()->names().contains("sh"));
#endif
    QVERIFY(clickLabel(browser, ProgramBrowserWindow::kClose));
    QVERIFY(!registry.isLoaded(ProgramBrowserWindow::kId));
    QuickStartSetupWindow *setup = registry.find<QuickStartSetupWindow>();
    QVERIFY(setup->isVisible());
    QCOMPARE(commandsOf(setup), (QStringList{"edit 1", "edit 2", "edit 3", "edit 4"}));

    // Whatever folder Venbrook runs in, the browser opens where the slot's program is.
    setup->commandBox(2)->setText(commandLineOf({QDir::toNativeSeparators(tool), "--flag"}));
    QVERIFY(clickLabel(setup, QuickStartSetupWindow::kSlotRows[1].search));
    browser = registry.find<ProgramBrowserWindow>();
    QVERIFY(browser);
    QCOMPARE(browser->folderList()->path(), QDir::cleanPath(tmp.path()));
    QCOMPARE(browser->fileList()->names(), QStringList{programName("tool")});
}

void TestProgramBrowser::focusStartsInFileList()
{
    TempConfig config;
    WindowRegistry registry;
    ProgramBrowserWindow *browser = openBrowser(registry, 1);
    // From the files on in reading order: "Save", "-" and "X", then the folders.
    QCOMPARE(tabOrder(browser), (QStringList{"File1", "Label12", "Label2", "Label11", "Dir1"}));
}

void TestProgramBrowser::pickedProgramLaunchesFromMenu()
{
    TempConfig config;
    QTemporaryDir tmp;
    QDir(tmp.path()).mkdir("my tools");
    const QString made = tmp.filePath("made it");
    const QString program = programName("make file");
    // The second path is a file the program creates when it runs, so its appearing proves the
    // launch.
    writeProgram(tmp.filePath("my tools/" + program), made);

    WindowRegistry registry;
    ProgramBrowserWindow *browser = openBrowser(registry, 1);
    browser->folderList()->setPath(tmp.filePath("my tools"));
    selectFile(browser->fileList(), program);
    QVERIFY(clickLabel(browser, ProgramBrowserWindow::kSave));
    QuickStartSetupWindow *setup = registry.find<QuickStartSetupWindow>();
    // Saving in the setup window stores the commands, so the menu's slot item can launch the
    // picked program.
    QVERIFY(clickLabel(setup, QuickStartSetupWindow::kSave));

    QVERIFY(!QFile::exists(made));
    registry.get<MenuHolder>()->slotItem(1)->trigger();
    // Launching goes through a separate process, so this waits up to ten seconds for the file to
    // appear.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(made), 10000);
}

QTEST_MAIN(TestProgramBrowser)
#include "test_program_browser.moc"
