#pragma once

#include "masterdata/partnerwindow.h"

// The foreign customers (table yy_gwkh_zl): only the code khbh is required; the first list
// proposes the countries already stored. khmc and zwdz hold the English name and address (the
// ones export documents copy), ywmc and ywdz the Chinese ones. Tool84 (国外客户) opens it.
class YY_GWKH_ZL : public PartnerWindow
{
    Q_OBJECT

public:
    explicit YY_GWKH_ZL(QWidget *parent = nullptr);

    static Definition definition();
    static Setup setup();
};
