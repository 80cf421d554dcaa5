#pragma once

struct SheetPrint;

// The captions of the bills of exchange ("汇票", "英文汇票") and of the shipping advice ("装船通知"),
// and the advice's own page-header code. The entries of the document list call the captions hooks.

// Both bills: L_ZJje, the trimmed currency box directly followed by the net amount as number text,
// and L_Ywje, the same currency, two blanks and the net in English words. The net (the total less
// the commission) is rounded to cents once, so that the figure and the words state one amount.
// Both are empty for a sheet without goods lines.
void billOfExchangeCaptions(SheetPrint &print);

// The shipping advice: L_ZJZ and L_ZMZ (trimmed weights and " Kgs"), L_ZJs (packages with their
// leading blank, three blanks, the trimmed package unit) and L_ZJJE (the trimmed currency, a blank
// and the full total); empty for a sheet without goods lines. Installs the layout's page-header
// code (the page number L_ps and the logo Image1 of the page's first row) on first use.
void shippingAdviceCaptions(SheetPrint &print);
