/*
 * Shows the installed applications in a filterable list and puts the chosen one's command and name
 * into a quick-start slot of the setup window. load starts the listing on a one-thread pool
 * through a QPromise, and the watcher's finished signal brings it to showListing, which fills
 * ApplicationListModel. A QSortFilterProxyModel over kSearchRole narrows the list as filter() is
 * called from the text box. choose() reads the slot from the hidden marker label, maps the current
 * row back to the model and hands the application to QuickStartSetupWindow. A shared atomic flag,
 * set by the destructor, lets a running listing stop early.
 */
#include "quickstart/application_chooser_window.h"

#include "quickstart/quick_start_setup_window.h"
#include "quickstart/slot_store.h"
#include "shell/window_registry.h"
#include "windowing/keep_above.h"

#include <QAbstractListModel>
#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QListView>
#include <QPromise>
#include <QSortFilterProxyModel>

#ifdef Q_OS_WIN
#include <QFileIconProvider>
#endif

namespace venbrook {

namespace {

// Holds the search that setSearchForTesting leaves for load; while it is empty, load reads the
// environment's.
std::optional<apps::ApplicationSearch> &searchForTesting()
{
    static std::optional<apps::ApplicationSearch> search;
    return search;
}

// The text a filter looks in: the name, and the id and program that a
// person may know an application by ("gimp" for "GNU Image Manipulation Program").
constexpr int kSearchRole = Qt::UserRole + 1;

// An entry's icon: a file it names, a theme's icon, or a picture in a data
// folder's "pixmaps", as desktops look for it; the generic one otherwise.
QIcon iconFor(const QString &icon, const QStringList &dataFolders)
{
    if (icon.isEmpty())
        return QIcon::fromTheme(QStringLiteral("application-x-executable"));
#ifdef Q_OS_WIN
    // The program a shortcut starts shows its own icon.
    Q_UNUSED(dataFolders);
    return QFileIconProvider().icon(QFileInfo(icon));
#else
    if (QFileInfo(icon).isAbsolute())
        return QFileInfo(icon).isFile() ? QIcon(icon) : QIcon();
    QString name = icon;
    // Each of the three extensions is four characters long, so chop(4) strips whichever one
    // matched; "gimp.png" is looked up as "gimp".
    for (const char *extension : {".png", ".svg", ".xpm"})
        if (name.endsWith(QLatin1StringView(extension)))
            name.chop(4);
    QIcon themed = QIcon::fromTheme(name);
    if (!themed.isNull())
        return themed;
    // Folders are tried in order, and within a folder .png comes before .svg and .xpm; the first
    // file found wins.
    for (const QString &folder : dataFolders)
        for (const char *extension : {".png", ".svg", ".xpm"}) {
            const QString path =
                folder + QStringLiteral("/pixmaps/") + name + QLatin1StringView(extension);
            if (QFileInfo(path).isFile())
                return QIcon(path);
        }
    return QIcon::fromTheme(QStringLiteral("application-x-executable"));
#endif
}

} // namespace

// The applications as the list shows them: each icon is looked for when its
// row is first drawn, so a long listing costs no look-ups for rows never seen.
class ApplicationListModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    // A listing replaces the model whole and resets the icon cache to one empty slot per
    // application, so icons are looked up again after each new listing.
    void setListing(QList<apps::Application> applications, QStringList dataFolders)
    {
        beginResetModel();
        m_applications = std::move(applications);
        m_dataFolders = std::move(dataFolders);
        m_icons = QList<std::optional<QIcon>>(m_applications.size());
        endResetModel();
    }

    // row must be a source-model row, so callers map proxy indexes first.
    const apps::Application &application(int row) const { return m_applications.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_applications.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_applications.size())
            return {};
        const apps::Application &app = m_applications.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return app.name;
        case Qt::DecorationRole: {
            // The cache is mutable because data() is const; a row's first draw fills it and later
            // draws reuse it.
            std::optional<QIcon> &icon = m_icons[index.row()];
            if (!icon)
                icon = iconFor(app.icon, m_dataFolders);
            return *icon;
        }
        case kSearchRole:
            // The filter looks for the typed text anywhere in name, id and command joined by
            // blanks.
            return QString(app.name + u' ' + app.id + u' ' + app.command);
        default:
            return {};
        }
    }

private:
    QList<apps::Application> m_applications;
    QStringList m_dataFolders;
    mutable QList<std::optional<QIcon>> m_icons;
};

ApplicationChooserWindow::ApplicationChooserWindow(WindowRegistry &registry)
    : FramedWindow(registry, FrameSpec{.widthTw = 4680,
                                       .heightTw = 4035,
                                       .title = QStringLiteral("Venbrook - Installed Applications"),
                                       .titleWidthTw = 4455,
                                       .minimizeName = kMinimize,
                                       .closeName = kClose})
{
    setObjectName(QStringLiteral("Form12"));
    ClickLabel *caption = addFaceLabel(kFilterCaption, QStringLiteral("Find:"), 120, 480, 615, 255);
    m_filter = addTextBox(kFilter, QString(), 840, 480, 3735, 285);
    m_list = new QListView(this);
    place(m_list, kList, 120, 840, 4455, 2535);
    m_status = addFaceLabel(kStatus, QString(), 120, 3420, 4455, 255);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_status->setFrameStyle(QFrame::NoFrame);
    ClickLabel *choose = addButtonLabel(kChoose, QStringLiteral("Choose"), 1920, 3720, 855, 255);
    m_slotMarker = addHiddenLabel(kSlotMarker, QLatin1StringView(kSlotMarker), 600, 3720, 255, 135);
    m_skinField = addScratchField(kSkinField, 3000, 3720, 1095, 285);
    nameControl(m_filter, QStringLiteral("Find"), caption);
    nameControl(m_list, QStringLiteral("Installed applications"));

    m_model = new ApplicationListModel(this);
    m_shown = new QSortFilterProxyModel(this);
    m_shown->setSourceModel(m_model);
    m_shown->setFilterRole(kSearchRole);
    m_shown->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_list->setModel(m_shown);
    m_list->setUniformItemSizes(true); // thousands of rows, none measured before it shows
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);

    // Typing goes to the filter; the arrows and Return there work the list.
    m_filter->setFocus();
    // Both widgets are watched, but eventFilter only acts on keys from the filter; the list's keys
    // go on to the base class.
    m_filter->installEventFilter(this);
    m_list->installEventFilter(this);

    // With one thread, only one listing runs at a time.
    m_thread.setMaxThreadCount(1);
    connect(m_filter, &QLineEdit::textChanged, this, &ApplicationChooserWindow::filter);
    connect(m_list, &QListView::activated, this, &ApplicationChooserWindow::choose);
    // finished arrives on this thread once the task has finished its promise.
    connect(&m_listing, &QFutureWatcher<apps::ApplicationListing>::finished, this,
            &ApplicationChooserWindow::showListing);
    connect(choose, &ClickLabel::clicked, this, &ApplicationChooserWindow::choose);
    connect(closeLabel(), &ClickLabel::clicked, this, &ApplicationChooserWindow::closeWindow);
}

ApplicationChooserWindow::~ApplicationChooserWindow()
{
    *m_cancelled = true;
    // The flag just set is shared with the running task, which checks it between entries. Waiting
    // keeps the pool from going away while the task still runs.
    m_thread.waitForDone();
}

void ApplicationChooserWindow::setSearchForTesting(std::optional<apps::ApplicationSearch> search)
{
    searchForTesting() = std::move(search);
}

void ApplicationChooserWindow::load()
{
    keepAbove(this);
    applySkin(m_skinField, QStringLiteral("/qsapps.bmp"));
    setStatus(QStringLiteral("Looking for the installed applications…"));
    // Reading thousands of entries takes a while: off this thread, so the
    // clock and the windows keep answering.
    const apps::ApplicationSearch search =
        searchForTesting() ? *searchForTesting() : apps::ApplicationSearch::fromEnvironment();
    // The task holds its own shared copies of the promise and the flag, so both stay alive while
    // it runs.
    auto promise = std::make_shared<QPromise<apps::ApplicationListing>>();
    m_listing.setFuture(promise->future());
    m_thread.start([promise, search, cancelled = m_cancelled] {
        promise->start();
        // The inner lambda refers to the task's own copy of the flag, which lives while
        // listApplications runs.
        promise->addResult(
            apps::listApplications(search, [&cancelled] { return bool(*cancelled); }));
        promise->finish();
    });
    // showListing runs from the event loop after load returns, so these folders are in place when
    // the model gets them.
    m_dataFolders = search.dataFolders;
}

void ApplicationChooserWindow::showListing()
{
    // With no result, the list stays empty and m_listed stays false, so the status keeps its
    // waiting text.
    if (m_listing.future().resultCount() == 0)
        return;
    const apps::ApplicationListing listing = m_listing.result();
    m_model->setListing(listing.applications, m_dataFolders);
    m_listed = true;
    // Applies whatever was typed while the listing was on its way.
    filter(m_filter->text());
}

void ApplicationChooserWindow::filter(const QString &text)
{
    m_shown->setFilterFixedString(text.trimmed());
    // The best match is chosen at once, so that Return takes it.
    if (m_shown->rowCount() > 0)
        m_list->setCurrentIndex(m_shown->index(0, 0));
    showCount();
}

void ApplicationChooserWindow::showCount()
{
    if (!m_listed)
        return;
    const int shown = m_shown->rowCount();
    const int all = m_model->rowCount();
    QString text;
    // With 1200 applications and 37 matching, the line reads "37 of 1200 applications"; with all
    // matching, it reads "1200 applications".
    if (all == 0)
        text = QStringLiteral("No installed applications were found.");
    else if (shown == 0)
        text = QStringLiteral("No application matches \u201c%1\u201d.")
                   .arg(m_filter->text().trimmed());
    else if (shown == all)
        text = QStringLiteral("%1 applications").arg(all);
    else
        text = QStringLiteral("%1 of %2 applications").arg(shown).arg(all);
    setStatus(text);
}

void ApplicationChooserWindow::setStatus(const QString &text)
{
    // What was typed can be longer than the line: cut, and whole in the tooltip.
    const int room = m_status->contentsRect().width() - 2 * m_status->margin() - 4;
    // The room is the label's inner width less both margins and four more pixels. Text that does
    // not fit loses its middle to an ellipsis.
    m_status->setText(m_status->fontMetrics().elidedText(text, Qt::ElideMiddle, room));
    m_status->setToolTip(text);
    m_status->setAccessibleDescription(text);
}

void ApplicationChooserWindow::choose()
{
    const QModelIndex current = m_list->currentIndex();
    int slot = 0;
    // The slot is the marker's text read as a number from 1 to kSlotCount. Any other text leaves
    // slot 0, and choosing then does nothing, as it does with no current row.
    for (int n = 1; n <= kSlotCount && slot == 0; ++n) {
        if (m_slotMarker->text() == QString::number(n))
            slot = n;
    }
    if (!current.isValid() || slot == 0)
        return;
    // The current index belongs to the proxy and is mapped to the source row. The application is
    // copied out before this window is unloaded.
    const apps::Application app = m_model->application(m_shown->mapToSource(current).row());
    WindowRegistry &reg = registry();
    // The setup window is shown and given the choice before this window unloads itself.
    reg.show<QuickStartSetupWindow>()->applicationChosen(slot, app.command, app.name);
    reg.unload<ApplicationChooserWindow>();
}

void ApplicationChooserWindow::closeWindow()
{
    WindowRegistry &reg = registry();
    // Nothing is handed back, so the slot keeps what it had.
    reg.unload<ApplicationChooserWindow>();
    reg.show<QuickStartSetupWindow>();
}

void ApplicationChooserWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape leaves, as "X" does: the slot stays as it was.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        closeWindow();
        return;
    }
    // Escape with a modifier, and every other key, goes to the base window.
    FramedWindow::keyPressEvent(event);
}

bool ApplicationChooserWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return FramedWindow::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (watched == m_filter) {
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            // The list moves; the typing stays where it is.
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
            QCoreApplication::sendEvent(m_list, &copy);
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Return takes the row filter() made current, which is the first match unless the
            // arrows moved it.
            choose();
            return true;
        default:
            break;
        }
    }
    // Other keys in the filter, and every key pressed in the list, go on as usual.
    return FramedWindow::eventFilter(watched, event);
}

} // namespace venbrook
