#pragma once

#include "forms/recordform.h"

// Currencies (table sys_bzsz): symbol, Chinese name and exchange rate to the base currency.
// Other windows look a currency up and copy it by its symbol. The window can be moved.
class sys_bzsz : public RecordForm
{
    Q_OBJECT

public:
    explicit sys_bzsz(QWidget *parent = nullptr);

    static Definition definition();

protected:
    // The rate is a number or empty: text there is refused before it reaches the table.
    bool prepareRecordWrite(QString *refusal) override;
};
