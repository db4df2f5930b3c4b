#include "music/player_state.h"

namespace venbrook::player {

PlayAction playAction(const QString &state, const QString &chosenPath, const QString &pausedPath)
{
    if (state == statePause && !pausedPath.isEmpty() && pausedPath == chosenPath)
        return PlayAction::Resume;
    return PlayAction::Open;
}

QString musicPath(const QString &folder, const QString &fileName)
{
    // Qt spells every path with "/", on Windows too.
    return folder + u'/' + fileName;
}

} // namespace venbrook::player
