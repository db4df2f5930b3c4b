// What "Play" does in each player state: the chosen file always plays, and a
// paused file resumes only when it is still the chosen one. Where the list
// goes next, and how playing on skips files that will not play and stops
// after one round of them.

#include "music/player_state.h"

#include <QTest>

using namespace venbrook::player;

// The metatype declarations let PlayAction and Step be used as data columns read by QFETCH.
Q_DECLARE_METATYPE(venbrook::player::PlayAction)
Q_DECLARE_METATYPE(venbrook::player::Step)

class TestPlayerState : public QObject
{
    Q_OBJECT

private slots:
    void playAction_data();
    void playAction();
    void musicPathJoinsAsItIs_data();
    void musicPathJoinsAsItIs();
    void stepFrom_data();
    void stepFrom();
    void playOnSkipsWhatWillNotPlay_data();
    void playOnSkipsWhatWillNotPlay();
};

void TestPlayerState::playAction_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("paused");
    QTest::addColumn<PlayAction>("action");

    const QString a = QStringLiteral("/music/a.mp3");
    const QString b = QStringLiteral("/music/b.mid");
    // Resume is expected only in the pause state with chosen equal to paused. Every other row here
    // expects Open.
    QTest::newRow("initial opens") << stateInitial << a << QString() << PlayAction::Open;
    QTest::newRow("stop opens from the start") << stateStop << a << QString() << PlayAction::Open;
    QTest::newRow("paused file chosen resumes") << statePause << a << a << PlayAction::Resume;
    QTest::newRow("another file chosen after pause opens it")
        << statePause << b << a << PlayAction::Open;
    QTest::newRow("pause before anything played opens")
        << statePause << a << QString() << PlayAction::Open;
    // "/music/" is what musicPath gives when no name is chosen (see the "nothing chosen" row
    // below). It differs from the paused path, so the file is opened rather than resumed.
    QTest::newRow("nothing chosen after pause opens (and fails)")
        << statePause << QStringLiteral("/music/") << a << PlayAction::Open;
    QTest::newRow("nothing chosen, nothing paused")
        << statePause << QString() << QString() << PlayAction::Open;
    QTest::newRow("stale paused file in stop state opens")
        << stateStop << a << a << PlayAction::Open;
    // The paths are compared in full, so an equal file name in another folder does not count as
    // the paused file.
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
    // The folder and the name are joined with one "/" and no tidying: a root folder gives a
    // doubled separator, and characters such as < and & pass through unchanged.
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

void TestPlayerState::stepFrom_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("next");
    QTest::addColumn<bool>("repeat");
    // stepFrom returns an empty optional when there is nowhere to go; value_or(-1) turns that into
    // -1 for the comparison.
    QTest::addColumn<int>("to"); // -1: nothing to go to

    QTest::newRow("next in the middle") << 3 << 1 << true << false << 2;
    QTest::newRow("previous in the middle") << 3 << 1 << false << false << 0;
    QTest::newRow("next after the last stops") << 3 << 2 << true << false << -1;
    QTest::newRow("previous before the first stops") << 3 << 0 << false << false << -1;
    // Repeat wraps around: from the last of 3, next gives 0; from the first, previous gives 2.
    QTest::newRow("next after the last, repeating") << 3 << 2 << true << true << 0;
    QTest::newRow("previous before the first, repeating") << 3 << 0 << false << true << 2;
    QTest::newRow("one file, repeating, plays again") << 1 << 0 << true << true << 0;
    QTest::newRow("one file, no repeat") << 1 << 0 << true << false << -1;
    // A from of -1 means nothing is current: next starts at row 0, and previous at row count - 1.
    QTest::newRow("nothing current: next is the first") << 3 << -1 << true << false << 0;
    QTest::newRow("nothing current: previous is the last") << 3 << -1 << false << false << 2;
    // A from of 5 lies past the end of a 2-row list, and next then gives row 0.
    QTest::newRow("a row gone from a shorter list") << 2 << 5 << true << false << 0;
    QTest::newRow("empty list") << 0 << -1 << true << true << -1;
}

void TestPlayerState::stepFrom()
{
    QFETCH(int, count);
    QFETCH(int, from);
    QFETCH(bool, next);
    QFETCH(bool, repeat);
    QFETCH(int, to);
    const std::optional<int> got =
        venbrook::player::stepFrom(count, from, next ? Step::Next : Step::Previous, repeat);
    QCOMPARE(got.value_or(-1), to);
}

void TestPlayerState::playOnSkipsWhatWillNotPlay_data()
{
    // clang-format off
    QTest::addColumn<QString>("files");     // one letter a row: 'x' will not play, 'o' plays
    QTest::addColumn<int>("from");
    QTest::addColumn<Step>("step");
    QTest::addColumn<bool>("repeat");
    // silentBefore is the number of files that ran out silently just before this call. Per the row
    // below, they count toward the one round.
    QTest::addColumn<int>("silentBefore");
    QTest::addColumn<int>("played");        // -1: none
    QTest::addColumn<QList<int>>("tried");  // every row tried, in order
    QTest::addColumn<bool>("roundDone");

    const Step next = Step::Next;
    QTest::newRow("the next one plays") << "ooo" << 0 << next << false << 0 << 1 << QList<int>{1} << false;
    QTest::newRow("a broken one in the middle is skipped")
        << "oxo" << 0 << next << false << 0 << 2 << QList<int>{1, 2} << false;
    QTest::newRow("a broken last one: the list ends")
        << "oox" << 1 << next << false << 0 << -1 << QList<int>{2} << false;
    QTest::newRow("repeat goes round past a broken first one")
        << "xoo" << 2 << next << true << 0 << 1 << QList<int>{0, 1} << false;
    QTest::newRow("nothing plays: one round, then it stops")
        << "xxx" << -1 << next << true << 0 << -1 << QList<int>{0, 1, 2} << true;
    QTest::newRow("nothing plays, no repeat: one round too")
        << "xxx" << -1 << next << false << 0 << -1 << QList<int>{0, 1, 2} << true;
    // One silent file plus failed tries of rows 0 and 1 make three, the list's size. So row 2 is
    // not tried again, and the round is done.
    QTest::newRow("a silent file just ran out: it counts towards the round")
        << "xxo" << 2 << next << true << 1 << -1 << QList<int>{0, 1} << true;
    QTest::newRow("one file repeats") << "o" << 0 << next << true << 0 << 0 << QList<int>{0} << false;
    // With no next row to go to, nothing is tried and roundDone stays false.
    QTest::newRow("the end without repeat tries nothing")
        << "ooo" << 2 << next << false << 0 << -1 << QList<int>{} << false;
    QTest::newRow("previous skips backwards")
        << "oxo" << 2 << Step::Previous << false << 0 << 0 << QList<int>{1, 0} << false;
    // clang-format on
}

void TestPlayerState::playOnSkipsWhatWillNotPlay()
{
    QFETCH(QString, files);
    QFETCH(int, from);
    QFETCH(Step, step);
    QFETCH(bool, repeat);
    QFETCH(int, silentBefore);
    QFETCH(int, played);
    QFETCH(QList<int>, tried);
    QFETCH(bool, roundDone);
    QList<int> triedRows;
    // The callback records each row handed to it and reports success only for 'o'. files.at
    // asserts on rows outside 0 to count - 1.
    const PlayOn result = playOn(int(files.size()), from, step, repeat, silentBefore, [&](int row) {
        triedRows.append(row);
        return files.at(row) == u'o';
    });
    QCOMPARE(triedRows, tried);
    QCOMPARE(result.played.value_or(-1), played);
    QCOMPARE(result.roundDone, roundDone);
    // Every row tried but the one that played was skipped.
    QList<int> skipped = tried;
    if (result.played)
        skipped.removeLast();
    QCOMPARE(result.skipped, skipped);
}

QTEST_APPLESS_MAIN(TestPlayerState)
#include "test_player_state.moc"
