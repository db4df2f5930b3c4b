#include "shell/messages.h"

#include "settings/paths.h"

#include <QFileInfo>
#include <QMessageBox>

namespace venbrook {

namespace {
MessageHook &hook()
{
    static MessageHook h;
    return h;
}
} // namespace

void setMessageHookForTesting(MessageHook h)
{
    hook() = std::move(h);
}

void tellSaveFailed(QWidget *window, const QString &what)
{
    const QString text =
        QStringLiteral("Could not save %1. Check that the folder %2 can be written.")
            .arg(what, QFileInfo(settingsFilePath()).absolutePath());
    if (hook()) {
        hook()(text);
        return;
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Venbrook"), text, QMessageBox::Ok,
                    window);
    box.setTextFormat(Qt::PlainText);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

} // namespace venbrook
