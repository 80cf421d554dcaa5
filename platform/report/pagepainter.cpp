/*
 * Replays a page's items onto a painter. The painter is first moved to origin and then scaled, so
 * each item's twip geometry maps straight to device units. Items draw in list order, so later ones
 * paint over earlier ones. Each kind sets its own pen and brush, and an invalid foreground falls
 * back to black.
 */
#include "platform/report/pagepainter.h"

#include "platform/report/reportfonts.h"

#include <QPainter>

void PagePainter::paint(QPainter *painter, const ReportPage &page, qreal scale, const QPointF &origin)
{
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter->translate(origin);
    // Translating before scaling keeps origin in device units; the reverse order would multiply
    // origin by scale.
    painter->scale(scale, scale);
    for (const ReportItem &item : page.items) {
        const QColor foreground = item.foreground.isValid() ? item.foreground : QColor(Qt::black);
        switch (item.kind) {
        case ReportItemKind::Text: {
            if (item.background.isValid())
                painter->fillRect(item.rect, item.background);
            painter->setPen(foreground);
            // A text that does not fit even at the smallest setting ends at its box rather than
            // print over its neighbours; the preview names it to the operator.
            if (item.cut) {
                painter->save();
                const qreal descent = 0.15 * ReportFonts::lineHeight(item.font);
                // The clip reaches 15 % of a line height above and below the text box (36 twips
                // for a 240-twip line), so the glyphs of the first and last lines are not cut off.
                // The nested save keeps this clip to the one item.
                painter->setClipRect(QRectF(item.textBox()).adjusted(0, -descent, 0, descent), Qt::IntersectClip);
            }
            ReportFonts::drawText(painter, item);
            if (item.cut)
                painter->restore();
            break;
        }
        case ReportItemKind::Line:
            painter->setPen(QPen(foreground, item.penWidth, Qt::SolidLine, Qt::FlatCap));
            painter->drawLine(item.line);
            break;
        case ReportItemKind::Box:
            painter->setPen(item.penWidth > 0 ? QPen(foreground, item.penWidth) : QPen(Qt::NoPen));
            painter->setBrush(item.background.isValid() ? QBrush(item.background) : QBrush(Qt::NoBrush));
            painter->drawRect(item.rect);
            // The brush is cleared so that it does not carry over to the items drawn after this
            // one.
            painter->setBrush(Qt::NoBrush);
            break;
        case ReportItemKind::Picture:
            painter->drawImage(QRectF(item.rect), item.image);
            break;
        }
    }
    painter->restore();
}
