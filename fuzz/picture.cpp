// The skin picture reader: any bytes as a skin picture, for a window of up to
// 64 x 64 pixels. The picture is never larger than the window and costs
// about what the window does whatever its header claims; the pixels that
// change with the background colour are exactly those not read from the file
// (so none shows what was in memory); and every pixel read from the file
// equals Qt's own decoding wherever Qt decodes the file whole.
//
// Input: two bytes choosing the window's width and height, then the file.

#include "fuzz_support.h"

#include "picture/picture_clip.h"

#include <QBuffer>
#include <QImageReader>

using venbrook::fuzz::Allocations;
using venbrook::fuzz::require;

namespace {

// The window's picture (at most 64 x 64 x 8 bytes) and what a decoder holds
// beside it: a row of up to a million pixels, libjpeg's and zlib's state.
constexpr long long kMostMemory = 48ll << 20;

QImage shown(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Qt reads the pixels of a 16-bit RGB PNG picture with a transparent colour
// into room for four channels where libpng gives three.
bool qtMisreads(const QByteArray &file)
{
    return file.startsWith("\x89PNG") && file.size() > 25 && file[24] == 16 && file[25] == 2 &&
           file.contains("tRNS");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Qt's own decoding below is only a reference: it may not grow large.
    QImageReader::setAllocationLimit(16);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const QSize window(1 + data[0] % 64, 1 + data[1] % 64);
    QByteArray file(reinterpret_cast<const char *>(data) + 2, qsizetype(size - 2));
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    const QColor one(1, 2, 3), other(254, 253, 252);

    const long long before = Allocations::live();
    Allocations::resetPeak();
    const QImage first = venbrook::readPictureClipped(&buffer, window, one);
    if (Allocations::counted())
        require(Allocations::peakAbove(before) <= kMostMemory, "a picture costs about its window");
    const QImage second = venbrook::readPictureClipped(&buffer, window, other);
    require(first.isNull() == second.isNull(), "the background decides nothing else");
    if (first.isNull())
        return 0;
    require(first.width() <= window.width() && first.height() <= window.height(),
            "never larger than the window");
    require(first.size() == second.size(), "the background decides nothing else");

    const QImage a = shown(first), b = shown(second);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                require(a.pixel(x, y) == one.rgb() && b.pixel(x, y) == other.rgb(),
                        "only pixels not read from the file are the background");

    // Qt's own decoding, of pictures small enough to decode whole.
    buffer.seek(0);
    QImageReader reader(&buffer);
    const QSize whole = reader.size();
    if (qtMisreads(file) || !whole.isValid() || qint64(whole.width()) * whole.height() > 1 << 20)
        return 0;
    const QImage qt = reader.read();
    if (qt.isNull())
        return 0;
    require(qt.width() >= a.width() && qt.height() >= a.height(), "Qt's picture is no smaller");
    const QImage q = shown(qt);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) == b.pixel(x, y))
                require(a.pixel(x, y) == q.pixel(x, y), "what is read equals Qt's own decoding");
    return 0;
}
