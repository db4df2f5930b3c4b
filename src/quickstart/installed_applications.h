#pragma once
// The applications installed for this user: the desktop entries in the
// "applications" folders of the user's and the system's data folders
// (XDG_DATA_HOME, then XDG_DATA_DIRS, where Flatpak and Snap export theirs
// too), as a desktop's own menu lists them. On Windows, the Start menu's
// shortcuts.

#include "quickstart/desktop_entry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace venbrook::apps {

// Largest desktop entry read: a bigger file is no desktop entry.
inline constexpr qint64 kMaxEntryBytes = 1 << 20;

// Where to look and what to read the entries against.
struct ApplicationSearch
{
    // The data folders, the user's first; each one's "applications" folder is
    // read, and an entry found in an earlier one hides one of the same id in
    // a later one. On Windows: the Start menu's program folders themselves.
    QStringList dataFolders;
    EntryContext context;

    // From XDG_DATA_HOME, XDG_DATA_DIRS, XDG_CURRENT_DESKTOP, LC_ALL,
    // LC_MESSAGES, LANG and LANGUAGE, with PATH to find programs and
    // x-terminal-emulator for those that run in a terminal.
    static ApplicationSearch fromEnvironment();
};

struct ApplicationListing
{
    QList<Application> applications; // by name, without regard to case
    qsizetype broken = 0;            // entries skipped as unreadable
};

// Every application the entries offer. Safe on any thread; gives up early
// (with what it has) once cancelled() says so.
ApplicationListing listApplications(const ApplicationSearch &search,
                                    const std::function<bool()> &cancelled = {});

} // namespace venbrook::apps
