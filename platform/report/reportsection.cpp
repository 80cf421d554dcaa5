/*
 * Names each layout band as the layout file does; group headers and footers add their level after
 * a space, so a level-2 group footer is "groupFooter 2".
 */
#include "platform/report/reportsection.h"

using namespace Qt::StringLiterals;

QString ReportSection::title() const
{
    switch (kind) {
    case ReportSectionKind::ReportHeader:
        return u"reportHeader"_s;
    case ReportSectionKind::PageHeader:
        return u"pageHeader"_s;
    case ReportSectionKind::GroupHeader:
        return u"groupHeader "_s + QString::number(level);
    case ReportSectionKind::Detail:
        return u"detail"_s;
    case ReportSectionKind::GroupFooter:
        return u"groupFooter "_s + QString::number(level);
    case ReportSectionKind::PageFooter:
        return u"pageFooter"_s;
    case ReportSectionKind::ReportFooter:
        return u"reportFooter"_s;
    }
    // Only a kind outside the listed enumerators reaches here, and it gets an empty title.
    return {};
}
