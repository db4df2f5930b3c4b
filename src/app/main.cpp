// Venbrook: starts the main bar and runs until no window is left.

#include "mainbar/main_bar_window.h"
#include "shell/app_icon.h"
#include "shell/window_registry.h"

#include <QApplication>
#include <QFont>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("venbrook"));
    QApplication::setApplicationDisplayName(QStringLiteral("Venbrook"));
    QApplication::setWindowIcon(venbrook::programIcon());
    // The windows are laid out for a small dialog font; a larger desktop
    // default would cut captions such as "Quick Start" at the label's edge.
    QFont font = QApplication::font();
    if (font.pointSizeF() > 8.0) {
        font.setPointSizeF(8.0);
        QApplication::setFont(font);
    }
    // Hidden windows and the never-shown menu holder keep the program alive.
    QApplication::setQuitOnLastWindowClosed(false);

    venbrook::WindowRegistry registry;
    QObject::connect(&registry, &venbrook::WindowRegistry::lastFormUnloaded, &app,
                     &QApplication::quit, Qt::QueuedConnection);
    registry.show<venbrook::Form1>();
    return app.exec();
}
