// The installed applications: one desktop entry read from its bytes (names,
// icons, the command it runs, which entries are left out and which are
// broken), and the listing of the data folders, where an entry of the user's
// hides the system's of the same id and no file or link can stall or loop it.

#include "quickstart/command_words.h"
#include "quickstart/installed_applications.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace venbrook;
using namespace venbrook::apps;
using venbrook::test::writeFile;

// Registers EntryKind as a Qt metatype so it can be a column in QTest data tables and be read back
// with QFETCH.
Q_DECLARE_METATYPE(venbrook::apps::EntryKind)

namespace {

// A fixed context, so results do not depend on the machine running the tests. It sets German
// locale keys, XFCE as the current desktop, a program lookup that knows only five names, and a
// terminal prefix. Rows such as "TryExec missing" and "program missing" rely on their names not
// being in that list.
EntryContext testContext()
{
    EntryContext context;
    context.localeKeys = localeKeys(QStringLiteral("de_DE.UTF-8"));
    context.currentDesktops = {QStringLiteral("XFCE")};
    const QStringList programs{"firefox", "sh", "present", "/usr/bin/flatpak", "/opt/app/run"};
    // The list is captured by value, so the lookup stays valid after this function returns.
    context.programFound = [programs](const QString &p) { return programs.contains(p); };
    // These words go before the command when an entry has Terminal=true, as the "in a terminal"
    // row shows.
    context.terminal = {QStringLiteral("x-terminal-emulator"), QStringLiteral("-e")};
    return context;
}

// An application entry: its group, then lines.
QByteArray entry(const QByteArray &lines)
{
    // Adds the group line and Type=Application. Rows that need another group or type, or none at
    // all, build their bytes themselves.
    return "[Desktop Entry]\nType=Application\n" + lines;
}

} // namespace

class TestInstalledApplications : public QObject
{
    Q_OBJECT

private slots:
    void localeKeysBestFirst_data();
    void localeKeysBestFirst();
    void readsOneEntry_data();
    void readsOneEntry();
    void listsTheDataFoldersAsADesktopMenuDoes();
    void listingSurvivesHostileFiles();
};

// Keys run from most to least specific: language_COUNTRY@modifier, language_COUNTRY,
// language@modifier, language. The encoding is always dropped. C, POSIX and an unset locale give
// no keys, so only the plain key applies.
void TestInstalledApplications::localeKeysBestFirst_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("all parts") << "sr_RS.UTF-8@latin"
                               << QStringList{"sr_RS@latin", "sr_RS", "sr@latin", "sr"};
    QTest::newRow("country") << "de_DE.UTF-8" << QStringList{"de_DE", "de"};
    QTest::newRow("language") << "fr" << QStringList{"fr"};
    QTest::newRow("C") << "C.UTF-8" << QStringList{};
    QTest::newRow("POSIX") << "POSIX" << QStringList{};
    QTest::newRow("unset") << "" << QStringList{};
}

void TestInstalledApplications::localeKeysBestFirst()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, keys);
    QCOMPARE(localeKeys(locale), keys);
}

void TestInstalledApplications::readsOneEntry_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<EntryKind>("kind");
    QTest::addColumn<QString>("name");
    // The words the launcher gets from the command: the proof that quoting survives.
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("why"); // part of why an entry is left out or broken
    const EntryKind shown = EntryKind::Shown;
    const EntryKind left = EntryKind::Left;
    const EntryKind broken = EntryKind::Broken;
    const QStringList firefox{"firefox"};
    // clang-format off
    QTest::newRow("plain") << entry("Name=Fox\nExec=firefox %u\nIcon=firefox\n") << shown << "Fox" << firefox << "";
    // Every listed field code is removed along with its word when it stands alone, and %% becomes
    // a single %, so "100%%" ends up as "100%".
    QTest::newRow("field codes go") << entry("Name=Fox\nExec=firefox --new %F %i %c %k 100%% %d%D%n%N%v%m\n") << shown << "Fox" << QStringList{"firefox", "--new", "100%"} << "";
    QTest::newRow("quoting and escapes") << entry(R"(Name=Run
Exec="/opt/app/run" "a b" "say \"hi\"" "\\$HOME" "x\\\\y" 'single "q"' back\ slash a\sb
)") << shown << "Run" << QStringList{"/opt/app/run", "a b", "say \"hi\"", "$HOME", "x\\y", "single \"q\"", "back slash", "a", "b"} << "";
    // %% becomes % inside single quotes too.
    QTest::newRow("shell words") << entry("Name=Sh\nExec=sh -c 'echo 50%%; exit'\n") << shown << "Sh" << QStringList{"sh", "-c", "echo 50%; exit"} << "";
    // The @@u ... @@ markers are dropped together with the field code between them, leaving only
    // the flatpak run words.
    QTest::newRow("flatpak export") << entry("Name=GIMP\nExec=/usr/bin/flatpak run --branch=stable --command=gimp org.gimp.GIMP @@u %U @@\n") << shown << "GIMP" << QStringList{"/usr/bin/flatpak", "run", "--branch=stable", "--command=gimp", "org.gimp.GIMP"} << "";
    QTest::newRow("in a terminal") << entry("Name=Top\nExec=firefox\nTerminal=true\n") << shown << "Top" << QStringList{"x-terminal-emulator", "-e", "firefox"} << "";
    // de_DE beats de, which beats the plain Name. The order of the lines in the file does not
    // matter, as the next row shows.
    QTest::newRow("localized, country first") << entry("Name=App\nName[de]=Anw\nName[de_DE]=Anwendung\nName[fr]=Appli\nExec=firefox\n") << shown << "Anwendung" << firefox << "";
    QTest::newRow("localized, language") << entry("Name[de]=Anw\nName=App\nExec=firefox\n") << shown << "Anw" << firefox << "";
    QTest::newRow("other language") << entry("Name=App\nName[fr]=Appli\nExec=firefox\n") << shown << "App" << firefox << "";
    // The escapes \n, \t and \s in a Name each become a blank, so the name stays on one line.
    QTest::newRow("name on one line") << entry("Name=Two\\nLines\\tand\\stabs\nExec=firefox\n") << shown << "Two Lines and tabs" << firefox << "";
    // Comment and blank lines are skipped, CR LF line ends are read, and blanks around the = and
    // at the value's ends are trimmed.
    QTest::newRow("comments, blanks, CR LF, spaces") << QByteArray("# made by hand\r\n\r\n[Desktop Entry]\r\nType = Application\r\nName =  Fox \r\nExec= firefox\r\n") << shown << "Fox" << firefox << "";
    QTest::newRow("actions' Exec is not the app's") << entry("Name=Fox\nExec=firefox\nActions=new;\n[Desktop Action new]\nName=New\nExec=sh -c new\n") << shown << "Fox" << firefox << "";
    // Desktop names are matched without regard to case, so "xfce" matches XFCE. NotShowIn=KDE does
    // not apply here.
    QTest::newRow("for this desktop") << entry("Name=X\nExec=firefox\nOnlyShowIn=GNOME;xfce;\nNotShowIn=KDE;\n") << shown << "X" << firefox << "";
    QTest::newRow("TryExec found") << entry("Name=X\nExec=firefox\nTryExec=present\n") << shown << "X" << firefox << "";
    QTest::newRow("NoDisplay") << entry("Name=X\nExec=firefox\nNoDisplay=true\n") << left << "" << QStringList{} << "NoDisplay";
    QTest::newRow("Hidden") << entry("Name=X\nExec=firefox\nHidden=true\n") << left << "" << QStringList{} << "Hidden";
    QTest::newRow("other desktops only") << entry("Name=X\nExec=firefox\nOnlyShowIn=GNOME;KDE;\n") << left << "" << QStringList{} << "OnlyShowIn";
    QTest::newRow("not this desktop") << entry("Name=X\nExec=firefox\nNotShowIn=XFCE;\n") << left << "" << QStringList{} << "NotShowIn";
    QTest::newRow("TryExec missing") << entry("Name=X\nExec=firefox\nTryExec=absent\n") << left << "" << QStringList{} << "TryExec";
    // An Exec program with a path is checked with programFound as well, and /usr/bin/absent is not
    // among the known names.
    QTest::newRow("program missing") << entry("Name=X\nExec=/usr/bin/absent\n") << left << "" << QStringList{} << "Exec names no program";
    QTest::newRow("a link") << QByteArray("[Desktop Entry]\nType=Link\nName=X\nURL=https://example.org\n") << left << "" << QStringList{} << "not an application";
    QTest::newRow("unbalanced double quote") << entry("Name=X\nExec=firefox \"unclosed\n") << broken << "" << QStringList{} << "Exec";
    QTest::newRow("unbalanced single quote") << entry("Name=X\nExec=sh -c 'echo\n") << broken << "" << QStringList{} << "Exec";
    QTest::newRow("unknown field code") << entry("Name=X\nExec=firefox %z\n") << broken << "" << QStringList{} << "Exec";
    QTest::newRow("percent at end") << entry("Name=X\nExec=firefox 100%\n") << broken << "" << QStringList{} << "Exec";
    // The entry rejects an empty word, even though splitCommandLine on its own accepts one.
    QTest::newRow("empty word") << entry("Name=X\nExec=firefox \"\"\n") << broken << "" << QStringList{} << "Exec";
    QTest::newRow("line break in a word") << entry("Name=X\nExec=firefox \"a\\nb\"\n") << broken << "" << QStringList{} << "Exec";
    QTest::newRow("no Exec") << entry("Name=X\n") << broken << "" << QStringList{} << "no Exec";
    QTest::newRow("no Name") << entry("Exec=firefox\n") << broken << "" << QStringList{} << "no Name";
    QTest::newRow("no Type") << QByteArray("[Desktop Entry]\nName=X\nExec=firefox\n") << broken << "" << QStringList{} << "no Type";
    QTest::newRow("no group") << QByteArray("Name=X\nExec=firefox\n") << broken << "" << QStringList{} << "line 1";
    QTest::newRow("another group first") << QByteArray("[Desktop Action x]\n[Desktop Entry]\nType=Application\nName=X\nExec=firefox\n") << broken << "" << QStringList{} << "begin";
    QTest::newRow("group twice") << entry("Name=X\nExec=firefox\n[Desktop Entry]\n") << broken << "" << QStringList{} << "twice";
    QTest::newRow("a line of prose") << entry("Name=X\nExec=firefox\nthis is not a key\n") << broken << "" << QStringList{} << "line 5";
    QTest::newRow("a bad key") << entry("Na me=X\nExec=firefox\n") << broken << "" << QStringList{} << "line 3";
    QTest::newRow("not UTF-8") << entry("Name=Caf\xe9\nExec=firefox\n") << broken << "" << QStringList{} << "UTF-8";
    // Bytes that stop partway through a UTF-8 sequence are reported, even when they sit in a
    // comment line.
    QTest::newRow("UTF-8 cut off at the end") << entry("Name=Fox\nExec=firefox\n#\xe2\x82") << broken << "" << QStringList{} << "UTF-8";
    QTest::newRow("empty file") << QByteArray() << broken << "" << QStringList{} << "no [Desktop Entry]";
    // clang-format on
}

// A shown entry is checked by its name and by the words the launcher would split from its command.
// Any other kind must carry no command and a reason containing the row's fragment; the full reason
// is printed if that check fails.
void TestInstalledApplications::readsOneEntry()
{
    QFETCH(QByteArray, bytes);
    QFETCH(EntryKind, kind);
    QFETCH(QString, name);
    QFETCH(QStringList, words);
    QFETCH(QString, why);
    const Entry read = readDesktopEntry(bytes, testContext());
    QCOMPARE(read.kind, kind);
    if (kind == EntryKind::Shown) {
        QCOMPARE(read.application.name, name);
        QCOMPARE(splitCommandLine(read.application.command).words, words);
    } else {
        // Nothing half-read is handed on.
        QVERIFY(read.application.command.isEmpty());
        QVERIFY2(read.why.contains(why), qPrintable(read.why));
    }
}

namespace {

// Each application becomes "name=id" in the listing's own order, so the tests check order and ids
// at once.
QStringList namesOf(const ApplicationListing &listing)
{
    QStringList names;
    for (const Application &app : listing.applications)
        names << app.name + u'=' + app.id;
    return names;
}

// A minimal valid entry. Its Exec=sh is among testContext's known programs, and extra lines are
// appended after Exec.
QByteArray app(const QByteArray &name, const QByteArray &more = {})
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=sh\n" + more;
}

} // namespace

// The data folders are searched in the given order. The first folder holding an id wins, and a
// user's entry that is hidden or deleted takes the system's away with it.
void TestInstalledApplications::listsTheDataFoldersAsADesktopMenuDoes()
{
#ifdef Q_OS_WIN
    // The Start menu's shortcuts to programs that are there, by their names;
    // no desktop entries.
    QTemporaryDir dir;
    const QString programs = dir.filePath(QStringLiteral("Programs"));
    QVERIFY(QDir().mkpath(programs + QStringLiteral("/Tools")));
    const QString exe = dir.filePath(QStringLiteral("bin/editor.exe"));
    QVERIFY(writeFile(exe, "MZ"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("bin/readme.txt")), "x"));
    // On Windows QFile::link makes a .lnk shortcut. The shortcut to a text file and the .desktop
    // file must both stay out of the listing.
    QVERIFY(QFile::link(exe, programs + QStringLiteral("/Tools/Editor.lnk")));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("bin/readme.txt")),
                        programs + QStringLiteral("/Readme.lnk")));
    QVERIFY(writeFile(programs + QStringLiteral("/tool.desktop"), app("Not here")));
    ApplicationSearch search;
    search.dataFolders = {programs};
    const ApplicationListing listing = listApplications(search);
    // The id is the shortcut's path under the folder, and the name is its file name without
    // ".lnk".
    QCOMPARE(namesOf(listing), QStringList{"Editor=Tools/Editor.lnk"});
    // A command that starts exactly that program.
    const QStringList words = splitCommandLine(listing.applications.first().command).words;
    QCOMPARE(words.size(), 1);
    // The command is compared as a file, not as text, so differences in how the path is written do
    // not fail the test.
    QVERIFY2(QFileInfo(words.first()) == QFileInfo(exe), qPrintable(words.first()));
#else
    QTemporaryDir dir;
    const QString user = dir.filePath(QStringLiteral("home"));
    const QString system = dir.filePath(QStringLiteral("usr"));
    const QString flatpak = dir.filePath(QStringLiteral("flatpak"));
    const auto put = [](const QString &folder, const QString &file, const QByteArray &bytes) {
        return writeFile(folder + QStringLiteral("/applications/") + file, bytes);
    };
    // The user deleted one, renamed one and broke one of the system's.
    QVERIFY(put(system, "deleted.desktop", app("Deleted")));
    QVERIFY(put(user, "deleted.desktop", app("Deleted", "Hidden=true\n")));
    QVERIFY(put(system, "renamed.desktop", app("System name")));
    QVERIFY(put(user, "renamed.desktop", app("user name")));
    QVERIFY(put(system, "broken.desktop", app("Still there")));
    QVERIFY(put(user, "broken.desktop", "garbage"));
    // Ids of nested folders, and an id one data folder shares with another.
    QVERIFY(put(system, "vendor/tool.desktop", app("Vendor tool")));
    QVERIFY(put(flatpak, "vendor-tool.desktop", app("Shadowed")));
    QVERIFY(put(flatpak, "org.example.App.desktop", app("Example")));
    // A file not ending in .desktop is neither listed nor counted as broken, as listing.broken
    // staying at 1 shows.
    QVERIFY(put(system, "notes.txt", "not an entry"));

    ApplicationSearch search;
    // A data folder that does not exist is skipped without error.
    search.dataFolders = {user, system, flatpak, dir.filePath(QStringLiteral("missing"))};
    search.context = testContext();
    const ApplicationListing listing = listApplications(search);
    // "user name" sorts before "Vendor tool", so the listing sorts names without regard to case.
    QCOMPARE(namesOf(listing),
             (QStringList{"Example=org.example.App.desktop", "Still there=broken.desktop",
                          "user name=renamed.desktop", "Vendor tool=vendor-tool.desktop"}));
    QCOMPARE(listing.broken, 1);
#endif
}

void TestInstalledApplications::listingSurvivesHostileFiles()
{
#ifndef Q_OS_UNIX
    QSKIP("Fifos, links to devices and symbolic links are Unix's; on Windows QFile::link makes "
          "a shortcut, an ordinary file");
#else
    QTemporaryDir dir;
    const QString applications = dir.filePath(QStringLiteral("share/applications"));
    QVERIFY(writeFile(applications + QStringLiteral("/good.desktop"), app("Good")));
    // A folder link back to its parent, a link to itself, a pipe no one
    // writes to and a link to it, an endless device and a file past the size bound.
    QVERIFY(QFile::link(applications, applications + QStringLiteral("/loop")));
    QVERIFY(QFile::link(applications + QStringLiteral("/self.desktop"),
                        applications + QStringLiteral("/self.desktop")));
    // mkfifo returns 0 on success, and 0600 lets only the owner use the pipe. Opening it to read
    // would block forever, since nothing writes to it.
    QCOMPARE(::mkfifo(QFile::encodeName(applications + QStringLiteral("/pipe.desktop")), 0600), 0);
    QVERIFY(QFile::link(applications + QStringLiteral("/pipe.desktop"),
                        applications + QStringLiteral("/to-pipe.desktop")));
    QVERIFY(
        QFile::link(QStringLiteral("/dev/zero"), applications + QStringLiteral("/zero.desktop")));
    // The padding alone is kMaxEntryBytes long, so the whole file is past the size bound.
    QVERIFY(writeFile(applications + QStringLiteral("/huge.desktop"),
                      app("Huge", "X-Pad=" + QByteArray(kMaxEntryBytes, 'x') + "\n")));

    ApplicationSearch search;
    search.dataFolders = {dir.filePath(QStringLiteral("share"))};
    search.context = testContext();
    const ApplicationListing listing = listApplications(search);
    QCOMPARE(namesOf(listing), QStringList{"Good=good.desktop"});
    // The huge one and the links to a device and to a pipe are looked at,
    // never read; the pipe itself and the looping link are no files to list.
    QCOMPARE(listing.broken, 3);
#endif
}

QTEST_GUILESS_MAIN(TestInstalledApplications)
#include "test_installed_applications.moc"
