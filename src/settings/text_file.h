#pragma once
// Line splitting and atomic writing shared by the settings and list files.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace venbrook {

// CR LF, LF and CR all end a line; a final line end adds no empty line.
QStringList splitLines(const QString &text);

// Replaces the file at path with bytes in one step, creating its folder, so a
// crash or a full disk leaves either the old file or the new one, never half.
bool writeFileAtomically(const QString &path, const QByteArray &bytes);

} // namespace venbrook
