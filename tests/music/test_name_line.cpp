// What the music player's name line says: failures in plain words by the kind
// of file, the lines for playing on, and fitting a line to its width by
// cutting the file names in it while keeping their start and extension.

#include "music/name_line.h"

#include <QTest>

using namespace venbrook::player;

// Declaring both types as metatypes lets them serve as QTest data columns and be read back by
// QFETCH; addColumn<PlayFailure> and addColumn<NameLine> need it.
Q_DECLARE_METATYPE(venbrook::player::PlayFailure)
Q_DECLARE_METATYPE(venbrook::player::NameLine)

namespace {

// One unit a character: a monospace line of `room` characters.
int characters(const QString &text)
{
    // This counts UTF-16 code units, the same measure as QString::size, so the check that the
    // fitted line's size is at most room holds in the same units fitLine was given.
    return int(text.size());
}

} // namespace

class TestNameLine : public QObject
{
    Q_OBJECT

private slots:
    void failuresInPlainWords_data();
    void failuresInPlainWords();
    void lines_data();
    void lines();
    void shortenKeepsStartAndExtension_data();
    void shortenKeepsStartAndExtension();
    void fitCutsNamesNotWords_data();
    void fitCutsNamesNotWords();
};

void TestNameLine::failuresInPlainWords_data()
{
    // clang-format off
    QTest::addColumn<PlayFailure>("failure");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("words");
    // The extension is matched without regard to case: "SONG.WAV" and "a.FLAC" name their kind
    // just as lower-case names do.
    QTest::newRow("mp3") << PlayFailure::NotPlayable << "song.mp3" << "not a playable MP3 file";
    QTest::newRow("wav, upper case") << PlayFailure::NotPlayable << "SONG.WAV" << "not a playable WAV file";
    QTest::newRow("mid") << PlayFailure::NotPlayable << "tune.mid" << "not a playable MIDI file";
    QTest::newRow("flac") << PlayFailure::NotPlayable << "a.FLAC" << "not a playable FLAC file";
    QTest::newRow("ogg") << PlayFailure::NotPlayable << "a.ogg" << "not a playable Ogg file";
    QTest::newRow("opus") << PlayFailure::NotPlayable << "a.opus" << "not a playable Opus file";
    // A name with no dot and an extension with no known kind get the same general words.
    QTest::newRow("no extension") << PlayFailure::NotPlayable << "README" << "not a playable music file";
    QTest::newRow("unknown extension") << PlayFailure::NotPlayable << "a.xyz" << "not a playable music file";
    // For failures other than NotPlayable, the file's extension makes no difference to the words.
    QTest::newRow("gone") << PlayFailure::NotFound << "a.mp3" << "file not found";
    QTest::newRow("folder") << PlayFailure::NotAFile << "a.mp3" << "not a file";
    QTest::newRow("unreadable") << PlayFailure::Unreadable << "a.mp3" << "the file cannot be read";
    QTest::newRow("silent") << PlayFailure::NoSound << "a.flac" << "the file holds no sound";
    QTest::newRow("no device") << PlayFailure::NoDevice << "a.mp3" << "no sound device could be opened";
    // clang-format on
}

void TestNameLine::failuresInPlainWords()
{
    QFETCH(PlayFailure, failure);
    QFETCH(QString, name);
    QFETCH(QString, words);
    QCOMPARE(failureWords(failure, name), words);
    // An Unplayed holds the name, the failure and the decoder's own reason. For "song.mp3",
    // whole() is "Could not play song.mp3: not a playable MP3 file".
    const NameLine line = failureLine({name, failure, QStringLiteral("decoder: bad header")});
    QCOMPARE(line.whole(), "Could not play " + name + ": " + words);
    QVERIFY(line.failure);
    // The decoder's words go to the tooltip alone, below the line.
    QCOMPARE(line.wholeWithDetail(), line.whole() + "\ndecoder: bad header");
}

void TestNameLine::lines_data()
{
    QTest::addColumn<NameLine>("line");
    QTest::addColumn<QString>("whole");
    QTest::addColumn<QString>("detail"); // the technical reasons, for the tooltip

    // These two are reused below. With one skipped file the detail is its bare reason. With two,
    // each file gets a line of the form "name: words (reason)", as both spells out.
    const Unplayed bad{"b.mp3", PlayFailure::NotPlayable, "mpg123: no frame"};
    const Unplayed gone{"c.ogg", PlayFailure::NotFound, "No such file"};
    const QString both =
        "b.mp3: not a playable MP3 file (mpg123: no frame)\nc.ogg: file not found (No such file)";
    QTest::newRow("stopped") << soundingLine(Sounding::Stopped, {}) << "Stopped"
                             << "";
    QTest::newRow("playing") << soundingLine(Sounding::Playing, "a.wav") << "Playing: a.wav"
                             << "";
    QTest::newRow("paused, another chosen")
        << soundingLine(Sounding::Paused, "a.wav", "b.wav") << "Paused: a.wav \u00b7 chosen: b.wav"
        << "";
    // The line names a single skipped file together with its plain words.
    QTest::newRow("one skipped") << soundingLine(Sounding::Playing, "d.wav", {}, {bad})
                                 << "Playing: d.wav \u00b7 skipped b.mp3 (not a playable MP3 file)"
                                 << "mpg123: no frame";
    // From two skipped files on, the line gives a count instead of the names.
    QTest::newRow("two skipped") << soundingLine(Sounding::Playing, "d.wav", {}, {bad, gone})
                                 << "Playing: d.wav \u00b7 skipped 2 files that would not play"
                                 << both;
    // A line in the Stopped state still names the last file when playing on ran off the end of the
    // list.
    QTest::newRow("skipped to the end of the list")
        << soundingLine(Sounding::Stopped, "a.wav", {}, {bad})
        << "Stopped: a.wav \u00b7 skipped b.mp3 (not a playable MP3 file)"
        << "mpg123: no frame";
    QTest::newRow("nothing playable")
        << nothingPlayableLine({bad, gone}) << "None of the 2 files here would play" << both;
    // With only one file, nothingPlayableLine reads like failureLine for that file.
    QTest::newRow("the one file is not playable")
        << nothingPlayableLine({bad}) << "Could not play b.mp3: not a playable MP3 file"
        << "mpg123: no frame";
    // true means a folder is set but holds no music files; false means no folder is set.
    QTest::newRow("empty folder") << emptyListLine(true)
                                  << "No music files here: choose a music folder with "
                                     "\u201cSetup\u201d"
                                  << "";
    QTest::newRow("no folder") << emptyListLine(false)
                               << "No music folder yet: choose one with \u201cSetup\u201d"
                               << "";
}

void TestNameLine::lines()
{
    QFETCH(NameLine, line);
    QFETCH(QString, whole);
    QFETCH(QString, detail);
    QCOMPARE(line.whole(), whole);
    QCOMPARE(line.detail, detail);
    // Only the file names are ever shortened: with them empty the rest is whole.
    QStringList blanks(line.names.size());
    const QString withoutNames = line.text(blanks);
    // Each entry in names must appear in the whole line, so names holds the very text that fitting
    // may shorten.
    for (const QString &name : std::as_const(line.names))
        QVERIFY(whole.contains(name));
    QCOMPARE(withoutNames.size(), whole.size() - line.names.join(QString()).size());
}

void TestNameLine::shortenKeepsStartAndExtension_data()
{
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("keep");
    QTest::addColumn<QString>("shortened");
    // keep is the number of leading characters kept: 6 gives "A very", then the ellipsis, then
    // ".mp3".
    QTest::newRow("start and extension") << "A very long song.mp3" << 6 << "A very\u2026.mp3";
    // With keep 7 the kept start would be "A very ", and its trailing blank is dropped, so the
    // result matches the row above.
    QTest::newRow("blank before the cut dropped") << "A very long song.mp3" << 7 << "A very\u2026.mp3";
    // Here the shortened form "song….flac" would be 10 characters, one more than the name's 9, and
    // the name comes back whole.
    QTest::newRow("fits: whole") << "song.flac" << 4 << "song.flac";
    QTest::newRow("no extension") << "A very long song" << 6 << "A very\u2026";
    // The part after the last dot, "song-backup", is not kept as an extension, so only the start
    // and the ellipsis remain.
    QTest::newRow("an ending too long for an extension")
        << "A very long.song-backup" << 6 << "A very\u2026";
    // Only the last dot starts the extension: "a.b" is the kept start and ".opus" the extension.
    QTest::newRow("only the last dot") << "a.b.c.d.opus" << 3 << "a.b\u2026.opus";
    // The note character is a surrogate pair. A cut after 3 code units would split it, so the
    // whole pair is dropped and only "ab" is kept.
    QTest::newRow("a character outside the BMP kept whole")
        << QString("ab\U0001F3B5cdefgh.wav") << 3 << "ab\u2026.wav";
    // clang-format on
}

void TestNameLine::shortenKeepsStartAndExtension()
{
    QFETCH(QString, name);
    QFETCH(int, keep);
    QFETCH(QString, shortened);
    QCOMPARE(shortenName(name, keep), shortened);
}

void TestNameLine::fitCutsNamesNotWords_data()
{
    QTest::addColumn<NameLine>("line");
    QTest::addColumn<int>("room");
    QTest::addColumn<QString>("fitted");

    // The whole line is 82 characters: 15 for "Could not play ", 42 for the name, 2 for ": " and
    // 23 for the words.
    const NameLine failed = failureLine({"The Long and Winding Road (Remastered).mp3",
                                         PlayFailure::NotPlayable, "mpg123_getformat: bad"});
    QTest::newRow("fits whole") << failed << 200
                                << "Could not play The Long and Winding Road (Remastered).mp3: "
                                   "not a playable MP3 file";
    // With room 60, 22 characters must go, and all of them come from the name. Its 42 characters
    // drop to 20: "The Long and Wi", the ellipsis and ".mp3".
    QTest::newRow("the name cut, start and extension kept")
        << failed << 60 << "Could not play The Long and Wi\u2026.mp3: not a playable MP3 file";
    // With room 30, the name is down to "The….mp3" (23 characters with "Could not play "). The
    // remaining words are then cut at the line's end, and the ellipsis makes character 30.
    QTest::newRow("the name down to its least, then the end of the line")
        << failed << 30 << "Could not play The\u2026.mp3: not \u2026";
    // Two names: the longer gives way first, until both are as long.
    const NameLine paused =
        soundingLine(Sounding::Paused, "a rather long file name.flac", "short.wav");
    // Uncut, the line is 56 characters: "Paused: " 8, name 28, " · chosen: " 11, "short.wav" 9. At
    // 45, only the long name loses 11, leaving it at 17 characters, still longer than 9.
    QTest::newRow("the longer name first")
        << paused << 45 << "Paused: a rather lo\u2026.flac \u00b7 chosen: short.wav";
    // At 36, both names are shortened: "a r….flac" is 9 characters and "sho….wav" is 8, so 8 + 9 +
    // 11 + 8 = 36.
    QTest::newRow("then both, down to their least")
        << paused << 36 << "Paused: a r\u2026.flac \u00b7 chosen: sho\u2026.wav";
}

void TestNameLine::fitCutsNamesNotWords()
{
    QFETCH(NameLine, line);
    QFETCH(int, room);
    QFETCH(QString, fitted);
    const QString got = fitLine(line, room, characters);
    QCOMPARE(got, fitted);
    QVERIFY(got.size() <= room);
}

// No application object is created; these tests call plain functions only.
QTEST_APPLESS_MAIN(TestNameLine)
#include "test_name_line.moc"
