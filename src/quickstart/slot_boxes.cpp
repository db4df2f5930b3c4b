#include "quickstart/slot_boxes.h"

#include "settings/paths.h"

#include <QLineEdit>

namespace venbrook {

void SlotBoxes::load()
{
    m_saved = readSlots(m_field);
    for (int i = 0; i < kSlotCount; ++i)
        m_boxes[i]->setText(m_saved[i]);
}

SlotValues SlotBoxes::typed() const
{
    SlotValues values;
    for (int i = 0; i < kSlotCount; ++i)
        values[i] = m_boxes[i]->text();
    return values;
}

QString SlotBoxes::unsavedWork() const
{
    // Values read back as they were written (blanks at the ends are quoted),
    // so equal texts are stored texts.
    return typed() != m_saved ? m_what + QStringLiteral(" you typed") : QString();
}

SaveOutcome SlotBoxes::save()
{
    const SlotValues values = typed();
    if (SaveOutcome failed = saveOutcome(m_what, settingsFilePath(), writeSlots(m_field, values)))
        return failed;
    m_saved = values;
    return {};
}

} // namespace venbrook
