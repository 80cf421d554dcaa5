#pragma once

#include "settings/servicecompanyform.h"

// Shipping companies (table sys_cwgs): the carriers that booking notes are made out to. A booking
// note copies the chosen carrier's English name, address, telephone, fax, logo path and contact.
class Sys_CwGs_ZL : public ServiceCompanyForm
{
    Q_OBJECT

public:
    explicit Sys_CwGs_ZL(QWidget *parent = nullptr);

    static Differences differences();
};
