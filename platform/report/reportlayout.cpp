/*
 * Small lookups over a layout's sections and controls; each scans the lists in order and returns
 * the first match, or null when nothing matches.
 */
#include "platform/report/reportlayout.h"

using namespace Qt::StringLiterals;

int ReportPageSetup::effectivePrintWidth() const
{
    if (printWidth > 0)
        return printWidth;
    // pageSize() already swaps width and height for landscape; with the defaults, A4 portrait and
    // one-inch margins give 11906 - 1440 - 1440 = 9026 twips.
    return pageSize().width() - margins.left() - margins.right();
}

int ReportLayout::groupCount() const
{
    // The deepest group header level stands for the number of groups; the loader makes sure levels
    // run from 1 without gaps.
    int count = 0;
    for (const ReportSection &section : sections) {
        if (section.kind == ReportSectionKind::GroupHeader)
            count = std::max(count, section.level);
    }
    return count;
}

const ReportSection *ReportLayout::section(ReportSectionKind kind, int level) const
{
    for (const ReportSection &section : sections) {
        if (section.kind == kind && section.level == level)
            return &section;
    }
    return nullptr;
}

ReportSection *ReportLayout::section(ReportSectionKind kind, int level)
{
    return const_cast<ReportSection *>(std::as_const(*this).section(kind, level));
}

const ReportControl *ReportLayout::control(const QString &name) const
{
    for (const ReportSection &section : sections) {
        for (const ReportControl &control : section.controls) {
            if (control.name.compare(name, Qt::CaseInsensitive) == 0)
                return &control;
        }
    }
    return nullptr;
}
