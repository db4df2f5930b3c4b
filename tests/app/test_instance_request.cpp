// What a later start may ask of the running program, as the command line
// gives it and as the line between the two carries it: every line the
// running program takes is one the command line could have sent, and every
// other line is refused with a reason.

#include "app/command_line.h"
#include "app/instance_request.h"

#include <QTest>

using namespace venbrook::start;
using Command = Request::Command;
using Action = CommandLine::Action;

// Lets Command serve as a column type, which QTest::addColumn and QFETCH need.
Q_DECLARE_METATYPE(Command)

class TestInstanceRequest : public QObject
{
    Q_OBJECT

private slots:
    void requestsFromCommandLine_data();
    void requestsFromCommandLine();
    void linesTheRunningProgramTakes_data();
    void linesTheRunningProgramTakes();
    void linesItRefuses_data();
    void linesItRefuses();
    void answersRoundTrip();
};

void TestInstanceRequest::requestsFromCommandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<Command>("command");
    QTest::addColumn<QStringList>("fields");
    // An empty error means the arguments must parse; any other value is a piece the error message
    // must contain.
    QTest::addColumn<QString>("error"); // part of the one line that says what is wrong
    QTest::addColumn<bool>("usage");    // the usage follows that line
    const QStringList none;
    const QString ok;
    // clang-format off
    QTest::newRow("plain start") << QStringList{} << Command::Show << none << ok << false;
    QTest::newRow("planner") << QStringList{"--planner"} << Command::Planner << none << ok << false;
    QTest::newRow("news") << QStringList{"--news"} << Command::News << none << ok << false;
    QTest::newRow("music") << QStringList{"--music"} << Command::Music << none << ok << false;
    QTest::newRow("play-pause") << QStringList{"--play-pause"} << Command::PlayPause << none << ok << false;
    QTest::newRow("next") << QStringList{"--next"} << Command::Next << none << ok << false;
    QTest::newRow("previous") << QStringList{"--previous"} << Command::Previous << none << ok << false;
    QTest::newRow("stop") << QStringList{"--stop"} << Command::Stop << none << ok << false;
    QTest::newRow("quick-start 2") << QStringList{"--quick-start", "2"} << Command::QuickStart << QStringList{"2"} << ok << false;
    QTest::newRow("quick-start=4") << QStringList{"--quick-start=4"} << Command::QuickStart << QStringList{"4"} << ok << false;
    QTest::newRow("entry") << QStringList{"--add-entry", "12/24/26", "Gift", "Wrap it"} << Command::AddEntry << QStringList{"12/24/26", "Gift", "Wrap it"} << ok << false;
    QTest::newRow("entry, no description") << QStringList{"--add-entry", "12/24/26", "Gift"} << Command::AddEntry << QStringList{"12/24/26", "Gift"} << ok << false;
    // The "--" ends the options, so "-x" is taken as the name and the "--" itself is not one of
    // the fields.
    QTest::newRow("entry, name like an option") << QStringList{"--add-entry", "--", "1/2/27", "-x"} << Command::AddEntry << QStringList{"1/2/27", "-x"} << ok << false;
    QTest::newRow("entry, tab and backslash") << QStringList{"--add-entry", "d", "a\tb", "c:\\x"} << Command::AddEntry << QStringList{"d", "a\tb", "c:\\x"} << ok << false;
    // A refused slot still reports QuickStart, unlike a missing slot value, which leaves Show and
    // asks for the usage.
    QTest::newRow("slot 5") << QStringList{"--quick-start", "5"} << Command::QuickStart << none << "from 1 to 4, not '5'" << false;
    QTest::newRow("slot 0") << QStringList{"--quick-start", "0"} << Command::QuickStart << none << "not '0'" << false;
    QTest::newRow("slot 12") << QStringList{"--quick-start", "12"} << Command::QuickStart << none << "not '12'" << false;
    QTest::newRow("slot missing") << QStringList{"--quick-start"} << Command::Show << none << "Missing value" << true;
    QTest::newRow("entry without name") << QStringList{"--add-entry", "12/24/26"} << Command::AddEntry << none << "not 1 arguments" << false;
    QTest::newRow("entry with four") << QStringList{"--add-entry", "a", "b", "c", "d"} << Command::AddEntry << none << "not 4 arguments" << false;
    QTest::newRow("line break in name") << QStringList{"--add-entry", "12/24/26", "Gi\nft"} << Command::AddEntry << none << "its name cannot be stored, because it holds a line break" << false;
    QTest::newRow("return in description") << QStringList{"--add-entry", "12/24/26", "Gift", "a\rb"} << Command::AddEntry << none << "its description cannot be stored" << false;
    // This date has 23 characters, two more than the limit.
    QTest::newRow("date too long") << QStringList{"--add-entry", "12/24/2026 12:30 p.m. !", "Gift"} << Command::AddEntry << none << "longer than the 21 characters" << false;
    // A name of kMaxRequestBytes characters is refused on its own, because the encoded line also
    // carries the command and the date.
    QTest::newRow("entry too long") << QStringList{"--add-entry", "d", QString(kMaxRequestBytes, u'x')} << Command::AddEntry << none << "too long to hand to the running Venbrook" << false;
    // Only errors about the shape of the command line want the usage after them; errors about a
    // value do not.
    QTest::newRow("two requests") << QStringList{"--planner", "--news"} << Command::Show << none << "--planner and --news cannot be given together" << true;
    QTest::newRow("request and autostart") << QStringList{"--autostart", "on", "--music"} << Command::Show << none << "cannot be given together" << true;
    QTest::newRow("stray argument") << QStringList{"--stop", "now"} << Command::Stop << none << "Unexpected argument 'now'" << true;
    // clang-format on
}

// A good command line must also survive the trip to the running program: encoding its request and
// parsing that line must give back the same request with no error.
void TestInstanceRequest::requestsFromCommandLine()
{
    QFETCH(QStringList, args);
    QFETCH(Command, command);
    QFETCH(QStringList, fields);
    QFETCH(QString, error);
    QFETCH(bool, usage);
    // The program's name comes first, as in the real argument list, so the option parsing starts
    // after it.
    const CommandLine parsed = parseCommandLine(QStringList{"venbrook"} + args);
    if (error.isEmpty()) {
        QCOMPARE(parsed.action, Action::Run);
        QCOMPARE(parsed.request.command, command);
        QCOMPARE(parsed.request.fields, fields);
        QVERIFY(parsed.error.isEmpty());
        // What the command line asks, the running program takes as it is.
        const ParsedRequest carried = parseRequest(encodeRequest(parsed.request));
        QVERIFY2(carried.error.isEmpty(), qPrintable(carried.error));
        QCOMPARE(carried.request, parsed.request);
        return;
    }
    QCOMPARE(parsed.action, Action::Error);
    QVERIFY2(parsed.error.contains(error), qPrintable(parsed.error));
    // The error must fit on one line, since it is printed as a single line and the usage follows
    // it.
    QVERIFY(!parsed.error.contains(u'\n'));
    QCOMPARE(parsed.usage, usage);
}

// Lines as the running program receives them: a command, then tab-separated fields, then one
// newline.
void TestInstanceRequest::linesTheRunningProgramTakes_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<Command>("command");
    QTest::addColumn<QStringList>("fields");
    // clang-format off
    QTest::newRow("show, as every start has sent it") << QByteArray("show\n") << Command::Show << QStringList{};
    QTest::newRow("stop") << QByteArray("stop\n") << Command::Stop << QStringList{};
    QTest::newRow("slot") << QByteArray("quick-start\t3\n") << Command::QuickStart << QStringList{"3"};
    // In the line, backslash-t stands for a tab and a doubled backslash for one backslash; the tab
    // right before the newline ends an empty third field.
    QTest::newRow("escapes") << QByteArray("add-entry\t1/2/27\ta\\tb\\\\c\t\n") << Command::AddEntry << QStringList{"1/2/27", "a\tb\\c", ""};
    // Non-ASCII text travels as UTF-8 bytes and comes back as the same characters.
    QTest::newRow("UTF-8") << QByteArray("add-entry\td\t\xc3\xa9t\xc3\xa9\n") << Command::AddEntry << QStringList{"d", QString::fromUtf8("\xc3\xa9t\xc3\xa9")};
    // clang-format on
}

// Encoding the parsed request must give the very same bytes, so each accepted line has exactly one
// spelling.
void TestInstanceRequest::linesTheRunningProgramTakes()
{
    QFETCH(QByteArray, line);
    QFETCH(Command, command);
    QFETCH(QStringList, fields);
    const ParsedRequest parsed = parseRequest(line);
    QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
    QCOMPARE(parsed.request.command, command);
    QCOMPARE(parsed.request.fields, fields);
    QCOMPARE(encodeRequest(parsed.request), line);
}

void TestInstanceRequest::linesItRefuses_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("error");
    // The name alone is as long as the limit, so the line, with its command, date and tabs, goes
    // past it.
    QByteArray huge = "add-entry\td\t" + QByteArray(kMaxRequestBytes, 'x') + "\n";
    // clang-format off
    QTest::newRow("unknown command") << QByteArray("format-disk\n") << "an unknown request 'format-disk'";
    QTest::newRow("empty line") << QByteArray("\n") << "an unknown request ''";
    // Exactly one newline, at the very end, is required: a missing newline and a second line are
    // refused alike.
    QTest::newRow("no line end") << QByteArray("show") << "not one line";
    QTest::newRow("two lines") << QByteArray("show\nshow\n") << "not one line";
    QTest::newRow("oversized") << huge << "longer than";
    // Only the tab and backslash escapes are known; any other escape, and a backslash with nothing
    // after it, makes the line malformed.
    QTest::newRow("unknown escape") << QByteArray("add-entry\td\ta\\nb\n") << "malformed";
    QTest::newRow("escape at end") << QByteArray("add-entry\td\tab\\\n") << "malformed";
    QTest::newRow("not UTF-8") << QByteArray("add-entry\td\t\xff\xfe\n") << "malformed";
    // The byte after the date begins a two-byte UTF-8 sequence, but a tab follows it, so the field
    // holds broken UTF-8.
    QTest::newRow("UTF-8 cut off in a field") << QByteArray("add-entry\td\xdb\tn\n") << "malformed";
    QTest::newRow("return in a field") << QByteArray("add-entry\td\ta\rb\n") << "line break";
    QTest::newRow("field for a plain command") << QByteArray("planner\tnow\n") << "takes no argument";
    QTest::newRow("slot out of range") << QByteArray("quick-start\t9\n") << "from 1 to 4";
    QTest::newRow("entry without name") << QByteArray("add-entry\td\n") << "not 1 arguments";
    QTest::newRow("long date") << QByteArray("add-entry\t12/24/2026 12:30 p.m. x\tn\n") << "21 characters";
    // A 1000-byte command name is quoted only in part, and the closing quote proves the quote ends
    // where it was cut.
    QTest::newRow("long command name is cut") << QByteArray(1000, 'z') + "\n" << "'zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz'";
    // clang-format on
}

void TestInstanceRequest::linesItRefuses()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, error);
    const ParsedRequest parsed = parseRequest(line);
    QVERIFY2(parsed.error.contains(error), qPrintable(parsed.error));
    // Every refusal stays short, however long the line that caused it.
    QVERIFY(parsed.error.size() < 200);
}

// An answer is a word that tells the outcome (shown, done or refused), then, where there is one,
// its text after a tab, escaped as in requests.
void TestInstanceRequest::answersRoundTrip()
{
    // clang-format off
    const struct { Command command; Answer answer; QByteArray line; } cases[] = {
        {Command::Show, {true, {}}, "shown\n"},
        {Command::Planner, {true, "The planner is open."}, "done\tThe planner is open.\n"},
        {Command::AddEntry, {false, "a\tb\\c"}, "refused\ta\\tb\\\\c\n"},
    };
    // clang-format on
    for (const auto &c : cases) {
        // Both ways must match: encoding gives the exact line, and parsing that line gives back
        // the answer.
        QCOMPARE(encodeAnswer(c.command, c.answer), c.line);
        QCOMPARE(parseAnswer(c.line), std::optional<Answer>(c.answer));
    }
    // A line break in the text would end the answer early: it becomes a blank.
    QCOMPARE(parseAnswer(encodeAnswer(Command::News, {false, "one\ntwo"})),
             std::optional<Answer>(Answer{false, "one two"}));
    // Refused answers: no newline, an unknown word, done without its text, a second field, an
    // unknown escape, and a carriage return inside the text.
    for (const QByteArray &bad :
         {QByteArray("shown"), QByteArray("ok\n"), QByteArray("done\n"), QByteArray("done\ta\tb\n"),
          QByteArray("done\t\\q\n"), QByteArray("refused\tone\rtwo\n")})
        QVERIFY2(!parseAnswer(bad), bad.constData());
}

// Runs without a GUI application, since only parsing and encoding are tested.
QTEST_GUILESS_MAIN(TestInstanceRequest)
#include "test_instance_request.moc"
