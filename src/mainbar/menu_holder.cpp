#include "mainbar/menu_holder.h"

#include "loadskin/load_skin_window.h"
#include "mainbar/launcher.h"
#include "mainbar/main_bar.h"
#include "mainbar/reminders.h"
#include "mainbar/slot_caption.h"
#include "music/music_player_window.h"
#include "planner/planner_window.h"
#include "quickstart/quick_start_setup_window.h"
#include "quickstart/slot_store.h"
#include "settings/paths.h"
#include "shell/messages.h"
#include "shell/window_registry.h"
#include "webnews/web_news_window.h"
#include "windowing/menu_text.h"

#include <QMenu>

namespace venbrook {

MenuHolder::MenuHolder(WindowRegistry &registry) : m_registry(registry)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Form2"));

    m_quickStart = new QMenu(QStringLiteral("quick start"), this);
    m_quickStart->setObjectName(QStringLiteral("quick_start"));
    // A screen reader names a popup menu by this: as the button that opens it.
    m_quickStart->setAccessibleName(QStringLiteral("Quick Start"));
    connect(addItem(m_quickStart, kQuickStartSetupItem, QStringLiteral("Q.S. Setup")),
            &QAction::triggered, this, &MenuHolder::openQuickStartSetup);
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        const QByteArray name = "qs" + QByteArray::number(slot);
        QAction *item = addItem(m_quickStart, name.constData(), QStringLiteral("--"));
        m_slots[slot - 1] = item;
        connect(item, &QAction::triggered, this, [this, slot] { launchSlot(slot); });
    }
    connect(addItem(m_quickStart, kRefreshItem, QStringLiteral("Refresh Menu")),
            &QAction::triggered, this, &MenuHolder::refreshMenu);

    m_option = new QMenu(QStringLiteral("option"), this);
    m_option->setObjectName(QStringLiteral("option"));
    m_option->setAccessibleName(QStringLiteral("Options"));
    connect(addItem(m_option, kLoadSkinItem, QStringLiteral("Load Skin")), &QAction::triggered,
            this, &MenuHolder::openLoadSkin);
    connect(addItem(m_option, kMusicPlayerItem, QStringLiteral("Music Player")),
            &QAction::triggered, this, &MenuHolder::openMusicPlayer);
    connect(addItem(m_option, kPlannerItem, QStringLiteral("Planner")), &QAction::triggered, this,
            &MenuHolder::openPlanner);
    connect(addItem(m_option, kWebNewsItem, QStringLiteral("Web News")), &QAction::triggered, this,
            &MenuHolder::openWebNews);
    m_reminders = addItem(m_option, kRemindersItem, QStringLiteral("Planner Reminders"));
    m_reminders->setCheckable(true);
    // Checked as they are each time the menu opens.
    connect(m_option, &QMenu::aboutToShow, this, [this] {
        const Reminders *reminders = Reminders::of(m_registry);
        m_reminders->setEnabled(reminders != nullptr);
        m_reminders->setChecked(reminders && reminders->enabled());
    });
    connect(m_reminders, &QAction::triggered, this, &MenuHolder::switchReminders);
}

QAction *MenuHolder::addItem(QMenu *menu, const char *name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1StringView(name));
    return action;
}

QString MenuHolder::slotCaption(int slot) const
{
    return fromMenuText(slotItem(slot)->text());
}

void MenuHolder::load()
{
    // A holder created again (after "Planner" closed it) shows the names at
    // once, not placeholders until "Refresh Menu".
    refreshSlotCaptions();
}

void MenuHolder::refreshSlotCaptions()
{
    const SlotValues names = readSlots(SlotField::Name);
    const SlotValues commands = readSlots(SlotField::Command);
    for (int i = 0; i < kSlotCount; ++i) {
        const SlotMenuItem shown = slotMenuItem(names[i], commands[i]);
        m_slots[i]->setText(menuText(shown.caption));
        m_slots[i]->setEnabled(shown.enabled);
    }
}

void MenuHolder::launchSlot(int slot)
{
    // Read at each choice: a command saved meanwhile takes effect at once.
    const QString command = readSlot(SlotField::Command, slot);
    // Told on whichever bar there is by then; the registry lasts the whole run.
    WindowRegistry *registry = &m_registry;
    const LaunchResult result =
        launchCommand(command, registry, [registry](const QString &endedAtOnce) {
            if (auto *bar = registry->find<MainBar>())
                bar->reportFailure(endedAtOnce);
        });
    MainBar *bar = m_registry.find<MainBar>();
    if (!bar)
        return;
    if (result == LaunchResult::Failed)
        bar->reportLaunchFailure(command);
    else if (result == LaunchResult::Started)
        bar->launchStarted();
}

void MenuHolder::openQuickStartSetup()
{
    // The bar's own click handler is still waiting for this popup; unload only
    // deletes it once control is back in the event loop.
    m_registry.unload<MainBar>();
    m_registry.show<QuickStartSetupWindow>();
}

void MenuHolder::openLoadSkin()
{
    m_registry.show<LoadSkinWindow>();
    m_registry.unload<MainBar>();
}

void MenuHolder::openMusicPlayer()
{
    // The main bar stays; an open player is only shown again.
    m_registry.show<MusicPlayerWindow>();
}

void MenuHolder::openPlanner()
{
    // Unloading hides this holder now and deletes it later, so closing it from
    // its own popup's handler is safe. The main bar stays.
    WindowRegistry &registry = m_registry;
    registry.unload<MenuHolder>();
    registry.show<PlannerWindow>();
}

void MenuHolder::switchReminders(bool on)
{
    Reminders *reminders = Reminders::of(m_registry);
    if (!reminders)
        return;
    // On for this run either way; a choice that could not be stored is told.
    savedOrTold(m_registry.window(WindowId::MainBar),
                saveOutcome(QStringLiteral("the reminders setting"), settingsFilePath(),
                            reminders->setEnabled(on)));
}

void MenuHolder::openWebNews()
{
    // Runs inside the main bar's own menu popup; unloading defers the delete.
    m_registry.unload<MainBar>();
    m_registry.show<WebNewsWindow>();
}

} // namespace venbrook
