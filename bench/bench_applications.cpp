// The installed applications: how long a folder of many desktop entries takes
// to list, and how long the window that lists them holds up the event loop
// (and so the bar's clock) meanwhile. Each entry is a realistic one, with its
// name and comment in 30 languages. Prints figures; asserts nothing.
// Usage: bench_applications [entries=20000]

#include "quickstart/application_chooser_window.h"
#include "quickstart/installed_applications.h"
#include "shell/window_registry.h"

#include "bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace venbrook;

namespace {

QByteArray entryBytes(int i)
{
    static const char *const languages[] = {"ar", "bg", "ca", "cs", "da", "de",   "el", "es",
                                            "et", "fi", "fr", "he", "hr", "hu",   "id", "it",
                                            "ja", "ko", "lt", "nb", "nl", "pl",   "pt", "pt_BR",
                                            "ro", "ru", "sk", "sv", "tr", "zh_CN"};
    const QByteArray n = QByteArray::number(i);
    QByteArray bytes = "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Application " + n +
                       "\nGenericName=Tool\nComment=Does thing number " + n + "\n";
    for (const char *language : languages) {
        bytes += "Name[" + QByteArray(language) + "]=Anwendung " + n + "\n";
        bytes += "Comment[" + QByteArray(language) + "]=Macht Ding Nummer " + n + "\n";
    }
    bytes += "Exec=sh -c \"echo " + n + "\" %U\nIcon=app-" + n +
             "\nTerminal=false\nCategories=Utility;\nKeywords=tool;thing;\n"
             "MimeType=text/plain;\nStartupNotify=true\n";
    return bytes;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    const auto config = bench::offscreenWithFreshSettings();
    QApplication app(argc, argv);
    const int entries = argc > 1 ? QByteArray(argv[1]).toInt() : 20000;

    QTemporaryDir data;
    const QString folder = data.filePath(QStringLiteral("share/applications"));
    QDir().mkpath(folder);
    qint64 bytes = 0;
    for (int i = 0; i < entries; ++i) {
        QFile f(folder + QStringLiteral("/app%1.desktop").arg(i));
        f.open(QIODevice::WriteOnly);
        const QByteArray entry = entryBytes(i);
        f.write(entry);
        bytes += entry.size();
    }
    apps::ApplicationSearch search = apps::ApplicationSearch::fromEnvironment();
    search.dataFolders = {data.filePath(QStringLiteral("share"))};
    search.context.localeKeys = apps::localeKeys(QStringLiteral("de_DE.UTF-8"));

    // The listing alone, as the window's thread runs it.
    std::vector<double> runs;
    std::vector<double> cpu;
    qsizetype listed = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer clock;
        clock.start();
        const double cpu0 = bench::cpuSeconds();
        listed = apps::listApplications(search).applications.size();
        cpu.push_back((bench::cpuSeconds() - cpu0) * 1000);
        runs.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::printf("%d desktop entries (%.1f MiB): listed %lld in %.0f ms (median of 5; fastest "
                "%.0f ms), %.0f ms of CPU\n",
                entries, double(bytes) / (1 << 20), qlonglong(listed), median(runs),
                *std::min_element(runs.begin(), runs.end()), median(cpu));

    // The window: from its opening until the list shows every entry, how
    // late a 5 ms probe on the event loop turned at worst.
    ApplicationChooserWindow::setSearchForTesting(search);
    bench::StallProbe probe;
    WindowRegistry registry;
    QElapsedTimer opened;
    opened.start();
    probe.start();
    ApplicationChooserWindow *chooser = registry.show<ApplicationChooserWindow>();
    const double openMs = double(opened.nsecsElapsed()) / 1e6;
    const bool done = QTest::qWaitFor(
        [&] { return chooser->listed() && chooser->list()->model()->rowCount() == listed; }, 30000);
    const double shownMs = double(opened.nsecsElapsed()) / 1e6;
    probe.stop();
    std::printf("chooser window: open %.0f ms, every entry %s after %.0f ms, longest event-loop "
                "stall meanwhile %.0f ms\n",
                openMs, done ? "shown" : "NOT shown", shownMs, probe.longestMs());

    // Typing into the filter, one key at a time, over every entry.
    auto *filter =
        chooser->findChild<QLineEdit *>(QLatin1StringView(ApplicationChooserWindow::kFilter));
    std::vector<double> keys;
    for (const char c : QByteArray("dung 1999")) {
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(filter, c);
        keys.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::printf("filtering as a key is typed: %.1f ms median, %.1f ms at most; %d shown at "
                "the end\n",
                median(keys), *std::max_element(keys.begin(), keys.end()),
                chooser->list()->model()->rowCount());
    return 0;
}
