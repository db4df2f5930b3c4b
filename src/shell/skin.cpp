#include "shell/skin.h"

#include "settings/ini.h"
#include "settings/list_file.h"
#include "settings/paths.h"
#include "settings/setting_keys.h"

#include <QImageReader>

namespace venbrook {

namespace {
// Larger than any screen; a file claiming more is not a background picture.
constexpr int kMaxSkinSide = 16384;
} // namespace

QString readSkinFolder()
{
    return Dos322::GetFromINI(keys::sectionOption, keys::skin, settingsFilePath());
}

QString skinBitmapPath(const QString &folder, const QString &bitmapName)
{
    if (folder.isEmpty())
        return {};
    return folder + bitmapName;
}

QPixmap loadSkinPicture(const QString &path)
{
    if (!Dos322::FileExists(path))
        return {};
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxSkinSide || size.height() > kMaxSkinSide)
        return {};
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    return QPixmap::fromImage(image);
}

} // namespace venbrook
