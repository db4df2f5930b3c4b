#pragma once
// The list-file procedures on a list box.

#include <QString>
#include <QStringList>

class QListWidget;

namespace Dos322 {

// Appends the lines of the list file at path to list; never clears it.
void LoadList(const QString &path, QListWidget *list);

// Replaces the list file at path with the lines of list. False when it could
// not be written; the old file then stays whole.
bool SaveList(const QString &path, const QListWidget *list);

} // namespace Dos322

namespace venbrook {

// The texts of list's items, in order.
QStringList listLines(const QListWidget *list);

} // namespace venbrook
