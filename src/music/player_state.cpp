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

QString nameLine(Sounding state, const QString &name, const QString &alsoChosen)
{
    QString line;
    switch (state) {
    case Sounding::Stopped:
        line = QStringLiteral("Stopped");
        break;
    case Sounding::Playing:
        line = QStringLiteral("Playing");
        break;
    case Sounding::Paused:
        line = QStringLiteral("Paused");
        break;
    }
    if (!name.isEmpty())
        line += QStringLiteral(": ") + name;
    if (!alsoChosen.isEmpty())
        line += QStringLiteral(" \u00b7 chosen: ") + alsoChosen;
    return line;
}

QString failureLine(const QString &chosenName, const QString &reason)
{
    if (chosenName.isEmpty())
        return QStringLiteral("No file is chosen.");
    QString line = QStringLiteral("Could not play ") + chosenName;
    if (!reason.isEmpty())
        line += QStringLiteral(": ") + reason;
    return line;
}

} // namespace venbrook::player
