#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Booking {

// One print choice of the booking-note window: the text of its print-choice box Combo2 and the
// booking layout it opens. The table holds the 19 entries of Combo2's list in the list's order
// (position 1 to 19) and, as a twentieth row at position 0, the empty text, which is not in the
// list and opens the generic booking order as "通用订舱单" does.
struct CarrierLayout
{
    int position = 0; // place in Combo2's list, from 1; 0 for the empty choice
    QString choice; // the exact text
    QString layout; // the layout's name (layouts/shipping/<layout>.layout)

    // The twenty rows: the 19 list entries in list order, then the empty choice.
    static const QList<CarrierLayout> &table();
    // The 19 texts of Combo2's list, in order.
    static QStringList choices();
    // The layout for the text of Combo2: the text less its leading and trailing blanks (U+0020
    // only; tabs and full-width blanks stay), compared exactly (letter case, full and half width,
    // every character). Empty when no row matches: such a choice prints nothing.
    static QString layoutFor(const QString &comboText);
};

} // namespace Booking
