#pragma once

#include "settings/servicecompanyform.h"

// Trucking companies (table sys_tcgs): the hauliers that truck dispatch orders are made out to. A
// dispatch order copies the chosen company's English name, address, telephone, fax and contact.
// Unlike the shipping-company window it can be moved, shows its labels and field text in the
// highlight colour, and runs its own tab order, which begins at the logo buttons.
class Sys_TcGs_Set : public ServiceCompanyForm
{
    Q_OBJECT

public:
    explicit Sys_TcGs_Set(QWidget *parent = nullptr);

    static Differences differences();
};
