#pragma once
// Form2, the menu holder: never shown; owns the quick-start and options popup menus.

#include "quickstart/slot_store.h"
#include "shell/window_id.h"

#include <QWidget>

#include <array>

class QAction;
class QMenu;

namespace venbrook {

class WindowRegistry;

class Form2 : public QWidget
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
    explicit Form2(WindowRegistry &registry);

    void formLoad();

    QMenu *quickStartMenu() const { return m_quickStart; }
    QMenu *optionMenu() const { return m_option; }
    QAction *slotItem(int slot) const { return m_slots.at(slot - 1); }
    // The slot item's caption as the user typed it ("&" is literal).
    QString slotCaption(int slot) const;

    // Sets the four slot items from the stored names and commands.
    void refreshSlotCaptions();

    void qs_setup_Click();
    void launchSlot(int slot);
    void refresh_Click() { refreshSlotCaptions(); }
    void load_Skin_Click();
    void musicplayer_Click();
    void plan_Click();
    void webnews_Click();

private:
    QAction *addItem(QMenu *menu, const char *name, const QString &caption);

    WindowRegistry &m_registry;
    QMenu *m_quickStart;
    QMenu *m_option;
    std::array<QAction *, kSlotCount> m_slots{};
};

} // namespace venbrook
