/*
 * Reads and writes the main bar's place as two integer keys in the option section of the settings
 * file, through the shared INI helpers.
 */
#include "settings/window_settings.h"

#include "settings/ini.h"
#include "settings/paths.h"
#include "settings/setting_keys.h"

namespace venbrook {

std::optional<QPoint> readBarPlace()
{
    const QStringList values =
        readIniValues(keys::sectionOption, {keys::barLeft, keys::barTop}, settingsFilePath());
    bool leftOk = false;
    bool topOk = false;
    // An absent entry in values gives empty text, which toInt rejects, so one key without the
    // other yields nothing rather than half a place.
    const int left = values.value(0).trimmed().toInt(&leftOk);
    const int top = values.value(1).trimmed().toInt(&topOk);
    if (!leftOk || !topOk)
        return std::nullopt;
    return QPoint(left, top);
}

WriteResult writeBarPlace(QPoint place)
{
    // Both keys go in one call, so they land in the same replacement of the file.
    return writeIniValues(
        keys::sectionOption,
        {{keys::barLeft, QString::number(place.x())}, {keys::barTop, QString::number(place.y())}},
        settingsFilePath());
}

} // namespace venbrook
