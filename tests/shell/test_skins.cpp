// Skins: the rule every window's load runs, how the picture is drawn, and the
// Load Skin window that chooses the folder.

#include "loadskin/load_skin_window.h"
#include "mainbar/main_bar.h"
#include "mainbar/menu_holder.h"
#include "music/music_player_window.h"
#include "music/music_setup_window.h"
#include "planner/add_date_window.h"
#include "planner/planner_window.h"
#include "quickstart/program_browser_window.h"
#include "quickstart/quick_start_names_window.h"
#include "quickstart/quick_start_setup_window.h"
#include "settings/shipped_skins.h"
#include "shell/messages.h"
#include "shell/skin.h"
#include "shell/window_registry.h"
#include "support/clock_check.h"
#include "support/controls.h"
#include "support/test_support.h"
#include "webnews/web_news_window.h"

#include <QBuffer>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QtEndian>

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <functional>
#include <vector>

using namespace venbrook;
using venbrook::test::box;
using venbrook::test::click;
using venbrook::test::FileSizeLimit;
using venbrook::test::label;
using venbrook::test::systemErrorText;
using venbrook::test::TempConfig;
using venbrook::test::writeFile;

namespace {

const QColor kSkinColour(200, 30, 40);

QByteArray pictureBytes(QSize size, const char *format, QColor colour = kSkinColour)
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
                       quint32 pixelsAt, const QByteArray &pixels, quint32 colours = 0)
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

void setSkinFolder(const TempConfig &config, const QString &folder)
{
    config.writeSettings("[OPTION]\r\nSKIN=" + folder.toUtf8() + "\r\n");
}

QColor pixel(QWidget *w, QPoint at)
{
    return w->grab().toImage().pixelColor(at);
}

void deletePending()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Every window that wears a skin, loaded as the program loads it.
struct SkinnedWindow
{
    const char *bitmap;
    std::function<FramedWindow *(WindowRegistry &)> load;
};

const SkinnedWindow kSkinnedWindows[] = {
    {"main.bmp", [](WindowRegistry &r) -> FramedWindow * { return r.get<MainBar>(); }},
    {"quicksetup.bmp",
     [](WindowRegistry &r) -> FramedWindow * { return r.get<QuickStartSetupWindow>(); }},
    {"qsbrowser.bmp",
     [](WindowRegistry &r) -> FramedWindow * { return r.get<ProgramBrowserWindow>(); }},
    {"qsnames.bmp",
     [](WindowRegistry &r) -> FramedWindow * { return r.get<QuickStartNamesWindow>(); }},
    {"loadskin.bmp", [](WindowRegistry &r) -> FramedWindow * { return r.get<LoadSkinWindow>(); }},
    {"musicplayer.bmp",
     [](WindowRegistry &r) -> FramedWindow * { return r.get<MusicPlayerWindow>(); }},
    {"musicsetup.bmp",
     [](WindowRegistry &r) -> FramedWindow * { return r.get<MusicSetupWindow>(); }},
    {"webnews.bmp", [](WindowRegistry &r) -> FramedWindow * { return r.get<WebNewsWindow>(); }},
    {"plan.bmp", [](WindowRegistry &r) -> FramedWindow * { return r.get<PlannerWindow>(); }},
    {"planadd.bmp", [](WindowRegistry &r) -> FramedWindow * { return r.get<AddDateWindow>(); }},
};

// WCAG's contrast ratio of two colours, from 1 (same) to 21 (black on white).
double contrast(QColor a, QColor b)
{
    const auto luminance = [](QColor c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QColor averageColour(const QImage &image, QRect area)
{
    double r = 0, g = 0, b = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            r += c.redF();
            g += c.greenF();
            b += c.blueF();
        }
    }
    const double n = qMax<qsizetype>(1, qsizetype(inside.width()) * inside.height());
    return QColor::fromRgbF(float(r / n), float(g / n), float(b / n));
}

} // namespace

class TestSkins : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void skinRule_data();
    void skinRule();
    void pictureDrawnAtOwnSizeFromTopLeft_data();
    void pictureDrawnAtOwnSizeFromTopLeft();
    void largePictureIsCutAtTheWindowsEdges_data();
    void largePictureIsCutAtTheWindowsEdges();
    void onlyThePicturesOwnPixelsOrTheBackgroundShow_data();
    void onlyThePicturesOwnPixelsOrTheBackgroundShow();
    void pixelsACompressedBitmapSkipsAreBackground();
    void folderWithOnlyMainBitmapSkinsOnlyMainBar();
    void loadSkinOpensFromMenuAndClosesBar();
    void setSkinWritesFolderAndReopensBarWithIt();
    void setSkinOnHiddenBarOnlyShowsIt();
    void setSkinThatCannotBeSavedIsTold();
    void closeKeepsSettingAndReopensBar();
    void shippedSkinDressesEveryWindow_data();
    void shippedSkinDressesEveryWindow();
    void shippedSkinsFoundBesideTheProgram_data();
    void shippedSkinsFoundBesideTheProgram();
    void defaultSkin_data();
    void defaultSkin();
    void loadSkinStartsWhereSkinsAre_data();
    void loadSkinStartsWhereSkinsAre();
    void loadSkinMarksSkinFolders();
};

void TestSkins::cleanup()
{
    setMessageHookForTesting({});
    setProgramFolderForTesting({});
}

void TestSkins::skinRule_data()
{
    QTest::addColumn<QByteArray>("bytes"); // the file under the bitmap's name; empty: none
    QTest::addColumn<bool>("skinned");

    const QByteArray bmp = pictureBytes({40, 20}, "BMP");
    const QByteArray png = pictureBytes({40, 20}, "PNG");
    QTest::newRow("bitmap") << bmp << true;
    QTest::newRow("top-down bitmap") << topDownBitmap({40, 20}) << true;
    QTest::newRow("png under the bitmap's name") << png << true;
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("bitmap cut in half") << bmp.left(bmp.size() / 2) << false;
    QTest::newRow("bitmap header only") << bmp.left(54) << false;
    QTest::newRow("bitmap cut inside header") << bmp.left(20) << false;
    QTest::newRow("png cut in half") << png.left(png.size() / 2) << false;
    QTest::newRow("garbage") << QByteArray(4000, 'x') << false;
    QTest::newRow("claims 100000 x 100000") << withClaimedSize(bmp, 100000, 100000) << false;
    QTest::newRow("claims 100000 x 20") << withClaimedSize(bmp, 100000, 20) << false;
    // Larger than the window, so read a row at a time: still refused when cut.
    const QByteArray widePng = pictureBytes({20000, 200}, "PNG");
    QTest::newRow("large png cut after its header") << widePng.left(100) << false;
    QTest::newRow("large png cut in half") << widePng.left(widePng.size() / 2) << false;
    // Width, height and bits per pixel multiply past 64 bits.
    QTest::newRow("claims 2147483647 x 2147483647")
        << withClaimedSize(bmp, 2147483647, 2147483647) << false;
    QTest::newRow("claims 2147483647 x -2147483648")
        << withClaimedSize(bmp, 2147483647, -2147483647 - 1) << false;
    // Qt's decoder for GIF holds the whole picture, whatever the window
    // keeps; its header can even claim no size at all.
    QTest::newRow("gif under the bitmap's name")
        << gifBytes({40, 20}, {40, 20}, kSkinColour) << false;
    QTest::newRow("gif that claims no width")
        << gifBytes({0, 20}, {2000, 20}, kSkinColour) << false;
}

void TestSkins::skinRule()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, skinned);
    TempConfig config;
    QTemporaryDir skins;
    if (!bytes.isEmpty())
        writeFile(skins.filePath("main.bmp"), bytes);
    setSkinFolder(config, skins.path());

    WindowRegistry registry;

    registry.setHome<MainBar>();
    MainBar *bar = registry.show<MainBar>();
    QVERIFY(QTest::qWaitForWindowExposed(bar));
    QCOMPARE(box(bar, MainBar::kSkinField)->text(), skins.path());
    QCOMPARE(!bar->skinPicture().isNull(), skinned);
    const QColor corner = pixel(bar, {2, 2});
    QCOMPARE(corner == kSkinColour, skinned);
    if (!skinned)
        QCOMPARE(corner, bar->palette().color(QPalette::Window));
    // Whatever the file held, the bar works: its clock has been set.
    QVERIFY2(test::clockShowsNow(label(bar, MainBar::kClock)->text()),
             qPrintable(label(bar, MainBar::kClock)->text()));
}

void TestSkins::pictureDrawnAtOwnSizeFromTopLeft_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("smaller than the window") << QSize(100, 30);
    QTest::newRow("larger than the window") << QSize(500, 200);
}

void TestSkins::pictureDrawnAtOwnSizeFromTopLeft()
{
    QFETCH(QSize, size);
    TempConfig config;
    QTemporaryDir skins;
    writeFile(skins.filePath("main.bmp"), pictureBytes(size, "BMP"));
    setSkinFolder(config, skins.path());

    WindowRegistry registry;

    registry.setHome<MainBar>();
    MainBar *bar = registry.show<MainBar>();
    QVERIFY(QTest::qWaitForWindowExposed(bar));
    // Neither stretched nor shrunk; what the window cannot show is not kept.
    QCOMPARE(bar->skinPicture().size(), size.boundedTo(bar->size()));
    const QImage shot = bar->grab().toImage();
    const QColor plain = bar->palette().color(QPalette::Window);
    QCOMPARE(shot.pixelColor(2, 2), kSkinColour);
    // Inside the picture's own size it shows; beyond it the plain background.
    QCOMPARE(shot.pixelColor(qMin(size.width(), bar->width()) - 1, 2), kSkinColour);
    QCOMPARE(shot.pixelColor(2, qMin(size.height(), bar->height()) - 1), kSkinColour);
    const bool coversAll = size.width() >= bar->width() && size.height() >= bar->height();
    QCOMPARE(shot.pixelColor(bar->width() - 1, bar->height() - 1), coversAll ? kSkinColour : plain);
    if (coversAll) {
        // The "X" corner label reaches below the title strip; the picture shows through it.
        const QRect x = label(bar, MainBar::kClose)->geometry();
        QCOMPARE(shot.pixelColor(x.left(), x.bottom()), kSkinColour);
        // Face labels cover it.
        QVERIFY(shot.pixelColor(label(bar, MainBar::kQuickStart)->geometry().topLeft() +
                                QPoint(3, 3)) != kSkinColour);
    }
}

void TestSkins::largePictureIsCutAtTheWindowsEdges_data()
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

void TestSkins::largePictureIsCutAtTheWindowsEdges()
{
    QFETCH(QByteArray, bytes);
    TempConfig config;
    QTemporaryDir skins;
    writeFile(skins.filePath("main.bmp"), bytes);
    setSkinFolder(config, skins.path());

    WindowRegistry registry;

    registry.setHome<MainBar>();
    MainBar *bar = registry.show<MainBar>();
    QVERIFY(QTest::qWaitForWindowExposed(bar));
    // Cut, not refused, and no larger than the window it paints.
    QCOMPARE(bar->skinPicture().size(), bar->size());
    const QImage shot = bar->grab().toImage();
    auto near = [](QColor a, QColor b) { // JPEG is close, not exact
        return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) <
               40;
    };
    // The picture's own top-left corner, the right way up.
    QVERIFY(near(shot.pixelColor(2, 2), kSkinColour));
    QVERIFY(near(shot.pixelColor(bar->width() - 1, 2), kSkinColour));
    QVERIFY(near(shot.pixelColor(2, bar->height() - 1), QColor(10, 20, 200)));
    QVERIFY(near(shot.pixelColor(bar->width() - 1, bar->height() - 1), QColor(10, 20, 200)));
}

void TestSkins::onlyThePicturesOwnPixelsOrTheBackgroundShow_data()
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

void TestSkins::onlyThePicturesOwnPixelsOrTheBackgroundShow()
{
    QFETCH(QByteArray, bytes);
    TempConfig config;
    QTemporaryDir skins;
    writeFile(skins.filePath("main.bmp"), bytes);
    setSkinFolder(config, skins.path());
    WindowRegistry registry;
    registry.setHome<MainBar>();
    MainBar *bar = registry.show<MainBar>();
    QVERIFY(QTest::qWaitForWindowExposed(bar));
    // Whatever part of the file is read, no pixel shows what was in memory.
    const QImage shot = bar->grab().toImage();
    const QColor plain = bar->palette().color(QPalette::Window);
    for (int y = 0; y < 40 && y < bar->height(); ++y) {
        const QColor c = shot.pixelColor(2, y);
        QVERIFY2(c == kSkinColour || c == plain,
                 qPrintable(QStringLiteral("row %1: %2").arg(y).arg(c.name())));
    }
}

void TestSkins::pixelsACompressedBitmapSkipsAreBackground()
{
    // Each row: ten pixels of colour 0, a jump of twenty, ten more, the row's end.
    QByteArray rows;
    for (int y = 0; y < 20; ++y)
        rows += QByteArray("\x0a\x00\x00\x02\x14\x00\x0a\x00\x00\x00", 10);
    rows += QByteArray("\x00\x01", 2);
    const QByteArray table = QByteArray(1, char(kSkinColour.blue())) + char(kSkinColour.green()) +
                             char(kSkinColour.red()) + '\0';
    TempConfig config;
    QTemporaryDir skins;
    writeFile(skins.filePath("main.bmp"), bitmapBytes({40, 20}, 8, 1, table, 58, rows, 1));
    setSkinFolder(config, skins.path());
    WindowRegistry registry;
    registry.setHome<MainBar>();
    MainBar *bar = registry.show<MainBar>();
    QVERIFY(QTest::qWaitForWindowExposed(bar));
    const QImage shot = bar->grab().toImage();
    const QColor plain = bar->palette().color(QPalette::Window);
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

void TestSkins::folderWithOnlyMainBitmapSkinsOnlyMainBar()
{
    TempConfig config;
    QTemporaryDir skins;
    writeFile(skins.filePath("main.bmp"), pictureBytes({400, 200}, "BMP"));
    writeFile(skins.filePath("notes.txt"), "other files are ignored");
    setSkinFolder(config, skins.path());

    WindowRegistry registry;

    registry.setHome<MainBar>();
    MainBar *bar = registry.get<MainBar>();
    LoadSkinWindow *loadSkin = registry.get<LoadSkinWindow>();
    QVERIFY(!bar->skinPicture().isNull());
    QVERIFY(loadSkin->skinPicture().isNull());
    QCOMPARE(box(loadSkin, LoadSkinWindow::kSkinField)->text(), skins.path());
    QCOMPARE(pixel(loadSkin, {2, 2}), loadSkin->palette().color(QPalette::Window));

    // The Load Skin window's own bitmap skins it.
    writeFile(skins.filePath("loadskin.bmp"), pictureBytes({20, 20}, "BMP", Qt::green));
    registry.unload<LoadSkinWindow>();
    QCOMPARE(pixel(registry.get<LoadSkinWindow>(), {2, 2}), QColor(Qt::green));
}

void TestSkins::loadSkinOpensFromMenuAndClosesBar()
{
    TempConfig config;
    WindowRegistry registry;
    registry.setHome<MainBar>();
    registry.show<MainBar>();
    MenuHolder *holder = registry.find<MenuHolder>();
    QVERIFY(holder);
    QAction *item = holder->optionMenu()->findChild<QAction *>(MenuHolder::kLoadSkinItem);
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("Load Skin"));

    item->trigger();
    LoadSkinWindow *loadSkin = registry.find<LoadSkinWindow>();
    QVERIFY(loadSkin && loadSkin->isVisible());
    QVERIFY(!registry.isLoaded(MainBar::kId));
    QVERIFY(registry.isLoaded(MenuHolder::kId));
    QCOMPARE(loadSkin->windowType(), Qt::Tool);
    QVERIFY(loadSkin->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(loadSkin->titleStrip()->text(), QStringLiteral("Venbrook - Load Skin"));
    QCOMPARE(loadSkin->size(), QSize(312, 143));
    // With no skins anywhere, its folder list starts at the working directory.
    QCOMPARE(loadSkin->folderList()->objectName(), QStringLiteral("Dir1"));
    QCOMPARE(loadSkin->folderList()->path(), QDir::cleanPath(QDir::currentPath()));
    QVERIFY(box(loadSkin, LoadSkinWindow::kSkinField)->isHidden());
}

void TestSkins::setSkinWritesFolderAndReopensBarWithIt()
{
    TempConfig config;
    QTemporaryDir skins;
    writeFile(skins.filePath("main.bmp"), pictureBytes({400, 200}, "BMP"));

    WindowRegistry registry;

    registry.setHome<MainBar>();
    QPointer<MainBar> oldBar = registry.show<MainBar>();
    QVERIFY(oldBar->skinPicture().isNull());
    registry.find<MenuHolder>()->openLoadSkin();
    LoadSkinWindow *loadSkin = registry.find<LoadSkinWindow>();
    loadSkin->folderList()->setPath(skins.path());

    click(label(loadSkin, LoadSkinWindow::kSetSkin));
    QCOMPARE(config.settingsBytes(), "[Option]\r\nSKIN=" + skins.path().toUtf8() + "\r\n");
    QVERIFY(!registry.isLoaded(LoadSkinWindow::kId));
    MainBar *bar = registry.find<MainBar>();
    QVERIFY(bar && bar->isVisible());
    QVERIFY(bar != oldBar);
    QVERIFY(!bar->skinPicture().isNull());
    QCOMPARE(pixel(bar, {2, 2}), kSkinColour);

    // Choosing the same folder again writes the same value again.
    registry.find<MenuHolder>()->openLoadSkin();
    registry.find<LoadSkinWindow>()->folderList()->setPath(skins.path());
    click(label(registry.find<LoadSkinWindow>(), LoadSkinWindow::kSetSkin));
    QCOMPARE(config.settingsBytes(), "[Option]\r\nSKIN=" + skins.path().toUtf8() + "\r\n");
}

void TestSkins::setSkinOnHiddenBarOnlyShowsIt()
{
    // Something re-created the closed bar hidden (a docked player reads its
    // position): "Set Skin" only shows it, with the picture it loaded with.
    TempConfig config;
    QTemporaryDir skins;
    writeFile(skins.filePath("main.bmp"), pictureBytes({400, 200}, "BMP"));
    WindowRegistry registry;
    registry.setHome<MainBar>();
    LoadSkinWindow *loadSkin = registry.show<LoadSkinWindow>();
    MainBar *hiddenBar = registry.get<MainBar>();
    loadSkin->folderList()->setPath(skins.path());
    click(label(loadSkin, LoadSkinWindow::kSetSkin));
    QCOMPARE(registry.find<MainBar>(), hiddenBar);
    QVERIFY(hiddenBar->isVisible());
    QVERIFY(hiddenBar->skinPicture().isNull());
}

void TestSkins::setSkinThatCannotBeSavedIsTold()
{
    TempConfig config;
    QTemporaryDir skins;
    const QByteArray old = "[QS]\r\nQS1=/bin/a\r\n";
    QVERIFY(config.writeSettings(old));
    QStringList told;
    setMessageHookForTesting([&](const QString &text) { told << text; });

    WindowRegistry registry;

    registry.setHome<MainBar>();
    LoadSkinWindow *loadSkin = registry.show<LoadSkinWindow>();
    loadSkin->folderList()->setPath(skins.path());
    // Less room than either file needs: the save fails at its final flush,
    // and a save that went on would leave a file cut short.
    FileSizeLimit limit(old.size() / 2);
    QVERIFY(limit.isSet());
    click(label(loadSkin, LoadSkinWindow::kSetSkin));
    limit.restore();

    QCOMPARE(config.settingsBytes(), old);
    QCOMPARE(told.size(), 1);
    QVERIFY(told.first().contains(QStringLiteral("skin setting")));
    QVERIFY(told.first().contains(systemErrorText(EFBIG)));
    // The window stays with the choice, so the user can try again; no bar
    // comes back with the old skin as if the choice had been taken.
    QCOMPARE(registry.find<LoadSkinWindow>(), loadSkin);
    QVERIFY(loadSkin->isVisible());
    QCOMPARE(loadSkin->folderList()->path(), skins.path());
    QVERIFY(!registry.isLoaded(MainBar::kId));

    // Once the file can be written, the same press sets the skin.
    click(label(loadSkin, LoadSkinWindow::kSetSkin));
    QCOMPARE(told.size(), 1);
    QVERIFY(config.settingsBytes().contains(skins.path().toUtf8()));
    QVERIFY(!registry.isLoaded(LoadSkinWindow::kId));
    QVERIFY(registry.find<MainBar>() && registry.find<MainBar>()->isVisible());
}

void TestSkins::closeKeepsSettingAndReopensBar()
{
    TempConfig config;
    QTemporaryDir skins;
    setSkinFolder(config, skins.path());
    const QByteArray before = config.settingsBytes();

    WindowRegistry registry;

    registry.setHome<MainBar>();
    registry.show<MainBar>();
    registry.find<MenuHolder>()->openLoadSkin();
    deletePending();
    LoadSkinWindow *loadSkin = registry.find<LoadSkinWindow>();
    loadSkin->folderList()->setPath(QDir::rootPath());
    QPointer<LoadSkinWindow> closing = loadSkin;
    click(label(loadSkin, LoadSkinWindow::kClose));
    QVERIFY(!registry.isLoaded(LoadSkinWindow::kId));
    QTRY_VERIFY(closing.isNull());
    QCOMPARE(config.settingsBytes(), before);
    QVERIFY(registry.find<MainBar>() && registry.find<MainBar>()->isVisible());
    QCOMPARE(box(registry.find<MainBar>(), MainBar::kSkinField)->text(), skins.path());
}

void TestSkins::shippedSkinDressesEveryWindow_data()
{
    QTest::addColumn<QString>("folder");
    const QDir shipped(QStringLiteral(VENBROOK_SHIPPED_SKINS));
    const QStringList names = shipped.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QVERIFY2(names.size() >= 2, qPrintable("fewer than two skins in " + shipped.path()));
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << shipped.filePath(name);
}

void TestSkins::shippedSkinDressesEveryWindow()
{
    QFETCH(QString, folder);
    TempConfig config;
    setSkinFolder(config, folder);
    // Exactly the windows' bitmaps: nothing missing, nothing no window loads.
    QStringList expected;
    for (const SkinnedWindow &window : kSkinnedWindows)
        expected << QLatin1StringView(window.bitmap);
    expected.sort();
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), expected);

    WindowRegistry registry;

    registry.setHome<MainBar>();
    for (const SkinnedWindow &window : kSkinnedWindows) {
        const QByteArray what = QByteArray(window.bitmap) + " in " + folder.toUtf8();
        FramedWindow *form = window.load(registry);
        const QImage picture = form->skinPicture().toImage();
        QVERIFY2(!picture.isNull(), what);
        QVERIFY2(picture.size() == form->size(), QByteArray(what + " is not the window's size"));
        // Drawn: the window's bare edges show the picture, not the plain background.
        const QImage shot = form->grab().toImage();
        for (QPoint at : {QPoint(0, 0), QPoint(form->width() - 1, form->height() - 1),
                          QPoint(2, form->height() / 2)}) {
            QVERIFY2(shot.pixelColor(at) == picture.pixelColor(at), what);
        }
        QVERIFY2(shot.pixelColor(0, 0) != form->palette().color(QPalette::Window), what);
        // Text drawn straight over the picture (the see-through "-" and "X")
        // keeps a readable contrast with it.
        for (const ClickLabel *corner : {form->minimizeLabel(), form->closeLabel()}) {
            const QColor under = averageColour(picture, corner->geometry());
            const double ratio = contrast(under, corner->palette().color(QPalette::WindowText));
            QVERIFY2(ratio >= 4.5, QByteArray(what + " under " + corner->objectName().toUtf8() +
                                              ": contrast " + QByteArray::number(ratio)));
        }
    }
}

void TestSkins::shippedSkinsFoundBesideTheProgram_data()
{
    QTest::addColumn<QString>("program");   // the program's folder, under a fresh folder
    QTest::addColumn<QStringList>("skins"); // skin folders made there, each with a main.bmp
    QTest::addColumn<QString>("shipped");   // the shipped skins' folder found; empty: none
    QTest::addColumn<bool>("hasDefault");   // whether brook is among them

    QTest::newRow("installed under /usr")
        << "usr/bin" << QStringList{"usr/share/venbrook/skins/brook"} << "usr/share/venbrook/skins"
        << true;
    QTest::newRow("installed under /usr/local")
        << "usr/local/bin"
        << QStringList{"usr/local/share/venbrook/skins/brook", "usr/share/venbrook/skins/ember"}
        << "usr/local/share/venbrook/skins" << true;
    QTest::newRow("shipped skins without brook")
        << "usr/bin" << QStringList{"usr/share/venbrook/skins/ember"} << "usr/share/venbrook/skins"
        << false;
    QTest::newRow("none beside the program")
        << "opt/bin" << QStringList{"usr/share/venbrook/skins/brook"} << QString() << false;
}

void TestSkins::shippedSkinsFoundBesideTheProgram()
{
    QFETCH(QString, program);
    QFETCH(QStringList, skins);
    QFETCH(QString, shipped);
    QFETCH(bool, hasDefault);
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(program));
    for (const QString &skin : skins)
        QVERIFY(writeFile(root.filePath(skin + "/main.bmp"), pictureBytes({4, 4}, "BMP")));
    setProgramFolderForTesting(root.filePath(program));

    const QString expected = shipped.isEmpty() ? QString() : root.filePath(shipped);
    QCOMPARE(shippedSkinsFolder(), expected);
    QCOMPARE(defaultSkinFolder(), hasDefault ? expected + "/brook" : QString());
}

void TestSkins::defaultSkin_data()
{
    QTest::addColumn<QByteArray>("settings"); // null: no settings file
    QTest::addColumn<QString>("worn");        // the folder the windows take their pictures from

    // OWN stands for a skin folder of the test's own, MISSING for a folder
    // that is not there; the program runs from the build folder.
    QTest::newRow("no settings file") << QByteArray() << "brook";
    QTest::newRow("no skin key") << QByteArray("[OPTION]\r\nMUSICDIR=/music\r\n") << "brook";
    QTest::newRow("empty skin key") << QByteArray("[OPTION]\r\nSKIN=\r\n") << QString();
    QTest::newRow("key to a folder") << QByteArray("[Option]\r\nSkin=OWN\r\n") << "OWN";
    QTest::newRow("key to a missing folder")
        << QByteArray("[OPTION]\r\nSKIN=MISSING\r\n") << "MISSING";
}

void TestSkins::defaultSkin()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, worn);
    TempConfig config;
    QTemporaryDir own;
    QVERIFY(writeFile(own.filePath("main.bmp"), pictureBytes({400, 200}, "BMP")));
    const QString missing = own.filePath("gone");
    settings.replace("OWN", own.path().toUtf8()).replace("MISSING", missing.toUtf8());
    worn.replace(QStringLiteral("OWN"), own.path()).replace(QStringLiteral("MISSING"), missing);
    if (worn == QStringLiteral("brook"))
        worn = QStringLiteral(VENBROOK_SHIPPED_SKINS "/brook");
    if (!settings.isNull())
        QVERIFY(config.writeSettings(settings));
    const QByteArray before = config.settingsBytes();
    setProgramFolderForTesting(qEnvironmentVariable("VENBROOK_BUILD_DIR"));

    WindowRegistry registry;

    registry.setHome<MainBar>();
    QCOMPARE(box(registry.get<MainBar>(), MainBar::kSkinField)->text(), worn);
    for (const SkinnedWindow &window : kSkinnedWindows) {
        const QByteArray what = window.bitmap;
        const FramedWindow *form = window.load(registry);
        const QImage expected(worn + u'/' + QLatin1StringView(window.bitmap));
        const QImage picture = form->skinPicture().toImage();
        QVERIFY2(picture.isNull() == expected.isNull(), what);
        if (!expected.isNull())
            QVERIFY2(picture.pixelColor(2, 2) == expected.pixelColor(2, 2), what);
    }
    // The skin worn without a key is not written down.
    QCOMPARE(config.settingsBytes(), before);
}

void TestSkins::loadSkinStartsWhereSkinsAre_data()
{
    QTest::addColumn<QByteArray>("settings"); // null: no settings file
    QTest::addColumn<bool>("shippedSkins");   // whether the program has skins beside it
    QTest::addColumn<QString>("start");       // the folder list's first folder

    // As in defaultSkin; SHIPPED stands for the folder of the shipped skins
    // and WORK for the working directory.
    QTest::newRow("the default skin") << QByteArray() << true << "SHIPPED/brook";
    QTest::newRow("a stored skin") << QByteArray("[OPTION]\r\nSKIN=OWN\r\n") << true << "OWN";
    QTest::newRow("no skin") << QByteArray("[OPTION]\r\nSKIN=\r\n") << true << "SHIPPED";
    QTest::newRow("a missing skin folder")
        << QByteArray("[OPTION]\r\nSKIN=MISSING\r\n") << true << "SHIPPED";
    QTest::newRow("no skin and none shipped")
        << QByteArray("[OPTION]\r\nSKIN=\r\n") << false << "WORK";
}

void TestSkins::loadSkinStartsWhereSkinsAre()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, shippedSkins);
    QFETCH(QString, start);
    TempConfig config;
    QTemporaryDir own;
    QTemporaryDir elsewhere;
    const QString shipped = QStringLiteral(VENBROOK_SHIPPED_SKINS);
    const QString missing = own.filePath("gone");
    settings.replace("OWN", own.path().toUtf8()).replace("MISSING", missing.toUtf8());
    start.replace(QStringLiteral("SHIPPED"), shipped)
        .replace(QStringLiteral("OWN"), own.path())
        .replace(QStringLiteral("WORK"), QDir::currentPath());
    if (!settings.isNull())
        QVERIFY(config.writeSettings(settings));
    setProgramFolderForTesting(shippedSkins ? qEnvironmentVariable("VENBROOK_BUILD_DIR")
                                            : elsewhere.path());

    WindowRegistry registry;

    registry.setHome<MainBar>();
    registry.show<MainBar>();
    registry.find<MenuHolder>()->openLoadSkin();
    FolderList *folders = registry.find<LoadSkinWindow>()->folderList();
    QCOMPARE(folders->path(), QDir::cleanPath(start));
    QCOMPARE(folders->currentRow(), folders->rowOf(start));
}

void TestSkins::loadSkinMarksSkinFolders()
{
    TempConfig config;
    QTemporaryDir skins;
    QVERIFY(writeFile(skins.filePath("blue/main.bmp"), pictureBytes({4, 4}, "BMP")));
    QVERIFY(writeFile(skins.filePath("half/loadskin.bmp"), pictureBytes({4, 4}, "BMP")));
    QVERIFY(QDir(skins.path()).mkpath("odd/main.bmp")); // a folder of that name is no skin
    QVERIFY(QDir(skins.path()).mkpath("empty"));
    QVERIFY(writeFile(skins.filePath("main.bmp"), pictureBytes({4, 4}, "BMP")));
    // The skin worn is a skin's subfolder: its parent, a skin too, is marked in the chain.
    QVERIFY(writeFile(skins.filePath("blue/deep/main.bmp"), pictureBytes({4, 4}, "BMP")));
    setSkinFolder(config, skins.filePath("blue"));

    WindowRegistry registry;

    registry.setHome<MainBar>();
    FolderList *folders = registry.show<LoadSkinWindow>()->folderList();
    const auto rowText = [&](const QString &folder) {
        const int row = folders->rowOf(folder);
        return row < 0 ? QString() : folders->item(row)->text().trimmed();
    };
    QCOMPARE(rowText(skins.filePath("blue")), QStringLiteral("blue (skin)"));
    QCOMPARE(rowText(skins.filePath("blue/deep")), QStringLiteral("deep (skin)"));
    QCOMPARE(rowText(skins.path()), QFileInfo(skins.path()).fileName() + " (skin)");

    folders->setPath(skins.path());
    QCOMPARE(rowText(skins.filePath("blue")), QStringLiteral("blue (skin)"));
    QCOMPARE(rowText(skins.filePath("half")), QStringLiteral("half"));
    QCOMPARE(rowText(skins.filePath("odd")), QStringLiteral("odd"));
    QCOMPARE(rowText(skins.filePath("empty")), QStringLiteral("empty"));
    // The mark is only shown: the path chosen is the folder's own.
    folders->setPath(skins.filePath("blue"));
    click(label(registry.find<LoadSkinWindow>(), LoadSkinWindow::kSetSkin));
    QCOMPARE(config.settingsBytes(),
             "[OPTION]\r\nSKIN=" + skins.filePath("blue").toUtf8() + "\r\n");
}

QTEST_MAIN(TestSkins)
#include "test_skins.moc"
