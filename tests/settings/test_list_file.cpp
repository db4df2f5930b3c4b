// The file test and the list file.

#include "settings/list_file.h"
#include "support/test_support.h"

#include <QTest>

#include <QProcess>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
// Set under either compiler's address-sanitizer check so the address-space test below can be
// skipped.
#define VENBROOK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VENBROOK_ASAN 1
#endif
#endif

using namespace venbrook;
using namespace venbrook::test;

namespace {

// This program started again with kReadUnderLimit naming a plan file of two
// lines reads it before main, and so before any thread, with room for its
// address space to grow by 16 MiB only, far below the 64 MiB a plan file may
// hold; it exits with 0 when it read both lines.
constexpr char kReadUnderLimit[] = "VENBROOK_TEST_READ_UNDER_LIMIT";

#ifdef Q_OS_UNIX
// The lambda runs during static initialisation. Without the variable it returns false, and the
// normal test run goes on.
const bool readUnderLimit = [] {
    const QByteArray path = qgetenv(kReadUnderLimit);
    if (path.isEmpty())
        return false;
    // The first field of /proc/self/statm is the current virtual size in pages. Times the page
    // size, plus 16u << 20 = 16777216 bytes, it gives the limit. For example, 50000 pages of 4096
    // bytes give 204800000 + 16777216.
    long pages = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (16u << 20);
    const rlimit as{limit, limit};
    // Exit code 2 marks a limit that could not be set, kept apart from 1, which means the lines
    // read were wrong.
    if (pages == 0 || setrlimit(RLIMIT_AS, &as) != 0)
        _exit(2);
    const QStringList lines = readListFile(QFile::decodeName(path));
    // _exit ends the child at once, without running the test framework or any static destructor.
    _exit(lines == QStringList{"12/24/26", "note"} ? 0 : 1);
}();
#endif

} // namespace

class TestListFile : public QObject
{
    Q_OBJECT

private slots:
    void fileTest();
    void readsLines_data();
    void readsLines();
    void saveWritesCrLfLines();
    void saveAndLoadRoundTrip();
    void saveReplacesWholeFile();
    void unwritablePlaceIsRefused();
    void unreadableFileIsNeitherReadNorReplaced_data();
    void unreadableFileIsNeitherReadNorReplaced();
    void readingTakesWhatTheFileHolds();
};

// fileExists is true only for the plain, visible file. The empty path, a folder, a dot-named file,
// a missing name, a path through a file, and "*.ini" (though plan.ini would match it) are all
// false.
void TestListFile::fileTest()
{
    QTemporaryDir dir;
    writeFile(dir.filePath("plan.ini"), "x");
    writeFile(dir.filePath(".hidden.bmp"), "x");
    QVERIFY(QDir(dir.path()).mkdir("folder"));

    QVERIFY(fileExists(dir.filePath("plan.ini")));
    QVERIFY(!fileExists(QString()));
    QVERIFY(!fileExists(dir.filePath("folder")));
    QVERIFY(!fileExists(dir.filePath(".hidden.bmp")));
    QVERIFY(!fileExists(dir.filePath("missing")));
    QVERIFY(!fileExists(dir.filePath("plan.ini/below")));
    QVERIFY(!fileExists(dir.filePath("*.ini")));
}

void TestListFile::readsLines_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    // Lines come back exactly as stored, commas, quotes and blanks included. CR LF, LF or CR each
    // end a line, a trailing line end adds no empty line, and a last line without one still
    // counts.
    QTest::newRow("empty file") << QByteArray() << QStringList();
    QTest::newRow("comma stays in line")
        << QByteArray("Smith, John\r\n\"quoted, text\"\r\n")
        << QStringList{"Smith, John", "\"quoted, text\""};
    QTest::newRow("blanks kept")
        << QByteArray("  lead\r\ntrail \t\r\n") << QStringList{"  lead", "trail \t"};
    QTest::newRow("empty lines")
        << QByteArray("a\r\n\r\n\r\nb\r\n") << QStringList{"a", "", "", "b"};
    QTest::newRow("LF only") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("CR only") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    QTest::newRow("no final line end") << QByteArray("a\r\nb") << QStringList{"a", "b"};
    // The explicit length 8 keeps the NUL inside the QByteArray. The reader drops it and joins "a"
    // and "b".
    QTest::newRow("NUL dropped, rest kept")
        << QByteArray("a\0b\r\nc\r\n", 8) << QStringList{"ab", "c"};
    // Bytes that are not UTF-8 are read as Windows-1252.
    QTest::newRow("windows-1252")
        << QByteArray("caf\xE9\r\n") << QStringList{QString::fromUtf8("caf\xC3\xA9")};
    // clang-format on
}

void TestListFile::readsLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    writeFile(dir.filePath("plan.ini"), bytes);
    QCOMPARE(readListFile(dir.filePath("plan.ini")), lines);
}

void TestListFile::saveWritesCrLfLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plan.ini");
    // An empty list still creates the file, with no bytes in it.
    QVERIFY(writeListFile(path, {}));
    QCOMPARE(readFile(path), QByteArray());
    QVERIFY(QFileInfo::exists(path));
    // Lines are written as UTF-8, each ending with CR LF, the last one included.
    QVERIFY(writeListFile(path, {"a,b", "", QString::fromUtf8("\xC3\xA9")}));
    QCOMPARE(readFile(path), QByteArray("a,b\r\n\r\n\xC3\xA9\r\n"));
}

void TestListFile::saveAndLoadRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plan.ini");
    const QStringList lines{"12/24/26", "Delete #: 0", "Smith, John",     "\"quoted\", and more",
                            "",         "  indented ", "----------------"};
    QVERIFY(writeListFile(path, lines));
    QCOMPARE(readListFile(path), lines);

    // A first line that begins with U+FEFF is not taken for a byte-order mark.
    for (const QStringList &marked :
         {QStringList{QString(QChar(0xFEFF)) + "note", "x"}, QStringList{QString(QChar(0xFEFF))},
          QStringList{QString(2, QChar(0xFEFF))}}) {
        // The reader must not drop a leading U+FEFF, whether it is followed by text, stands alone,
        // or appears twice.
        QVERIFY(writeListFile(path, marked));
        QCOMPARE(readListFile(path), marked);
    }

    // A line break inside a line would shift every later line: it becomes a blank.
    QVERIFY(writeListFile(path, {"one\ntwo", "three"}));
    QCOMPARE(readListFile(path), (QStringList{"one two", "three"}));
}

void TestListFile::saveReplacesWholeFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plan.ini");
    QVERIFY(writeListFile(path, {"1", "2", "3", "4"}));
    // The shorter save leaves none of the four earlier lines behind.
    QVERIFY(writeListFile(path, {"only"}));
    QCOMPARE(readListFile(path), QStringList{"only"});
}

void TestListFile::unwritablePlaceIsRefused()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("blocker"), "file, not folder"));
    // A path through a file and a folder path both fail, and neither the blocker nor the folder
    // changes.
    QVERIFY(!writeListFile(dir.filePath("blocker/plan.ini"), {"x"}));
    QVERIFY(!writeListFile(dir.path(), {"x"}));
    QVERIFY(QFileInfo(dir.path()).isDir());
    QCOMPARE(readFile(dir.filePath("blocker")), QByteArray("file, not folder"));
}

void TestListFile::unreadableFileIsNeitherReadNorReplaced_data()
{
    // clang-format off
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("link to /dev/zero") << "devzero" << "it is not an ordinary file";
    QTest::newRow("a pipe") << "fifo" << "it is not an ordinary file";
    // The list reader allows up to 64 MiB, larger than the 1 MiB settings limit.
    QTest::newRow("larger than 64 MiB") << "huge" << "it is larger than 64 MiB";
    // clang-format on
}

void TestListFile::unreadableFileIsNeitherReadNorReplaced()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath("venbrookplan.ini");
    if (const QString missing = unreadableKindMissing(kind); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    // qint64(64) << 20 is 67108864 bytes, the 64 MiB named in the huge row's reason.
    QVERIFY(makeUnreadable(kind, path, qint64(64) << 20, "kept\r\n"));
    const QFileInfo before(path);

    QCOMPARE(readListFile(path), QStringList());
    const auto result = writeListFile(path, {"new"});
    QVERIFY(!result);
    QCOMPARE(result.failure, venbrook::WriteResult::Failure::Unreadable);
    QCOMPARE(result.reason, reason);

    const QFileInfo after(path);
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after.lastModified(), before.lastModified());
}

void TestListFile::readingTakesWhatTheFileHolds()
{
#if defined(VENBROOK_ASAN)
    // Skipped because the sanitizer's own reservations exceed the 16 MiB of headroom the child is
    // given.
    QSKIP("the address sanitizer reserves more address space than any limit here allows");
#elif !defined(Q_OS_UNIX)
    QSKIP("The limit on the address space it reads under (RLIMIT_AS) is a Unix one; the reader "
          "is the same code on Windows");
#else
    QTemporaryDir dir;
    const QString path = dir.filePath("plan.ini");
    QVERIFY(writeFile(path, "12/24/26\r\nnote\r\n"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kReadUnderLimit), path);
    child.setProcessEnvironment(env);
    // The child is this same test program. It reads the file during static initialisation, under
    // the address-space limit, and exits.
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    // NormalExit rules out a crash under the limit, and code 0 rules out 1 (wrong lines) and 2
    // (limit not set). The wait allows up to 30000 ms.
    QCOMPARE(child.exitCode(), 0);
#endif
}

QTEST_GUILESS_MAIN(TestListFile)
#include "test_list_file.moc"
