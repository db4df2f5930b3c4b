#pragma once
// A quick-start command line as the words it runs: the program and its
// arguments, split as a person writes them for this system. On Linux that is
// a shell's quoting (single and double quotes, backslash escapes, "#" starting
// a comment) without any expansion and without a shell run; on Windows it is
// the system's own command-line rules.

#include <QString>
#include <QStringList>

namespace venbrook {

enum class CommandFault {
    None,
    OpenQuote,         // a quote that is never closed
    TrailingBackslash, // a backslash at the very end, escaping nothing
};

struct CommandWords
{
    QStringList words; // the program first; empty for a blank line
    CommandFault fault = CommandFault::None;

    bool ok() const { return fault == CommandFault::None; }
};

// Splits line into the program and its arguments. A line the rules cannot
// read gives no words and says why.
CommandWords splitCommandLine(const QString &line);

// The program a command line starts: its first word, quotes removed; empty
// when the line names none or cannot be split.
QString commandProgram(const QString &line);

// word as splitCommandLine reads it back whole: as it is where nothing in it
// needs quoting, else in double quotes.
QString quotedWord(const QString &word);
// program (a path) as the first word of a command line.
QString quotedProgram(const QString &program);

// words as one command line that splitCommandLine splits back into exactly
// these words. A word with a line break cannot be stored.
QString commandLineOf(const QStringList &words);

} // namespace venbrook
