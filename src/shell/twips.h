#pragma once
// Window geometry is designed in twips; Qt works in device-independent pixels at 96 dpi.

#include <QRect>
#include <QSize>

namespace venbrook {

inline constexpr int kTwipsPerPixel = 15;

constexpr int tw(int twips)
{
    return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

inline QRect twRect(int x, int y, int width, int height)
{
    return QRect(tw(x), tw(y), tw(width), tw(height));
}

// A rectangle in twips, as a window's design gives it.
struct TwRect
{
    int x, y, width, height;
};

inline QRect twRect(TwRect r)
{
    return twRect(r.x, r.y, r.width, r.height);
}

inline QSize twSize(int width, int height)
{
    return QSize(tw(width), tw(height));
}

} // namespace venbrook
