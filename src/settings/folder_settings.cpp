#include "settings/folder_settings.h"

#include "settings/ini.h"
#include "settings/paths.h"
#include "settings/setting_keys.h"

namespace venbrook {

QString readSkinFolder()
{
    return Dos322::GetFromINI(keys::sectionOption, keys::skin, settingsFilePath());
}

WriteResult writeSkinFolder(const QString &folder)
{
    return writeFolderSetting(keys::sectionOptionAsWrittenBySkin, keys::skinAsWritten, folder,
                              settingsFilePath());
}

QString readMusicFolder()
{
    return Dos322::GetFromINI(keys::sectionOption, keys::musicDir, settingsFilePath());
}

WriteResult writeMusicFolder(const QString &folder)
{
    return writeFolderSetting(keys::sectionOption, keys::musicDir, folder, settingsFilePath());
}

} // namespace venbrook
