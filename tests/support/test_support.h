#pragma once
// Shared test fixtures: an isolated configuration folder and small file helpers.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "settings/text_file.h"

#include <optional>

namespace venbrook::test {

using venbrook::WriteFault;

// Points XDG_CONFIG_HOME at a fresh temporary folder for as long as it lives,
// so the settings and plan files of a test never touch the user's own.
class TempConfig
{
public:
    TempConfig();
    ~TempConfig();
    QString root() const { return m_dir.path(); }
    QString settingsFile() const;
    QString planFile() const;
    bool writeSettings(const QByteArray &bytes) const;
    QByteArray settingsBytes() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldValue;
    bool m_hadOld = false;
};

QByteArray readFile(const QString &path);
// Writes a fixture file. One that cannot be written fails the running test
// there and then, so no row passes on a fixture that was never there.
bool writeFile(const QString &path, const QByteArray &bytes);

// Makes every save fail as a full disk fails it, the same way on every
// system, for as long as it lives: the save writes writtenBytes of its new
// file, then the system refuses with reason().
class InjectedWriteFailure
{
public:
    explicit InjectedWriteFailure(qint64 writtenBytes = 0,
                                  WriteFault::Step step = WriteFault::Step::Writing);
    ~InjectedWriteFailure();
    InjectedWriteFailure(const InjectedWriteFailure &) = delete;
    InjectedWriteFailure &operator=(const InjectedWriteFailure &) = delete;
    static QString reason();
    void lift();
};

// Makes this process's writes to regular files fail beyond limitBytes, the way
// a full disk fails them, until restore() or destruction. SIGXFSZ is ignored
// meanwhile so the write returns an error instead of ending the process.
// Unix only: on Windows isSet() stays false.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 limitBytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool isSet() const { return m_set; }
    void restore();

private:
    bool m_set = false;
    quint64 m_oldSoft = 0;
    quint64 m_oldHard = 0;
    void (*m_oldHandler)(int) = nullptr;
};

// A small tmpfs mounted on a temporary folder, unmounted on destruction.
// Mounting needs root on Linux; mounted() says why when it could not be done.
class SmallTmpfs
{
public:
    explicit SmallTmpfs(qint64 sizeBytes);
    ~SmallTmpfs();
    SmallTmpfs(const SmallTmpfs &) = delete;
    SmallTmpfs &operator=(const SmallTmpfs &) = delete;
    bool mounted() const { return m_mounted; }
    // True when this system can mount one here: Linux, as root.
    static bool mayMount();
    QString whyNotMounted() const { return m_why; }
    QString path() const { return m_dir.path(); }
    // Fills the file system with one file until a write fails for lack of space.
    bool fill();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};

// A folder holding an old file whose next replacement fails as on a full
// disk, in one of three ways: a failure injected into the writer (every
// system), a file-size limit just above the old file (Unix), or a filled
// 64 KiB tmpfs (Linux, as root), where the system itself refuses the final
// flush. Arm it right before the save and disarm it right after, before
// asserting.
class FailingSaveFolder
{
public:
    enum class Kind { Injected, FileSizeLimit, FullTmpfs };
    FailingSaveFolder(Kind kind, const QString &fileName, const QByteArray &old);
    FailingSaveFolder(const FailingSaveFolder &) = delete;
    FailingSaveFolder &operator=(const FailingSaveFolder &) = delete;
    // Empty when the folder and its old file are ready; otherwise why not.
    QString notReady() const { return m_notReady; }
    // Whether this system or user cannot have this kind at all (the test
    // skips, saying why), rather than failed to make it.
    bool mayGoWithout() const { return m_mayGoWithout; }
    QString filePath() const { return m_filePath; }
    bool arm();
    void disarm();
    // The system's words for the failure a save meets here.
    QString expectedReason() const;
    // The folder's files but the tmpfs filler: a failed save leaves no other.
    QStringList files() const;

private:
    Kind m_kind;
    QTemporaryDir m_plain;
    std::optional<SmallTmpfs> m_tmpfs;
    std::optional<FileSizeLimit> m_limit;
    std::optional<InjectedWriteFailure> m_injected;
    QString m_folder;
    QString m_filePath;
    qint64 m_oldSize = 0;
    QString m_notReady;
    bool m_mayGoWithout = false;
};

// A data column "kind" with a row for each way a save can fail.
void addFailingSaveRows();

// In a test function: skips where this system or user cannot have folder's
// kind of failure, and fails where it could and the folder was not made.
#define VENBROOK_REQUIRE_READY(folder)                                                             \
    do {                                                                                           \
        if (!(folder).notReady().isEmpty()) {                                                      \
            if (!(folder).mayGoWithout())                                                          \
                QFAIL(qPrintable((folder).notReady()));                                            \
            QSKIP(qPrintable((folder).notReady()));                                                \
        }                                                                                          \
    } while (false)

// Puts at path something that is no ordinary file of at most maxBytes, of one
// kind: "devzero" (a link to /dev/zero), "fifo", "folder", or "huge" (a sparse
// file one byte over maxBytes that starts with head). False when it could not.
bool makeUnreadable(const QString &kind, const QString &path, qint64 maxBytes,
                    const QByteArray &head = {});
// Why this system has no such kind (Windows has no fifos and no devices in a
// folder), or empty when it has.
QString unreadableKindMissing(const QString &kind);

// Whether this Windows program runs under Wine rather than on Windows: some
// tests meet Wine's own limits (its tray, synthetic pointer moves, audio
// timing) and skip there, saying so, so that real Windows still runs them.
bool runningUnderWine();

// The built program, and the helper program the tests start in place of shell
// commands (tests/support/test_helper.cpp), in the build folder.
QString programPath();
QString testHelperPath();

// The system's own words for errno value code, as a failed save reports them.
QString systemErrorText(int code);

} // namespace venbrook::test
