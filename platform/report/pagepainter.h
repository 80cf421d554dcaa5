#pragma once

#include "platform/report/reportdocument.h"

#include <QPointF>

class QPainter;

// Draws a page of the page model with a QPainter: the preview (at its zoom), the printer and the
// PDF writer all use it.
class PagePainter
{
public:
    // Draws page's items. One twip becomes `scale` device units (a 96 dpi screen at 100 %:
    // 96 / 1440; a 1440 dpi device: 1) and the paper's top-left corner lands at origin, in device
    // units. The paper itself (white sheet, shadow) is the caller's. The painter's state is
    // restored on return.
    static void paint(QPainter *painter, const ReportPage &page, qreal scale, const QPointF &origin = {});
};
