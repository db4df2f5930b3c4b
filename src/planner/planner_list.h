#pragma once
// The planner list: dated notes as five-line entries of one flat list of lines.
//
//   date line         as typed
//   number line       "Delete #: N", N being the index of the entry's date line
//   name line         as typed
//   description line  as typed
//   separator line    "----------------"
//
// The number a user reads is the number that deletes that entry, and nothing
// else: number lines are rewritten whenever lines move (after a delete, after
// loading a file saved with stale numbers), and a delete removes lines only
// when the text names a real entry.

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace venbrook::planner {

inline constexpr QStringView kNumberPrefix = u"Delete #: ";
inline constexpr QStringView kSeparator = u"----------------";

// A date as the add-date window offers it: MM/DD/YY, eight characters.
QString dateText(QDate date);

// The most characters the add-date window's date box takes: a date and a
// time, "12/24/2026 12:30 p.m.".
inline constexpr int kDateChars = 21;

// "Delete #: " followed by the entry number.
QString numberLine(qsizetype entryNumber);

// The five lines of an entry whose date line goes at index entryNumber.
QStringList entryLines(qsizetype entryNumber, const QString &date, const QString &name,
                       const QString &description);

// Appends one entry and returns its number. Fields are taken as they are.
qsizetype addEntry(QStringList &lines, const QString &date, const QString &name,
                   const QString &description);

// "Delete #: " followed by one or more decimal digits and nothing else.
bool isNumberLine(QStringView line);

// The text of the delete box as an entry number: a whole decimal number of
// zero or more, blanks around it allowed. A sign, a fraction, an exponent,
// anything else or a number too large to be an index gives nothing.
std::optional<qsizetype> parseEntryNumber(QStringView text);

// The index of the date line of the entry that text names, or nothing when
// text names no entry: the number must be a whole N >= 0 and line N + 1 the
// number line "Delete #: N" of an entry.
std::optional<qsizetype> findEntry(const QStringList &lines, QStringView text);

struct Removal
{
    qsizetype first = 0; // index of the first line removed
    qsizetype count = 0; // lines removed: five, fewer where the list ends early
};

// Removes the entry that text names and renumbers the entries after it. All or
// nothing: when text names no entry the list is left as it is.
std::optional<Removal> deleteEntry(QStringList &lines, QStringView text);

// Rewrites every entry's number line to name its own date line (the line
// before it). Returns how many lines changed.
//
// A number line is recognised from the top down; the two lines after one (the
// entry's name and description, which are the user's own text) are never taken
// for number lines, so a name that reads like "Delete #: 12" is left alone.
// Lines that belong to no entry are skipped; a number line at index 0 has no
// date line and is left as it is.
qsizetype renumber(QStringList &lines);

// How many entries lines hold: its number lines, recognised as renumber() does.
qsizetype entryCount(const QStringList &lines);

// The index of each entry's date line (the line before its number line), in
// order, for the number lines renumber() recognises.
QList<qsizetype> entryDateLines(const QStringList &lines);

// What the planner's hint line says after a save of lines: "Saved 3 entries."
QString savedText(const QStringList &lines);

// What it says after the entry of date and name was deleted, or added: what
// changed, and that the file does not have it yet ("Deleted 12/13/26
// Dentist; unsaved until Save.").
QString deletedText(const QString &date, const QString &name);
QString addedText(const QString &date, const QString &name);

} // namespace venbrook::planner
