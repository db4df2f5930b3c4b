/*
 * Scoped test fixtures that change the process or file system and undo it in their destructors: a
 * temporary XDG_CONFIG_HOME, an injected write fault, a lowered RLIMIT_FSIZE and a small tmpfs
 * mount. FailingSaveFolder combines them in a fixed order of calls: its constructor prepares a
 * folder holding an old file, arm() makes later writes there fail in the chosen way, disarm()
 * lifts the limit and the fault, and expectedReason() gives the error text a failed save should
 * report. Other helpers read and write fixture files, build paths that cannot be read as an
 * ordinary file, and locate the built programs under VENBROOK_BUILD_DIR.
 */
#include "support/test_support.h"

#include "settings/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/mount.h>
#endif
#ifdef Q_OS_WIN
#include "support/windows_test_main.h"

#include <qt_windows.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace venbrook::test {

// qgetenv gives an empty value both for unset and for set to empty, so a separate flag records
// which, and the destructor restores the exact former state.
TempConfig::TempConfig()
{
    m_hadOld = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    m_oldValue = qgetenv("XDG_CONFIG_HOME");
    // The override lasts as long as this object and m_dir.
    qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
}

TempConfig::~TempConfig()
{
    if (m_hadOld)
        qputenv("XDG_CONFIG_HOME", m_oldValue);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

// Both paths come from the settings module's own functions rather than being built from m_dir.
QString TempConfig::settingsFile() const
{
    return settingsFilePath();
}
QString TempConfig::planFile() const
{
    return planFilePath();
}

bool TempConfig::writeSettings(const QByteArray &bytes) const
{
    return writeFile(settingsFile(), bytes);
}

QByteArray TempConfig::settingsBytes() const
{
    return readFile(settingsFile());
}

// Gives an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Creates the parent folders first. A failed open, a short write or a failed flush fails the
// running test with the path and error text, and returns false.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    const bool written = f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                         f.write(bytes) == bytes.size() && f.flush();
    if (!written) {
        const QByteArray why = QStringLiteral("could not write the fixture %1: %2")
                                   .arg(path, f.errorString())
                                   .toUtf8();
        QTest::qFail(why.constData(), __FILE__, __LINE__);
    }
    return written;
}

InjectedWriteFailure::InjectedWriteFailure(qint64 writtenBytes, WriteFault::Step step)
{
    setWriteFault(WriteFault{step, reason(), writtenBytes});
}

InjectedWriteFailure::~InjectedWriteFailure()
{
    lift();
}

QString InjectedWriteFailure::reason()
{
    return QStringLiteral("No space left on the disk (a failure the test injected)");
}

void InjectedWriteFailure::lift()
{
    setWriteFault(std::nullopt);
}

#ifdef Q_OS_UNIX
// The old limits are kept for restore(). SIGXFSZ is ignored so that writing past the limit makes
// write fail with EFBIG instead of ending the process; if setrlimit fails, the old handler goes
// back at once.
FileSizeLimit::FileSizeLimit(qint64 limitBytes)
{
    rlimit old{};
    if (getrlimit(RLIMIT_FSIZE, &old) != 0)
        return;
    m_oldSoft = old.rlim_cur;
    m_oldHard = old.rlim_max;
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    // Only the soft limit is lowered; the hard limit stays, so an unprivileged process may raise
    // the soft limit back later.
    limited.rlim_cur = rlim_t(limitBytes);
    m_set = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    if (!m_set)
        std::signal(SIGXFSZ, m_oldHandler);
}

// Clearing m_set makes a later call, such as the destructor's after an explicit restore, do
// nothing.
void FileSizeLimit::restore()
{
    if (!m_set)
        return;
    const rlimit old{rlim_t(m_oldSoft), rlim_t(m_oldHard)};
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, m_oldHandler);
    m_set = false;
}
#else
FileSizeLimit::FileSizeLimit(qint64 limitBytes)
{
    Q_UNUSED(limitBytes);
}

void FileSizeLimit::restore() {}
#endif

FileSizeLimit::~FileSizeLimit()
{
    restore();
}

#ifdef Q_OS_LINUX
// Mounting needs root; otherwise m_why says why and nothing is mounted. The size option is in
// bytes.
SmallTmpfs::SmallTmpfs(qint64 sizeBytes)
{
    if (geteuid() != 0) {
        m_why = QStringLiteral("mounting a tmpfs needs root, and this test runs as user %1")
                    .arg(geteuid());
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(sizeBytes);
    const QByteArray where = QFile::encodeName(m_dir.path());
    m_mounted = ::mount("tmpfs", where.constData(), "tmpfs", 0, options.constData()) == 0;
    if (!m_mounted)
        m_why = QStringLiteral("mount -t tmpfs failed: %1").arg(systemErrorText(errno));
}

bool SmallTmpfs::mayMount()
{
    return geteuid() == 0;
}

// MNT_DETACH unmounts even while files on the tmpfs are still open.
SmallTmpfs::~SmallTmpfs()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}
#else
SmallTmpfs::SmallTmpfs(qint64 sizeBytes)
    : m_why(QStringLiteral("there is no tmpfs to mount on this system (a Linux file system)"))
{
    Q_UNUSED(sizeBytes);
}

bool SmallTmpfs::mayMount()
{
    return false;
}

SmallTmpfs::~SmallTmpfs() = default;
#endif

// Unbuffered writes reach the file system at once: 4096-byte chunks until one falls short, then
// single bytes for the rest. Returns true only when the file ended with an error, as a full disk
// gives.
bool SmallTmpfs::fill()
{
    QFile filler(m_dir.filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray chunk(4096, 'f');
    while (filler.write(chunk) == chunk.size()) {
    }
    // Fill the last partial page too.
    while (filler.write("f", 1) == 1) {
    }
    return filler.error() != QFileDevice::NoError;
}

// FullTmpfs uses a 64 KiB tmpfs. When that cannot mount, m_notReady says why, and m_mayGoWithout
// is true when the cause is not running as root.
FailingSaveFolder::FailingSaveFolder(Kind kind, const QString &fileName, const QByteArray &old)
    : m_kind(kind), m_oldSize(old.size())
{
    if (kind == Kind::FullTmpfs) {
        m_tmpfs.emplace(64 * 1024);
        if (!m_tmpfs->mounted()) {
            m_notReady = m_tmpfs->whyNotMounted();
            m_mayGoWithout = !SmallTmpfs::mayMount();
            return;
        }
    }
#ifndef Q_OS_UNIX
    if (kind == Kind::FileSizeLimit) {
        m_notReady = QStringLiteral("Windows has no file-size limit for a process (RLIMIT_FSIZE); "
                                    "the injected failure stands in for it");
        m_mayGoWithout = true;
        return;
    }
#endif
    // The old file is written before any write fault is armed, so the folder starts with the old
    // contents in place.
    m_folder = m_tmpfs ? m_tmpfs->path() : m_plain.path();
    m_filePath = m_folder + u'/' + fileName;
    if (!writeFile(m_filePath, old))
        m_notReady = QStringLiteral("the old file could not be written");
}

// FileSizeLimit allows the old size plus 16 bytes, e.g. a 100-byte old file gives a 116-byte
// limit; Injected fails after 16 bytes written. Returns whether the failure was armed.
bool FailingSaveFolder::arm()
{
    switch (m_kind) {
    case Kind::FullTmpfs:
        return m_tmpfs->fill();
    case Kind::FileSizeLimit:
        m_limit.emplace(m_oldSize + 16);
        return m_limit->isSet();
    case Kind::Injected:
        m_injected.emplace(16);
        return true;
    }
    return false;
}

// Lifts the size limit and the injected fault; a filled tmpfs keeps its filler until the
// SmallTmpfs is destroyed.
void FailingSaveFolder::disarm()
{
    if (m_limit)
        m_limit->restore();
    m_injected.reset();
}

// The error text a failed save is expected to report: strerror text for ENOSPC or EFBIG, or the
// injected reason.
QString FailingSaveFolder::expectedReason() const
{
    switch (m_kind) {
    case Kind::FullTmpfs:
        return systemErrorText(ENOSPC);
    case Kind::FileSizeLimit:
        return systemErrorText(EFBIG);
    case Kind::Injected:
        break;
    }
    return InjectedWriteFailure::reason();
}

// One data row per kind, in a column named kind.
void addFailingSaveRows()
{
    using Kind = FailingSaveFolder::Kind;
    QTest::addColumn<Kind>("kind");
    QTest::newRow("a failure injected into the writer") << Kind::Injected;
    QTest::newRow("writes cut short by a file size limit") << Kind::FileSizeLimit;
    QTest::newRow("a filled tmpfs") << Kind::FullTmpfs;
}

// Hidden files are included so temporary files a save leaves behind show up; the tmpfs filler is
// removed from the list.
QStringList FailingSaveFolder::files() const
{
    QStringList names = QDir(m_folder).entryList(QDir::Files | QDir::Hidden);
    names.removeOne(QStringLiteral("filler"));
    return names;
}

// An empty string means the kind can be made on this system; any other text is the reason it
// cannot.
QString unreadableKindMissing(const QString &kind)
{
#ifdef Q_OS_WIN
    if (kind == QLatin1String("devzero"))
        return QStringLiteral("Windows has no device files to link to from a folder");
    if (kind == QLatin1String("fifo"))
        return QStringLiteral("Windows has no fifos in a folder (its pipes have a namespace of "
                              "their own)");
#else
    Q_UNUSED(kind);
#endif
    return {};
}

// Kinds: devzero links to /dev/zero, fifo makes a named pipe, folder makes a directory, and huge
// writes head then resizes the file to one byte past maxBytes, e.g. 1000 gives 1001. Any other
// kind gives false.
bool makeUnreadable(const QString &kind, const QString &path, qint64 maxBytes,
                    const QByteArray &head)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
#ifdef Q_OS_UNIX
    if (kind == QLatin1String("devzero"))
        return QFile::link(QStringLiteral("/dev/zero"), path);
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
#endif
    if (kind == QLatin1String("folder"))
        return QDir().mkpath(path);
    if (kind == QLatin1String("huge")) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(head) == head.size() &&
               file.resize(maxBytes + 1); // sparse: costs no disk
    }
    return false;
}

namespace {

// Appends .exe on Windows.
QString builtProgram(const QString &name)
{
#ifdef Q_OS_WIN
    const QString suffix = QStringLiteral(".exe");
#else
    const QString suffix;
#endif
    return QDir(qEnvironmentVariable("VENBROOK_BUILD_DIR")).filePath(name + suffix);
}

} // namespace

bool runningUnderWine()
{
#ifdef Q_OS_WIN
    // Wine's ntdll has a function Windows' has not.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

#ifdef Q_OS_WIN
// Flushes every stdio stream, then ends the process at once, skipping exit handlers and
// destructors.
void endTestProgram(int status)
{
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), UINT(status));
    std::_Exit(status); // not reached
}
#endif

QString programPath()
{
    return builtProgram(QStringLiteral("venbrook"));
}

QString testHelperPath()
{
    return builtProgram(QStringLiteral("venbrook_test_helper"));
}

// strerror's text, converted from the local 8-bit encoding.
QString systemErrorText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace venbrook::test
