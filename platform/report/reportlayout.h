#pragma once

#include "platform/report/reportfontstyle.h"
#include "platform/report/reportsection.h"

#include <QList>
#include <QMargins>
#include <QSize>
#include <QString>

// Paper and print area, all in twips (1/1440 inch).
struct ReportPageSetup
{
    QString paper = QStringLiteral("A4");
    QSize paperSize { 11906, 16838 };        // portrait width and height
    bool landscape = false;
    int printWidth = 0;                       // width of the sections; 0: paper width less margins
    QMargins margins { 1440, 1440, 1440, 1440 }; // left, top, right, bottom

    QSize pageSize() const { return landscape ? paperSize.transposed() : paperSize; }
    int effectivePrintWidth() const;
};

// A report layout as read from its file (see layouts/README.md): the page, the default font and
// the sections in printing order. A layout is a plain value; runs never change it.
class ReportLayout
{
public:
    QString name;      // the layout's name (its file name without ".layout")
    QString fileName;  // the file it was read from
    QString caption;   // the preview window's caption
    bool excelTool = true; // whether the preview offers the export to an Excel file
    QString excelToolCaption; // the export tool's caption; empty: the standard one
    bool maximized = false; // whether the preview opens maximised
    QString base;      // the layout it was derived from, if any
    ReportPageSetup page;
    ReportFontStyle defaultFont { QStringLiteral("宋体"), 9 };
    QList<ReportSection> sections;

    int groupCount() const;
    const ReportSection *section(ReportSectionKind kind, int level = 0) const;
    ReportSection *section(ReportSectionKind kind, int level = 0);
    const ReportControl *control(const QString &name) const;
};
