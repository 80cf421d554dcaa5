#pragma once

#include "forms/recordform.h"

// Units of measure (table sys_jldw). Other windows list and copy a unit by its name, never by its
// code.
class sys_JLDW : public RecordForm
{
    Q_OBJECT

public:
    explicit sys_JLDW(QWidget *parent = nullptr);

    static Definition definition();
};
