/*
 * Prints the dispatch letter of a stored order and formats the freight statistics layouts.
 * printDispatchOrder first reads the order's date, then hands the report a statement bound to the
 * same trimmed number, so the label and the printed row come from the same stored order. The
 * statistics handler keeps running sums across report sections: they are reset at each group
 * header, added to at each detail and checked at the group footer. registerDispatchReportHandlers
 * gives each of the two statistics layouts its own handler instance.
 */
#include "shipping/dispatchprint.h"

#include "platform/db/money.h"
#include "platform/db/sql.h"
#include "platform/report/reportformathandler.h"
#include "platform/report/reporthandlerregistry.h"
#include "platform/report/ui/showreport.h"
#include "platform/ui/fieldformat.h"
#include "platform/ui/prompt.h"

using namespace Qt::StringLiterals;

QString dispatchDateLabel(const QVariant &date)
{
    // A null or unparsable date gives an invalid day and so an empty label.
    const QDate day = FieldFormat::toDate(date);
    if (!day.isValid())
        return {};
    // arg inserts the plain numbers, so 5 March 2026 becomes " 2026 年 3月 5日" with no zero padding.
    return u" %1 年 %2月 %3日"_s.arg(day.year()).arg(day.month()).arg(day.day());
}

void printDispatchOrder(const QString &number, const Database &database, QWidget *parent)
{
    const QString key = number.trimmed();
    if (key.isEmpty()) {
        Prompt::message(u"没有当前记录，不能打印！"_s, 16, Prompt::defaultTitle());
        return;
    }
    QString error;
    bool read = false;
    const QVariant date
        = Sql::scalar(database, u"select djrq from cy_pcd_rpt where pcdh = ?"_s, { key }, &error, &read);
    // Only a read error stops printing; otherwise the report opens even when the date came back
    // empty.
    if (!error.isEmpty()) {
        Prompt::message(error, 0, Prompt::applicationTitle());
        return;
    }
    ShowReport({ .layout = u"SC_Pcd_Rpt"_s,
        .labels = { { u"L_DcRq"_s, dispatchDateLabel(date) } },
        .statement = u"select * from cy_pcd_rpt where pcdh = ?"_s,
        .parameters = { key },
        .database = database,
        .parent = parent });
}

namespace {

// The five group sums of the freight statistics; a group whose sum is 0 shows an empty cell.
class FreightStatisticsFormat : public ReportFormatHandler
{
public:
    void format(ReportFormatContext &context) override
    {
        static const QList<QPair<QString, QString>> sums { { u"SumEscg"_s, u"escg"_s }, { u"SumSscg"_s, u"sscg"_s },
            { u"SumSscgg"_s, u"sscgg"_s }, { u"SumSswcg"_s, u"sswcg"_s }, { u"SumPcfy"_s, u"pcfy"_s } };
        switch (context.sectionKind()) {
        case ReportSectionKind::GroupHeader:
            // Each group starts from five zeros.
            m_sums.fill(0, sums.size());
            break;
        case ReportSectionKind::Detail:
            // Resizing covers a detail that arrives before any group header, when the list is
            // still empty.
            m_sums.resize(sums.size());
            for (qsizetype i = 0; i < sums.size(); ++i)
                m_sums[i] += context.value(sums.at(i).second).toDouble();
            break;
        case ReportSectionKind::GroupFooter:
            // The second bound covers a footer reached with no header or detail before it.
            for (qsizetype i = 0; i < sums.size() && i < m_sums.size(); ++i) {
                // Rounding to cents lets a sum such as 0.1 + 0.2 - 0.3, which is not exactly 0 as
                // a double, still count as zero.
                if (Money::roundToCents(m_sums.at(i)) == 0)
                    context.setText(sums.at(i).first, QString());
            }
            break;
        default:
            break;
        }
    }

private:
    QList<double> m_sums;
};

} // namespace

void registerDispatchReportHandlers()
{
    for (const QString &layout : { u"CY_pcd_cxtj_RpT"_s, u"Cy_Pcd_Cxtj_rptB"_s })
        ReportHandlerRegistry::setHandler(layout, std::make_shared<FreightStatisticsFormat>());
}
