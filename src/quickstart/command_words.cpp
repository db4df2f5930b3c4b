#include "quickstart/command_words.h"

#if defined(Q_OS_WIN)
#include <qt_windows.h>
#include <shellapi.h>
#elif defined(VENBROOK_HAVE_GLIB)
#include <glib.h>
#else
#include <QProcess>
#endif

namespace venbrook {

namespace {

#if defined(Q_OS_WIN) || !defined(VENBROOK_HAVE_GLIB)
// Windows' rules leave an open quote running to the end of the line; a
// person who wrote one meant something else. Outside the program's name, a
// quote after an odd run of backslashes is a literal one.
bool hasOpenDoubleQuote(const QString &line)
{
    qsizetype i = 0;
    if (line.startsWith(u'"')) {
        i = line.indexOf(u'"', 1);
        if (i < 0)
            return true;
        ++i;
    }
    bool open = false;
    int backslashes = 0;
    for (; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u'"' && backslashes % 2 == 0)
            open = !open;
        backslashes = c == u'\\' ? backslashes + 1 : 0;
    }
    return open;
}
#endif

#if defined(Q_OS_WIN)

CommandWords splitWords(const QString &line)
{
    // With leading blanks the system takes an empty program name.
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty())
        return {};
    if (hasOpenDoubleQuote(trimmed))
        return {{}, CommandFault::OpenQuote};
    int count = 0;
    LPWSTR *argv = CommandLineToArgvW(reinterpret_cast<LPCWSTR>(trimmed.utf16()), &count);
    if (!argv)
        return {};
    CommandWords out;
    for (int i = 0; i < count; ++i)
        out.words << QString::fromWCharArray(argv[i]);
    LocalFree(argv);
    return out;
}

#elif defined(VENBROOK_HAVE_GLIB)

// GLib's parser, as the desktop's own launchers use it.
bool parse(const QByteArray &utf8, QStringList *words, bool *empty)
{
    gint count = 0;
    gchar **argv = nullptr;
    GError *error = nullptr;
    if (!g_shell_parse_argv(utf8.constData(), &count, &argv, &error)) {
        *empty = error->domain == G_SHELL_ERROR && error->code == G_SHELL_ERROR_EMPTY_STRING;
        g_error_free(error);
        return false;
    }
    for (gint i = 0; i < count; ++i)
        words->append(QString::fromUtf8(argv[i]));
    g_strfreev(argv);
    return true;
}

CommandWords splitWords(const QString &line)
{
    CommandWords out;
    bool empty = false;
    if (parse(line.toUtf8(), &out.words, &empty) || empty)
        return out;
    // GLib says "bad quoting" for both faults; a backslash at the end has
    // something to escape once a blank follows, an open quote never closes.
    QStringList ignored;
    const bool endsInBackslash = parse(line.toUtf8() + ' ', &ignored, &empty);
    return {{}, endsInBackslash ? CommandFault::TrailingBackslash : CommandFault::OpenQuote};
}

#else

CommandWords splitWords(const QString &line)
{
    if (hasOpenDoubleQuote(line))
        return {{}, CommandFault::OpenQuote};
    return {QProcess::splitCommand(line), CommandFault::None};
}

#endif

} // namespace

CommandWords splitCommandLine(const QString &line)
{
    return splitWords(line);
}

QString commandProgram(const QString &line)
{
    const QStringList words = splitWords(line).words;
    return words.isEmpty() ? QString() : words.first();
}

QString quotedWord(const QString &word)
{
#if defined(Q_OS_WIN)
    // The system's rules: a quote is escaped by a backslash, and so are the
    // backslashes right before a quote or before the closing one; any other
    // backslash is only a backslash.
    const bool plain =
        !word.isEmpty() && !word.contains(u' ') && !word.contains(u'\t') && !word.contains(u'"');
    if (plain)
        return word;
    QString quoted = QStringLiteral("\"");
    qsizetype backslashes = 0;
    for (const QChar c : word) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        quoted += QString(c == u'"' ? 2 * backslashes + 1 : backslashes, u'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted += QString(2 * backslashes, u'\\');
    return quoted + u'"';
#elif !defined(VENBROOK_HAVE_GLIB)
    // Qt's splitting: inside quotes a literal quote is written as three.
    const bool plain =
        !word.isEmpty() && !word.contains(u' ') && !word.contains(u'\t') && !word.contains(u'"');
    if (plain)
        return word;
    QString quoted = word;
    quoted.replace(u'"', QStringLiteral("\"\"\""));
    return u'"' + quoted + u'"';
#else
    bool plain = !word.isEmpty() && !word.startsWith(u'#');
    for (const QChar c : word) {
        if (c.isSpace() || c == u'"' || c == u'\'' || c == u'\\') {
            plain = false;
            break;
        }
    }
    if (plain)
        return word;
    // Inside double quotes only a quote and a backslash need one before them.
    QString quoted = word;
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'"', QStringLiteral("\\\""));
    return u'"' + quoted + u'"';
#endif
}

QString quotedProgram(const QString &program)
{
#if defined(Q_OS_WIN)
    // The program's own word is read to its closing quote, backslashes and
    // all, and a Windows file name holds no quote.
    const bool plain = !program.isEmpty() && !program.contains(u' ') && !program.contains(u'\t');
    return plain ? program : u'"' + program + u'"';
#else
    return quotedWord(program);
#endif
}

QString commandLineOf(const QStringList &words)
{
    QStringList quoted;
    quoted.reserve(words.size());
    for (const QString &word : words)
        quoted << (quoted.isEmpty() ? quotedProgram(word) : quotedWord(word));
    return quoted.join(u' ');
}

} // namespace venbrook
