#pragma once
// Every section and key of the settings file, in one place.

#include <QString>

namespace venbrook::keys {

// Section "QS": the four quick-start slots.
inline const QString sectionQuickStart = QStringLiteral("QS");
// Readers ask for "OPTION"; the Load Skin window writes "Option". Both name one section.
inline const QString sectionOption = QStringLiteral("OPTION");
inline const QString sectionOptionAsWrittenBySkin = QStringLiteral("Option");

inline const QString skin = QStringLiteral("SKIN");
inline const QString skinAsWritten = QStringLiteral("Skin");
inline const QString musicDir = QStringLiteral("MUSICDIR");
// Whether the music player goes round to the first file after the last: "1" or "0".
inline const QString musicRepeat = QStringLiteral("MUSICREPEAT");
// The news address last fetched, and the ones before it (1 the latest), which
// the web news window offers again.
inline const QString newsUrl = QStringLiteral("NEWSURL");
inline QString recentNewsUrl(int n)
{
    return QStringLiteral("NEWSRECENT%1").arg(n);
}
// Where the user last had the main bar: its left and top edges on the desktop.
inline const QString barLeft = QStringLiteral("BARLEFT");
inline const QString barTop = QStringLiteral("BARTOP");

// Planner reminders: "off" turns them off; when the day's reminders start
// ("HH:MM", 09:00 when absent); the day of the entries announced last, and
// their keys in as many values as they fill (REMINDED1, REMINDED2, ...).
inline const QString reminders = QStringLiteral("REMINDERS");
inline const QString reminderStart = QStringLiteral("REMINDERSTART");
inline const QString remindedDay = QStringLiteral("REMINDEDDAY");
inline QString reminded(int n)
{
    return QStringLiteral("REMINDED%1").arg(n);
}

// Slot n (1 to 4): the command line "QSn" and the menu name "QSnN".
inline QString quickStartCommand(int slot)
{
    return QStringLiteral("QS%1").arg(slot);
}
inline QString quickStartName(int slot)
{
    return QStringLiteral("QS%1N").arg(slot);
}

} // namespace venbrook::keys
