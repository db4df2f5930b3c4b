/*
 * Carries out a request, from a later start or from the command line, against the window registry,
 * and answers it with done or refused plus one line of text. carryOut switches on the command.
 * Window commands bring a window up through the registry. The four music commands go through
 * driveMusicPlayer. A quick-start request reads the slot's command and launches it. An added entry
 * is written to the plan file. The answer's text is what main prints, or what the single instance
 * sends back to the client.
 */
#include "app/outside_requests.h"

#include "mainbar/launcher.h"
#include "mainbar/main_bar.h"
#include "music/media_player.h"
#include "music/music_player_window.h"
#include "planner/add_to_plan_file.h"
#include "planner/planner_window.h"
#include "quickstart/slot_store.h"
#include "settings/paths.h"
#include "shell/messages.h"
#include "shell/window_registry.h"
#include "webnews/web_news_window.h"

#include <QFileInfo>

namespace venbrook {

namespace {

using start::Answer;
using Command = start::Request::Command;

// When Web News is already loaded, the bar is left as it is and the window is only brought up
// again.
Answer openNews(WindowRegistry &registry)
{
    // As the options menu opens it: in place of the bar, which closes.
    if (!registry.isLoaded(WebNewsWindow::kId))
        registry.unload<MainBar>();
    registry.bringUp<WebNewsWindow>();
    return {true, QStringLiteral("Web News is open.")};
}

Answer launchSlot(WindowRegistry &registry, const QString &slotText)
{
    const int slot = slotText.toInt();
    // Read at each launch, as the menu reads it.
    const QString command = readSlot(SlotField::Command, slot);
    // Failed leaves the switch and falls through to the report below; the other two results answer
    // at once.
    switch (launchCommand(command)) {
    case LaunchResult::Started:
        return {true, QStringLiteral("Started quick-start slot %1: %2").arg(slot).arg(command)};
    case LaunchResult::EmptyCommand:
        return {false, QStringLiteral("Quick-start slot %1 is empty: give it a command in Q.S. "
                                      "Setup.")
                           .arg(slot)};
    case LaunchResult::Failed:
        break;
    }
    // A failed launch is also shown on the bar when the bar is loaded (find gives null otherwise),
    // besides the refusal sent to the caller.
    if (auto *bar = registry.find<MainBar>())
        bar->reportLaunchFailure(command);
    return {false,
            QStringLiteral("Could not start quick-start slot %1: %2").arg(slot).arg(command)};
}

Answer addEntry(WindowRegistry &registry, const QStringList &fields)
{
    // value() gives an empty string past the list's end, so a request with two fields adds an
    // entry with an empty description.
    const QString date = fields.value(0);
    const QString name = fields.value(1);
    const QString description = fields.value(2);
    const QString path = planFilePath();
    const planner::FileAddition added = planner::addEntryToPlanFile(path, date, name, description);
    // The refusal names the plan file's path and the write result's reason through saveFailedText.
    if (!added.result)
        return {false, saveFailedText(QStringLiteral("the new entry"), path, added.result)};
    // Written through the file, so that changes in an open planner not saved
    // yet stay the user's to save or drop.
    if (PlannerWindow *planner = registry.find<PlannerWindow>())
        planner->showSavedEntry(date, name, description);
    return {true, QStringLiteral("Added to the planner: %1 %2").arg(date, name)};
}

// What the player is doing now, as its name line says it.
Answer playerState(const MusicPlayerWindow &player)
{
    const MediaPlayer *sound = player.mediaPlayer();
    // Only the file's name is shown: a loaded "/music/a.ogg" that plays answers "Playing: a.ogg".
    const QString loaded = QFileInfo(sound->loadedPath()).fileName();
    if (sound->isPlaying())
        return {true, QStringLiteral("Playing: ") + loaded};
    if (sound->isPaused())
        return {true, QStringLiteral("Paused: ") + loaded};
    // Neither playing nor paused: the answer names no file.
    return {true, QStringLiteral("Stopped")};
}

Answer playOrPause(WindowRegistry &registry)
{
    MusicPlayerWindow *player = registry.find<MusicPlayerWindow>();
    // Unlike Next and Previous, PlayPause shows the player first when it is not loaded, so it
    // works with the player closed.
    if (!player)
        player = registry.show<MusicPlayerWindow>();
    if (player->mediaPlayer()->isPlaying()) {
        player->pause();
        return playerState(*player);
    }
    // With nothing chosen, the player's Play plays the list from its start.
    player->play();
    // Checked after play() because play may itself choose the first file of the list; an empty
    // choice after it means the list had nothing.
    if (player->chosenFile().isEmpty())
        return {false, QStringLiteral("The music player has no file to play: choose its folder "
                                      "with Setup.")};
    // play() can fail without throwing: a player still not playing gives the media player's own
    // error string.
    if (!player->mediaPlayer()->isPlaying())
        return {false, QStringLiteral("Could not play %1: %2")
                           .arg(player->chosenFile(), player->mediaPlayer()->errorString())};
    return playerState(*player);
}

} // namespace

Answer driveMusicPlayer(WindowRegistry &registry, Command command)
{
    if (command == Command::PlayPause)
        return playOrPause(registry);
    MusicPlayerWindow *player = registry.find<MusicPlayerWindow>();
    // Stop answers done even with no player loaded, since nothing plays then.
    if (command == Command::Stop) {
        if (player)
            player->stop();
        return {true, QStringLiteral("Stopped")};
    }
    // Next and Previous never open the player; with it closed they are refused.
    if (!player)
        return {false, QStringLiteral("The music player is not open.")};
    // A pointer to member picks the step. Of the commands carryOut sends here, only Previous takes
    // the second branch.
    const auto step =
        command == Command::Next ? &MusicPlayerWindow::next : &MusicPlayerWindow::previous;
    (player->*step)();
    return playerState(*player);
}

Answer carryOut(WindowRegistry &registry, const start::Request &request)
{
    switch (request.command) {
    case Command::Show:
        MainBar::bringForward(registry);
        // Show answers done with empty text, which tell() prints nothing for.
        return {true, {}};
    case Command::Planner:
        registry.bringUp<PlannerWindow>();
        return {true, QStringLiteral("The planner is open.")};
    case Command::News:
        return openNews(registry);
    case Command::Music:
        registry.bringUp<MusicPlayerWindow>();
        return {true, QStringLiteral("The music player is open.")};
    case Command::PlayPause:
    case Command::Next:
    case Command::Previous:
    case Command::Stop:
        return driveMusicPlayer(registry, request.command);
    case Command::QuickStart:
        return launchSlot(registry, request.fields.value(0));
    case Command::AddEntry:
        return addEntry(registry, request.fields);
    }
    // Every listed command returns inside the switch, so only a value outside the enum's named
    // ones reaches this line.
    return {false, QStringLiteral("Venbrook cannot do that.")};
}

} // namespace venbrook
