#pragma once

#include "platform/db/database.h"

class QWidget;
class Recordset;

// The commodity list (layout Sys_Cpzlb_rpt, "商 品 资 料 明 细 表"): commodities with their price
// lines, grouped by category as the rows arrive, with today's date in the page header. Shown in
// the modal preview; returns when it is closed (false when the rows cannot be read; told).
namespace CommodityList {

// Every commodity of the view yy_bzdj_rpt, ordered by supplier code, category, code and name
// (the commodity window's print).
bool showAll(const Database &database, QWidget *parent);
// The rows a window lists, in its order (the commodity query's print).
bool showRows(const Recordset *rows, QWidget *parent);

} // namespace CommodityList
