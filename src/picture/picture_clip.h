#pragma once
// Reading no more of a picture than its window shows: the top-left part of at
// most a given size, decoded without holding the whole picture in memory.

#include <QColor>
#include <QImage>
#include <QSize>

class QIODevice;

namespace venbrook {

// The picture in device cut to its top-left part of at most maxSize, or a
// null image when device holds no picture taken here. The content decides the
// format, whatever the file's name:
// - bitmaps and PNG pictures are decoded here a row at a time, JPEG pictures
//   by Qt from their first rows, so a picture costs about what maxSize does
//   whatever size its header gives;
// - other formats, whose decoders hold the whole picture, are refused, and so
//   are pictures larger than maxSize that cannot be cut within that: a JPEG
//   picture stored in several scans, or a PNG picture (interlaced, or
//   thousands of times wider than maxSize) of which more than 32 MiB would
//   have to be decoded;
// - a bitmap whose rows stop before the end its header gives is refused.
// Pixels the file does not give (skipped by a compressed bitmap, or a colour
// its table lacks) are background. What is shown equals Qt's own decoding
// wherever Qt decodes the file whole.
QImage readPictureClipped(QIODevice *device, QSize maxSize, QColor background);

} // namespace venbrook
