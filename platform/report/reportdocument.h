#pragma once

#include "platform/report/reportitem.h"

#include <QList>
#include <QMargins>
#include <QSize>
#include <QString>

struct ReportPage
{
    QList<ReportItem> items;
};

// The page model a run of the engine produces: what every output (preview, printer, PDF, .xls)
// draws. Sizes are in twips.
class ReportDocument
{
public:
    QString layoutName;
    QString caption;
    QSize pageSize;      // the paper as printed (landscape already applied)
    QMargins margins;
    int printWidth = 0;
    QList<ReportPage> pages;
    // The values that do not print whole (ReportItem::cut), each once, named as the operator
    // knows them: the control's caption, else the caption printed beside its box.
    QStringList unfitted;

    // A stable text listing, one line per item, for golden tests and diagnostics:
    //   page 1
    //   pageHeader text Field2 142,142 10346x425 "ACME LTD" font="Arial" 15.75 bold align=center
    QString dump() const;
};
