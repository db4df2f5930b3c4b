// When a planner entry is due, the bar's line for today's next entry, and
// what a notification says, at fixed clocks in a zone with daylight saving.

#include "planner/planner_list.h"
#include "planner/reminder_rules.h"
#include "support/test_support.h"

#include <QTest>

#include <ctime>

using namespace venbrook::planner;

namespace {

// The British locale is expected to give 24-hour times such as "09:00", and the American one
// 12-hour times such as "2:30 PM" (see nextEntryLine_data).
const QLocale british(QLocale::English, QLocale::UnitedKingdom);
const QLocale american(QLocale::English, QLocale::UnitedStates);

// A plan file's lines: one entry per date line, named N1, N2, ... and
// described D1, D2, ...
QStringList plan(const QStringList &dateLines)
{
    QStringList lines;
    for (qsizetype i = 0; i < dateLines.size(); ++i)
        addEntry(lines, dateLines[i], QStringLiteral("N%1").arg(i + 1),
                 QStringLiteral("D%1").arg(i + 1));
    return lines;
}

// A moment: "2026-03-29T00:59:59Z" is an instant, shown on the local clock;
// "2026-12-24 09:30:00" is read on the local clock.
QDateTime at(const QString &text)
{
    // A trailing Z names an instant that is then shown on the local clock. The daylight-saving
    // rows need this: "2026-10-25T00:30:00Z" and "01:30:00Z" are both 02:30 in Berlin, once before
    // the clocks go back and once after, which a local-clock string could not tell apart.
    if (text.endsWith(u'Z'))
        return QDateTime::fromString(text, Qt::ISODate).toLocalTime();
    // Without a Z the text is read on the local clock. A string that does not fit the format gives
    // an invalid QDateTime, which dueAt rejects with QVERIFY before comparing.
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Names keep the reminders' order, so comparing them with the expected list also checks the order
// in which dueAt returns entries.
QStringList names(const QList<Reminder> &reminders)
{
    QStringList out;
    for (const Reminder &r : reminders)
        out.append(r.name);
    return out;
}

} // namespace

// Each slot checks one rule through the public planner functions. Every moment is read on the
// local zone that initTestCase sets, so that slot must run first.
class TestReminderRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void parseDateLine_data();
    void parseDateLine();
    void reminderStartSetting();
    void dueAt_data();
    void dueAt();
    void keysOutliveRenumbering();
    void nextEntryLine_data();
    void nextEntryLine();
    void notices();
    void announcedKeysFitSettingsValues();
    void findsTheEntryWhereItMoved();
};

// QtTest runs initTestCase before every other slot, so the zone is fixed before any local time is
// computed.
void TestReminderRules::initTestCase()
{
    // Every moment below is read on Berlin's clock, which changes in March and October.
#ifdef Q_OS_WIN
    // Windows' C runtime knows no zone by name: with TZ unset it follows the
    // system's zone. Wine takes that from the TZ it was started with, which
    // the test's environment sets to Berlin; on Windows it is the machine's.
    qunsetenv("TZ");
    // _tzset makes the C runtime read the environment again after TZ is removed, so later
    // local-time conversions follow the system zone.
    _tzset();
    // Berlin is UTC+1 (3600 s) at noon on January 15th and UTC+2 (7200 s) at noon on July 15th.
    // Both offsets must match, because a zone without summer time or with other offsets would fail
    // one of the two checks.
    const bool berlin = QDateTime(QDate(2026, 1, 15), QTime(12, 0)).offsetFromUtc() == 3600 &&
                        QDateTime(QDate(2026, 7, 15), QTime(12, 0)).offsetFromUtc() == 7200;
    // On real Windows with another system zone the whole class is skipped rather than failed.
    // Under Wine the environment supplies Berlin, so the checks below still apply.
    if (!berlin && !venbrook::test::runningUnderWine())
        QSKIP("On Windows the clock is the system's time zone, and this one is not Berlin's");
#else
    // TZ must be set before tzset, which makes the C library read it again. Without that call the
    // earlier zone would stay in effect.
    qputenv("TZ", "Europe/Berlin");
    tzset();
#endif
    // These checks run on every platform, so every later row's expected clock times rest on
    // Berlin's offsets having taken effect.
    QCOMPARE(QDateTime(QDate(2026, 1, 15), QTime(12, 0)).offsetFromUtc(), 3600);
    QCOMPARE(QDateTime(QDate(2026, 7, 15), QTime(12, 0)).offsetFromUtc(), 7200);
}

void TestReminderRules::parseDateLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QDate>("date"); // null: names no real date
    QTest::addColumn<QTime>("time"); // null: no time typed

    // Every valid row other than the leap-day and one-digit rows expects December 24th, 2026.
    const QDate xmas(2026, 12, 24);
    // clang-format off
    QTest::newRow("as the box offers it") << "12/24/26" << xmas << QTime();
    QTest::newRow("one-digit month and day") << "1/2/27" << QDate(2027, 1, 2) << QTime();
    QTest::newRow("four-digit year") << "12/24/2026" << xmas << QTime();
    // A two-digit year is always read as 20YY, so "00" gives 2000, not 1900.
    QTest::newRow("two-digit year is 20YY") << "03/09/00" << QDate(2000, 3, 9) << QTime();
    QTest::newRow("24-hour") << "12/24/26 09:30" << xmas << QTime(9, 30);
    QTest::newRow("24-hour, one-digit hour") << "12/24/26 9:05" << xmas << QTime(9, 5);
    QTest::newRow("24-hour evening") << "12/24/26 21:45" << xmas << QTime(21, 45);
    QTest::newRow("midnight, 24-hour") << "12/24/26 00:00" << xmas << QTime(0, 0);
    QTest::newRow("AM") << "12/24/26 9:30 AM" << xmas << QTime(9, 30);
    QTest::newRow("pm, lower case, no blank") << "12/24/26 9:30pm" << xmas << QTime(21, 30);
    QTest::newRow("p.m.") << "12/24/26 9:30 p.m." << xmas << QTime(21, 30);
    // On the 12-hour clock, 12 AM is hour 0 and 12 PM is hour 12. Any other hour with PM gets 12
    // added: 9:30pm gives 21:30.
    QTest::newRow("12 AM is midnight") << "12/24/26 12:00 AM" << xmas << QTime(0, 0);
    QTest::newRow("12:30 AM") << "12/24/26 12:30 AM" << xmas << QTime(0, 30);
    QTest::newRow("12 PM is noon") << "12/24/26 12:15 PM" << xmas << QTime(12, 15);
    QTest::newRow("blanks around") << "  12/24/26   09:30 " << xmas << QTime(9, 30);
    QTest::newRow("leap day") << "02/29/28" << QDate(2028, 2, 29) << QTime();

    // The box's untouched placeholder must not count as a date.
    QTest::newRow("untouched box") << "MM/DD/YY" << QDate() << QTime();
    QTest::newRow("empty") << "" << QDate() << QTime();
    QTest::newRow("February 30th") << "02/30/26" << QDate() << QTime();
    QTest::newRow("no leap day") << "02/29/27" << QDate() << QTime();
    QTest::newRow("month 13") << "13/01/26" << QDate() << QTime();
    QTest::newRow("month 0") << "00/10/26" << QDate() << QTime();
    QTest::newRow("no year") << "12/24" << QDate() << QTime();
    QTest::newRow("three-digit year") << "12/24/026" << QDate() << QTime();
    QTest::newRow("dashes") << "12-24-26" << QDate() << QTime();
    // The hour must be 0–23 and the minute 0–59 on the 24-hour clock.
    QTest::newRow("hour 24") << "12/24/26 24:00" << QDate() << QTime();
    QTest::newRow("minute 60") << "12/24/26 9:60" << QDate() << QTime();
    QTest::newRow("13 PM") << "12/24/26 13:00 PM" << QDate() << QTime();
    // With AM or PM the hour must be 1–12, so both 0 AM and 13 PM are rejected.
    QTest::newRow("0 AM") << "12/24/26 0:30 AM" << QDate() << QTime();
    // Anything after the date other than a time, with or without AM or PM, rejects the whole line.
    QTest::newRow("a word after") << "12/24/26 noon" << QDate() << QTime();
    QTest::newRow("text after the time") << "12/24/26 09:30 dentist" << QDate() << QTime();
    // Only ASCII digits are accepted. The same date written in other digits gives no result.
    QTest::newRow("other digits") << QString::fromUtf8("١٢/٢٤/٢٦") << QDate() << QTime();
    // clang-format on
}

void TestReminderRules::parseDateLine()
{
    QFETCH(QString, line);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    const std::optional<DueDate> due = venbrook::planner::parseDateLine(line);
    // A null expected date marks a row that must give no result. A valid one marks a row that must
    // give one.
    QCOMPARE(due.has_value(), date.isValid());
    if (!due)
        return;
    QCOMPARE(due->date, date);
    // A missing time is compared as a null QTime, which matches the rows that expect no time.
    QCOMPARE(due->time.value_or(QTime()), time);
}

void TestReminderRules::reminderStartSetting()
{
    // An empty setting gives the 09:00 default.
    QCOMPARE(reminderStart(u""), QTime(9, 0));
    QCOMPARE(reminderStart(u"7:30"), QTime(7, 30));
    // Blanks around the time are ignored.
    QCOMPARE(reminderStart(u" 18:05 "), QTime(18, 5));
    // An out-of-range hour or text that is not a time also falls back to 09:00.
    QCOMPARE(reminderStart(u"25:00"), QTime(9, 0));
    QCOMPARE(reminderStart(u"soon"), QTime(9, 0));
}

void TestReminderRules::dueAt_data()
{
    QTest::addColumn<QStringList>("dateLines");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("announced"); // names of entries announced before
    QTest::addColumn<QStringList>("due");

    // clang-format off
    QTest::newRow("a second before its minute")
        << QStringList{"12/24/26 09:30"} << "2026-12-24 09:29:59" << "" << QStringList() << QStringList();
    // An entry is due from the first second of its minute, not only after the minute has passed.
    QTest::newRow("on its minute")
        << QStringList{"12/24/26 09:30"} << "2026-12-24 09:30:00" << "" << QStringList() << QStringList{"N1"};
    // It stays due for the rest of its day until its key has been announced.
    QTest::newRow("later the same day, missed while off")
        << QStringList{"12/24/26 09:30"} << "2026-12-24 17:00:00" << "" << QStringList() << QStringList{"N1"};
    QTest::newRow("announced already")
        << QStringList{"12/24/26 09:30"} << "2026-12-24 09:31:00" << "" << QStringList{"N1"} << QStringList();
    QTest::newRow("12-hour evening, not before")
        << QStringList{"12/24/26 7:15 PM"} << "2026-12-24 07:15:00" << "" << QStringList() << QStringList();
    QTest::newRow("12-hour evening")
        << QStringList{"12/24/26 7:15 PM"} << "2026-12-24 19:15:00" << "" << QStringList() << QStringList{"N1"};
    // An entry without a time is due at the reminder start, 09:00 when the setting is empty. Two
    // such entries are both due, in file order.
    QTest::newRow("no time: due at 09:00")
        << QStringList{"12/24/26", "12/24/26"} << "2026-12-24 09:00:00" << "" << QStringList() << QStringList{"N1", "N2"};
    QTest::newRow("no time: not before 09:00")
        << QStringList{"12/24/26"} << "2026-12-24 08:59:59" << "" << QStringList() << QStringList();
    QTest::newRow("no time: at the start set")
        << QStringList{"12/24/26"} << "2026-12-24 07:30:00" << "7:30" << QStringList() << QStringList{"N1"};
    // Entries from a past day are never due, even if they were never announced.
    QTest::newRow("yesterday's is never due")
        << QStringList{"12/23/26 09:30", "12/23/26"} << "2026-12-24 10:00:00" << "" << QStringList() << QStringList();
    QTest::newRow("tomorrow's is not due yet")
        << QStringList{"12/25/26 00:00"} << "2026-12-24 23:59:59" << "" << QStringList() << QStringList();
    // At midnight the 23:59 entry belongs to yesterday. 00:00 and 12:00 AM are the same minute, so
    // N2 and N3 are both due.
    QTest::newRow("midnight")
        << QStringList{"12/24/26 23:59", "12/25/26 00:00", "12/25/26 12:00 AM"} << "2026-12-25 00:00:00" << ""
        << QStringList() << QStringList{"N2", "N3"};
    QTest::newRow("not a real date")
        << QStringList{"MM/DD/YY", "02/30/26", "12/24/26 25:00"} << "2026-12-24 12:00:00" << "" << QStringList()
        << QStringList();
    // The result is sorted by due time: N2 at 09:00, then N3 (untimed, so counted as 09:00, after
    // N2 in file order), then N1 at 11:00.
    QTest::newRow("in the order they fall due")
        << QStringList{"12/24/26 11:00", "12/24/26 9:00 AM", "12/24/26"} << "2026-12-24 12:00:00" << ""
        << QStringList() << QStringList{"N2", "N3", "N1"};
    // Berlin's clocks skip from 02:00 to 03:00 on March 29th, 2026.
    QTest::newRow("skipped hour: not before the change")
        << QStringList{"03/29/26 02:30"} << "2026-03-29T00:59:59Z" << "" << QStringList() << QStringList();
    // 01:00Z is 03:00 CEST, the first local moment after the skipped hour, so an entry at 02:30, a
    // time that never occurs, is due then.
    QTest::newRow("skipped hour: once the clock has passed it")
        << QStringList{"03/29/26 02:30"} << "2026-03-29T01:00:00Z" << "" << QStringList() << QStringList{"N1"};
    // An entry at 03:30 is still half an hour away at 03:00, so the skipped hour does not make it
    // due early.
    QTest::newRow("skipped hour: the hour after is not early")
        << QStringList{"03/29/26 03:30"} << "2026-03-29T01:00:00Z" << "" << QStringList() << QStringList();
    // ... and go back from 03:00 to 02:00 on October 25th, 2026.
    QTest::newRow("repeated hour: the first time round")
        << QStringList{"10/25/26 02:30"} << "2026-10-25T00:30:00Z" << "" << QStringList() << QStringList{"N1"};
    // 01:30Z is 02:30 CET, the second time round. The key stored at the first pass keeps the entry
    // from being announced again.
    QTest::newRow("repeated hour: not twice")
        << QStringList{"10/25/26 02:30"} << "2026-10-25T01:30:00Z" << "" << QStringList{"N1"} << QStringList();
    // 00:15Z is 02:15 CEST, before the entry's first 02:30.
    QTest::newRow("repeated hour: not early on the hour before")
        << QStringList{"10/25/26 02:30"} << "2026-10-25T00:15:00Z" << "" << QStringList() << QStringList();
    // Asleep from 08:00 to 11:00: the tick after waking finds all it slept through.
    QTest::newRow("suspended: what fell due meanwhile, together")
        << QStringList{"12/23/26 22:00", "12/24/26 09:00", "12/24/26 10:30", "12/24/26 11:30", "12/24/26 07:00"}
        << "2026-12-24 11:00:01" << "" << QStringList{"N5"} << QStringList{"N2", "N3"};
    // clang-format on
}

// Announced names are turned into keys through the schedule, because dueAt takes the set of keys
// already announced, not names.
void TestReminderRules::dueAt()
{
    QFETCH(QStringList, dateLines);
    QFETCH(QString, now);
    QFETCH(QString, start);
    QFETCH(QStringList, announced);
    QFETCH(QStringList, due);

    const Schedule schedule = scheduleFrom(plan(dateLines));
    QSet<QString> keys;
    for (const Reminder &r : schedule) {
        if (announced.contains(r.name))
            keys.insert(r.key);
    }
    const QDateTime moment = at(now);
    QVERIFY(moment.isValid());
    // reminderStart is given the row's setting text, so an empty start column means the 09:00
    // default.
    QCOMPARE(names(venbrook::planner::dueAt(schedule, moment, reminderStart(start), keys)), due);
}

void TestReminderRules::keysOutliveRenumbering()
{
    // Deleting an earlier entry renumbers the later ones; they stay the same
    // entries, already announced. A change to the name makes a new one.
    QStringList lines = plan({"12/24/26 09:00", "12/24/26 10:00"});
    const Schedule before = scheduleFrom(lines);
    // The argument "0" is the first line of the entry to delete. The second entry then moves up.
    QVERIFY(deleteEntry(lines, u"0"));
    const Schedule after = scheduleFrom(lines);
    QCOMPARE(after.size(), 1);
    // The key is unchanged after the entry moves, so it does not depend on the entry's position.
    QCOMPARE(after.front().key, before.back().key);
    // Keys are 8 characters long, which announcedKeysFitSettingsValues relies on when it splits
    // them over setting values.
    QCOMPARE(after.front().key.size(), 8);

    // Changing the text of one of the surviving entry's lines changes its key, so the key follows
    // the entry's content.
    lines[2] = QStringLiteral("N2, renamed");
    QVERIFY(scheduleFrom(lines).front().key != before.back().key);
    // Lines that belong to no entry are no entry.
    QVERIFY(scheduleFrom({"12/24/26 09:00", "stray"}).isEmpty());
}

void TestReminderRules::nextEntryLine_data()
{
    QTest::addColumn<QString>("now");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("line"); // empty: nothing left today

    // Today, 12/24/26: an entry without a time (due at 09:00), one at 14:30,
    // an unnamed one at 16:00, one with neither name nor description at 18:00.
    // clang-format off
    QTest::newRow("before the first") << "2026-12-24 07:00:00" << british << "Today 09:00 Standup";
    // The entry is still shown throughout its own minute and drops out at 09:01.
    QTest::newRow("in its minute") << "2026-12-24 09:00:59" << british << "Today 09:00 Standup";
    QTest::newRow("past it") << "2026-12-24 09:01:00" << british << "Today 14:30 Dentist";
    QTest::newRow("12-hour locale") << "2026-12-24 09:01:00" << american << "Today 2:30 PM Dentist";
    // When there is no name, the description is shown. With neither, the fixed text "Planner
    // entry" is used.
    QTest::newRow("no name: its description") << "2026-12-24 15:00:00" << british << "Today 16:00 Call Bo";
    QTest::newRow("neither") << "2026-12-24 17:00:00" << british << "Today 18:00 Planner entry";
    QTest::newRow("nothing left today") << "2026-12-24 18:01:00" << british << "";
    QTest::newRow("yesterday shows nothing of today") << "2026-12-23 23:59:59" << british << "";
    // "Today" is relative to now: after midnight, the 25th's 00:00 entry is today's.
    QTest::newRow("tomorrow's first after midnight") << "2026-12-25 00:00:00" << british << "Today 00:00 Presents";
    // clang-format on
}

// Entries are added out of time order, and "4:00 PM" is 16:00, so nextToday must sort and parse
// before choosing.
void TestReminderRules::nextEntryLine()
{
    QFETCH(QString, now);
    QFETCH(QLocale, locale);
    QFETCH(QString, line);

    QStringList lines;
    addEntry(lines, "12/24/26 18:00", "", "");
    addEntry(lines, "12/24/26 4:00 PM", "", "Call Bo");
    addEntry(lines, "12/24/26 14:30", "Dentist", "Bring the card");
    addEntry(lines, "12/24/26", "Standup", "");
    addEntry(lines, "12/25/26 00:00", "Presents", "");
    const Schedule schedule = scheduleFrom(lines);
    // With an empty setting the untimed "Standup" counts as 09:00, and the line shows that time.
    const QTime start = reminderStart(u"");
    const std::optional<Reminder> next = nextToday(schedule, at(now), start);
    QCOMPARE(next ? nextEntryText(*next, start, locale) : QString(), line);
}

void TestReminderRules::notices()
{
    QStringList lines;
    addEntry(lines, "12/24/26 14:30", "Dentist", "Bring the card");
    // The untimed entry sorts first at 09:00, so today[0] is "Water the plants" and today[1] is
    // "Dentist".
    addEntry(lines, "12/24/26", "", "Water the plants");
    // Ten more entries bring the day to 12.
    for (int i = 0; i < 10; ++i)
        addEntry(lines, "12/24/26 20:00", QStringLiteral("Later %1").arg(i), "");
    const QList<Reminder> today =
        remindersOn(scheduleFrom(lines), QDate(2026, 12, 24), QTime(9, 0));

    // A single entry gives its name as the summary and its description as the body.
    const Notice one = noticeFor(today.mid(1, 1), QTime(9, 0), british);
    QCOMPARE(one.summary, QStringLiteral("Dentist"));
    QCOMPARE(one.body, QStringLiteral("Bring the card"));
    // With no name, the description becomes the summary and the body is empty.
    const Notice unnamed = noticeFor(today.mid(0, 1), QTime(9, 0), british);
    QCOMPARE(unnamed.summary, QStringLiteral("Water the plants"));
    QCOMPARE(unnamed.body, QString());

    // Several entries give a count as the summary and one "time title" line per entry in the body.
    const Notice two = noticeFor(today.first(2), QTime(9, 0), british);
    QCOMPARE(two.summary, QStringLiteral("2 planner entries today"));
    QCOMPARE(two.body, QStringLiteral("09:00 Water the plants\n14:30 Dentist"));
    const Notice many = noticeFor(today, QTime(9, 0), british);
    QCOMPARE(many.summary, QStringLiteral("12 planner entries today"));
    const QStringList bodyLines = many.body.split(u'\n');
    // The body of 12 entries lists 10 lines and adds "and 2 more", making 11 lines.
    QCOMPARE(bodyLines.size(), 11);
    QCOMPARE(bodyLines.back(), QStringLiteral("and 2 more"));
}

void TestReminderRules::announcedKeysFitSettingsValues()
{
    QSet<QString> keys;
    // The 200 entries share one date line but have different names, so they give 200 distinct
    // keys.
    for (const Reminder &r : scheduleFrom(plan(QStringList(200, QStringLiteral("12/24/26")))))
        keys.insert(r.key);
    QCOMPARE(keys.size(), 200);
    const QStringList values = announcedValues(keys);
    // 200 keys of 8 characters are at least 1,600 characters, more than two values of at most 749
    // can hold, so they take three.
    QCOMPARE(values.size(), 3);
    for (const QString &value : values)
        QVERIFY2(value.size() <= 749, qPrintable(QString::number(value.size())));
    // Splitting the values again gives back exactly the set that was stored.
    QCOMPARE(announcedKeys(values), keys);
    QVERIFY(announcedValues({}).isEmpty());
    // Empty or blank values give no keys.
    QVERIFY(announcedKeys({"", "  "}).isEmpty());
}

void TestReminderRules::findsTheEntryWhereItMoved()
{
    QStringList lines = plan({"12/24/26", "12/24/26 10:00", "12/24/26"});
    const Reminder third = scheduleFrom(lines).back();
    QCOMPARE(findReminderEntry(lines, third).value_or(-1), qsizetype(10));
    QVERIFY(deleteEntry(lines, u"0"));
    QCOMPARE(findReminderEntry(lines, third).value_or(-1), qsizetype(5));
    // Deleting it at its current line leaves nothing for the reminder to match.
    QVERIFY(deleteEntry(lines, u"5"));
    QVERIFY(!findReminderEntry(lines, third));
}

// No widget is created, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestReminderRules)
#include "test_reminder_rules.moc"
