#pragma once
// The skin: each window's background picture from the skin folder.

#include <QColor>
#include <QPixmap>
#include <QString>

namespace venbrook {

// The picture path for a window: the folder and the bitmap name joined as they
// are, so "/skins" and "/main.bmp" give "/skins/main.bmp". Empty when no folder is set.
QString skinBitmapPath(const QString &folder, const QString &bitmapName);

// The picture at path cut to its top-left part of at most windowSize, or a
// null pixmap when it is missing or not a readable picture. Pixels the file
// does not give are the window's background colour.
QPixmap loadSkinPicture(const QString &path, QSize windowSize, QColor background);

} // namespace venbrook
