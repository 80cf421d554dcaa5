#pragma once

#include "platform/report/reportfontstyle.h"

#include <QColor>
#include <QLine>
#include <QRect>
#include <QString>

enum class ReportControlKind { Label, Field, Line, Box, Picture };

// What a field shows: the column's value of the current row, or a sum or count of that column
// over the rows of a group, of the page or of the report so far.
enum class ReportSummary { None, Sum, Count };
enum class ReportSummaryScope { Group, Page, Report };

enum class ReportPictureSizing { Zoom, Stretch, Clip };

// One control of a section. Geometry is in twips relative to the section's top-left corner (the
// left print margin and the section's top); a line uses `line`, every other kind `rect`.
struct ReportControl
{
    ReportControlKind kind = ReportControlKind::Label;
    QString name;           // unique in the layout; generated ("#12") for anonymous controls
    bool anonymous = false;
    QRect rect;
    QLine line;

    QString text;           // label: design text, may hold tokens ({page}, {pages}, {year}...)
    QString column;         // field, picture: the bound column (matched without regard to case)
    QString format;         // field: "0.00", "#,##0.00", "mmmm d, yyyy", "yyyy-mm-dd"...
    QString file;           // picture: design-time file, relative to the layout's folder
    ReportSummary summary = ReportSummary::None;
    ReportSummaryScope scope = ReportSummaryScope::Report;
    int summaryLevel = 0;   // group level whose header resets a group summary

    ReportFontStyle font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wrap = false;      // several lines within the fixed height
    bool canGrow = false;   // several lines, the section grows to hold them
    bool visible = true;
    QColor foreground;      // invalid: black
    QColor background;      // invalid: transparent
    int penWidth = 15;      // lines and boxes, twips
    ReportPictureSizing sizing = ReportPictureSizing::Zoom;
    QString caption;        // label, field: what the operator calls the value, for the message
                            // when it does not fit (empty: the caption printed beside it)
};
