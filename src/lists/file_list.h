#pragma once
// The file list: the names of one folder's files that match a pattern such as
// "*.mp3;*.mid;*.wav", or its program files. Hidden files and folders are not
// listed. No row looks chosen (not even by the focus frame) unless it is selected.

#include <QListWidget>

#include <utility>

namespace venbrook {

// How many of folder's files match pattern (as FileList::setPattern takes
// it), counted by name alone: nothing is sorted or kept. 0 when the folder
// does not exist.
qsizetype countMatchingFiles(const QString &folder, const QString &pattern);

// The names of folder's files that match pattern, sorted as the list shows
// them. Safe on any thread.
QStringList listMatchingFiles(const QString &folder, const QString &pattern);

// The pattern of Windows program files: what PATHEXT (".COM;.EXE;.BAT;...")
// names, the four the program browser always offers (.exe, .bat, .cmd and
// shortcuts, .lnk) and nothing else, in PATHEXT's order.
QString programFilePattern(const QString &pathext);

// How one listing of a folder differs from the listing before: worked out on
// any thread, so that the list itself only moves the rows that change.
struct ListingChanges
{
    QList<int> removedRows;                  // rows of the listing before, last first
    QList<std::pair<int, QString>> inserted; // rows of the new listing, first first
    bool whole = false;                      // too many changes, or another order: show it afresh
};
ListingChanges listingChanges(const QStringList &before, const QStringList &after);

class FileList : public QListWidget
{
    Q_OBJECT
public:
    explicit FileList(QWidget *parent = nullptr);

    // The filter takes effect at the next setPath() or refresh(), so a list
    // set up before it is pointed at its folder reads no folder in vain.
    // Semicolon-separated wildcards, matched without regard to letter case.
    void setPattern(const QString &pattern);
    QString pattern() const { return m_pattern; }
    // Lists program files instead: executable files on Unix; on Windows the
    // kinds PATHEXT names, and shortcuts.
    void setProgramsOnly();

    // Lists folder; no file is selected afterwards. A folder that does not
    // exist gives an empty list.
    void setPath(const QString &folder);
    QString path() const { return m_path; }
    // Reads the folder again, keeping the selection when the file is still there.
    void refresh();
    // What the list shows, row by row.
    const QStringList &names() const { return m_names; }
    // Shows after, a new listing of this folder that changes tells apart from
    // names(): rows that stay keep their selection and the view does not
    // jump; a file that goes takes the choice with it, choosing no other.
    void showListing(const QStringList &after, const ListingChanges &changes);

    // The selected file's name, or the empty text when none is selected.
    QString selectedFileName() const;
    QString fileName(int row) const;

signals:
    void fileClicked(const QString &name);
    void fileDoubleClicked(const QString &name);

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    // What looks chosen is what is chosen: a row is marked as the current one
    // only while it is selected.
    void dropUnselectedCurrent();

    QStringList listFolder() const;

    QString m_path;
    QStringList m_names;
    QString m_pattern = QStringLiteral("*.*");
    bool m_programsOnly = false;
};

} // namespace venbrook
