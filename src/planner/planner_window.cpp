#include "planner/planner_window.h"

#include "mainbar/main_bar_window.h"
#include "planner/add_date_window.h"
#include "planner/planner_list.h"
#include "settings/list_file.h"
#include "settings/list_widget_io.h"
#include "settings/paths.h"
#include "shell/messages.h"
#include "shell/window_ops.h"
#include "shell/window_registry.h"

#include <QListWidget>

namespace venbrook {

Form10::Form10(WindowRegistry &registry)
    : Form(registry, FrameSpec{4560, 2940, QStringLiteral("Venbrook - Planner"), 4335,
                               {"Label10", 3960, 120, 255, 255},
                               {"Label11", 4200, 150, 255, 255}})
{
    setObjectName(QStringLiteral("Form10"));
    m_skinField = addScratchField("Text1", 120, 120, 495, 285);

    m_list = new QListWidget(this);
    place(m_list, "List1", 120, 480, 4335, 1785);
    m_list->setSortingEnabled(false);
    // Entries are added at the end and the list can be long; one row height
    // for all spares measuring every line before the window can show.
    m_list->setUniformItemSizes(true);

    ClickLabel *add = addFaceLabel("Label2", QStringLiteral("Add"), 120, 2280, 855, 255);
    ClickLabel *save = addFaceLabel("Label3", QStringLiteral("Save"), 1080, 2280, 855, 255);
    ClickLabel *remove = addFaceLabel("Label4", QStringLiteral("Delete"), 3120, 2280, 855, 255);
    m_deleteBox = addTextBox("Text2", QStringLiteral("0"), 4080, 2280, 375, 285);
    m_deleteBox->setMaxLength(3);
    addHintLine("Label5", 120, 2640, 4335, 255);

    setHint(add, QStringLiteral("Add Item..."));
    setHint(save, QStringLiteral("Save the planner..."));
    setHint(remove,
            QStringLiteral("Enter the number next to the Date you wish to delete..."));

    connect(add, &ClickLabel::clicked, this, &Form10::Label2_Click);
    connect(save, &ClickLabel::clicked, this, &Form10::Label3_Click);
    connect(remove, &ClickLabel::clicked, this, &Form10::Label4_Click);
    connect(closeLabel(), &ClickLabel::clicked, this, &Form10::Label11_Click);
}

void Form10::formLoad()
{
    readSkinInto(m_skinField);
    const QString planFile = planFilePath();
    if (Dos322::FileExists(planFile)) {
        Dos322::LoadList(planFile, m_list);
        // A file saved with stale entry numbers shows numbers that delete what they name.
        QStringList lines = itemTexts();
        if (planner::renumber(lines) > 0)
            updateItemsFrom(0, lines);
    }
    Dos322::SetOnTop(this);
    applySkinFrom(m_skinField, QStringLiteral("/plan.bmp"));
}

QStringList Form10::itemTexts() const
{
    QStringList lines;
    lines.reserve(m_list->count());
    for (int i = 0; i < m_list->count(); ++i)
        lines.append(m_list->item(i)->text());
    return lines;
}

void Form10::updateItemsFrom(qsizetype from, const QStringList &lines)
{
    for (qsizetype i = from; i < lines.size(); ++i) {
        QListWidgetItem *item = m_list->item(int(i));
        if (item->text() != lines[i])
            item->setText(lines[i]);
    }
}

void Form10::Label2_Click()
{
    registry().show<Form11>();
}

void Form10::Label3_Click()
{
    if (!Dos322::SaveList(planFilePath(), m_list))
        tellSaveFailed(this, QStringLiteral("the planner"));
}

void Form10::Label4_Click()
{
    QStringList lines = itemTexts();
    const std::optional<planner::Removal> removal = planner::deleteEntry(lines, m_deleteBox->text());
    if (!removal)
        return;
    for (qsizetype k = 0; k < removal->count; ++k)
        delete m_list->takeItem(int(removal->first));
    updateItemsFrom(0, lines);
}

void Form10::Label11_Click()
{
    WindowRegistry &reg = registry();
    reg.unload<Form10>();
    Dos322::SetOnTop(reg.show<Form1>());
}

} // namespace venbrook
