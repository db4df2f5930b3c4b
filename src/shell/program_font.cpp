#include "shell/program_font.h"

#include "settings/shipped_skins.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>

namespace venbrook {

QFont programFont()
{
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setStyleHint(QFont::SansSerif);
    // In pixels, as the geometry is: a screen of another resolution scales
    // both alike.
    font.setPixelSize(10);
#ifdef Q_OS_WIN
    // GDI rounds each letter's advance to whole pixels, widening a line of
    // text by a few pixels over its design; the windows were laid out to the
    // design widths, which DirectWrite keeps when only vertical hinting is
    // asked for.
    font.setHintingPreference(QFont::PreferVerticalHinting);
#endif
    return font;
}

QStringList registerShippedFonts()
{
    const QString folder = shippedFontsFolder();
    if (folder.isEmpty())
        return {};
    QStringList families;
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.ttf")}, QDir::Files);
    for (const QString &file : files) {
        const int id = QFontDatabase::addApplicationFont(QDir(folder).filePath(file));
        if (id >= 0)
            families += QFontDatabase::applicationFontFamilies(id);
    }
    return families;
}

void useProgramFont()
{
    registerShippedFonts();
    QApplication::setFont(programFont());
}

} // namespace venbrook
