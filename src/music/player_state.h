#pragma once
// The music player's decisions, apart from its window: what "Play" does in
// each player state, and how the played file's path is formed.

#include <QString>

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

// What the player is doing, as its name line tells it.
enum class Sounding { Stopped, Playing, Paused };

// The name line: what the player is doing, with the file it has (or, when
// stopped, the chosen one), then the chosen file when "Play" would play
// another one. "Stopped", "Stopped: a.mp3", "Playing: a.mp3",
// "Paused: a.mp3 · chosen: b.wav".
QString nameLine(Sounding state, const QString &name, const QString &alsoChosen = {});

// The name line after "Play" could not play chosenName: "Could not play
// a.mp3: <reason>", or, with nothing chosen, "No file is chosen."
QString failureLine(const QString &chosenName, const QString &reason);

// The full path of fileName in folder: the two joined by one separator, as
// they are (a root folder that already ends in one gives two in a row).
QString musicPath(const QString &folder, const QString &fileName);

} // namespace venbrook::player
