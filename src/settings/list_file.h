#pragma once
// The file test and the list file: one text line per list line.

#include "settings/text_file.h"

#include <QString>
#include <QStringList>

namespace venbrook {

// True only for an existing, ordinary, non-hidden file; false for the empty
// path, a folder, a hidden file or nothing at all.
bool fileExists(const QString &path);

// The lines of the list file at path, one list line per text line (CR LF, LF
// or CR); a last line without a line end is read too. A file that cannot be
// opened or read, or that is no ordinary file of at most 64 MiB, gives no lines.
QStringList readListFile(const QString &path);

// Replaces the file at path with lines, each followed by CR LF, atomically.
// On failure the old file stays whole and the result says why; an existing
// file that could not be read is never replaced.
WriteResult writeListFile(const QString &path, const QStringList &lines);

// The lines a list file's bytes hold, as readListFile gives them.
QStringList listFileLines(const QByteArray &bytes);

// The bytes writeListFile writes for lines.
QByteArray listFileBytes(const QStringList &lines);

} // namespace venbrook
