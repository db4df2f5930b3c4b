#pragma once
// The folder list: the root, the folders down to the open folder, and the open
// folder's subfolders, as an indented list. A double click (or Enter) opens a
// folder; a single click only highlights it. Starts at the working directory.
// Typing a name jumps to the next row of that name, whatever its indentation.

#include <QElapsedTimer>
#include <QListWidget>

namespace venbrook {

class FolderList : public QListWidget
{
    Q_OBJECT
public:
    explicit FolderList(QWidget *parent = nullptr);

    // The open folder's full path: no trailing separator except for a root.
    QString path() const { return m_path; }
    // Opens folder; emits changed() when that is another folder. A folder
    // that does not exist (any more) is not opened.
    void setPath(const QString &folder);

    // The highlighted row's folder: the open one, unless another row has
    // been highlighted since (a click, the arrow keys, a typed name).
    QString highlightedPath() const;

    // Index of the row that names folder, or -1.
    int rowOf(const QString &folder) const;

    // Adds " (mark)" to the row of every listed folder that passes test, from now on.
    void markFolders(bool (*test)(const QString &folder), const QString &mark);

    void keyboardSearch(const QString &search) override;

signals:
    void changed(const QString &path);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void openRow(QListWidgetItem *item);
    void addRow(const QIcon &icon, int depth, const QString &path, const QString &name);
    void rebuild();

    QString m_path;
    bool (*m_markTest)(const QString &folder) = nullptr;
    QString m_mark;
    QString m_typed;
    QElapsedTimer m_lastTyped;
};

} // namespace venbrook
