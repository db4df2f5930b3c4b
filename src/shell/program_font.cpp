#include "shell/program_font.h"

#include <QApplication>

namespace venbrook {

QFont programFont()
{
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setStyleHint(QFont::SansSerif);
    // In pixels, as the geometry is: a screen of another resolution scales
    // both alike.
    font.setPixelSize(10);
    return font;
}

void useProgramFont()
{
    QApplication::setFont(programFont());
}

} // namespace venbrook
