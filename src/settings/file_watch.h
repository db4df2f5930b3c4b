#pragma once
// Tells when one file changes on disk, whoever changes it: written in place,
// replaced by a rename (as editors and sync tools save), removed or created.
// Nothing is polled: the system reports changes to the file and to its folder
// (which sees a replacement the file's own watch cannot), and a burst of them,
// such as an editor's several steps, is told once the file has been quiet for
// a moment. A change may be told that leaves the content as it was (a save of
// the same lines): listeners compare what they read.

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

namespace venbrook {

class FileWatch : public QObject
{
    Q_OBJECT
public:
    // How long the file must be quiet before a change is told.
    static constexpr int kSettleMs = 200;

    explicit FileWatch(const QString &path, QObject *parent = nullptr);

    QString path() const { return m_path; }
    // The single-shot timer that waits for the file to be quiet.
    const QTimer &settleTimer() const { return m_settle; }

signals:
    void changed();

private:
    // What the folder's reports are checked against: a report about another
    // file of the folder (the settings file beside the plan file) changes none of it.
    struct Stamp
    {
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;
        QDateTime metadataChanged;
        bool operator==(const Stamp &) const = default;
    };
    static Stamp stampOf(const QString &path);

    void fileReported();
    void folderReported();
    void settled();
    // Watches the file when it exists, and the nearest folder on its way that does.
    void watchWhatExists();

    QString m_path;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    Stamp m_stamp;
    bool m_fileReported = false;
};

} // namespace venbrook
