#pragma once

// Registers the contract and letter-of-credit windows with the window registry under their class
// names (YY_WXHT, YY_CGHT, the contract queries YY_WXHt_cxTjB and YY_cgHt_CXtjb, YY_XyZ_New_Rpt,
// YY_XYz_CxTj), so that the main window's tools show them by name as a single instance; and the
// format handlers of the contract statistics layouts.
void registerContractWindows();
