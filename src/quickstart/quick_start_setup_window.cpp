#include "quickstart/quick_start_setup_window.h"

#include "quickstart/program_browser_window.h"
#include "quickstart/quick_start_names_window.h"
#include "quickstart/slot_store.h"
#include "settings/paths.h"
#include "shell/messages.h"
#include "shell/window_ops.h"
#include "shell/window_registry.h"

namespace venbrook {

namespace {

struct SlotRow
{
    const char *number;
    const char *command;
    const char *search;
    int top;
};

constexpr std::array<SlotRow, 4> kRows{{
    {"Label3", "Text1", "Label2", 480},
    {"Label4", "Text2", "Label7", 840},
    {"Label5", "Text3", "Label8", 1200},
    {"Label6", "Text4", "Label9", 1560},
}};

} // namespace

Form3::Form3(WindowRegistry &registry)
    : Form(registry, FrameSpec{4680,
                               2235,
                               QStringLiteral("Venbrook - Quick Start Setup"),
                               4455,
                               {"Label10", 4080, 120, 135, 255},
                               {"Label11", 4320, 150, 255, 255}})
{
    setObjectName(QStringLiteral("Form3"));
    for (int slot = 1; slot <= 4; ++slot) {
        const SlotRow &row = kRows[slot - 1];
        addFaceLabel(row.number, QString::number(slot), 120, row.top, 255, 255);
        m_commands[slot - 1] = addTextBox(row.command, QString(), 480, row.top, 3375, 285);
        ClickLabel *search =
            addFaceLabel(row.search, QStringLiteral("Search"), 3960, row.top, 615, 255);
        connect(search, &ClickLabel::clicked, this, [this, slot] { searchClick(slot); });
    }
    ClickLabel *setNames =
        addFaceLabel("Label12", QStringLiteral("Set Names"), 1080, 1920, 975, 255);
    ClickLabel *save = addFaceLabel("Label13", QStringLiteral("Save"), 2280, 1920, 975, 255);
    m_skinField = addScratchField("Text5", 360, 2040, 375, 285);

    for (int i = 0; i + 1 < 4; ++i)
        setTabOrder(m_commands[i], m_commands[i + 1]);
    m_commands[0]->setFocus();

    connect(closeLabel(), &ClickLabel::clicked, this, &Form3::Label11_Click);
    connect(setNames, &ClickLabel::clicked, this, &Form3::Label12_Click);
    connect(save, &ClickLabel::clicked, this, &Form3::Label13_Click);
}

void Form3::formLoad()
{
    Dos322::SetOnTop(this);
    const SlotValues commands = readSlots(SlotField::Command);
    for (int i = 0; i < 4; ++i)
        m_commands[i]->setText(commands[i]);
    applySkin(m_skinField, QStringLiteral("/quicksetup.bmp"));
}

void Form3::Label11_Click()
{
    WindowRegistry &reg = registry();
    reg.unload<Form3>();
    reg.showHome();
}

void Form3::searchClick(int slot)
{
    WindowRegistry &reg = registry();
    Form4 *browser = reg.show<Form4>();
    hide();
    // The browser has loaded and appeared before it learns its slot.
    browser->slotMarker()->setText(QString::number(slot));
}

void Form3::Label12_Click()
{
    hide();
    registry().show<Form5>();
}

void Form3::Label13_Click()
{
    SlotValues commands;
    for (int i = 0; i < 4; ++i)
        commands[i] = m_commands[i]->text();
    if (const WriteResult saved = writeSlots(SlotField::Command, commands); !saved)
        tellSaveFailed(this, QStringLiteral("the quick-start commands"), settingsFilePath(), saved);
}

} // namespace venbrook
