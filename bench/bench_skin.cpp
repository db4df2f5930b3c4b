// A skin picture far larger than its window: the main bar (312 x 79) loading
// a main.bmp of 5,700 x 5,700 pixels, stored as a 95 KB PNG and as an
// uncompressed 24-bit bitmap; and hostile pictures: a GIF whose header claims
// no width, interlaced PNG pictures a million pixels wide or tall. Prints the
// time to load and show the bar and the peak memory the load adds; asserts
// nothing.

#include "mainbar/main_bar.h"
#include "settings/ini.h"
#include "settings/paths.h"
#include "settings/setting_keys.h"
#include "shell/window_registry.h"

#include "bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include <zlib.h>

#include <cstdio>
#include <vector>

using namespace venbrook;

namespace {

constexpr int kSide = 5700;
constexpr int kRuns = 3;

void writeSkin(const QString &folder, const char *format)
{
    QImage image(kSide, kSide, QImage::Format_RGB888);
    image.fill(QColor(40, 90, 160));
    image.save(folder + QStringLiteral("/main.bmp"), format);
}

void measure(const char *what, const QString &skinFolder)
{
    writeIniValue(keys::sectionOption, keys::skin, skinFolder, settingsFilePath());
    const qint64 fileBytes =
        skinFolder.isEmpty() ? 0 : QFileInfo(skinFolder + QStringLiteral("/main.bmp")).size();
    double totalMs = 0;
    double worstAdded = 0;
    QSize picture;
    for (int run = 0; run < kRuns; ++run) {
        WindowRegistry registry;
        bench::settle();
        const double before = bench::residentMiB();
        bench::resetPeakMemory();
        QElapsedTimer clock;
        clock.start();
        MainBar *bar = registry.show<MainBar>();
        bar->repaint();
        totalMs += double(clock.nsecsElapsed()) / 1e6;
        worstAdded = std::max(worstAdded, bench::peakResidentMiB() - before);
        picture = bar->skinPicture().size();
    }
    std::printf("%-28s file %7.1f KB: picture kept %d x %d, load and show %7.1f ms, "
                "peak memory added %6.1f MiB\n",
                what, double(fileBytes) / 1024.0, picture.width(), picture.height(),
                totalMs / kRuns, worstAdded);
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray out(4, 0);
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    const QByteArray body = QByteArray(type, 4) + data;
    QByteArray crc(4, 0);
    qToBigEndian<quint32>(
        quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))),
        crc.data());
    return out + body + crc;
}

// An interlaced 8-bit RGBA PNG of width x height, all zero, of which only
// the first dataBytes of its passes are stored (all of them when negative).
QByteArray interlacedPng(quint32 width, quint32 height, qint64 dataBytes)
{
    static const int start[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    qint64 total = 0;
    for (const auto &p : start) {
        const qint64 cols = width > quint32(p[0]) ? (width - p[0] + p[2] - 1) / p[2] : 0;
        const qint64 rows = height > quint32(p[1]) ? (height - p[1] + p[3] - 1) / p[3] : 0;
        if (cols > 0)
            total += rows * (1 + cols * 4);
    }
    if (dataBytes >= 0)
        total = std::min(total, dataBytes);
    // Deflated a piece at a time, so the zeros are never all in memory.
    z_stream z{};
    deflateInit(&z, 9);
    std::vector<Bytef> zeros(1 << 20, 0), piece(1 << 16);
    QByteArray idat;
    for (qint64 left = total;;) {
        const uInt now = uInt(std::min<qint64>(left, qint64(zeros.size())));
        left -= now;
        z.next_in = zeros.data();
        z.avail_in = now;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int result = Z_OK;
        do {
            z.next_out = piece.data();
            z.avail_out = uInt(piece.size());
            result = deflate(&z, flush);
            idat.append(reinterpret_cast<const char *>(piece.data()),
                        qsizetype(piece.size() - z.avail_out));
        } while (z.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
        if (flush == Z_FINISH)
            break;
    }
    deflateEnd(&z);
    QByteArray header(13, 0);
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8;  // bits a channel
    header[9] = 6;  // RGBA
    header[12] = 1; // Adam7
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", idat) +
           pngChunk("IEND", {});
}

// A GIF whose logical screen claims no width, with a frame of 19,778 x 153.
QByteArray gifWithoutWidth()
{
    QByteArray out("GIF89a");
    out += QByteArray("\x00\x00\x99\x00\x00\x00\x00,\x00\x00\x00\x00\x42\x4d\x99\x00\x81", 17);
    out += QByteArray("\xc8\x1e\x28", 3) + QByteArray(9, 0);
    out += QByteArray("\x02\x02\x8c\x05\x00;", 6);
    return out;
}

void writeSkinBytes(const QString &folder, const QByteArray &bytes)
{
    QFile file(folder + QStringLiteral("/main.bmp"));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
}

} // namespace

int main(int argc, char **argv)
{
    const auto config = bench::offscreenWithFreshSettings();
    QApplication app(argc, argv);

    QTemporaryDir png;
    writeSkin(png.path(), "PNG");
    QTemporaryDir bmp;
    writeSkin(bmp.path(), "BMP");
    bench::settle();

    std::printf("main bar with a %d x %d main.bmp, %d runs each\n", kSide, kSide, kRuns);
    measure("no skin (first: warm-up)", QString());
    measure("no skin", QString());
    measure("PNG under main.bmp", png.path());
    measure("24-bit bitmap", bmp.path());

    std::printf("hostile pictures as main.bmp\n");
    QTemporaryDir gif, wide, tall;
    writeSkinBytes(gif.path(), gifWithoutWidth());
    writeSkinBytes(wide.path(), interlacedPng(1000000, 1000000, 10));
    writeSkinBytes(tall.path(), interlacedPng(64, 1000000, -1));
    bench::settle();
    measure("GIF claiming no width", gif.path());
    measure("interlaced PNG 1e6 wide", wide.path());
    measure("interlaced PNG 64 x 1e6", tall.path());
    return 0;
}
