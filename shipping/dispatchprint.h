#pragma once

#include "platform/db/database.h"

#include <QString>
#include <QVariant>

class QWidget;

// The dispatch letter (layout SC_Pcd_Rpt): the stored order of that number, previewed modally.
// Both the dispatch-order window and the dispatch query print through it. A blank number tells
// the operator "没有当前记录，不能打印！" and opens nothing. The number is trimmed (orders are stored
// under trimmed numbers) and bound; the date label L_DcRq comes from the printed row's djrq, so an
// order not saved yet prints without a date, and an order being edited prints as stored.
void printDispatchOrder(const QString &number, const Database &database, QWidget *parent);

// The text of the letter's date label for a stored dispatch date: " 2026 年 3月 5日" (each number
// without leading zeros after a blank); empty for no date.
QString dispatchDateLabel(const QVariant &date);

// Registers the format code of the dispatch layouts: the freight statistics (CY_pcd_cxtj_RpT,
// Cy_Pcd_Cxtj_rptB) show a group sum of 0 as an empty cell.
void registerDispatchReportHandlers();
