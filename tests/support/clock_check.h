#pragma once
// What the main bar's clock should show at this moment.

#include "mainbar/clock.h"

#include <QLocale>
#include <QTime>

namespace venbrook::test {

// Whether shown is the clock's own text for the time now, or for a second ago:
// the clock may be about to tick when it is read.
inline bool clockShowsNow(const QString &shown)
{
    const QTime now = QTime::currentTime();
    const QLocale locale = QLocale::system();
    return shown == clockText(now, locale) || shown == clockText(now.addSecs(-1), locale);
}

} // namespace venbrook::test
