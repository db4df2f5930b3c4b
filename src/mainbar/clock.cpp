#include "mainbar/clock.h"

namespace venbrook {

QString clockFormat(const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    // Drop the zone token "t" (outside quotes) and the blank before it.
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't') {
            while (!out.isEmpty() && out.back().isSpace())
                out.chop(1);
            continue;
        }
        out += c;
    }
    return out.trimmed();
}

QString clockText(const QTime &time, const QLocale &locale)
{
    return locale.toString(time, clockFormat(locale));
}

int msecsToNextClockChange(const QTime &now, const QString &format)
{
    const bool showsSeconds = format.contains(u's');
    const int msInSecond = now.msec();
    int wait = 1000 - msInSecond;
    if (!showsSeconds)
        wait += (59 - now.second()) * 1000;
    return wait + 1; // land just past the boundary, never just before it
}

} // namespace venbrook
