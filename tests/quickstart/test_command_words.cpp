// A quick-start command split into the program and its arguments as a person
// writes it: quotes group words, a backslash escapes, nothing is expanded, and
// a line the rules cannot read is told, not run.

#include "quickstart/command_words.h"

#include <QTest>

using namespace venbrook;

Q_DECLARE_METATYPE(venbrook::CommandFault)

class TestCommandWords : public QObject
{
    Q_OBJECT

private slots:
    void split_data();
    void split();
    void quotedProgramReadsBackWhole_data();
    void quotedProgramReadsBackWhole();
};

// Each row gives a raw line, the words it should split into and the fault expected. Every row with
// a fault expects an empty list, so a line that cannot be read hands on no partial words.
void TestCommandWords::split_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<CommandFault>("fault");
    const QStringList none;
    const auto ok = CommandFault::None;
    // A line of nothing but blanks gives no words and still counts as read, not as a fault.
    QTest::newRow("blank") << "   " << none << ok;
    QTest::newRow("program alone") << "xterm" << QStringList{"xterm"} << ok;
    QTest::newRow("double quotes group")
        << "touch \"/tmp/my file\"" << QStringList{"touch", "/tmp/my file"} << ok;
    // A pair of quotes with nothing between still makes a word, so this line gives three words
    // with an empty one in the middle.
    QTest::newRow("empty quotes are an empty word")
        << "printf \"\" x" << QStringList{"printf", "", "x"} << ok;
#ifdef Q_OS_WIN
    // The system's own rules: backslashes are path separators, except
    // before a quote; a quote doubled inside quotes is one quote.
    QTest::newRow("windows path") << "C:\\Tools\\run.exe -v"
                                  << QStringList{"C:\\Tools\\run.exe", "-v"} << ok;
    // The program's own word ends at its closing quote even right after a backslash, so the
    // backslash stays in the path. Compare the argument row below, where backslashes before a
    // quote are read differently.
    QTest::newRow("quoted program with a trailing backslash")
        << "\"C:\\My Tools\\\" x" << QStringList{"C:\\My Tools\\", "x"} << ok;
    QTest::newRow("escaped quote") << "echo \\\"hi\\\"" << QStringList{"echo", "\"hi\""} << ok;
    // In an argument, the two backslashes before the quote in "a\\" become one and the quote then
    // closes the word, leaving "a\" and then "b".
    QTest::newRow("backslashes before a quote")
        << "echo \"a\\\\\" b" << QStringList{"echo", "a\\", "b"} << ok;
    QTest::newRow("single quotes are plain characters")
        << "echo 'a b'" << QStringList{"echo", "'a", "b'"} << ok;
    // An unclosed quote anywhere is reported as OpenQuote, with no words.
    QTest::newRow("open quote") << "echo \"a b" << none << CommandFault::OpenQuote;
    QTest::newRow("open quote in the program")
        << "\"C:\\My Tools\\run.exe" << none << CommandFault::OpenQuote;
#else
    // Off Windows, single and double quotes both group, and either kind is plain inside the other.
    QTest::newRow("single quotes group")
        << "xterm -title 'Hello there' -e sleep 20"
        << QStringList{"xterm", "-title", "Hello there", "-e", "sleep", "20"} << ok;
    QTest::newRow("quotes of the other kind inside")
        << "sh -c \"echo 'a b'\" 'say \"hi\"'"
        << QStringList{"sh", "-c", "echo 'a b'", "say \"hi\""} << ok;
    QTest::newRow("backslash escapes a blank and a quote")
        << "ls my\\ file \\'x" << QStringList{"ls", "my file", "'x"} << ok;
    // Inside double quotes a backslash escapes only a quote or another backslash. Before "d" it is
    // kept, so the word reads a"b\c\d.
    QTest::newRow("backslash inside double quotes")
        << "echo \"a\\\"b\\\\c\\d\"" << QStringList{"echo", "a\"b\\c\\d"} << ok;
    // Inside single quotes a backslash is an ordinary character and cannot escape the closing
    // quote, so 'a\' closes after the backslash.
    QTest::newRow("backslash inside single quotes is plain")
        << "echo 'a\\'" << QStringList{"echo", "a\\"} << ok;
    QTest::newRow("nothing is expanded")
        << "echo $HOME `id` ~ *.txt $(id)"
        << QStringList{"echo", "$HOME", "`id`", "~", "*.txt", "$(id)"} << ok;
    QTest::newRow("no shell: operators are words")
        << "echo a; rm b | c > d" << QStringList{"echo", "a;", "rm", "b", "|", "c", ">", "d"} << ok;
    // A # starts a comment only at the start of a word. "a#b" is kept whole and "#rest" with
    // everything after it is dropped.
    QTest::newRow("a word starting with # begins a comment")
        << "run a#b #rest" << QStringList{"run", "a#b"} << ok;
    QTest::newRow("open single quote")
        << "xterm -title 'Hello there" << none << CommandFault::OpenQuote;
    QTest::newRow("open double quote") << "touch \"/tmp/x" << none << CommandFault::OpenQuote;
    QTest::newRow("backslash at the end") << "echo a\\" << none << CommandFault::TrailingBackslash;
    // A backslash at the end inside an open quote is reported as OpenQuote, not TrailingBackslash,
    // because the unclosed quote is what is reported.
    QTest::newRow("backslash at the end inside a quote")
        << "echo \"a\\" << none << CommandFault::OpenQuote;
#endif
}

// Besides the words and the fault, this checks that ok() is true exactly when the fault is None.
void TestCommandWords::split()
{
    QFETCH(QString, line);
    QFETCH(QStringList, words);
    QFETCH(CommandFault, fault);
    const CommandWords split = splitCommandLine(line);
    QCOMPARE(split.words, words);
    QCOMPARE(split.fault, fault);
    QCOMPARE(split.ok(), fault == CommandFault::None);
}

// Each row pairs a program path with the line quotedProgram must make of it. Quotes are added only
// where the path would otherwise split or be read differently.
void TestCommandWords::quotedProgramReadsBackWhole_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("line");
#ifdef Q_OS_WIN
    QTest::newRow("plain") << "C:\\Tools\\run.exe"
                           << "C:\\Tools\\run.exe";
    QTest::newRow("blank") << "C:\\My Tools\\run.exe"
                           << "\"C:\\My Tools\\run.exe\"";
    // The folder's trailing backslash stays inside the quotes, because the program's word ends at
    // its closing quote, as in the split rows above.
    QTest::newRow("folder, no file") << "C:\\My Tools\\"
                                     << "\"C:\\My Tools\\\"";
#else
    QTest::newRow("plain") << "/usr/bin/gimp"
                           << "/usr/bin/gimp";
    // A dollar sign needs no quoting, since splitCommandLine expands nothing.
    QTest::newRow("dollar needs nothing") << "/opt/$x"
                                          << "/opt/$x";
    QTest::newRow("blank") << "/opt/my tools/run"
                           << "\"/opt/my tools/run\"";
    // Inside the added double quotes, each quote in the path is written with a backslash before
    // it.
    QTest::newRow("double quote") << "/opt/say \"hi\""
                                  << "\"/opt/say \\\"hi\\\"\"";
    QTest::newRow("single quote") << "/opt/it's"
                                  << "\"/opt/it's\"";
    QTest::newRow("backslash") << "/opt/a\\b"
                               << "\"/opt/a\\\\b\"";
    // A leading # is quoted so the whole path is not read as a comment.
    QTest::newRow("starts as a comment would") << "#run"
                                               << "\"#run\"";
#endif
}

// A round trip: the quoted line must split back into exactly the program. The extra " -v" checks
// that the quoting ends where the program does.
void TestCommandWords::quotedProgramReadsBackWhole()
{
    QFETCH(QString, program);
    QFETCH(QString, line);
    QCOMPARE(quotedProgram(program), line);
    QCOMPARE(splitCommandLine(line).words, QStringList{program});
    // Arguments after it stay arguments.
    QCOMPARE(splitCommandLine(line + QStringLiteral(" -v")).words,
             (QStringList{program, QStringLiteral("-v")}));
}

QTEST_GUILESS_MAIN(TestCommandWords)
#include "test_command_words.moc"
