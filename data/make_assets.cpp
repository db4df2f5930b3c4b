// Draws the pictures Venbrook installs: the icon theme's PNG sizes and the
// skins that ship. Each skin is drawn around the real windows: the generator
// builds every window (never shown) and reads where its controls are, so the
// plates under the controls always fit the layout that is being installed.
//
// Usage: venbrook_assets OUTPUT-FOLDER
//   OUTPUT-FOLDER/icons/hicolor/<n>x<n>/apps/venbrook.png
//   OUTPUT-FOLDER/skins/<name>/<window>.bmp

#include "loadskin/load_skin_window.h"
#include "mainbar/main_bar.h"
#include "music/music_player_window.h"
#include "music/music_setup_window.h"
#include "planner/add_date_window.h"
#include "planner/planner_window.h"
#include "quickstart/application_chooser_window.h"
#include "quickstart/program_browser_window.h"
#include "quickstart/quick_start_names_window.h"
#include "quickstart/quick_start_setup_window.h"
#include "shell/program_font.h"
#include "shell/window_registry.h"
#include "webnews/web_news_window.h"
#include "windowing/program_icon.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

using namespace venbrook;

namespace {

enum class Motif { Waves, Hills };

struct Theme
{
    const char *name;
    QColor top, bottom; // the background's gradient
    QColor motif;       // the lines or shapes drawn over it
    Motif motifKind;
    QColor plate;     // under every control: calm, close to the controls' white
    QColor plateEdge; // the plate's outline
    QColor rim;       // the window's outer edge
};

const Theme kThemes[] = {
    {"brook", QColor(0x4a, 0x8f, 0xc9), QColor(0x16, 0x3b, 0x63), QColor(0xe8, 0xf4, 0xff, 70),
     Motif::Waves, QColor(0xdd, 0xec, 0xf8), QColor(0x0f, 0x2a, 0x46), QColor(0x0b, 0x1f, 0x36)},
    {"ember", QColor(0xf6, 0xc1, 0x72), QColor(0xb4, 0x47, 0x2a), QColor(0x6e, 0x22, 0x12, 60),
     Motif::Hills, QColor(0xfd, 0xf1, 0xe2), QColor(0x6b, 0x26, 0x14), QColor(0x4a, 0x18, 0x0c)},
};

struct WindowPicture
{
    const char *bitmap;
    std::function<QWidget *(WindowRegistry &)> make;
};

template<class T> std::function<QWidget *(WindowRegistry &)> maker()
{
    return [](WindowRegistry &registry) -> QWidget * { return new T(registry); };
}

// Every window's bitmap, each built at its full size.
const std::vector<WindowPicture> &windows()
{
    static const std::vector<WindowPicture> list = {
        {"main.bmp", maker<MainBar>()},
        {"quicksetup.bmp", maker<QuickStartSetupWindow>()},
        {"qsbrowser.bmp", maker<ProgramBrowserWindow>()},
        {"qsnames.bmp", maker<QuickStartNamesWindow>()},
        {"loadskin.bmp", maker<LoadSkinWindow>()},
        {"musicplayer.bmp", maker<MusicPlayerWindow>()},
        {"musicsetup.bmp", maker<MusicSetupWindow>()},
        {"webnews.bmp", maker<WebNewsWindow>()},
        {"plan.bmp", maker<PlannerWindow>()},
        {"planadd.bmp", maker<AddDateWindow>()},
        {"qsapps.bmp", maker<ApplicationChooserWindow>()},
    };
    return list;
}

struct Layout
{
    std::vector<QRect> controls; // the opaque controls
    std::vector<QRect> clear;    // the see-through ones (the corner labels)
    // Where a see-through control lies over an opaque one, the picture shows
    // through it in place of the opaque one: these are drawn as the plain
    // window would look there.
    std::vector<std::pair<QRect, QImage>> seeThrough;
};

Layout layoutOf(QWidget *window)
{
    Layout layout;
    std::vector<QWidget *> clear, opaque;
    for (QObject *child : window->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || w->isHidden())
            continue;
        const bool seeThrough = w->testAttribute(Qt::WA_TranslucentBackground);
        (seeThrough ? layout.clear : layout.controls).push_back(w->geometry());
        (seeThrough ? clear : opaque).push_back(w);
    }
    for (QWidget *w : clear)
        w->hide();
    const QImage plain = window->grab().toImage();
    for (QWidget *w : clear) {
        w->show();
        for (const QWidget *under : opaque) {
            const QRect r = w->geometry() & under->geometry();
            if (!r.isEmpty())
                layout.seeThrough.emplace_back(r, plain.copy(r));
        }
    }
    return layout;
}

void drawMotif(QPainter &p, const Theme &theme, QSize size, quint32 seed)
{
    QRandomGenerator random(seed);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (theme.motifKind == Motif::Waves) {
        // Rows of gentle waves, each a little offset, like a brook's surface.
        QPen pen(theme.motif, 1.6, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        for (int y = 6; y < size.height() + 10; y += 11) {
            const double phase = random.bounded(40.0);
            const double amplitude = 2.0 + random.bounded(1.5);
            QPainterPath wave;
            for (int x = -4; x <= size.width() + 4; x += 2) {
                const double yy = y + amplitude * std::sin((x + phase) / 9.0);
                if (x == -4)
                    wave.moveTo(x, yy);
                else
                    wave.lineTo(x, yy);
            }
            p.drawPath(wave);
        }
    } else {
        // Layered hills in the evening light, darker towards the bottom.
        p.setPen(Qt::NoPen);
        for (int layer = 0; layer < 4; ++layer) {
            QColor c = theme.motif;
            c.setAlpha(theme.motif.alpha() + layer * 18);
            p.setBrush(c);
            const double base = size.height() * (0.35 + 0.18 * layer);
            const double phase = random.bounded(200.0);
            QPainterPath hill;
            hill.moveTo(0, size.height());
            for (int x = 0; x <= size.width(); x += 3) {
                const double y =
                    base + 9 * std::sin((x + phase) / 47.0) + 4 * std::sin((x + phase) / 13.0);
                hill.lineTo(x, y);
            }
            hill.lineTo(size.width(), size.height());
            hill.closeSubpath();
            p.drawPath(hill);
        }
        // A low sun behind them, in the top-right gaps.
        QRadialGradient glow(QPointF(size.width() * 0.82, size.height() * 0.42), 60);
        glow.setColorAt(0, QColor(255, 248, 220, 120));
        glow.setColorAt(1, QColor(255, 248, 220, 0));
        p.setBrush(glow);
        p.drawRect(QRect(QPoint(0, 0), size));
    }
    p.restore();
}

QImage drawSkin(const Theme &theme, QSize size, const Layout &layout, quint32 seed)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, theme.top);
    sky.setColorAt(1, theme.bottom);
    p.fillRect(image.rect(), sky);
    drawMotif(p, theme, size, seed);

    // Calm plates under the controls, and plain ones under the see-through
    // corner labels, so that their text stays readable.
    p.setRenderHint(QPainter::Antialiasing);
    for (const QRect &r : layout.controls) {
        const QRectF plate = QRectF(r).adjusted(-2.5, -2.5, 2.5, 2.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 45));
        p.drawRoundedRect(plate.translated(1, 1.5), 3, 3); // a soft drop shadow
        p.setPen(QPen(theme.plateEdge, 1));
        p.setBrush(theme.plate);
        p.drawRoundedRect(plate, 3, 3);
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const QRect &r : layout.clear)
        p.fillRect(r, theme.plate);
    for (const auto &[at, picture] : layout.seeThrough)
        p.drawImage(at.topLeft(), picture);

    // The window's rim: a dark outer line and a light inner one.
    p.setBrush(Qt::NoBrush);
    p.setPen(theme.rim);
    p.drawRect(image.rect().adjusted(0, 0, -1, -1));
    QColor light = theme.top.lighter(130);
    light.setAlpha(160);
    p.setPen(light);
    p.drawRect(image.rect().adjusted(1, 1, -2, -2));
    p.end();
    return image;
}

bool save(const QImage &image, const QString &path, const char *format)
{
    if (!QDir().mkpath(QFileInfo(path).path()) || !image.save(path, format)) {
        std::fprintf(stderr, "venbrook_assets: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: venbrook_assets OUTPUT-FOLDER\n");
        return 2;
    }
    // The windows read settings when built; keep the user's out of it.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", config.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Drawn around the windows as the program shows them, in its font.
    useProgramFont();
    const QDir out(QString::fromLocal8Bit(argv[1]));

    for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString path =
            out.filePath(QStringLiteral("icons/hicolor/%1x%1/apps/venbrook.png").arg(side));
        if (!save(drawProgramIcon(side), path, "PNG"))
            return 1;
    }

    WindowRegistry registry;
    quint32 seed = 1;
    for (const WindowPicture &window : windows()) {
        QWidget *w = window.make(registry);
        const Layout layout = layoutOf(w);
        for (const Theme &theme : kThemes) {
            const QString path = out.filePath(
                QStringLiteral("skins/%1/%2")
                    .arg(QLatin1StringView(theme.name), QLatin1StringView(window.bitmap)));
            if (!save(drawSkin(theme, w->size(), layout, seed), path, "BMP"))
                return 1;
        }
        delete w;
        ++seed;
    }
    return 0;
}
