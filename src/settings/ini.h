#pragma once
// Reading and writing single values of the settings file.

#include <QString>

namespace Dos322 {

// Longest value a read returns; longer values are cut to this many characters.
inline constexpr qsizetype kMaxIniValueLength = 749;

// The value of key in section, or the empty text when the file, the section or
// the key is missing. Sections and keys match without regard to letter case.
QString GetFromINI(const QString &section, const QString &key, const QString &path);

// Stores value under key (written in upper case) in section, creating the file
// and the section when missing. The file is replaced atomically; on any failure
// it stays as it was and false is returned. A value holding a line break is
// refused, since it would add lines to the file.
bool WriteToINI(const QString &section, const QString &key, const QString &value,
                const QString &path);

} // namespace Dos322
