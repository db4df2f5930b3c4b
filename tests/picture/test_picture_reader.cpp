// The picture reader: it reads no more of a picture than its window shows,
// whatever the format and whatever the header claims, and shows nothing of
// what was in memory.

#include "picture/picture_clip.h"
#include "picture/picture_files.h"

#include <QBuffer>
#include <QTest>
#include <QtEndian>

#include <algorithm>

using namespace venbrook;
using namespace venbrook::test;

namespace {

// The main bar's size, and a background unlike any test picture's colours.
const QSize kWindow(312, 79);
const QColor kPlain(239, 239, 239);

QImage read(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readPictureClipped(&buffer, kWindow, kPlain).convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestPictureReader : public QObject
{
    Q_OBJECT

private slots:
    void largePictureIsCutAtTheWindowsEdges_data();
    void largePictureIsCutAtTheWindowsEdges();
    void onlyThePicturesOwnPixelsOrTheBackgroundShow_data();
    void onlyThePicturesOwnPixelsOrTheBackgroundShow();
    void pixelsACompressedBitmapSkipsAreBackground();
};

void TestPictureReader::largePictureIsCutAtTheWindowsEdges_data()
{
    // clang-format off
    QTest::addColumn<QByteArray>("bytes");
    const QColor rest(10, 20, 200);
    // Wider than any screen; the top-left 330 x 40 in the skin colour.
    QImage image(20000, 200, QImage::Format_RGB32);
    image.fill(rest);
    for (int y = 0; y < 40; ++y)
        std::fill_n(reinterpret_cast<QRgb *>(image.scanLine(y)), 330, kSkinColour.rgb());
    auto saved = [](const QImage &picture, const char *format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, format);
        return bytes;
    };
    const QList<QRgb> twoColours{kSkinColour.rgb(), rest.rgb()};

    QTest::newRow("24-bit bitmap") << saved(image, "BMP");
    QByteArray topDown = saved(image.mirrored(), "BMP"); // stored top row first
    qToLittleEndian<qint32>(-image.height(), topDown.data() + 22);
    QTest::newRow("top-down bitmap") << topDown;
    QTest::newRow("8-bit bitmap")
        << saved(image.convertToFormat(QImage::Format_Indexed8, twoColours), "BMP");
    QTest::newRow("1-bit bitmap")
        << saved(image.convertToFormat(QImage::Format_Mono, twoColours), "BMP");
    QTest::newRow("png") << saved(image, "PNG");
    QTest::newRow("interlaced png") << interlacedPng(image);
    QTest::newRow("png with alpha") << saved(image.convertToFormat(QImage::Format_ARGB32), "PNG");
    QTest::newRow("jpeg") << saved(image, "JPEG");
    // clang-format on
}

void TestPictureReader::largePictureIsCutAtTheWindowsEdges()
{
    QFETCH(QByteArray, bytes);
    const QImage shot = read(bytes);
    // Cut, not refused, and no larger than the window it paints.
    QCOMPARE(shot.size(), kWindow);
    auto near = [](QColor a, QColor b) { // JPEG is close, not exact
        return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) <
               40;
    };
    // The picture's own top-left corner, the right way up.
    QVERIFY(near(shot.pixelColor(2, 2), kSkinColour));
    QVERIFY(near(shot.pixelColor(kWindow.width() - 1, 2), kSkinColour));
    QVERIFY(near(shot.pixelColor(2, kWindow.height() - 1), QColor(10, 20, 200)));
    QVERIFY(near(shot.pixelColor(kWindow.width() - 1, kWindow.height() - 1), QColor(10, 20, 200)));
}

void TestPictureReader::onlyThePicturesOwnPixelsOrTheBackgroundShow_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray skin(1, char(kSkinColour.blue()));
    const QByteArray entry = QByteArray(1, char(kSkinColour.blue())) + char(kSkinColour.green()) +
                             char(kSkinColour.red()) + '\0';
    // 256 colours say the table runs to byte 1078, but the rows begin at 62:
    // read on from the table's end, the last rows are not in the file.
    QTest::newRow("colour table past the pixels")
        << bitmapBytes({40, 40}, 8, 0, QByteArray(4, '\x7f') + entry, 62, QByteArray(1600, 1));
    // The three masks take bytes 54 to 66, but the rows begin at 54.
    QByteArray rows;
    for (int i = 0; i < 40 * 40; ++i)
        rows += u32le(kSkinColour.rgb() & 0xffffff);
    QTest::newRow("masks past the pixels") << bitmapBytes(
        {40, 40}, 32, 3, {}, 54, u32le(0xff0000) + u32le(0xff00) + u32le(0xff) + rows.mid(12));
}

void TestPictureReader::onlyThePicturesOwnPixelsOrTheBackgroundShow()
{
    QFETCH(QByteArray, bytes);
    // Whatever part of the file is read, no pixel shows what was in memory.
    const QImage shot = read(bytes);
    const QColor plain = kPlain;
    for (int y = 0; y < 40 && y < shot.height(); ++y) {
        const QColor c = shot.pixelColor(2, y);
        QVERIFY2(c == kSkinColour || c == plain,
                 qPrintable(QStringLiteral("row %1: %2").arg(y).arg(c.name())));
    }
}

void TestPictureReader::pixelsACompressedBitmapSkipsAreBackground()
{
    // Each row: ten pixels of colour 0, a jump of twenty, ten more, the row's end.
    QByteArray rows;
    for (int y = 0; y < 20; ++y)
        rows += QByteArray("\x0a\x00\x00\x02\x14\x00\x0a\x00\x00\x00", 10);
    rows += QByteArray("\x00\x01", 2);
    const QByteArray table = QByteArray(1, char(kSkinColour.blue())) + char(kSkinColour.green()) +
                             char(kSkinColour.red()) + '\0';
    const QImage shot = read(bitmapBytes({40, 20}, 8, 1, table, 58, rows, 1));
    const QColor plain = kPlain;
    QVERIFY(plain != kSkinColour);
    for (int y : {2, 5}) {
        for (int x = 0; x < 40; ++x) {
            const QColor expected = x < 10 || x >= 30 ? kSkinColour : plain;
            QVERIFY2(
                shot.pixelColor(x, y) == expected,
                qPrintable(
                    QStringLiteral("%1, %2: %3").arg(x).arg(y).arg(shot.pixelColor(x, y).name())));
        }
    }
}

QTEST_MAIN(TestPictureReader)
#include "test_picture_reader.moc"
