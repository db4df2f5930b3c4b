/*
 * Finds the skins and fonts shipped with the program by looking relative to the program's folder,
 * which tests can replace through setProgramFolderForTesting. shippedSkinsFolder tries the
 * installed location before the build location and takes the first one that is a folder;
 * defaultSkinFolder builds on it, and plainSkinQuestion uses isSkinFolder to decide whether to
 * ask, and what, before a folder without main.bmp is worn.
 */
#include "settings/shipped_skins.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// VENBROOK_INSTALLED_SKINS and VENBROOK_BUILT_SKINS are relative to the
// program's folder and come from the build, which knows where it installs the
// skins and where it draws them.

namespace venbrook {

namespace {

QString &programFolderForTesting()
{
    // A function-local static, so one folder is shared by every caller; empty means the program's
    // real folder.
    static QString folder;
    return folder;
}

QString programFolder()
{
    const QString &forTesting = programFolderForTesting();
    return forTesting.isEmpty() ? QCoreApplication::applicationDirPath() : forTesting;
}

} // namespace

QString shippedSkinsFolder()
{
    const QDir program(programFolder());
    // The installed location wins; the build location is used only when no installed skins folder
    // exists.
    for (const char *relative : {VENBROOK_INSTALLED_SKINS, VENBROOK_BUILT_SKINS}) {
        // cleanPath removes the "." and ".." parts the relative paths may hold.
        const QString folder = QDir::cleanPath(program.filePath(QString::fromUtf8(relative)));
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return {};
}

QString defaultSkinFolder()
{
    const QString shipped = shippedSkinsFolder();
    if (shipped.isEmpty())
        return {};
    const QString brook = QDir(shipped).filePath(QStringLiteral("brook"));
    // The brook folder must itself hold main.bmp; otherwise the default is plain windows.
    return isSkinFolder(brook) ? brook : QString();
}

QString shippedFontsFolder()
{
    const QString folder = QDir(programFolder()).filePath(QStringLiteral("fonts"));
    return QFileInfo(folder).isDir() ? folder : QString();
}

bool isSkinFolder(const QString &folder)
{
    // The empty text is refused first, since QDir would take it for the current folder.
    return !folder.isEmpty() &&
           QFileInfo(QDir(folder).filePath(QStringLiteral("main.bmp"))).isFile();
}

QString plainSkinQuestion(const QString &folder)
{
    if (isSkinFolder(folder))
        return {};
    // Every window's picture, as each window names it.
    static const char *const pictures[] = {
        "quicksetup.bmp", "qsbrowser.bmp", "qsnames.bmp", "loadskin.bmp", "musicplayer.bmp",
        "musicsetup.bmp", "webnews.bmp",   "plan.bmp",    "planadd.bmp",
    };
    const QDir dir(folder);
    // Any one of these pictures means only the main bar goes plain, and the narrower question is
    // asked.
    for (const char *picture : pictures) {
        if (QFileInfo(dir.filePath(QLatin1StringView(picture))).isFile())
            return QStringLiteral("This folder has no picture for the main bar (main.bmp); the "
                                  "bar will be plain. Use it anyway?");
    }
    // Also reached for a folder that does not exist.
    return QStringLiteral("This folder has no skin pictures; windows will be plain. Use it "
                          "anyway?");
}

void setProgramFolderForTesting(const QString &folder)
{
    // Nothing found earlier is kept, so the next lookup already uses the new folder.
    programFolderForTesting() = folder;
}

} // namespace venbrook
