// The settings file: reading and writing single values with the Windows profile rules.

#include "settings/ini.h"
#include "support/test_support.h"

#include <QDir>
#include <QTest>

#include <cerrno>

using namespace venbrook;
using namespace venbrook::test;

// Qt Test runs each private slot as one test. A slot named X_data fills the table of rows, and the
// slot X runs once for each row.
class TestIni : public QObject
{
    Q_OBJECT

private slots:
    void missingFileReadsEmptyAndFirstWriteCreatesIt();
    void sectionsAndKeysMatchWithoutCase();
    void existingSectionIsUpdatedNotDuplicated();
    void valueLengthLimit_data();
    void valueLengthLimit();
    void rewritingKeepsOneEntryAndEmptyValues();
    void readsHandEditedFiles_data();
    void readsHandEditedFiles();
    void writeKeepsEverythingElse();
    void newKeyGoesAtEndOfItsSection();
    void valuesRoundTripExactly_data();
    void valuesRoundTripExactly();
    void lineBreakInValueIsRefused();
    void failedWriteReportsAndKeepsOldFile_data();
    void failedWriteReportsAndKeepsOldFile();
    void unwritablePlaceIsRefused();
    void windows1252FileStaysWindows1252();
    void writingAKeyChangesNoOtherKey_data();
    void writingAKeyChangesNoOtherKey();
    void byteOrderMarkIsKept_data();
    void byteOrderMarkIsKept();
    void unreadableFileReadsEmptyAndIsNeverReplaced_data();
    void unreadableFileReadsEmptyAndIsNeverReplaced();
};

void TestIni::missingFileReadsEmptyAndFirstWriteCreatesIt()
{
    // The settings path starts out absent. Reads of any key then return an empty string rather
    // than failing.
    TempConfig config;
    const QString path = config.settingsFile();
    QVERIFY(!QFile::exists(path));
    QCOMPARE(readIniValue("QS", "QS1", path), QString());
    QCOMPARE(readIniValue("OPTION", "SKIN", path), QString());

    // The key is given as "qs1" and stored as "QS1", while the section name keeps the spelling it
    // was given. Each line ends with CR LF.
    QVERIFY(writeIniValue("QS", "qs1", "/usr/bin/xterm", path));
    QCOMPARE(config.settingsBytes(), QByteArray("[QS]\r\nQS1=/usr/bin/xterm\r\n"));
    QCOMPARE(readIniValue("QS", "QS1", path), QString("/usr/bin/xterm"));
}

void TestIni::sectionsAndKeysMatchWithoutCase()
{
    TempConfig config;
    const QString path = config.settingsFile();
    // "Option" is written out as given but "Skin" becomes SKIN, so only key names are upper-cased.
    // Lookups in either case still find the value.
    QVERIFY(writeIniValue("Option", "Skin", "/home/me/skins", path));
    QCOMPARE(config.settingsBytes(), QByteArray("[Option]\r\nSKIN=/home/me/skins\r\n"));
    QCOMPARE(readIniValue("OPTION", "SKIN", path), QString("/home/me/skins"));
    QCOMPARE(readIniValue("option", "skin", path), QString("/home/me/skins"));
}

void TestIni::existingSectionIsUpdatedNotDuplicated()
{
    TempConfig config;
    const QString path = config.settingsFile();
    QVERIFY(writeIniValue("OPTION", "MUSICDIR", "/music", path));
    // "Option" matches the existing [OPTION] header regardless of case. SKIN is appended there,
    // and the first spelling of the header stays.
    QVERIFY(writeIniValue("Option", "Skin", "/skins", path));
    QCOMPARE(config.settingsBytes(), QByteArray("[OPTION]\r\nMUSICDIR=/music\r\nSKIN=/skins\r\n"));
}

void TestIni::valueLengthLimit_data()
{
    // Each row gives how many characters are written and how many read back. 749 is the longest
    // value that survives whole, so 750 and 5000 both read back as their first 749 characters.
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("read");
    QTest::newRow("749 whole") << 749 << 749;
    QTest::newRow("750 cut") << 750 << 749;
    QTest::newRow("5000 cut") << 5000 << 749;
}

void TestIni::valueLengthLimit()
{
    QFETCH(int, written);
    QFETCH(int, read);
    TempConfig config;
    QString value;
    // Cycling through a to z makes a cut at the wrong length show up as a mismatch in the compared
    // prefix.
    for (int i = 0; i < written; ++i)
        value += QChar(u'a' + i % 26);
    QVERIFY(writeIniValue("QS", "QS1", value, config.settingsFile()));
    QCOMPARE(readIniValue("QS", "QS1", config.settingsFile()), value.left(read));
}

void TestIni::rewritingKeepsOneEntryAndEmptyValues()
{
    TempConfig config;
    const QString path = config.settingsFile();
    QVERIFY(writeIniValue("QS", "QS1", "first", path));
    QVERIFY(writeIniValue("QS", "QS1", "second", path));
    // An empty value is still stored as "QS2=" and reads back empty, the same as an absent key.
    // Writing QS1 twice leaves one line holding the last value.
    QVERIFY(writeIniValue("QS", "QS2", "", path));
    QCOMPARE(config.settingsBytes(), QByteArray("[QS]\r\nQS1=second\r\nQS2=\r\n"));
    QCOMPARE(readIniValue("QS", "QS2", path), QString());
}

void TestIni::readsHandEditedFiles_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // Blanks around the section name, the key and the value are trimmed, but blanks inside the
    // value stay.
    QTest::newRow("blanks around names and value")
        << QByteArray("[ QS ]\r\n  qs1  =   xterm -e top  \r\n") << "QS" << "QS1" << "xterm -e top";
    // Matching quotes are stripped after trimming, so the blanks inside them survive: " spaced "
    // keeps both spaces.
    QTest::newRow("double quotes removed")
        << QByteArray("[QS]\nQS1=\" spaced \"\n") << "QS" << "QS1" << " spaced ";
    QTest::newRow("single quotes removed") << QByteArray("[QS]\nQS1='x'\n") << "QS" << "QS1" << "x";
    // An opening quote with no closing one is not stripped and stays part of the value.
    QTest::newRow("unbalanced quote kept")
        << QByteArray("[QS]\nQS1=\"x\n") << "QS" << "QS1" << "\"x";
    QTest::newRow("comment line ignored")
        << QByteArray("[QS]\n;QS1=old\nQS1=new\n") << "QS" << "QS1" << "new";
    // A second header that differs only in case is not merged with the first. The lookup stays in
    // the first [QS], where QS2 is absent, so it reads empty.
    QTest::newRow("first section wins")
        << QByteArray("[QS]\nQS1=a\n[qs]\nQS1=b\nQS2=c\n") << "QS" << "QS2" << "";
    QTest::newRow("first key wins") << QByteArray("[QS]\nQS1=a\nqs1=b\n") << "QS" << "QS1" << "a";
    QTest::newRow("other section not read")
        << QByteArray("[OPTION]\nQS1=a\n") << "QS" << "QS1" << "";
    // A key above every header belongs to no section and is not found.
    QTest::newRow("key before any section not read")
        << QByteArray("QS1=a\n[QS]\n") << "QS" << "QS1" << "";
    QTest::newRow("utf-8 bom skipped")
        << QByteArray("\xEF\xBB\xBF[QS]\r\nQS1N=Caf\xC3\xA9\r\n") << "QS" << "QS1N"
        << QString::fromUtf8("Caf\xC3\xA9");
    QTest::newRow("CR only line ends") << QByteArray("[QS]\rQS1=a\rQS2=b") << "QS" << "QS2" << "b";
    QTest::newRow("LF only, no final line end")
        << QByteArray("[QS]\nQS1=a\nQS2=b") << "QS" << "QS2" << "b";
    // Bytes that are not valid UTF-8 make the file read as Windows-1252, so E9 becomes é and 80
    // becomes the euro sign.
    QTest::newRow("windows-1252 file")
        << QByteArray("[QS]\r\nQS1N=Caf\xE9 \x80\r\n") << "QS" << "QS1N"
        << QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC");
    // Only the first '=' splits key from value, so the rest keeps its '='.
    QTest::newRow("equals sign in value")
        << QByteArray("[QS]\nQS1=a=b\n") << "QS" << "QS1" << "a=b";
    // clang-format on
}

void TestIni::readsHandEditedFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    TempConfig config;
    // The bytes go in unchanged, so the reader sees the file just as a hand editor left it.
    config.writeSettings(file);
    QCOMPARE(readIniValue(section, key, config.settingsFile()), expected);
}

void TestIni::writeKeepsEverythingElse()
{
    TempConfig config;
    // After one write, every comment, blank line and other section survives, but all line ends
    // become CR LF. The replaced entry loses the blanks around '=' yet keeps its key spelling
    // "qs1".
    config.writeSettings(
        "; my settings\n[Qs]\nqs1 = xterm\n; slot two\nQs2=top\n\n[Other]\nkey=v\n");
    QVERIFY(writeIniValue("QS", "QS1", "gimp", config.settingsFile()));
    QCOMPARE(config.settingsBytes(),
             QByteArray("; my settings\r\n[Qs]\r\nqs1=gimp\r\n; slot two\r\nQs2=top\r\n\r\n"
                        "[Other]\r\nkey=v\r\n"));
}

void TestIni::newKeyGoesAtEndOfItsSection()
{
    TempConfig config;
    config.writeSettings("[QS]\r\nQS1=a\r\n\r\n[OPTION]\r\nSKIN=s\r\n");
    // QS2 goes after QS1 and before the blank line ending [QS]. The absent section [New] is
    // appended at the end of the file, with "k" stored as K.
    QVERIFY(writeIniValue("QS", "QS2", "b", config.settingsFile()));
    QVERIFY(writeIniValue("New", "k", "v", config.settingsFile()));
    QCOMPARE(config.settingsBytes(),
             QByteArray("[QS]\r\nQS1=a\r\nQS2=b\r\n\r\n[OPTION]\r\nSKIN=s\r\n"
                        "[New]\r\nK=v\r\n"));
}

void TestIni::valuesRoundTripExactly_data()
{
    QTest::addColumn<QString>("value");
    // The reader trims blanks and strips quotes, so these values only come back unchanged if the
    // writer keeps them from being altered on reading.
    QTest::newRow("quoted program with arguments") << R"("/opt/my app/run" --x "y")";
    QTest::newRow("leading and trailing blanks") << "  padded  ";
    QTest::newRow("single quotes") << "'a'";
    QTest::newRow("lone quote") << "\"";
    QTest::newRow("markup") << "<b>x</b> & y";
    // Characters outside Windows-1252, one of them beyond the Basic Multilingual Plane, must come
    // back unchanged.
    QTest::newRow("non-latin") << QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xB5");
}

void TestIni::valuesRoundTripExactly()
{
    QFETCH(QString, value);
    TempConfig config;
    QVERIFY(writeIniValue("QS", "QS1", value, config.settingsFile()));
    QCOMPARE(readIniValue("QS", "QS1", config.settingsFile()), value);
}

void TestIni::lineBreakInValueIsRefused()
{
    TempConfig config;
    const QString path = config.settingsFile();
    QVERIFY(writeIniValue("OPTION", "SKIN", "/skins", path));
    const QByteArray before = config.settingsBytes();
    // Each bad value holds a CR, an LF or both. Accepted, it would add a line such as QS1=evil, so
    // the write must fail, the bytes must stay as they were, and QS1 must still read empty.
    for (const QString &bad :
         {QString("/x\r\n[QS]\r\nQS1=evil"), QString("/x\nQS1=evil"), QString("/x\rQS1=evil")}) {
        QVERIFY(!writeIniValue("OPTION", "SKIN", bad, path));
        QCOMPARE(config.settingsBytes(), before);
        QCOMPARE(readIniValue("QS", "QS1", path), QString());
    }
}

void TestIni::failedWriteReportsAndKeepsOldFile_data()
{
    // One row per kind of failing save, each in a column named kind.
    addFailingSaveRows();
}

void TestIni::failedWriteReportsAndKeepsOldFile()
{
    QFETCH(FailingSaveFolder::Kind, kind);
    const QByteArray old = "[QS]\r\nQS1=keep\r\nQS1N=Keep\r\n";
    FailingSaveFolder folder(kind, "venbrook.ini", old);
    VENBROOK_REQUIRE_READY(folder);
    const QString path = folder.filePath();
    const QStringList filesBefore = folder.files();

    // The new text fits the write buffer, so nothing reaches the disk before
    // the final flush: that flush is what fails.
    const QString value(300, u'n');
    // The failure is armed just around the write and disarmed before the file is read back for the
    // checks.
    QVERIFY(folder.arm());
    const auto result = writeIniValue("QS", "QS4", value, path);
    folder.disarm();

    QVERIFY(!result);
    // The result converts to false and carries a reason text that must equal the one the folder
    // expects for its kind.
    QCOMPARE(result.reason, folder.expectedReason());
    QCOMPARE(readFile(path), old);
    QCOMPARE(readIniValue("QS", "QS1N", path), QString("Keep"));
    // No half-written temporary file is left behind.
    QCOMPARE(folder.files(), filesBefore);
}

void TestIni::unwritablePlaceIsRefused()
{
    TempConfig config;
    // The settings folder is a file here, so nothing can be written under it.
    QVERIFY(writeFile(config.root() + "/venbrook", "not a folder"));
    const auto result = writeIniValue("QS", "QS1", "x", config.settingsFile());
    QVERIFY(!result);
    QCOMPARE(result.reason, systemErrorText(ENOTDIR));
    QCOMPARE(readFile(config.root() + "/venbrook"), QByteArray("not a folder"));

    // A path that is a folder is never replaced.
    QTemporaryDir dir;
    // A folder as the target and an empty path both fail, and the folder is still a folder
    // afterwards.
    QVERIFY(!writeIniValue("QS", "QS1", "x", dir.path()));
    QVERIFY(QFileInfo(dir.path()).isDir());
    QVERIFY(!writeIniValue("QS", "QS1", "x", QString()));
}

void TestIni::windows1252FileStaysWindows1252()
{
    TempConfig config;
    // A lone E9 is not valid UTF-8, so the file is Windows-1252. The ï of the new value is
    // therefore written as the single byte EF, matching it.
    config.writeSettings("[QS]\r\nQS1N=Caf\xE9\r\n");
    QVERIFY(writeIniValue("QS", "QS2N", QString::fromUtf8("Na\xC3\xAFve"), config.settingsFile()));
    QCOMPARE(config.settingsBytes(), QByteArray("[QS]\r\nQS1N=Caf\xE9\r\nQS2N=Na\xEFve\r\n"));
    // A character Windows-1252 cannot hold turns the file into UTF-8, losing nothing.
    QVERIFY(writeIniValue("QS", "QS3N", QString::fromUtf8("\xE6\x97\xA5"), config.settingsFile()));
    QCOMPARE(readIniValue("QS", "QS1N", config.settingsFile()), QString::fromUtf8("Caf\xC3\xA9"));
    QCOMPARE(readIniValue("QS", "QS3N", config.settingsFile()), QString::fromUtf8("\xE6\x97\xA5"));
}

void TestIni::writingAKeyChangesNoOtherKey_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("file");
    // Windows-1252 because of one byte only, in the value that is replaced:
    // written back as it was, the rest would read as UTF-8.
    QTest::newRow("bytes of a byte-order mark")
        << QByteArray("[QS]\r\nQS1N=\xEF\xBB\xBF\r\nQS2N=Caf\xE9\r\n");
    // QS1N holds the bytes of a UTF-8 letter, while the lone E9 in QS2N makes the whole file read
    // as Windows-1252. The writer must keep QS1N reading as it did before QS2N was replaced.
    QTest::newRow("bytes of a UTF-8 letter")
        << QByteArray("[QS]\r\nQS1N=\xC3\xA9t\xC3\xA9\r\nQS2N=\xE9\r\n");
    // The same case after a mark, with a third value in another section that must also keep its
    // reading.
    QTest::newRow("after a byte-order mark")
        << QByteArray("\xEF\xBB\xBF[QS]\r\nQS1N=\xC3\xA9\r\nQS2N=\xE9\r\n[OPTION]\r\nSKIN=\xC2\xA0\r\n");
    // clang-format on
}

void TestIni::writingAKeyChangesNoOtherKey()
{
    QFETCH(QByteArray, file);
    TempConfig config;
    QVERIFY(config.writeSettings(file));
    const QString path = config.settingsFile();
    // QS3N is absent in every row, so it must stay empty and not appear through the write.
    const QStringList others{"QS1N", "QS3N"};
    QStringList before;
    for (const QString &key : others)
        before << readIniValue("QS", key, path);
    const QString skin = readIniValue("OPTION", "SKIN", path);

    // Plain ASCII replaces the only byte that kept the file from being valid UTF-8.
    QVERIFY(writeIniValue("QS", "QS2N", "plain", path));
    QCOMPARE(readIniValue("QS", "QS2N", path), QString("plain"));
    QStringList after;
    for (const QString &key : others)
        after << readIniValue("QS", key, path);
    QCOMPARE(after, before);
    QCOMPARE(readIniValue("OPTION", "SKIN", path), skin);
}

void TestIni::byteOrderMarkIsKept_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("written");
    // In both rows the mark stays at the front and the new key is appended after QS1N.
    QTest::newRow("utf-8")
        << QByteArray("\xEF\xBB\xBF[QS]\r\nQS1N=Caf\xC3\xA9\r\n")
        << QByteArray("\xEF\xBB\xBF[QS]\r\nQS1N=Caf\xC3\xA9\r\nQS2N=x\r\n");
    // The mark, then a byte that is no UTF-8: the text after the mark is Windows-1252.
    QTest::newRow("windows-1252 byte")
        << QByteArray("\xEF\xBB\xBF[QS]\r\nQS1N=Caf\xE9\r\n")
        << QByteArray("\xEF\xBB\xBF[QS]\r\nQS1N=Caf\xE9\r\nQS2N=x\r\n");
    // clang-format on
}

void TestIni::byteOrderMarkIsKept()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, written);
    TempConfig config;
    QVERIFY(config.writeSettings(file));
    // QS1N reads as é in both rows: decoded from UTF-8 in the first, from Windows-1252 in the
    // second.
    QCOMPARE(readIniValue("QS", "QS1N", config.settingsFile()), QString::fromUtf8("Caf\xC3\xA9"));
    QVERIFY(writeIniValue("QS", "QS2N", "x", config.settingsFile()));
    QCOMPARE(config.settingsBytes(), written);
}

void TestIni::unreadableFileReadsEmptyAndIsNeverReplaced_data()
{
    // clang-format off
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // Each kind is a path the reader refuses: a link to an endless device, a named pipe, a folder,
    // or a file over 1 MiB. Reads give empty, and writes fail with Failure::Unreadable and the
    // row's reason.
    QTest::newRow("link to /dev/zero") << "devzero" << "it is not an ordinary file";
    QTest::newRow("a pipe") << "fifo" << "it is not an ordinary file";
    QTest::newRow("a folder") << "folder" << "it is not an ordinary file";
    QTest::newRow("larger than 1 MiB") << "huge" << "it is larger than 1 MiB";
    // clang-format on
}

void TestIni::unreadableFileReadsEmptyAndIsNeverReplaced()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    TempConfig config;
    const QString path = config.settingsFile();
    // Kinds this system cannot make are skipped, using the text unreadableKindMissing returns.
    if (const QString missing = unreadableKindMissing(kind); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    // 1 << 20 is 1 MiB, the size named in the huge row's reason.
    QVERIFY(makeUnreadable(kind, path, 1 << 20, "[QS]\r\nQS1=/bin/kept\r\n"));
    const QFileInfo before(path);

    // The file text holds QS1, but the path is refused, so the read still returns empty.
    QCOMPARE(readIniValue("QS", "QS1", path), QString());
    const auto result = writeIniValue("QS", "QS2", "x", path);
    QVERIFY(!result);
    QCOMPARE(result.failure, venbrook::WriteResult::Failure::Unreadable);
    QCOMPARE(result.reason, reason);

    const QFileInfo after(path);
    // Unchanged link state, type, size and modification time show the path was neither replaced
    // nor touched.
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.isDir(), before.isDir());
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after.lastModified(), before.lastModified());
}

QTEST_GUILESS_MAIN(TestIni)
#include "test_ini.moc"
