#include "quickstart/quick_start_names_window.h"

#include "quickstart/quick_start_setup_window.h"
#include "quickstart/slot_store.h"
#include "settings/paths.h"
#include "shell/messages.h"
#include "shell/window_ops.h"
#include "shell/window_registry.h"

namespace venbrook {

Form5::Form5(WindowRegistry &registry)
    : Form(registry, FrameSpec{.widthTw = 4680,
                               .heightTw = 2400,
                               .title = QStringLiteral("Venbrook - Set Q.S. Names"),
                               .titleWidthTw = 4455,
                               .minimize = {kMinimize, 4080, 120, 255, 255},
                               .close = {kClose, 4320, 150, 255, 255}})
{
    setObjectName(QStringLiteral("Form5"));
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        const SlotRow &row = kSlotRows[slot - 1];
        ClickLabel *number =
            addFaceLabel(row.number, QString::number(slot), 120, row.topTw, 255, 255);
        m_names[slot - 1] = addTextBox(row.name, QString(), 480, row.topTw, 4095, 285);
        nameControl(m_names[slot - 1], QStringLiteral("Name %1").arg(slot), number);
    }
    ClickLabel *save = addButtonLabel(kSave, QStringLiteral("Save Names"), 1800, 2040, 1095, 255);
    m_skinField = addScratchField(kSkinField, 960, 2160, 255, 285);

    connect(save, &ClickLabel::clicked, this, &Form5::Label8_Click);
    connect(closeLabel(), &ClickLabel::clicked, this, &Form5::Label3_Click);
}

void Form5::formLoad()
{
    Dos322::SetOnTop(this);
    const SlotValues names = readSlots(SlotField::Name);
    for (int i = 0; i < kSlotCount; ++i)
        m_names[i]->setText(names[i]);
    m_savedNames = names;
    applySkin(m_skinField, QStringLiteral("/qsnames.bmp"));
}

SlotValues Form5::typedNames() const
{
    SlotValues names;
    for (int i = 0; i < kSlotCount; ++i)
        names[i] = m_names[i]->text();
    return names;
}

QString Form5::unsavedWork() const
{
    return hasUnsavedSlots(m_savedNames, typedNames())
               ? QStringLiteral("the quick-start names you typed")
               : QString();
}

SaveOutcome Form5::saveWork()
{
    const SlotValues names = typedNames();
    if (const WriteResult saved = writeSlots(SlotField::Name, names); !saved)
        return FailedSave{QStringLiteral("the quick-start names"), settingsFilePath(), saved};
    m_savedNames = names;
    return {};
}

void Form5::Label8_Click()
{
    if (const SaveOutcome failed = saveWork()) {
        // Stay open with the typed names, so that nothing is lost.
        tellSaveFailed(this, failed->what, failed->path, failed->result);
        return;
    }
    WindowRegistry &reg = registry();
    reg.unload<Form5>();
    reg.show<Form3>()->namesSaved();
}

void Form5::Label3_Click()
{
    if (!mayDropUnsaved())
        return;
    WindowRegistry &reg = registry();
    reg.unload<Form5>();
    reg.show<Form3>();
}

} // namespace venbrook
