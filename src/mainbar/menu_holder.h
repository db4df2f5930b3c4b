#pragma once
// The menu holder: never shown; owns the quick-start and options popup menus.

#include "quickstart/slot_store.h"
#include "shell/window_id.h"

#include <QWidget>

#include <array>

class QAction;
class QMenu;

namespace venbrook {

class WindowRegistry;

class MenuHolder : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kId = WindowId::MenuHolder;

    // Its menu items' names, for building them and for finding them; slot n's
    // item is "qs" and n.
    static constexpr const char *kQuickStartSetupItem = "qs_setup";
    static constexpr const char *kRefreshItem = "refresh";
    static constexpr const char *kLoadSkinItem = "load_Skin";
    static constexpr const char *kMusicPlayerItem = "musicplayer";
    static constexpr const char *kPlannerItem = "plan";
    static constexpr const char *kWebNewsItem = "webnews";
    static constexpr const char *kRemindersItem = "reminders";
    explicit MenuHolder(WindowRegistry &registry);

    void load();

    QMenu *quickStartMenu() const { return m_quickStart; }
    QMenu *optionMenu() const { return m_option; }
    QAction *slotItem(int slot) const { return m_slots.at(slot - 1); }
    // The slot item's caption as the user typed it ("&" is literal).
    QString slotCaption(int slot) const;

    // Sets the four slot items from the stored names and commands.
    void refreshSlotCaptions();

    void openQuickStartSetup();
    void launchSlot(int slot);
    void refreshMenu() { refreshSlotCaptions(); }
    void openLoadSkin();
    void openMusicPlayer();
    void openPlanner();
    void openWebNews();
    // Turns planner reminders on or off, as the item's check mark says.
    void switchReminders(bool on);

private:
    QAction *addItem(QMenu *menu, const char *name, const QString &caption);

    WindowRegistry &m_registry;
    QMenu *m_quickStart;
    QMenu *m_option;
    QAction *m_reminders;
    std::array<QAction *, kSlotCount> m_slots{};
};

} // namespace venbrook
