// The music player window: its music list, playing through the buttons (heard
// through SDL's disk audio driver), playing on through the list, next and
// previous from the keyboard and the tray, telling a file that cannot be
// played, shrinking, docking under the main bar, and its ways out.

#include "mainbar/main_bar.h"
#include "mainbar/menu_holder.h"
#include "music/media_player.h"
#include "music/music_player_window.h"
#include "music/music_setup_window.h"
#include "music_test_helpers.h"
#include "planner/planner_window.h"
#include "shell/program_font.h"
#include "shell/twips.h"
#include "shell/window_registry.h"
#include "sound_files.h"
#include "support/catch_up.h"
#include "windowing/minimizer.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>

using namespace venbrook;
using namespace venbrook::test;

namespace {

// Reads a label's text by the object name that MusicPlayerWindow gives it, such as kFileName or
// kState. The tests can then compare what the window shows, not the player's inner state.
QString caption(const QWidget *window, const char *name)
{
    return label(window, name)->text();
}

// Finds the music list by its object name kFiles. findChild returns null when no such child
// exists, so each caller gets a null list to fail on rather than another widget.
FileList *musicList(const MusicPlayerWindow *player)
{
    return player->findChild<FileList *>(QLatin1StringView(MusicPlayerWindow::kFiles));
}

// Waits until the output holds `seconds` more sound (or silence) after frame `from`.
bool waitPast(const DiskAudio &audio, qint64 from, double seconds)
{
    // The target is from plus seconds worth of frames, cut to a whole number. For example, from
    // 1000 and 0.4 seconds at 44100 frames per second gives 1000 + 17640 = 18640. The wait polls
    // until the output passes that frame or 5000 ms go by, and then returns false.
    return QTest::qWaitFor(
        [&] { return audio.frames() > from + qint64(seconds * kFramesPerSecond); }, 5000);
}

// The name line shows full: whole where it fits, otherwise shortened with an
// ellipsis to the line's width, never cut; screen readers get all of it.
bool showsLine(const ClickLabel *line, const QString &full)
{
    // The width is measured in the label's own font, which initTestCase sets to the program font,
    // so the fit check matches what is drawn.
    const QFontMetrics fm = line->fontMetrics();
    // contentsRect leaves out the label's frame and margins: the text must fit inside what is
    // left, not the whole widget.
    const int width = line->contentsRect().width();
    // Two rules hold in every case: screen readers get the full text, and the drawn text is never
    // wider than the line.
    bool ok = line->accessibleName() == full && fm.horizontalAdvance(line->text()) <= width;
    // A shortened text must carry the ellipsis character U+2026. The full text must also truly not
    // fit: wider than the line less two spaces. So a text that would have fit, within that slack,
    // fails when it is shortened.
    if (line->text() != full)
        ok = ok && line->text().contains(QChar(0x2026)) &&
             fm.horizontalAdvance(full) > width - 2 * fm.horizontalAdvance(u' ');
    // The warning prints the drawn text and the full text, so a failing QVERIFY around this call
    // shows what went wrong.
    if (!ok)
        qWarning("the name line shows \"%s\" for \"%s\"", qPrintable(line->text()),
                 qPrintable(full));
    // The result is true only when every check above held.
    return ok;
}

// The files the player starts, in order, as they start: a file loaded after
// another one, or after nothing.
class StartedFiles : public QObject
{
public:
    // line gives what the name line says, recorded as each file starts.
    StartedFiles(const MediaPlayer *player, std::function<QString()> line)
    {
        // Polled every 5 ms. A file that loads and unloads within one interval can be missed, so
        // the test files last half a second or more.
        m_poll.setInterval(5);
        // The lambda keeps the player pointer and the line function, so a StartedFiles must not
        // outlive the player it watches.
        connect(&m_poll, &QTimer::timeout, this, [this, player, line] {
            // Only the file name is kept, not the folder. An empty path, with nothing loaded,
            // gives an empty name.
            const QString now = QFileInfo(player->loadedPath()).fileName();
            // A start is recorded only on a change to a non-empty name. The same file loaded twice
            // with nothing in between counts once; with an unload between, it counts again.
            if (now != m_last && !now.isEmpty()) {
                names.append(now);
                // The line is read at the poll, up to 5 ms after the load, so it shows what the
                // window says once that file has started.
                lines.append(line());
            }
            // m_last also takes the empty name, so a file loaded again after an unload counts as a
            // new start.
            m_last = now;
        });
        m_poll.start();
    }
    // File names in the order they started. The same index in lines holds the name line read at
    // that start.
    QStringList names;
    // Kept in step with names: one entry is added to each for every start.
    QStringList lines;

private:
    // Owned by this object and started in the constructor. It stops when the object is destroyed
    // at the end of the test.
    QTimer m_poll;
    // The name seen at the last poll, empty before the first one.
    QString m_last;
};

// The name line's text, whole, as a screen reader and the tooltip have it.
QString wholeLine(const MusicPlayerWindow *player)
{
    // The tooltip holds the whole line, then, after a newline, any reason from the decoder or the
    // system. The first section is the line, never shortened, e.g. "Could not play bad.wav: not a
    // playable WAV file".
    return label(player, MusicPlayerWindow::kFileName)->toolTip().section(u'\n', 0, 0);
}

// Makes the files of a music folder: names starting "bad" hold no sound at
// all, the rest a tone of `seconds`.
void makeFiles(const MusicSetup &setup, const QStringList &names, double seconds)
{
    // Each name gets a file, chosen by its start alone and not by its extension: "bad3.wav" holds
    // junk, while "a.wav" holds a tone.
    for (const QString &name : names) {
        // 4000 bytes of 'x' have no header that any format could take. A failed QVERIFY in this
        // helper returns from the helper only; the failure is still recorded for the test.
        if (name.startsWith("bad"))
            QVERIFY(writeFile(setup.file(name), QByteArray(4000, 'x')));
        else
            QVERIFY(!writeToneWav(setup.file(name), seconds).isEmpty());
    }
}

void storeRepeat(const MusicSetup &setup, bool repeat)
{
    // Writes the whole settings file, so the music folder is written again together with the
    // repeat flag. It must run before the player is shown, which reads the flag when it starts.
    setup.config.writeSettings("[OPTION]\r\nMUSICDIR=" + setup.music.path().toUtf8() +
                               "\r\nMUSICREPEAT=" + (repeat ? "1" : "0") + "\r\n");
}

// Counts the windowLoaded signals caught by the spy whose first argument is the given window id.
int loadsOf(const QSignalSpy &loads, int id)
{
    int n = 0;
    // Each entry of a QSignalSpy is the argument list of one emission. Argument 0 is the id.
    for (const QList<QVariant> &args : loads)
        n += args.at(0).toInt() == id ? 1 : 0;
    // Zero when no window of that id was loaded after the spy began.
    return n;
}

} // namespace

// Each slot ending in _data gives rows to the slot of the same name that follows it. QFETCH reads
// their columns by name.
class TestMusicPlayerWindow : public QObject
{
    Q_OBJECT

private slots:
    // The font the program draws in, which the name line is fitted to.
    void initTestCase() { useProgramFont(); }
    // Runs once per row: music folder, empty setting, missing folder.
    void loadListsTheMusicFolder_data();
    void loadListsTheMusicFolder();
    void namesAreShownAsPlainText();
    void playSoundsEachFormat_data();
    void playSoundsEachFormat();
    void pauseHoldsAndPlayResumes();
    void playAfterStopStartsFromTheBeginning();
    void playPlaysTheChosenFile_data();
    void playPlaysTheChosenFile();
    void keyboardChoosesTheFile_data();
    void keyboardChoosesTheFile();
    void playsOnThroughTheList_data();
    void playsOnThroughTheList();
    void fileWithoutSoundDoesNotGoRoundForever();
    void nextAndPrevious_data();
    void nextAndPrevious();
    void repeatFromTheTrayIsStored();
    void unplayableFileIsTold_data();
    void unplayableFileIsTold();
    void emptyListSaysWhereToChooseMusic();
    void nameLineTellsWhatThePlayerDoes();
    void highlightedIsChosen();
    void listFollowsTheFolder();
    void miniShrinksToTheButtonRowAndBack();
    void attachFollowsTheBarDetachStaysPut();
    void dockingBringsBackAClosedBarHidden();
    void dockedPlayerClosesWithTheBar_data();
    void dockedPlayerClosesWithTheBar();
    void setupEndsPlaybackAndOpensTheSetup();
    void closeReturnsToTheMainBar();
    void menuItemShowsOnePlayerBesideTheBar();
    void playerOverTheBarNeverCoversIt();
};

// Columns: the stored folder setting, and the names the list must show in order.
void TestMusicPlayerWindow::loadListsTheMusicFolder_data()
{
    QTest::addColumn<QString>("setting"); // "<music>" stands for the test's music folder
    QTest::addColumn<QStringList>("listed");
    // Six names with upper and lower case letters mixed in their order. d.txt, h.m4a, .hidden.wav
    // and the folder folder.mp3 must all be left out.
    QTest::newRow("music folder") << "<music>" << QStringList{"a.mp3", "B.MID",  "c.wav",
                                                              "e.ogg", "f.FLAC", "g.opus"};
    // An empty setting lists nothing, even though the test folder holds files.
    QTest::newRow("empty setting") << "" << QStringList{};
    // A folder that does not exist lists nothing, and the window still opens.
    QTest::newRow("missing folder") << "<music>/gone" << QStringList{};
}

// The same files are made for every row. Only the stored setting differs.
void TestMusicPlayerWindow::loadListsTheMusicFolder()
{
    QFETCH(QString, setting);
    QFETCH(QStringList, listed);
    MusicSetup setup;
    // Every file holds just "x": the listing goes by name, not by what a file holds.
    for (const char *name :
         {"a.mp3", "B.MID", "c.wav", "d.txt", "e.ogg", "f.FLAC", "g.opus", "h.m4a", ".hidden.wav"})
        writeFile(setup.file(name), "x");
    // A directory whose name ends like a music file must not be listed.
    QDir(setup.music.path()).mkdir("folder.mp3");
    // replace changes the fetched copy: "<music>" becomes the real folder path, and an empty
    // setting stays empty.
    setup.storeMusicFolder(setting.replace("<music>", setup.music.path()));

    // A new registry for each row, so no window is left over from the one before.
    WindowRegistry registry;

    // The main bar is set as home but is not shown: only the player is on screen.
    registry.setHome<MainBar>();
    // show creates the player and returns it.
    MusicPlayerWindow *player = registry.show<MusicPlayerWindow>();
    // rows gives the list's texts top to bottom, so the order counts too.
    QCOMPARE(rows(musicList(player)), listed);
    // Listing the folder chooses no file.
    QCOMPARE(player->chosenFile(), QString());
    // With nothing chosen, the name line says "Stopped" and nothing more.
    QCOMPARE(caption(player, MusicPlayerWindow::kFileName), QString("Stopped"));
    // The state label starts with the text "Label8", which later tests expect to stay until Pause
    // or Stop.
    QCOMPARE(caption(player, MusicPlayerWindow::kState), QString("Label8"));
    QCOMPARE(caption(player, MusicPlayerWindow::kMini), QString("Mini"));
    QCOMPARE(caption(player, MusicPlayerWindow::kAttach), QString("Attach"));
    // The state label is hidden; its text is still read above.
    QVERIFY(!label(player, MusicPlayerWindow::kState)->isVisible());
    // The full window size in twips. The Mini tests expect this size again after Extend.
    QCOMPARE(player->size(), twSize(4680, 3045));
    // Audio opens only when a file is played.
    QVERIFY(!MediaPlayer::audioIsOpen()); // opening the player does not start audio
}

// A file name holding markup must show as typed, not as formatting.
void TestMusicPlayerWindow::namesAreShownAsPlainText()
{
    MusicSetup setup;
#ifdef Q_OS_WIN
    // Windows forbids < and > in file names; an entity shows markup as surely.
    const QString name = QStringLiteral("&lt;b&gt;bold & co.wav");
#else
    // The tags in the name would turn "bold" bold if the label took rich text.
    const QString name = QStringLiteral("<b>bold<b> & co.wav");
#endif
    // 0.1 seconds is enough: the file is only chosen, never played.
    writeToneWav(setup.file(name), 0.1);
    WindowRegistry registry;
    registry.setHome<MainBar>();
    MusicPlayerWindow *player = registry.show<MusicPlayerWindow>();
    // clickRow returns false when no row has that text, so the name must be listed whole.
    QVERIFY(clickRow(musicList(player), name));
    QCOMPARE(player->chosenFile(), name);
    // The caption must hold the name exactly, tags and all, after "Stopped: ".
    QCOMPARE(caption(player, MusicPlayerWindow::kFileName), "Stopped: " + name);
    // PlainText keeps the label from ever taking the name as markup.
    QCOMPARE(label(player, MusicPlayerWindow::kFileName)->textFormat(), Qt::PlainText);
}

// One row for each format the player must sound.
void TestMusicPlayerWindow::playSoundsEachFormat_data()
{
    // Only the name varies; its extension picks the maker in the test.
    QTest::addColumn<QString>("name");
    QTest::newRow("wav") << "tone.wav";
    QTest::newRow("mp3") << "tone.mp3";
    QTest::newRow("midi") << "tune.mid";
    QTest::newRow("flac") << "tone.flac";
    QTest::newRow("ogg vorbis") << "tone.ogg";
    QTest::newRow("opus") << "tone.opus";
}

// Each format is played for real and checked through the sound that reaches the output.
void TestMusicPlayerWindow::playSoundsEachFormat()
{
    // The name, e.g. "tone.flac", whose extension chooses the maker below.
    QFETCH(QString, name);
    // Declares the audio output that the checks below read. It comes before the window is shown.
    VENBROOK_LISTEN_TO_PLAYER(audio);
    // The folder setup where the sound file is made.
    MusicSetup setup;
    // Each maker returns the path it wrote, or an empty string when it failed.
    QString made;
    // Three seconds of sound, so the player is still playing when the checks run.
    if (name.endsWith(".wav"))
        made = writeToneWav(setup.file(name), 3);
    else if (name.endsWith(".mp3"))
        made = writeToneMp3(setup.file(name), 3);
    else if (name.endsWith(".mid"))
        made = writeMidi(setup.file(name), 3);
    else
        made = writeToneEncoded(setup.file(name), 3);
    // A maker that failed skips nothing: the test fails here with a clear message.
    QVERIFY2(!made.isEmpty(), "could not make the test sound");

    // A fresh registry for each format row.
    WindowRegistry registry;
    // The bar is home but not shown, as in every player test here.
    registry.setHome<MainBar>();
    // The player lists the folder holding the one made file.
    MusicPlayerWindow *player = registry.show<MusicPlayerWindow>();
    // Choosing the row alone plays nothing: Play below starts it.
    QVERIFY(clickRow(musicList(player), name));
    // Starts the chosen file through the Play label.
    clickLabel(player, MusicPlayerWindow::kPlay);
    // At least a quarter second of loud frames within 5 seconds shows the file was decoded and
    // heard, not just opened.
    QTRY_VERIFY_WITH_TIMEOUT(audio.loudFrames() > kFramesPerSecond / 4, 5000);
    // The media player also reports playing, not just the output.
    QVERIFY(player->mediaPlayer()->isPlaying());
    // The state label keeps its first text after Play.
    QCOMPARE(caption(player, MusicPlayerWindow::kState),
             QString("Label8")); // "Play" leaves the state alone
}

// Pause must silence the output at once, and Play must go on from there.
void TestMusicPlayerWindow::pauseHoldsAndPlayResumes()
{
    // The folder for the one tone.
    MusicSetup setup;
    // Ten seconds, so the tone never ends by itself during the test.
    writeToneWav(setup.file("tone.wav"), 10);
    // The output is declared here, after the file is made.
    VENBROOK_LISTEN_TO_PLAYER(audio);
    WindowRegistry registry;
    registry.setHome<MainBar>();
    // The player lists tone.wav.
    MusicPlayerWindow *player = registry.show<MusicPlayerWindow>();
    // tone.wav is chosen before Play.
    QVERIFY(clickRow(musicList(player), "tone.wav"));
    // Play starts the tone.
    clickLabel(player, MusicPlayerWindow::kPlay);
    // The tone is heard before Pause is pressed.
    QTRY_VERIFY(audio.loudFrames() > 0);

    // Pauses the tone.
    clickLabel(player, MusicPlayerWindow::kPause);
    // Pause sets the state label's text.
    QCOMPARE(caption(player, MusicPlayerWindow::kState), QString("Pause"));
    QVERIFY(audio.waitForMixedSoFar()); // the block already mixed reaches the output
    // The last loud frame once pause has reached the output. No later frame may be loud while
    // paused.
    const qint64 pausedAt = audio.lastLoudFrame();
    // Waits for 0.4 s more output, silence included, to be written after that frame.
    QVERIFY(waitPast(audio, pausedAt, 0.4));
    // The last loud frame is still the same one: nothing sounded during the wait.
    QCOMPARE(audio.lastLoudFrame(), pausedAt);

    // Play after Pause resumes.
    clickLabel(player, MusicPlayerWindow::kPlay);
    // More than a tenth of a second of new sound past the pause shows it resumed.
    QTRY_VERIFY(audio.lastLoudFrame() > pausedAt + kFramesPerSecond / 10);
    // Play does not change the state label: it still says "Pause".
    QCOMPARE(caption(player, MusicPlayerWindow::kState), QString("Pause"));
}

// Stop must rewind: Play after Stop sounds the file from its start.
void TestMusicPlayerWindow::playAfterStopStartsFromTheBeginning()
{
    // The folder for the one blip.
    MusicSetup setup;
    // Sound only at the start: a player that went on from where it stopped
    // would stay silent.
    writeToneWav(setup.file("blip.wav"), 0.3, 8);
    // The output the checks read.
    VENBROOK_LISTEN_TO_PLAYER(audio);
    WindowRegistry registry;
    registry.setHome<MainBar>();
    // The player lists blip.wav.
    MusicPlayerWindow *player = registry.show<MusicPlayerWindow>();
    // blip.wav is chosen.
    QVERIFY(clickRow(musicList(player), "blip.wav"));
    // Play starts the blip.
    clickLabel(player, MusicPlayerWindow::kPlay);
    // The blip's sound is heard.
    QTRY_VERIFY(audio.loudFrames() > 0);
    // Half a second of output past the last loud frame means playing has reached the silence.
    QTRY_VERIFY(audio.frames() > audio.lastLoudFrame() + kFramesPerSecond / 2); // into the silence

    // Stops the blip.
    clickLabel(player, MusicPlayerWindow::kStop);
    // Stop sets the state label's text.
    QCOMPARE(caption(player, MusicPlayerWindow::kState), QString("Stop"));
    // Stop leaves the media player not playing.
    QVERIFY(!player->mediaPlayer()->isPlaying());
    // Stop also closes the audio output.
    QVERIFY(!MediaPlayer::audioIsOpen());
    // The frames counted below start again from here, so firstLoudFrameFrom(0) measures from this
    // Play.
    audio.nextFile();
    // Play after Stop.
    clickLabel(player, MusicPlayerWindow::kPlay);
    // The blip sounds again.
    QTRY_VERIFY(audio.loudFrames() > 0);
    // Loud within a fifth of a second: the blip was played from its start, not from the silence
    // where it stopped.
    QVERIFY(audio.firstLoudFrameFrom(0) < kFramesPerSecond / 5); // at once, from its start
    // Stop's text stays after Play.
    QCOMPARE(caption(player, MusicPlayerWindow::kState), QString("Stop"));
}

// Rows for what Play, or a double-click, does after Pause when a file is chosen.
void TestMusicPlayerWindow::playPlaysTheChosenFile_data()
{
    // clang-format off
    QTest::addColumn<QString>("first");    // played, then paused ("" : "Pause" before anything)
    // The file chosen after the pause.
    QTest::addColumn<QString>("next");     // chosen after the pause
    // When true, a double-click plays the file without Play.
    QTest::addColumn<bool>("doubleClick"); // chosen by double-click instead of click + "Play"
    // When true, the file must sound from its beginning.
    QTest::addColumn<bool>("startsAgain"); // `next` sounds from its beginning

    // Pause with nothing played opens no output. Play then starts blip.wav from its start.
    QTest::newRow("pause before anything played") << "" << "blip.wav" << false << true;
    // A different file chosen after Pause plays that file from its start.
    QTest::newRow("another file chosen after pause") << "tone.wav" << "blip.wav" << false << true;
    // The same case, with a double-click in place of click and Play.
    QTest::newRow("another file double-clicked after pause")
        << "tone.wav" << "blip.wav" << true << true;
    // The paused file chosen again resumes in its silent tail and does not restart.
    QTest::newRow("paused file chosen again resumes") << "blip.wav" << "blip.wav" << false << false;
    // clang-format on
}

// The paused file plays on only when it is chosen again: any other choice starts that file from
// its start.
void TestMusicPlayerWindow::playPlaysTheChosenFile()
{
    // An empty first means Pause is pressed before anything played.
    QFETCH(QString, first);
    // The file chosen after the pause.
    QFETCH(QString, next);
    // Whether a double-click chooses it.
    QFETCH(bool, doubleClick);
    // Whether it must sound from its start.
    QFETCH(bool, startsAgain);
    // The folder for both files.
    MusicSetup setup;
    // A long tone that never ends during the test.
    writeToneWav(setup.file("tone.wav"), 10);
    // A blip whose only sound is at its start.
    writeToneWav(setup.file("blip.wav"), 0.3, 8);
    // The output the checks read.
    VENBROOK_LISTEN_TO_PLAYER(audio);
    WindowRegistry registry;
    registry.setHome<MainBar>();
    // The player lists both files.
    MusicPlayerWindow *player = registry.show<MusicPlayerWindow>();
    // The music list, used for every click below.
    FileList *files = musicList(player);

    // Plays the first file when there is one.
    if (!first.isEmpty()) {
        // Chooses the first file.
        QVERIFY(clickRow(files, first));
        // Starts it.
        clickLabel(player, MusicPlayerWindow::kPlay);
        // Its sound is heard.
        QTRY_VERIFY(audio.loudFrames() > 0);
        // blip.wav is waited into its silence. tone.wav skips that wait through the ||, since it
        // sounds for ten seconds.
        QTRY_VERIFY(audio.frames() > audio.lastLoudFrame() + kFramesPerSecond / 2 ||
                    first == "tone.wav");
    }
    // Pressed in every row, even with nothing played.
    clickLabel(player, MusicPlayerWindow::kPause);
    // The state label says "Pause".
    QCOMPARE(caption(player, MusicPlayerWindow::kState), QString("Pause"));
    // Without a first file no output was opened, so there is nothing mixed to wait for.
    if (!first.isEmpty()) // else no output is open yet
        QVERIFY(audio.waitForMixedSoFar());
    // The total output count, not the last loud frame: any loud frame after this came after the
    // pause.
    const qint64 pausedAt = audio.frames();

    // The row's way of choosing the next file.
    if (doubleClick) {
        // The third argument of clickRow makes it a double-click.
        QVERIFY(clickRow(files, next, true));
    } else {
        // A plain click chooses the file.
        QVERIFY(clickRow(files, next));
        // Play starts what was chosen.
        clickLabel(player, MusicPlayerWindow::kPlay);
    }
    // The chosen file is next, whichever way it was chosen.
    QCOMPARE(player->chosenFile(), next);
    // The loaded path is the file's full path in the music folder.
    QCOMPARE(player->mediaPlayer()->loadedPath(), setup.file(next));
    // Playing again in every row.
    QVERIFY(player->mediaPlayer()->isPlaying());
    // startsAgain: a loud frame after the pause shows the file started from its beginning.
    if (startsAgain) {
        // Waits for new sound past the pause.
        QTRY_VERIFY(audio.lastLoudFrame() > pausedAt);
    } else {
        // When the paused blip resumes, half a second more output is awaited.
        QVERIFY(waitPast(audio, pausedAt, 0.5));
        // The last loud frame stays before the pause: it resumed in the silence.
        QVERIFY(audio.lastLoudFrame() < pausedAt); // went on in the silence after the blip
    }
}

// Rows: the row clicked, the keys typed in the list, the file they choose, and whether the keys
// alone start playing.
void TestMusicPlayerWindow::keyboardChoosesTheFile_data()
{
    // clang-format off
    QTest::addColumn<QString>("clicked");  // the row clicked first
    // Key codes, typed one by one into the list.
    QTest::addColumn<QList<int>>("keys");  // then typed in the list
    // The file the list selects and the player takes as chosen.
    QTest::addColumn<QString>("chosen");   // shown and played
    // True where Return or Enter plays, as a double-click does.
    QTest::addColumn<bool>("playsAtOnce"); // the keys alone start it, as a double click

    // The down arrow alone, kept for its row.
    const QList<int> down{Qt::Key_Down};
    // Down from alpha chooses bravo, the next row.
    QTest::newRow("down arrow") << "alpha.wav" << down << "bravo.wav" << false;
    // Up from charlie chooses bravo, the row before.
    QTest::newRow("up arrow") << "charlie.wav" << QList<int>{Qt::Key_Up} << "bravo.wav" << false;
    // Home goes to the first row.
    QTest::newRow("home") << "charlie.wav" << QList<int>{Qt::Key_Home} << "alpha.wav" << false;
    // End goes to the last row.
    QTest::newRow("end") << "alpha.wav" << QList<int>{Qt::Key_End} << "delta.wav" << false;
    // With four rows, page down from the first reaches the last.
    QTest::newRow("page down")
        << "alpha.wav" << QList<int>{Qt::Key_PageDown} << "delta.wav" << false;
    // Typing C jumps to the first name starting with that letter.
    QTest::newRow("a letter") << "alpha.wav" << QList<int>{Qt::Key_C} << "charlie.wav" << false;
    // Down chooses bravo, then Return plays it.
    QTest::newRow("down then enter")
        << "alpha.wav" << QList<int>{Qt::Key_Down, Qt::Key_Return} << "bravo.wav" << true;
    // Enter on the row already clicked plays it.
    QTest::newRow("enter on the clicked row")
        << "charlie.wav" << QList<int>{Qt::Key_Enter} << "charlie.wav" << true;
    // clang-format on
}

// The keys move the choice, and Play, or Return and Enter, sounds the file the list has selected.
void TestMusicPlayerWindow::keyboardChoosesTheFile()
{
    // The row clicked first.
    QFETCH(QString, clicked);
    // The keys typed after it.
    QFETCH(QList<int>, keys);
    // The file they must choose.
    QFETCH(QString, chosen);
    // Whether they start it alone.
    QFETCH(bool, playsAtOnce);
    // The folder for four files.
    MusicSetup setup;
    // Four files in a known order, each a 0.2 s tone.
    for (const char *name : {"alpha.wav", "bravo.wav", "charlie.wav", "delta.wav"})
        QVERIFY(!writeToneWav(setup.file(name), 0.2).isEmpty());
    // The output the player uses.
    VENBROOK_LISTEN_TO_PLAYER(audio);
    WindowRegistry registry;
    registry.setHome<MainBar>();
    // The player lists the four files.
    MusicPlayerWindow *player = registry.show<MusicPlayerWindow>();
    // The music list, which takes the keys.
    FileList *files = musicList(player);
    // Clicking chooses the row.
    QVERIFY(clickRow(files, clicked));
    // The click alone makes it the chosen file.
    QCOMPARE(player->chosenFile(), clicked);

    // Each key goes to the list itself, so it must have the keyboard to act on them.
    for (const int key : keys)
        QTest::keyClick(files, Qt::Key(key));
    // The list selects the file the keys chose.
    QCOMPARE(files->selectedFileName(), chosen);
    // The player's chosen file follows the list's selection.
    QCOMPARE(player->chosenFile(), chosen);
    // Only Return or Enter plays at once.
    QCOMPARE(player->mediaPlayer()->isPlaying(), playsAtOnce);
    // For the other keys, Play starts the file.
    if (!playsAtOnce)
        clickLabel(player, MusicPlayerWindow::kPlay);
    // Playing in every row by now.
    QVERIFY(player->mediaPlayer()->isPlaying());
    // The loaded path is the chosen file.
    QCOMPARE(player->mediaPlayer()->loadedPath(), setup.file(chosen));
}

// Rows for playing on by itself: the files made, repeat, the first choice, the files that start in
// order, and the name line at the last start and at the end.
void TestMusicPlayerWindow::playsOnThroughTheList_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("files");   // "bad…" files hold no sound, the rest a short tone
    // The repeat flag stored before the player opens.
    QTest::addColumn<bool>("repeat");
    // The file chosen before Play.
    QTest::addColumn<QString>("chosen");      // chosen before "Play"; "" : none
    // The files that must start, in order.
    QTest::addColumn<QStringList>("started"); // the files that start, in order
    // The whole name line as the last of them starts.
    QTest::addColumn<QString>("lastLine");    // the line as the last of them starts
    // The line once it has stopped.
    QTest::addColumn<QString>("endLine");     // the line once it has stopped; "" : it plays on

    // Three half-second tones.
    const QStringList abc{"a.wav", "b.wav", "c.wav"};
    // Without repeat it plays a, b, c and stops on c.
    QTest::newRow("three files, through to the end")
        << abc << false << "a.wav" << abc << "Playing: c.wav" << "Stopped: c.wav";
    // From b with repeat it goes b, c, a, then b again. An empty end line means it never stops.
    QTest::newRow("repeat goes round")
        << abc << true << "b.wav" << QStringList{"b.wav", "c.wav", "a.wav", "b.wav"}
        << "Playing: b.wav" << "";
    // Play with nothing chosen starts the first file.
    QTest::newRow("nothing chosen: from the first")
        << abc << false << "" << abc << "Playing: c.wav" << "Stopped: c.wav";
    // The skipped file and its reason join the line of the file that follows.
    QTest::newRow("a broken file in the middle is skipped")
        << QStringList{"a.wav", "bad.mp3", "c.wav"} << false << "a.wav"
        << QStringList{"a.wav", "c.wav"}
        << QString("Playing: c.wav \u00b7 skipped bad.mp3 (not a playable MP3 file)")
        << "Stopped: c.wav";
    // With repeat, a broken last file is skipped and play goes round to a.
    QTest::newRow("a broken last file, repeating")
        << QStringList{"a.wav", "b.wav", "bad.flac"} << true << "a.wav"
        << QStringList{"a.wav", "b.wav", "a.wav"}
        << QString("Playing: a.wav \u00b7 skipped bad.flac (not a playable FLAC file)") << "";
    // A broken file chosen first is skipped, and the next one plays.
    QTest::newRow("a broken file chosen: the next one plays")
        << QStringList{"bad.opus", "c.wav"} << false << "bad.opus" << QStringList{"c.wav"}
        << QString("Playing: c.wav \u00b7 skipped bad.opus (not a playable Opus file)")
        << "Stopped: c.wav";
    // All three broken, and repeat on: no file starts. It goes round once and then says how many
    // files would not play.
    QTest::newRow("nothing playable: one round, then it says so")
        << QStringList{"bad1.mp3", "bad2.ogg", "bad3.wav"} << true << "bad2.ogg" << QStringList{}
        << "" << "None of the 3 files here would play";
    // clang-format on
}

// The list plays on by itself, skipping broken files and stopping at the end unless repeat is on.
void TestMusicPlayerWindow::playsOnThroughTheList()
{
    // The files made in the folder.
    QFETCH(QStringList, files);
    // The repeat flag stored.
    QFETCH(bool, repeat);
    // The file chosen before Play.
    QFETCH(QString, chosen);
    // The files that must start.
    QFETCH(QStringList, started);
    // The line at the last start.
    QFETCH(QString, lastLine);
    // The line at the end.
    QFETCH(QString, endLine);
    // The folder for this row's files.
    MusicSetup setup;
    // Half a second each, so a three-file round takes about a second and a half.
    makeFiles(setup, files, 0.5);
    // Stored before show, as the player reads the flag when it opens.
    storeRepeat(setup, repeat);
    // A fresh registry for each row.
    WindowRegistry registry;
    registry.setHome<MainBar>();
    // The player lists the row's files.
    MusicPlayerWindow *player = registry.show<MusicPlayerWindow>();
    // Made before Play, so the very first load is recorded.
    StartedFiles starts(player->mediaPlayer(), [player] { return wholeLine(player); });
    // Chooses a file only when the row names one.
    if (!chosen.isEmpty())
        QVERIFY(clickRow(musicList(player), chosen));
    // Play starts the run through the list.
    clickLabel(player, MusicPlayerWindow::kPlay);

    // The files play on by themselves, each to its end.
    QTRY_VERIFY_WITH_TIMEOUT(starts.names.size() >= started.size(), 15000);
    // A row that stops must reach its end line.
    if (!endLine.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(wholeLine(player), endLine, 5000);
    // mid cuts off starts after the expected ones, which repeating rows go on to make.
    QCOMPARE(starts.names.mid(0, started.size()), started);
    // Rows where something starts.
    if (!started.isEmpty()) {
        // The line recorded at the last expected start, e.g. "Playing: c.wav · skipped bad.mp3
        // (...)".
        QCOMPARE(starts.lines.at(started.size() - 1), lastLine);
        // The list shows which file it is at.
        QCOMPARE(musicList(player)->selectedFileName(), started.last());
    }
    // Rows with repeat: still playing, nothing more to check.
    if (endLine.isEmpty()) {
        // A repeating row is still playing.
        QVERIFY(player->mediaPlayer()->isPlaying());
        // Nothing more holds for a row that plays on.
        return;
    }
    // Stopped for good: nothing more starts, and the sound output is closed.
    QVERIFY(!player->mediaPlayer()->isPlaying());
    // The output closes soon after the end, hence the retry.
    QTRY_VERIFY(!MediaPlayer::audioIsOpen());
    // Gives 300 ms, sixty polls of StartedFiles, for any stray start to show up.
    QTest::qWait(300);
    // No start after the last expected one.
    QCOMPARE(starts.names, started);
    // The end line holds after the wait too.
    QCOMPARE(wholeLine(player), endLine);
}

// Files with no sound must not make a repeating list go round without end.
void TestMusicPlayerWindow::fileWithoutSoundDoesNotGoRoundForever()
{
    // A WAV of one frame opens and ends at once; an Ogg file of no samples
    // opens with nothing to play. Repeating them would go round for ever.
    MusicSetup setup;
    // Repeat on: the case where going round could last for ever.
    storeRepeat(setup, true);
#ifdef Q_OS_WIN
    // The rest of the test is skipped on Windows.
    QSKIP("sox, which makes the Ogg file of no samples, is a Linux program here");
#endif
    // A length of one frame, 1/kFramesPerSecond seconds.
    QVERIFY(!writeToneWav(setup.file("blank.wav"), 1.0 / kFramesPerSecond).isEmpty());
    // -n gives sox no input, and "trim 0 0" keeps no samples, so the Ogg file has a header and
    // nothing to play. An exit code of 0 shows it was made.
    QCOMPARE(QProcess::execute("sox", {"-n", "-r", "44100", "-c", "2", setup.file("empty.ogg"),
                                       "trim", "0", "0"}),
             0);
    // A fresh registry for the test.
    WindowRegistry registry;
    registry.setHome<MainBar>();
    // The player lists the two files.
    MusicPlayerWindow *player = registry.show<MusicPlayerWindow>();
    // ranOut counts each time a file plays to its end.
    QSignalSpy ends(player->mediaPlayer(), &MediaPlayer::ranOut);
    // The one-frame WAV is chosen first.
    QVERIFY(clickRow(musicList(player), "blank.wav"));
    // Play starts the round.
    clickLabel(player, MusicPlayerWindow::kPlay);
    // Both files, counted in the message, and then it stops.
    QTRY_COMPARE_WITH_TIMEOUT(wholeLine(player), QString("None of the 2 files here would play"),
                              5000);
    // The name line, which also carries each file's reason.
    ClickLabel *line = label(player, MusicPlayerWindow::kFileName);
    // The description gives each file and its reason on a line of its own. The decoder's own words
    // are in parentheses.
    QCOMPARE(line->accessibleDescription(),
             QString("blank.wav: the file holds no sound\n"
                     "empty.ogg: the file holds no sound (The decoder found no samples)"));
    // The output closes once it gives up.
    QTRY_VERIFY(!MediaPlayer::audioIsOpen());
    // Half a second for any further round to show.
    QTest::qWait(500);
    // One ranOut only: blank.wav played once, and nothing since.
    QCOMPARE(ends.size(), 1); // blank.wav played once, and nothing since
    // Not playing at the end.
    QVERIFY(!player->mediaPlayer()->isPlaying());
}

// Rows for next and previous asked in different ways: while playing, paused or stopped, with
// repeat on or off.
void TestMusicPlayerWindow::nextAndPrevious_data()
{
    // clang-format off
    QTest::addColumn<QString>("start");   // the file played (or only chosen) first
    // The state reached before asking.
    QTest::addColumn<QString>("doing");   // then: "playing", "paused" or "stopped"
    // The repeat flag stored.
    QTest::addColumn<bool>("repeat");
    // The key or tray item used.
    QTest::addColumn<QString>("asked");   // how next or previous is asked for
    // The file loaded afterwards.
    QTest::addColumn<QString>("loaded");  // the file loaded then; "" : none
    // The file chosen afterwards.
    QTest::addColumn<QString>("chosen");
    // The whole name line afterwards.
    QTest::addColumn<QString>("line");

    // Alt+Right while playing plays b.
    QTest::newRow("Alt+Right while playing plays the next")
        << "a.wav" << "playing" << false << "alt+right" << "b.wav" << "b.wav" << "Playing: b.wav";
    // Alt+Left plays the one before.
    QTest::newRow("Alt+Left while playing plays the previous")
        << "b.wav" << "playing" << false << "alt+left" << "a.wav" << "a.wav" << "Playing: a.wav";
    // Paused, it moves on and stays paused.
    QTest::newRow("paused, it stays paused at the next")
        << "a.wav" << "paused" << false << "alt+right" << "b.wav" << "b.wav" << "Paused: b.wav";
    // Stopped, the next file is only chosen: nothing is loaded, so the loaded name is empty.
    QTest::newRow("stopped, the next is only chosen")
        << "a.wav" << "stopped" << false << "alt+right" << "" << "b.wav" << "Stopped: b.wav";
    // Without repeat, Next on the last file changes nothing.
    QTest::newRow("after the last, nothing")
        << "c.wav" << "playing" << false << "alt+right" << "c.wav" << "c.wav" << "Playing: c.wav";
    // With repeat, Next on the last file goes to the first.
    QTest::newRow("after the last, repeating, the first")
        << "c.wav" << "playing" << true << "alt+right" << "a.wav" << "a.wav" << "Playing: a.wav";
    // With repeat, Previous on the first file goes to the last.
    QTest::newRow("before the first, repeating, the last")
        << "a.wav" << "playing" << true << "alt+left" << "c.wav" << "c.wav" << "Playing: c.wav";
    // The keyboard's media key acts as Next.
    QTest::newRow("the keyboard's media key")
        << "a.wav" << "playing" << false << "media next" << "b.wav" << "b.wav" << "Playing: b.wav";
    // The tray menu's Next File item.
    QTest::newRow("the tray's Next File")
        << "a.wav" << "playing" << false << "Next File" << "b.wav" << "b.wav" << "Playing: b.wav";
    // The tray menu's Previous File item.
    QTest::newRow("the tray's Previous File")
        << "b.wav" << "playing" << false << "Previous File" << "a.wav" << "a.wav" << "Playing: a.wav";
    // The tray's Play or Pause pauses a file that is playing.
    QTest::newRow("the tray's Play or Pause")
        << "b.wav" << "playing" << false << "Play or Pause" << "b.wav" << "b.wav" << "Paused: b.wav";
    // clang-format on
}

// Next and previous, from keys or the tray, follow the player's state and the repeat flag.
void TestMusicPlayerWindow::nextAndPrevious()
{
    // The file played or chosen first.
    QFETCH(QString, start);
    // Playing, paused or stopped.
    QFETCH(QString, doing);
    // The repeat flag.
    QFETCH(bool, repeat);
    // The way next or previous is asked.
    QFETCH(QString, asked);
    // The file loaded afterwards.
    QFETCH(QString, loaded);
    // The file chosen afterwards.
    QFETCH(QString, chosen);
    // The line afterwards.
    QFETCH(QString, line);
    // The folder for three files.
    MusicSetup setup;
    // Ten-second tones, so nothing ends by itself during the test.
    makeFiles(setup, {"a.wav", "b.wav", "c.wav"}, 10);
    // Stored before show.
    storeRepeat(setup, repeat);
    WindowRegistry registry;
    registry.setHome<MainBar>();
    // The player lists the three files.
    MusicPlayerWindow *player = registry.show<MusicPlayerWindow>();
    player->activateWindow(); // Windows activates a shown window only when asked
    // The keys below need the window to be active.
    QVERIFY(QTest::qWaitForWindowActive(player));
    // The music list, which takes the keys.
    FileList *files = musicList(player);
    // The start file is clicked first.
    QVERIFY(clickRow(files, start));
    // "paused" plays first and then pauses. "stopped" only chooses.
    if (doing != "stopped")
        clickLabel(player, MusicPlayerWindow::kPlay);
    // Pause follows Play for the paused rows.
    if (doing == "paused")
        clickLabel(player, MusicPlayerWindow::kPause);

    // The arrow keys need Alt to act as next and previous.
    if (asked == "alt+right" || asked == "alt+left") {
        // Right for next, left for previous.
        QTest::keyClick(files, asked == "alt+right" ? Qt::Key_Right : Qt::Key_Left,
                        Qt::AltModifier);
    } else if (asked == "media next") {
        // The media key goes to the list.
        QTest::keyClick(files, Qt::Key_MediaNext);
    } else {
        // From the tray, where the player was minimized to.
        registry.minimizer()->setMode(Minimizer::Mode::Tray);
        // "-" minimizes the player to the tray.
        clickLabel(player, MusicPlayerWindow::kMinimize);
        // The tray's menu.
        QMenu *menu = registry.minimizer()->trayMenu();
        // The menu must exist once the player is in the tray.
        QVERIFY(menu);
        // The menu item with the asked text.
        QAction *item = nullptr;
        // When two items had the same text, the last one would win.
        for (QAction *action : menu->actions())
            if (action->text() == asked)
                item = action;
        // A missing item fails with its text as the message.
        QVERIFY2(item, qPrintable(asked));
        // Triggers the tray item.
        item->trigger();
    }
    // With nothing loaded the path is empty, and so is its file name.
    QCOMPARE(QFileInfo(player->mediaPlayer()->loadedPath()).fileName(), loaded);
    // The player's chosen file.
    QCOMPARE(player->chosenFile(), chosen);
    // The list's selection matches the choice.
    QCOMPARE(files->selectedFileName(), chosen);
    // The whole name line.
    QCOMPARE(wholeLine(player), line);
    // Playing exactly when the line starts with "Playing".
    QCOMPARE(player->mediaPlayer()->isPlaying(), line.startsWith("Playing"));
}

// The tray's repeat item is checkable, is stored, and carries over to the next player.
void TestMusicPlayerWindow::repeatFromTheTrayIsStored()
{
    // A new folder setup with repeat not stored.
    MusicSetup setup;
    // A fresh registry.
    WindowRegistry registry;
    registry.setHome<MainBar>();
    // The player shown with nothing stored.
    MusicPlayerWindow *player = registry.show<MusicPlayerWindow>();
    // Repeat is off when nothing is stored.
    QVERIFY(!player->repeats()); // off when nothing is stored
    // The tray's repeat item.
    QAction *repeat = nullptr;
    // Looks it up by its text among the player's tray items.
    for (QAction *item : player->trayItems())
        if (item->text() == "Repeat the List")
            repeat = item;
    // The item exists, is checkable, and starts unchecked.
    QVERIFY(repeat && repeat->isCheckable() && !repeat->isChecked());
    // Triggering it turns repeat on.
    repeat->trigger();
    // The player now repeats.
    QVERIFY(player->repeats());
    // The item shows it checked.
    QVERIFY(repeat->isChecked());
    // Stored at once, as a CRLF settings line.
    QVERIFY(setup.config.settingsBytes().contains("MUSICREPEAT=1\r\n"));

    // The next player starts with it.
    registry.unload<MusicPlayerWindow>();
    // Lets the unload finish before a new player is shown.
    QVERIFY(catchUp());
    // The new player reads the stored flag.
    QVERIFY(registry.show<MusicPlayerWindow>()->repeats());
}

// Rows: the file chosen, what it holds, and the words the name line must give.
void TestMusicPlayerWindow::unplayableFileIsTold_data()
{
    QTest::addColumn<QString>("chosen");
    // The reason the line must give.
    QTest::addColumn<QByteArray>("bytes"); // null: the file goes after it is listed
    QTest::addColumn<QString>("words");
    // A WAV that is only text.
    QTest::newRow("broken wav") << "bad.wav" << QByteArray("not a sound")
                                << "not a playable WAV file";
    // A MIDI file cut short after its header tag.
    QTest::newRow("broken midi") << "bad.mid" << QByteArray("MThd cut short")
                                 << "not a playable MIDI file";
    // A long name that must be shortened on the line.
    QTest::newRow("a long name")
        << "The Long and Winding Road (Remastered 2009) [Deluxe Edition].mp3"
        << QByteArray(4000, 'x') << "not a playable MP3 file";
    // A null bytes value means the file is listed and then deleted before Play.
    QTest::newRow("file gone since listing") << "gone.mp3" << QByteArray() << "file not found";
}

// A file that cannot play is reported on the name line in red, with details for the tooltip and
// screen readers, and nothing sounds.
void TestMusicPlayerWindow::unplayableFileIsTold()
{
    // The file chosen.
    QFETCH(QString, chosen);
    // What it holds.
    QFETCH(QByteArray, bytes);
    // The words the line must give.
    QFETCH(QString, words);
    // The folder for the file.
    MusicSetup setup;
    // A null row still writes "x", so the file is in the folder when the player lists it.
    writeFile(setup.file(chosen), bytes.isNull() ? QByteArray("x") : bytes);
    // The output, which must stay closed.
    VENBROOK_LISTEN_TO_PLAYER(audio);
    WindowRegistry registry;
    registry.setHome<MainBar>();
    // The player lists the file.
    MusicPlayerWindow *player = registry.show<MusicPlayerWindow>();
    // The music list.
    FileList *files = musicList(player);
    // Deleted after the listing, so the row stays while the file is gone.
    if (bytes.isNull())
        QFile::remove(setup.file(chosen));

    // The file is chosen.
    QVERIFY(clickRow(files, chosen));
    // Play tries to play it.
    clickLabel(player, MusicPlayerWindow::kPlay);

    // Told in the window itself, on the name line, in red, in plain words;
    // the decoder's or the system's own words in the tooltip, and to screen
    // readers as the line's description.
    ClickLabel *line = label(player, MusicPlayerWindow::kFileName);
    // The failed file stays chosen.
    QCOMPARE(player->chosenFile(), chosen);
    // The system's or the decoder's own words, which must not be empty.
    const QString reason = player->mediaPlayer()->errorString();
    // A reason is always given.
    QVERIFY(!reason.isEmpty());
    // The line the window must say in full, e.g. "Could not play bad.wav: not a playable WAV
    // file".
    const QString told = "Could not play " + chosen + ": " + words;
    // The line fits and gives screen readers all of it.
    QVERIFY(showsLine(line, told));
    // The tooltip is the plain line, a newline, then the reason.
    QCOMPARE(line->toolTip(), told + "\n" + reason);
    // Screen readers get the reason as the line's description.
    QCOMPARE(line->accessibleDescription(), reason);
    // The Play label carries the same words as the tooltip.
    QCOMPARE(label(player, MusicPlayerWindow::kPlay)->accessibleDescription(), line->toolTip());
    // The words whole; the name keeps its start and its extension.
    QVERIFY2(line->text().endsWith(chosen.section('.', -1) + ": " + words),
             qPrintable(line->text()));
    // The name's first 8 characters are kept after "Could not play ".
    QVERIFY2(line->text().startsWith("Could not play " + chosen.left(8)), qPrintable(line->text()));
    // The note is shown in this red.
    QCOMPARE(line->palette().color(QPalette::WindowText), QColor(0xb0, 0x00, 0x00));
    // Not playing after the failure.
    QVERIFY(!player->mediaPlayer()->isPlaying());
    // The output stays closed.
    QVERIFY(!MediaPlayer::audioIsOpen()); // silent, not pretending to play
    // No extra room is made for the note: size and line stay as they were.
    QCOMPARE(player->size(), twSize(4680, 3045));
    // The line keeps its place and size in twips.
    QCOMPARE(line->geometry(), twRect(120, 480, 4455, 255));

    // A file that plays clears the note.
    writeToneWav(setup.file("tone.wav"), 10);
    // Waits until the folder watch has listed the new file.
    QTRY_VERIFY(rowOf(files, "tone.wav") >= 0);
    // The new file is chosen.
    QVERIFY(clickRow(files, "tone.wav"));
    // Play starts it.
    clickLabel(player, MusicPlayerWindow::kPlay);
    // The line now tells of playing.
    QVERIFY(showsLine(line, "Playing: tone.wav"));
    // Playing brings back the palette's normal text colour.
    QCOMPARE(line->palette().color(QPalette::WindowText), line->palette().color(QPalette::Text));
    // The reason is gone from screen readers too.
    QCOMPARE(line->accessibleDescription(), QString());
    // The tone is heard.
    QTRY_VERIFY(audio.loudFrames() > 0);
}

// Play on an empty list tells where to choose music, with different words when no folder is
// stored.
void TestMusicPlayerWindow::emptyListSaysWhereToChooseMusic()
{
    // One folder setup for both passes.
    MusicSetup setup;
    // The first pass stores no folder, the second stores an empty folder.
    for (const bool folderStored : {false, true}) {
        // An empty settings file: no folder.
        if (!folderStored)
            setup.config.writeSettings("");
        else
            setup.storeMusicFolder(setup.music.path());
        // Each pass makes a new registry and player, which read the settings as they open.
        WindowRegistry registry;
        // The bar is home, not shown.
        registry.setHome<MainBar>();
        // A new player for each pass.
        MusicPlayerWindow *player = registry.show<MusicPlayerWindow>();
        // Play with nothing to play.
        clickLabel(player, MusicPlayerWindow::kPlay);
        // The words depend on whether a folder was stored.
        const QString told =
            folderStored ? QString("No music files here: choose a music folder with "
                                   "\u201cSetup\u201d")
                         : QString("No music folder yet: choose one with \u201cSetup\u201d");
        // The line tells where to choose music.
        QVERIFY(showsLine(label(player, MusicPlayerWindow::kFileName), told));
        // No output is opened.
        QVERIFY(!MediaPlayer::audioIsOpen());
    }
}

// Every state and choice the name line shows, on its one line.
void TestMusicPlayerWindow::nameLineTellsWhatThePlayerDoes()
{
    // The folder for three files.
    MusicSetup setup;
    // A long tone.
    writeToneWav(setup.file("tone.wav"), 10);
    // A short blip. In name order blip.wav comes before tone.wav, so tone.wav plays after it.
    writeToneWav(setup.file("blip.wav"), 0.3);
    // 60 x's and a suffix: too long for the line.
    const QString longName = QString(60, u'x') + QStringLiteral(" (live, remastered).wav");
    // Long enough to still be playing at the checks.
    writeToneWav(setup.file(longName), 10);
    // The output the player uses.
    VENBROOK_LISTEN_TO_PLAYER(audio);
    WindowRegistry registry;
    registry.setHome<MainBar>();
    // The player lists the three files.
    MusicPlayerWindow *player = registry.show<MusicPlayerWindow>();
    // The music list.
    FileList *files = musicList(player);
    // The name line.
    ClickLabel *line = label(player, MusicPlayerWindow::kFileName);
    // The line's geometry at the start, compared at the end.
    const QRect lineAt = line->geometry();

    // Nothing chosen: "Stopped".
    QVERIFY(showsLine(line, "Stopped"));
    // tone.wav is chosen.
    QVERIFY(clickRow(files, "tone.wav"));
    // Chosen: "Stopped: tone.wav".
    QVERIFY(showsLine(line, "Stopped: tone.wav"));
    // Play.
    clickLabel(player, MusicPlayerWindow::kPlay);
    // Playing: "Playing: tone.wav".
    QVERIFY(showsLine(line, "Playing: tone.wav"));
    // Pause.
    clickLabel(player, MusicPlayerWindow::kPause);
    // Paused: "Paused: tone.wav".
    QVERIFY(showsLine(line, "Paused: tone.wav"));
    // Another file chosen: the paused one is still the one it has.
    QVERIFY(clickRow(files, "blip.wav"));
    // Both are told: the file paused and the file now chosen.
    QVERIFY(showsLine(line, QStringLiteral("Paused: tone.wav \u00b7 chosen: blip.wav")));
    // Stop drops the paused file for the chosen one.
    clickLabel(player, MusicPlayerWindow::kStop);
    // Stopped on blip.wav.
    QVERIFY(showsLine(line, "Stopped: blip.wav"));
    // Play.
    clickLabel(player, MusicPlayerWindow::kPlay);
    // Playing blip.wav.
    QVERIFY(showsLine(line, "Playing: blip.wav"));
    // Played to its end, it goes on with the next file, and says so by itself.
    QTRY_VERIFY_WITH_TIMEOUT(showsLine(line, "Playing: tone.wav"), 5000);

    // A name longer than the line keeps its start and its extension, the
    // state kept whole.
    QVERIFY(clickRow(files, longName));
    // Play.
    clickLabel(player, MusicPlayerWindow::kPlay);
    // The long line is shortened yet whole to screen readers.
    QVERIFY(showsLine(line, "Playing: " + longName));
    // The state and the name's start are kept.
    QVERIFY(line->text().startsWith("Playing: xxx"));
    // The ellipsis falls just before the extension, which is kept.
    QVERIFY2(line->text().endsWith(QString("x….wav")), qPrintable(line->text()));

    // All on the one line the window had.
    QCOMPARE(line->geometry(), lineAt);
    // The window kept its full size.
    QCOMPARE(player->size(), twSize(4680, 3045));
}

// The row drawn as chosen is always the player's chosen file, and the other way round.
void TestMusicPlayerWindow::highlightedIsChosen()
{
    // The folder for two files.
    MusicSetup setup;
    // Two short tones.
    for (const char *name : {"alpha.wav", "bravo.wav"})
        writeToneWav(setup.file(name), 0.2);
    // A fresh registry.
    WindowRegistry registry;
    registry.setHome<MainBar>();
    // The player lists both files.
    MusicPlayerWindow *player = registry.show<MusicPlayerWindow>();
    // The music list.
    FileList *files = musicList(player);
    // The keyboard checks below need an active window.
    player->activateWindow(); // Windows activates a shown window only when asked
    // Waits until the window is active.
    QVERIFY(QTest::qWaitForWindowActive(player));
    // The row drawn as chosen, or empty when none is.
    const auto highlighted = [files] {
        // The row drawn as chosen: selected, or current (with the focus frame).
        const QModelIndex current = files->currentIndex();
        // A selection comes before the current row.
        const QList<QListWidgetItem *> selected = files->selectedItems();
        // With no selection, the current row, with its focus frame, counts as highlighted.
        return selected.isEmpty()
                   ? (current.isValid() ? files->item(current.row())->text() : QString())
                   : selected.first()->text();
    };

    // The list gets the keyboard focus: no row looks chosen, none is.
    files->setFocus(Qt::TabFocusReason);
    // Waits until the list has the focus.
    QTRY_VERIFY(files->hasFocus());
    // Focus alone highlights no row.
    QCOMPARE(highlighted(), QString());
    // Focus alone chooses no file.
    QCOMPARE(player->chosenFile(), QString());
    // The first arrow press chooses the first file.
    QTest::keyClick(files, Qt::Key_Down);
    // It highlights the first file.
    QCOMPARE(highlighted(), QStringLiteral("alpha.wav"));
    // And chooses it.
    QCOMPARE(player->chosenFile(), QStringLiteral("alpha.wav"));
    // The current row is row 0.
    QCOMPARE(files->currentIndex().row(), 0);

    // Unchosen again (Ctrl+click): nothing looks chosen.
    const QPoint at = files->visualItemRect(files->item(0)).center();
    // Ctrl+click on the selected row unselects it.
    QTest::mouseClick(files->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    // No row is selected.
    QCOMPARE(files->selectedItems().size(), 0);
    // And no row looks chosen, the current row included.
    QCOMPARE(highlighted(), QString());
    // Nothing is chosen.
    QCOMPARE(player->chosenFile(), QString());
    // The line is back to "Stopped".
    QVERIFY(showsLine(label(player, MusicPlayerWindow::kFileName), "Stopped"));
}

// The list follows files added to, moved from and deleted from the folder, and to the folder
// itself going, without polling.
void TestMusicPlayerWindow::listFollowsTheFolder()
{
    // The watched folder setup.
    MusicSetup setup;
    // A folder outside, to move a file into.
    QTemporaryDir elsewhere;
    // The listing goes by name, so "x" is enough.
    writeFile(setup.file("a.mp3"), "x");
    WindowRegistry registry;
    // The bar is home, not shown.
    registry.setHome<MainBar>();
    // The player lists a.mp3.
    MusicPlayerWindow *player = registry.show<MusicPlayerWindow>();
    // The music list.
    FileList *files = musicList(player);
    // The one file listed.
    QCOMPARE(rows(files), QStringList{"a.mp3"});

    // A file added after opening.
    writeFile(setup.file("b.wav"), "x");
    // Retried, since the change is seen only after the folder is watched again.
    QTRY_COMPARE(rows(files), (QStringList{"a.mp3", "b.wav"}));
    // b.wav is chosen.
    QVERIFY(clickRow(files, "b.wav"));
    // A music file added.
    writeFile(setup.file("C.MID"), "x");
    // Not music: never listed.
    writeFile(setup.file("notes.txt"), "x");
    // Moving a file out counts as removing it.
    QVERIFY(QFile::rename(setup.file("a.mp3"), elsewhere.filePath("a.mp3")));
    // Case-insensitive order is kept as rows change.
    QTRY_COMPARE(rows(files), (QStringList{"b.wav", "C.MID"}));
    // The chosen file stays chosen, and highlighted, as rows come and go around it.
    QCOMPARE(files->selectedFileName(), QStringLiteral("b.wav"));
    // And chosen.
    QCOMPARE(player->chosenFile(), QStringLiteral("b.wav"));

    // The chosen file leaves the folder: nothing is chosen any more.
    QVERIFY(QFile::remove(setup.file("b.wav")));
    // Only C.MID is left.
    QTRY_COMPARE(rows(files), QStringList{"C.MID"});
    // Its row went, so the choice went with it.
    QCOMPARE(player->chosenFile(), QString());
    // The line goes back to "Stopped".
    QVERIFY(showsLine(label(player, MusicPlayerWindow::kFileName), "Stopped"));

    // Nothing is polled while the folder stands still.
    QTest::qWait(250);
    // Every timer owned by the player.
    const auto timers = player->findChildren<QTimer *>();
    // At least one timer must exist, or the loop below would check nothing.
    QVERIFY(!timers.isEmpty());
    // None may run while the folder stands still. A failure names the timer by its object name.
    for (const QTimer *timer : timers)
        QVERIFY2(!timer->isActive(), qPrintable(timer->objectName()));

    // A folder that is removed holds nothing.
    QVERIFY(QDir(setup.music.path()).removeRecursively());
    // The list empties.
    QTRY_COMPARE(rows(files), QStringList{});
}

// Mini shrinks the window to its button row, and Extend brings the full size back, the top-left
// corner staying put.
void TestMusicPlayerWindow::miniShrinksToTheButtonRowAndBack()
{
    // A folder setup.
    MusicSetup setup;
    WindowRegistry registry;
    // The bar is home, not shown.
    registry.setHome<MainBar>();
    // The player shown at full size.
    MusicPlayerWindow *player = registry.show<MusicPlayerWindow>();
    // The position, which must not change.
    const QPoint at = player->pos();
    // The list, cut off when small.
    FileList *files = musicList(player);

    // Mini.
    clickLabel(player, MusicPlayerWindow::kMini);
    // The label now says "Extend".
    QCOMPARE(caption(player, MusicPlayerWindow::kMini), QString("Extend"));
    // Height in twips cut down to the button row.
    QCOMPARE(player->size(), twSize(4680, 1140));
    // The corner stays.
    QCOMPARE(player->pos(), at);
    // The list lies at or below the window's bottom, so it is hidden.
    QVERIFY(files->geometry().top() >= player->height()); // cut off below the buttons
    // The Play button is still inside the small window.
    QVERIFY(label(player, MusicPlayerWindow::kPlay)->geometry().bottom() < player->height());

    // Extend.
    clickLabel(player, MusicPlayerWindow::kMini);
    // The label says "Mini" again.
    QCOMPARE(caption(player, MusicPlayerWindow::kMini), QString("Mini"));
    // Back to full size.
    QCOMPARE(player->size(), twSize(4680, 3045));
    // The corner is unchanged.
    QCOMPARE(player->pos(), at);
}

// Attach docks the player under the bar and keeps it there. Detach leaves it where it is.
void TestMusicPlayerWindow::attachFollowsTheBarDetachStaysPut()
{
    // A folder setup.
    MusicSetup setup;
    WindowRegistry registry;
    // The bar is home.
    registry.setHome<MainBar>();
    // The bar is shown.
    MainBar *bar = registry.show<MainBar>();
    // The player is shown too.
    MusicPlayerWindow *player = registry.show<MusicPlayerWindow>();
    // The docked place: the bar's left edge, just below its bottom.
    const auto under = [bar] { return QPoint(bar->x(), bar->y() + bar->height()); };

    // Mini first: a compact player docks too.
    clickLabel(player, MusicPlayerWindow::kMini); // a compact player docks too
    // Attach docks it.
    clickLabel(player, MusicPlayerWindow::kAttach);
    // The label now says "Detach".
    QCOMPARE(caption(player, MusicPlayerWindow::kAttach), QString("Detach"));
    // "-" is disabled while docked.
    QVERIFY(!label(player, MusicPlayerWindow::kMinimize)->isEnabled());
    // Docked.
    QVERIFY(player->isDocked());
    // Placed under the bar at once.
    QCOMPARE(player->pos(), under());

    // Three moves. The player must follow each.
    for (const QPoint to : {QPoint(40, 60), QPoint(300, 20), QPoint(5, 400)}) {
        // Moves the bar.
        bar->move(to);
        // Retried, since following may happen after the bar's move event.
        QTRY_COMPARE(player->pos(), under());
    }

    // Clicking the disabled "-" does nothing.
    clickLabel(player, MusicPlayerWindow::kMinimize); // "-" does nothing while docked
    // Not minimized.
    QVERIFY(!player->isMinimized());

    // Detach.
    clickLabel(player, MusicPlayerWindow::kAttach);
    // The label says "Attach" again.
    QCOMPARE(caption(player, MusicPlayerWindow::kAttach), QString("Attach"));
    // "-" is enabled again.
    QVERIFY(label(player, MusicPlayerWindow::kMinimize)->isEnabled());
    // Where the player was left.
    const QPoint left = player->pos();
    // The bar moves.
    bar->move(200, 300);
    // The bar gets there.
    QTRY_COMPARE(bar->pos(), QPoint(200, 300));
    // Pending events run, so a late follow would show before the check.
    QVERIFY(catchUp());
    // The detached player has not moved.
    QCOMPARE(player->pos(), left);

    // An undocked player leaves a closed bar closed.
    clickLabel(bar, MainBar::kClose);
    // Lets the close finish.
    QVERIFY(catchUp());
    // The bar is gone though the player is still open.
    QVERIFY(!registry.find<MainBar>());
}

// A docked player brings back a bar that closed, hidden, under which it stays. The player's X then
// shows that same bar.
void TestMusicPlayerWindow::dockingBringsBackAClosedBarHidden()
{
    // A folder setup.
    MusicSetup setup;
    WindowRegistry registry;
    // The bar is home.
    registry.setHome<MainBar>();
    // The bar is shown.
    MainBar *bar = registry.show<MainBar>();
    // The player is shown.
    MusicPlayerWindow *player = registry.show<MusicPlayerWindow>();
    // Docks the player.
    clickLabel(player, MusicPlayerWindow::kAttach);
    // Moves the bar.
    bar->move(100, 100);
    // The player follows to y 100 plus the bar's height.
    QTRY_COMPARE(player->pos(), QPoint(100, 100 + bar->height()));

    // Counts window loads from here on.
    QSignalSpy loads(&registry, &WindowRegistry::windowLoaded);
    // The bar closes.
    registry.find<MenuHolder>()->openWebNews(); // closes the bar
    // A bar is loaded again, after a delay.
    QTRY_VERIFY(registry.find<MainBar>());
    // The new bar.
    MainBar *hidden = registry.find<MainBar>();
    // It is not shown.
    QVERIFY(!hidden->isVisible());
    // The docked player sits under the hidden bar.
    QCOMPARE(player->pos(), QPoint(hidden->x(), hidden->y() + hidden->height()));
    // Loaded once: the bar that came back.
    QCOMPARE(loadsOf(loads, MainBar::kId), 1);

    // The player's "X" shows that bar; it is not loaded again.
    clickLabel(player, MusicPlayerWindow::kClose);
    // The same bar, not a new one.
    QCOMPARE(registry.find<MainBar>(), hidden);
    // The bar is shown.
    QVERIFY(hidden->isVisible());
    // Pending events run.
    QVERIFY(catchUp());
    // Still only the one load.
    QCOMPARE(loadsOf(loads, MainBar::kId), 1);
}

// Rows with and without the planner open beside the bar.
void TestMusicPlayerWindow::dockedPlayerClosesWithTheBar_data()
{
    // Whether the planner is open.
    QTest::addColumn<bool>("plannerOpen");
    // Nothing else open: closing ends the program.
    QTest::newRow("nothing else open: the program ends") << false;
    // With the planner open, it stays.
    QTest::newRow("the planner open: it stays") << true;
}

// The bar's X closes a docked player with it. The program ends only when no other window is open.
void TestMusicPlayerWindow::dockedPlayerClosesWithTheBar()
{
    // Whether the planner is open.
    QFETCH(bool, plannerOpen);
    // A folder setup.
    MusicSetup setup;
    WindowRegistry registry;
    // The bar is home.
    registry.setHome<MainBar>();
    // Emitted when the last window goes, ending the program.
    QSignalSpy ended(&registry, &WindowRegistry::lastWindowUnloaded);
    // The bar is shown.
    MainBar *bar = registry.show<MainBar>();
    // The planner too, for its row.
    if (plannerOpen)
        registry.show<PlannerWindow>();
    // The player is shown.
    MusicPlayerWindow *player = registry.show<MusicPlayerWindow>();
    // Docks it.
    clickLabel(player, MusicPlayerWindow::kAttach);
    // Docked.
    QVERIFY(player->isDocked());

    // Docked, the player is part of the bar: the bar's "X" closes both, from
    // the keyboard as from the mouse.
    label(bar, MainBar::kClose)->press();
    // Lets the closes finish.
    QVERIFY(catchUp());
    // The player is gone.
    QVERIFY(!registry.find<MusicPlayerWindow>());
    // The bar is gone.
    QVERIFY(!registry.find<MainBar>());
    // The planner is still reachable only when it was open.
    QCOMPARE(registry.isReachable(PlannerWindow::kId), plannerOpen);
    // The end signal comes only when nothing else is open.
    QCOMPARE(ended.count(), plannerOpen ? 0 : 1);
}

// Setup stops playback, closes the output, unloads the player, and opens the music setup window.
void TestMusicPlayerWindow::setupEndsPlaybackAndOpensTheSetup()
{
    // A folder setup.
    MusicSetup setup;
    // A ten-second tone.
    writeToneWav(setup.file("tone.wav"), 10);
    // The output.
    VENBROOK_LISTEN_TO_PLAYER(audio);
    WindowRegistry registry;
    registry.setHome<MainBar>();
    // The player lists the tone.
    MusicPlayerWindow *player = registry.show<MusicPlayerWindow>();
    // Chooses it.
    QVERIFY(clickRow(musicList(player), "tone.wav"));
    // Plays it.
    clickLabel(player, MusicPlayerWindow::kPlay);
    // The tone is heard.
    QTRY_VERIFY(audio.loudFrames() > 0);

    // Setup.
    clickLabel(player, MusicPlayerWindow::kSetup);
    // The player is unloaded at once.
    QVERIFY(!registry.find<MusicPlayerWindow>());
    // The setup window.
    MusicSetupWindow *folderSetup = registry.find<MusicSetupWindow>();
    // It is shown.
    QVERIFY(folderSetup && folderSetup->isVisible());
    // The output closes.
    QTRY_VERIFY(!MediaPlayer::audioIsOpen());
    // The output file is no longer open for writing.
    QVERIFY2(!audio.isHeldOpen(), "the sound output is still open for writing");
}

// X on a player opened without the bar brings the home bar back.
void TestMusicPlayerWindow::closeReturnsToTheMainBar()
{
    // A folder setup.
    MusicSetup setup;
    WindowRegistry registry;
    // The bar is home.
    registry.setHome<MainBar>();
    // Only the player is shown.
    MusicPlayerWindow *player = registry.show<MusicPlayerWindow>();
    // No bar before the close.
    QVERIFY(!registry.find<MainBar>());
    // The player's X.
    clickLabel(player, MusicPlayerWindow::kClose);
    // The player is gone.
    QVERIFY(!registry.find<MusicPlayerWindow>());
    // The home bar is loaded and shown.
    QVERIFY(registry.find<MainBar>() && registry.find<MainBar>()->isVisible());
}

// The option menu's item shows one player only, however often it is triggered, and the bar stays.
void TestMusicPlayerWindow::menuItemShowsOnePlayerBesideTheBar()
{
    // A folder setup.
    MusicSetup setup;
    WindowRegistry registry;
    // The bar is home.
    registry.setHome<MainBar>();
    // The bar is shown.
    MainBar *bar = registry.show<MainBar>();
    // Counts loads from here on.
    QSignalSpy loads(&registry, &WindowRegistry::windowLoaded);
    // The item, found by its object name in the option menu.
    QAction *item = registry.get<MenuHolder>()->optionMenu()->findChild<QAction *>(
        MenuHolder::kMusicPlayerItem);
    // The item exists.
    QVERIFY(item);
    // First trigger.
    item->trigger();
    // The player.
    MusicPlayerWindow *player = registry.find<MusicPlayerWindow>();
    // Shown.
    QVERIFY(player && player->isVisible());
    // Second trigger.
    item->trigger();
    // The same player.
    QCOMPARE(registry.find<MusicPlayerWindow>(), player);
    // One load in total: the second trigger loaded nothing.
    QCOMPARE(loads.count(), 1);
    // The bar stays shown.
    QVERIFY(bar->isVisible());
    // The same bar.
    QCOMPARE(registry.find<MainBar>(), bar);
}

// With no room below the bar, the player sits just over it and never covers it.
void TestMusicPlayerWindow::playerOverTheBarNeverCoversIt()
{
    // The bar at the bottom of the screen: no room below it.
    MusicSetup setup;
    // A fresh registry.
    WindowRegistry registry;
    // The bar is home.
    registry.setHome<MainBar>();
    // The bar is shown.
    MainBar *bar = registry.show<MainBar>();
    // The screen less panels and docks.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::bottom is the last row, so the bar's last row lands on the screen's last row. E.g.
    // bottom 1079 and height 30 give y 1050, rows 1050 to 1079.
    bar->move(100, screen.bottom() + 1 - bar->height());
    // Just over the bar: the same x, with the player's last row one above the bar's first.
    const auto justOver = [&](const MusicPlayerWindow *player) {
        // bar->y() - 1 is the row just above the bar, matching QRect's inclusive bottom.
        return player->x() == bar->x() && player->geometry().bottom() == bar->y() - 1;
    };

    // The player is shown.
    MusicPlayerWindow *player = registry.show<MusicPlayerWindow>();
    // Shown next to a bar with no room below, it opens over the bar.
    QVERIFY(justOver(player));
    // Compact and docked: over the bar, touching it, whatever its height.
    clickLabel(player, MusicPlayerWindow::kMini);
    // Attach.
    clickLabel(player, MusicPlayerWindow::kAttach);
    // Compact and docked, it is just over the bar.
    QVERIFY(justOver(player));
    // Extend while docked.
    clickLabel(player, MusicPlayerWindow::kMini);
    // Full size.
    QCOMPARE(player->size(), twSize(4680, 3045));
    // It grew upwards and still touches the bar.
    QVERIFY(justOver(player));
    // Mini again.
    clickLabel(player, MusicPlayerWindow::kMini);
    // Still just over the bar.
    QVERIFY(justOver(player));

    // Detached just over the bar, then extended: it grows upwards.
    clickLabel(player, MusicPlayerWindow::kAttach);
    // Extend.
    clickLabel(player, MusicPlayerWindow::kMini);
    // Full size.
    QCOMPARE(player->size(), twSize(4680, 3045));
    // Grown upwards, not over the bar.
    QVERIFY(justOver(player));
    // All of it on screen.
    QVERIFY(screen.contains(player->geometry()));
}

// Makes the application object and runs every slot above, each with its rows.
QTEST_MAIN(TestMusicPlayerWindow)
#include "test_music_player_window.moc"
