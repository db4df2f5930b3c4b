#include "lists/folder_list.h"

#include <QApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QKeyEvent>

namespace venbrook {

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1; // the name without indentation or mark
constexpr int kIndentSpaces = 2;

QString normalized(const QString &folder)
{
    return QDir::cleanPath(QDir(folder).absolutePath());
}

// The folders from the root down to folder, each with its display name.
QList<QPair<QString, QString>> chain(const QString &folder)
{
    QList<QPair<QString, QString>> out;
    QDir dir(folder);
    for (;;) {
        const QString p = dir.absolutePath();
        const QString name = dir.isRoot() ? QDir::toNativeSeparators(p) : dir.dirName();
        out.prepend({p, name});
        if (dir.isRoot() || !dir.cdUp())
            break;
    }
    return out;
}

// What a screen reader says for a row: the indentation is not read, so the
// depth is told (the root is level 1).
QString spokenRow(const QString &name, int depth)
{
    return QStringLiteral("%1, level %2").arg(name).arg(depth + 1);
}

} // namespace

FolderList::FolderList(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemDoubleClicked, this, &FolderList::openRow);
    m_path = normalized(QDir::currentPath());
    rebuild();
}

void FolderList::setPath(const QString &folder)
{
    const QString next = normalized(folder);
    if (next == m_path)
        return;
    if (!QFileInfo(next).isDir()) {
        // Gone since it was listed: show what is there now instead.
        rebuild();
        return;
    }
    m_path = next;
    rebuild();
    emit changed(m_path);
}

QString FolderList::highlightedPath() const
{
    const QListWidgetItem *row = currentItem();
    return row ? row->data(kPathRole).toString() : m_path;
}

int FolderList::rowOf(const QString &folder) const
{
    const QString wanted = normalized(folder);
    for (int i = 0; i < count(); ++i)
        if (item(i)->data(kPathRole).toString() == wanted)
            return i;
    return -1;
}

void FolderList::markFolders(bool (*test)(const QString &folder), const QString &mark)
{
    m_markTest = test;
    m_mark = mark;
    rebuild();
}

void FolderList::keyboardSearch(const QString &search)
{
    if (search.isEmpty() || count() == 0)
        return;
    // Keys typed in quick succession spell one name, as in any list.
    const bool goesOn =
        m_lastTyped.isValid() && m_lastTyped.elapsed() < QApplication::keyboardInputInterval();
    m_typed = goesOn ? m_typed + search : search;
    m_lastTyped.start();

    // One key pressed again and again steps through the names it begins;
    // a longer name may still be the current row's.
    QString wanted = m_typed;
    int first = qMax(0, currentRow());
    if (wanted.count(wanted.front()) == wanted.size()) {
        wanted.truncate(1);
        ++first;
    }
    for (int i = 0; i < count(); ++i) {
        const int row = (first + i) % count();
        if (item(row)->data(kNameRole).toString().startsWith(wanted, Qt::CaseInsensitive)) {
            setCurrentRow(row);
            scrollToItem(item(row));
            return;
        }
    }
}

void FolderList::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
        openRow(currentItem());
        return;
    }
    QListWidget::keyPressEvent(event);
}

void FolderList::openRow(QListWidgetItem *item)
{
    if (item)
        setPath(item->data(kPathRole).toString());
}

void FolderList::addRow(const QIcon &icon, int depth, const QString &path, const QString &name)
{
    QString marked = name;
    if (m_markTest && m_markTest(path))
        marked += QStringLiteral(" (") + m_mark + u')';
    auto *row = new QListWidgetItem(icon, QString(depth * kIndentSpaces, u' ') + marked);
    row->setData(kPathRole, path);
    row->setData(kNameRole, name);
    row->setData(Qt::AccessibleTextRole, spokenRow(marked, depth));
    addItem(row);
}

void FolderList::rebuild()
{
    static const QFileIconProvider icons;
    const QIcon folderIcon = icons.icon(QFileIconProvider::Folder);
    clear();
    const auto ancestors = chain(m_path);
    int depth = 0;
    for (const auto &[path, name] : ancestors)
        addRow(folderIcon, depth++, path, name);
    setCurrentRow(count() - 1);

    const QDir open(m_path);
    const QStringList children =
        open.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString &child : children)
        addRow(folderIcon, depth, open.filePath(child), child);
}

} // namespace venbrook
