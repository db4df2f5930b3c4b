/*
 * Moves a list box's lines to and from a list file: loading appends the file's lines, and saving
 * writes the items' texts, gathered in order by listLines.
 */
#include "lists/list_box_file.h"

#include "settings/list_file.h"

#include <QListWidget>

namespace venbrook {

void loadListBox(const QString &path, QListWidget *list)
{
    const QStringList lines = readListFile(path);
    if (!lines.isEmpty())
        list->addItems(lines);
}

WriteResult saveListBox(const QString &path, const QListWidget *list)
{
    return writeListFile(path, listLines(list));
}

QStringList listLines(const QListWidget *list)
{
    QStringList lines;
    // Room for every item is made once, before the loop appends.
    lines.reserve(list->count());
    for (int i = 0; i < list->count(); ++i)
        lines.append(list->item(i)->text());
    return lines;
}

} // namespace venbrook
