#pragma once
// Desktop entries, as the freedesktop.org Desktop Entry Specification writes
// them: what one application's .desktop file says about its name, its icon,
// where it is shown and how it starts. Read from bytes alone, so that what
// decides is testable without any file.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace venbrook::apps {

// What an entry is read against.
struct EntryContext
{
    // The keys of localized values to try, best first (localeKeys()).
    QStringList localeKeys;
    // The desktops the user runs, from XDG_CURRENT_DESKTOP ("GNOME", "XFCE").
    QStringList currentDesktops;
    // Whether a program named by TryExec or by Exec's first word can be run:
    // an executable file at an absolute path, or a name found on PATH.
    std::function<bool(const QString &program)> programFound;
    // The words that run a command in a terminal ("x-terminal-emulator",
    // "-e"), for entries with Terminal=true; none when there is no terminal.
    QStringList terminal;
};

// The keys to try for a localized value, best first, for a locale named as
// LC_MESSAGES names it: "sr_RS.UTF-8@latin" gives sr_RS@latin, sr_RS,
// sr@latin and sr. "C", "POSIX" and the empty name give none.
QStringList localeKeys(const QString &locale);

// An application to offer.
struct Application
{
    QString id;      // the desktop file id, "org.gimp.GIMP.desktop"
    QString name;    // the localized name, on one line
    QString icon;    // a theme icon's name or an absolute path; may be empty
    QString command; // what runs it, as the launcher takes a command line
};

enum class EntryKind {
    Shown,  // an application to offer
    Left,   // a good entry not to offer: Hidden, NoDisplay, another desktop's,
            // not an application, or its TryExec or program is missing
    Broken, // not an entry that can be read whole: never shown, never run
};

struct Entry
{
    EntryKind kind = EntryKind::Broken;
    Application application; // with Shown: all but the id
    QString why;             // with Left and Broken: one line saying why
};

// The entry that a desktop file's bytes hold. The file must be UTF-8 and
// begin (after comments) with its [Desktop Entry] group, every line must be a
// comment, a group or a key=value pair, and an application needs a Name and
// an Exec that execWords() can split.
Entry readDesktopEntry(const QByteArray &bytes, const EntryContext &context);

// The words of an Exec value (its string escapes already undone) with its
// field codes (%f, %U, %i, ...) removed and "%%" read as "%", quoted and
// escaped as freedesktop.org's desktop entry rules say (in double quotes a backslash escapes
// a quote, a backquote, a dollar sign or a backslash; single quotes and
// backslashes outside quotes as a shell reads them). Nothing for
// unbalanced quotes, an unknown field code, a "%" at its end, an empty word,
// a word with a line break (no command line could store it), or no words.
std::optional<QStringList> execWords(const QString &exec);

} // namespace venbrook::apps
