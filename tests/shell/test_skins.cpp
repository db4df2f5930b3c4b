// Skins: the rule every window's load runs, how the picture is drawn, and the
// skins that ship.

#include "loadskin/load_skin_window.h"
#include "mainbar/main_bar.h"
#include "music/music_player_window.h"
#include "music/music_setup_window.h"
#include "picture/picture_files.h"
#include "planner/add_date_window.h"
#include "planner/planner_window.h"
#include "quickstart/application_chooser_window.h"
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
using namespace venbrook::test;
using venbrook::test::box;
using venbrook::test::click;
using venbrook::test::InjectedWriteFailure;
using venbrook::test::label;
using venbrook::test::systemErrorText;
using venbrook::test::TempConfig;
using venbrook::test::writeFile;

namespace {

// Writes a settings file holding only an [OPTION] section with SKIN set to the folder, so every
// other key is absent.
void setSkinFolder(const TempConfig &config, const QString &folder)
{
    config.writeSettings("[OPTION]\r\nSKIN=" + folder.toUtf8() + "\r\n");
}

// Grabs the widget as it is drawn now and reads one pixel from the grab; the point must lie inside
// the widget.
QColor pixel(QWidget *w, QPoint at)
{
    return w->grab().toImage().pixelColor(at);
}

// Every window that wears a skin, loaded as the program loads it.
struct SkinnedWindow
{
    // The file name the window's picture is read from in the skin folder; a shipped skin folder
    // must hold exactly these names.
    const char *bitmap;
    std::function<FramedWindow *(WindowRegistry &)> load;
};

// One entry per skinned window; the tests walk the list in this order, loading each window through
// the same registry.
const SkinnedWindow kSkinnedWindows[] = {
    {"main.bmp", [](WindowRegistry &r) -> FramedWindow * { return r.get<MainBar>(); }},
    {"quicksetup.bmp",
     [](WindowRegistry &r) -> FramedWindow * { return r.get<QuickStartSetupWindow>(); }},
    {"qsbrowser.bmp",
     [](WindowRegistry &r) -> FramedWindow * { return r.get<ProgramBrowserWindow>(); }},
    {"qsapps.bmp",
     [](WindowRegistry &r) -> FramedWindow * { return r.get<ApplicationChooserWindow>(); }},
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
            // Turns an sRGB channel into linear light: 0.5 becomes ((0.5 + 0.055) / 1.055)^2.4,
            // about 0.214, while values at or below 0.03928 are only divided by 12.92.
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The 0.05 keeps the ratio finite for pure black: white on black gives (1 + 0.05) / (0 + 0.05)
    // = 21, and any colour against itself gives 1.
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QColor averageColour(const QImage &image, QRect area)
{
    double r = 0, g = 0, b = 0;
    // The area is clipped to the image first, so a label reaching past the picture's edge averages
    // only the pixels that exist.
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            r += c.redF();
            g += c.greenF();
            b += c.blueF();
        }
    }
    // At least 1, so an area lying wholly outside the image yields black instead of dividing by
    // zero; the product is taken in qsizetype so that a large area cannot overflow int.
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
    void folderWithOnlyMainBitmapSkinsOnlyMainBar();
    void shippedSkinDressesEveryWindow_data();
    void shippedSkinDressesEveryWindow();
    void shippedSkinsFoundBesideTheProgram_data();
    void shippedSkinsFoundBesideTheProgram();
    void defaultSkin_data();
    void defaultSkin();
};

// Resets both test hooks, so a program folder set by one row cannot leak into the next.
void TestSkins::cleanup()
{
    setMessageHookForTesting({});
    setProgramFolderForTesting({});
}

void TestSkins::skinRule_data()
{
    QTest::addColumn<QByteArray>("bytes"); // the file under the bitmap's name; empty: none
    QTest::addColumn<bool>("skinned");

    // Both pictures are 40 by 20; most of the refused rows are cut or altered copies of these
    // bytes.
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
    // withClaimedSize changes only the size the header claims, so the bytes are far too few for
    // it; the load must refuse them rather than read past them or allocate for the claim.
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
    // For the "missing" row nothing is written: the folder exists but holds no main.bmp.
    if (!bytes.isEmpty())
        writeFile(skins.filePath("main.bmp"), bytes);
    setSkinFolder(config, skins.path());

    WindowRegistry registry;

    registry.setHome<MainBar>();
    MainBar *bar = registry.show<MainBar>();
    QVERIFY(QTest::qWaitForWindowExposed(bar));
    // The field shows the folder named in the settings whether or not a picture loaded.
    QCOMPARE(box(bar, MainBar::kSkinField)->text(), skins.path());
    QCOMPARE(!bar->skinPicture().isNull(), skinned);
    // Pixel 2,2 lies inside even the smallest 40 by 20 picture, so it shows the skin colour when
    // skinned and the palette's window colour when not.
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
    // Only a picture at least as large as the bar in both directions reaches the bar's
    // bottom-right pixel; otherwise that pixel must show the plain background.
    const bool coversAll = size.width() >= bar->width() && size.height() >= bar->height();
    QCOMPARE(shot.pixelColor(bar->width() - 1, bar->height() - 1), coversAll ? kSkinColour : plain);
    if (coversAll) {
        // The "X" corner label reaches below the title strip; the picture shows through it.
        const QRect x = label(bar, MainBar::kClose)->geometry();
        // The bottom-left pixel of the close label's rectangle.
        QCOMPARE(shot.pixelColor(x.left(), x.bottom()), kSkinColour);
        // Face labels cover it.
        QVERIFY(shot.pixelColor(label(bar, MainBar::kQuickStart)->geometry().topLeft() +
                                QPoint(3, 3)) != kSkinColour);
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
    // Only the bar's bitmap is present, so the Load Skin window has no picture even though its
    // field names the same folder.
    QVERIFY(loadSkin->skinPicture().isNull());
    QCOMPARE(box(loadSkin, LoadSkinWindow::kSkinField)->text(), skins.path());
    QCOMPARE(pixel(loadSkin, {2, 2}), loadSkin->palette().color(QPalette::Window));

    // The Load Skin window's own bitmap skins it.
    writeFile(skins.filePath("loadskin.bmp"), pictureBytes({20, 20}, "BMP", Qt::green));
    // Unloading makes the next get load the window again, now with loadskin.bmp in the folder.
    registry.unload<LoadSkinWindow>();
    QCOMPARE(pixel(registry.get<LoadSkinWindow>(), {2, 2}), QColor(Qt::green));
}

void TestSkins::shippedSkinDressesEveryWindow_data()
{
    QTest::addColumn<QString>("folder");
    const QDir shipped(QStringLiteral(VENBROOK_SHIPPED_SKINS));
    const QStringList names = shipped.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Each subfolder of the build-time shipped folder becomes a row named after it; fewer than two
    // is reported as a failure here instead of leaving the test with too few rows.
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
    // QDir::Files without QDir::Hidden ignores subfolders and hidden files, and sorting by name
    // matches the sorted list of expected names.
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), expected);

    WindowRegistry registry;

    registry.setHome<MainBar>();
    for (const SkinnedWindow &window : kSkinnedWindows) {
        const QByteArray what = QByteArray(window.bitmap) + " in " + folder.toUtf8();
        FramedWindow *form = window.load(registry);
        const QImage picture = form->skinPicture().toImage();
        QVERIFY2(!picture.isNull(), what);
        // Unlike the bar test, where a larger picture is cut to the window, a shipped picture must
        // match its window's size exactly.
        QVERIFY2(picture.size() == form->size(), QByteArray(what + " is not the window's size"));
        // Drawn: the window's bare edges show the picture, not the plain background.
        const QImage shot = form->grab().toImage();
        // Top-left, bottom-right and mid-height on the left edge: three bare edge points the
        // labels are not expected to cover.
        for (QPoint at : {QPoint(0, 0), QPoint(form->width() - 1, form->height() - 1),
                          QPoint(2, form->height() / 2)}) {
            QVERIFY2(shot.pixelColor(at) == picture.pixelColor(at), what);
        }
        // A picture whose corner matched the palette could not prove it was drawn, so the corner
        // must also differ from the plain background.
        QVERIFY2(shot.pixelColor(0, 0) != form->palette().color(QPalette::Window), what);
        // Text drawn straight over the picture (the see-through "-" and "X")
        // keeps a readable contrast with it.
        for (const ClickLabel *corner : {form->minimizeLabel(), form->closeLabel()}) {
            const QColor under = averageColour(picture, corner->geometry());
            // The label's text colour against the average of the picture beneath it must reach at
            // least 4.5, the WCAG AA minimum for normal text.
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

    // The rows show the shipped folder is looked for beside the program's parent folder:
    // usr/local/bin finds usr/local/share/venbrook/skins though usr/share/venbrook/skins exists
    // too, and opt/bin finds none.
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
    // Points the program's folder into the temporary tree; cleanup clears it afterwards.
    setProgramFolderForTesting(root.filePath(program));

    const QString expected = shipped.isEmpty() ? QString() : root.filePath(shipped);
    QCOMPARE(shippedSkinsFolder(), expected);
    // The default skin is the brook folder inside the shipped folder, and only when that folder
    // exists; otherwise it is empty.
    QCOMPARE(defaultSkinFolder(), hasDefault ? expected + "/brook" : QString());
}

void TestSkins::defaultSkin_data()
{
    // QByteArray() is null, unlike an empty array, so isNull below tells "no file" apart from a
    // file with no text.
    QTest::addColumn<QByteArray>("settings"); // null: no settings file
    QTest::addColumn<QString>("worn");        // the folder the windows take their pictures from

    // OWN stands for a skin folder of the test's own, MISSING for a folder
    // that is not there; the program runs from the build folder.
    QTest::newRow("no settings file") << QByteArray() << "brook";
    QTest::newRow("no skin key") << QByteArray("[OPTION]\r\nMUSICDIR=/music\r\n") << "brook";
    // An empty key means no skin at all, not the default one.
    QTest::newRow("empty skin key") << QByteArray("[OPTION]\r\nSKIN=\r\n") << QString();
    // The section and the key are read in any case of letters.
    QTest::newRow("key to a folder") << QByteArray("[Option]\r\nSkin=OWN\r\n") << "OWN";
    // A missing folder is still the one worn: the field names it, and every window simply finds no
    // picture in it.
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
    // The placeholders become real paths in both the settings and the expected folder; "gone"
    // inside the test's own folder is never created.
    settings.replace("OWN", own.path().toUtf8()).replace("MISSING", missing.toUtf8());
    worn.replace(QStringLiteral("OWN"), own.path()).replace(QStringLiteral("MISSING"), missing);
    if (worn == QStringLiteral("brook"))
        worn = QStringLiteral(VENBROOK_SHIPPED_SKINS "/brook");
    if (!settings.isNull())
        QVERIFY(config.writeSettings(settings));
    // Snapshot of the settings as written, so the end can check that wearing the default skin
    // wrote nothing.
    const QByteArray before = config.settingsBytes();
    setProgramFolderForTesting(qEnvironmentVariable("VENBROOK_BUILD_DIR"));

    WindowRegistry registry;

    registry.setHome<MainBar>();
    QCOMPARE(box(registry.get<MainBar>(), MainBar::kSkinField)->text(), worn);
    for (const SkinnedWindow &window : kSkinnedWindows) {
        const QByteArray what = window.bitmap;
        const FramedWindow *form = window.load(registry);
        // Each bitmap is read straight from the worn folder as the reference: a window has a
        // picture exactly when this file loads, and when it does, its pixel at 2,2 must match.
        const QImage expected(worn + u'/' + QLatin1StringView(window.bitmap));
        const QImage picture = form->skinPicture().toImage();
        QVERIFY2(picture.isNull() == expected.isNull(), what);
        if (!expected.isNull())
            QVERIFY2(picture.pixelColor(2, 2) == expected.pixelColor(2, 2), what);
    }
    // The skin worn without a key is not written down.
    QCOMPARE(config.settingsBytes(), before);
}

QTEST_MAIN(TestSkins)
#include "test_skins.moc"
