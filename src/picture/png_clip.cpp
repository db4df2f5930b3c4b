#include "picture/picture_formats.h"

#include <QIODevice>
#include <QList>
#include <QSysInfo>

#include <png.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace venbrook::picture {

namespace {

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

} // namespace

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

} // namespace venbrook::picture
