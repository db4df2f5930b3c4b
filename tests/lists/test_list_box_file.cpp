// The list file in the form of a list box: loading appends, saving replaces
// the file whole or leaves the old one.

#include "lists/list_box_file.h"
#include "support/test_support.h"

#include <QListWidget>
#include <QTest>

using namespace venbrook;
using namespace venbrook::test;

// Drives saveListBox and loadListBox on a real QListWidget; the failing-save rows come from the
// shared support helpers.
class TestListBoxFile : public QObject
{
    Q_OBJECT

private slots:
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void loadAppendsToListBox();
    void unreadableFileAddsNothing();
};

// One row per kind of failing folder, as addFailingSaveRows lays them out.
void TestListBoxFile::failedSaveKeepsOldFile_data()
{
    addFailingSaveRows();
}

void TestListBoxFile::failedSaveKeepsOldFile()
{
    QFETCH(FailingSaveFolder::Kind, kind);
    // The existing file, CRLF lines and all, must come through a failed save byte for byte.
    const QByteArray old = "12/24/26\r\nDelete #: 0\r\nkeep me\r\n\r\n----------------\r\n";
    FailingSaveFolder folder(kind, "venbrookplan.ini", old);
    VENBROOK_REQUIRE_READY(folder);
    const QString path = folder.filePath();
    // Compared at the end: a failed save must leave no extra file behind, temporary or otherwise.
    const QStringList filesBefore = folder.files();

    // The new lines fit the write buffer, so only the final flush can fail.
    QListWidget list;
    for (int i = 0; i < 20; ++i)
        list.addItem(QStringLiteral("new line %1").arg(i));
    // Armed only around the save, so the set-up above and the checks below run without the failure
    // in place.
    QVERIFY(folder.arm());
    const auto result = saveListBox(path, &list);
    folder.disarm();

    QVERIFY(!result);
    QCOMPARE(result.reason, folder.expectedReason());
    QCOMPARE(readFile(path), old);
    // A failed save changes the list box too little to see: all 20 lines stay.
    QCOMPARE(list.count(), 20);
    QCOMPARE(folder.files(), filesBefore);
}

void TestListBoxFile::loadAppendsToListBox()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plan.ini");
    // "b, c" stays one item: a comma does not split a line.
    writeFile(path, "a\r\nb, c\r\n");
    QListWidget list;
    list.addItem("existing");
    loadListBox(path, &list);
    QCOMPARE(list.count(), 3);
    QCOMPARE(list.item(0)->text(), QString("existing"));
    QCOMPARE(list.item(2)->text(), QString("b, c"));

    // The whole list is written back in row order, each line ending in CRLF, replacing what was
    // loaded.
    QVERIFY(saveListBox(path, &list));
    QCOMPARE(readFile(path), QByteArray("existing\r\na\r\nb, c\r\n"));
}

void TestListBoxFile::unreadableFileAddsNothing()
{
    QTemporaryDir dir;
    QListWidget list;
    loadListBox(dir.filePath("missing"), &list);
    // Neither a missing path nor a folder adds a row, not even an empty one.
    loadListBox(dir.path(), &list); // a folder
    QCOMPARE(list.count(), 0);
}

QTEST_MAIN(TestListBoxFile)
#include "test_list_box_file.moc"
