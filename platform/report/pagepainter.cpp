#include "platform/report/pagepainter.h"

#include "platform/report/reportfonts.h"

#include <QPainter>

void PagePainter::paint(QPainter *painter, const ReportPage &page, qreal scale, const QPointF &origin)
{
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter->translate(origin);
    painter->scale(scale, scale);
    for (const ReportItem &item : page.items) {
        const QColor foreground = item.foreground.isValid() ? item.foreground : QColor(Qt::black);
        switch (item.kind) {
        case ReportItemKind::Text: {
            if (item.background.isValid())
                painter->fillRect(item.rect, item.background);
            painter->setPen(foreground);
            ReportFonts::drawText(painter, item);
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
            painter->setBrush(Qt::NoBrush);
            break;
        case ReportItemKind::Picture:
            painter->drawImage(QRectF(item.rect), item.image);
            break;
        }
    }
    painter->restore();
}
