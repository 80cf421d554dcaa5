#pragma once

#include "forms/recordform.h"

// Settlement methods (table sys_fkfs): the trading terms agreed with a partner, as free text in a
// multi-line box. Partner records copy the text. A delete ends on the last record of the list.
class sys_fkfs : public RecordForm
{
    Q_OBJECT

public:
    explicit sys_fkfs(QWidget *parent = nullptr);

    static Definition definition();

protected:
    void recordDeleted() override;
};
