// The yardstick for the start-up benchmark: a bare Qt frameless tool window,
// pinned above the others, with one label, built the way the main bar is.

#include <QApplication>
#include <QLabel>
#include <QScreen>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window.setWindowTitle(QStringLiteral("Venbrook"));
    window.setFixedSize(312, 79);

    QLabel label(QStringLiteral("Venbrook"), &window);
    label.setGeometry(8, 8, 297, 17);
    label.setAlignment(Qt::AlignCenter);
    label.setFrameStyle(QFrame::Box | QFrame::Plain);
    label.setAutoFillBackground(true);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    return app.exec();
}
