#include "shell/messages.h"

#include "settings/ini.h"

#include <QDir>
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

QString saveFailedText(const QString &what, const QString &path, const WriteResult &result)
{
    using Failure = WriteResult::Failure;
    switch (result.failure) {
    case Failure::Unstorable:
        return QStringLiteral("Could not save %1: that name cannot be stored, because it holds "
                              "a line break.")
            .arg(what);
    case Failure::TooLong:
        if (!result.reason.isEmpty())
            return QStringLiteral("Could not save %1: %2.").arg(what, result.reason);
        return QStringLiteral("Could not save %1: that path is longer than %2 characters, which "
                              "cannot be stored.")
            .arg(what)
            .arg(Dos322::kMaxIniValueLength);
    case Failure::Unreadable:
        return QStringLiteral("Could not save %1: the file %2 could not be read (%3), so it was "
                              "left as it was.")
            .arg(what, QDir::toNativeSeparators(path), result.reason);
    case Failure::System:
    case Failure::None:
        break;
    }
    return QStringLiteral("Could not save %1 to %2: %3.")
        .arg(what, QDir::toNativeSeparators(path), result.reason);
}

void tellSaveFailed(QWidget *window, const QString &what, const QString &path,
                    const WriteResult &result)
{
    const QString text = saveFailedText(what, path, result);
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
