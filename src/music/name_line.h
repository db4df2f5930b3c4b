#pragma once
// What the music player's name line says: what it does and with which file,
// why a file could not be played in plain words, and the line made to fit
// its width with the file names cut so that their start and extension stay.

#include <QString>
#include <QStringList>

#include <functional>

namespace venbrook::player {

// Why a file could not be played.
enum class PlayFailure {
    None,
    NotFound,    // no such file (any more)
    NotAFile,    // a folder, a device
    Unreadable,  // not allowed to read it, or reading failed
    NotPlayable, // no decoder takes it: broken, or another kind than its name says
    NoSound,     // it opened, but holds no sound to play
    NoDevice,    // the sound output (or the sound libraries) could not be opened
};

// The failure in plain words, naming the kind of file by its name's
// extension: "not a playable MP3 file", "file not found".
QString failureWords(PlayFailure failure, const QString &fileName);

// A file the player could not play, and the technical reason (a decoder's or
// the system's words), which only the tooltip and a screen reader get.
struct Unplayed
{
    QString name;
    PlayFailure failure = PlayFailure::None;
    QString detail;
};

// What the player is doing, as its name line tells it.
enum class Sounding { Stopped, Playing, Paused };

// A line of the name line, with the file names it holds kept apart so that
// fitting can shorten them and nothing else.
struct NameLine
{
    std::function<QString(const QStringList &names)> text;
    QStringList names;
    // Technical reasons, one per line; empty when there are none.
    QString detail;
    bool failure = false;

    // The line with its names whole.
    QString whole() const { return text(names); }
    // For a tooltip: the whole line, then the technical reasons.
    QString wholeWithDetail() const;
};

// What the player does, with the file it has (or, when stopped, the chosen
// one), the chosen file when "Play" would play another one, and the files
// just skipped on the way: "Stopped", "Playing: a.mp3", "Paused: a.mp3 ·
// chosen: b.wav", "Playing: c.wav · skipped b.mp3, not a playable MP3 file".
NameLine soundingLine(Sounding state, const QString &name, const QString &alsoChosen = {},
                      const QList<Unplayed> &skipped = {});

// "Play" could not play a file: "Could not play a.mp3: file not found".
NameLine failureLine(const Unplayed &file);

// Every file of the list was tried and none would play.
NameLine nothingPlayableLine(const QList<Unplayed> &files);

// "Play" with nothing to play: where to choose a music folder.
NameLine emptyListLine(bool folderChosen);

// name cut to keep its first `keep` characters and its extension, with "…"
// between: "A very long so….mp3". A name without a short extension keeps its
// start alone.
QString shortenName(const QString &name, int keep);

// line fitted to room as width measures it: the longest name is shortened
// (its start and extension kept) until the line fits or every name is down
// to a few characters; the end of the line is cut with "…" only then.
QString fitLine(const NameLine &line, int room, const std::function<int(const QString &)> &width);

} // namespace venbrook::player
