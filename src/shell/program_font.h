#pragma once
// The one font every window is drawn in.

#include <QFont>
#include <QStringList>

namespace venbrook {

// The windows' geometry was laid out for a narrow 8-point dialog font: a
// condensed sans serif at 10 pixels shows every caption and hint whole in it.
// DejaVu Sans Condensed is installed with the program (fonts-dejavu-extra);
// elsewhere the nearest sans serif stands in.
QFont programFont();

// Makes the fonts that ship beside the program known to it; the families
// they hold. Windows has no DejaVu Sans Condensed of its own.
QStringList registerShippedFonts();

// Makes programFont() the application's font, for every window made after,
// once the fonts that ship with the program are known.
void useProgramFont();

} // namespace venbrook
