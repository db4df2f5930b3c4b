/*
 * Lists the files of one folder in a single-selection list widget, filtered either by
 * semicolon-separated wildcards or by programs only, and counts matching files by the same
 * wildcards without building a list. The path is made absolute and cleaned when set. setPath and
 * refresh both rebuild the rows from listFolder, and refresh keeps the selected name selected when
 * it is still there. Clicks report the item's text, which is the bare file name.
 */
#include "shell/file_list.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace venbrook {

namespace {

// Semicolon-separated wildcards, as both the list and the count read them.
QStringList nameFilters(const QString &pattern)
{
    // Example: "*.txt;;*.md" gives two filters with the empty part dropped; an empty pattern gives
    // no filters, which Qt reads as no name filtering.
    return pattern.split(u';', Qt::SkipEmptyParts);
}

} // namespace

qsizetype countMatchingFiles(const QString &folder, const QString &pattern)
{
    // An empty folder name counts as zero without touching the file system.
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

FileList::FileList(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { emit fileClicked(item->text()); });
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { emit fileDoubleClicked(item->text()); });
    m_path = QDir::cleanPath(QDir::currentPath());
}

void FileList::setPattern(const QString &pattern)
{
    m_pattern = pattern;
    // Setting a pattern after setProgramsOnly ends the programs-only listing.
    m_programsOnly = false;
}

void FileList::setProgramsOnly()
{
#ifdef Q_OS_WIN
    // On Windows a program is chosen by its .exe name; elsewhere it is chosen by the execute
    // permission, in listFolder.
    setPattern(QStringLiteral("*.exe"));
#else
    m_programsOnly = true;
#endif
}

void FileList::setPath(const QString &folder)
{
    // An empty folder stays empty, and listFolder then gives no rows.
    m_path = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
    clear();
    addItems(listFolder());
}

void FileList::refresh()
{
    const QString selected = selectedFileName();
    const QStringList names = listFolder();
    clear();
    addItems(names);
    if (!selected.isEmpty()) {
        // The name is looked up in the new list, so a file that has gone leaves no row selected.
        const int row = static_cast<int>(names.indexOf(selected));
        if (row >= 0)
            setCurrentRow(row);
    }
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
    if (m_path.isEmpty())
        return {};
    QDir dir(m_path);
    if (!dir.exists())
        return {};
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    if (m_programsOnly) {
        dir.setFilter(QDir::Files | QDir::Executable);
        QStringList out;
        const QFileInfoList infos = dir.entryInfoList();
        // Each entry is checked again as an ordinary file with execute permission before it is
        // listed.
        for (const QFileInfo &info : infos)
            if (info.isFile() && info.isExecutable())
                out.append(info.fileName());
        return out;
    }
    dir.setFilter(QDir::Files);
    dir.setNameFilters(nameFilters(m_pattern));
    return dir.entryList();
}

} // namespace venbrook
