#include "quickstart/installed_applications.h"

#include "quickstart/command_words.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace venbrook::apps {

namespace {

#ifdef Q_OS_WIN
// The Start menu's shortcuts to programs: each .lnk file whose target is an
// .exe file that exists, by the shortcut's name.
ApplicationListing listInstalled(const ApplicationSearch &search,
                                 const std::function<bool()> &cancelled)
{
    ApplicationListing listing;
    QSet<QString> seen;
    for (const QString &folder : search.dataFolders) {
        QDirIterator it(folder, {QStringLiteral("*.lnk")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext() && !(cancelled && cancelled())) {
            it.next();
            const QFileInfo shortcut = it.fileInfo();
            const QString target = shortcut.symLinkTarget();
            if (target.isEmpty() ||
                !target.endsWith(QLatin1StringView(".exe"), Qt::CaseInsensitive) ||
                !QFileInfo(target).isFile()) {
                continue;
            }
            const QString id = QDir(folder).relativeFilePath(shortcut.filePath());
            if (seen.contains(id))
                continue;
            seen.insert(id);
            listing.applications.append(
                Application{id, shortcut.completeBaseName(), target,
                            commandLineOf({QDir::toNativeSeparators(target)})});
        }
    }
    return listing;
}

ApplicationSearch searchFromEnvironment()
{
    ApplicationSearch search;
    search.dataFolders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    return search;
}

#else
// Folders nest no deeper than this under "applications"; deeper is a loop.
constexpr int kMaxDepth = 8;

// An XDG variable's folders; relative ones are ignored, as desktops ignore them.
QStringList absoluteFolders(const QString &value)
{
    QStringList folders;
    for (const QString &folder : value.split(u':', Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(folder))
            folders << QDir::cleanPath(folder);
    return folders;
}

// Each entry's files, best first, by desktop file id: the path below
// "applications", with "/" as "-".
using FoundEntries = QHash<QString, QList<QFileInfo>>;

// The entries under folder, in the order found.
void collectEntries(const QString &folder, const QString &prefix, int depth, QSet<QString> &visited,
                    FoundEntries &found, QStringList &order)
{
    // A folder reached twice (through a link that loops, or two links to
    // one) is read once.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || depth > kMaxDepth || visited.contains(canonical))
        return;
    visited.insert(canonical);
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    QStringList subfolders;
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isDir()) {
            subfolders << info.fileName();
            continue;
        }
        if (!info.fileName().endsWith(QLatin1StringView(".desktop")))
            continue;
        const QString id = prefix + info.fileName();
        auto at = found.find(id);
        if (at == found.end()) {
            order << id;
            at = found.insert(id, {});
        }
        at->append(info);
    }
    subfolders.sort();
    for (const QString &sub : std::as_const(subfolders))
        collectEntries(folder + u'/' + sub, prefix + sub + u'-', depth + 1, visited, found, order);
}

// An entry file's bytes, read only when it is an ordinary file of at most
// kMaxEntryBytes: a link to a pipe would never answer, a device never end.
// The listing's own look at the file decides, so that no file is looked at twice.
std::optional<QByteArray> entryBytes(const QFileInfo &info)
{
    if (!info.isFile() || info.size() > kMaxEntryBytes)
        return std::nullopt;
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly) || file.isSequential())
        return std::nullopt;
    QByteArray bytes = file.read(kMaxEntryBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > kMaxEntryBytes)
        return std::nullopt;
    return bytes;
}

ApplicationSearch searchFromEnvironment()
{
    ApplicationSearch search;
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (!QDir::isAbsolutePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (absoluteFolders(dataDirs).isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    search.dataFolders = QStringList{QDir::cleanPath(dataHome)} + absoluteFolders(dataDirs);
    search.dataFolders.removeDuplicates();

    EntryContext &context = search.context;
    context.currentDesktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
    // The language of messages, as gettext picks it; LANGUAGE may list more.
    QString locale = qEnvironmentVariable("LC_ALL");
    if (locale.isEmpty())
        locale = qEnvironmentVariable("LC_MESSAGES");
    if (locale.isEmpty())
        locale = qEnvironmentVariable("LANG");
    const QStringList own = localeKeys(locale);
    if (!own.isEmpty()) {
        for (const QString &language :
             qEnvironmentVariable("LANGUAGE").split(u':', Qt::SkipEmptyParts))
            context.localeKeys << localeKeys(language);
    }
    context.localeKeys << own;
    context.localeKeys.removeDuplicates();
    context.programFound = [](const QString &program) {
        if (QDir::isAbsolutePath(program)) {
            const QFileInfo info(program);
            return info.isFile() && info.isExecutable();
        }
        return !program.contains(u'/') && !QStandardPaths::findExecutable(program).isEmpty();
    };
    // Debian's choice of terminal, where one is installed.
    if (!QStandardPaths::findExecutable(QStringLiteral("x-terminal-emulator")).isEmpty())
        context.terminal = QStringList{QStringLiteral("x-terminal-emulator"), QStringLiteral("-e")};
    return search;
}

// The applications the desktop entries of the data folders offer, as a
// desktop's menu lists them.
ApplicationListing listInstalled(const ApplicationSearch &search,
                                 const std::function<bool()> &cancelled)
{
    FoundEntries found;
    QStringList order;
    QSet<QString> visited;
    for (const QString &folder : search.dataFolders)
        collectEntries(folder + QStringLiteral("/applications"), QString(), 0, visited, found,
                       order);

    // Each program is looked for once, however many entries name it.
    QHash<QString, bool> programs;
    EntryContext context = search.context;
    if (const auto findProgram = search.context.programFound) {
        context.programFound = [&programs, findProgram](const QString &program) {
            auto at = programs.constFind(program);
            if (at == programs.constEnd())
                at = programs.insert(program, findProgram(program));
            return *at;
        };
    }

    ApplicationListing listing;
    for (const QString &id : std::as_const(order)) {
        if (cancelled && cancelled())
            break;
        // The first file of an id decides, unless it cannot be read at all:
        // then the next one does.
        for (const QFileInfo &file : found.value(id)) {
            const std::optional<QByteArray> bytes = entryBytes(file);
            const Entry entry = bytes ? readDesktopEntry(*bytes, context)
                                      : Entry{EntryKind::Broken, {}, QStringLiteral("unreadable")};
            if (entry.kind == EntryKind::Broken) {
                ++listing.broken;
                continue;
            }
            if (entry.kind == EntryKind::Shown) {
                Application application = entry.application;
                application.id = id;
                listing.applications.append(std::move(application));
            }
            break;
        }
    }
    return listing;
}
#endif

} // namespace

ApplicationSearch ApplicationSearch::fromEnvironment()
{
    return searchFromEnvironment();
}

ApplicationListing listApplications(const ApplicationSearch &search,
                                    const std::function<bool()> &cancelled)
{
    ApplicationListing listing = listInstalled(search, cancelled);
    std::sort(listing.applications.begin(), listing.applications.end(),
              [](const Application &a, const Application &b) {
                  const int byName = a.name.compare(b.name, Qt::CaseInsensitive);
                  return byName != 0 ? byName < 0 : a.id < b.id;
              });
    return listing;
}

} // namespace venbrook::apps
