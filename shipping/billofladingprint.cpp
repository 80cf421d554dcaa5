/*
 * Prints bills of lading. printBill refuses a blank key, looks up the print choice in the carrier
 * table and previews the bill modally. The generic layout receives the entry's carrier header
 * through WanNE_Prt, while the other layouts receive no labels. Every preview reads
 * billRowsStatement with the key as its one parameter. registerReportHandlers attaches the
 * page-number handler to the CY_HYTD_RPT layout.
 */
#include "shipping/billofladingprint.h"

#include "platform/report/reportformathandler.h"
#include "platform/report/reporthandlerregistry.h"
#include "platform/report/ui/showreport.h"
#include "platform/ui/prompt.h"
#include "shipping/carrierlayout.h"

using namespace Qt::StringLiterals;

namespace BillOfLading {

namespace {

void preview(const QString &layout, const QString &key, const QVariantHash &labels, const Database &database,
    QWidget *parent)
{
    ShowReport({ .layout = layout,
        .labels = labels,
        .statement = billRowsStatement(),
        .parameters = { key },
        .database = database,
        .parent = parent });
}

// CY_HYTD_RPT: "B/LNUMER PAGE 1 OF" followed by the page being printed.
class PageNumberFormat : public ReportFormatHandler
{
public:
    void format(ReportFormatContext &context) override
    {
        // Only page headers are changed; every other section prints as laid out.
        if (context.sectionKind() == ReportSectionKind::PageHeader)
            context.setText(u"L_Pages"_s, QString::number(context.pageNumber()));
    }
};

} // namespace

QString billRowsStatement()
{
    // The case expression sorts a line without a number (1) after the numbered ones (0). The order
    // of NULLs in a plain order by depends on the database.
    return u"select * from cy_hytd_rpt where tdhm = ? order by case when xh is null then 1 else 0 end, xh"_s;
}

void printBill(const QString &key, const QString &choice, const Database &database, QWidget *parent)
{
    if (key.trimmed().isEmpty()) {
        Prompt::message(u"没有当前记录，不能打印！"_s, 16, Prompt::defaultTitle());
        return;
    }
    const CarrierLayout *entry = carrierLayoutFor(choice);
    if (!entry)
        return;
    // Chosen by layout, not by the carrier flag. The entry for an empty choice also uses the
    // generic layout, so it goes through WanNE_Prt with empty header lines.
    if (entry->layout == genericLayout())
        WanNE_Prt(key, carrierHeaderLabels(*entry), database, parent);
    else
        preview(entry->layout, key, {}, database, parent);
}

void WanNE_Prt(const QString &key, const QVariantHash &carrierHeader, const Database &database, QWidget *parent)
{
    preview(genericLayout(), key, carrierHeader, database, parent);
}

void registerReportHandlers()
{
    ReportHandlerRegistry::setHandler(u"CY_HYTD_RPT"_s, std::make_shared<PageNumberFormat>());
}

} // namespace BillOfLading
