/*
 * Turns a plan file's lines into dated reminders, then decides which are due, which comes next and
 * what a notification says. scheduleFrom builds a Schedule sorted by day, and remindersOn's binary
 * search depends on that order. dueAt and nextToday then walk one day's entries in due order. Each
 * entry carries a short digest key, and announcedValues and announcedKeys pack a set of such keys
 * into settings values and back.
 */
#include "planner/reminder_rules.h"

#include "planner/planner_list.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>

namespace venbrook::planner {

namespace {

// Keys per settings value: 80 keys of eight characters and their blanks stay
// below the longest value a settings read gives back whole.
constexpr qsizetype kKeysPerValue = 80;
constexpr qsizetype kNoticeLines = 10;

const QRegularExpression &dateLinePattern()
{
    // Groups 1 to 3 are month, day and year, and 4 and 5 are the optional hour and minute. Group 6
    // is the optional A or P of an AM/PM suffix, with or without dots, so "3/7/2026 9:05 p.m."
    // matches whole and any extra text on the line fails.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([0-9]{1,2})/([0-9]{1,2})/([0-9]{2}|[0-9]{4})(?:\s+([0-9]{1,2}):([0-9]{2})(?:\s*([AaPp])\.?[Mm]\.?)?)?$)"));
    return pattern;
}

// The hour a 12-hour clock reading names, or -1 when there is none.
int hourOf12(int hour, QChar half)
{
    if (hour < 1 || hour > 12)
        return -1;
    const bool pm = half.toLower() == u'p';
    // 12 AM gives 0, 12 PM gives 12 and 9 PM gives 21, while any letter but p or P counts as
    // morning.
    return hour % 12 + (pm ? 12 : 0);
}

QString keyOf(const QString &dateLine, const QString &name, const QString &description)
{
    // The three texts are hashed with a newline between them. The first four bytes of the SHA-1
    // digest become eight hex characters, the key length kKeysPerValue counts on.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(dateLine.toUtf8());
    hash.addData(QByteArrayView("\n", 1));
    hash.addData(name.toUtf8());
    hash.addData(QByteArrayView("\n", 1));
    hash.addData(description.toUtf8());
    return QString::fromLatin1(hash.result().first(4).toHex());
}

QString lineAt(const QStringList &lines, qsizetype i)
{
    // A name or description line past the end of a short file reads as empty.
    return i < lines.size() ? lines[i] : QString();
}

} // namespace

std::optional<DueDate> parseDateLine(QStringView line)
{
    const QRegularExpressionMatch m = dateLinePattern().match(line.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.capturedView(3).toInt();
    if (m.capturedView(3).size() == 2)
        year += 2000;
    const QDate date(year, m.capturedView(1).toInt(), m.capturedView(2).toInt());
    if (!date.isValid())
        return std::nullopt;
    if (!m.hasCaptured(4))
        return DueDate{date, std::nullopt};
    int hour = m.capturedView(4).toInt();
    const int minute = m.capturedView(5).toInt();
    if (m.hasCaptured(6))
        hour = hourOf12(hour, m.capturedView(6).front());
    const QTime time(hour, minute);
    // QDate has already turned away days such as 02/30. Here a 12-hour reading outside 1 to 12
    // gives -1 and is caught, and 24-hour readings such as 25:00 fail QTime's own check.
    if (hour < 0 || !time.isValid())
        return std::nullopt;
    return DueDate{date, time};
}

QTime reminderStart(QStringView setting)
{
    const QTime time = QTime::fromString(setting.trimmed().toString(), QStringLiteral("H:mm"));
    // Any setting that does not read as H:mm falls back to 09:00.
    return time.isValid() ? time : QTime(9, 0);
}

Schedule scheduleFrom(const QStringList &lines)
{
    Schedule schedule;
    // entryDateLines gives the index of each entry's date line; the name sits two lines below it
    // and the description three below. Lines that name no real date are skipped.
    for (const qsizetype first : entryDateLines(lines)) {
        const std::optional<DueDate> due = parseDateLine(lines[first]);
        if (!due)
            continue;
        Reminder r{
            due->date, due->time, lines[first], lineAt(lines, first + 2), lineAt(lines, first + 3),
            QString()};
        r.key = keyOf(r.dateLine, r.name, r.description);
        schedule.append(std::move(r));
    }
    // The sort is stable and compares days only, so entries within a day keep file order, which
    // remindersOn's ties rely on.
    std::stable_sort(schedule.begin(), schedule.end(),
                     [](const Reminder &a, const Reminder &b) { return a.date < b.date; });
    return schedule;
}

QList<Reminder> remindersOn(const Schedule &schedule, QDate day, QTime start)
{
    // This binary search for the day's run of entries is only valid because the schedule is sorted
    // by date.
    const auto from = std::lower_bound(schedule.cbegin(), schedule.cend(), day,
                                       [](const Reminder &r, QDate d) { return r.date < d; });
    const auto to = std::upper_bound(from, schedule.cend(), day,
                                     [](QDate d, const Reminder &r) { return d < r.date; });
    QList<Reminder> out(from, to);
    // Untimed entries sort at start, and ties keep file order, so two 14:00 entries stay as
    // written.
    std::stable_sort(out.begin(), out.end(), [start](const Reminder &a, const Reminder &b) {
        return a.dueTime(start) < b.dueTime(start);
    });
    return out;
}

QList<Reminder> dueAt(const Schedule &schedule, const QDateTime &now, QTime start,
                      const QSet<QString> &announced)
{
    QList<Reminder> due;
    const QTime time = now.time();
    for (Reminder &r : remindersOn(schedule, now.date(), start)) {
        // The list is in due order, so the first entry later than now ends the scan. Announced
        // entries are passed over but do not end it.
        if (r.dueTime(start) > time)
            break;
        if (!announced.contains(r.key))
            due.append(std::move(r));
    }
    return due;
}

std::optional<Reminder> nextToday(const Schedule &schedule, const QDateTime &now, QTime start)
{
    // Seconds are dropped, so an entry due at 14:30 still counts as next at 14:30:45.
    const QTime minute(now.time().hour(), now.time().minute());
    for (Reminder &r : remindersOn(schedule, now.date(), start)) {
        if (r.dueTime(start) >= minute)
            return std::move(r);
    }
    return std::nullopt;
}

QString entryTitle(const Reminder &reminder)
{
    if (!reminder.name.trimmed().isEmpty())
        return reminder.name;
    if (!reminder.description.trimmed().isEmpty())
        return reminder.description;
    return QStringLiteral("Planner entry");
}

QString minuteFormat(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    // Seconds and their separator, fractions and the zone go; quoted text stays.
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\'')
            quoted = !quoted;
        // Outside quotes, a seconds, fraction or zone letter is dropped with the colons or dots
        // just before it, and for the zone also the blanks. So "h:mm:ss AP t" becomes "h:mm AP",
        // and quote marks themselves are kept.
        if (!quoted && (c == u's' || c == u'z' || c == u't')) {
            while (!out.isEmpty() && (out.back() == u':' || out.back() == u'.' ||
                                      (c == u't' && out.back().isSpace())))
                out.chop(1);
            continue;
        }
        out += c;
    }
    return out.trimmed();
}

QString nextEntryText(const Reminder &reminder, QTime start, const QLocale &locale)
{
    return QStringLiteral("Today %1 %2")
        .arg(locale.toString(reminder.dueTime(start), minuteFormat(locale)), entryTitle(reminder));
}

Notice noticeFor(const QList<Reminder> &reminders, QTime start, const QLocale &locale)
{
    if (reminders.isEmpty())
        return {};
    if (reminders.size() == 1) {
        const Reminder &r = reminders.front();
        const bool named = !r.name.trimmed().isEmpty();
        // The description becomes the body only under a name, because an unnamed entry already
        // shows it as the title.
        return {entryTitle(r), named ? r.description : QString()};
    }
    Notice notice{QStringLiteral("%1 planner entries today").arg(reminders.size()), QString()};
    const QString format = minuteFormat(locale);
    QStringList lines;
    // For twelve entries the summary is "12 planner entries today", followed by ten time-and-title
    // lines, then "and 2 more".
    for (const Reminder &r : reminders.first(std::min(reminders.size(), kNoticeLines)))
        lines.append(locale.toString(r.dueTime(start), format) + u' ' + entryTitle(r));
    if (reminders.size() > kNoticeLines)
        lines.append(QStringLiteral("and %1 more").arg(reminders.size() - kNoticeLines));
    notice.body = lines.join(u'\n');
    return notice;
}

QStringList announcedValues(const QSet<QString> &keys)
{
    // Sorting makes the same set always give the same values; 170 keys give three values of 80, 80
    // and 10 keys.
    QStringList sorted(keys.cbegin(), keys.cend());
    sorted.sort();
    QStringList values;
    for (qsizetype i = 0; i < sorted.size(); i += kKeysPerValue)
        values.append(sorted.mid(i, kKeysPerValue).join(u' '));
    return values;
}

QSet<QString> announcedKeys(const QStringList &values)
{
    QSet<QString> keys;
    for (const QString &value : values) {
        for (const QString &key : value.split(u' ', Qt::SkipEmptyParts))
            keys.insert(key);
    }
    return keys;
}

std::optional<qsizetype> findReminderEntry(const QStringList &lines, const Reminder &reminder)
{
    for (const qsizetype first : entryDateLines(lines)) {
        // The first entry matching all three texts is returned, so of two identical entries only
        // the upper one is found.
        if (lines[first] == reminder.dateLine && lineAt(lines, first + 2) == reminder.name &&
            lineAt(lines, first + 3) == reminder.description)
            return first;
    }
    return std::nullopt;
}

} // namespace venbrook::planner
