/*
 * Decides what Play does and which row plays next. stepFrom moves one row, wrapping only with
 * repeat, and playOn calls it over and over, handing each row to tryPlay until one plays, the list
 * ends or a whole round has failed.
 */
#include "music/player_state.h"

namespace venbrook::player {

PlayAction playAction(const QString &state, const QString &chosenPath, const QString &pausedPath)
{
    // An empty pausedPath never matches, so an empty chosen path always opens.
    if (state == statePause && !pausedPath.isEmpty() && pausedPath == chosenPath)
        return PlayAction::Resume;
    return PlayAction::Open;
}

QString musicPath(const QString &folder, const QString &fileName)
{
    // Qt spells every path with "/", on Windows too.
    return folder + u'/' + fileName;
}

std::optional<int> stepFrom(int count, int from, Step step, bool repeat)
{
    if (count <= 0)
        return std::nullopt;
    if (from < 0 || from >= count)
        return step == Step::Next ? 0 : count - 1;
    const int to = step == Step::Next ? from + 1 : from - 1;
    if (to >= 0 && to < count)
        return to;
    if (!repeat)
        return std::nullopt;
    return step == Step::Next ? 0 : count - 1;
}

PlayOn playOn(int count, int from, Step step, bool repeat, int silentBefore,
              const std::function<bool(int row)> &tryPlay)
{
    PlayOn result;
    int silent = silentBefore;
    for (std::optional<int> row = stepFrom(count, from, step, repeat); row;
         row = stepFrom(count, *row, step, repeat)) {
        // The check comes before tryPlay, so with count 3 and silentBefore 1, at most two rows are
        // tried before roundDone.
        if (silent >= count) {
            result.roundDone = true;
            break;
        }
        if (tryPlay(*row)) {
            result.played = row;
            break;
        }
        result.skipped.append(*row);
        ++silent;
    }
    // Without repeat the list may end just as the last file failed.
    if (!result.played && silent >= count)
        result.roundDone = true;
    return result;
}

} // namespace venbrook::player
