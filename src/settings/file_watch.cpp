#include "settings/file_watch.h"

#include <QDir>
#include <QFileInfo>

namespace venbrook {

FileWatch::FileWatch(const QString &path, QObject *parent)
    : QObject(parent), m_path(QFileInfo(path).absoluteFilePath())
{
    m_settle.setParent(this);
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &FileWatch::settled);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &FileWatch::fileReported);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &FileWatch::folderReported);
    m_stamp = stampOf(m_path);
    watchWhatExists();
}

FileWatch::Stamp FileWatch::stampOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {true, info.size(), info.lastModified(), info.metadataChangeTime()};
}

void FileWatch::watchWhatExists()
{
    // A file replaced by a rename is no longer the one watched: watch it anew.
    if (QFileInfo::exists(m_path) && !m_watcher.files().contains(m_path))
        m_watcher.addPath(m_path);
    // The folder sees the file come, go and be replaced; until it exists
    // itself, the nearest folder above it that does sees it come.
    QDir folder = QFileInfo(m_path).absoluteDir();
    while (!folder.exists() && folder.cdUp()) {
    }
    const QString folderPath = folder.absolutePath();
    const QStringList watched = m_watcher.directories();
    if (watched.size() == 1 && watched.front() == folderPath)
        return;
    if (!watched.isEmpty())
        m_watcher.removePaths(watched);
    if (folder.exists())
        m_watcher.addPath(folderPath);
}

void FileWatch::fileReported()
{
    m_fileReported = true;
    m_settle.start();
}

void FileWatch::folderReported()
{
    m_settle.start();
}

void FileWatch::settled()
{
    watchWhatExists();
    const Stamp now = stampOf(m_path);
    const bool changedHere = m_fileReported || now != m_stamp;
    m_fileReported = false;
    m_stamp = now;
    if (changedHere)
        emit changed();
}

} // namespace venbrook
