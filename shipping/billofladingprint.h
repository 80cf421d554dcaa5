#pragma once

#include "platform/db/database.h"

#include <QString>
#include <QVariantHash>

class QWidget;

namespace BillOfLading {

// The rows a bill-of-lading layout prints: the bill's rows of the view cy_hytd_rpt (one
// placeholder, the bill's internal key), its lines by their line number, lines without one last.
QString billRowsStatement();

// Prints the stored bill of that internal key in the layout of the print choice and previews it
// modally; returns when the preview is closed. A blank key tells the operator
// "没有当前记录，不能打印！" and opens nothing; a choice that matches no entry of carrierLayouts()
// prints nothing, without a message. What prints is what is stored: changes not saved yet, and a
// new bill before its first OK (a layout without rows), do not show.
void printBill(const QString &key, const QString &choice, const Database &database, QWidget *parent);

// The generic bill of lading of that key with the given carrier header (labels L_cwgs, L_yWmC,
// L_FAx, L_teL; a label not given prints empty).
void WanNE_Prt(const QString &key, const QVariantHash &carrierHeader, const Database &database, QWidget *parent);

// Registers the format code of the bill-of-lading layouts: CY_HYTD_RPT writes the page number
// into L_Pages on every page.
void registerReportHandlers();

} // namespace BillOfLading
