#pragma once

#include "forms/recordform.h"

class CompanyLogo;

// Own companies (table sys_gsmc): the companies the business is done in the name of, with their
// addresses, registration codes, bank data and logo. Contracts, dispatch orders and booking notes
// copy a company by its name; start-up shows the first one. The code is typed, not proposed. The
// company kind and the logo are never locked; the logo buttons and a click on the picture act only
// while a record is being edited.
class sys_gssz : public RecordForm
{
    Q_OBJECT

public:
    explicit sys_gssz(QWidget *parent = nullptr);

    static Definition definition();

    CompanyLogo *logo() const { return m_logo; }

protected:
    void newRecordAdded() override;

private:
    CompanyLogo *m_logo = nullptr;
};
