#pragma once
// The time of day as the main bar's clock shows it.

#include <QLocale>
#include <QString>
#include <QTime>

namespace venbrook {

// The locale's long time format without its time-zone field, which the
// Windows long time format does not have and which would not fit the clock.
QString clockFormat(const QLocale &locale);

QString clockText(const QTime &time, const QLocale &locale);

// Milliseconds from now until the shown text can next change.
int msecsToNextClockChange(const QTime &now, const QString &format);

} // namespace venbrook
