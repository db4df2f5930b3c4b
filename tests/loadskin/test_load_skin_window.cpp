// The Load Skin window: opened from the options menu in the bar's place, it
// stores the chosen folder as the skin and brings the bar back wearing it.

#include "lists/folder_list.h"
#include "loadskin/load_skin_window.h"
#include "mainbar/main_bar.h"
#include "mainbar/menu_holder.h"
#include "picture/picture_files.h"
#include "settings/shipped_skins.h"
#include "shell/messages.h"
#include "shell/window_registry.h"
#include "support/controls.h"
#include "support/test_support.h"

#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <cerrno>

using namespace venbrook;
using namespace venbrook::test;

namespace {

// Overwrites the whole settings file with an [OPTION] section holding only SKIN, with CRLF line
// ends and the folder in UTF-8, so any keys written earlier in the test are lost.
void setSkinFolder(const TempConfig &config, const QString &folder)
{
    config.writeSettings("[OPTION]\r\nSKIN=" + folder.toUtf8() + "\r\n");
}

// Reads the colour from the widget as it is actually drawn, not from a stored picture, so it shows
// whether the skin reached the screen.
QColor pixel(QWidget *w, QPoint at)
{
    return w->grab().toImage().pixelColor(at);
}

// Runs every pending deleteLater now, so a window the registry has let go is really gone before
// the test looks up windows again.
void deletePending()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Each private slot is one test case; QtTest calls cleanup after each of them.
class TestLoadSkinWindow : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void loadSkinOpensFromMenuAndClosesBar();
    void setSkinWritesFolderAndReopensBarWithIt();
    void setSkinOnHiddenBarOnlyShowsIt();
    void setSkinThatCannotBeSavedIsTold();
    void setSkinTakesTheHighlightedFolder_data();
    void setSkinTakesTheHighlightedFolder();
    void closeKeepsSettingAndReopensBar();
    void loadSkinStartsWhereSkinsAre_data();
    void loadSkinStartsWhereSkinsAre();
    void loadSkinMarksSkinFolders();
};

// Every hook is emptied after each case, because a hook set by a case captures that case's locals
// by reference and must not be called once they are gone.
void TestLoadSkinWindow::cleanup()
{
    setMessageHookForTesting({});
    setGoOnHookForTesting({});
    setProgramFolderForTesting({});
}

void TestLoadSkinWindow::loadSkinOpensFromMenuAndClosesBar()
{
    TempConfig config;
    WindowRegistry registry;
    registry.setHome<MainBar>();
    registry.show<MainBar>();
    MenuHolder *holder = registry.find<MenuHolder>();
    QVERIFY(holder);
    QAction *item = holder->optionMenu()->findChild<QAction *>(MenuHolder::kLoadSkinItem);
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("Load Skin"));

    item->trigger();
    LoadSkinWindow *loadSkin = registry.find<LoadSkinWindow>();
    QVERIFY(loadSkin && loadSkin->isVisible());
    // Choosing the item unloads the bar rather than hiding it, while the menu holder that owns the
    // item stays loaded.
    QVERIFY(!registry.isLoaded(MainBar::kId));
    QVERIFY(registry.isLoaded(MenuHolder::kId));
    QCOMPARE(loadSkin->windowType(), Qt::Tool);
    QVERIFY(loadSkin->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(loadSkin->titleStrip()->text(), QStringLiteral("Venbrook - Load Skin"));
    QCOMPARE(loadSkin->size(), QSize(312, 143));
    // With no skins anywhere, its folder list starts at the working directory.
    QCOMPARE(loadSkin->folderList()->objectName(), QStringLiteral("Dir1"));
    QCOMPARE(loadSkin->folderList()->path(), QDir::cleanPath(QDir::currentPath()));
    // The skin field exists on the window but is never shown.
    QVERIFY(box(loadSkin, LoadSkinWindow::kSkinField)->isHidden());
}

void TestLoadSkinWindow::setSkinWritesFolderAndReopensBarWithIt()
{
    TempConfig config;
    QTemporaryDir skins;
    // The main.bmp in the folder is what gives it a picture for the bar, so the new bar has
    // something to draw.
    writeFile(skins.filePath("main.bmp"), pictureBytes({400, 200}, "BMP"));

    WindowRegistry registry;

    registry.setHome<MainBar>();
    // A QPointer turns null once the old bar is deleted, and the inequality check below still
    // holds against a null pointer.
    QPointer<MainBar> oldBar = registry.show<MainBar>();
    QVERIFY(oldBar->skinPicture().isNull());
    registry.find<MenuHolder>()->openLoadSkin();
    LoadSkinWindow *loadSkin = registry.find<LoadSkinWindow>();
    loadSkin->folderList()->setPath(skins.path());

    click(label(loadSkin, LoadSkinWindow::kSetSkin));
    // No settings file existed, so the whole file is the one section the program writes, spelled
    // [Option].
    QCOMPARE(config.settingsBytes(), "[Option]\r\nSKIN=" + skins.path().toUtf8() + "\r\n");
    QVERIFY(!registry.isLoaded(LoadSkinWindow::kId));
    MainBar *bar = registry.find<MainBar>();
    QVERIFY(bar && bar->isVisible());
    // A new bar instance is loaded, and it reads the new skin as it loads.
    QVERIFY(bar != oldBar);
    QVERIFY(!bar->skinPicture().isNull());
    QCOMPARE(pixel(bar, {2, 2}), kSkinColour);

    // Choosing the same folder again writes the same value again.
    registry.find<MenuHolder>()->openLoadSkin();
    registry.find<LoadSkinWindow>()->folderList()->setPath(skins.path());
    click(label(registry.find<LoadSkinWindow>(), LoadSkinWindow::kSetSkin));
    // Choosing again replaces the key in place; no second SKIN line is added.
    QCOMPARE(config.settingsBytes(), "[Option]\r\nSKIN=" + skins.path().toUtf8() + "\r\n");
}

void TestLoadSkinWindow::setSkinOnHiddenBarOnlyShowsIt()
{
    // Something re-created the closed bar hidden (a docked player reads its
    // position): "Set Skin" only shows it, with the picture it loaded with.
    TempConfig config;
    QTemporaryDir skins;
    writeFile(skins.filePath("main.bmp"), pictureBytes({400, 200}, "BMP"));
    WindowRegistry registry;
    registry.setHome<MainBar>();
    LoadSkinWindow *loadSkin = registry.show<LoadSkinWindow>();
    // get loads the bar without showing it, which stands in for that re-creation; it loads before
    // any skin is stored, so its picture is null.
    MainBar *hiddenBar = registry.get<MainBar>();
    loadSkin->folderList()->setPath(skins.path());
    click(label(loadSkin, LoadSkinWindow::kSetSkin));
    // Set Skin leaves the hidden bar in place instead of replacing it with a new one.
    QCOMPARE(registry.find<MainBar>(), hiddenBar);
    QVERIFY(hiddenBar->isVisible());
    QVERIFY(hiddenBar->skinPicture().isNull());
}

void TestLoadSkinWindow::setSkinThatCannotBeSavedIsTold()
{
    TempConfig config;
    QTemporaryDir skins;
    writeFile(skins.filePath("main.bmp"), pictureBytes({4, 4}, "BMP"));
    // The file starts with a different section, so a save that got through would change it.
    const QByteArray old = "[QS]\r\nQS1=/bin/a\r\n";
    QVERIFY(config.writeSettings(old));
    QStringList told;
    // Every message is recorded here instead of being shown; told is captured by reference, which
    // is why cleanup clears the hook.
    setMessageHookForTesting([&](const QString &text) { told << text; });

    WindowRegistry registry;

    registry.setHome<MainBar>();
    LoadSkinWindow *loadSkin = registry.show<LoadSkinWindow>();
    loadSkin->folderList()->setPath(skins.path());
    // The disk fills halfway through the new file: a save that went on would
    // leave a file cut short.
    InjectedWriteFailure full(old.size() / 2);
    click(label(loadSkin, LoadSkinWindow::kSetSkin));
    // The failure is lifted only after the first press, so the second press below writes normally.
    full.lift();

    // The file left behind matches the old bytes exactly: the failed save does not replace it,
    // even in part.
    QCOMPARE(config.settingsBytes(), old);
    QCOMPARE(told.size(), 1);
    QVERIFY(told.first().contains(QStringLiteral("skin setting")));
    QVERIFY(told.first().contains(InjectedWriteFailure::reason()));
    // The window stays with the choice, so the user can try again; no bar
    // comes back with the old skin as if the choice had been taken.
    QCOMPARE(registry.find<LoadSkinWindow>(), loadSkin);
    QVERIFY(loadSkin->isVisible());
    QCOMPARE(loadSkin->folderList()->path(), skins.path());
    // The bar is not brought back after the failed save.
    QVERIFY(!registry.isLoaded(MainBar::kId));

    // Once the file can be written, the same press sets the skin.
    click(label(loadSkin, LoadSkinWindow::kSetSkin));
    // The successful retry adds no message.
    QCOMPARE(told.size(), 1);
    // The check is contains rather than an exact match, because the old [QS] section is still
    // there next to the new key.
    QVERIFY(config.settingsBytes().contains(skins.path().toUtf8()));
    QVERIFY(!registry.isLoaded(LoadSkinWindow::kId));
    QVERIFY(registry.find<MainBar>() && registry.find<MainBar>()->isVisible());
}

void TestLoadSkinWindow::setSkinTakesTheHighlightedFolder_data()
{
    QTest::addColumn<QString>("open");        // the folder opened in the list
    QTest::addColumn<QString>("highlighted"); // the row highlighted after, or empty
    QTest::addColumn<QString>("asked");       // the question asked first, or empty
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("stored"); // empty: nothing stored, the window stays
    const QString noPictures =
        QStringLiteral("This folder has no skin pictures; windows will be plain. Use it anyway?");
    const QString noBar = QStringLiteral("This folder has no picture for the main bar "
                                         "(main.bmp); the bar will be plain. Use it anyway?");
    // Here ember is highlighted from the open skins folder; ember has a main.bmp, so no question
    // is asked and ember is stored.
    QTest::newRow("a skin highlighted in the open folder")
        << "skins"
        << "skins/ember" << QString() << true << "skins/ember";
    QTest::newRow("the open skin")
        << "skins/ember" << QString() << QString() << true << "skins/ember";
    QTest::newRow("the open skin, highlighted again after another row")
        << "skins/ember"
        << "skins/ember" << QString() << true << "skins/ember";
    // The skins folder holds no picture files itself (they are all in its subfolders), so
    // highlighting it from ember asks noPictures, and the answer decides.
    QTest::newRow("a folder without pictures, used anyway")
        << "skins/ember"
        << "skins" << noPictures << true << "skins";
    QTest::newRow("a folder without pictures, not used")
        << "skins/ember"
        << "skins" << noPictures << false << QString();
    // half holds plan.bmp, which is a picture but not the bar's main.bmp, so the noBar question is
    // asked instead.
    QTest::newRow("a folder with pictures but not the bar's")
        << "skins"
        << "skins/half" << noBar << false << QString();
}

void TestLoadSkinWindow::setSkinTakesTheHighlightedFolder()
{
    QFETCH(QString, open);
    QFETCH(QString, highlighted);
    QFETCH(QString, asked);
    QFETCH(bool, answer);
    QFETCH(QString, stored);
    TempConfig config;
    QTemporaryDir base;
    // ember and brook each have a main.bmp, half only has another picture, and skins itself has no
    // file at all.
    QVERIFY(writeFile(base.filePath("skins/ember/main.bmp"), pictureBytes({4, 4}, "BMP")));
    QVERIFY(writeFile(base.filePath("skins/brook/main.bmp"), pictureBytes({4, 4}, "BMP")));
    QVERIFY(writeFile(base.filePath("skins/half/plan.bmp"), pictureBytes({4, 4}, "BMP")));
    const QByteArray old = "[QS]\r\nQS1=/bin/a\r\n";
    QVERIFY(config.writeSettings(old));
    QStringList questions;
    // Every question is recorded and answered with the row's answer; answer is a fetched local
    // captured by reference.
    setGoOnHookForTesting([&](const QString &question) {
        questions << question;
        return answer;
    });

    WindowRegistry registry;
    registry.setHome<MainBar>();
    LoadSkinWindow *loadSkin = registry.show<LoadSkinWindow>();
    FolderList *folders = loadSkin->folderList();
    folders->setPath(base.filePath(open));
    if (!highlighted.isEmpty()) {
        // Another row first, then the one wanted, as the arrow keys would.
        folders->setCurrentRow(0);
        // rowOf gives a negative row when the folder is not listed, and the check on the next line
        // catches that.
        const int row = folders->rowOf(base.filePath(highlighted));
        QVERIFY(row >= 0);
        folders->setCurrentRow(row);
    }
    click(label(loadSkin, LoadSkinWindow::kSetSkin));

    // A single press asks at most one question.
    QCOMPARE(questions, asked.isEmpty() ? QStringList() : QStringList{asked});
    // An empty stored value means a refused choice: the file is untouched, the window stays open
    // and no bar is loaded.
    if (stored.isEmpty()) {
        QCOMPARE(config.settingsBytes(), old);
        QVERIFY(loadSkin->isVisible());
        QVERIFY(!registry.isLoaded(MainBar::kId));
        return;
    }
    // Stored as the folder list names it, in the key's own form.
    QCOMPARE(config.settingsBytes(),
             old + "[Option]\r\nSKIN=" + base.filePath(stored).toUtf8() + "\r\n");
    QVERIFY(!registry.isLoaded(LoadSkinWindow::kId));
    QVERIFY(registry.find<MainBar>() && registry.find<MainBar>()->isVisible());
}

void TestLoadSkinWindow::closeKeepsSettingAndReopensBar()
{
    TempConfig config;
    QTemporaryDir skins;
    // The stored skin is an empty temporary folder; Close must leave this setting exactly as it
    // is.
    setSkinFolder(config, skins.path());
    const QByteArray before = config.settingsBytes();

    WindowRegistry registry;

    registry.setHome<MainBar>();
    registry.show<MainBar>();
    registry.find<MenuHolder>()->openLoadSkin();
    // This flushes the deletion of the bar that openLoadSkin closed, so the only bar found after
    // Close is a newly loaded one.
    deletePending();
    LoadSkinWindow *loadSkin = registry.find<LoadSkinWindow>();
    // The list moves away from the stored folder, and Close must not store this new place.
    loadSkin->folderList()->setPath(QDir::rootPath());
    QPointer<LoadSkinWindow> closing = loadSkin;
    click(label(loadSkin, LoadSkinWindow::kClose));
    QVERIFY(!registry.isLoaded(LoadSkinWindow::kId));
    // The registry unloads the window at once, but the object is deleted later through the event
    // loop, so QTRY waits for the QPointer to turn null.
    QTRY_VERIFY(closing.isNull());
    QCOMPARE(config.settingsBytes(), before);
    QVERIFY(registry.find<MainBar>() && registry.find<MainBar>()->isVisible());
    // The new bar's hidden skin field holds the path that is still stored.
    QCOMPARE(box(registry.find<MainBar>(), MainBar::kSkinField)->text(), skins.path());
}

void TestLoadSkinWindow::loadSkinStartsWhereSkinsAre_data()
{
    QTest::addColumn<QByteArray>("settings"); // null: no settings file
    QTest::addColumn<bool>("shippedSkins");   // whether the program has skins beside it
    QTest::addColumn<QString>("start");       // the folder list's first folder

    // As in defaultSkin; SHIPPED stands for the folder of the shipped skins
    // and WORK for the working directory.
    QTest::newRow("the default skin") << QByteArray() << true << "SHIPPED/brook";
    QTest::newRow("a stored skin") << QByteArray("[OPTION]\r\nSKIN=OWN\r\n") << true << "OWN";
    QTest::newRow("no skin") << QByteArray("[OPTION]\r\nSKIN=\r\n") << true << "SHIPPED";
    // MISSING becomes a path inside own that is never created, so the stored folder does not exist
    // and the start falls back to SHIPPED.
    QTest::newRow("a missing skin folder")
        << QByteArray("[OPTION]\r\nSKIN=MISSING\r\n") << true << "SHIPPED";
    // With an empty folder as the program folder there are no shipped skins, so the list starts in
    // the working directory.
    QTest::newRow("no skin and none shipped")
        << QByteArray("[OPTION]\r\nSKIN=\r\n") << false << "WORK";
}

void TestLoadSkinWindow::loadSkinStartsWhereSkinsAre()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, shippedSkins);
    QFETCH(QString, start);
    TempConfig config;
    QTemporaryDir own;
    QTemporaryDir elsewhere;
    // The build defines this macro as the path of the shipped skins folder.
    const QString shipped = QStringLiteral(VENBROOK_SHIPPED_SKINS);
    const QString missing = own.filePath("gone");
    // QByteArray::replace changes settings in place and returns it, so the placeholders are
    // swapped one after another; start is handled the same way below.
    settings.replace("OWN", own.path().toUtf8()).replace("MISSING", missing.toUtf8());
    start.replace(QStringLiteral("SHIPPED"), shipped)
        .replace(QStringLiteral("OWN"), own.path())
        .replace(QStringLiteral("WORK"), QDir::currentPath());
    // A null settings value writes no file at all, which is different from a file with an empty
    // SKIN.
    if (!settings.isNull())
        QVERIFY(config.writeSettings(settings));
    // When skins are expected, the build directory (taken from the environment) is the program
    // folder; otherwise it is an empty temporary folder.
    setProgramFolderForTesting(shippedSkins ? qEnvironmentVariable("VENBROOK_BUILD_DIR")
                                            : elsewhere.path());

    WindowRegistry registry;

    registry.setHome<MainBar>();
    registry.show<MainBar>();
    registry.find<MenuHolder>()->openLoadSkin();
    FolderList *folders = registry.find<LoadSkinWindow>()->folderList();
    QCOMPARE(folders->path(), QDir::cleanPath(start));
    // The start folder is also the highlighted row in the list.
    QCOMPARE(folders->currentRow(), folders->rowOf(start));
}

void TestLoadSkinWindow::loadSkinMarksSkinFolders()
{
    TempConfig config;
    QTemporaryDir skins;
    QVERIFY(writeFile(skins.filePath("blue/main.bmp"), pictureBytes({4, 4}, "BMP")));
    // This folder holds a picture, but not main.bmp, and the check after setPath finds it
    // unmarked.
    QVERIFY(writeFile(skins.filePath("half/loadskin.bmp"), pictureBytes({4, 4}, "BMP")));
    QVERIFY(QDir(skins.path()).mkpath("odd/main.bmp")); // a folder of that name is no skin
    QVERIFY(QDir(skins.path()).mkpath("empty"));
    QVERIFY(writeFile(skins.filePath("main.bmp"), pictureBytes({4, 4}, "BMP")));
    // The skin worn is a skin's subfolder: its parent, a skin too, is marked in the chain.
    QVERIFY(writeFile(skins.filePath("blue/deep/main.bmp"), pictureBytes({4, 4}, "BMP")));
    // SKIN is blue, so the window opens at blue; its list shows the chain of parents and blue's
    // subfolder deep.
    setSkinFolder(config, skins.filePath("blue"));

    WindowRegistry registry;

    registry.setHome<MainBar>();
    FolderList *folders = registry.show<LoadSkinWindow>()->folderList();
    // Gives the text of the row naming a folder, with indentation trimmed, or an empty string when
    // no row names it.
    const auto rowText = [&](const QString &folder) {
        const int row = folders->rowOf(folder);
        return row < 0 ? QString() : folders->item(row)->text().trimmed();
    };
    QCOMPARE(rowText(skins.filePath("blue")), QStringLiteral("blue (skin)"));
    QCOMPARE(rowText(skins.filePath("blue/deep")), QStringLiteral("deep (skin)"));
    QCOMPARE(rowText(skins.path()), QFileInfo(skins.path()).fileName() + " (skin)");

    // The list moves up to skins, so its subfolders are listed and each can be checked for a mark.
    folders->setPath(skins.path());
    QCOMPARE(rowText(skins.filePath("blue")), QStringLiteral("blue (skin)"));
    QCOMPARE(rowText(skins.filePath("half")), QStringLiteral("half"));
    QCOMPARE(rowText(skins.filePath("odd")), QStringLiteral("odd"));
    QCOMPARE(rowText(skins.filePath("empty")), QStringLiteral("empty"));
    // The mark is only shown: the path chosen is the folder's own.
    folders->setPath(skins.filePath("blue"));
    click(label(registry.find<LoadSkinWindow>(), LoadSkinWindow::kSetSkin));
    // The [OPTION] section written by setSkinFolder keeps its own spelling, and SKIN is replaced
    // inside it.
    QCOMPARE(config.settingsBytes(),
             "[OPTION]\r\nSKIN=" + skins.filePath("blue").toUtf8() + "\r\n");
}

// QTEST_MAIN creates a QApplication, which the windows shown here need.
QTEST_MAIN(TestLoadSkinWindow)
#include "test_load_skin_window.moc"
