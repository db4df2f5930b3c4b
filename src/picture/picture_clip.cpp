/*
 * Chooses the decoder from the first eight bytes, whatever the file's name, and hands the device
 * on to it.
 */
#include "picture/picture_clip.h"

#include "picture/picture_formats.h"

#include <QIODevice>

namespace venbrook {

QImage readPictureClipped(QIODevice *device, QSize maxSize, QColor background)
{
    if (!device || maxSize.isEmpty() || !device->seek(0))
        return {};
    // peek does not move the device, so each decoder starts at its beginning.
    const QByteArray head = device->peek(8);
    if (head.startsWith("BM"))
        return picture::readBitmapClipped(device, maxSize, background);
    if (head == QByteArrayView("\x89PNG\r\n\x1a\n"))
        return picture::readPngClipped(device, maxSize);
    if (head.startsWith("\xff\xd8\xff"))
        return picture::readJpegClipped(device, maxSize);
    return {};
}

} // namespace venbrook
