// Filling a quick-start slot from the installed applications, by keyboard
// alone: "Apps", type to filter, the arrows, Return; the slot's command and
// name go with the setup window's "Save", and Escape changes nothing.

#include "quick_start_helpers.h"
#include "quickstart/application_chooser_window.h"
#include "quickstart/command_words.h"
#include "quickstart/quick_start_names_window.h"
#include "quickstart/quick_start_setup_window.h"
#include "settings/ini.h"
#include "shell/window_registry.h"
#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QListView>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace venbrook;
using namespace venbrook::test;

namespace {

// Three applications of the test's own, read as the program reads the
// system's: desktop entries in a data folder on Linux, the Start menu's
// shortcuts to programs on Windows. A fourth is not offered.
class InstalledApps
{
public:
    InstalledApps()
    {
        apps::ApplicationSearch search;
#ifdef Q_OS_WIN
        const QString programs = m_dir.filePath(QStringLiteral("Programs"));
        QDir().mkpath(programs + QStringLiteral("/Graphics"));
        QDir().mkpath(m_dir.filePath(QStringLiteral("bin")));
        shortcut(QStringLiteral("gimp.exe"),
                 programs + QStringLiteral("/Graphics/GNU Image Manipulation Program.lnk"));
        shortcut(QStringLiteral("firefox.exe"), programs + QStringLiteral("/Firefox ESR.lnk"));
        shortcut(QStringLiteral("calc.exe"), programs + QStringLiteral("/Calculator.lnk"));
        // A shortcut to a document starts no program.
        shortcut(QStringLiteral("hidden.txt"), programs + QStringLiteral("/Hidden.lnk"));
        search.dataFolders = {programs};
#else
        const QString applications = m_dir.filePath(QStringLiteral("share/applications/"));
        writeFile(applications + "gimp.desktop",
                  "[Desktop Entry]\nType=Application\nName=GNU Image Manipulation Program\n"
                  "Exec=sh --gimp %F\nIcon=test-gimp\n");
        writeFile(applications + "firefox-esr.desktop",
                  "[Desktop Entry]\nType=Application\nName=Firefox ESR\n"
                  "Exec=sh -c \"echo hi\" %u\nIcon=" +
                      m_dir.filePath(QStringLiteral("fox.png")).toUtf8() + "\n");
        writeFile(applications + "calc.desktop",
                  "[Desktop Entry]\nType=Application\nName=Calculator\nExec=sh\n");
        writeFile(applications + "hidden.desktop",
                  "[Desktop Entry]\nType=Application\nName=Hidden\nExec=sh\nNoDisplay=true\n");
        search.dataFolders = {m_dir.filePath(QStringLiteral("share"))};
        search.context.programFound = [](const QString &p) { return p == u"sh"; };
#endif
        ApplicationChooserWindow::setSearchForTesting(search);
    }
    ~InstalledApps()
    {
        ApplicationChooserWindow::setSearchForTesting(std::nullopt);
    }
    QString path(const QString &name) const
    {
        return m_dir.filePath(name);
    }
#ifdef Q_OS_WIN
    // One more application: a shortcut named name to the program target.
    void addShortcut(const QString &target, const QString &name)
    {
        QFile::link(target, path(QStringLiteral("Programs/") + name + QStringLiteral(".lnk")));
    }
#endif

    // The words the launcher gets from the command of "gimp", "firefox" or "calc".
    QStringList words(const QString &app) const
    {
#ifdef Q_OS_WIN
        // The program the shortcut starts.
        return {
            QDir::toNativeSeparators(path(QStringLiteral("bin/") + app + QStringLiteral(".exe")))};
#else
        // The entry's Exec, its field codes gone.
        if (app == u"gimp")
            return {"sh", "--gimp"};
        if (app == u"firefox")
            return {"sh", "-c", "echo hi"};
        return {"sh"};
#endif
    }

private:
#ifdef Q_OS_WIN
    // A shortcut at link to a file of the test's own named target.
    void shortcut(const QString &target, const QString &link)
    {
        const QString file = path(QStringLiteral("bin/") + target);
        writeFile(file, "MZ");
        QFile::link(file, link);
    }
#endif

    QTemporaryDir m_dir;
};

// Presses a button of window from the keyboard, as Tab and Space would.
void pressByKeys(QWidget *window, const char *name)
{
    ClickLabel *button = label(window, name);
    QVERIFY(button);
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Space);
}

// Opens the choice for slot from the setup window, once it has listed.
ApplicationChooserWindow *openChooser(WindowRegistry &registry, int slot)
{
    QuickStartSetupWindow *setup = registry.show<QuickStartSetupWindow>();
    pressByKeys(setup, QuickStartSetupWindow::kSlotRows[slot - 1].applications);
    auto *chooser = registry.find<ApplicationChooserWindow>();
    if (!chooser || !QTest::qWaitFor([chooser] { return chooser->listed(); }, 10000))
        return nullptr;
    return chooser;
}

QStringList rows(const ApplicationChooserWindow *chooser)
{
    QStringList names;
    const QAbstractItemModel *model = chooser->list()->model();
    for (int i = 0; i < model->rowCount(); ++i)
        names << model->index(i, 0).data().toString();
    return names;
}

QString status(const ApplicationChooserWindow *chooser)
{
    return label(chooser, ApplicationChooserWindow::kStatus)->text();
}

} // namespace

class TestApplicationChooser : public QObject
{
    Q_OBJECT

private slots:
    void fillsASlotByKeyboardAlone();
    void escapeAndNoMatchChangeNothing();
    void chosenNameCanBeEditedInTheNamesWindow();
    void iconsComeFromTheThemeOrTheirFile();
};

void TestApplicationChooser::fillsASlotByKeyboardAlone()
{
    TempConfig config;
    QVERIFY(config.writeSettings("[QS]\r\nQS1=one\r\nQS1N=First\r\nQS2=two\r\n"));
    InstalledApps installed;
    WindowRegistry registry;

    ApplicationChooserWindow *chooser = openChooser(registry, 2);
    QVERIFY(chooser);
    QuickStartSetupWindow *setup = registry.find<QuickStartSetupWindow>();
    QVERIFY(!setup->isVisible());
    QVERIFY(chooser->isVisible());
    QCOMPARE(rows(chooser),
             (QStringList{"Calculator", "Firefox ESR", "GNU Image Manipulation Program"}));
    QCOMPARE(status(chooser), QString("3 applications"));

    // Typed into the box that has the focus; "gimp" is in its command, not its name.
    QLineEdit *filter = box(chooser, ApplicationChooserWindow::kFilter);
    QCOMPARE(chooser->focusWidget(), filter);
    QTest::keyClicks(filter, "gimp");
    QCOMPARE(rows(chooser), QStringList{"GNU Image Manipulation Program"});
    QCOMPARE(status(chooser), QString("1 of 3 applications"));
    QTest::keyClick(filter, Qt::Key_Return);
    QVERIFY(!registry.isLoaded(ApplicationChooserWindow::kId));
    QVERIFY(setup->isVisible());
    QCOMPARE(splitCommandLine(setup->commandBox(2)->text()).words, installed.words("gimp"));
    QCOMPARE(setup->chosenName(2), QString("GNU Image Manipulation Program"));
    QCOMPARE(setup->commandBox(1)->text(), QString("one"));

    // The arrows from the box move through the list: the second one.
    chooser = openChooser(registry, 3);
    QVERIFY(chooser);
    filter = box(chooser, ApplicationChooserWindow::kFilter);
    QTest::keyClick(filter, Qt::Key_Down);
    QCOMPARE(filter->text(), QString());
    QTest::keyClick(filter, Qt::Key_Return);
    QCOMPARE(splitCommandLine(setup->commandBox(3)->text()).words, installed.words("firefox"));

    // Nothing is stored until "Save" (Return in a command box), and then the
    // names go with their commands.
    QVERIFY(!setup->unsavedWork().isEmpty());
    QCOMPARE(readIniValue("QS", "QS2", config.settingsFile()), QString("two"));
    QTest::keyClick(setup->commandBox(3), Qt::Key_Return);
    const QStringList stored = readIniValues(
        "QS", {"QS1", "QS1N", "QS2", "QS2N", "QS3", "QS3N", "QS4N"}, config.settingsFile());
    QCOMPARE(stored, (QStringList{"one", "First", setup->commandBox(2)->text(),
                                  "GNU Image Manipulation Program", setup->commandBox(3)->text(),
                                  "Firefox ESR", ""}));
    QCOMPARE(setup->unsavedWork(), QString());
}

void TestApplicationChooser::escapeAndNoMatchChangeNothing()
{
    TempConfig config;
    InstalledApps installed;
    WindowRegistry registry;
    ApplicationChooserWindow *chooser = openChooser(registry, 1);
    QVERIFY(chooser);
    QLineEdit *filter = box(chooser, ApplicationChooserWindow::kFilter);
    QTest::keyClicks(filter, "zzz");
    QCOMPARE(rows(chooser), QStringList{});
    QCOMPARE(status(chooser), QString("No application matches \u201czzz\u201d."));
    // Return with nothing to choose stays.
    QTest::keyClick(filter, Qt::Key_Return);
    QVERIFY(registry.isLoaded(ApplicationChooserWindow::kId));

    QTest::keyClick(filter, Qt::Key_Escape);
    QVERIFY(!registry.isLoaded(ApplicationChooserWindow::kId));
    QuickStartSetupWindow *setup = registry.find<QuickStartSetupWindow>();
    QVERIFY(setup->isVisible());
    QCOMPARE(setup->commandBox(1)->text(), QString());
    QCOMPARE(setup->unsavedWork(), QString());
}

void TestApplicationChooser::chosenNameCanBeEditedInTheNamesWindow()
{
    TempConfig config;
    InstalledApps installed;
    WindowRegistry registry;
    ApplicationChooserWindow *chooser = openChooser(registry, 4);
    QVERIFY(chooser);
    QTest::keyClicks(box(chooser, ApplicationChooserWindow::kFilter), "calc");
    QTest::keyClick(box(chooser, ApplicationChooserWindow::kFilter), Qt::Key_Return);
    QuickStartSetupWindow *setup = registry.find<QuickStartSetupWindow>();

    // "Set Names" shows the chosen name to edit; its "Save Names" stores what
    // the user made of it, which the setup's "Save" then leaves alone.
    pressByKeys(setup, QuickStartSetupWindow::kSetNames);
    QuickStartNamesWindow *names = registry.find<QuickStartNamesWindow>();
    QVERIFY(names && names->isVisible());
    QCOMPARE(names->nameBox(4)->text(), QString("Calculator"));
    names->nameBox(4)->setText("Sums");
    pressByKeys(names, QuickStartNamesWindow::kSave);
    QVERIFY(setup->isVisible());
    QCOMPARE(setup->chosenName(4), QString());
    setup->save();
    QCOMPARE(readIniValue("QS", "QS4N", config.settingsFile()), QString("Sums"));
    QCOMPARE(splitCommandLine(readIniValue("QS", "QS4", config.settingsFile())).words,
             installed.words("calc"));
}

void TestApplicationChooser::iconsComeFromTheThemeOrTheirFile()
{
    TempConfig config;
    InstalledApps installed;
#ifdef Q_OS_WIN
    // Each shows its program's own icon, as Explorer draws it: Notepad its
    // own, a program file without one the system's generic one.
    const QString notepad =
        qEnvironmentVariable("SystemRoot") + QStringLiteral("/System32/notepad.exe");
    QVERIFY(QFileInfo(notepad).isFile());
    installed.addShortcut(notepad, QStringLiteral("Notepad"));
    WindowRegistry registry;
    ApplicationChooserWindow *chooser = openChooser(registry, 1);
    QVERIFY(chooser);
    QCOMPARE(rows(chooser).value(3), QString("Notepad"));
    const QAbstractItemModel *model = chooser->list()->model();
    const auto image = [model](int row) {
        const QIcon icon = model->index(row, 0).data(Qt::DecorationRole).value<QIcon>();
        return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const QImage generic = image(0); // Calculator, a file of the test's own
    QVERIFY(!generic.isNull());
    QCOMPARE(image(1), generic); // Firefox ESR, another file without an icon
    QVERIFY(!image(3).isNull());
    if (runningUnderWine())
        QSKIP("Wine's shell gives every program the generic icon, Notepad too, though its "
              "own icon can be extracted");
    QVERIFY(image(3) != generic);
#else
    // A theme with the one icon the entry names, and a picture the other names by path.
    const QString themes = installed.path("icons");
    writeFile(themes + "/venbrook-test/index.theme",
              "[Icon Theme]\nName=venbrook-test\nDirectories=48x48/apps\n\n"
              "[48x48/apps]\nSize=48\nType=Fixed\n");
    QVERIFY(QDir().mkpath(themes + "/venbrook-test/48x48/apps"));
    QImage red(48, 48, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(themes + "/venbrook-test/48x48/apps/test-gimp.png"));
    QImage blue(32, 32, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    QVERIFY(blue.save(installed.path("fox.png")));
    const QStringList oldPaths = QIcon::themeSearchPaths();
    const QString oldTheme = QIcon::themeName();
    QIcon::setThemeSearchPaths({themes});
    QIcon::setThemeName("venbrook-test");

    WindowRegistry registry;
    ApplicationChooserWindow *chooser = openChooser(registry, 1);
    QVERIFY(chooser);
    const QAbstractItemModel *model = chooser->list()->model();
    const auto colour = [model](int row) {
        const QIcon icon = model->index(row, 0).data(Qt::DecorationRole).value<QIcon>();
        return icon.pixmap(16, 16).toImage().pixelColor(8, 8);
    };
    QCOMPARE(colour(1), QColor(Qt::blue)); // Firefox ESR, by its path
    QCOMPARE(colour(2), QColor(Qt::red));  // GIMP, from the theme
    QIcon::setThemeSearchPaths(oldPaths);
    QIcon::setThemeName(oldTheme);
#endif
}

QTEST_MAIN(TestApplicationChooser)
#include "test_application_chooser.moc"
