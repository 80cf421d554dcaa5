#pragma once

#include "forms/recordform.h"

// Payment methods (table sys_zffs): how money is remitted, as text that partner records copy. The
// window can be moved.
class sys_zffs : public RecordForm
{
    Q_OBJECT

public:
    explicit sys_zffs(QWidget *parent = nullptr);

    static Definition definition();
};
