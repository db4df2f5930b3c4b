#pragma once
// When a planner entry is due, and what reminding of it says: plain functions
// over the plan file's lines and a moment the caller gives.
//
// An entry is due on the day its date line names, MM/DD/YY as the add-date
// window offers it (a one-digit month or day and a four-digit year are read
// too; a two-digit year is 20YY), and at the time that may follow the date,
// "09:30" (24-hour) or "9:30 AM"; without a time, at the start of the day's
// reminders. Times are read on the wall clock: a time that a daylight-saving
// change skips is due once the clock has passed it, and one it repeats is due
// the first time round (after that it has been announced).

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

namespace venbrook::planner {

// The day, and the minute when one was typed, that a date line names.
struct DueDate
{
    QDate date;
    std::optional<QTime> time;
};

// What a date line names, or nothing for a line that names no real date (the
// untouched "MM/DD/YY", "02/30/26", a time such as "25:00" or "13:00 PM").
std::optional<DueDate> parseDateLine(QStringView line);

// When the day's reminders start (entries without a time fall due then): the
// setting "HH:MM", or 09:00 when it is absent or no time.
QTime reminderStart(QStringView setting);

// One entry that can be reminded of.
struct Reminder
{
    QDate date;
    std::optional<QTime> time;
    QString dateLine;
    QString name;
    QString description;
    // Names the entry from one run to the next: a digest of its date line,
    // name and description, so an entry changed in any of them is a new one.
    QString key;

    QTime dueTime(QTime start) const { return time.value_or(start); }
};

// The entries of a plan file that name a real date, ordered by day and, within
// a day, as in the file.
using Schedule = QList<Reminder>;
Schedule scheduleFrom(const QStringList &lines);

// The entries of day, in the order they fall due (by time, then as in the file).
QList<Reminder> remindersOn(const Schedule &schedule, QDate day, QTime start);

// Today's entries (today being now's day) that are due at now and whose key
// is not among announced. Entries of earlier days are never due: a reminder
// missed while the program was not running counts on its own day only.
QList<Reminder> dueAt(const Schedule &schedule, const QDateTime &now, QTime start,
                      const QSet<QString> &announced);

// Today's first entry that is not yet past: due in now's minute or later.
std::optional<Reminder> nextToday(const Schedule &schedule, const QDateTime &now, QTime start);

// What names an entry to a person: its name, else its description, else "Planner entry".
QString entryTitle(const Reminder &reminder);

// The locale's short time format without seconds: "HH:mm", "h:mm AP".
QString minuteFormat(const QLocale &locale);

// The bar's resting line for today's next entry: "Today 14:30 Dentist".
QString nextEntryText(const Reminder &reminder, QTime start, const QLocale &locale);

// A notification's text: for one entry its name and its description; for
// several, how many and one line for each (the first ten, then how many more).
struct Notice
{
    QString summary;
    QString body;
};
Notice noticeFor(const QList<Reminder> &reminders, QTime start, const QLocale &locale);

// The keys announced on one day as settings values, each short enough to be
// read back whole, and back.
QStringList announcedValues(const QSet<QString> &keys);
QSet<QString> announcedKeys(const QStringList &values);

// The index of the date line of the entry in lines that reminder came from,
// or nothing when lines hold no such entry.
std::optional<qsizetype> findReminderEntry(const QStringList &lines, const Reminder &reminder);

} // namespace venbrook::planner
