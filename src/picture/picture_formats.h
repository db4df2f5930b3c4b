#pragma once
// What the picture reader's formats share: each reads the top-left part of a
// picture of its own kind, and none decodes more than kMaxBytesDecoded.

#include <QColor>
#include <QImage>
#include <QSize>

class QIODevice;

namespace venbrook::picture {

// The most of a picture's data decoded to show the part its window keeps: a
// compressed bitmap is decoded from its start, an interlaced PNG picture
// through its earlier passes. A picture that needs more is refused.
inline constexpr qint64 kMaxBytesDecoded = 32 << 20;

// Bitmaps, read as Qt's own reader reads them (the same headers, colour
// table, masks and place of the rows), so that a skin looks the same as in
// any Qt program.
QImage readBitmapClipped(QIODevice *device, QSize maxSize, QColor background);

// PNG pictures, decoded into the image format Qt's reader decodes them into,
// through the same steps of libpng, so that the colours come out the same.
QImage readPngClipped(QIODevice *device, QSize maxSize);

// JPEG pictures, decoded by Qt from their first rows; one stored in several
// scans is refused when it is larger than maxSize.
QImage readJpegClipped(QIODevice *device, QSize maxSize);

} // namespace venbrook::picture
