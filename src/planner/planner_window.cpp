#include "planner/planner_window.h"

#include "lists/list_box_file.h"
#include "planner/add_date_window.h"
#include "planner/planner_list.h"
#include "settings/list_file.h"
#include "settings/paths.h"
#include "shell/messages.h"
#include "shell/window_registry.h"
#include "windowing/keep_above.h"

#include <QDir>
#include <QListWidget>

#include <algorithm>
#include <utility>

namespace venbrook {

PlannerWindow::PlannerWindow(WindowRegistry &registry)
    : FramedWindow(registry, FrameSpec{.widthTw = 4560,
                                       .heightTw = 2940,
                                       .title = QStringLiteral("Venbrook - Planner"),
                                       .titleWidthTw = 4335,
                                       .minimizeName = kMinimize,
                                       .closeName = kClose}),
      m_planWatch(planFilePath())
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
    connect(&m_planWatch, &FileWatch::changed, this, &PlannerWindow::planFileChanged);
}

void PlannerWindow::load()
{
    readSkinInto(m_skinField);
    const QString planFile = planFilePath();
    if (fileExists(planFile)) {
        // A file saved with stale entry numbers gets numbers that name their
        // own entries before the lines go into the list.
        m_diskLines = readListFile(planFile);
        QStringList lines = m_diskLines;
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

QString PlannerWindow::changedOnDiskQuestion()
{
    return QStringLiteral(
        "Another program changed the plan file. Take the file's entries, dropping the "
        "planner's changes, or keep the planner's, to save them over the file's?");
}

QString PlannerWindow::saveOverChangesQuestion()
{
    return QStringLiteral("Another program changed the plan file since the planner read it. "
                          "Save the planner's entries over the file's?");
}

bool PlannerWindow::changedOnDisk() const
{
    return readListFile(planFilePath()) != m_diskLines;
}

SaveOutcome PlannerWindow::writePlan()
{
    const QString planFile = planFilePath();
    QStringList lines = listLines(m_list);
    if (SaveOutcome failed =
            saveOutcome(QStringLiteral("the planner"), planFile, writeListFile(planFile, lines)))
        return failed;
    // As the file now reads back (a line break in a line was written as a blank).
    m_diskLines = listFileLines(listFileBytes(lines));
    m_savedLines = std::move(lines);
    return {};
}

SaveOutcome PlannerWindow::saveWork()
{
    if (!changedOnDisk())
        return writePlan();
    const QString copy = planCopyFilePath(QDateTime::currentDateTime());
    const WriteResult copied = writeListFile(copy, listLines(m_list));
    const QString why = QStringLiteral("another program changed it since the planner read it");
    return saveOutcome(
        QStringLiteral("the planner"), planFilePath(),
        WriteResult::failed(WriteResult::Failure::System,
                            copied ? QStringLiteral("%1; the planner's entries went to %2 instead")
                                         .arg(why, QDir::toNativeSeparators(copy))
                                   : QStringLiteral("%1, and a copy at %2 failed too: %3")
                                         .arg(why, QDir::toNativeSeparators(copy), copied.reason)));
}

bool PlannerWindow::saveAskingFirst(QWidget *asker)
{
    if (changedOnDisk() && !askTwoWays(asker, saveOverChangesQuestion(),
                                       QStringLiteral("&Save over it"), QStringLiteral("&Cancel")))
        return false;
    return savedOrTold(asker, writePlan());
}

void PlannerWindow::save()
{
    if (!saveAskingFirst(this))
        return;
    // Held until the pointer moves on, as it rests over "Save" meanwhile.
    holdHint(planner::savedText(m_savedLines));
}

void PlannerWindow::takeFile(const QStringList &diskLines)
{
    m_diskLines = diskLines;
    QStringList lines = diskLines;
    planner::renumber(lines);
    const int current = m_list->currentRow();
    const int top = m_list->indexAt(QPoint(0, 0)).row();
    m_list->setUpdatesEnabled(false);
    m_list->clear();
    m_list->addItems(lines);
    // The same place in the list, as far as the new one reaches.
    const int last = int(lines.size()) - 1;
    if (current >= 0 && last >= 0)
        m_list->setCurrentRow(std::min(current, last));
    if (top >= 0 && last >= 0)
        m_list->scrollToItem(m_list->item(std::min(top, last)), QAbstractItemView::PositionAtTop);
    m_list->setUpdatesEnabled(true);
    m_savedLines = std::move(lines);
}

void PlannerWindow::planFileChanged()
{
    // A change while the question about the one before is open is looked at
    // once it is answered.
    if (m_askingAboutFile) {
        m_fileChangedAgain = true;
        return;
    }
    QStringList disk = readListFile(planFilePath());
    if (disk == m_diskLines)
        return; // this planner's own save, or a write of the same lines
    if (unsavedWork().isEmpty()) {
        takeFile(disk);
        holdHint(QStringLiteral("The plan file changed on disk; shown as it is now."));
        return;
    }
    m_askingAboutFile = true;
    const bool take = askTwoWays(this, changedOnDiskQuestion(), QStringLiteral("&Take the file's"),
                                 QStringLiteral("&Keep the planner's"));
    m_askingAboutFile = false;
    if (take) {
        takeFile(disk);
    } else {
        // The file's content is known now, and a save may replace it unasked;
        // the list stays, unsaved where it differs from the file.
        m_diskLines = disk;
        planner::renumber(disk);
        m_savedLines = std::move(disk);
    }
    if (std::exchange(m_fileChangedAgain, false))
        planFileChanged();
}

void PlannerWindow::selectEntry(const planner::Reminder &reminder)
{
    const std::optional<qsizetype> first = planner::findReminderEntry(listLines(m_list), reminder);
    if (!first)
        return;
    m_list->setCurrentRow(int(*first));
    m_list->scrollToItem(m_list->item(int(*first)), QAbstractItemView::PositionAtTop);
    m_list->setFocus();
}

void PlannerWindow::deleteEntry()
{
    QStringList lines = listLines(m_list);
    const QStringList before = lines;
    const std::optional<planner::Removal> removal =
        planner::deleteEntry(lines, m_deleteBox->text());
    if (!removal)
        return;
    refill(lines, removal->first, removal->count);
    // The numbers below have moved up: the same number again (a second
    // Return) would delete the next entry, so it has to be typed anew.
    m_deleteBox->clear();
    holdHint(planner::deletedText(before.at(removal->first), before.value(removal->first + 2)));
}

void PlannerWindow::entryAdded(const QString &date, const QString &name)
{
    // A date line that names no real date is kept as typed, and never reminded of.
    if (!planner::parseDateLine(date))
        holdHint(QStringLiteral("Not a date Venbrook can remind of: ") + date);
    else
        holdHint(planner::addedText(date, name));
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
