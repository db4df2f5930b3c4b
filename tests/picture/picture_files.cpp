#include "picture/picture_files.h"

#include <QBuffer>
#include <QtEndian>

#include <png.h>

#include <vector>

namespace venbrook::test {

QByteArray pictureBytes(QSize size, const char *format, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The same picture stored top row first, as some programs write bitmaps.
QByteArray topDownBitmap(QSize size)
{
    QByteArray bytes = pictureBytes(size, "BMP");
    qToLittleEndian<qint32>(-size.height(), bytes.data() + 22);
    return bytes;
}

QByteArray withClaimedSize(QByteArray bmp, qint32 width, qint32 height)
{
    qToLittleEndian<qint32>(width, bmp.data() + 18);
    qToLittleEndian<qint32>(height, bmp.data() + 22);
    return bmp;
}

// The picture as a PNG whose rows come in seven interlaced passes, which
// Qt's writer does not make.
QByteArray interlacedPng(const QImage &picture)
{
    QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t length) {
            static_cast<QByteArray *>(png_get_io_ptr(p))
                ->append(reinterpret_cast<const char *>(data), qsizetype(length));
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(rgb.width()), png_uint_32(rgb.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    for (int y = 0; y < rgb.height(); ++y)
        rows.push_back(rgb.scanLine(y));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A GIF picture of one colour: a logical screen of screen (which may claim
// nothing) and one frame of frame, in two-colour LZW kept at three-bit codes
// by a clear code after every two pixels.
QByteArray gifBytes(QSize screen, QSize frame, QColor colour)
{
    QByteArray out("GIF89a");
    auto u16 = [&out](int v) {
        out.append(char(v & 0xff));
        out.append(char(v >> 8));
    };
    u16(screen.width());
    u16(screen.height());
    out.append("\x00\x00\x00", 3); // no global colour table
    out.append(',');
    u16(0);
    u16(0);
    u16(frame.width());
    u16(frame.height());
    out.append(char(0x81)); // a local table of four colours
    const char table[12] = {char(colour.red()), char(colour.green()), char(colour.blue())};
    out.append(table, 12);
    out.append(char(2)); // minimum code size: codes of three bits
    QByteArray codes;
    quint32 bits = 0;
    int count = 0;
    auto emit3 = [&](int code) {
        bits |= quint32(code) << count;
        count += 3;
        while (count >= 8) {
            codes.append(char(bits & 0xff));
            bits >>= 8;
            count -= 8;
        }
    };
    const qint64 pixels = qint64(frame.width()) * frame.height();
    for (qint64 i = 0; i < pixels; ++i) {
        if (i % 2 == 0)
            emit3(4); // clear
        emit3(0);
    }
    emit3(5); // end
    if (count > 0)
        codes.append(char(bits & 0xff));
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append('\0');
    out.append(';');
    return out;
}

QByteArray u32le(quint32 v)
{
    QByteArray b(4, 0);
    qToLittleEndian<quint32>(v, b.data());
    return b;
}

// A bitmap with headers written out field by field: infoSize 40, the given
// bits and compression, colour table or masks, pixel offset and data.
QByteArray bitmapBytes(QSize size, int bits, int compression, const QByteArray &tableOrMasks,
                       quint32 pixelsAt, const QByteArray &pixels, quint32 colours)
{
    QByteArray b("BM");
    b += u32le(quint32(54 + tableOrMasks.size() + pixels.size()));
    b += u32le(0);
    b += u32le(pixelsAt);
    b += u32le(40);
    b += u32le(quint32(size.width()));
    b += u32le(quint32(size.height()));
    b += QByteArray("\x01\x00", 2);
    b += QByteArray(1, char(bits)) + QByteArray(1, '\0');
    b += u32le(quint32(compression));
    b += u32le(quint32(pixels.size()));
    b += u32le(2835) + u32le(2835);
    b += u32le(colours) + u32le(0);
    return b + tableOrMasks + pixels;
}

} // namespace venbrook::test
