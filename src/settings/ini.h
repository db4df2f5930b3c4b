#pragma once
// Reading and writing single values of the settings file.

#include "settings/text_file.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace venbrook {

// Longest value a read returns; longer values are cut to this many characters.
inline constexpr qsizetype kMaxIniValueLength = 749;

// The value of key in section, or the empty text when the file, the section or
// the key is missing, or when the file cannot be read. Sections and keys match
// without regard to letter case.
QString readIniValue(const QString &section, const QString &key, const QString &path);

// Stores value under key (written in upper case) in section, creating the file
// and the section when missing. The file is replaced atomically; on any failure
// it stays as it was and the result says why. A value holding a line break is
// refused, since it would add lines to the file, and so is any write over an
// existing file that could not be read, which would lose what it holds.
WriteResult writeIniValue(const QString &section, const QString &key, const QString &value,
                          const QString &path);

using IniKeyValues = QList<std::pair<QString, QString>>;

// writeIniValue for several keys of one section in one replacement of the file:
// either every key is stored or the file stays as it was.
WriteResult writeIniValues(const QString &section, const IniKeyValues &values, const QString &path);

// The values of keys in section, read from one reading of the file; readIniValue
// for each key.
QStringList readIniValues(const QString &section, const QStringList &keys, const QString &path);

// The value of key in section as readIniValue reads it, or nothing when the file
// cannot be read or holds no such key: for a setting whose absence means
// something other than the empty text.
std::optional<QString> findIniValue(const QString &section, const QString &key,
                                    const QString &path);

// A folder path for the settings file. One that would read back cut, and so
// might name another folder, is refused before anything is written.
WriteResult writeFolderSetting(const QString &section, const QString &key, const QString &folder,
                               const QString &path);

} // namespace venbrook
