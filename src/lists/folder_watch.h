#pragma once
// Follows one folder's files as they come and go: each change is answered by
// a reading of the folder on a thread of its own, and readings are spaced by
// what the last one cost, so a large folder that keeps changing takes a fifth
// of a core at most and never holds up the windows. Nothing is polled.

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <QVariant>

#include <functional>

namespace venbrook {

// How long to wait before reading the folder again after it changed: at
// least a short gap, and at least four times what the last reading cost,
// counted from its end.
qint64 recountDelayMs(qint64 lastCostMs, qint64 sinceLastMs);

class FolderWatch : public QObject
{
    Q_OBJECT
public:
    // read runs on the watch's own thread with the folder's path and what
    // the reading before gave; what it gives is handed to readDone() on this
    // object's thread.
    using Read = std::function<QVariant(const QString &folder, const QVariant &previous)>;

    FolderWatch(Read read, QObject *parent = nullptr);
    // Waits for a reading still running.
    ~FolderWatch() override;

    // Watches folder from now on (nothing when it is empty); a reading of the
    // folder before that is still due or running is dropped.
    void setFolder(const QString &folder);
    QString folder() const { return m_folder; }
    // The owner read the folder itself just now, at a cost of costMs, and
    // got result: the next reading is spaced from this one and gets result
    // as the reading before.
    void noteRead(qint64 costMs, const QVariant &result = {});
    // Reads the folder again on the thread now (after one still running).
    void readNow();

    // The single-shot timer that spaces the readings.
    QTimer *delayTimer() { return &m_delay; }

signals:
    void readDone(const QVariant &result);

private:
    void folderChanged();
    void backgroundReadDone(quint64 generation, const QVariant &result, qint64 costMs);

    Read m_read;
    QString m_folder;
    QFileSystemWatcher m_watcher;
    // Coalesces a burst of changes (a copy of many files) into one reading
    // after recountDelayMs(); a lone change is read at once.
    QTimer m_delay;
    QElapsedTimer m_sinceRead; // since the last reading ended
    qint64 m_lastCostMs = 0;
    QVariant m_previous; // what the last reading of this folder gave
    // A reading for a folder left meanwhile is dropped.
    quint64 m_generation = 0;
    bool m_reading = false;
    bool m_readAgain = false;
    QThreadPool m_thread; // last: waits for a running reading before the rest goes
};

} // namespace venbrook
