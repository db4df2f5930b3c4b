#include "settings/text_file.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#if defined(Q_OS_WIN)
#include <io.h>
#include <qt_windows.h>
#elif defined(Q_OS_UNIX)
#include <cerrno>
#include <unistd.h>
#endif

namespace venbrook {

QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.sliced(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.sliced(start));
    return lines;
}

namespace {

QString notOrdinaryReason()
{
    return QStringLiteral("it is not an ordinary file");
}

QString tooLargeReason(qint64 maxBytes)
{
    return QStringLiteral("it is larger than %1 MiB").arg(maxBytes >> 20);
}

// The file's state before reading: nothing there, or why it is not worth opening.
std::optional<QString> checkBeforeOpening(const QFileInfo &info, qint64 maxBytes)
{
    if (!info.exists())
        return std::nullopt;
    // Symbolic links are followed: a link to a device is no ordinary file.
    if (!info.isFile())
        return notOrdinaryReason();
    if (info.size() > maxBytes)
        return tooLargeReason(maxBytes);
    return QString();
}

// Writes out all that out still buffers. A short write gives no reason, so
// writing goes on while it makes progress, until the system says why not.
bool flushAll(QSaveFile &out)
{
    bool shortWrite = false;
    for (;;) {
        const qint64 left = out.bytesToWrite();
        if (out.flush()) {
            if (shortWrite)
                out.unsetError();
            return true;
        }
        const qint64 now = out.bytesToWrite();
        if (now == 0 || now >= left)
            return false;
        shortWrite = true;
    }
}

QMutex g_faultLock;
std::optional<WriteFault> g_fault;

std::optional<WriteFault> faultAt(WriteFault::Step step)
{
    const QMutexLocker locker(&g_faultLock);
    if (g_fault && g_fault->step == step)
        return g_fault;
    return std::nullopt;
}

// Puts what out holds on disk, before the rename makes it the file: without
// it a crash soon after a save can leave the new name on an empty file. The
// system's reason when it cannot, or nothing.
std::optional<QString> syncToDisk(QSaveFile &out)
{
#if defined(Q_OS_WIN)
    if (const auto fault = faultAt(WriteFault::Step::SyncToDisk))
        return fault->reason;
    // Qt hands out a C runtime descriptor for the file's own handle.
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(out.handle()));
    if (handle == INVALID_HANDLE_VALUE || !FlushFileBuffers(handle))
        return qt_error_string(int(GetLastError()));
#elif defined(Q_OS_UNIX)
    if (const auto fault = faultAt(WriteFault::Step::SyncToDisk))
        return fault->reason;
    if (::fsync(out.handle()) != 0)
        return qt_error_string(errno);
#else
    Q_UNUSED(out);
#endif
    return std::nullopt;
}

} // namespace

void setWriteFault(const std::optional<WriteFault> &fault)
{
    const QMutexLocker locker(&g_faultLock);
    g_fault = fault;
}

ReadResult readFileBounded(const QString &path, qint64 maxBytes)
{
    ReadResult result;
    if (path.isEmpty())
        return result;
    const auto before = checkBeforeOpening(QFileInfo(path), maxBytes);
    if (!before)
        return result;
    result.exists = true;
    if (!before->isEmpty()) {
        result.error = *before;
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    if (file.isSequential()) { // swapped for a pipe or a device after the check
        result.error = notOrdinaryReason();
        return result;
    }
    // Ask for what the file holds, not for the bound: reading asks for
    // memory up front, and most files are far smaller than it. A file that
    // grew since is read on in pieces; one byte more than allowed tells it
    // grew past the bound.
    QByteArray bytes = file.read(std::min(file.size(), maxBytes) + 1);
    while (file.error() == QFileDevice::NoError && bytes.size() <= maxBytes) {
        const QByteArray more = file.read(std::min<qint64>(64 * 1024, maxBytes + 1 - bytes.size()));
        if (more.isEmpty())
            break;
        bytes += more;
    }
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    if (bytes.size() > maxBytes) {
        result.error = tooLargeReason(maxBytes);
        return result;
    }
    result.bytes = std::move(bytes);
    return result;
}

QString unreadableReason(const QString &path, qint64 maxBytes)
{
    const auto before = checkBeforeOpening(QFileInfo(path), maxBytes);
    if (!before || !before->isEmpty())
        return before.value_or(QString());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    if (file.isSequential())
        return notOrdinaryReason();
    return {};
}

WriteResult writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    using Failure = WriteResult::Failure;
    if (path.isEmpty())
        return WriteResult::failed(Failure::System, QStringLiteral("no file name was given"));
    const QString folderName = QFileInfo(path).absolutePath();
#ifdef Q_OS_WIN
    const std::filesystem::path folder(folderName.toStdWString());
#else
    const std::filesystem::path folder(QFile::encodeName(folderName).toStdString());
#endif
    std::error_code madeFolder;
    std::filesystem::create_directories(folder, madeFolder);
    if (madeFolder)
        return WriteResult::failed(Failure::System,
                                   QString::fromLocal8Bit(madeFolder.message().c_str()));

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return WriteResult::failed(Failure::System, out.errorString());
    // commit() alone is not enough: it ignores a failing final flush (a full
    // disk) and renames the short temporary file over the old one. So every
    // byte must be written, flushed and on disk before the rename.
    if (const auto fault = faultAt(WriteFault::Step::Writing)) {
        out.write(bytes.first(std::clamp<qint64>(fault->writtenBytes, 0, bytes.size())));
        flushAll(out);
        out.cancelWriting();
        return WriteResult::failed(Failure::System, fault->reason);
    }
    const bool written =
        out.write(bytes) == bytes.size() && flushAll(out) && out.error() == QFileDevice::NoError;
    if (!written) {
        const QString reason = out.errorString();
        out.cancelWriting();
        return WriteResult::failed(Failure::System, reason);
    }
    if (const auto unsynced = syncToDisk(out)) {
        out.cancelWriting();
        return WriteResult::failed(Failure::System, *unsynced);
    }
    if (!out.commit())
        return WriteResult::failed(Failure::System, out.errorString());
    return {};
}

} // namespace venbrook
