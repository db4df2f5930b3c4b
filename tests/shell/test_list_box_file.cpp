// The list file in the form of a list box: loading appends, saving replaces
// the file whole or leaves the old one.

#include "shell/list_widget_io.h"
#include "support/test_support.h"

#include <QListWidget>
#include <QTest>

#include <cerrno>
#include <optional>

using namespace venbrook::test;

class TestListBoxFile : public QObject
{
    Q_OBJECT

private slots:
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void loadAppendsToListBox();
    void unreadableFileAddsNothing();
};

void TestListBoxFile::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<bool>("onFullTmpfs");
    QTest::newRow("writes cut short by a file size limit") << false;
    QTest::newRow("a filled tmpfs") << true;
}

// A failed save must report the system's own text for the error, leave the old file's bytes
// untouched, keep all 20 items in the list box and leave no new file behind in the folder.
void TestListBoxFile::failedSaveKeepsOldFile()
{
    QFETCH(bool, onFullTmpfs);
    const QByteArray old = "12/24/26\r\nDelete #: 0\r\nkeep me\r\n\r\n----------------\r\n";
    QTemporaryDir plainFolder;
    std::optional<SmallTmpfs> tmpfs;
    if (onFullTmpfs) {
        tmpfs.emplace(64 * 1024);
        // Only a test that is not root may go without the real full disk.
        if (!tmpfs->mounted() && tmpfs->mayMount())
            QFAIL(qPrintable(tmpfs->whyNotMounted()));
        // Mounting failed and this test may not mount, so the row is skipped rather than failed.
        if (!tmpfs->mounted())
            QSKIP(qPrintable(tmpfs->whyNotMounted()));
    }
    const QString folder = tmpfs ? tmpfs->path() : plainFolder.path();
    const QString path = folder + "/venbrookplan.ini";
    QVERIFY(writeFile(path, old));
    // The listing is taken before the tmpfs is filled, so the check at the end can drop just
    // "filler" and still catch any temporary file the save leaves.
    const QStringList filesBefore = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    if (tmpfs)
        QVERIFY(tmpfs->fill());

    // The new lines fit the write buffer, so only the final flush can fail.
    QListWidget list;
    for (int i = 0; i < 20; ++i)
        list.addItem(QStringLiteral("new line %1").arg(i));
    std::optional<FileSizeLimit> limit;
    if (!tmpfs) {
        limit.emplace(old.size() + 16);
        QVERIFY(limit->isSet());
    }
    const auto result = Dos322::SaveList(path, &list);
    // The limit is lifted right after the save, so reading the file back is not held to it.
    if (limit)
        limit->restore();

    QVERIFY(!result);
    QCOMPARE(result.reason, systemErrorText(tmpfs ? ENOSPC : EFBIG));
    QCOMPARE(readFile(path), old);
    QCOMPARE(list.count(), 20);
    QStringList filesAfter = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // Only the tmpfs row has a filler file; in the plain folder removeOne finds nothing and the
    // lists compare as they are.
    filesAfter.removeOne("filler");
    QCOMPARE(filesAfter, filesBefore);
}

void TestListBoxFile::loadAppendsToListBox()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plan.ini");
    // Each CRLF line becomes one item, and a comma stays inside its item: "b, c" is one entry, not
    // two.
    writeFile(path, "a\r\nb, c\r\n");
    QListWidget list;
    list.addItem("existing");
    Dos322::LoadList(path, &list);
    QCOMPARE(list.count(), 3);
    QCOMPARE(list.item(0)->text(), QString("existing"));
    QCOMPARE(list.item(2)->text(), QString("b, c"));

    // The save writes every item in order with CRLF after each, including the item that was
    // already in the list, and replaces the file's old lines.
    QVERIFY(Dos322::SaveList(path, &list));
    QCOMPARE(readFile(path), QByteArray("existing\r\na\r\nb, c\r\n"));
}

void TestListBoxFile::unreadableFileAddsNothing()
{
    QTemporaryDir dir;
    QListWidget list;
    // Neither a missing file nor a folder may add a line, and nothing is thrown or reported, so
    // the count staying at zero is the whole check.
    Dos322::LoadList(dir.filePath("missing"), &list);
    Dos322::LoadList(dir.path(), &list); // a folder
    QCOMPARE(list.count(), 0);
}

QTEST_MAIN(TestListBoxFile)
#include "test_list_box_file.moc"
