#pragma once
// The program's icon, drawn in code: one 32 x 32 picture in a small palette.

#include <QIcon>
#include <QImage>

namespace venbrook {

QIcon programIcon();

// The same drawing at side x side pixels in full colour, for the icon theme.
QImage drawProgramIcon(int side);

} // namespace venbrook
