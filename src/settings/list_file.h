#pragma once
// The file test and the list file: one text line per list line.

#include <QString>
#include <QStringList>

namespace Dos322 {

// True only for an existing, ordinary, non-hidden file; false for the empty
// path, a folder, a hidden file or nothing at all.
bool FileExists(const QString &path);

// The lines of the list file at path, one list line per text line (CR LF, LF
// or CR); a last line without a line end is read too. A file that cannot be
// opened or read gives no lines.
QStringList ReadListFile(const QString &path);

// Replaces the file at path with lines, each followed by CR LF, atomically.
// Returns false, leaving any old file whole, when it cannot be written.
bool WriteListFile(const QString &path, const QStringList &lines);

} // namespace Dos322
