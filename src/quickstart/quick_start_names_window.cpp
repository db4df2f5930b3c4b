#include "quickstart/quick_start_names_window.h"

#include "quickstart/quick_start_setup_window.h"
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
    const char *name;
    int top;
};

constexpr std::array<SlotRow, 4> kRows{{
    {"Label4", "Text1", 600},
    {"Label7", "Text2", 960},
    {"Label5", "Text3", 1320},
    {"Label6", "Text4", 1680},
}};

} // namespace

Form5::Form5(WindowRegistry &registry)
    : Form(registry, FrameSpec{4680,
                               2400,
                               QStringLiteral("Venbrook - Set Q.S. Names"),
                               4455,
                               {"Label2", 4080, 120, 255, 255},
                               {"Label3", 4320, 150, 255, 255}})
{
    setObjectName(QStringLiteral("Form5"));
    for (int slot = 1; slot <= 4; ++slot) {
        const SlotRow &row = kRows[slot - 1];
        addFaceLabel(row.number, QString::number(slot), 120, row.top, 255, 255);
        m_names[slot - 1] = addTextBox(row.name, QString(), 480, row.top, 4095, 285);
    }
    ClickLabel *save = addFaceLabel("Label8", QStringLiteral("Save Names"), 1800, 2040, 1095, 255);
    m_skinField = addScratchField("Text5", 960, 2160, 255, 285);

    // Upwards from slot 4.
    for (int i = 3; i > 0; --i)
        setTabOrder(m_names[i], m_names[i - 1]);
    m_names[3]->setFocus();

    connect(save, &ClickLabel::clicked, this, &Form5::Label8_Click);
    connect(closeLabel(), &ClickLabel::clicked, this, &Form5::Label3_Click);
}

void Form5::formLoad()
{
    Dos322::SetOnTop(this);
    const SlotValues names = readSlots(SlotField::Name);
    for (int i = 0; i < 4; ++i)
        m_names[i]->setText(names[i]);
    applySkin(m_skinField, QStringLiteral("/qsnames.bmp"));
}

void Form5::Label8_Click()
{
    SlotValues names;
    for (int i = 0; i < 4; ++i)
        names[i] = m_names[i]->text();
    if (const WriteResult saved = writeSlots(SlotField::Name, names); !saved) {
        // Stay open with the typed names, so that nothing is lost.
        tellSaveFailed(this, QStringLiteral("the quick-start names"), settingsFilePath(), saved);
        return;
    }
    WindowRegistry &reg = registry();
    reg.unload<Form5>();
    reg.show<Form3>();
}

void Form5::Label3_Click()
{
    WindowRegistry &reg = registry();
    reg.unload<Form5>();
    reg.show<Form3>();
}

} // namespace venbrook
