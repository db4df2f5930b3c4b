#include "settings/folder_settings.h"

#include "settings/ini.h"
#include "settings/paths.h"
#include "settings/setting_keys.h"
#include "settings/shipped_skins.h"

namespace venbrook {

QString readSkinFolder()
{
    // A stored choice always holds, an empty one (plain windows) included;
    // only a settings file without the key gets the skin that ships.
    const std::optional<QString> stored =
        findIniValue(keys::sectionOption, keys::skin, settingsFilePath());
    return stored ? *stored : defaultSkinFolder();
}

WriteResult writeSkinFolder(const QString &folder)
{
    return writeFolderSetting(keys::sectionOptionAsWrittenBySkin, keys::skinAsWritten, folder,
                              settingsFilePath());
}

QString readMusicFolder()
{
    return readIniValue(keys::sectionOption, keys::musicDir, settingsFilePath());
}

WriteResult writeMusicFolder(const QString &folder)
{
    return writeFolderSetting(keys::sectionOption, keys::musicDir, folder, settingsFilePath());
}

bool readMusicRepeat()
{
    // Written "1"; "yes", "true" and "on" typed by hand mean it too.
    const QString value =
        readIniValue(keys::sectionOption, keys::musicRepeat, settingsFilePath()).trimmed();
    for (const char *on : {"1", "yes", "true", "on"})
        if (value.compare(QLatin1StringView(on), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

WriteResult writeMusicRepeat(bool repeat)
{
    return writeIniValue(keys::sectionOption, keys::musicRepeat,
                         repeat ? QStringLiteral("1") : QStringLiteral("0"), settingsFilePath());
}

} // namespace venbrook
