// The folder list and the file list shared by the browser, the skin chooser and the music windows.

#include "lists/file_list.h"
#include "lists/folder_list.h"
#include "support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace venbrook;
using venbrook::test::writeFile;

// Checks FolderList and FileList as widgets, and the free functions programFilePattern and
// listingChanges on their own.
class TestLists : public QObject
{
    Q_OBJECT

private slots:
    void folderListShowsChainAndSubfolders();
    void folderListOpensOnlyOnDoubleClick();
    void folderListKeepsOpenFolderWhenChosenOneIsGone();
    void folderListJumpsToTypedName_data();
    void folderListJumpsToTypedName();
    void fileListMatchesPatternsWithoutCase();
    void fileListProgramsAreExecutables();
    void programPatternFollowsPathext_data();
    void programPatternFollowsPathext();
    void fileListMissingFolderIsEmpty();
    void namesShownAsPlainText();
    void listingChangesMoveOnlyWhatChanged_data();
    void listingChangesMoveOnlyWhatChanged();
};

namespace {
// Trimmed, because folder rows are indented by their depth in the chain.
QStringList rowsOf(const QListWidget &list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out.append(list.item(i)->text().trimmed());
    return out;
}
} // namespace

void TestLists::folderListShowsChainAndSubfolders()
{
    QTemporaryDir tmp;
    // The hidden folder and the file are there to show that neither becomes a subfolder row.
    QDir(tmp.path()).mkpath("music/jazz");
    QDir(tmp.path()).mkpath("music/rock");
    QDir(tmp.path()).mkpath("music/.hidden");
    writeFile(tmp.filePath("music/song.mp3"), "x");

    FolderList list;
    // A new list opens on the current folder, in cleaned form.
    QCOMPARE(list.path(), QDir::cleanPath(QDir::currentPath()));
    QSignalSpy changed(&list, &FolderList::changed);
    // The trailing slash is cleaned away, and the change is signalled exactly once.
    list.setPath(tmp.filePath("music") + "/");
    QCOMPARE(list.path(), tmp.filePath("music"));
    QCOMPARE(changed.count(), 1);

    const QStringList rows = rowsOf(list);
#ifdef Q_OS_WIN
    // The chain starts at the drive.
    QCOMPARE(rows.first(), QDir::toNativeSeparators(tmp.path().left(3)));
#else
    QCOMPARE(rows.first(), QString("/"));
#endif
    const int open = list.rowOf(tmp.filePath("music"));
    QVERIFY(open > 0);
    // From the open folder down: the folder itself, then its visible subfolders sorted, with no
    // ".hidden" and no song.mp3.
    QCOMPARE(rows.mid(open), (QStringList{"music", "jazz", "rock"}));
    QCOMPARE(list.currentRow(), open);

    // The root can be opened and keeps its single slash.
    list.setPath("/");
    QCOMPARE(list.path(), QString("/"));
}

void TestLists::folderListKeepsOpenFolderWhenChosenOneIsGone()
{
    QTemporaryDir tmp;
    QDir(tmp.path()).mkpath("a/b");
    FolderList list;
    list.setPath(tmp.filePath("a"));
    const int row = list.rowOf(tmp.filePath("a/b"));
    QVERIFY(row >= 0);
    // The subfolder vanishes after it was listed, so its row is stale when opened.
    QDir(tmp.filePath("a")).rmdir("b");
    QSignalSpy changed(&list, &FolderList::changed);
    // Emitted directly, with the list never shown: opening the missing folder fails, the path and
    // signal stay put, and the stale row is dropped.
    emit list.itemDoubleClicked(list.item(row));
    QCOMPARE(list.path(), tmp.filePath("a"));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(list.rowOf(tmp.filePath("a/b")), -1);
    // A folder that does not exist is refused; the open folder stays.
    list.setPath("/no/such/folder");
    QCOMPARE(list.path(), tmp.filePath("a"));
}

void TestLists::folderListOpensOnlyOnDoubleClick()
{
    QTemporaryDir tmp;
    QDir(tmp.path()).mkpath("a/b");
    FolderList list;
    list.setPath(tmp.filePath("a"));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy changed(&list, &FolderList::changed);
    const int row = list.rowOf(tmp.filePath("a/b"));
    QVERIFY(row >= 0);
    const QPoint at = list.visualItemRect(list.item(row)).center();

    // A single click only moves the highlight.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(list.path(), tmp.filePath("a"));
    QCOMPARE(changed.count(), 0);

    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(list.path(), tmp.filePath("a/b"));
    QCOMPARE(changed.count(), 1);
}

void TestLists::folderListJumpsToTypedName_data()
{
    QTest::addColumn<QStringList>("typed"); // bursts of keys, each typed after a pause
    QTest::addColumn<QString>("row");       // the name that is current afterwards

    QTest::newRow("first letter") << QStringList{"c"} << "charlie";
    QTest::newRow("letters of one name") << QStringList{"br"} << "bravo";
    QTest::newRow("upper case") << QStringList{"BR"} << "bravo";
    // The same letter again steps to the next name with it: first beta, then bravo.
    QTest::newRow("one letter again steps on") << QStringList{"bb"} << "bravo";
    // After a pause longer than the keyboard interval a new search starts, so "a" finds alpha.
    QTest::newRow("after a pause, a new name") << QStringList{"br", "a"} << "alpha";
    // A key that matches nothing leaves the highlight where it was.
    QTest::newRow("no such name stays") << QStringList{"c", "x"} << "charlie";
    // The folders of the chain above are rows too, so their names can be typed.
    QTest::newRow("a folder of the chain") << QStringList{"music"} << "music";
}

void TestLists::folderListJumpsToTypedName()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, row);
    QTemporaryDir tmp;
    for (const char *name : {"alpha", "beta", "bravo", "charlie"})
        QVERIFY(QDir(tmp.path()).mkpath(QStringLiteral("music/") + name));
    FolderList list;
    list.setPath(tmp.filePath("music"));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Rows are indented by their depth: the typed name matches the name alone.
    QVERIFY(list.item(list.rowOf(tmp.filePath("music/alpha")))->text().startsWith(u' '));
    // Every search starts from the first row of the chain.
    list.setCurrentRow(0);
    for (const QString &keys : typed) {
        // The pause before each burst starts a fresh search, while keys within a burst add to one
        // name.
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QTest::keyClicks(&list, keys);
    }
    QCOMPARE(list.currentItem()->text().trimmed(), row);
    QCOMPARE(list.path(), tmp.filePath("music")); // typing only moves the highlight
}

void TestLists::fileListMatchesPatternsWithoutCase()
{
    QTemporaryDir tmp;
    // Of these only the first three match: a hidden file and a ".bak" name are left out, as is the
    // folder named like a song.
    for (const char *name : {"b.mp3", "A.MID", "c.wav", "notes.txt", ".hidden.mp3", "song.mp3.bak"})
        writeFile(tmp.filePath(name), "x");
    QDir(tmp.path()).mkdir("folder.mp3");

    FileList list;
    list.setPattern("*.mp3;*.mid;*.wav");
    list.setPath(tmp.path());
    // Sorted without case, so "A.MID" comes before "b.mp3", and "*.mid" matches ".MID".
    QCOMPARE(rowsOf(list), (QStringList{"A.MID", "b.mp3", "c.wav"}));
    QCOMPARE(list.count(), 3);
    // Nothing is current yet, so no file is selected.
    QCOMPARE(list.selectedFileName(), QString());

    list.setCurrentRow(1);
    QCOMPARE(list.selectedFileName(), QString("b.mp3"));
    writeFile(tmp.filePath("a.wav"), "x");
    // After refresh the selection follows the name: "a.wav" sorts after "A.MID", pushing "b.mp3"
    // from row 1 to row 2, yet it stays selected.
    list.refresh();
    QCOMPARE(list.count(), 4);
    QCOMPARE(list.selectedFileName(), QString("b.mp3"));
    // Setting a path, even the same one, drops the selection.
    list.setPath(tmp.path());
    QCOMPARE(list.selectedFileName(), QString());
}

void TestLists::fileListProgramsAreExecutables()
{
    QTemporaryDir tmp;
    writeFile(tmp.filePath("tool"), "#!/bin/sh\n");
    writeFile(tmp.filePath("readme"), "x");
    writeFile(tmp.filePath(".secret"), "#!/bin/sh\n");
    // Only "tool" should list: ".secret" is executable but hidden, "readme" lacks the bit and
    // "subfolder" is a folder.
    QFile::setPermissions(tmp.filePath("tool"),
                          QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
    QFile::setPermissions(tmp.filePath(".secret"), QFile::ReadOwner | QFile::ExeOwner);
    QDir(tmp.path()).mkdir("subfolder");

    FileList list;
    list.setProgramsOnly();
    list.setPath(tmp.path());
#ifdef Q_OS_WIN
    // Windows has no executable bit: programs are what PATHEXT names.
    QCOMPARE(rowsOf(list), QStringList());
    writeFile(tmp.filePath("tool.EXE"), "MZ");
    writeFile(tmp.filePath("start.cmd"), "@echo off\r\n");
    // A shortcut as Explorer makes one; a broken one is no program.
    QVERIFY(QFile::link(tmp.filePath("tool.EXE"), tmp.filePath("Editor.lnk")));
    writeFile(tmp.filePath("notes.txt"), "x");
    list.setPath(tmp.path());
    // Sorted without case; "notes.txt" is left out since ".txt" is in no pattern.
    QCOMPARE(rowsOf(list), (QStringList{"Editor.lnk", "start.cmd", "tool.EXE"}));
#else
    QCOMPARE(rowsOf(list), QStringList{"tool"});
#endif
}

void TestLists::programPatternFollowsPathext_data()
{
    QTest::addColumn<QString>("pathext");
    QTest::addColumn<QString>("pattern");
    // Each extension lowercased behind "*", in the order given, with "*.lnk" added at the end.
    QTest::newRow("Windows' own") << ".COM;.EXE;.BAT;.CMD;.VBS;.VBE;.JS;.JSE;.WSF;.WSH;.MSC"
                                  << "*.com;*.exe;*.bat;*.cmd;*.vbs;*.vbe;*.js;*.jse;*.wsf;*.wsh;"
                                     "*.msc;*.lnk";
    QTest::newRow("unset: the four always offered") << ""
                                                    << "*.exe;*.bat;*.cmd;*.lnk";
    // Parts are trimmed, given a dot when they lack one, and taken once without regard to case;
    // empty parts are skipped, and ".EXE" keeps its place, so the four that always follow add only
    // bat, cmd and lnk.
    QTest::newRow("blanks, no dot, doubles and empty parts")
        << " .PY ;;ps1;.py;.EXE"
        << "*.py;*.ps1;*.exe;*.bat;*.cmd;*.lnk";
    // A wildcard or a separator would list far more than programs.
    QTest::newRow("wildcards and separators dropped") << ".*;.e?e;.[a];.a/b;.a\\b;.ok"
                                                      << "*.ok;*.exe;*.bat;*.cmd;*.lnk";
}

void TestLists::programPatternFollowsPathext()
{
    QFETCH(QString, pathext);
    QFETCH(QString, pattern);
    QCOMPARE(programFilePattern(pathext), pattern);
}

void TestLists::fileListMissingFolderIsEmpty()
{
    FileList list;
    list.setPattern("*.mp3");
    // A missing folder and an empty path both give an empty list, and the empty path is kept as it
    // is.
    list.setPath("/no/such/folder");
    QCOMPARE(list.count(), 0);
    list.setPath(QString());
    QCOMPARE(list.count(), 0);
    QCOMPARE(list.path(), QString());
}

void TestLists::namesShownAsPlainText()
{
    QTemporaryDir tmp;
#ifdef Q_OS_WIN
    // No "<" or ">" in a Windows name; entities would turn into them.
    const QString folder = "&lt;b&gt;bold &amp;";
    const QString file = "&lt;i&gt;x &amp;.mp3";
#else
    const QString folder = "<b>bold &amp;";
    const QString file = "<i>x &amp;.mp3";
#endif
    QVERIFY(QDir(tmp.path()).mkdir(folder));
    QVERIFY(writeFile(tmp.filePath(file), "x"));
    FolderList folders;
    folders.setPath(tmp.path());
    // The name shows as typed, markup and entities included, not as rich text.
    QVERIFY(rowsOf(folders).contains(folder));
    FileList files;
    files.setPattern("*.mp3");
    files.setPath(tmp.path());
    QCOMPARE(rowsOf(files), QStringList{file});
}

void TestLists::listingChangesMoveOnlyWhatChanged_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("moved"); // rows removed and inserted; -1: shown afresh
    QStringList many;
    for (int i = 0; i < 300; ++i)
        many.append(QStringLiteral("song %1.mp3").arg(i, 3, 10, QLatin1Char('0')));
    const QStringList abc{"a", "b", "c"};
    // clang-format off
    QTest::newRow("the same")              << abc << abc                         << 0;
    QTest::newRow("one first")             << abc << QStringList{"0", "a", "b", "c"} << 1;
    QTest::newRow("one between")           << abc << QStringList{"a", "aa", "b", "c"} << 1;
    QTest::newRow("one last")              << abc << QStringList{"a", "b", "c", "d"} << 1;
    QTest::newRow("first gone")            << abc << QStringList{"b", "c"}       << 1;
    QTest::newRow("last gone")             << abc << QStringList{"a", "b"}       << 1;
    // A changed name counts as one removal and one insertion.
    QTest::newRow("one for another")       << abc << QStringList{"a", "bb", "c"} << 2;
    QTest::newRow("from nothing")          << QStringList{} << abc               << 3;
    QTest::newRow("all gone")              << abc << QStringList{}               << 3;
    // A new order cannot be written as a few moves, so the list is shown afresh.
    QTest::newRow("another order")         << abc << QStringList{"c", "b", "a"}  << -1;
    // Replacing all 300 rows with one new name would be 301 moves; it is shown afresh instead.
    QTest::newRow("most of a folder")      << many << QStringList{"x"}           << -1;
    // Even among 300 rows, dropping the first one is a single move.
    QTest::newRow("one in a large folder") << many << many.mid(1)                << 1;
    // clang-format on
}

void TestLists::listingChangesMoveOnlyWhatChanged()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(int, moved);
    const ListingChanges changes = listingChanges(before, after);
    if (moved < 0) {
        QVERIFY(changes.whole);
        return;
    }
    QVERIFY(!changes.whole);
    QCOMPARE(changes.removedRows.size() + changes.inserted.size(), moved);
    // Carried out in their order, the changes turn one listing into the other.
    QStringList rows = before;
    // Each removal indexes the list as the previous removals left it, and each insertion does the
    // same after all the removals.
    for (const int row : changes.removedRows)
        rows.removeAt(row);
    for (const auto &[row, name] : changes.inserted)
        rows.insert(row, name);
    QCOMPARE(rows, after);
}

QTEST_MAIN(TestLists)
#include "test_lists.moc"
