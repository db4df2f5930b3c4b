#include "windowing/placement.h"

#include <algorithm>
#include <array>

namespace venbrook::placement {

namespace {

qint64 overlapArea(const QRect &a, const QRect &b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

// Squared distance between two rectangles that do not overlap; 0 when they touch.
qint64 gapSquared(const QRect &a, const QRect &b)
{
    const qint64 dx = std::max(
        {qint64(0), qint64(b.x()) - (a.x() + a.width()), qint64(a.x()) - (b.x() + b.width())});
    const qint64 dy = std::max(
        {qint64(0), qint64(b.y()) - (a.y() + a.height()), qint64(a.y()) - (b.y() + b.height())});
    return dx * dx + dy * dy;
}

// The start of a span of length inside [areaStart, areaStart + areaLength):
// start itself when it fits, else as close as it gets; never before areaStart.
int clampInto(int start, int length, int areaStart, int areaLength)
{
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

bool whollyOn(const QRect &area, const QRect &r)
{
    return area.contains(r);
}

} // namespace

qsizetype screenOf(const Screens &screens, const QRect &r)
{
    qsizetype best = -1;
    qint64 bestOverlap = 0;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const qint64 overlap = overlapArea(screens[i], r);
        if (overlap > bestOverlap) {
            best = i;
            bestOverlap = overlap;
        }
    }
    if (best >= 0)
        return best;
    qint64 bestGap = 0;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const qint64 gap = gapSquared(screens[i], r);
        if (best < 0 || gap < bestGap) {
            best = i;
            bestGap = gap;
        }
    }
    return best;
}

QRect onScreen(const Screens &screens, const QRect &r)
{
    const qsizetype i = screenOf(screens, r);
    if (i < 0)
        return r;
    const QRect &area = screens[i];
    return QRect(QPoint(clampInto(r.x(), r.width(), area.x(), area.width()),
                        clampInto(r.y(), r.height(), area.y(), area.height())),
                 r.size());
}

QRect centredOn(const QRect &area, QSize size)
{
    return QRect(area.center() - QRect(QPoint(), size).center(), size);
}

QRect barPlace(const Screens &screens, std::optional<QPoint> stored, QSize size)
{
    if (stored)
        return onScreen(screens, QRect(*stored, size));
    if (screens.isEmpty())
        return QRect(QPoint(), size);
    return centredOn(screens.first(), size);
}

QRect beside(const Screens &screens, const QRect &anchor, QSize size, const QList<QRect> &others,
             const QRect &keepClear)
{
    const QRect below(QPoint(anchor.x(), anchor.y() + anchor.height()), size);
    const qsizetype i = screenOf(screens, anchor);
    if (i < 0)
        return below;
    const QRect &area = screens[i];

    // Next to a window: below and above keep its left edge where the screen
    // allows, right and left its top.
    const auto around = [&](const QRect &w) {
        const int alignedX = clampInto(w.x(), size.width(), area.x(), area.width());
        const int alignedY = clampInto(w.y(), size.height(), area.y(), area.height());
        return std::array{
            QRect(QPoint(alignedX, w.y() + w.height()), size),
            QRect(QPoint(alignedX, w.y() - size.height()), size),
            QRect(QPoint(w.x() + w.width(), alignedY), size),
            QRect(QPoint(w.x() - size.width(), alignedY), size),
        };
    };
    const auto fits = [&](const QRect &r) {
        return whollyOn(area, r) && !r.intersects(anchor) && !r.intersects(keepClear);
    };
    const auto clearOfOthers = [&](const QRect &r) {
        return std::none_of(others.begin(), others.end(),
                            [&](const QRect &o) { return r.intersects(o); });
    };
    // Next to the anchor; else next to one of the others, still clear of
    // everything; else next to the anchor over the others.
    for (const QRect &r : around(anchor))
        if (fits(r) && clearOfOthers(r))
            return r;
    for (const QRect &other : others)
        for (const QRect &r : around(other))
            if (fits(r) && clearOfOthers(r))
                return r;
    for (const QRect &r : around(anchor))
        if (fits(r))
            return r;
    // No room at all: below the anchor, pulled onto the screen, and then
    // below or above keepClear if it would cover it.
    const QRect tries[] = {
        onScreen(screens, below),
        onScreen(screens, QRect(QPoint(anchor.x(), keepClear.y() + keepClear.height()), size)),
        onScreen(screens, QRect(QPoint(anchor.x(), keepClear.y() - size.height()), size)),
    };
    for (const QRect &r : tries)
        if (!r.intersects(keepClear))
            return r;
    return tries[0];
}

QRect docked(const Screens &screens, const QRect &bar, QSize size)
{
    const QRect below(QPoint(bar.x(), bar.y() + bar.height()), size);
    const qsizetype i = screenOf(screens, bar);
    if (i < 0)
        return below;
    const QRect &area = screens[i];
    const QRect above(QPoint(bar.x(), bar.y() - size.height()), size);
    if (below.y() + below.height() > area.y() + area.height() && above.y() >= area.y())
        return above;
    return below;
}

QRect resized(const Screens &screens, const QRect &r, QSize size, const QRect &keepClear)
{
    QRect next(r.topLeft(), size);
    if (next.intersects(keepClear) && !r.intersects(keepClear))
        next.moveBottom(r.bottom());
    return onScreen(screens, next);
}

} // namespace venbrook::placement
