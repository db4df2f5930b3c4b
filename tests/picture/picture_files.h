#pragma once
// Picture files made for tests: pictures Qt writes, and the odd ones it does
// not (interlaced PNG, GIF, bitmaps written field by field).

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

namespace venbrook::test {

// The colour every test picture is painted in unless a test says otherwise.
inline const QColor kSkinColour(200, 30, 40);

QByteArray pictureBytes(QSize size, const char *format, QColor colour = kSkinColour);
// The same picture stored top row first, as some programs write bitmaps.
QByteArray topDownBitmap(QSize size);
QByteArray withClaimedSize(QByteArray bmp, qint32 width, qint32 height);
// The picture as a PNG whose rows come in seven interlaced passes, which
// Qt's writer does not make.
QByteArray interlacedPng(const QImage &picture);
// A GIF picture of one colour: a logical screen of screen (which may claim
// nothing) and one frame of frame.
QByteArray gifBytes(QSize screen, QSize frame, QColor colour);
QByteArray u32le(quint32 v);
// A bitmap with headers written out field by field: infoSize 40, the given
// bits and compression, colour table or masks, pixel offset and data.
QByteArray bitmapBytes(QSize size, int bits, int compression, const QByteArray &tableOrMasks,
                       quint32 pixelsAt, const QByteArray &pixels, quint32 colours = 0);

} // namespace venbrook::test
