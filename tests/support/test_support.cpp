#include "support/test_support.h"

#include "settings/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace venbrook::test {

TempConfig::TempConfig()
{
    m_hadOld = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    m_oldValue = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
}

TempConfig::~TempConfig()
{
    if (m_hadOld)
        qputenv("XDG_CONFIG_HOME", m_oldValue);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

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

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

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

FileSizeLimit::FileSizeLimit(qint64 limitBytes)
{
    rlimit old{};
    if (getrlimit(RLIMIT_FSIZE, &old) != 0)
        return;
    m_oldSoft = old.rlim_cur;
    m_oldHard = old.rlim_max;
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = rlim_t(limitBytes);
    m_set = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    if (!m_set)
        std::signal(SIGXFSZ, m_oldHandler);
}

FileSizeLimit::~FileSizeLimit()
{
    restore();
}

void FileSizeLimit::restore()
{
    if (!m_set)
        return;
    const rlimit old{rlim_t(m_oldSoft), rlim_t(m_oldHard)};
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, m_oldHandler);
    m_set = false;
}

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

bool SmallTmpfs::mayMount() const
{
    return geteuid() == 0;
}

SmallTmpfs::~SmallTmpfs()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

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

FailingSaveFolder::FailingSaveFolder(bool onFullTmpfs, const QString &fileName,
                                     const QByteArray &old)
    : m_oldSize(old.size())
{
    if (onFullTmpfs) {
        m_tmpfs.emplace(64 * 1024);
        if (!m_tmpfs->mounted()) {
            m_notReady = m_tmpfs->whyNotMounted();
            return;
        }
    }
    m_folder = m_tmpfs ? m_tmpfs->path() : m_plain.path();
    m_filePath = m_folder + u'/' + fileName;
    if (!writeFile(m_filePath, old))
        m_notReady = QStringLiteral("the old file could not be written");
}

bool FailingSaveFolder::arm()
{
    if (m_tmpfs)
        return m_tmpfs->fill();
    m_limit.emplace(m_oldSize + 16);
    return m_limit->isSet();
}

void FailingSaveFolder::disarm()
{
    if (m_limit)
        m_limit->restore();
}

QString FailingSaveFolder::expectedReason() const
{
    return systemErrorText(m_tmpfs ? ENOSPC : EFBIG);
}

QStringList FailingSaveFolder::files() const
{
    QStringList names = QDir(m_folder).entryList(QDir::Files | QDir::Hidden);
    names.removeOne(QStringLiteral("filler"));
    return names;
}

bool makeUnreadable(const QString &kind, const QString &path, qint64 maxBytes,
                    const QByteArray &head)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (kind == QLatin1String("devzero"))
        return QFile::link(QStringLiteral("/dev/zero"), path);
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    if (kind == QLatin1String("folder"))
        return QDir().mkpath(path);
    if (kind == QLatin1String("huge")) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(head) == head.size() &&
               file.resize(maxBytes + 1); // sparse: costs no disk
    }
    return false;
}

QString systemErrorText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace venbrook::test
