#pragma once
// Planner reminders. Entries of the plan file, as it is on disk, fall due on
// the main bar's clock tick (reminders have no timer of their own) and are
// announced once: through the desktop's notifications, else the tray, else
// the bar's hint line. Which were announced is kept in the settings file, so
// a restart repeats none; what fell due while the program was not running or
// the computer slept is announced at the first tick after, on its own day
// only, several in one notification. The bar's resting hint shows today's
// next entry.

#include "planner/reminder_rules.h"
#include "settings/file_watch.h"
#include "settings/text_file.h"
#include "windowing/notifier.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <functional>

namespace venbrook {

class WindowRegistry;

class Reminders : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    static constexpr int kSnoozeSecs = 10 * 60;
    // The notification's actions.
    static constexpr QStringView kOpenAction = u"open";
    static constexpr QStringView kSnoozeAction = u"snooze";

    // A child of registry, through which the bar and its menu find it; clock
    // gives the time now (the system's when empty).
    explicit Reminders(WindowRegistry &registry, Clock clock = {});
    static Reminders *of(const WindowRegistry &registry);

    // The clock ticked: announces what fell due since the tick before.
    void tick();

    bool enabled() const { return m_enabled; }
    // Turns reminders on or off and stores the choice. Turned on, they start
    // from now: what fell due meanwhile is not announced.
    WriteResult setEnabled(bool on);

    // Today's next entry for the bar's resting hint line, or empty.
    QString nextEntryText() const { return m_nextText; }

    // What the notification's actions do to what token announced.
    void openPlanner(quint64 token);
    void snooze(quint64 token);

signals:
    void nextEntryChanged(const QString &text);
    // token announced notice; via says where it went.
    void announced(quint64 token, const QString &summary, venbrook::Notifier::Via via);

private:
    void planChanged();
    void readSettings();
    // Announces what is due at now: entries of the schedule and snoozes.
    void announceDue(const QDateTime &now);
    void announce(const QList<planner::Reminder> &due);
    // Takes reminders as announced today and stores that.
    void remember(const QList<planner::Reminder> &reminders);
    void startDay(QDate day);
    void updateNext(const QDateTime &now);
    void delivered(quint64 token, Notifier::Via via);
    void actionInvoked(quint64 token, const QString &key);

    WindowRegistry &m_registry;
    Clock m_clock;
    FileWatch m_planWatch;
    planner::Schedule m_schedule;
    bool m_enabled = true;
    QTime m_start;
    // The day announced holds keys for, and how many settings values held them.
    QDate m_day;
    QSet<QString> m_announced;
    qsizetype m_storedValues = 0;
    struct Snooze
    {
        QDateTime at;
        QList<planner::Reminder> reminders;
    };
    QList<Snooze> m_snoozes;
    // What each of the latest announcements held, for its actions.
    QHash<quint64, QList<planner::Reminder>> m_shown;
    quint64 m_nextToken = 1;
    Notifier m_notifier;
    QString m_nextText;
    QString m_nextKey; // the entry m_nextText names, and its time
};

} // namespace venbrook
