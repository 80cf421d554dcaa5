#pragma once

// Registers the contract windows with the window registry under their class names (YY_WXHT, YY_CGHT,
// and the queries YY_WXHt_cxTjB, YY_cgHt_CXtjb), so that the main window's tools Tool96, Tool95,
// Tool121 and Tool112 show them by name as a single instance; and the format handlers of the
// contract statistics layouts.
void registerContractWindows();
