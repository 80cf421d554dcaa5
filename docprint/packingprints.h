#pragma once

#include <QDate>

#include <functional>

struct SheetPrint;

// The captions of the packing lists, the detail list, the customs declaration, the customs
// entrustment and the inspection application. Each hook writes every caption of its document
// on every print: a sheet without goods lines gets empty totals, commission and net.

// "英文装箱单": L_TalAu, the quantity line with the header's units (a NULL unit is left out).
void englishPackingListCaptions(SheetPrint &print);
// "明细单": L_LEss (commission), L_SYF (net), untrimmed; L_NYR, the print date ("2004年3月5日").
void detailListCaptions(SheetPrint &print);
// "报关单": L_Zjs, L_ZjZ, L_ZMZ (trimmed number text), L_LEss, L_SYF (untrimmed).
void customsDeclarationCaptions(SheetPrint &print);
// "报关委托书": L_zsl, L_zmz, L_zje (the full total), trimmed number text.
void customsEntrustmentCaptions(SheetPrint &print);
// "报检单": L_BjRq, the print date with each number's leading blank (" 2004年 3月 5日").
void inspectionApplicationCaptions(SheetPrint &print);

// The date these documents print as the day of printing: today, or what a test sets (an empty
// function restores today).
QDate printingDate();
void setPrintingDateSource(std::function<QDate()> source);
