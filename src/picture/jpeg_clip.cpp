#include "picture/picture_formats.h"

#include <QIODevice>
#include <QImageReader>

namespace venbrook::picture {

namespace {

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

} // namespace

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

} // namespace venbrook::picture
