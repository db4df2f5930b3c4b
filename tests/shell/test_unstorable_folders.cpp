// Folder choices the settings file cannot hold: a name with a line break, and
// a path that would read back cut. Saving either is refused and told, and the
// window stays open with the choice.

#include "lists/folder_list.h"
#include "loadskin/load_skin_window.h"
#include "mainbar/main_bar.h"
#include "music/music_player_window.h"
#include "music/music_setup_window.h"
#include "shell/messages.h"
#include "shell/window_registry.h"
#include "support/controls.h"
#include "support/test_support.h"

#include <QDir>
#include <QTest>

using namespace venbrook;
using namespace venbrook::test;

class TestUnstorableFolders : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        setMessageHookForTesting({});
        setGoOnHookForTesting({});
    }
    void refusedAndWindowKeepsTheChoice_data();
    void refusedAndWindowKeepsTheChoice();
};

void TestUnstorableFolders::refusedAndWindowKeepsTheChoice_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<bool>("lineBreak");
    QTest::addColumn<QString>("told");
    const QString lineBreakText =
        QStringLiteral("Could not save %1: that name cannot be stored, because it holds a line "
                       "break.");
    const QString tooLongText = QStringLiteral(
        "Could not save %1: that path is longer than 749 characters, which cannot be stored.");
    QTest::newRow("skin, line break")
        << LoadSkinWindow::kId << true << lineBreakText.arg(QStringLiteral("the skin setting"));
    QTest::newRow("skin, over 749 characters")
        << LoadSkinWindow::kId << false << tooLongText.arg(QStringLiteral("the skin setting"));
    QTest::newRow("music, line break")
        << MusicSetupWindow::kId << true << lineBreakText.arg(QStringLiteral("the music folder"));
    QTest::newRow("music, over 749 characters")
        << MusicSetupWindow::kId << false << tooLongText.arg(QStringLiteral("the music folder"));
}

void TestUnstorableFolders::refusedAndWindowKeepsTheChoice()
{
    QFETCH(int, window);
    QFETCH(bool, lineBreak);
    QFETCH(QString, told);
    TempConfig config;
    const QByteArray old = "[OPTION]\r\nSKIN=/old/skins\r\nMUSICDIR=/old/music\r\n";
    QVERIFY(config.writeSettings(old));
    QTemporaryDir base;
    QString folder = base.path();
    if (lineBreak) {
#ifdef Q_OS_WIN
        QSKIP("Windows allows no line break in a folder's name");
#endif
        folder += QStringLiteral("/two\nlines");
    } else {
        for (const char c : {'a', 'b', 'c', 'd'})
            folder += u'/' + QString(200, QLatin1Char(c));
    }
    QVERIFY(QDir().mkpath(folder));
    QStringList messages;
    setMessageHookForTesting([&messages](const QString &text) { messages.append(text); });
    // A folder without pictures is asked about first; the answer is to use it.
    setGoOnHookForTesting([](const QString &) { return true; });

    WindowRegistry registry;

    registry.setHome<MainBar>();
    FramedWindow *form = nullptr;
    FolderList *folders = nullptr;
    const char *save = nullptr;
    if (window == LoadSkinWindow::kId) {
        auto *loadSkin = registry.show<LoadSkinWindow>();
        form = loadSkin;
        folders = loadSkin->folderList();
        save = LoadSkinWindow::kSetSkin;
    } else {
        form = registry.show<MusicSetupWindow>();
        folders = form->findChild<FolderList *>(QLatin1StringView(MusicSetupWindow::kFolders));
        save = MusicSetupWindow::kSetDirectory;
    }
    QVERIFY(folders);
    folders->setPath(folder);
    QCOMPARE(folders->path(), folder);
    QVERIFY(clickLabel(form, save));

    QCOMPARE(messages, QStringList{told});
    QCOMPARE(config.settingsBytes(), old);
    QVERIFY(registry.isLoaded(window));
    QVERIFY(form->isVisible());
    QCOMPARE(folders->path(), folder);
    // Nothing moved on: neither the bar nor the player was brought back.
    QVERIFY(!registry.find<MainBar>() || !registry.find<MainBar>()->isVisible());
    QVERIFY(!registry.find<MusicPlayerWindow>());
}

QTEST_MAIN(TestUnstorableFolders)
#include "test_unstorable_folders.moc"
