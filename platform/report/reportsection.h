#pragma once

#include "platform/report/reportcontrol.h"

#include <QList>
#include <QString>

enum class ReportSectionKind { ReportHeader, PageHeader, GroupHeader, Detail, GroupFooter, PageFooter, ReportFooter };

enum class ReportNewPage { None, Before, After, BeforeAndAfter };

// A band of the layout. Group headers and footers carry their level (1 = outermost); a group
// header with an empty groupColumn never breaks, so it prints once before the first row and its
// footer once after the last.
struct ReportSection
{
    ReportSectionKind kind = ReportSectionKind::Detail;
    int level = 0;
    QString groupColumn;     // group header only
    int height = 0;          // twips
    bool visible = true;
    ReportNewPage newPage = ReportNewPage::None;
    bool keepTogether = false; // group header: not left alone at the foot of a page
    QList<ReportControl> controls;

    // "pageHeader", "groupHeader 2", ...: the name the layout file uses.
    QString title() const;
};
