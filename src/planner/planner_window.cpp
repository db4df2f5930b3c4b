#include "planner/planner_window.h"

#include "lists/list_box_file.h"
#include "planner/add_date_window.h"
#include "planner/planner_list.h"
#include "settings/list_file.h"
#include "settings/paths.h"
#include "shell/messages.h"
#include "shell/window_registry.h"
#include "windowing/keep_above.h"

#include <QListWidget>

#include <algorithm>

namespace venbrook {

PlannerWindow::PlannerWindow(WindowRegistry &registry)
    : FramedWindow(registry, FrameSpec{.widthTw = 4560,
                                       .heightTw = 2940,
                                       .title = QStringLiteral("Venbrook - Planner"),
                                       .titleWidthTw = 4335,
                                       .minimizeName = kMinimize,
                                       .closeName = kClose})
{
    setObjectName(QStringLiteral("Form10"));
    m_skinField = addScratchField(kSkinField, 120, 120, 495, 285);

    m_list = new QListWidget(this);
    place(m_list, kList, 120, 480, 4335, 1785);
    m_list->setSortingEnabled(false);
    // Entries are added at the end and the list can be long; one row height
    // for all spares measuring every line before the window can show.
    m_list->setUniformItemSizes(true);

    ClickLabel *add = addButtonLabel(kAdd, QStringLiteral("Add"), 120, 2280, 855, 255);
    ClickLabel *save = addButtonLabel(kSave, QStringLiteral("Save"), 1080, 2280, 855, 255);
    ClickLabel *remove = addButtonLabel(kDelete, QStringLiteral("Delete"), 3120, 2280, 855, 255);
    m_deleteBox = addTextBox(kDeleteBox, QStringLiteral("0"), 4080, 2280, 375, 285);
    m_deleteBox->setMaxLength(3);
    nameControl(m_list, QStringLiteral("Planner"));
    nameControl(m_deleteBox, QStringLiteral("Delete number"));
    addHintLine(kHintLine, 120, 2640, 4335, 255);

    setHint(add, QStringLiteral("Add Item..."));
    setHint(save, QStringLiteral("Save the planner..."));
    setHint(remove, QStringLiteral("Enter the number next to the Date you wish to delete..."));

    connect(add, &ClickLabel::clicked, this, &PlannerWindow::openAddDate);
    connect(save, &ClickLabel::clicked, this, &PlannerWindow::save);
    connect(remove, &ClickLabel::clicked, this, &PlannerWindow::deleteEntry);
    connect(m_deleteBox, &QLineEdit::returnPressed, this, &PlannerWindow::deleteEntry);
    connect(closeLabel(), &ClickLabel::clicked, this, &PlannerWindow::closeWindow);
}

void PlannerWindow::load()
{
    readSkinInto(m_skinField);
    const QString planFile = planFilePath();
    if (fileExists(planFile)) {
        // A file saved with stale entry numbers gets numbers that name their
        // own entries before the lines go into the list.
        QStringList lines = readListFile(planFile);
        planner::renumber(lines);
        m_list->addItems(lines);
        m_savedLines = std::move(lines);
    }
    keepAbove(this);
    applySkinFrom(m_skinField, QStringLiteral("/plan.bmp"));
}

void PlannerWindow::refill(const QStringList &lines, qsizetype removedFirst, qsizetype removedCount)
{
    // Once rows have gone from above an item, the list box needs a search of
    // its own rows to change that item; after a delete near the top every
    // later number line changes, so filling it afresh is much cheaper.
    // The same lines stay current and at the top of the view.
    const auto afterRemoval = [=](int row) {
        if (row >= removedFirst + removedCount)
            return row - int(removedCount);
        return row >= removedFirst ? std::min(int(removedFirst), int(lines.size()) - 1) : row;
    };
    const int current = m_list->currentRow();
    const int top = m_list->indexAt(QPoint(0, 0)).row();

    m_list->setUpdatesEnabled(false);
    m_list->clear();
    m_list->addItems(lines);
    if (current >= removedFirst + removedCount || (current >= 0 && current < removedFirst))
        m_list->setCurrentRow(afterRemoval(current));
    if (top >= 0 && !lines.isEmpty())
        m_list->scrollToItem(m_list->item(afterRemoval(top)), QAbstractItemView::PositionAtTop);
    m_list->setUpdatesEnabled(true);
}

void PlannerWindow::showSavedEntry(const QString &date, const QString &name,
                                   const QString &description)
{
    QStringList lines = listLines(m_list);
    const qsizetype number = planner::addEntry(lines, date, name, description);
    m_list->addItems(lines.sliced(number));
    // Changes not saved before stay unsaved; the new entry is saved already.
    planner::addEntry(m_savedLines, date, name, description);
}

void PlannerWindow::openAddDate()
{
    registry().show<AddDateWindow>();
}

QString PlannerWindow::unsavedWork() const
{
    // Adds and deletes both change the lines; a list the same line for line
    // as the one last saved (an entry added and deleted again) holds nothing
    // the file lacks.
    return listLines(m_list) != m_savedLines ? QStringLiteral("the planner's changes") : QString();
}

SaveOutcome PlannerWindow::saveWork()
{
    const QString planFile = planFilePath();
    QStringList lines = listLines(m_list);
    if (SaveOutcome failed =
            saveOutcome(QStringLiteral("the planner"), planFile, writeListFile(planFile, lines)))
        return failed;
    m_savedLines = std::move(lines);
    return {};
}

void PlannerWindow::save()
{
    if (!savedOrTold(this, saveWork()))
        return;
    // Held until the pointer moves on, as it rests over "Save" meanwhile.
    holdHint(planner::savedText(m_savedLines));
}

void PlannerWindow::deleteEntry()
{
    QStringList lines = listLines(m_list);
    const std::optional<planner::Removal> removal =
        planner::deleteEntry(lines, m_deleteBox->text());
    if (!removal)
        return;
    refill(lines, removal->first, removal->count);
}

void PlannerWindow::closeWindow()
{
    if (!mayDropUnsaved())
        return;
    WindowRegistry &reg = registry();
    reg.unload<PlannerWindow>();
    keepAbove(reg.showHome());
}

} // namespace venbrook
