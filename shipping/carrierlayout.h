#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantHash>

namespace BillOfLading {

// One print choice of the bill-of-lading window: the text the operator picks or types in its
// print-choice box, the layout it opens and, for the carriers printed on the generic layout, the
// four lines of that layout's carrier header (labels L_cwgs, L_yWmC, L_FAx, L_teL). A carrier line
// that the carrier does not use is the empty text.
struct CarrierLayout
{
    QString choice;
    QString layout;
    bool carrierHeader = false; // whether the four lines below are printed
    QString nameLine; // L_cwgs
    QString secondNameLine; // L_yWmC
    QString faxLine; // L_FAx
    QString telephoneLine; // L_teL
};

// The generic bill of lading, which the empty choice and the carriers without a form of their own
// print on.
QString genericLayout();

// Every choice, the empty one first, in the order a typed choice is compared with them.
const QList<CarrierLayout> &carrierLayouts();

// The 19 entries of the print-choice box, in the order of its list (the empty choice is not one).
QStringList printChoices();

// The entry of a typed or picked choice: its leading and trailing blanks removed, then compared
// exactly (letter case, full- and half-width forms); nullptr when none matches.
const CarrierLayout *carrierLayoutFor(const QString &choice);

// The four carrier-header labels that a print of that entry writes; every one of them empty for
// an entry without a carrier header, so that no earlier carrier's lines ever print.
QVariantHash carrierHeaderLabels(const CarrierLayout &entry);

} // namespace BillOfLading
