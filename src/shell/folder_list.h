#pragma once
// The folder list: the root, the folders down to the open folder, and the open
// folder's subfolders, as an indented list. A double click (or Enter) opens a
// folder; a single click only highlights it. Starts at the working directory.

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

    // Index of the row that names folder, or -1.
    int rowOf(const QString &folder) const;

signals:
    void changed(const QString &path);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void openRow(QListWidgetItem *item);
    void rebuild();

    QString m_path;
};

} // namespace venbrook
