#pragma once

#include "platform/report/reportfontstyle.h"

#include <QColor>
#include <QImage>
#include <QLine>
#include <QMargins>
#include <QRect>
#include <QString>
#include <QVariant>

enum class ReportItemKind { Text, Line, Box, Picture };

// One positioned thing on a page of the page model. Geometry is in twips from the paper's
// top-left corner (margins included).
struct ReportItem
{
    ReportItemKind kind = ReportItemKind::Text;
    QRect rect;             // text, box, picture: the control's box
    // text: how far the text is set inside rect, clear of a neighbour that shares an edge of the
    // box and of the rules along its edges (see textBox())
    QMargins clearance;
    QLine line;             // line
    QString section;        // the section it came from ("detail", "groupFooter 1"...)
    QString name;           // the control's name; empty for anonymous controls

    QString text;
    QVariant value;         // a field's raw value or summary (a number for numeric fields), else invalid
    ReportFontStyle font;    // complete: the layout's defaults are filled in
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wrap = false;
    // The text does not fit its box even at the smallest setting: what lies past the box's
    // last line or edge does not print (the .xls carries the text whole).
    bool cut = false;

    QColor foreground;      // invalid: black
    QColor background;      // invalid: transparent
    int penWidth = 15;

    QImage image;           // picture: the loaded image (already sized by the engine)
    QString source;         // picture: the file it was read from

    // The part of the box the text is set in.
    QRect textBox() const { return rect.marginsRemoved(clearance); }
};
