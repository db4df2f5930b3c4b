// Planner entries: adding, deleting by the number shown, and renumbering.

#include "planner/planner_list.h"

#include <QTest>

using namespace venbrook::planner;

namespace {

// Each entry is five lines: date, "Delete #: n", name, description, and this separator.
const QString sep = QStringLiteral("----------------");

// Entry k of a test list, showing number shown.
QStringList entry(int k, const QString &shown)
{
    const QString n = QString::number(k);
    // k tags the date, name and description lines so entries can be told apart. shown is the
    // number written on the number line, which may differ from the entry's index in order to build
    // stale lists.
    return {"D" + n, "Delete #: " + shown, "N" + n, "S" + n, sep};
}
QStringList entry(int k, qsizetype shown)
{
    return entry(k, QString::number(shown));
}

// Entries 0 to count - 1, numbered as added.
QStringList entries(int count)
{
    QStringList lines;
    for (int k = 0; k < count; ++k)
        lines += entry(k, lines.size());
    return lines;
}

} // namespace

class TestPlannerList : public QObject
{
    Q_OBJECT

private slots:
    void addEntry_data();
    void addEntry();
    void deleteEntry_data();
    void deleteEntry();
    void deleteByShownNumbers();
    void renumber_data();
    void renumber();
    void noSixteenBitLimit();
};

void TestPlannerList::addEntry_data()
{
    // clang-format off
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<qsizetype>("number");

    // addEntry returns the index at which the new entry starts, which is the list size before
    // adding it: 0 for an empty list, 5 after one entry, 2 after two stray lines.
    QTest::newRow("first entry, untouched fields")
        << QStringList() << "MM/DD/YY" << "" << "" << qsizetype(0);
    QTest::newRow("second entry") << entries(1) << "12/24/26" << "Eve" << "gifts" << qsizetype(5);
    // Commas and quotes in the fields are stored exactly as given.
    QTest::newRow("third entry")
        << entries(2) << "1/1/27" << "Smith, John" << "\"big\", day" << qsizetype(10);
    QTest::newRow("after stray lines")
        << QStringList{"x", "y"} << "d" << "n" << "s" << qsizetype(2);
    // clang-format on
}

void TestPlannerList::addEntry()
{
    QFETCH(QStringList, before);
    QFETCH(QString, date);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(qsizetype, number);

    QStringList lines = before;
    QCOMPARE(venbrook::planner::addEntry(lines, date, name, description), number);
    const QStringList expected =
        before + QStringList{date, "Delete #: " + QString::number(number), name, description, sep};
    QCOMPARE(lines, expected);
}

void TestPlannerList::deleteEntry_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("after");

    const QStringList three = entries(3);
    QTest::newRow("0 from one entry") << entries(1) << "0" << QStringList();
    QTest::newRow("1 from one entry") << entries(1) << "1" << entries(1);
    // Deleting "5" removes the five lines starting at index 5. The third entry then starts at 5,
    // and its number line is rewritten from 10 to 5.
    QTest::newRow("middle of three renumbers the third")
        << three << "5" << entry(0, 0) + entry(2, 5);
    QTest::newRow("last of three") << three << "10" << entries(2);
    // Leading blanks and leading zeros are accepted: " 05" names the entry at index 5.
    QTest::newRow("leading zeros and blanks") << three << " 05" << entry(0, 0) + entry(2, 5);

    // Signs, fractions, exponents, hex, blanks, trailing letters, indices where no entry starts,
    // and a number too large for any integer all leave the list unchanged and give no Removal.
    for (const char *text : {"-1", "-5", "-0", "+5", "2.5", "5.0", "5e0", "0x5", "", " ", "abc",
                             "5a", "999", "1", "2", "3", "4", "6", "99999999999999999999"}) {
        QTest::addRow("\"%s\" removes nothing", text)
            << three << QString::fromLatin1(text) << three;
    }

    // With one stray line first, the entries start at 1 and 6. Deleting "1" renumbers the later
    // entry to show 1, and index 0 names no entry.
    const QStringList stray =
        QStringList{"stray"} + entry(0, 1) + entry(1, 6) + QStringList{"tail"};
    QTest::newRow("stray lines: entry after one")
        << stray << "1" << QStringList{"stray"} + entry(1, 1) + QStringList{"tail"};
    QTest::newRow("stray lines: index 0 is no entry") << stray << "0" << stray;

    const QStringList cutShort = entry(0, 0) + QStringList{"D1", "Delete #: 5", "N1"};
    // The last entry has only three of its five lines, and deleting it removes just those three.
    QTest::newRow("entry cut short by the end of the list") << cutShort << "5" << entry(0, 0);

    const QStringList lookalike{"D0", "Delete #: 0", "Delete #: 1", "Delete #: 2", sep};
    // A name or description line that reads like a number line is not taken as the start of an
    // entry.
    QTest::newRow("name reading like a number line is no entry") << lookalike << "1" << lookalike;
    QTest::newRow("description reading like a number line is no entry")
        << lookalike << "2" << lookalike;

    const QStringList stale = entry(0, 0) + entry(2, 10);
    // The second entry starts at 5 but shows 10, and "10" deletes nothing.
    QTest::newRow("a number that names another index deletes nothing") << stale << "10" << stale;
}

void TestPlannerList::deleteEntry()
{
    QFETCH(QStringList, before);
    QFETCH(QString, text);
    QFETCH(QStringList, after);

    QStringList lines = before;
    const std::optional<Removal> removal = venbrook::planner::deleteEntry(lines, text);
    QCOMPARE(lines, after);
    // A Removal is returned exactly when the list changed, and its count is the number of lines
    // removed.
    QCOMPARE(removal.has_value(), lines != before);
    if (removal)
        QCOMPARE(removal->count, before.size() - after.size());
}

void TestPlannerList::deleteByShownNumbers()
{
    QStringList lines = entries(3);
    QVERIFY(venbrook::planner::deleteEntry(lines, u"5"));
    QCOMPARE(lines, entry(0, 0) + entry(2, 5));

    // The third entry's old number names nothing any more; the one it shows deletes it.
    QVERIFY(!venbrook::planner::deleteEntry(lines, u"10"));
    const std::optional<Removal> removal = venbrook::planner::deleteEntry(lines, u"5");
    QVERIFY(removal);
    // first is the index of the first removed line; count is 5, one whole entry.
    QCOMPARE(removal->first, 5);
    QCOMPARE(removal->count, 5);
    QCOMPARE(lines, entry(0, 0));
}

void TestPlannerList::renumber_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("numbers already right") << entries(3) << entries(3);
    // Entries at 5 and 10 that show stale numbers 10 and 15 are rewritten to show 5 and 10.
    QTest::newRow("stale numbers of an older version")
        << entry(0, 0) + entry(2, 10) + entry(3, 15) << entry(0, 0) + entry(2, 5) + entry(3, 10);
    QTest::newRow("stray lines move entries")
        << QStringList{"x"} + entry(0, 0) + QStringList{"y", "z"} + entry(1, 5)
        << QStringList{"x"} + entry(0, 1) + QStringList{"y", "z"} + entry(1, 8);
    // The extra line pushes entry 1 to index 6, and renumber writes 6 on its number line.
    QTest::newRow("a stored line split in two by an older version")
        << QStringList{"D0", "Delete #: 0", "Smith", " John", "S0", sep} + entry(1, 5)
        << QStringList{"D0", "Delete #: 0", "Smith", " John", "S0", sep} + entry(1, 6);
    // Only the real number line is changed, from 7 to 0; the lookalike name and description lines
    // stay as they are.
    QTest::newRow("name and description reading like number lines stay")
        << QStringList{"D0", "Delete #: 7", "Delete #: 3", "Delete #: 4", sep}
        << QStringList{"D0", "Delete #: 0", "Delete #: 3", "Delete #: 4", sep};
    // A number too large for any integer is still rewritten, here to 0.
    QTest::newRow("number too large for any integer")
        << entry(0, "123456789012345678901234567890") << entry(0, 0);
    QTest::newRow("number line at the top has no date line")
        << QStringList{"Delete #: 3", "x"} << QStringList{"Delete #: 3", "x"};
    // Only "Delete #: " followed by digits is treated as a number line. An empty number, trailing
    // letters, no blank, a sign, lower case and a doubled blank are all left alone.
    const QStringList notNumberLines{"x", "Delete #: ",   "x", "Delete #: 5a", "x", "Delete #:5",
                                     "x", "Delete #: -5", "x", "delete #: 5",  "x", "Delete #:  5"};
    QTest::newRow("lines that are not number lines") << notNumberLines << notNumberLines;
    QTest::newRow("empty list") << QStringList() << QStringList();
}

void TestPlannerList::renumber()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);

    QStringList lines = before;
    qsizetype differing = 0;
    // renumber returns the count of lines it changed. This comparison assumes before and after
    // have the same length, since renumber adds and removes no lines.
    for (qsizetype i = 0; i < before.size(); ++i)
        differing += before[i] != after[i] ? 1 : 0;
    QCOMPARE(venbrook::planner::renumber(lines), differing);
    QCOMPARE(lines, after);
}

void TestPlannerList::noSixteenBitLimit()
{
    // 8000 entries of 5 lines make 40,000 lines, so indices go well past 32,767.
    QStringList lines = entries(8000); // 40,000 lines
    QCOMPARE(venbrook::planner::addEntry(lines, "d", "n", "s"), 40000);
    QCOMPARE(lines.size(), 40005);

    const std::optional<Removal> removal = venbrook::planner::deleteEntry(lines, u"32770");
    QVERIFY(removal);
    // Entry 6554 starts at 6554 × 5 = 32770.
    QCOMPARE(removal->first, 32770);
    QCOMPARE(lines.size(), 40000);
    // After the delete, entry 6555 starts at 32770 and shows 32770. The entry added above moves
    // from 40000 to 39995.
    QCOMPARE(lines[32770], QStringLiteral("D6555"));
    QCOMPARE(lines[32771], QStringLiteral("Delete #: 32770"));
    QCOMPARE(lines[39996], QStringLiteral("Delete #: 39995"));
    // Entry 6553's number line, at 32766, lies before the removed entry and keeps its number.
    QCOMPARE(lines[32766], QStringLiteral("Delete #: 32765"));
}

QTEST_APPLESS_MAIN(TestPlannerList)
#include "test_planner_list.moc"
