#pragma once

#include "forms/recordform.h"

// Ports (table sys_gksz). Contracts and document sheets copy a port by its name, the name the
// documents print. OK writes two blanks into an empty English name, kind or remark.
class Sys_GKSZ : public RecordForm
{
    Q_OBJECT

public:
    explicit Sys_GKSZ(QWidget *parent = nullptr);

    static Definition definition();
};
