#include "planner/add_date_window.h"

#include "lists/list_box_file.h"
#include "planner/planner_list.h"
#include "planner/planner_window.h"
#include "shell/window_registry.h"
#include "windowing/keep_above.h"

#include <QEvent>
#include <QListWidget>
#include <QTimer>

#include <limits>

namespace venbrook {

namespace {

QDate &todayForTesting()
{
    static QDate date;
    return date;
}

QDate today()
{
    return todayForTesting().isValid() ? todayForTesting() : QDate::currentDate();
}

} // namespace

void AddDateWindow::setTodayForTesting(QDate date)
{
    todayForTesting() = date;
}

AddDateWindow::AddDateWindow(WindowRegistry &registry)
    : FramedWindow(registry, FrameSpec{.widthTw = 4575,
                                       .heightTw = 2010,
                                       .title = QStringLiteral("Venbrook - Planner - Add Date"),
                                       .titleWidthTw = 4335,
                                       .minimizeName = kMinimize,
                                       .closeName = kClose})
{
    setObjectName(QStringLiteral("Form11"));
    ClickLabel *dateCaption =
        addFaceLabel(kDateCaption, QStringLiteral("Date:"), 120, 480, 735, 255);
    // Today's date, selected once the window is active: a date of today is
    // added as it is, any other replaces it as it is typed.
    m_date = addTextBox(kDate, planner::dateText(today()), 960, 480, 1095, 285);
    // Room for a time after the date: "12/24/26 9:30 AM".
    m_date->setMaxLength(kDateLength);
    m_date->installEventFilter(this);
    ClickLabel *nameCaption =
        addFaceLabel(kNameCaption, QStringLiteral("Name:"), 2160, 480, 735, 255);
    m_name = addTextBox(kName, QString(), 3000, 480, 1455, 285);
    ClickLabel *descriptionCaption =
        addFaceLabel(kDescriptionCaption, QStringLiteral("Description:"), 120, 840, 1095, 255);
    m_number = addHiddenLabel(kNumber, QLatin1StringView(kNumber), 2520, 960, 855, 135);
    m_description = addTextBox(kDescription, QString(), 120, 1200, 4335, 285);
    m_skinField = addScratchField(kSkinField, 480, 1560, 375, 285);
    ClickLabel *add = addButtonLabel(kAdd, QStringLiteral("Add"), 1800, 1680, 735, 255);
    nameControl(m_date, QStringLiteral("Date"), dateCaption);
    // What a reminder can come from, said where the box has no room for it.
    const QString dateForm = QStringLiteral("MM/DD/YY, then a time if you like: 09:30 or 9:30 AM");
    m_date->setToolTip(dateForm);
    m_date->setAccessibleDescription(dateForm);
    nameControl(m_name, QStringLiteral("Name"), nameCaption);
    nameControl(m_description, QStringLiteral("Description"), descriptionCaption);

    // Name and description have no limit of their own (a line edit's default is 32767).
    m_name->setMaxLength(std::numeric_limits<int>::max());
    m_description->setMaxLength(std::numeric_limits<int>::max());

    m_date->setFocus();

    connect(add, &ClickLabel::clicked, this, &AddDateWindow::add);
    // Return in the last box adds, as "Add" does.
    connect(m_description, &QLineEdit::returnPressed, this, &AddDateWindow::add);
    connect(closeLabel(), &ClickLabel::clicked, this, &AddDateWindow::closeWindow);
}

void AddDateWindow::load()
{
    readSkinInto(m_skinField);
    // While this window is open it floats above the planner, not the other way round.
    if (PlannerWindow *planner = registry().find<PlannerWindow>())
        stopKeepingAbove(planner);
    keepAbove(this);
    applySkinFrom(m_skinField, QStringLiteral("/planadd.bmp"));
}

void AddDateWindow::add()
{
    WindowRegistry &reg = registry();
    // A planner closed meanwhile comes back hidden, with a fresh list from the plan file.
    PlannerWindow *planner = reg.get<PlannerWindow>();
    QListWidget *list = planner->list();
    QStringList lines = listLines(list);
    const qsizetype number =
        planner::addEntry(lines, m_date->text(), m_name->text(), m_description->text());
    m_number->setText(QString::number(number));
    list->addItems(lines.sliced(number));
    planner->entryAdded(m_date->text(), m_name->text());

    stopKeepingAbove(this);
    keepAbove(planner);
    reg.unload<AddDateWindow>();

    // A planner that came back hidden is shown when nothing else is on screen:
    // the program never keeps running with no window the user can see.
    if (!planner->isVisible() && !reg.anyReachable())
        reg.show<PlannerWindow>();
}

bool AddDateWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_date && !m_dateOffered) {
        // Selected after the window and its box have been announced: a
        // screen reader reads a selection made sooner ("12/13/26 selected")
        // before the window it is in. A key typed first selects it at once,
        // so that the key replaces the date instead of being refused.
        if (event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, this, &AddDateWindow::offerDate);
        else if (event->type() == QEvent::KeyPress)
            offerDate();
    }
    return FramedWindow::eventFilter(watched, event);
}

void AddDateWindow::offerDate()
{
    if (m_dateOffered)
        return;
    m_dateOffered = true;
    if (!m_date->isModified())
        m_date->selectAll();
}

void AddDateWindow::closeWindow()
{
    registry().unload<AddDateWindow>();
}

} // namespace venbrook
