#include "lists/file_list.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace venbrook {

namespace {

// Semicolon-separated wildcards, as both the list and the count read them.
QStringList nameFilters(const QString &pattern)
{
    return pattern.split(u';', Qt::SkipEmptyParts);
}

} // namespace

QString programFilePattern(const QString &pathext)
{
    QStringList patterns;
    const auto add = [&patterns](QString extension) {
        extension = extension.trimmed().toLower();
        if (extension.startsWith(u'.'))
            extension.remove(0, 1);
        // A wildcard or a separator in an extension would match far more.
        static const QString unwanted = QStringLiteral("*?[]/\\;");
        if (extension.isEmpty() || std::any_of(extension.cbegin(), extension.cend(),
                                               [](QChar c) { return unwanted.contains(c); }))
            return;
        const QString pattern = QStringLiteral("*.") + extension;
        if (!patterns.contains(pattern))
            patterns << pattern;
    };
    for (const QString &extension : pathext.split(u';'))
        add(extension);
    for (const char *always : {"exe", "bat", "cmd", "lnk"})
        add(QString::fromLatin1(always));
    return patterns.join(u';');
}

qsizetype countMatchingFiles(const QString &folder, const QString &pattern)
{
    if (folder.isEmpty())
        return 0;
    // The same rule as the list: files only, hidden ones left out, any letter case.
    QDirIterator it(folder, nameFilters(pattern), QDir::Files);
    qsizetype n = 0;
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

ListingChanges listingChanges(const QStringList &before, const QStringList &after)
{
    // A file or two come or go far more often than the whole folder changes.
    constexpr qsizetype kMaxRowChanges = 256;
    ListingChanges changes;
    const QSet<QString> kept(after.cbegin(), after.cend());
    QStringList staying;
    staying.reserve(before.size());
    for (qsizetype row = before.size() - 1; row >= 0; --row) {
        if (kept.contains(before[row]))
            continue;
        changes.removedRows.append(int(row));
        if (changes.removedRows.size() > kMaxRowChanges)
            return {{}, {}, true};
    }
    for (qsizetype row = 0, next = changes.removedRows.size() - 1; row < before.size(); ++row) {
        if (next >= 0 && changes.removedRows[next] == row)
            --next;
        else
            staying.append(before[row]);
    }
    // Both listings are in the same order, so the rows that stay are in
    // order among the new ones.
    qsizetype s = 0;
    for (qsizetype row = 0; row < after.size(); ++row) {
        if (s < staying.size() && staying[s] == after[row]) {
            ++s;
            continue;
        }
        changes.inserted.append({int(row), after[row]});
        if (changes.removedRows.size() + changes.inserted.size() > kMaxRowChanges)
            return {{}, {}, true};
    }
    if (s != staying.size())
        return {{}, {}, true};
    return changes;
}

QStringList listMatchingFiles(const QString &folder, const QString &pattern)
{
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    if (!dir.exists())
        return {};
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    dir.setFilter(QDir::Files);
    dir.setNameFilters(nameFilters(pattern));
    return dir.entryList();
}

FileList::FileList(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    // A click that unselects (Ctrl+click) chooses nothing.
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (item->isSelected())
            emit fileClicked(item->text());
    });
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { emit fileDoubleClicked(item->text()); });
    connect(this, &QListWidget::itemSelectionChanged, this, &FileList::dropUnselectedCurrent);
    m_path = QDir::cleanPath(QDir::currentPath());
}

void FileList::setPattern(const QString &pattern)
{
    m_pattern = pattern;
    m_programsOnly = false;
}

void FileList::setProgramsOnly()
{
#ifdef Q_OS_WIN
    setPattern(programFilePattern(qEnvironmentVariable("PATHEXT")));
#else
    m_programsOnly = true;
#endif
}

void FileList::setPath(const QString &folder)
{
    m_path = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
    clear();
    m_names = listFolder();
    addItems(m_names);
}

void FileList::refresh()
{
    showListing(listFolder(), ListingChanges{{}, {}, true});
}

void FileList::showListing(const QStringList &after, const ListingChanges &changes)
{
    if (changes.whole || count() != m_names.size()) {
        const QString selected = selectedFileName();
        clear();
        m_names = after;
        addItems(m_names);
        if (const int at = int(after.indexOf(selected)); !selected.isEmpty() && at >= 0)
            setCurrentRow(at);
        return;
    }
    for (const int row : changes.removedRows) {
        // The view would make the next row current and selected: a file
        // leaving the folder must not choose another one.
        if (currentRow() == row || item(row)->isSelected())
            selectionModel()->clear();
        delete takeItem(row);
    }
    for (const auto &[row, name] : changes.inserted)
        insertItem(row, name);
    m_names = after;
}

void FileList::focusInEvent(QFocusEvent *event)
{
    // The view makes the first row current on a keyboard focus, and draws it
    // as if chosen; the arrow keys choose a row instead.
    QListWidget::focusInEvent(event);
    dropUnselectedCurrent();
}

void FileList::dropUnselectedCurrent()
{
    const QModelIndex current = currentIndex();
    if (current.isValid() && !selectionModel()->isSelected(current))
        selectionModel()->clearCurrentIndex();
}

QString FileList::selectedFileName() const
{
    const QList<QListWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

QString FileList::fileName(int row) const
{
    const QListWidgetItem *it = item(row);
    return it ? it->text() : QString();
}

QStringList FileList::listFolder() const
{
    if (!m_programsOnly)
        return listMatchingFiles(m_path, m_pattern);
    if (m_path.isEmpty())
        return {};
    QDir dir(m_path);
    if (!dir.exists())
        return {};
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    dir.setFilter(QDir::Files | QDir::Executable);
    QStringList out;
    const QFileInfoList infos = dir.entryInfoList();
    for (const QFileInfo &info : infos)
        if (info.isFile() && info.isExecutable())
            out.append(info.fileName());
    return out;
}

} // namespace venbrook
