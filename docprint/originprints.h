#pragma once

#include <QString>

struct SheetPrint;

// The certificates of origin ("产地证", "FormA") and their applications ("产地证申请书",
// "FormA申请书"): the applications' captions and the layouts' own code (box 8 and box 9 of each
// goods line, the Form A application's origin criterion). The entries of the document list call
// the captions hook; the format handlers are installed by layout name.

// The rows' order of these documents: line number (lines without one follow), then the order the
// lines were stored; the applications show the first row's commodity and H.S. code.
QString sheetLineOrder();

// The applications: L_Djrq (" 2005年 3月 5日"), L_SlzJ (quantity with the unit of the window's
// current goods line, gross and net weight) and L_ZjjE (currency and FOB total). Each is empty
// where its source is missing (no goods lines, no date); a NULL currency or unit is left out.
void certificateApplicationCaptions(SheetPrint &print);

// The number as a certificate's box 9 prints it: no leading blank, no grouping, no trailing zeros
// (1000, 12.5, 0.5).
QString plainNumberText(double value);

// Installs the format handlers of these layouts in ReportHandlerRegistry (once per run).
void registerOriginPrintHandlers();
