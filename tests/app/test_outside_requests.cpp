// Requests from outside the running program: handed over by a later start
// (each request arrives whole, and its answer comes back), refused when
// malformed, oversized or slow while the program carries on, and carried out
// as the menus and windows would.

#include "app/outside_requests.h"
#include "app/single_instance.h"
#include "mainbar/main_bar.h"
#include "music/media_player.h"
#include "music/music_player_window.h"
#include "music/sound_files.h"
#include "planner/planner_window.h"
#include "quickstart/command_words.h"
#include "quickstart/quick_start_helpers.h"
#include "settings/folder_settings.h"
#include "shell/hint_line.h"
#include "shell/window_registry.h"
#include "support/test_support.h"
#include "webnews/web_news_window.h"

#include <QListWidget>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace venbrook;
using namespace venbrook::start;
using namespace venbrook::test;
using Command = Request::Command;

Q_DECLARE_METATYPE(venbrook::start::Request)

namespace {

// A later start on a thread of its own, while this one's event loop answers.
struct LaterStart
{
    SingleInstance::Role role = SingleInstance::Role::Unchecked;
    Answer answer;
};

LaterStart laterStart(const QString &base, const Request &request)
{
    LaterStart result;
    QThread *start = QThread::create([&] {
        SingleInstance instance(base);
        result.role = instance.claimOrHandOver(request);
        result.answer = instance.answer();
    });
    start->start();
    if (!QTest::qWaitFor([&] { return start->isFinished(); }, 20000))
        return {};
    delete start;
    return result;
}

// What a raw client gets back for bytes: the answer line, or nothing once dropped.
QByteArray rawAnswer(const QString &socketPath, const QByteArray &bytes)
{
    QLocalSocket client;
    client.connectToServer(socketPath);
    if (!client.waitForConnected(2000))
        return "no connection";
    client.write(bytes);
    QByteArray reply;
    (void)QTest::qWaitFor(
        [&] {
            reply += client.readAll();
            return reply.endsWith('\n') || client.state() == QLocalSocket::UnconnectedState;
        },
        10000);
    return reply + client.readAll();
}

QStringList planLines(const QString &planFile)
{
    QStringList lines = QString::fromUtf8(readFile(planFile)).split(QStringLiteral("\r\n"));
    if (lines.last().isEmpty())
        lines.removeLast(); // after the last line's end
    return lines;
}

} // namespace

class TestOutsideRequests : public QObject
{
    Q_OBJECT

private slots:
    void handOverCarriesEachRequestWhole_data();
    void handOverCarriesEachRequestWhole();
    void badClientsAreRefusedAndTheProgramCarriesOn();

    void windowRequestsOpenTheirWindows();
    void quickStartLaunchesTheSlot();
    void addEntrySavesAndAnOpenPlannerShowsIt();
    void addEntryThatCannotBeSavedSaysWhy();
    void musicRequestsDriveThePlayer();
};

void TestOutsideRequests::handOverCarriesEachRequestWhole_data()
{
    QTest::addColumn<Request>("request");
    // The old hand-over took 64 bytes: an entry's text needs more.
    const QString longName(20000, u'n');
    QTest::newRow("show") << Request{};
    QTest::newRow("planner") << Request{Command::Planner, {}};
    QTest::newRow("slot") << Request{Command::QuickStart, {"3"}};
    QTest::newRow("entry") << Request{Command::AddEntry, {"12/24/26", "Gift", "Wrap it"}};
    QTest::newRow("long entry") << Request{Command::AddEntry, {"12/24/26", longName, longName}};
    QTest::newRow("tabs, backslashes, accents")
        << Request{Command::AddEntry, {"1/2/27", "a\tb\\", QString::fromUtf8("caf\xc3\xa9 \\t")}};
}

void TestOutsideRequests::handOverCarriesEachRequestWhole()
{
    QFETCH(Request, request);
    QTemporaryDir runtime;
    const QString base = runtime.filePath(QStringLiteral("venbrook-test"));
    SingleInstance first(base);
    QCOMPARE(first.claim(), SingleInstance::Role::First);
    QVERIFY(first.listen());
    QSignalSpy shown(&first, &SingleInstance::activationRequested);
    QList<Request> received;
    first.setRequestHandler([&](const Request &r) {
        received << r;
        return Answer{r.command != Command::QuickStart, QStringLiteral("answer\tto it")};
    });

    const LaterStart later = laterStart(base, request);
    QCOMPARE(later.role, SingleInstance::Role::Second);
    if (request.command == Command::Show) {
        QCOMPARE(shown.count(), 1);
        QVERIFY(received.isEmpty());
        QCOMPARE(later.answer, (Answer{true, {}}));
        return;
    }
    QCOMPARE(shown.count(), 0);
    QCOMPARE(received, QList<Request>{request});
    QCOMPARE(later.answer, (Answer{request.command != Command::QuickStart, "answer\tto it"}));
}

void TestOutsideRequests::badClientsAreRefusedAndTheProgramCarriesOn()
{
    QTemporaryDir runtime;
    const QString base = runtime.filePath(QStringLiteral("venbrook-test"));
    SingleInstance first(base);
    QCOMPARE(first.claim(), SingleInstance::Role::First);
    QVERIFY(first.listen());
    int handled = 0;
    first.setRequestHandler([&](const Request &) {
        ++handled;
        return Answer{true, QStringLiteral("done")};
    });

    // Each refused with a line saying why, the handler never asked.
    QCOMPARE(rawAnswer(first.socketPath(), "format-disk\tnow\n"),
             QByteArray("refused\tThe running Venbrook refused an unknown request "
                        "'format-disk'.\n"));
    QVERIFY(rawAnswer(first.socketPath(), "add-entry\td\ta\\qb\n").contains("malformed"));
    QVERIFY(rawAnswer(first.socketPath(), "add-entry\td\ta\rb\n").contains("line break"));
    QVERIFY(rawAnswer(first.socketPath(), QByteArray(kMaxRequestBytes + 4096, 'x'))
                .startsWith("refused\tThe running Venbrook refused a request longer than"));
    // One that starts a line and never ends it is dropped, unanswered.
    QElapsedTimer slow;
    slow.start();
    QCOMPARE(rawAnswer(first.socketPath(), "add-entry\t12/24/26\tGi"), QByteArray());
    QVERIFY(slow.elapsed() >= SingleInstance::kClientTimeoutMs - 100);
    QCOMPARE(handled, 0);

    const LaterStart later = laterStart(base, Request{Command::Music, {}});
    QCOMPARE(later.role, SingleInstance::Role::Second);
    QCOMPARE(later.answer, (Answer{true, "done"}));
    QCOMPARE(handled, 1);
}

void TestOutsideRequests::windowRequestsOpenTheirWindows()
{
    TempConfig config;
    WindowRegistry registry;
    registry.setHome<MainBar>();
    registry.show<MainBar>();

    Answer answer = carryOut(registry, {Command::Planner, {}});
    QVERIFY(answer.done);
    QVERIFY(registry.find<PlannerWindow>()->isVisible());
    QVERIFY(registry.find<MainBar>()->isVisible()); // as the menu opens it, beside the bar

    answer = carryOut(registry, {Command::Music, {}});
    QVERIFY(answer.done);
    QVERIFY(registry.find<MusicPlayerWindow>()->isVisible());

    // Web News takes the bar's place, as from the menu.
    answer = carryOut(registry, {Command::News, {}});
    QVERIFY(answer.done);
    QVERIFY(registry.find<WebNewsWindow>()->isVisible());
    QVERIFY(!registry.isLoaded(MainBar::kId));

    // A show brings the bar back.
    QCOMPARE(carryOut(registry, {}), (Answer{true, {}}));
    QVERIFY(registry.find<MainBar>()->isVisible());
}

void TestOutsideRequests::quickStartLaunchesTheSlot()
{
    TempConfig config;
    QTemporaryDir dir;
    // The helper program leaves a file when it runs, on every system.
    const QString touched = dir.filePath(QStringLiteral("touched"));
    const QString program =
        commandLineOf({testHelperPath(), QStringLiteral("append"), touched, QStringLiteral("ran")});
    const QString missing = dir.filePath(QStringLiteral("absent"));
    QVERIFY(config.writeSettings("[QS]\r\nQS2=" + program.toUtf8() + "\r\nQS3=" + missing.toUtf8() +
                                 "\r\n"));
    WindowRegistry registry;
    registry.setHome<MainBar>();
    MainBar *bar = registry.show<MainBar>();

    const Answer started = carryOut(registry, {Command::QuickStart, {"2"}});
    QCOMPARE(started, (Answer{true, "Started quick-start slot 2: " + program}));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(touched), 10000);

    const Answer empty = carryOut(registry, {Command::QuickStart, {"1"}});
    QVERIFY(!empty.done);
    QVERIFY2(empty.text.contains(QStringLiteral("slot 1 is empty")), qPrintable(empty.text));

    // As from the menu, the bar says so too.
    const Answer failed = carryOut(registry, {Command::QuickStart, {"3"}});
    QCOMPARE(failed, (Answer{false, "Could not start quick-start slot 3: " + missing}));
    auto *hint = bar->findChild<HintLine *>(QLatin1StringView(MainBar::kHintLine));
    QCOMPARE(hint->text(), "Could not start: " + missing);
}

void TestOutsideRequests::addEntrySavesAndAnOpenPlannerShowsIt()
{
    TempConfig config;
    WindowRegistry registry;
    registry.setHome<MainBar>();
    registry.show<MainBar>();

    // No planner open: straight into the plan file.
    Answer answer = carryOut(registry, {Command::AddEntry, {"12/24/26", "Gift", "Wrap it"}});
    QCOMPARE(answer, (Answer{true, "Added to the planner: 12/24/26 Gift"}));
    const QStringList first{"12/24/26", "Delete #: 0", "Gift", "Wrap it", "----------------"};
    QCOMPARE(planLines(config.planFile()), first);
    QVERIFY(!registry.isLoaded(PlannerWindow::kId));

    // An open planner with a delete not yet saved: it shows the new entry at
    // its end, and the delete stays the user's to save.
    PlannerWindow *planner = registry.show<PlannerWindow>();
    QVERIFY(carryOut(registry, {Command::AddEntry, {"01/01/27", "Second", ""}}).done);
    planner->findChild<QLineEdit *>(QLatin1StringView(PlannerWindow::kDeleteBox))->setText("0");
    planner->deleteEntry();
    answer = carryOut(registry, {Command::AddEntry, {"02/02/27", "Third"}});
    QVERIFY(answer.done);
    QCOMPARE(planLines(config.planFile()),
             first + QStringList({"01/01/27", "Delete #: 5", "Second", "", "----------------",
                                  "02/02/27", "Delete #: 10", "Third", "", "----------------"}));
    QStringList shown;
    for (int i = 0; i < planner->list()->count(); ++i)
        shown << planner->list()->item(i)->text();
    QCOMPARE(shown, (QStringList{"01/01/27", "Delete #: 0", "Second", "", "----------------",
                                 "02/02/27", "Delete #: 5", "Third", "", "----------------"}));
    QVERIFY(!planner->unsavedWork().isEmpty());

    // Without changes of its own, the planner holds nothing unsaved afterwards.
    registry.unload<PlannerWindow>();
    QTest::qWait(0);
    planner = registry.show<PlannerWindow>();
    QVERIFY(carryOut(registry, {Command::AddEntry, {"03/03/27", "Fourth", "x"}}).done);
    QCOMPARE(planner->list()->item(planner->list()->count() - 3)->text(), QString("Fourth"));
    QCOMPARE(planner->unsavedWork(), QString());
}

void TestOutsideRequests::addEntryThatCannotBeSavedSaysWhy()
{
    TempConfig config;
    // Something that is not a plan file where the plan file belongs.
    QVERIFY(QDir().mkpath(config.planFile()));
    WindowRegistry registry;
    registry.setHome<MainBar>();
    registry.show<MainBar>();
    const Answer answer = carryOut(registry, {Command::AddEntry, {"12/24/26", "Gift"}});
    QVERIFY(!answer.done);
    QVERIFY2(answer.text.startsWith(QStringLiteral("Could not save the new entry")),
             qPrintable(answer.text));
    QVERIFY(QFileInfo(config.planFile()).isDir());
}

void TestOutsideRequests::musicRequestsDriveThePlayer()
{
    TempConfig config;
    QTemporaryDir music;
    writeToneWav(music.filePath(QStringLiteral("b.wav")), 30);
    writeToneWav(music.filePath(QStringLiteral("a.wav")), 30);
    QVERIFY(writeMusicFolder(music.path()));
    WindowRegistry registry;
    registry.setHome<MainBar>();
    registry.show<MainBar>();

    // Nothing to stop yet, and no player to step through.
    QCOMPARE(carryOut(registry, {Command::Stop, {}}), (Answer{true, "Stopped"}));
    QCOMPARE(carryOut(registry, {Command::Next, {}}),
             (Answer{false, "The music player is not open."}));
    QVERIFY(!registry.isLoaded(MusicPlayerWindow::kId));

    // Play/Pause opens the player and plays the list from its start.
    QCOMPARE(carryOut(registry, {Command::PlayPause, {}}), (Answer{true, "Playing: a.wav"}));
    MusicPlayerWindow *player = registry.find<MusicPlayerWindow>();
    QVERIFY(player && player->isVisible());
    QVERIFY(player->mediaPlayer()->isPlaying());
    QCOMPARE(carryOut(registry, {Command::PlayPause, {}}), (Answer{true, "Paused: a.wav"}));
    QVERIFY(player->mediaPlayer()->isPaused());
    QCOMPARE(carryOut(registry, {Command::PlayPause, {}}), (Answer{true, "Playing: a.wav"}));

    // Next and Previous step through the list, playing on.
    QCOMPARE(carryOut(registry, {Command::Next, {}}), (Answer{true, "Playing: b.wav"}));
    QCOMPARE(carryOut(registry, {Command::Previous, {}}), (Answer{true, "Playing: a.wav"}));
    QVERIFY(player->mediaPlayer()->isPlaying());

    QCOMPARE(carryOut(registry, {Command::Stop, {}}), (Answer{true, "Stopped"}));
    QVERIFY(!player->mediaPlayer()->isPlaying());
}

QTEST_MAIN(TestOutsideRequests)
#include "test_outside_requests.moc"
