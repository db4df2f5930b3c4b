#pragma once
// Reading no more of a picture than its window shows: the top-left part of at
// most a given size, decoded without holding the whole picture in memory.

#include <QImage>
#include <QSize>

class QIODevice;

namespace venbrook {

// An uncompressed bitmap whose pixel rows stop before the end its header
// gives. Qt would show the rows that are there over garbage or black; such a
// file is not a readable picture. Compressed bitmaps are left to Qt.
bool isCutShortBitmap(QIODevice *device);

// The picture in device cut to its top-left part of at most maxSize, or a
// null image when device holds no readable picture. Uncompressed bitmaps and
// PNG pictures are decoded a row at a time, so a picture far larger than
// maxSize costs about what maxSize does; other formats are cut by Qt's
// reader (whole, then cut, except JPEG).
QImage readPictureClipped(QIODevice *device, QSize maxSize);

} // namespace venbrook
