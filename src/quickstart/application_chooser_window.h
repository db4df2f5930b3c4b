#pragma once
// The installed applications, for one quick-start slot: typed to filter,
// chosen with the arrows and Return (or a double click, or "Choose"), which
// fills the slot's command and name in the quick-start setup window.

#include "quickstart/installed_applications.h"
#include "shell/framed_window.h"
#include "shell/window_id.h"

#include <QFutureWatcher>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <optional>

class QListView;
class QModelIndex;
class QSortFilterProxyModel;

namespace venbrook {

class ApplicationListModel;

class ApplicationChooserWindow : public FramedWindow
{
    Q_OBJECT
public:
    static constexpr int kId = WindowId::ApplicationChooser;

    // Its controls' names, for building them and for finding them.
    static constexpr const char *kFilterCaption = "Label3";
    static constexpr const char *kFilter = "Text1";
    static constexpr const char *kList = "List1";
    static constexpr const char *kStatus = "Label4";
    static constexpr const char *kChoose = "Label12";
    static constexpr const char *kSlotMarker = "Label5";
    static constexpr const char *kSkinField = "Text2";
    static constexpr const char *kMinimize = "Label2";
    static constexpr const char *kClose = "Label11";

    explicit ApplicationChooserWindow(WindowRegistry &registry);
    // Waits for a listing still running, which stops at its next entry.
    ~ApplicationChooserWindow() override;

    // Lists the applications off the user-interface thread.
    void load() override;

    // The hidden slot marker: the slot "1" to "4" that choosing fills, set by the setup window.
    ClickLabel *slotMarker() const { return m_slotMarker; }
    QListView *list() const { return m_list; }
    // Whether the listing has come in.
    bool listed() const { return m_listed; }

    // Shows the applications whose name (or id, or program) holds text.
    void filter(const QString &text);
    // Puts the chosen application into the slot's command and name.
    void choose();
    void closeWindow();

    // Where the listing looks; tests give folders of their own. Empty: the
    // environment's (ApplicationSearch::fromEnvironment()).
    static void setSearchForTesting(std::optional<apps::ApplicationSearch> search);

protected:
    void closeRequested() override { closeWindow(); }
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showListing();
    void showCount();
    void setStatus(const QString &text);

    QLineEdit *m_filter;
    QListView *m_list;
    ClickLabel *m_status;
    ClickLabel *m_slotMarker;
    QLineEdit *m_skinField;
    ApplicationListModel *m_model;
    QSortFilterProxyModel *m_shown;
    QStringList m_dataFolders; // where the icons' pictures may lie
    bool m_listed = false;
    QFutureWatcher<apps::ApplicationListing> m_listing;
    std::shared_ptr<std::atomic_bool> m_cancelled = std::make_shared<std::atomic_bool>(false);
    QThreadPool m_thread; // last: waits for a running listing before the rest goes
};

} // namespace venbrook
