#include "picture/picture_formats.h"

#include <QIODevice>
#include <QList>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>

namespace venbrook::picture {

namespace {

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

} // namespace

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

} // namespace venbrook::picture
