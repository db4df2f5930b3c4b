// The quick-start setup window: loading, saving and keeping the slot commands,
// and the trips to the program browser and the names window.

#include "mainbar/main_bar_window.h"
#include "mainbar/menu_holder.h"
#include "quick_start_helpers.h"
#include "quickstart/program_browser_window.h"
#include "quickstart/quick_start_names_window.h"
#include "quickstart/quick_start_setup_window.h"
#include "quickstart/slot_store.h"
#include "shell/messages.h"
#include "shell/window_registry.h"
#include "support/test_support.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <cerrno>

using namespace venbrook;
using namespace venbrook::test;

class TestQuickStartSetup : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void qsSetupClosesBarAndLoadsCommands_data();
    void qsSetupClosesBarAndLoadsCommands();
    void saveWritesAllFourInSlotOrder();
    void editsSurviveTrips_data();
    void editsSurviveTrips();
    void closeLosesEditsAndShowsNewBar();
    void focusRunsThroughSlotsInOrder();
    void failedSaveIsTold();
    void commandThatWouldReadBackCutIsRefused();

private:
    QStringList m_messages;
};

namespace {

void triggerSetupItem(WindowRegistry &registry)
{
    registry.form<Form2>()
        ->quickStartMenu()
        ->findChild<QAction *>(Form2::kQuickStartSetupItem)
        ->trigger();
}

QStringList commandsOf(Form3 *form)
{
    QStringList out;
    for (int slot = 1; slot <= kSlotCount; ++slot)
        out.append(form->commandBox(slot)->text());
    return out;
}

} // namespace

void TestQuickStartSetup::cleanup()
{
    setMessageHookForTesting({});
    m_messages.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestQuickStartSetup::qsSetupClosesBarAndLoadsCommands_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("commands");
    QTest::newRow("no settings file") << QByteArray() << QStringList{"", "", "", ""};
    QTest::newRow("saved commands")
        << QByteArray("[QS]\r\nQS1=/usr/bin/xterm -e top\r\nQS3=/opt/<b>&amp;\r\nQS1N=Top\r\n")
        << QStringList{"/usr/bin/xterm -e top", "", "/opt/<b>&amp;", ""};
}

void TestQuickStartSetup::qsSetupClosesBarAndLoadsCommands()
{
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, commands);
    TempConfig config;
    if (!settings.isNull())
        config.writeSettings(settings);

    WindowRegistry registry;

    registry.setHome<Form1>();
    QPointer<Form1> bar = registry.show<Form1>();
    triggerSetupItem(registry);

    QVERIFY(!registry.isLoaded(Form1::kId));
    Form3 *setup = registry.find<Form3>();
    QVERIFY(setup);
    QVERIFY(setup->isVisible());
    QCOMPARE(commandsOf(setup), commands);
    QTRY_VERIFY(bar.isNull());
    // Loading reads; it writes nothing.
    QCOMPARE(QFile::exists(config.settingsFile()), !settings.isNull());
}

void TestQuickStartSetup::saveWritesAllFourInSlotOrder()
{
    TempConfig config;
    WindowRegistry registry;
    registry.setHome<Form1>();
    Form3 *setup = registry.show<Form3>();
    QVERIFY(clickLabel(setup, Form3::kSave));
    QCOMPARE(config.settingsBytes(), QByteArray("[QS]\r\nQS1=\r\nQS2=\r\nQS3=\r\nQS4=\r\n"));

    config.writeSettings("[OPTION]\r\nSKIN=/skins\r\n[QS]\r\nQS2N=Mail\r\nQS3=/bin/old\r\n");
    setup->commandBox(1)->setText("/usr/bin/gimp");
    setup->commandBox(3)->setText("");
    setup->commandBox(4)->setText("\"/my apps/run\" --fast");
    QVERIFY(clickLabel(setup, Form3::kSave));
    const QByteArray saved("[OPTION]\r\nSKIN=/skins\r\n[QS]\r\nQS2N=Mail\r\nQS3=\r\n"
                           "QS1=/usr/bin/gimp\r\nQS2=\r\nQS4=\"/my apps/run\" --fast\r\n");
    QCOMPARE(config.settingsBytes(), saved);
    QVERIFY(clickLabel(setup, Form3::kSave));
    QCOMPARE(config.settingsBytes(), saved);
    QVERIFY(setup->isVisible());
    QVERIFY(m_messages.isEmpty());
}

void TestQuickStartSetup::editsSurviveTrips_data()
{
    QTest::addColumn<QByteArray>("opener");
    QTest::addColumn<int>("otherId");
    QTest::addColumn<QByteArray>("leaver");
    QTest::newRow("browser, X") << QByteArray(Form3::kSlotRows[1].search) << Form4::kId
                                << QByteArray(Form4::kClose);
    QTest::newRow("names, X") << QByteArray(Form3::kSetNames) << Form5::kId
                              << QByteArray(Form5::kClose);
    QTest::newRow("names, Save Names")
        << QByteArray(Form3::kSetNames) << Form5::kId << QByteArray(Form5::kSave);
}

void TestQuickStartSetup::editsSurviveTrips()
{
    QFETCH(QByteArray, opener);
    QFETCH(int, otherId);
    QFETCH(QByteArray, leaver);
    TempConfig config;
    config.writeSettings("[QS]\r\nQS1=/bin/one\r\nQS2=/bin/two\r\n");

    WindowRegistry registry;

    registry.setHome<Form1>();
    Form3 *setup = registry.show<Form3>();
    setup->commandBox(2)->setText("/bin/edited");
    setup->commandBox(4)->setText("/bin/new");

    QVERIFY(clickLabel(setup, opener.constData()));
    QVERIFY(!setup->isVisible());
    QWidget *other = registry.window(otherId);
    QVERIFY(other && other->isVisible());

    QVERIFY(clickLabel(other, leaver.constData()));
    QVERIFY(!registry.isLoaded(otherId));
    QCOMPARE(registry.find<Form3>(), setup);
    QVERIFY(setup->isVisible());
    QCOMPARE(commandsOf(setup), (QStringList{"/bin/one", "/bin/edited", "", "/bin/new"}));
    // Only "Save" here stores commands.
    const QByteArray bytes = config.settingsBytes();
    QVERIFY(bytes.contains("QS2=/bin/two\r\n"));
    QVERIFY(!bytes.contains("QS4="));
}

void TestQuickStartSetup::closeLosesEditsAndShowsNewBar()
{
    TempConfig config;
    config.writeSettings("[QS]\r\nQS1=/bin/saved\r\n");
    WindowRegistry registry;
    registry.setHome<Form1>();
    registry.show<Form1>();
    triggerSetupItem(registry);
    QPointer<Form3> setup = registry.find<Form3>();
    setup->commandBox(1)->setText("/bin/unsaved");

    QVERIFY(clickLabel(setup, Form3::kClose));
    QVERIFY(!registry.isLoaded(Form3::kId));
    QVERIFY(registry.find<Form1>() && registry.find<Form1>()->isVisible());
    QTRY_VERIFY(setup.isNull());
    QCOMPARE(config.settingsBytes(), QByteArray("[QS]\r\nQS1=/bin/saved\r\n"));

    triggerSetupItem(registry);
    QCOMPARE(registry.find<Form3>()->commandBox(1)->text(), QString("/bin/saved"));
}

void TestQuickStartSetup::focusRunsThroughSlotsInOrder()
{
    TempConfig config;
    WindowRegistry registry;
    registry.setHome<Form1>();
    Form3 *setup = registry.show<Form3>();
    QCOMPARE(tabOrder(setup), (QStringList{"Text1", "Text2", "Text3", "Text4"}));
}

void TestQuickStartSetup::failedSaveIsTold()
{
    TempConfig config;
    const QByteArray old = "[QS]\r\nQS1=/bin/a\r\nQS2=/bin/b\r\nQS3=/bin/c\r\nQS4=/bin/d\r\n";
    QVERIFY(config.writeSettings(old));
    setMessageHookForTesting([this](const QString &text) { m_messages.append(text); });
    WindowRegistry registry;
    registry.setHome<Form1>();
    Form3 *setup = registry.show<Form3>();
    const QStringList typed{"/bin/new1", "/bin/new2", "/bin/new3", "/bin/new4"};
    for (int slot = 1; slot <= kSlotCount; ++slot)
        setup->commandBox(slot)->setText(typed[slot - 1]);

    // Room for one changed slot but not for all four: writing the slots one
    // at a time would leave some new and some old.
    FileSizeLimit limit(old.size() + 6);
    QVERIFY(limit.isSet());
    const bool clicked = clickLabel(setup, Form3::kSave);
    limit.restore();

    QVERIFY(clicked);
    QCOMPARE(config.settingsBytes(), old);
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages.first(),
             QStringLiteral("Could not save the quick-start commands to %1: %2.")
                 .arg(QDir::toNativeSeparators(config.settingsFile()), systemErrorText(EFBIG)));
    QVERIFY(setup->isVisible());
    QCOMPARE(commandsOf(setup), typed);
}

void TestQuickStartSetup::commandThatWouldReadBackCutIsRefused()
{
    TempConfig config;
    const QByteArray old = "[QS]\r\nQS1=/bin/a\r\nQS2=/bin/b\r\nQS3=/bin/c\r\nQS4=/bin/d\r\n";
    QVERIFY(config.writeSettings(old));
    setMessageHookForTesting([this](const QString &text) { m_messages.append(text); });
    WindowRegistry registry;
    registry.setHome<Form1>();
    Form3 *setup = registry.show<Form3>();
    // Read back as its first 749 characters, it would start another program.
    const QString longest = "/bin/true " + QString(739, u'x');
    setup->commandBox(1)->setText(longest);
    setup->commandBox(2)->setText(longest + u'y');
    QVERIFY(clickLabel(setup, Form3::kSave));
    QCOMPARE(config.settingsBytes(), old);
    QCOMPARE(m_messages, QStringList{"Could not save the quick-start commands: the command in "
                                     "slot 2 is longer than 749 characters, so it would run cut "
                                     "short."});
    QVERIFY(setup->isVisible());
    QCOMPARE(setup->commandBox(2)->text(), longest + u'y');

    setup->commandBox(2)->setText(longest);
    QVERIFY(clickLabel(setup, Form3::kSave));
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(readSlot(SlotField::Command, 1), longest);
    QCOMPARE(readSlot(SlotField::Command, 2), longest);
}

QTEST_MAIN(TestQuickStartSetup)
#include "test_quick_start_setup.moc"
