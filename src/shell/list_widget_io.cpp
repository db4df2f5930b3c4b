/*
 * Moves a list widget's item texts to and from a list file: LoadList appends each line
 * ReadListFile returns as one item, leaving earlier items in place, and SaveList writes listLines'
 * texts in row order.
 */
#include "shell/list_widget_io.h"

#include "settings/list_file.h"

#include <QListWidget>

namespace Dos322 {

void LoadList(const QString &path, QListWidget *list)
{
    const QStringList lines = ReadListFile(path);
    if (!lines.isEmpty())
        list->addItems(lines);
}

venbrook::WriteResult SaveList(const QString &path, const QListWidget *list)
{
    return WriteListFile(path, venbrook::listLines(list));
}

} // namespace Dos322

namespace venbrook {

QStringList listLines(const QListWidget *list)
{
    QStringList lines;
    lines.reserve(list->count());
    for (int i = 0; i < list->count(); ++i)
        lines.append(list->item(i)->text());
    return lines;
}

} // namespace venbrook
