#pragma once

#include <QRect>

// Window geometry given in twips (1/1440 inch), converted at 15 twips a pixel (96 dpi); Qt's own
// high-DPI scaling takes it from there.
namespace Twips {

constexpr int perPixel = 15;

constexpr int toPixels(int twips)
{
    return (twips >= 0 ? twips + perPixel / 2 : twips - perPixel / 2) / perPixel;
}
constexpr int fromPixels(int pixels)
{
    return pixels * perPixel;
}
QRect toPixels(int left, int top, int width, int height);
// Font size in points from the design's point size (unchanged; here for symmetry and clarity).
inline qreal points(qreal designPoints)
{
    return designPoints;
}

} // namespace Twips
