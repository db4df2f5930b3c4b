#include "shell/skin.h"

#include "settings/list_file.h"

#include "picture/picture_clip.h"

#include <QFile>

namespace venbrook {

QString skinBitmapPath(const QString &folder, const QString &bitmapName)
{
    if (folder.isEmpty())
        return {};
    return folder + bitmapName;
}

QPixmap loadSkinPicture(const QString &path, QSize windowSize, QColor background)
{
    if (!fileExists(path))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Whatever the name says, the content decides the format. The window
    // shows no more than its own size, so no more than that is decoded.
    const QImage image = readPictureClipped(&file, windowSize, background);
    if (image.isNull())
        return {};
    return QPixmap::fromImage(image);
}

} // namespace venbrook
