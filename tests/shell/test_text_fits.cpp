// Text that fits: in the program's font every caption and every hint of every
// window is shown whole inside its box with room to spare, on the shipped
// skins and plain; a hint that cannot fit ends in "…" and offers the whole
// text; "-" and "X" share one baseline.

#include "loadskin/load_skin_window.h"
#include "mainbar/main_bar.h"
#include "music/music_player_window.h"
#include "music/music_setup_window.h"
#include "planner/add_date_window.h"
#include "planner/planner_window.h"
#include "quickstart/program_browser_window.h"
#include "quickstart/quick_start_names_window.h"
#include "quickstart/quick_start_setup_window.h"
#include "settings/shipped_skins.h"
#include "shell/program_font.h"
#include "shell/window_registry.h"
#include "support/controls.h"
#include "support/test_support.h"
#include "webnews/web_news_window.h"

#include <QApplication>
#include <QCursor>
#include <QFontInfo>
#include <QTest>

#include <functional>

using namespace venbrook;
using venbrook::test::label;
using venbrook::test::TempConfig;

namespace {

// Room kept free between a caption and each side of its box, in pixels.
constexpr int kMargin = 2;

struct Window
{
    const char *name;
    std::function<FramedWindow *(WindowRegistry &)> load;
};

const Window kWindows[] = {
    {"main bar", [](WindowRegistry &r) -> FramedWindow * { return r.get<MainBar>(); }},
    {"quick-start setup",
     [](WindowRegistry &r) -> FramedWindow * { return r.get<QuickStartSetupWindow>(); }},
    {"program browser",
     [](WindowRegistry &r) -> FramedWindow * { return r.get<ProgramBrowserWindow>(); }},
    {"quick-start names",
     [](WindowRegistry &r) -> FramedWindow * { return r.get<QuickStartNamesWindow>(); }},
    {"load skin", [](WindowRegistry &r) -> FramedWindow * { return r.get<LoadSkinWindow>(); }},
    {"music player",
     [](WindowRegistry &r) -> FramedWindow * { return r.get<MusicPlayerWindow>(); }},
    {"music setup", [](WindowRegistry &r) -> FramedWindow * { return r.get<MusicSetupWindow>(); }},
    {"web news", [](WindowRegistry &r) -> FramedWindow * { return r.get<WebNewsWindow>(); }},
    {"planner", [](WindowRegistry &r) -> FramedWindow * { return r.get<PlannerWindow>(); }},
    {"add date", [](WindowRegistry &r) -> FramedWindow * { return r.get<AddDateWindow>(); }},
};

// Why text does not fit label, or empty when it fits: its width with a margin
// on both sides (after the indent of a left-aligned label), and its height.
QString whyNotFitting(const QLabel *label, const QString &text)
{
    const QFontMetrics fm = label->fontMetrics();
    const QRect room = label->contentsRect();
    const int width = qMax(fm.horizontalAdvance(text), fm.boundingRect(text).width());
    const int before =
        label->alignment() & Qt::AlignLeft ? qMax(label->indent(), kMargin) : kMargin;
    const QString where = label->objectName() + QStringLiteral(" \"") + text + u'"';
    if (before + width + kMargin > room.width())
        return where +
               QStringLiteral(" needs %1 px of %2").arg(before + width + kMargin).arg(room.width());
    if (fm.height() > room.height())
        return where + QStringLiteral(" is %1 px high in %2").arg(fm.height()).arg(room.height());
    return {};
}

// The rows of window's image that text drawn by the corner label shows ink
// on: the label painted with the text minus the label painted empty.
QPair<int, int> inkRows(FramedWindow *form, QLabel *corner, const QString &text)
{
    const QString old = corner->text();
    corner->setText(QString());
    const QImage empty = form->grab().toImage();
    corner->setText(text);
    const QImage drawn = form->grab().toImage();
    corner->setText(old);
    int top = -1, bottom = -1;
    const QRect r = corner->geometry();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (drawn.pixel(x, y) != empty.pixel(x, y)) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
        }
    }
    return {top, bottom};
}

} // namespace

class TestTextFits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void theFontShipsWithTheProgramOnWindows();
    void everyCaptionAndHintFits_data();
    void everyCaptionAndHintFits();
    void cornersShareOneBaseline_data();
    void cornersShareOneBaseline();
    void hintTooLongEndsInEllipsisAndOffersWholeText();
};

void TestTextFits::initTestCase()
{
    // The program's folder, with the fonts that ship beside it (Windows).
    setProgramFolderForTesting(qEnvironmentVariable("VENBROOK_BUILD_DIR"));
    useProgramFont();
    // Installed with the program: the test measures the font people get.
    QCOMPARE(QFontInfo(QApplication::font()).family(), programFont().family());
}

void TestTextFits::cleanup()
{
    setProgramFolderForTesting({});
}

void TestTextFits::theFontShipsWithTheProgramOnWindows()
{
#ifndef Q_OS_WIN
    QSKIP("On Linux the font comes with the system (fonts-dejavu-extra), not beside the program");
#else
    // Windows has no DejaVu Sans Condensed: what is measured here is the one
    // beside the program.
    setProgramFolderForTesting(qEnvironmentVariable("VENBROOK_BUILD_DIR"));
    QVERIFY2(registerShippedFonts().contains(programFont().family()),
             qPrintable(shippedFontsFolder()));
#endif
}

void TestTextFits::everyCaptionAndHintFits_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<bool>("skinned");
    for (int i = 0; i < int(std::size(kWindows)); ++i) {
        QTest::addRow("%s, plain", kWindows[i].name) << i << false;
        QTest::addRow("%s, skinned", kWindows[i].name) << i << true;
    }
}

void TestTextFits::everyCaptionAndHintFits()
{
    QFETCH(int, window);
    QFETCH(bool, skinned);
    TempConfig config;
    // Plain: an empty skin key. Skinned: no key, so the shipped skin beside
    // the program in the build folder.
    if (!skinned)
        QVERIFY(config.writeSettings("[OPTION]\r\nSKIN=\r\n"));
    setProgramFolderForTesting(qEnvironmentVariable("VENBROOK_BUILD_DIR"));
    WindowRegistry registry;
    registry.setHome<MainBar>();
    FramedWindow *form = kWindows[window].load(registry);
    QCOMPARE(form->skinPicture().isNull(), !skinned);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));

    QList<QPair<const QLabel *, QString>> shown;
    const QList<QLabel *> labels = form->findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        if (label->isVisible() && !label->text().isEmpty())
            shown.append({label, label->text()});
    }
    // Every hint the hint line can show: the pointer over each control.
    if (HintLine *hint = form->hintLine()) {
        for (QLabel *label : labels) {
            if (auto *control = qobject_cast<ClickLabel *>(label);
                control && control->isVisible()) {
                emit control->mouseMoved();
                shown.append({hint, hint->text()});
            }
        }
    }
    QVERIFY(shown.size() >= 3); // a title strip, "-" and "X" at least
    QStringList misfits;
    for (const auto &[label, text] : shown) {
        if (const QString why = whyNotFitting(label, text); !why.isEmpty())
            misfits << why;
    }
    QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QStringLiteral("; "))));
}

void TestTextFits::cornersShareOneBaseline_data()
{
    QTest::addColumn<int>("window");
    for (int i = 0; i < int(std::size(kWindows)); ++i)
        QTest::addRow("%s", kWindows[i].name) << i;
}

void TestTextFits::cornersShareOneBaseline()
{
    QFETCH(int, window);
    TempConfig config;
    WindowRegistry registry;
    registry.setHome<MainBar>();
    FramedWindow *form = kWindows[window].load(registry);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    // The same letter in both places: its ink lies on the same rows.
    const QPair<int, int> minimize = inkRows(form, form->minimizeLabel(), QStringLiteral("X"));
    const QPair<int, int> close = inkRows(form, form->closeLabel(), QStringLiteral("X"));
    QVERIFY(minimize.first >= 0 && close.first >= 0);
    QCOMPARE(minimize, close);
}

void TestTextFits::hintTooLongEndsInEllipsisAndOffersWholeText()
{
    TempConfig config;
    WindowRegistry registry;
    registry.setHome<MainBar>();
    MainBar *bar = registry.show<MainBar>();
    QVERIFY(QTest::qWaitForWindowExposed(bar));
    HintLine *hint = bar->hintLine();
    const QString command = QStringLiteral("/opt/some/rather/long/folder/of/programs/") +
                            QString(60, u'x') + QStringLiteral(" --with --many --options");

    bar->reportLaunchFailure(command);
    const QString whole = QStringLiteral("Could not start: ") + command;
    QCOMPARE(hint->text(), whole);
    const QString drawn = hint->shownText();
    QVERIFY2(drawn.endsWith(u'…'), qPrintable(drawn));
    QVERIFY(whole.startsWith(drawn.chopped(1)));
    QVERIFY2(whyNotFitting(hint, drawn).isEmpty(), qPrintable(whyNotFitting(hint, drawn)));
    QCOMPARE(hint->toolTip(), whole);
    QCOMPARE(hint->accessibleDescription(), whole);

    // A hint that fits is drawn whole and needs neither.
    QCursor::setPos(bar->mapToGlobal(QPoint(-40, -40)));
    emit label(bar, MainBar::kOptions)->mouseMoved();
    QCOMPARE(hint->shownText(), QStringLiteral("Click to see options"));
    QCOMPARE(hint->toolTip(), QString());
    QCOMPARE(hint->accessibleDescription(), QString());
}

QTEST_MAIN(TestTextFits)
#include "test_text_fits.moc"
