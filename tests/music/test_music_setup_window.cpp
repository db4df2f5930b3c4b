// The music folder setup window: it starts at the working folder, counts the
// open folder's music files as they come and go, and stores the folder.

#include "lists/folder_list.h"
#include "music/music_player_window.h"
#include "music/music_setup_window.h"
#include "music_test_helpers.h"
#include "settings/ini.h"
#include "shell/messages.h"
#include "shell/window_registry.h"

#include <QTimer>

#include <cerrno>

using namespace venbrook;
using namespace venbrook::test;

namespace {

// Reads the text of the count label, which shows how many music files the open folder holds.
QString count(const MusicSetupWindow *setup)
{
    return label(setup, MusicSetupWindow::kCount)->text();
}
// Finds the folder list by its object name; a missing child gives null, which the callers do not
// check.
FolderList *folders(const MusicSetupWindow *setup)
{
    return setup->findChild<FolderList *>(QLatin1StringView(MusicSetupWindow::kFolders));
}
// Reads the MUSICDIR key of the OPTION section, which is where Set Directory stores the chosen
// folder.
QString storedMusicFolder()
{
    return readIniValue(QStringLiteral("OPTION"), QStringLiteral("MUSICDIR"), settingsFilePath());
}

// Runs the test with the working folder moved to folder, and moves it back.
class WorkingFolder
{
public:
    // Saves the old working folder before changing it, so the destructor can put it back.
    explicit WorkingFolder(const QString &folder) : m_old(QDir::currentPath())
    {
        QDir::setCurrent(folder);
    }
    // A failed QCOMPARE returns from the test early, and this destructor still restores the
    // working folder, so later tests are not affected.
    ~WorkingFolder() { QDir::setCurrent(m_old); }

private:
    QString m_old;
};

} // namespace

// QtTest runs each private slot as a test, and each _data slot supplies the rows for the slot of
// the same name.
class TestMusicSetupWindow : public QObject
{
    Q_OBJECT

private slots:
    void countsOnlyMusicFiles_data();
    void countsOnlyMusicFiles();
    void setDirectoryWithoutMovingStoresTheWorkingFolder();
    void countFollowsTheOpenFolderNotTheHighlightedOne();
    void countFollowsFilesAddedAndRemoved();
    void recountsAreSpacedByTheirCost_data();
    void recountsAreSpacedByTheirCost();
    void closeStoresNothing();
    void failedSaveIsToldAndTheWindowStays();
};

void TestMusicSetupWindow::countsOnlyMusicFiles_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("counted");
    QTest::newRow("empty folder") << QStringList{} << "0";
    // Only the mp3, wav, mid, ogg, flac and opus files count, whatever their case, so the expected
    // total is 6; a suffix after the extension, a leading dot, midi and m4a all leave a file
    // uncounted.
    QTest::newRow("six kinds, any case")
        << QStringList{"a.mp3", "b.WAV", "c.Mid", "f.ogg", "h.FLAC", "i.opus",
                       "d.txt", "e.mp3.bak", ".hidden.mp3", "g.midi", "j.m4a", "k.flac.part"}
        << "6";
    // clang-format on
}

void TestMusicSetupWindow::countsOnlyMusicFiles()
{
    QFETCH(QStringList, files);
    QFETCH(QString, counted);
    MusicSetup setup;
    for (const QString &name : files)
        writeFile(setup.file(name), "x");
    // A folder whose name ends in .mp3 must not be counted, because only files count.
    QDir(setup.music.path()).mkdir("folder.mp3");
    // The window opens at the working folder, so the music folder is made the working folder.
    WorkingFolder here(setup.music.path());

    WindowRegistry registry;
    MusicSetupWindow *folderSetup = registry.show<MusicSetupWindow>();
    QCOMPARE(folders(folderSetup)->path(), setup.music.path());
    QCOMPARE(count(folderSetup), counted);
}

void TestMusicSetupWindow::setDirectoryWithoutMovingStoresTheWorkingFolder()
{
    MusicSetup setup;
    // The working folder is a separate temporary folder, so the stored value can only have come
    // from the working folder and not from the configured music folder.
    QTemporaryDir here;
    writeFile(here.filePath("song.mp3"), "x");
    WorkingFolder cwd(here.path());

    WindowRegistry registry;
    MusicSetupWindow *folderSetup = registry.show<MusicSetupWindow>();
    clickLabel(folderSetup, MusicSetupWindow::kSetDirectory);
    QCOMPARE(storedMusicFolder(), here.path());
    // Storing the folder closes the setup window and opens the player on that folder.
    QVERIFY(!registry.find<MusicSetupWindow>());
    MusicPlayerWindow *player = registry.find<MusicPlayerWindow>();
    QVERIFY(player && player->isVisible());
    QCOMPARE(rows(player->findChild<FileList *>(QLatin1StringView(MusicPlayerWindow::kFiles))),
             QStringList{"song.mp3"});
}

void TestMusicSetupWindow::countFollowsTheOpenFolderNotTheHighlightedOne()
{
    MusicSetup setup;
    QDir music(setup.music.path());
    music.mkpath("rock");
    music.mkpath("jazz");
    // top.wav makes the root count 1, rock holds two music files and jazz holds one.
    for (const char *name : {"rock/1.mp3", "rock/2.mid", "jazz/1.wav", "top.wav"})
        writeFile(setup.file(name), "x");
    WorkingFolder here(setup.music.path());

    WindowRegistry registry;
    MusicSetupWindow *folderSetup = registry.show<MusicSetupWindow>();
    // Waits until the window is exposed so that clicks reach the list.
    QVERIFY(QTest::qWaitForWindowExposed(folderSetup));
    FolderList *dirs = folders(folderSetup);
    QCOMPARE(count(folderSetup), QString("1"));

    // A single click only highlights jazz, so the count stays at the root's 1.
    QVERIFY(clickRow(dirs, dirs->item(dirs->rowOf(setup.file("jazz")))->text()));
    QCOMPARE(count(folderSetup), QString("1")); // only highlighted
    // With the last argument true, the click opens rock, as the path check below shows.
    QVERIFY(clickRow(dirs, dirs->item(dirs->rowOf(setup.file("rock")))->text(), true));
    QCOMPARE(dirs->path(), setup.file("rock"));
    QCOMPARE(count(folderSetup), QString("2"));

    clickLabel(folderSetup, MusicSetupWindow::kSetDirectory);
    QCOMPARE(storedMusicFolder(), setup.file("rock"));
    MusicPlayerWindow *player = registry.find<MusicPlayerWindow>();
    QVERIFY(player);
    QCOMPARE(rows(player->findChild<FileList *>(QLatin1StringView(MusicPlayerWindow::kFiles))),
             (QStringList{"1.mp3", "2.mid"}));
}

void TestMusicSetupWindow::countFollowsFilesAddedAndRemoved()
{
    MusicSetup setup;
    QTemporaryDir elsewhere;
    writeFile(setup.file("one.mp3"), "x");
    WindowRegistry registry;
    MusicSetupWindow *folderSetup = registry.show<MusicSetupWindow>();
    folders(folderSetup)->setPath(setup.music.path()); // as a double click would
    QCOMPARE(count(folderSetup), QString("1"));

    writeFile(setup.file("two.wav"), "x");
    // Recounts happen later than the file changes, so QTRY_COMPARE keeps retrying until the label
    // matches or it times out.
    QTRY_COMPARE(count(folderSetup), QString("2"));
    writeFile(setup.file("three.MID"), "x");
    // notes.txt is not a music file, so the count goes to 3 and not 4.
    writeFile(setup.file("notes.txt"), "x");
    QTRY_COMPARE(count(folderSetup), QString("3"));
    // Moving the file out counts as a removal, and moving it back counts as an addition.
    QVERIFY(QFile::rename(setup.file("one.mp3"), elsewhere.filePath("one.mp3")));
    QTRY_COMPARE(count(folderSetup), QString("2"));
    QVERIFY(QFile::rename(elsewhere.filePath("one.mp3"), setup.file("one.mp3")));
    QTRY_COMPARE(count(folderSetup), QString("3"));
    QVERIFY(QFile::remove(setup.file("two.wav")));
    QTRY_COMPARE(count(folderSetup), QString("2"));

    // Nothing is polled while the folder stands still.
    QTest::qWait(250);
    // After a quiet wait every child timer must be stopped; the failure message gives the name of
    // any timer still running.
    const auto timers = folderSetup->findChildren<QTimer *>();
    for (const QTimer *timer : timers)
        QVERIFY2(!timer->isActive(), qPrintable(timer->objectName()));

    // A folder that is removed holds nothing.
    QVERIFY(QDir(setup.music.path()).removeRecursively());
    QTRY_COMPARE(count(folderSetup), QString("0"));
}

void TestMusicSetupWindow::recountsAreSpacedByTheirCost_data()
{
    // The rows show a minimum gap of 100 ms or four times the last cost, whichever is larger, less
    // the time already waited and never below 0. For example, a cost of 500 ms gives a gap of 2000
    // ms, and after 1500 ms have passed 500 ms remain.
    QTest::addColumn<qint64>("lastCostMs");
    QTest::addColumn<qint64>("sinceMs"); // since the last count ended
    QTest::addColumn<qint64>("delayMs");

    QTest::newRow("cheap count, long ago: at once") << qint64(1) << qint64(5000) << qint64(0);
    QTest::newRow("cheap count, just now: the short gap") << qint64(1) << qint64(0) << qint64(100);
    QTest::newRow("cheap count, part of the gap gone") << qint64(3) << qint64(60) << qint64(40);
    QTest::newRow("costly count: four times its cost") << qint64(500) << qint64(0) << qint64(2000);
    QTest::newRow("costly count, part waited") << qint64(500) << qint64(1500) << qint64(500);
    QTest::newRow("costly count, all waited") << qint64(500) << qint64(2500) << qint64(0);
}

void TestMusicSetupWindow::recountsAreSpacedByTheirCost()
{
    QFETCH(qint64, lastCostMs);
    QFETCH(qint64, sinceMs);
    QFETCH(qint64, delayMs);
    // Checks the delay function directly, without opening a window.
    QCOMPARE(recountDelayMs(lastCostMs, sinceMs), delayMs);
}

void TestMusicSetupWindow::closeStoresNothing()
{
    MusicSetup setup;
    // kept.mp3 sits in the configured music folder while the working folder is empty, so the
    // player's list shows which folder it opened.
    writeFile(setup.file("kept.mp3"), "x");
    QTemporaryDir here;
    WorkingFolder cwd(here.path());
    // Takes a snapshot of the settings bytes so the test can show that Close wrote nothing.
    const QByteArray before = setup.config.settingsBytes();

    WindowRegistry registry;
    MusicSetupWindow *folderSetup = registry.show<MusicSetupWindow>();
    clickLabel(folderSetup, MusicSetupWindow::kClose);
    QCOMPARE(setup.config.settingsBytes(), before);
    QVERIFY(!registry.find<MusicSetupWindow>());
    MusicPlayerWindow *player = registry.find<MusicPlayerWindow>();
    QVERIFY(player && player->isVisible());
    QCOMPARE(rows(player->findChild<FileList *>(QLatin1StringView(MusicPlayerWindow::kFiles))),
             QStringList{"kept.mp3"});
}

void TestMusicSetupWindow::failedSaveIsToldAndTheWindowStays()
{
    TempConfig config;
    // Seeds an existing setting so the test can check it survives the failed save byte for byte.
    const QByteArray old = "[OPTION]\r\nMUSICDIR=/old/music\r\n";
    QVERIFY(config.writeSettings(old));
    QStringList told;
    // Collects the text of each message the window reports, so the test can check it.
    setMessageHookForTesting([&told](const QString &text) { told.append(text); });

    WindowRegistry registry;
    MusicSetupWindow *folderSetup = registry.show<MusicSetupWindow>();
    // The disk fills before the new file is whole.
    InjectedWriteFailure full(old.size());
    clickLabel(folderSetup, MusicSetupWindow::kSetDirectory);
    full.lift();
    // Clears the hook before the told list goes out of scope, so the lambda can never touch that
    // list after it is gone.
    setMessageHookForTesting({});

    // The old settings file must stay whole, with no partial new content written over it.
    QCOMPARE(config.settingsBytes(), old);
    QCOMPARE(told.size(), 1);
    QVERIFY(told.first().contains("music folder"));
    QVERIFY(told.first().contains(InjectedWriteFailure::reason()));
    // After the failure the same window stays open and registered, and no player window is opened.
    QCOMPARE(registry.find<MusicSetupWindow>(), folderSetup);
    QVERIFY(folderSetup->isVisible());
    QVERIFY(!registry.find<MusicPlayerWindow>());
}

// QTEST_MAIN provides main(), which runs every slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMusicSetupWindow)
#include "test_music_setup_window.moc"
