// What "Play" does in each player state: the chosen file always plays, and a
// paused file resumes only when it is still the chosen one.

#include "music/player_state.h"

#include <QTest>

using namespace venbrook::player;

Q_DECLARE_METATYPE(venbrook::player::PlayAction)

class TestPlayerState : public QObject
{
    Q_OBJECT

private slots:
    void playAction_data();
    void playAction();
    void musicPathJoinsAsItIs_data();
    void musicPathJoinsAsItIs();
};

void TestPlayerState::playAction_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("paused");
    QTest::addColumn<PlayAction>("action");

    const QString a = QStringLiteral("/music/a.mp3");
    const QString b = QStringLiteral("/music/b.mid");
    QTest::newRow("initial opens") << stateInitial << a << QString() << PlayAction::Open;
    QTest::newRow("stop opens from the start") << stateStop << a << QString() << PlayAction::Open;
    QTest::newRow("paused file chosen resumes") << statePause << a << a << PlayAction::Resume;
    QTest::newRow("another file chosen after pause opens it")
        << statePause << b << a << PlayAction::Open;
    QTest::newRow("pause before anything played opens")
        << statePause << a << QString() << PlayAction::Open;
    QTest::newRow("nothing chosen after pause opens (and fails)")
        << statePause << QStringLiteral("/music/") << a << PlayAction::Open;
    QTest::newRow("nothing chosen, nothing paused")
        << statePause << QString() << QString() << PlayAction::Open;
    QTest::newRow("stale paused file in stop state opens")
        << stateStop << a << a << PlayAction::Open;
    QTest::newRow("same name in another folder opens")
        << statePause << QStringLiteral("/other/a.mp3") << a << PlayAction::Open;
}

void TestPlayerState::playAction()
{
    QFETCH(QString, state);
    QFETCH(QString, chosen);
    QFETCH(QString, paused);
    QFETCH(PlayAction, action);
    QCOMPARE(venbrook::player::playAction(state, chosen, paused), action);
}

void TestPlayerState::musicPathJoinsAsItIs_data()
{
    // clang-format off
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "/home/me/music" << "a.mp3" << "/home/me/music/a.mp3";
    QTest::newRow("root gives two separators") << "/" << "a.mp3" << "//a.mp3";
    QTest::newRow("nothing chosen") << "/home/me/music" << "" << "/home/me/music/";
    QTest::newRow("names kept as they are") << "/m" << "<b>&x.wav" << "/m/<b>&x.wav";
    // clang-format on
}

void TestPlayerState::musicPathJoinsAsItIs()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(musicPath(folder, name), path);
}

QTEST_APPLESS_MAIN(TestPlayerState)
#include "test_player_state.moc"
