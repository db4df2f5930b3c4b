#include "lists/folder_watch.h"

#include <algorithm>
#include <utility>

namespace venbrook {

namespace {
constexpr qint64 kReadGapMs = 100;
constexpr qint64 kReadCostFactor = 4;
} // namespace

qint64 recountDelayMs(qint64 lastCostMs, qint64 sinceLastMs)
{
    const qint64 gap = std::max(kReadGapMs, kReadCostFactor * lastCostMs);
    return std::max<qint64>(0, gap - sinceLastMs);
}

FolderWatch::FolderWatch(Read read, QObject *parent) : QObject(parent), m_read(std::move(read))
{
    m_thread.setMaxThreadCount(1);
    // A child, so that a window can see it among its own timers.
    m_delay.setParent(this);
    m_delay.setSingleShot(true);
    connect(&m_delay, &QTimer::timeout, this, &FolderWatch::readNow);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &FolderWatch::folderChanged);
}

FolderWatch::~FolderWatch()
{
    m_thread.waitForDone();
}

void FolderWatch::setFolder(const QString &folder)
{
    m_delay.stop();
    ++m_generation;
    const QStringList watched = m_watcher.directories();
    if (!watched.isEmpty())
        m_watcher.removePaths(watched);
    m_folder = folder;
    m_previous.clear();
    if (!m_folder.isEmpty())
        m_watcher.addPath(m_folder);
}

void FolderWatch::noteRead(qint64 costMs, const QVariant &result)
{
    m_previous = result;
    m_lastCostMs = costMs;
    m_sinceRead.start();
}

void FolderWatch::folderChanged()
{
    if (m_delay.isActive())
        return; // a reading is already due
    if (m_reading) {
        m_readAgain = true; // what it finds may be out of date already
        return;
    }
    const qint64 since = m_sinceRead.isValid() ? m_sinceRead.elapsed() : kReadGapMs;
    m_delay.start(int(recountDelayMs(m_lastCostMs, since)));
}

void FolderWatch::readNow()
{
    if (m_reading) {
        m_readAgain = true;
        return;
    }
    m_reading = true;
    m_thread.start([this, folder = m_folder, previous = m_previous, generation = m_generation] {
        QElapsedTimer cost;
        cost.start();
        const QVariant result = m_read(folder, previous);
        const qint64 ms = cost.elapsed();
        // This object outlives the task: its thread pool waits for it.
        QMetaObject::invokeMethod(
            this, [this, generation, result, ms] { backgroundReadDone(generation, result, ms); },
            Qt::QueuedConnection);
    });
}

void FolderWatch::backgroundReadDone(quint64 generation, const QVariant &result, qint64 costMs)
{
    m_reading = false;
    if (generation == m_generation) {
        // What the owner does with the result (filling a list) costs too.
        QElapsedTimer applying;
        applying.start();
        emit readDone(result);
        noteRead(costMs + applying.elapsed(), result);
    }
    if (std::exchange(m_readAgain, false))
        folderChanged();
}

} // namespace venbrook
