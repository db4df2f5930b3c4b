#pragma once
// The music player's decisions, apart from its window: what "Play" does in
// each player state, which file plays next, and how the played file's path
// is formed.

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace venbrook::player {

// The player state, as the hidden state label's caption holds it.
inline const QString stateInitial = QStringLiteral("Label8"); // nothing paused or stopped yet
inline const QString statePause = QStringLiteral("Pause");
inline const QString stateStop = QStringLiteral("Stop");

enum class PlayAction {
    Open,   // load the chosen file and play it from its beginning
    Resume, // continue the paused file
};

// What "Play" does. It resumes only when a file was paused part-way and that
// file is the one chosen now; in every other case the chosen file starts from
// its beginning, so "Play" always plays the chosen file.
PlayAction playAction(const QString &state, const QString &chosenPath, const QString &pausedPath);

// The full path of fileName in folder: the two joined by one separator, as
// they are (a root folder that already ends in one gives two in a row).
QString musicPath(const QString &folder, const QString &fileName);

enum class Step { Next, Previous };

// The row after (or before) row `from` in a list of `count` files: at either
// end nothing, or with repeat the other end. From no row (-1), Next is the
// first file and Previous the last.
std::optional<int> stepFrom(int count, int from, Step step, bool repeat);

// How playing on went: the row that plays, if any, and the rows tried on the
// way that would not play, in the order they were tried.
struct PlayOn
{
    std::optional<int> played;
    QList<int> skipped;
    // Nothing played and every file was tried: the list holds nothing playable.
    bool roundDone = false;
};

// Plays on from row `from` of `count`: tries the files one after another
// going `step`, skipping each that tryPlay(row) cannot play, until one plays,
// the list ends (without repeat) or every file has been tried once.
// silentBefore files have already failed in a row (a file that failed, or
// ran out without a sound, just before), and count towards that round.
PlayOn playOn(int count, int from, Step step, bool repeat, int silentBefore,
              const std::function<bool(int row)> &tryPlay);

} // namespace venbrook::player
