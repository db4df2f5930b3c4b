#pragma once
// Menu item captions from outside text: a menu shows "&" only when written "&&".

#include <QString>

namespace venbrook {

inline QString menuText(QString caption)
{
    return caption.replace(u'&', QStringLiteral("&&"));
}

// The caption as the user typed it, from a menu item's text.
inline QString fromMenuText(QString text)
{
    return text.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

} // namespace venbrook
