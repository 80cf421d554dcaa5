/*
 * One process-wide value, copied in and out; the placements are computed in twips.
 */
#include "frame/workarea.h"

namespace {
WorkArea s_current;
}

WorkArea WorkArea::current()
{
    return s_current;
}

void WorkArea::setCurrent(const WorkArea &area)
{
    s_current = area;
}

QRect WorkArea::settingsWindowRect() const
{
    // With the defaults this gives QRect(15, 1300, 15330, 8700).
    return QRect(left + 15, int(toolbarBandHeight * 2.5 - 50), width - 30, height - 300);
}

QRect WorkArea::fullWidthWindowRect(int topOffset) const
{
    return QRect(0, top + topOffset, screenWidth, height);
}
