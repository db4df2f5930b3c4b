// A skin picture far larger than its window: the main bar (312 x 79) loading
// a main.bmp of 5,700 x 5,700 pixels, stored as a 95 KB PNG and as an
// uncompressed 24-bit bitmap. Prints the time to load and show the bar and
// the peak memory the load adds; asserts nothing.

#include "mainbar/main_bar_window.h"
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

#include <cstdio>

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
    Dos322::WriteToINI(keys::sectionOption, keys::skin, skinFolder, settingsFilePath());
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
        Form1 *bar = registry.show<Form1>();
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

} // namespace

int main(int argc, char **argv)
{
    bench::quietOffscreenWarnings();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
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
    return 0;
}
