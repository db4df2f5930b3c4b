// Planner reminders as the program gives them, at clocks the test sets: the
// desktop's notification service (a fake one of the test's own, on the
// private session bus the test runs on), the tray when no service answers,
// the bar's hint line when there is no tray either, announced once across a
// restart, snoozed, turned off, and the bar's resting line.

#include "mainbar/main_bar.h"
#include "mainbar/menu_holder.h"
#include "mainbar/reminders.h"
#include "planner/planner_window.h"
#include "planner/reminder_rules.h"
#include "settings/ini.h"
#include "settings/setting_keys.h"
#include "settings/text_file.h"
#include "shell/window_registry.h"
#include "support/controls.h"
#include "support/test_support.h"
#include "windowing/minimizer.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

#ifdef VENBROOK_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#endif

#include <memory>

using namespace venbrook;
using venbrook::test::label;
using venbrook::test::TempConfig;

namespace {

const QString sep = QStringLiteral("----------------");
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// "Today 14:30 Dentist", the time as this system's locale writes it.
QString todayLine(QTime time, const QString &name)
{
    const QLocale locale = QLocale::system();
    return QStringLiteral("Today %1 %2")
        .arg(locale.toString(time, planner::minuteFormat(locale)), name);
}

} // namespace

#ifdef VENBROOK_HAVE_DBUS
// The desktop's notification service, as far as Venbrook uses it: it records
// what it is asked to show.
class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown
    {
        QString app;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };
    QList<Shown> shown;
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};

public slots:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString &app, uint, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int)
    {
        shown.append({app, icon, summary, body, actions, hints});
        return uint(shown.size()); // ids from 1
    }
    void CloseNotification(uint) {}
};
#endif

class TestReminders : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void announcedOnceAcrossARestart();
    void missedEntriesOfTodayComeTogether();
    void snoozeAndOpenPlanner();
    void bodyIsPlainText_data();
    void bodyIsPlainText();
    void trayWhenNoServiceAnswers();
    void barWhenNeitherServiceNorTray();
    void turnedOffAndOn();
    void followsThePlanFileOnDisk();
    void barRestsOnTodaysNextEntry();

private:
    void writePlan(const QStringList &lines)
    {
        QVERIFY(test::writeFile(m_config->planFile(), (lines.join("\r\n") + "\r\n").toUtf8()));
    }
    // The program as it starts: the registry, its reminders and the bar.
    void start(Minimizer::Mode mode = Minimizer::Mode::Taskbar)
    {
        m_registry = std::make_unique<WindowRegistry>();
        m_registry->setHome<MainBar>();
        m_registry->minimizer()->setMode(mode);
        m_reminders = new Reminders(*m_registry, [this] { return m_now; });
        m_announced = std::make_unique<QSignalSpy>(m_reminders, &Reminders::announced);
        m_bar = m_registry->show<MainBar>();
    }
    void stop()
    {
        m_announced.reset();
        m_registry.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The bar's clock ticks at m_now.
    void tickAt(const QString &when)
    {
        m_now = at(when);
        m_bar->showTime();
    }
    QString summaryAnnounced(int i) const { return m_announced->at(i).at(1).toString(); }
    Notifier::Via viaAnnounced(int i) const
    {
        return m_announced->at(i).at(2).value<Notifier::Via>();
    }
    bool startService(const QStringList &capabilities = {});
#ifdef VENBROOK_HAVE_DBUS
    void invokeAction(uint id, const QString &key);
    std::unique_ptr<FakeNotifications> m_service;
#endif

    std::unique_ptr<TempConfig> m_config;
    std::unique_ptr<WindowRegistry> m_registry;
    Reminders *m_reminders = nullptr;
    MainBar *m_bar = nullptr;
    std::unique_ptr<QSignalSpy> m_announced;
    QDateTime m_now;
};

void TestReminders::init()
{
    m_config = std::make_unique<TempConfig>();
    m_now = at("2026-12-24 08:00:00");
}

void TestReminders::cleanup()
{
    stop();
#ifdef VENBROOK_HAVE_DBUS
    if (m_service) {
        QDBusConnection bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake"));
        bus.unregisterService(kService);
        bus.unregisterObject(kPath);
        m_service.reset();
    }
#endif
    m_config.reset();
}

bool TestReminders::startService(const QStringList &capabilities)
{
#ifdef VENBROOK_HAVE_DBUS
    // A connection of its own, as the desktop's service is another program.
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake"));
    if (!bus.isConnected())
        return false;
    m_service = std::make_unique<FakeNotifications>();
    if (!capabilities.isEmpty())
        m_service->capabilities = capabilities;
    return bus.registerObject(kPath, m_service.get(), QDBusConnection::ExportAllSlots) &&
           bus.registerService(kService);
#else
    Q_UNUSED(capabilities);
    return false;
#endif
}

#ifdef VENBROOK_HAVE_DBUS
void TestReminders::invokeAction(uint id, const QString &key)
{
    QDBusMessage signal =
        QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"));
    signal << id << key;
    QVERIFY(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake"))
                .send(signal));
}
#endif

#ifdef VENBROOK_HAVE_DBUS
#define NEEDS_SERVICE(...)                                                                         \
    if (!startService(__VA_ARGS__))                                                                \
        QFAIL("no session bus to offer a notification service on: run under dbus-run-session");
#else
#define NEEDS_SERVICE(...) QSKIP("built without D-Bus");
#endif

void TestReminders::announcedOnceAcrossARestart()
{
#ifndef VENBROOK_HAVE_DBUS
    QSKIP("Built without D-Bus (as on Windows): no notification service to offer");
#else
    NEEDS_SERVICE();
    writePlan({"12/24/26 09:30", "Delete #: 0", "Dentist", "Bring the card", sep,
               "12/24/26 9:45 AM", "Delete #: 5", "Call Bo", "", sep});
    start();
    tickAt("2026-12-24 09:29:59");
    tickAt("2026-12-24 09:30:00");
    QTRY_COMPARE(m_service->shown.size(), 1);
    const FakeNotifications::Shown dentist = m_service->shown.front();
    QCOMPARE(dentist.summary, QStringLiteral("Dentist"));
    QCOMPARE(dentist.body, QStringLiteral("Bring the card"));
    QCOMPARE(dentist.app, QStringLiteral("Venbrook"));
    QCOMPARE(dentist.icon, QStringLiteral("venbrook"));
    QCOMPARE(dentist.actions, (QStringList{"open", "Open planner", "snooze", "Snooze 10 minutes"}));
    QVERIFY(dentist.hints.contains(QStringLiteral("image-data")));
    QCOMPARE(dentist.hints.value(QStringLiteral("desktop-entry")).toString(),
             QStringLiteral("venbrook"));
    QCOMPARE(m_announced->size(), 1);
    QCOMPARE(viaAnnounced(0), Notifier::Via::Desktop);
    tickAt("2026-12-24 09:31:00");

    // The program ends and starts again: the dentist is not announced again,
    // the next entry is, at its minute.
    stop();
    start();
    tickAt("2026-12-24 09:44:00");
    tickAt("2026-12-24 09:45:00");
    QTRY_COMPARE(m_service->shown.size(), 2);
    QCOMPARE(m_service->shown[1].summary, QStringLiteral("Call Bo"));
    QVERIFY(!m_config->settingsBytes().isEmpty());
#endif
}

void TestReminders::missedEntriesOfTodayComeTogether()
{
#ifndef VENBROOK_HAVE_DBUS
    QSKIP("Built without D-Bus (as on Windows): no notification service to offer");
#else
    NEEDS_SERVICE();
    // The program starts at noon: what fell due this morning comes in one
    // notification; yesterday's and this evening's do not.
    writePlan({"12/23/26 10:00", "Delete #: 0",  "Yesterday", "", sep,
               "12/24/26 08:00", "Delete #: 5",  "Early",     "", sep,
               "12/24/26",       "Delete #: 10", "Untimed",   "", sep,
               "12/24/26 18:00", "Delete #: 15", "Evening",   "", sep});
    m_now = at("2026-12-24 12:00:00");
    start();
    QTRY_COMPARE(m_service->shown.size(), 1);
    const FakeNotifications::Shown missed = m_service->shown.front();
    QCOMPARE(missed.summary, QStringLiteral("2 planner entries today"));
    const QStringList lines = missed.body.split(u'\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].endsWith(QStringLiteral(" Early")), qPrintable(missed.body));
    QVERIFY2(lines[1].endsWith(QStringLiteral(" Untimed")), qPrintable(missed.body));

    tickAt("2026-12-24 18:00:00");
    QTRY_COMPARE(m_service->shown.size(), 2);
    QCOMPARE(m_service->shown[1].summary, QStringLiteral("Evening"));
#endif
}

void TestReminders::snoozeAndOpenPlanner()
{
#ifndef VENBROOK_HAVE_DBUS
    QSKIP("Built without D-Bus (as on Windows): no notification service to offer");
#else
    NEEDS_SERVICE();
    writePlan({"12/24/26 08:00", "Delete #: 0", "Coffee", "", sep, "12/24/26 09:30", "Delete #: 5",
               "Dentist", "", sep});
    start();
    tickAt("2026-12-24 09:30:00");
    QTRY_COMPARE(m_service->shown.size(), 2); // coffee, missed, then the dentist
    QCOMPARE(m_service->shown[1].summary, QStringLiteral("Dentist"));

#ifdef VENBROOK_HAVE_DBUS
    invokeAction(2, QStringLiteral("snooze"));
    // Signals of one sender come in order: once the planner is open, the
    // snooze has been heard too.
    invokeAction(2, QStringLiteral("open"));
#endif
    QTRY_VERIFY(m_registry->find<PlannerWindow>() &&
                m_registry->find<PlannerWindow>()->isVisible());
    QListWidget *list = m_registry->find<PlannerWindow>()->list();
    QCOMPARE(list->currentRow(), 5);

    tickAt("2026-12-24 09:39:59");
    tickAt("2026-12-24 09:40:00");
    QTRY_COMPARE(m_service->shown.size(), 3);
    QCOMPARE(m_service->shown[2].summary, QStringLiteral("Dentist"));
    // Once: the snooze is used up.
    tickAt("2026-12-24 09:50:00");
    tickAt("2026-12-24 10:00:00");
    QTest::qWait(100);
    QCOMPARE(m_service->shown.size(), 3);
#endif
}

void TestReminders::bodyIsPlainText_data()
{
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("actions");
    const QStringList actions{"open", "Open planner", "snooze", "Snooze 10 minutes"};
    QTest::newRow("markup read") << QStringList{"actions", "body", "body-markup"}
                                 << "&lt;b&gt;Fish &amp; chips&lt;/b&gt;" << actions;
    QTest::newRow("no markup, no actions")
        << QStringList{"body"} << "<b>Fish & chips</b>" << QStringList();
}

void TestReminders::bodyIsPlainText()
{
#ifndef VENBROOK_HAVE_DBUS
    QSKIP("Built without D-Bus (as on Windows): no notification service to offer");
#else
    QFETCH(QStringList, capabilities);
    QFETCH(QString, body);
    QFETCH(QStringList, actions);
    NEEDS_SERVICE(capabilities);
    writePlan({"12/24/26 09:30", "Delete #: 0", "<i>Lunch</i>", "<b>Fish & chips</b>", sep});
    start();
    tickAt("2026-12-24 09:30:00");
    QTRY_COMPARE(m_service->shown.size(), 1);
    QCOMPARE(m_service->shown[0].summary, QStringLiteral("<i>Lunch</i>"));
    QCOMPARE(m_service->shown[0].body, body);
    QCOMPARE(m_service->shown[0].actions, actions);
#endif
}

void TestReminders::trayWhenNoServiceAnswers()
{
    // The bus is there, nothing on it shows notifications.
    writePlan({"12/24/26 08:00", "Delete #: 0", "Coffee", "", sep, "12/24/26 09:30", "Delete #: 5",
               "Dentist", "", sep});
    m_now = at("2026-12-24 09:00:00"); // coffee is past: announced at the start
    start(Minimizer::Mode::Tray);
    QTRY_COMPARE(m_announced->size(), 1);
    tickAt("2026-12-24 09:30:00");
    QTRY_COMPARE(m_announced->size(), 2);
    QCOMPARE(summaryAnnounced(1), QStringLiteral("Dentist"));
    QCOMPARE(viaAnnounced(1), Notifier::Via::Tray);
    Minimizer *tray = m_registry->minimizer();
    QVERIFY(tray->trayIcon() && tray->trayIcon()->isVisible());
    QVERIFY(tray->messageWaiting());

    // A click on the message opens the planner at the entry; the icon goes
    // with the message, as no window is minimized there.
    emit tray->trayIcon()->messageClicked();
    PlannerWindow *planner = m_registry->find<PlannerWindow>();
    QVERIFY(planner && planner->isVisible());
    QCOMPARE(planner->list()->currentRow(), 5);
    QVERIFY(!tray->trayIcon()->isVisible());
}

void TestReminders::barWhenNeitherServiceNorTray()
{
    writePlan({"12/24/26 09:30", "Delete #: 0", "Dentist", "", sep});
    start(Minimizer::Mode::Taskbar);
    tickAt("2026-12-24 09:30:00");
    QTRY_COMPARE(m_announced->size(), 1);
    QCOMPARE(viaAnnounced(0), Notifier::Via::Nowhere);
    QCOMPARE(label(m_bar, MainBar::kHintLine)->text(), QStringLiteral("Reminder: Dentist"));
    // Held over the next ticks, until the pointer moves over the bar.
    tickAt("2026-12-24 09:31:00");
    QCOMPARE(label(m_bar, MainBar::kHintLine)->text(), QStringLiteral("Reminder: Dentist"));
}

void TestReminders::turnedOffAndOn()
{
    writePlan({"12/24/26 09:30", "Delete #: 0", "Dentist", "", sep, "12/24/26 10:00", "Delete #: 5",
               "Call Bo", "", sep});
    start();
    // Off from the options menu, as a person turns it off.
    MenuHolder *holder = m_registry->get<MenuHolder>();
    QAction *item = holder->optionMenu()->findChild<QAction *>(MenuHolder::kRemindersItem);
    QVERIFY(item);
    emit holder->optionMenu()->aboutToShow();
    QVERIFY(item->isCheckable() && item->isChecked());
    item->trigger();
    QVERIFY(!m_reminders->enabled());
    QCOMPARE(readIniValue(keys::sectionOption, keys::reminders, m_config->settingsFile()),
             QStringLiteral("off"));

    // Off across a restart; what falls due meanwhile is not announced, then
    // or when they are turned on again.
    stop();
    start();
    QVERIFY(!m_reminders->enabled());
    tickAt("2026-12-24 09:30:00");
    emit m_registry->get<MenuHolder>()->optionMenu()->aboutToShow();
    QVERIFY(!m_registry->get<MenuHolder>()
                 ->optionMenu()
                 ->findChild<QAction *>(MenuHolder::kRemindersItem)
                 ->isChecked());
    QVERIFY(m_reminders->setEnabled(true));
    tickAt("2026-12-24 09:59:00");
    tickAt("2026-12-24 10:00:00");
    QTRY_COMPARE(m_announced->size(), 1);
    QCOMPARE(summaryAnnounced(0), QStringLiteral("Call Bo"));
}

void TestReminders::followsThePlanFileOnDisk()
{
    writePlan({"12/24/26 09:30", "Delete #: 0", "Dentist", "", sep});
    m_now = at("2026-12-24 12:00:00");
    start(Minimizer::Mode::Tray);
    QTRY_COMPARE(m_announced->size(), 1); // the dentist, missed this morning
    QCOMPARE(label(m_bar, MainBar::kHintLine)->text(), FramedWindow::creditLine());

    // Another program adds an entry for earlier today and one for later: the
    // earlier one came in past its time and is not announced late.
    QVERIFY(
        writeFileAtomically(m_config->planFile(),
                            "12/24/26 09:30\r\nDelete #: 0\r\nDentist\r\n\r\n----------------\r\n"
                            "12/24/26 11:00\r\nDelete #: 5\r\nEarlier\r\n\r\n----------------\r\n"
                            "12/24/26 12:30\r\nDelete #: 10\r\nLater\r\n\r\n----------------\r\n"));
    QTRY_COMPARE(label(m_bar, MainBar::kHintLine)->text(), todayLine(QTime(12, 30), "Later"));
    tickAt("2026-12-24 12:29:00");
    tickAt("2026-12-24 12:30:00");
    QTRY_COMPARE(m_announced->size(), 2);
    QCOMPARE(summaryAnnounced(1), QStringLiteral("Later"));
    // And across a restart, the one that came in late stays unannounced.
    stop();
    start();
    tickAt("2026-12-24 12:31:00");
    QTest::qWait(100);
    QCOMPARE(m_announced->size(), 0);
}

void TestReminders::barRestsOnTodaysNextEntry()
{
    writePlan({"12/24/26 14:30", "Delete #: 0", "Dentist", "", sep, "12/25/26 8:00 AM",
               "Delete #: 5", "Presents", "", sep});
    m_now = at("2026-12-24 09:00:00");
    // The dentist's reminder goes to the tray, not to the line looked at here.
    // The pointer away from where the bar opens (centred), as another program
    // may have left it over a control's place.
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().topLeft());
    start(Minimizer::Mode::Tray);
    QVERIFY(QTest::qWaitForWindowExposed(m_bar));
    HintLine *hint = m_bar->hintLine();
    const QString dentist = todayLine(QTime(14, 30), "Dentist");
    QCOMPARE(hint->text(), dentist);

    // Pointing shows a control's hint as before; the bare background rests again.
    QVERIFY(test::movePointer(label(m_bar, MainBar::kQuickStart)));
    QCOMPARE(hint->text(),
             QStringLiteral("Setup Quick Start Menu for easy access to your fav. programs"));
    tickAt("2026-12-24 09:01:00");
    QVERIFY(hint->text() != dentist);
    QVERIFY(test::movePointer(m_bar, QPoint(2, m_bar->height() - 2)));
    QCOMPARE(hint->text(), dentist);

    // Past it, nothing is left today: the credit line; after midnight, the
    // new day's first entry.
    tickAt("2026-12-24 14:30:59");
    QCOMPARE(hint->text(), dentist);
    tickAt("2026-12-24 14:31:00");
    QCOMPARE(hint->text(), FramedWindow::creditLine());
    tickAt("2026-12-25 00:00:00");
    QCOMPARE(hint->text(), todayLine(QTime(8, 0), "Presents"));
}

QTEST_MAIN(TestReminders)
#include "test_reminders.moc"
