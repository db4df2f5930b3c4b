#include "shell/picture_clip.h"

#include <QIODevice>
#include <QImageReader>
#include <QList>
#include <QSysInfo>
#include <QtEndian>

#include <png.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstring>
#include <optional>
#include <vector>

namespace venbrook {

namespace {

// The most of a picture's data decoded to show the part its window keeps: a
// compressed bitmap is decoded from its start, an interlaced PNG picture
// through its earlier passes. A picture that needs more is refused.
constexpr qint64 kMaxBytesDecoded = 32 << 20;

// Bitmaps ------------------------------------------------------------------
// Read as Qt's own reader reads them (the same headers, colour table, masks
// and place of the rows), so that a skin looks the same as in any Qt program.

constexpr int kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;

struct Bitmap
{
    qint64 width = 0;
    qint64 height = 0;
    bool topDown = false;
    int bits = 0;
    int compression = kRgb;
    QList<QRgb> colours;  // 1, 4 and 8 bits
    quint32 mask[4] = {}; // red, green, blue, alpha: 16, 24 and 32 bits
    int shift[4] = {};
    quint32 scale[4] = {};
    bool alpha = false;
    qint64 rowsAt = 0; // where the rows, or the compressed stream, begin
    qint64 rowBytes = 0;
};

int lowestBit(quint32 mask)
{
    int shift = 0;
    while (mask && !(mask & 1)) {
        ++shift;
        mask >>= 1;
    }
    return shift;
}

// The shift and the factor that bring a mask's value to 0..255, as Qt's reader
// has them; false for a mask it refuses.
bool maskScale(Bitmap &b, int i)
{
    b.shift[i] = lowestBit(b.mask[i]);
    const quint32 top = b.mask[i] >> b.shift[i];
    if (top == 0xffffffffu)
        return false;
    b.scale[i] = 256 / (top + 1);
    return true;
}

std::optional<Bitmap> parseBitmap(QIODevice *device)
{
    const qint64 size = device->size();
    if (!device->seek(0))
        return std::nullopt;
    const QByteArray head = device->read(14 + 124 + 12);
    const char *h = head.constData();
    if (head.size() < 18 || !head.startsWith("BM"))
        return std::nullopt;
    const qint32 offBits = qFromLittleEndian<qint32>(h + 10);
    const qint32 infoSize = qFromLittleEndian<qint32>(h + 14);
    // Qt takes other header sizes for the oldest one and misreads them.
    if (infoSize != 12 && infoSize != 40 && infoSize != 64 && infoSize != 108 && infoSize != 124)
        return std::nullopt;
    const int fieldBytes = infoSize == 64 ? 40 : infoSize; // what Qt reads of the header
    // Qt refuses a file that ends with its headers.
    if (head.size() < 14 + fieldBytes || size <= 14 + fieldBytes)
        return std::nullopt;

    Bitmap b;
    qint64 width = 0, height = 0, clrUsed = 0;
    int planes = 0;
    if (infoSize == 12) {
        width = qFromLittleEndian<qint16>(h + 18);
        height = qFromLittleEndian<qint16>(h + 20);
        planes = qFromLittleEndian<qint16>(h + 22);
        b.bits = qFromLittleEndian<qint16>(h + 24);
    } else {
        width = qFromLittleEndian<qint32>(h + 18);
        height = qFromLittleEndian<qint32>(h + 22);
        planes = qFromLittleEndian<qint16>(h + 26);
        b.bits = qFromLittleEndian<qint16>(h + 28);
        b.compression = qFromLittleEndian<qint32>(h + 30);
        clrUsed = qFromLittleEndian<qint32>(h + 46);
    }
    const int bits = b.bits;
    const int comp = b.compression;
    if (planes != 1 ||
        !(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32))
        return std::nullopt;
    if (!(comp == kRgb || (bits == 4 && comp == kRle4) || (bits == 8 && comp == kRle8) ||
          ((bits == 16 || bits == 32) && comp == kBitFields)))
        return std::nullopt;
    if (width <= 0 || height == 0 || height == INT_MIN)
        return std::nullopt;
    b.width = width;
    b.height = qAbs(height);
    b.topDown = height < 0;

    qint64 pos = 14 + infoSize; // where Qt reads on after the header
    if (infoSize >= 108) {
        for (int i = 0; i < 4; ++i)
            b.mask[i] = qFromLittleEndian<quint32>(h + 54 + 4 * i);
    } else if (comp == kBitFields) {
        if (head.size() < pos + 12)
            return std::nullopt;
        for (int i = 0; i < 3; ++i)
            b.mask[i] = qFromLittleEndian<quint32>(h + pos + 4 * i);
        pos += 12;
    }
    b.alpha = (comp == kBitFields || (comp == kRgb && bits == 32 && b.mask[3] == 0xff000000u)) &&
              b.mask[3] != 0;

    if (bits <= 8) {
        const qint64 count = clrUsed ? clrUsed : qint64(1) << bits;
        if (count < 1 || count > 256)
            return std::nullopt;
        const int entry = infoSize == 12 ? 3 : 4;
        if (!device->seek(pos))
            return std::nullopt;
        const QByteArray table = device->read(count * entry);
        pos += count * entry;
        // Qt refuses a table cut short, and a file that ends with its table.
        if (table.size() != count * entry || size <= pos)
            return std::nullopt;
        for (qint64 i = 0; i < count; ++i) {
            const auto *c = reinterpret_cast<const uchar *>(table.constData() + i * entry);
            b.colours.append(qRgb(c[2], c[1], c[0]));
        }
    } else if (comp == kBitFields) {
        for (int i = 0; i < 4; ++i)
            if (!maskScale(b, i))
                return std::nullopt;
    } else if (bits == 24 || bits == 32) {
        b.mask[0] = 0xff0000;
        b.mask[1] = 0xff00;
        b.mask[2] = 0xff;
        b.shift[0] = 16;
        b.shift[1] = 8;
        b.scale[0] = b.scale[1] = b.scale[2] = 1;
        if (b.alpha && !maskScale(b, 3))
            return std::nullopt;
    } else { // 16 bits, five to a colour
        b.mask[0] = 0x7c00;
        b.mask[1] = 0x03e0;
        b.mask[2] = 0x001f;
        b.shift[0] = 7;
        b.shift[1] = 2;
        b.scale[0] = b.scale[1] = 1;
        b.scale[2] = 8;
    }
    // A pixel offset inside what was read already is not followed.
    b.rowsAt = offBits >= 0 && offBits > pos ? offBits : pos;
    // Under 2^31 pixels a side and 32 bits a pixel: a row's bytes fit in 2^34.
    b.rowBytes = (b.width * bits + 31) / 32 * 4;
    return b;
}

QRgb maskedPixel(const Bitmap &b, quint32 c)
{
    auto channel = [&](int i) { return ((c & b.mask[i]) >> b.shift[i]) * b.scale[i]; };
    return qRgba(int(channel(0) & 0xff), int(channel(1) & 0xff), int(channel(2) & 0xff),
                 b.alpha ? int(channel(3) & 0xff) : 0xff);
}

QImage blankPicture(QSize size, bool alpha, QColor background)
{
    QImage image(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (!image.isNull())
        image.fill(background.rgb());
    return image;
}

// The top-left keep pixels of an uncompressed bitmap: of each kept row, only
// its first bytes are read.
QImage readRows(QIODevice *device, const Bitmap &b, QSize keep, QColor background)
{
    // Rows that stop before the end the header gives: Qt would show the rows
    // that are there over garbage. Divided, not multiplied: rows times row
    // bytes can pass 2^63.
    const qint64 size = device->size();
    if (size < b.rowsAt || b.height > (size - b.rowsAt) / b.rowBytes)
        return {};
    QImage image = blankPicture(keep, b.alpha, background);
    if (image.isNull())
        return {};
    const qint64 keptBytes = (qint64(keep.width()) * b.bits + 7) / 8;
    for (int y = 0; y < keep.height(); ++y) {
        const qint64 fileRow = b.topDown ? y : b.height - 1 - y;
        if (!device->seek(b.rowsAt + fileRow * b.rowBytes))
            return {};
        const QByteArray row = device->read(keptBytes);
        if (row.size() != keptBytes)
            return {};
        const auto *in = reinterpret_cast<const uchar *>(row.constData());
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < keep.width(); ++x) {
            if (b.bits <= 8) {
                const int perByte = 8 / b.bits;
                const int index =
                    (in[x / perByte] >> (8 - b.bits * (x % perByte + 1))) & ((1 << b.bits) - 1);
                if (index < b.colours.size())
                    out[x] = b.colours[index];
            } else {
                const uchar *p = in + x * (b.bits / 8);
                quint32 c = p[0] | quint32(p[1]) << 8;
                if (b.bits > 16)
                    c |= quint32(p[2]) << 16;
                if (b.bits > 24)
                    c |= quint32(p[3]) << 24;
                out[x] = maskedPixel(b, c);
            }
        }
    }
    return image;
}

// The bytes of a stream read in pieces, up to a limit.
class ByteStream
{
public:
    ByteStream(QIODevice *device, qint64 limit) : m_device(device), m_left(limit) {}

    std::optional<uchar> next()
    {
        if (m_at == m_buffer.size()) {
            m_buffer = m_device->read(std::min<qint64>(m_left, 64 * 1024));
            m_at = 0;
            m_left -= m_buffer.size();
            if (m_buffer.isEmpty())
                return std::nullopt;
        }
        return uchar(m_buffer[m_at++]);
    }
    // The stream went on past the limit.
    bool cut() const { return m_left <= 0 && m_at == m_buffer.size() && !m_device->atEnd(); }

private:
    QIODevice *m_device;
    qint64 m_left;
    QByteArray m_buffer;
    qsizetype m_at = 0;
};

// A run-length compressed bitmap, decoded as Qt decodes it into a picture of
// whole rows of (width + 3) & ~3 bytes, rows overflowing into the next
// included, but keeping only the pixels that land in the window. Pixels no
// run reaches, and those of a run the file ends in, are background.
QImage readRunLengths(QIODevice *device, const Bitmap &b, QSize keep, QColor background)
{
    QImage image = blankPicture(keep, false, background);
    if (image.isNull() || !device->seek(b.rowsAt))
        return {};
    constexpr int kNoColour = 256; // past any colour table
    const qint64 w = b.width, h = b.height;
    const qint64 bpl = (w + 3) & ~qint64(3);
    const qint64 endPos = (h - 1) * bpl + w; // runs are cut here, as in Qt
    // The window's rows as one stretch of that picture.
    const qint64 keptFrom = b.topDown ? (h - keep.height()) * bpl : 0;
    const qint64 keptTo = b.topDown ? h * bpl : keep.height() * bpl;
    qint64 work = 0;
    auto put = [&](qint64 pos, int index) {
        const qint64 scanLine = pos / bpl, column = pos % bpl;
        if (column >= keep.width())
            return;
        const qint64 row = b.topDown ? h - 1 - scanLine : scanLine;
        // A colour the table lacks paints over what an earlier run left.
        reinterpret_cast<QRgb *>(image.scanLine(int(row)))[column] =
            index < b.colours.size() ? b.colours[index] : background.rgb();
    };
    // Pixels pos.. of a run, of which only those in the window are worked on.
    auto runs = [&](qint64 pos, qint64 count, auto &&indexAt) {
        const qint64 from = std::max(pos, keptFrom), to = std::min(pos + count, keptTo);
        for (qint64 p = from; p < to; ++p)
            put(p, indexAt(p - pos));
        work += std::max<qint64>(0, to - from);
    };

    ByteStream in(device, kMaxBytesDecoded);
    qint64 x = 0, y = 0;
    qint64 pos = (h - 1) * bpl;
    const bool rle4 = b.compression == kRle4;
    while (y < h) {
        if (work > kMaxBytesDecoded)
            return {};
        const auto first = in.next();
        if (!first)
            break;
        qint64 count = *first;
        if (count != 0) { // a run of one value (two, alternating, for 4 bits)
            count = std::min(count, endPos - pos);
            const auto value = in.next();
            if (!value) { // the stream ends: the run's pixels have no colour from the file
                runs(pos, count, [](qint64) { return kNoColour; });
                break;
            }
            const int v = *value;
            if (rle4)
                runs(pos, count, [v](qint64 i) { return i % 2 ? v & 0x0f : v >> 4; });
            else
                runs(pos, count, [v](qint64) { return v; });
            x += count;
            pos += count;
            continue;
        }
        const auto escape = in.next();
        if (!escape || *escape == 1) // the end of the picture
            break;
        if (*escape == 0) { // the end of a row
            x = 0;
            ++y;
            pos = (h - y - 1) * bpl;
        } else if (*escape == 2) { // a jump
            const auto dx = in.next();
            const auto dy = in.next();
            if (!dx || !dy)
                break;
            x += *dx;
            y += *dy;
            if (x >= w)
                x = w - 1;
            if (y >= h)
                y = h - 1;
            pos = (h - y - 1) * bpl + x;
        } else { // values as they are
            count = std::min<qint64>(*escape, endPos - pos);
            const qint64 bytes = rle4 ? (count + 1) / 2 : count;
            QByteArray values;
            for (qint64 i = 0; i < bytes; ++i) {
                const auto v = in.next();
                if (!v) {
                    if (!rle4)
                        return {}; // as Qt, which refuses this one
                    break;
                }
                values.append(char(*v));
            }
            const auto at = [&](qint64 i) {
                const uchar v = uchar(values[i / (rle4 ? 2 : 1)]);
                return rle4 ? (i % 2 ? v & 0x0f : v >> 4) : int(v);
            };
            const qint64 got = rle4 ? std::min(count, 2 * qint64(values.size())) : count;
            runs(pos, got, at);
            if (got < count) {
                runs(pos + got, count - got, [](qint64) { return kNoColour; });
                break;
            }
            // Each run of values fills whole 16-bit words.
            if (rle4 ? (((count & 3) + 1) & 2) == 2 : (count & 1) == 1)
                in.next();
            x += count;
            pos += count;
        }
    }
    if (in.cut())
        return {};
    return image;
}

QImage readBitmapClipped(QIODevice *device, QSize maxSize, QColor background)
{
    const auto b = parseBitmap(device);
    if (!b)
        return {};
    const QSize keep(int(std::min<qint64>(b->width, maxSize.width())),
                     int(std::min<qint64>(b->height, maxSize.height())));
    if (b->compression == kRle4 || b->compression == kRle8)
        return readRunLengths(device, *b, keep, background);
    return readRows(device, *b, keep, background);
}

// PNG pictures -------------------------------------------------------------
// Decoded into the image format Qt's reader decodes them into, through the
// same steps of libpng, so that the colours come out the same.

void pngRead(png_structp png, png_bytep data, png_size_t length)
{
    auto *device = static_cast<QIODevice *>(png_get_io_ptr(png));
    if (device->read(reinterpret_cast<char *>(data), qint64(length)) != qint64(length))
        png_error(png, "the picture ends early");
}

void pngWarning(png_structp, png_const_charp) {}

// A picture that cannot be read is refused without a word, like any other.
[[noreturn]] void pngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

struct PngPlan
{
    QImage::Format format = QImage::Format_Invalid;
    QList<QRgb> colours;       // Indexed8
    bool checkIndexes = false; // an index past the colour table means colour 0
};

// The libpng steps and the image format for a picture, as Qt chooses them;
// with one byte or more a pixel, also where Qt keeps bits.
PngPlan planPng(png_structp png, png_infop info)
{
    const int depth = png_get_bit_depth(png, info);
    const int type = png_get_color_type(png, info);
    png_bytep transAlpha = nullptr;
    int transCount = 0;
    png_color_16p transColour = nullptr;
    const bool trans = png_get_tRNS(png, info, &transAlpha, &transCount, &transColour) != 0;
    const bool littleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    PngPlan plan;
    if (depth < 8)
        png_set_packing(png);
    if (type == PNG_COLOR_TYPE_GRAY) {
        if (depth == 1) {
            plan.format = QImage::Format_Indexed8;
            plan.colours = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
            if (trans && transColour && transColour->gray < 2)
                plan.colours[transColour->gray] = qRgba(
                    transColour->gray * 255, transColour->gray * 255, transColour->gray * 255, 0);
        } else if (depth == 16 && !trans) {
            plan.format = QImage::Format_Grayscale16;
        } else if (depth == 16) {
            png_set_expand(png);
            png_set_gray_to_rgb(png);
            plan.format = QImage::Format_RGBA64;
        } else if (depth == 8 && !trans) {
            plan.format = QImage::Format_Grayscale8;
        } else {
            const int count = depth < 8 ? 1 << depth : 256;
            plan.format = QImage::Format_Indexed8;
            for (int i = 0; i < count; ++i) {
                const int c = i * 255 / (count - 1);
                plan.colours.append(qRgb(c, c, c));
            }
            if (trans && transColour && transColour->gray < count)
                plan.colours[transColour->gray] = 0;
        }
    } else if (type == PNG_COLOR_TYPE_PALETTE) {
        png_colorp palette = nullptr;
        int paletteCount = 0;
        if (!png_get_PLTE(png, info, &palette, &paletteCount))
            return {};
        plan.format = QImage::Format_Indexed8;
        // Qt's two-colour pictures start black and white.
        if (depth == 1)
            plan.colours = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
        else
            plan.colours.resize(paletteCount);
        for (int i = 0; i < std::min<int>(paletteCount, plan.colours.size()); ++i) {
            const int alpha = trans && transAlpha && i < transCount ? transAlpha[i] : 0xff;
            plan.colours[i] = qRgba(palette[i].red, palette[i].green, palette[i].blue, alpha);
        }
        plan.checkIndexes = depth != 1;
    } else if (depth == 16) {
        // Qt leaves a transparent colour of 16-bit RGB out (and reads the
        // picture amiss); here it becomes transparency, as its meaning is.
        if (trans)
            png_set_expand(png);
        if (!(type & PNG_COLOR_MASK_ALPHA) && !trans) {
            png_set_filler(png, 0xffff, PNG_FILLER_AFTER);
            plan.format = QImage::Format_RGBX64;
        } else {
            plan.format = QImage::Format_RGBA64;
        }
        if (!(type & PNG_COLOR_MASK_COLOR))
            png_set_gray_to_rgb(png);
    } else {
        png_set_expand(png);
        if (type == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(png);
        if (!(type & PNG_COLOR_MASK_ALPHA) && !trans) {
            png_set_filler(png, 0xff, littleEndian ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
            plan.format = QImage::Format_RGB32;
        } else {
            plan.format = QImage::Format_ARGB32;
            if (!littleEndian)
                png_set_swap_alpha(png);
        }
        if (littleEndian)
            png_set_bgr(png);
    }
    if (depth == 16 && littleEndian)
        png_set_swap(png);
    return plan;
}

// The bytes of data libpng inflates for rows of cols pixels.
qint64 pngRowBytes(png_uint_32 cols, int channels, int depth)
{
    return 1 + (qint64(cols) * channels * depth + 7) / 8;
}

// The top-left keep pixels of a PNG picture, read a row at a time; of an
// interlaced one, its passes' rows are put in place as they come. Every
// object here is made before setjmp, so an error's longjmp skips no
// destructor.
QImage readPngClipped(QIODevice *device, QSize maxSize)
{
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &pngError, &pngWarning);
    if (!png)
        return {};
    png_infop info = png_create_info_struct(png);
    QImage image;
    PngPlan plan;
    std::vector<png_byte> row;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return {};
    }
    if (!device->seek(0)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return {};
    }
#if defined(PNG_SET_OPTION_SUPPORTED) && defined(PNG_MAXIMUM_INFLATE_WINDOW)
    // As Qt does, for streams some writers get slightly wrong.
    png_set_option(png, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
#endif
    png_set_read_fn(png, device, &pngRead);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int channels = png_get_channels(png, info);
    const int depth = png_get_bit_depth(png, info);
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    const int keepW = int(std::min<png_uint_32>(width, png_uint_32(maxSize.width())));
    const int keepH = int(std::min<png_uint_32>(height, png_uint_32(maxSize.height())));

    // What must be inflated: the kept rows, or of an interlaced picture every
    // pass but the last whole and the last down to the kept rows.
    qint64 decoded = 0;
    if (!interlaced) {
        decoded = keepH * pngRowBytes(width, channels, depth);
    } else {
        for (int pass = 0; pass < 7; ++pass) {
            const png_uint_32 cols = PNG_PASS_COLS(width, pass);
            const png_uint_32 rows =
                pass == 6 ? PNG_PASS_ROWS(png_uint_32(keepH), pass) : PNG_PASS_ROWS(height, pass);
            if (cols > 0)
                decoded += rows * pngRowBytes(cols, channels, depth);
        }
    }
    plan = planPng(png, info);
    if (decoded > kMaxBytesDecoded || plan.format == QImage::Format_Invalid || keepW <= 0 ||
        keepH <= 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return {};
    }
    png_read_update_info(png, info);
    image = QImage(keepW, keepH, plan.format);
    if (image.isNull()) {
        png_destroy_read_struct(&png, &info, nullptr);
        return {};
    }
    image.fill(0);
    if (!plan.colours.isEmpty())
        image.setColorTable(plan.colours);
    const size_t pixelBytes = size_t(image.depth() / 8);
    row.resize(png_get_rowbytes(png, info));
    if (row.size() != size_t(width) * pixelBytes) {
        png_destroy_read_struct(&png, &info, nullptr);
        return {};
    }

    if (!interlaced) {
        for (int y = 0; y < keepH; ++y) {
            png_read_row(png, row.data(), nullptr);
            std::memcpy(image.scanLine(y), row.data(), size_t(keepW) * pixelBytes);
        }
    } else {
        // Without libpng's own interlace handling each pass's rows come as
        // they are stored, as wide as the pass; passes without pixels are
        // left out, as libpng leaves them out.
        for (int pass = 0; pass < 7; ++pass) {
            const png_uint_32 cols = PNG_PASS_COLS(width, pass);
            const png_uint_32 rows = PNG_PASS_ROWS(height, pass);
            if (cols == 0 || rows == 0)
                continue;
            for (png_uint_32 r = 0; r < rows; ++r) {
                const png_uint_32 y = PNG_ROW_FROM_PASS_ROW(r, pass);
                if (pass == 6 && y >= png_uint_32(keepH))
                    break; // the last pass: nothing below the kept rows is needed
                png_read_row(png, row.data(), nullptr);
                if (y >= png_uint_32(keepH))
                    continue;
                uchar *line = image.scanLine(int(y));
                for (png_uint_32 c = 0; c < cols; ++c) {
                    const png_uint_32 x = PNG_COL_FROM_PASS_COL(c, pass);
                    if (x >= png_uint_32(keepW))
                        break;
                    std::memcpy(line + x * pixelBytes, row.data() + c * pixelBytes, pixelBytes);
                }
            }
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);

    if (plan.checkIndexes) {
        for (int y = 0; y < keepH; ++y) {
            uchar *p = image.scanLine(y);
            for (int x = 0; x < keepW; ++x)
                if (p[x] >= plan.colours.size())
                    p[x] = 0;
        }
    }
    return image;
}

// JPEG pictures ------------------------------------------------------------

// Whether the JPEG picture is stored in one scan, which libjpeg decodes a row
// at a time; one in several scans (progressive, or a scan per component)
// needs the whole picture's coefficients in memory first. Its markers are
// walked as libjpeg walks them, up to the first scan.
bool jpegHasOneScan(QIODevice *device)
{
    if (!device->seek(2))
        return false;
    auto next = [device]() -> int {
        char c;
        return device->getChar(&c) ? uchar(c) : -1;
    };
    int components = 0;
    for (int markers = 0; markers < 1024; ++markers) {
        int byte = next();
        while (byte >= 0 && byte != 0xff) // libjpeg skips stray bytes
            byte = next();
        while (byte == 0xff)
            byte = next();
        if (byte < 0 || byte == 0xd9) // the end, before any scan
            return false;
        const int marker = byte;
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8))
            continue; // markers without a length
        const int high = next(), low = next();
        if (high < 0 || low < 0)
            return false;
        const qint64 length = high << 8 | low;
        if (length < 2)
            return false;
        const qint64 body = device->pos();
        const bool frame =
            marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            // Only baseline and extended sequential frames, one scan or more.
            if (marker != 0xc0 && marker != 0xc1 && marker != 0xc9)
                return false;
            const QByteArray header = device->read(6);
            if (header.size() < 6)
                return false;
            components = uchar(header[5]);
        } else if (marker == 0xda) {
            const int inScan = next();
            return components > 0 && inScan == components;
        }
        if (!device->seek(body + length - 2))
            return false;
    }
    return false;
}

QImage readJpegClipped(QIODevice *device, QSize maxSize)
{
    if (!device->seek(0))
        return {};
    QSize whole;
    {
        QImageReader probe(device, "jpeg");
        whole = probe.size();
    }
    if (whole.isEmpty())
        return {};
    const QSize keep = whole.boundedTo(maxSize);
    if (keep != whole && !jpegHasOneScan(device))
        return {};
    if (!device->seek(0))
        return {};
    QImageReader reader(device, "jpeg");
    if (keep != whole)
        reader.setClipRect(QRect(QPoint(0, 0), keep));
    return reader.read();
}

} // namespace

QImage readPictureClipped(QIODevice *device, QSize maxSize, QColor background)
{
    if (!device || maxSize.isEmpty() || !device->seek(0))
        return {};
    const QByteArray head = device->peek(8);
    if (head.startsWith("BM"))
        return readBitmapClipped(device, maxSize, background);
    if (head == QByteArrayView("\x89PNG\r\n\x1a\n"))
        return readPngClipped(device, maxSize);
    if (head.startsWith("\xff\xd8\xff"))
        return readJpegClipped(device, maxSize);
    return {};
}

} // namespace venbrook
