#pragma once

#include "forms/recordform.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QSize>
#include <QStringList>

class CompanyLogo;

// The window of the outside companies the shipping documents name: shipping companies for booking
// notes and trucking companies for dispatch orders. Both keep a table of the same twelve columns
// and differ only in what Differences holds. Add proposes "P" and four digits over the window's
// own table; OK writes two blanks into an empty English name, address or remark; the logo path is
// never locked and the logo buttons act only while a record is being edited.
class ServiceCompanyForm : public RecordForm
{
    Q_OBJECT

public:
    struct Differences
    {
        QString caption;
        QSize designSize; // twips
        QString table; // also the table Add numbers the code over
        QString codeLabel; // the list's heading; the field's label adds a colon
        QString nameLabel;
        bool movable = false;
        QColor textColor; // labels and field text; invalid: the default
        QList<QRect> fields; // Text(0) .. Text(10), inside the main frame
        QRect grid; // on the window
        QRect frame; // the main frame, on the window
        QRect picture; // the logo picture and its two buttons, inside the main frame
        QRect setLogo;
        QRect clearLogo;
        QRect logoPath; // on the window, hidden
        QRect buttonFrame; // inside the main frame
        QList<int> buttonLefts; // the ten buttons, in the order of the bar
        QStringList tabOrder;
    };

    ServiceCompanyForm(const Differences &differences, QWidget *parent = nullptr);

    static Definition definition(const Differences &differences);

    CompanyLogo *logo() const { return m_logo; }

protected:
    void newRecordAdded() override;

private:
    CompanyLogo *m_logo = nullptr;
};
