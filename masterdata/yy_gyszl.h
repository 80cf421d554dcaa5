#pragma once

#include "masterdata/partnerwindow.h"

// The domestic suppliers (table yy_gyszl): code gfbh and Chinese name zwmc required; the first
// list proposes the provinces already stored. Tool98 (国内厂家) opens it.
class yy_GYszl : public PartnerWindow
{
    Q_OBJECT

public:
    explicit yy_GYszl(QWidget *parent = nullptr);

    static Definition definition();
    static Setup setup();
};
