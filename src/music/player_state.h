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

// The full path of fileName in folder: the two joined by one separator, as
// they are (a root folder that already ends in one gives two in a row).
QString musicPath(const QString &folder, const QString &fileName);

} // namespace venbrook::player
