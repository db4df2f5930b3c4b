#pragma once
// The list-file procedures on a list box.

#include "settings/text_file.h"

#include <QString>
#include <QStringList>

class QListWidget;

namespace venbrook {

// Appends the lines of the list file at path to list; never clears it.
void loadListBox(const QString &path, QListWidget *list);

// Replaces the list file at path with the lines of list. On failure the old
// file stays whole and the result says why.
WriteResult saveListBox(const QString &path, const QListWidget *list);

// The texts of list's items, in order.
QStringList listLines(const QListWidget *list);

} // namespace venbrook
