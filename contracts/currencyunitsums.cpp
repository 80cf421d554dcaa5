#include "contracts/currencyunitsums.h"

#include "platform/db/money.h"
#include "platform/db/sql.h"
#include "platform/report/reporthandlerregistry.h"
#include "platform/report/reportvalueformatter.h"

#include <QStringList>

#include <memory>

using namespace Qt::StringLiterals;

CurrencyUnitSumsHandler::CurrencyUnitSumsHandler(const QHash<int, Labels> &footers)
    : m_footers(footers)
{
}

void CurrencyUnitSumsHandler::format(ReportFormatContext &context)
{
    switch (context.sectionKind()) {
    case ReportSectionKind::GroupHeader:
        // A group starts: its sums and those of every inner group start from nothing. Each run
        // begins with the outermost header, so nothing of an earlier run is carried over.
        for (auto it = m_sums.begin(); it != m_sums.end(); ++it) {
            if (it.key() >= context.groupLevel())
                it->clear();
        }
        break;
    case ReportSectionKind::Detail: {
        const QVariant quantity = context.value(u"sl"_s);
        const QVariant amount = context.value(u"je"_s);
        // A row without a quantity or an amount (a contract without lines) adds no line of sums.
        if (!context.hasRow() || (quantity.isNull() && amount.isNull()))
            break;
        const QPair<QString, QString> key { Sql::text(context.value(u"bizh"_s)).trimmed(),
            Sql::text(context.value(u"dw"_s)).trimmed() };
        for (auto it = m_footers.cbegin(); it != m_footers.cend(); ++it) {
            Sum &sum = m_sums[it.key()][key];
            sum.quantity += ReportValueFormatter::toNumber(quantity).value_or(0);
            sum.amount += ReportValueFormatter::toNumber(amount).value_or(0);
        }
        break;
    }
    case ReportSectionKind::GroupFooter: {
        const auto labels = m_footers.constFind(context.groupLevel());
        if (labels == m_footers.cend())
            break;
        QStringList quantities;
        QStringList units;
        QStringList currencies;
        QStringList amounts;
        Sums sums = m_sums.value(context.groupLevel());
        if (sums.isEmpty()) // nothing ordered: one line of nothing in the group's currency
            sums.insert({ Sql::text(context.value(u"bizh"_s)).trimmed(), QString() }, Sum {});
        for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
            quantities << ReportValueFormatter::format(it->quantity);
            units << it.key().second;
            currencies << it.key().first;
            amounts << ReportValueFormatter::format(Money::roundToCents(it->amount), u"0.00"_s);
        }
        context.setText(labels->quantity, quantities.join(u'\n'));
        context.setText(labels->unit, units.join(u'\n'));
        context.setText(labels->currency, currencies.join(u'\n'));
        context.setText(labels->amount, amounts.join(u'\n'));
        break;
    }
    default:
        break;
    }
}

void CurrencyUnitSumsHandler::registerLayouts()
{
    const Labels contractSums { u"SumSl2"_s, u"SumDw2"_s, u"SumBizh2"_s, u"SumJe2"_s };
    const Labels groupSums { u"SumSl1"_s, u"SumDw1"_s, u"SumBizh1"_s, u"SumJe1"_s };
    for (const QString &layout :
        { u"YY_WxHt_TjB_rPT"_s, u"yy_whht_Tjb_rptB"_s, u"yy_GNcG_CxTJB_rpt"_s, u"YY_GnCg_CXTJB_RPTB"_s }) {
        ReportHandlerRegistry::setHandler(layout,
            std::make_shared<CurrencyUnitSumsHandler>(
                QHash<int, Labels> { { 1, groupSums }, { 2, contractSums } }));
    }
    // The letter-of-credit statistics sum the contract rows of each beneficiary or customer.
    for (const QString &layout : { u"YY_WXHT_Cptj_RPT"_s, u"YY_WxHt_CPtj_B"_s, u"YY_wxht_Cptj_CP"_s,
             u"YY_xyz_cxtj_RpT"_s, u"YY_xyz_CxTj_RptB"_s })
        ReportHandlerRegistry::setHandler(
            layout, std::make_shared<CurrencyUnitSumsHandler>(QHash<int, Labels> { { 1, groupSums } }));
}
