#pragma once
// The program's icon, drawn in code: one 32 x 32 picture in a small palette.

#include <QIcon>

namespace venbrook {

QIcon programIcon();

} // namespace venbrook
