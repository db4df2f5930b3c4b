#pragma once
// The one font every window is drawn in.

#include <QFont>

namespace venbrook {

// The windows' geometry was laid out for a narrow 8-point dialog font: a
// condensed sans serif at 10 pixels shows every caption and hint whole in it.
// DejaVu Sans Condensed is installed with the program (fonts-dejavu-extra);
// elsewhere the nearest sans serif stands in.
QFont programFont();

// Makes programFont() the application's font, for every window made after.
void useProgramFont();

} // namespace venbrook
