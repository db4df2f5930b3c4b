#pragma once
// The four boxes in which a quick-start window edits one field of every slot
// (the commands, or the names), and what the settings file held for them when
// they were last loaded or saved: so both windows load, save and tell typing
// that a close would drop in one way.

#include "quickstart/slot_store.h"
#include "shell/messages.h"

#include <QString>

#include <array>
#include <utility>

class QLineEdit;

namespace venbrook {

class SlotBoxes
{
public:
    // what names the field as a failed save tells it ("the quick-start commands").
    SlotBoxes(SlotField field, QString what) : m_field(field), m_what(std::move(what)) {}

    // Slot 1 to 4's box, which the window makes; set() gives it back.
    QLineEdit *set(int slot, QLineEdit *box) { return m_boxes.at(slot - 1) = box; }
    QLineEdit *box(int slot) const { return m_boxes.at(slot - 1); }

    // Shows the stored values in the boxes.
    void load();
    // "<what> you typed" while a box differs from what was last loaded or
    // saved; empty otherwise.
    QString unsavedWork() const;
    // Stores what the boxes hold, all four or none.
    SaveOutcome save();

private:
    SlotValues typed() const;

    SlotField m_field;
    QString m_what;
    std::array<QLineEdit *, kSlotCount> m_boxes{};
    SlotValues m_saved;
};

} // namespace venbrook
