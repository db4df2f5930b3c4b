#include "shell/picture_clip.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <optional>
#include <vector>

namespace venbrook {

namespace {

// Header, palette and colour masks come before the rows; more than this
// before them is no bitmap worth cutting by hand.
constexpr qint64 kMaxBitmapHeadBytes = 64 * 1024;

struct BitmapLayout
{
    qint64 pixelsAt = 0;
    int infoSize = 0;
    qint64 width = 0;
    qint64 height = 0; // negative: top row first
    qint64 bitsPerPixel = 0;
    qint64 rowBytes = 0;
};

// The layout an uncompressed bitmap's header gives (at least 26 bytes of
// it), or nothing for other files, compressed bitmaps and sizes Qt refuses
// itself. Each field is bounded, so nothing computed from them overflows.
std::optional<BitmapLayout> uncompressedBitmap(const QByteArray &head)
{
    if (head.size() < 26 || !head.startsWith("BM"))
        return std::nullopt;
    BitmapLayout b;
    b.pixelsAt = qFromLittleEndian<quint32>(head.constData() + 10);
    b.infoSize = int(qFromLittleEndian<quint32>(head.constData() + 14));
    qint64 compression = 0;
    if (b.infoSize == 12) { // OS/2 core header
        b.width = qFromLittleEndian<quint16>(head.constData() + 18);
        b.height = qFromLittleEndian<qint16>(head.constData() + 20);
        b.bitsPerPixel = qFromLittleEndian<quint16>(head.constData() + 24);
    } else if (b.infoSize >= 40 && head.size() >= 34) {
        b.width = qFromLittleEndian<qint32>(head.constData() + 18);
        b.height = qFromLittleEndian<qint32>(head.constData() + 22);
        b.bitsPerPixel = qFromLittleEndian<quint16>(head.constData() + 28);
        compression = qFromLittleEndian<quint32>(head.constData() + 30);
    } else {
        return std::nullopt;
    }
    constexpr qint64 kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;
    if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields)
        return std::nullopt;
    // Under 2^31 pixels a side and 64 bits a pixel: a row's bytes fit in 2^35.
    if (b.width <= 0 || b.height == 0 || b.bitsPerPixel <= 0 || b.bitsPerPixel > 64)
        return std::nullopt;
    b.rowBytes = (b.width * b.bitsPerPixel + 31) / 32 * 4;
    return b;
}

bool rowsMissing(const BitmapLayout &b, qint64 fileSize)
{
    // Divided, not multiplied: rows times row bytes can pass 2^63.
    return fileSize < b.pixelsAt || qAbs(b.height) > (fileSize - b.pixelsAt) / b.rowBytes;
}

// A bitmap of only the top-left keep pixels of b: the same header with the
// new size, and of each kept row only its first bytes.
QByteArray cutBitmap(QIODevice *device, const BitmapLayout &b, QSize keep)
{
    if (b.pixelsAt < 14 + b.infoSize || b.pixelsAt > kMaxBitmapHeadBytes)
        return {};
    QByteArray head = device->peek(b.pixelsAt);
    if (head.size() != b.pixelsAt)
        return {};
    const qint64 keptRowBytes = (qint64(keep.width()) * b.bitsPerPixel + 31) / 32 * 4;
    const bool topDown = b.height < 0;
    const qint64 rows = qAbs(b.height);
    const qint64 firstRow = topDown ? 0 : rows - keep.height(); // in file order
    QByteArray out = head;
    out.reserve(b.pixelsAt + keptRowBytes * keep.height());
    for (qint64 r = firstRow; r < firstRow + keep.height(); ++r) {
        if (!device->seek(b.pixelsAt + r * b.rowBytes))
            return {};
        const QByteArray row = device->read(keptRowBytes);
        if (row.size() != keptRowBytes)
            return {};
        out += row;
    }
    char *d = out.data();
    qToLittleEndian<quint32>(quint32(out.size()), d + 2);
    if (b.infoSize == 12) {
        qToLittleEndian<quint16>(quint16(keep.width()), d + 18);
        qToLittleEndian<qint16>(qint16(topDown ? -keep.height() : keep.height()), d + 20);
    } else {
        qToLittleEndian<qint32>(keep.width(), d + 18);
        qToLittleEndian<qint32>(topDown ? -keep.height() : keep.height(), d + 22);
        qToLittleEndian<quint32>(quint32(keptRowBytes * keep.height()), d + 34);
    }
    return out;
}

void pngRead(png_structp png, png_bytep data, png_size_t length)
{
    auto *device = static_cast<QIODevice *>(png_get_io_ptr(png));
    if (device->read(reinterpret_cast<char *>(data), qint64(length)) != qint64(length))
        png_error(png, "the picture ends early");
}

void pngWarning(png_structp, png_const_charp) {}

// The top-left keep pixels of a PNG picture, read a row at a time. Every
// object here is made before setjmp, so an error's longjmp skips no destructor.
QImage readPngClipped(QIODevice *device, QSize maxSize)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, &pngWarning);
    if (!png)
        return {};
    png_infop info = png_create_info_struct(png);
    QImage image;
    std::vector<png_byte> scratch;
    std::vector<std::vector<png_byte>> kept; // interlaced: the kept rows, whole
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return {};
    }
    png_set_read_fn(png, device, &pngRead);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // Whatever it holds, it arrives as 8-bit RGBA.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const int keepW = int(std::min<png_uint_32>(width, png_uint_32(maxSize.width())));
    const int keepH = int(std::min<png_uint_32>(height, png_uint_32(maxSize.height())));
    const png_size_t rowBytes = png_get_rowbytes(png, info);
    image = QImage(keepW, keepH, QImage::Format_RGBA8888);
    if (image.isNull() || keepW <= 0 || keepH <= 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return {};
    }
    scratch.resize(rowBytes);
    if (passes == 1) {
        for (int y = 0; y < keepH; ++y) {
            png_read_row(png, scratch.data(), nullptr);
            std::memcpy(image.scanLine(y), scratch.data(), size_t(keepW) * 4);
        }
    } else {
        // Each pass adds pixels to every row: the kept rows stay whole until the last.
        kept.assign(size_t(keepH), std::vector<png_byte>(rowBytes, 0));
        for (int pass = 0; pass < passes; ++pass) {
            for (png_uint_32 y = 0; y < height; ++y)
                png_read_row(png, y < png_uint_32(keepH) ? kept[y].data() : scratch.data(),
                             nullptr);
        }
        for (int y = 0; y < keepH; ++y)
            std::memcpy(image.scanLine(y), kept[size_t(y)].data(), size_t(keepW) * 4);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

} // namespace

bool isCutShortBitmap(QIODevice *device)
{
    const QByteArray head = device->peek(54);
    if (!head.startsWith("BM"))
        return false;
    if (head.size() < 26)
        return true;
    const auto layout = uncompressedBitmap(head);
    return layout && rowsMissing(*layout, device->size());
}

QImage readPictureClipped(QIODevice *device, QSize maxSize)
{
    if (!device || maxSize.isEmpty())
        return {};
    QSize whole;
    QByteArray format;
    {
        QImageReader probe(device);
        const QSize size = probe.size(); // a top-down bitmap reports a negative height
        whole = QSize(qAbs(size.width()), qAbs(size.height()));
        format = probe.format();
    }
    device->seek(0);
    const QSize keep = whole.boundedTo(maxSize);
    const bool larger = whole.width() > maxSize.width() || whole.height() > maxSize.height();
    if (larger && format == "bmp") {
        const auto layout = uncompressedBitmap(device->peek(54));
        QByteArray cut;
        if (layout && !rowsMissing(*layout, device->size()))
            cut = cutBitmap(device, *layout, keep);
        if (!cut.isEmpty()) {
            QBuffer buffer(&cut);
            buffer.open(QIODevice::ReadOnly);
            return QImageReader(&buffer, "bmp").read();
        }
    } else if (larger && format == "png") {
        return readPngClipped(device, keep);
    }
    device->seek(0);
    QImageReader reader(device);
    if (larger)
        reader.setClipRect(QRect(QPoint(0, 0), keep));
    return reader.read();
}

} // namespace venbrook
