// The music player as the desktop's media controls see it: on a session bus
// of its own, playerctl (what media keys and panels speak, MPRIS) finds the
// player while its window exists, reads what it plays, controls it, and
// follows its changes as the player announces them.

#include "mainbar/main_bar.h"
#include "music/media_player.h"
#include "music/mpris_service.h"
#include "music/music_player_window.h"
#include "music_test_helpers.h"
#include "shell/window_registry.h"
#include "sound_files.h"
#include "support/catch_up.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QProcess>
#include <QUrl>

using namespace venbrook;
using namespace venbrook::test;

namespace {

const QString kService = QLatin1StringView(MprisService::kServiceName);

// Runs playerctl on the player, letting this program answer meanwhile: its
// output, or a null text when it failed.
QString playerctl(const QStringList &args)
{
    QProcess tool;
    tool.start(QStringLiteral("playerctl"),
               QStringList{QStringLiteral("-p"), QStringLiteral("venbrook")} + args);
    if (!QTest::qWaitFor([&] { return tool.state() == QProcess::NotRunning; }, 10000)) {
        tool.kill();
        tool.waitForFinished();
        return {};
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        qWarning("playerctl %s: %s", qPrintable(args.join(u' ')),
                 tool.readAllStandardError().constData());
        return {};
    }
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

bool registered(const QString &name)
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(name).value();
}

// playerctl --follow: one line for the value now, then one for each change the
// player announces.
class Following
{
public:
    explicit Following(const QStringList &args)
    {
        m_tool.start(QStringLiteral("playerctl"),
                     QStringList{QStringLiteral("-p"), QStringLiteral("venbrook"),
                                 QStringLiteral("--follow")} +
                         args);
    }
    ~Following()
    {
        m_tool.kill();
        m_tool.waitForFinished();
    }
    QStringList lines()
    {
        m_seen += QString::fromUtf8(m_tool.readAllStandardOutput());
        QStringList all = m_seen.split(u'\n');
        all.removeLast(); // the line not yet ended
        return all;
    }

private:
    QProcess m_tool;
    QString m_seen;
};

} // namespace

class TestMpris : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void thereWhileThePlayerWindowExists();
    void statusMetadataAndControls();
    void followsEveryChange();
};

void TestMpris::initTestCase()
{
    if (!QDBusConnection::sessionBus().isConnected())
        QFAIL("no session bus: run under dbus-run-session");
}

void TestMpris::thereWhileThePlayerWindowExists()
{
    MusicSetup setup;
    WindowRegistry registry;
    registry.setHome<MainBar>();
    registry.show<MainBar>();
    QVERIFY(!registered(kService));

    MusicPlayerWindow *player = registry.show<MusicPlayerWindow>();
    QVERIFY(registered(kService));
    QVERIFY(playerctl({"-l"}).split(u'\n').contains("venbrook"));
    QDBusInterface root(kService, QLatin1StringView(MprisService::kObjectPath),
                        "org.mpris.MediaPlayer2");
    QCOMPARE(root.property("Identity").toString(), QString("Venbrook"));
    QCOMPARE(root.property("DesktopEntry").toString(), QString("venbrook"));
    QCOMPARE(root.property("CanRaise").toBool(), true);

    // Raise brings a hidden player back.
    player->hide();
    root.asyncCall("Raise");
    QTRY_VERIFY(player->isVisible());

    // Gone with the window, at once, though the window is deleted later.
    registry.unload<MusicPlayerWindow>();
    QVERIFY(!registered(kService));
    QVERIFY(catchUp());
    QVERIFY(!registered(kService));

    // Another Venbrook (with other settings) holds the name: this one takes
    // an instance name after it, which playerctl finds by the same name.
    QDBusConnection other =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, "another Venbrook");
    QVERIFY(other.registerService(kService));
    registry.show<MusicPlayerWindow>();
    const QString instance =
        kService + ".instance" + QString::number(QCoreApplication::applicationPid());
    QVERIFY(registered(instance));
    QCOMPARE(playerctl({"status"}), QString("Stopped"));
    registry.unload<MusicPlayerWindow>();
    QVERIFY(!registered(instance));
    QDBusConnection::disconnectFromBus("another Venbrook");
}

void TestMpris::statusMetadataAndControls()
{
    MusicSetup setup;
    const QString a = writeToneEncoded(setup.file("a.flac"), 10, "Alpha Tone");
    QVERIFY2(!a.isEmpty(), "sox could not make the test sound");
    writeToneWav(setup.file("b.wav"), 10);
    writeToneWav(setup.file("c.wav"), 10);
    WindowRegistry registry;
    registry.setHome<MainBar>();
    MusicPlayerWindow *player = registry.show<MusicPlayerWindow>();
    const QString format = "{{xesam:title}}|{{xesam:url}}|{{mpris:length}}";
    const auto url = [&](const char *name) {
        return QUrl::fromLocalFile(setup.file(name)).toString(QUrl::FullyEncoded);
    };

    QCOMPARE(playerctl({"status"}), QString("Stopped"));
    QCOMPARE(playerctl({"play"}), QString()); // nothing chosen: from the first file
    QCOMPARE(playerctl({"status"}), QString("Playing"));
    QCOMPARE(playerctl({"metadata", "--format", format}),
             "Alpha Tone|" + url("a.flac") + "|10000000");
    QTRY_VERIFY(playerctl({"position"}).toDouble() > 0);

    QCOMPARE(playerctl({"pause"}), QString());
    QCOMPARE(playerctl({"status"}), QString("Paused"));
    QVERIFY(player->mediaPlayer()->isPaused());
    QCOMPARE(label(player, MusicPlayerWindow::kState)->text(), QString("Pause")); // as "Pause" does
    QCOMPARE(playerctl({"play-pause"}), QString());
    QCOMPARE(playerctl({"status"}), QString("Playing"));
    QCOMPARE(player->mediaPlayer()->loadedPath(), a); // resumed, not started again

    // A file without a title tag goes by its name.
    QCOMPARE(playerctl({"next"}), QString());
    QCOMPARE(playerctl({"metadata", "--format", format}), "b|" + url("b.wav") + "|10000000");
    QCOMPARE(player->chosenFile(), QString("b.wav"));
    QCOMPARE(playerctl({"previous"}), QString());
    QCOMPARE(playerctl({"metadata", "title"}), QString("Alpha Tone"));

    QCOMPARE(playerctl({"stop"}), QString());
    QCOMPARE(playerctl({"status"}), QString("Stopped"));
    QVERIFY(!player->mediaPlayer()->isPlaying());
    QTRY_VERIFY(!MediaPlayer::audioIsOpen());

    // Repeat is the loop status, stored as the setting.
    QCOMPARE(playerctl({"loop"}), QString("None"));
    QCOMPARE(playerctl({"loop", "Playlist"}), QString());
    QTRY_VERIFY(player->repeats());
    QVERIFY(setup.config.settingsBytes().contains("MUSICREPEAT=1"));
    QCOMPARE(playerctl({"loop"}), QString("Playlist"));
}

void TestMpris::followsEveryChange()
{
    // Two short files that play through by themselves: every change reaches
    // playerctl as the player announces it (PropertiesChanged).
    MusicSetup setup;
    writeToneWav(setup.file("a.wav"), 0.6);
    writeToneWav(setup.file("b.wav"), 0.6);
    WindowRegistry registry;
    registry.setHome<MainBar>();
    registry.show<MusicPlayerWindow>();
    Following status({"status"});
    Following titles({"metadata", "title"});
    QTRY_COMPARE(status.lines(), QStringList{"Stopped"});

    QCOMPARE(playerctl({"play"}), QString());
    QTRY_COMPARE_WITH_TIMEOUT(status.lines(), (QStringList{"Stopped", "Playing", "Stopped"}),
                              10000);
    QTRY_COMPARE(titles.lines().mid(titles.lines().indexOf("a")), (QStringList{"a", "b"}));
}

QTEST_MAIN(TestMpris)
#include "test_mpris.moc"
