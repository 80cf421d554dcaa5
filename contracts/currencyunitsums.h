#pragma once

#include "platform/report/reportformathandler.h"

#include <QHash>
#include <QMap>
#include <QPair>
#include <QString>

// Group sums of a statistics layout kept apart by currency and unit, so that amounts of different
// currencies and quantities of different units are never added under one figure. For each group
// footer it serves, the footer's four labels receive one line per currency and unit met in the
// group's rows (ordered by currency, then unit): the summed quantity sl, the unit dw, the currency
// bizh and the summed amount je (rounded to cents, "0.00"). A group of one currency and one unit
// thus prints a single line, as a plain sum would. Rows with neither quantity nor amount (the row
// of a contract without lines) add nothing; a group of such rows only prints one line of zeros
// in its currency.
class CurrencyUnitSumsHandler : public ReportFormatHandler
{
public:
    struct Labels
    {
        QString quantity;
        QString unit;
        QString currency;
        QString amount;
    };

    // footers: group level (1 = outermost) -> the labels of that group's footer.
    explicit CurrencyUnitSumsHandler(const QHash<int, Labels> &footers);

    void format(ReportFormatContext &context) override;

    // Installs the handler of every contract statistics layout in the report handler registry.
    static void registerLayouts();

private:
    struct Sum
    {
        double quantity = 0;
        double amount = 0;
    };
    using Sums = QMap<QPair<QString, QString>, Sum>; // (currency, unit) -> sums

    QHash<int, Labels> m_footers;
    QHash<int, Sums> m_sums;
};
