#pragma once
// Helpers shared by the music window tests: clicking list rows as a user
// would, and a music folder with a settings file that names it.

#include "lists/file_list.h"
#include "settings/paths.h"
#include "support/controls.h"
#include "support/test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace venbrook::test {

inline int rowOf(const QListWidget *list, const QString &name)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == name)
            return i;
    return -1;
}

// Clicks (or double-clicks) the list's row that shows name.
inline bool clickRow(QListWidget *list, const QString &name, bool twice = false)
{
    const int row = rowOf(list, name);
    if (row < 0)
        return false;
    list->scrollToItem(list->item(row));
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    if (twice) { // the rest of a double click: the second press comes as a double click
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    }
    return true;
}

inline QStringList rows(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

// An isolated settings file and a music folder that it names.
struct MusicSetup
{
    TempConfig config;
    QTemporaryDir music;

    MusicSetup() { storeMusicFolder(music.path()); }
    QString file(const QString &name) const { return music.filePath(name); }
    void storeMusicFolder(const QString &folder) const
    {
        config.writeSettings("[OPTION]\r\nMUSICDIR=" + folder.toUtf8() + "\r\n");
    }
};

} // namespace venbrook::test
