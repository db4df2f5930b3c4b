/*
 * Drives planner reminders from the bar's clock tick. Each tick, and each change to the plan file,
 * works out which schedule entries are due, records their keys as announced for the day in the
 * settings file, and hands them to the notifier under a fresh token. m_shown maps each token to
 * what it announced, so the notification's open and snooze actions, answered later through
 * actionInvoked, can find those entries again. Snoozes wait in m_snoozes until a tick passes their
 * time. updateNext recomputes today's next entry after each tick and plan change, and emits its
 * text only when it changes.
 */
#include "mainbar/reminders.h"

#include "mainbar/main_bar.h"
#include "planner/planner_window.h"
#include "settings/ini.h"
#include "settings/list_file.h"
#include "settings/paths.h"
#include "settings/setting_keys.h"
#include "shell/window_registry.h"

#include <QLocale>

#include <cstdio>

namespace venbrook {

namespace {

// The most settings values the announced keys take: 80 keys each.
constexpr int kMaxAnnouncedValues = 64;
// Announcements whose actions are still answered.
constexpr qsizetype kShownKept = 64;

// Only these four words, in any case and with surrounding blanks ignored, turn reminders off; an
// empty or unknown value leaves them on, so " No " is off but "disabled" is on.
bool turnedOff(const QString &setting)
{
    static const QStringList off{QStringLiteral("off"), QStringLiteral("0"), QStringLiteral("no"),
                                 QStringLiteral("false")};
    return off.contains(setting.trimmed(), Qt::CaseInsensitive);
}

} // namespace

Reminders::Reminders(WindowRegistry &registry, Clock clock)
    : QObject(&registry), m_registry(registry),
      m_clock(clock ? std::move(clock) : Clock(&QDateTime::currentDateTime)),
      m_planWatch(planFilePath()), m_notifier(registry.minimizer())
{
    readSettings();
    // The schedule is read once here; later edits arrive only through the file watch's changed
    // signal.
    m_schedule = planner::scheduleFrom(readListFile(planFilePath()));
    connect(&m_planWatch, &FileWatch::changed, this, &Reminders::planChanged);
    connect(&m_notifier, &Notifier::delivered, this, &Reminders::delivered);
    connect(&m_notifier, &Notifier::actionInvoked, this, &Reminders::actionInvoked);
}

Reminders *Reminders::of(const WindowRegistry &registry)
{
    // Found as the registry's direct child of this type, the parent the constructor gives it; null
    // when none was created.
    return registry.findChild<Reminders *>(QString(), Qt::FindDirectChildrenOnly);
}

void Reminders::readSettings()
{
    // Values come back in the order of names: index 0 is the switch, 1 the start time, 2 the day,
    // then the announced-key slots, which mid(3) takes.
    QStringList names{keys::reminders, keys::reminderStart, keys::remindedDay};
    for (int n = 1; n <= kMaxAnnouncedValues; ++n)
        names.append(keys::reminded(n));
    const QStringList values = readIniValues(keys::sectionOption, names, settingsFilePath());
    m_enabled = !turnedOff(values[0]);
    m_start = planner::reminderStart(values[1]);
    m_day = QDate::fromString(values[2], Qt::ISODate);
    const QStringList announced = values.mid(3);
    m_announced = planner::announcedKeys(announced);
    // The count ends one past the last non-empty slot, so gaps count: with slots 1 and 3 filled it
    // is 3, and remember later blanks any of them it no longer fills.
    m_storedValues = 0;
    for (qsizetype i = 0; i < announced.size(); ++i) {
        if (!announced[i].isEmpty())
            m_storedValues = i + 1;
    }
}

void Reminders::tick()
{
    const QDateTime now = m_clock();
    announceDue(now);
    updateNext(now);
}

void Reminders::planChanged()
{
    const QDateTime now = m_clock();
    // What the file as it was held due by now goes out before it is replaced.
    announceDue(now);
    m_schedule = planner::scheduleFrom(readListFile(planFilePath()));
    // An entry that comes in already past its time never fell due while the
    // program ran (one just added for earlier today): it is not announced late.
    if (m_enabled)
        remember(planner::dueAt(m_schedule, now, m_start, m_announced));
    updateNext(now);
}

WriteResult Reminders::setEnabled(bool on)
{
    // The choice is written before anything changes, and its result is returned even when on
    // matches the current state, so a repeated choice still reports whether storing worked.
    const WriteResult stored =
        writeIniValue(keys::sectionOption, keys::reminders,
                      on ? QStringLiteral("on") : QStringLiteral("off"), settingsFilePath());
    if (on == m_enabled)
        return stored;
    m_enabled = on;
    const QDateTime now = m_clock();
    if (on) {
        startDay(now.date());
        // startDay clears the keys if the date moved on; what is due by now then goes to remember
        // only, never to announce.
        remember(planner::dueAt(m_schedule, now, m_start, m_announced));
    } else {
        // Pending snoozes are dropped, because announceDue checks m_enabled only for schedule
        // entries and would otherwise still send them.
        m_snoozes.clear();
    }
    return stored;
}

void Reminders::startDay(QDate day)
{
    // On the same day the keys stay. A new date, such as the first tick after midnight, empties
    // the set, so yesterday's keys never block today's entries.
    if (day == m_day)
        return;
    m_day = day;
    m_announced.clear();
}

void Reminders::announceDue(const QDateTime &now)
{
    startDay(now.date());
    QList<planner::Reminder> due;
    if (m_enabled) {
        due = planner::dueAt(m_schedule, now, m_start, m_announced);
        remember(due);
    }
    // Snoozes whose time has come join the schedule's due entries in one notification, and later
    // ones stay. erase's returned iterator keeps the loop valid.
    for (auto snooze = m_snoozes.begin(); snooze != m_snoozes.end();) {
        if (snooze->at > now) {
            ++snooze;
            continue;
        }
        due += snooze->reminders;
        snooze = m_snoozes.erase(snooze);
    }
    if (!due.isEmpty())
        announce(due);
}

void Reminders::remember(const QList<planner::Reminder> &reminders)
{
    // With nothing new, no settings write happens.
    if (reminders.isEmpty())
        return;
    for (const planner::Reminder &r : reminders)
        m_announced.insert(r.key);
    QStringList values = planner::announcedValues(m_announced);
    // At most kMaxAnnouncedValues values are stored; keys past that are kept in memory for this
    // run only.
    values = values.first(std::min<qsizetype>(values.size(), kMaxAnnouncedValues));
    IniKeyValues stored{{keys::remindedDay, m_day.toString(Qt::ISODate)}};
    // Writes as many slots as were stored before when that is more, padding with blanks, so no old
    // key survives in the file: 5 stored before and 3 now writes 3 values and 2 empties.
    const qsizetype count = std::max(values.size(), m_storedValues);
    for (qsizetype i = 0; i < count; ++i)
        stored.append({keys::reminded(int(i) + 1), i < values.size() ? values[i] : QString()});
    const QString path = settingsFilePath();
    if (const WriteResult written = writeIniValues(keys::sectionOption, stored, path); !written) {
        // Said, not asked: the reminder itself still goes out.
        std::fprintf(stderr, "venbrook: which reminders were announced was not saved: %s\n",
                     qPrintable(written.reason));
        return;
    }
    // Only a successful write updates the count; after a failure the old count makes the next
    // write blank the same slots again.
    m_storedValues = values.size();
}

void Reminders::announce(const QList<planner::Reminder> &due)
{
    // Tokens start at 1 and only grow. Removing token minus kShownKept keeps the latest 64
    // announcements, so actions on older notifications find an empty list and do nothing.
    const quint64 token = m_nextToken++;
    m_shown.insert(token, due);
    m_shown.remove(token - kShownKept);
    const planner::Notice notice = planner::noticeFor(due, m_start, QLocale::system());
    m_notifier.notify(token, notice.summary, notice.body,
                      {{kOpenAction.toString(), QStringLiteral("Open planner")},
                       {kSnoozeAction.toString(), QStringLiteral("Snooze 10 minutes")}});
}

void Reminders::delivered(quint64 token, Notifier::Via via)
{
    const QList<planner::Reminder> shown = m_shown.value(token);
    const QString summary = planner::noticeFor(shown, m_start, QLocale::system()).summary;
    // With no service and no tray, the bar says it until the pointer moves on.
    if (via == Notifier::Via::Nowhere) {
        if (MainBar *bar = m_registry.find<MainBar>())
            bar->showReminder(QStringLiteral("Reminder: ") + summary);
    }
    // Emitted for every delivery, whichever way it went.
    emit announced(token, summary, via);
}

void Reminders::actionInvoked(quint64 token, const QString &key)
{
    // Any other action key is ignored.
    if (key == kOpenAction)
        openPlanner(token);
    else if (key == kSnoozeAction)
        snooze(token);
}

void Reminders::openPlanner(quint64 token)
{
    const QList<planner::Reminder> shown = m_shown.value(token);
    if (shown.isEmpty())
        return;
    PlannerWindow *planner = m_registry.show<PlannerWindow>();
    planner->activateWindow();
    // Of several entries announced together, the first is the one selected.
    planner->selectEntry(shown.front());
}

void Reminders::snooze(quint64 token)
{
    const QList<planner::Reminder> shown = m_shown.value(token);
    // The snooze counts from when it is chosen and carries every reminder that notification held;
    // announceDue sends them again once a tick reaches that time.
    if (!shown.isEmpty())
        m_snoozes.append({m_clock().addSecs(kSnoozeSecs), shown});
}

void Reminders::updateNext(const QDateTime &now)
{
    const std::optional<planner::Reminder> next = planner::nextToday(m_schedule, now, m_start);
    // Written out only when another entry is next, not at every tick.
    const QString nextKey = next ? next->key + next->dueTime(m_start).toString() : QString();
    // The key pairs the entry with its due time, so a moved time counts as a change even for the
    // same entry.
    if (nextKey == m_nextKey)
        return;
    m_nextKey = nextKey;
    QString text = next ? planner::nextEntryText(*next, m_start, QLocale::system()) : QString();
    // A new entry whose text reads the same as before emits nothing.
    if (text == m_nextText)
        return;
    m_nextText = std::move(text);
    emit nextEntryChanged(m_nextText);
}

} // namespace venbrook
