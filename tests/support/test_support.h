#pragma once
// Shared test fixtures: an isolated configuration folder and small file helpers.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace venbrook::test {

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

// Makes this process's writes to regular files fail beyond limitBytes, the way
// a full disk fails them, until restore() or destruction. SIGXFSZ is ignored
// meanwhile so the write returns an error instead of ending the process.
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
// Mounting needs root; mounted() says why when it could not be done.
class SmallTmpfs
{
public:
    explicit SmallTmpfs(qint64 sizeBytes);
    ~SmallTmpfs();
    SmallTmpfs(const SmallTmpfs &) = delete;
    SmallTmpfs &operator=(const SmallTmpfs &) = delete;
    bool mounted() const { return m_mounted; }
    // True when running as root, who may mount.
    bool mayMount() const;
    QString whyNotMounted() const { return m_why; }
    QString path() const { return m_dir.path(); }
    // Fills the file system with one file until a write fails for lack of space.
    bool fill();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};

// A folder holding an old file whose next replacement fails at its final
// flush, as on a full disk: a filled 64 KiB tmpfs (root only), or a file-size
// limit just above the old file. Arm it right before the save and disarm it
// right after, before asserting.
class FailingSaveFolder
{
public:
    FailingSaveFolder(bool onFullTmpfs, const QString &fileName, const QByteArray &old);
    FailingSaveFolder(const FailingSaveFolder &) = delete;
    FailingSaveFolder &operator=(const FailingSaveFolder &) = delete;
    // Empty when the folder and its old file are ready; otherwise why not.
    QString notReady() const { return m_notReady; }
    // Only a test that is not root may go without the real full disk.
    bool mayGoWithout() const { return m_tmpfs && !m_tmpfs->mayMount(); }
    QString filePath() const { return m_filePath; }
    bool arm();
    void disarm();
    // The system's words for the failure a save meets here.
    QString expectedReason() const;
    // The folder's files but the tmpfs filler: a failed save leaves no other.
    QStringList files() const;

private:
    QTemporaryDir m_plain;
    std::optional<SmallTmpfs> m_tmpfs;
    std::optional<FileSizeLimit> m_limit;
    QString m_folder;
    QString m_filePath;
    qint64 m_oldSize = 0;
    QString m_notReady;
};

// Puts at path something that is no ordinary file of at most maxBytes, of one
// kind: "devzero" (a link to /dev/zero), "fifo", "folder", or "huge" (a sparse
// file one byte over maxBytes that starts with head). False when it could not.
bool makeUnreadable(const QString &kind, const QString &path, qint64 maxBytes,
                    const QByteArray &head = {});

// The system's own words for errno value code, as a failed save reports them.
QString systemErrorText(int code);

} // namespace venbrook::test
