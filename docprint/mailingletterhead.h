#pragma once

#include <QString>

#include <functional>

class PrintContext;
class QWidget;

// The letterhead of the document-mailing certificate: what the print of "寄单证明" hands to the
// certificate's editor, taken from the sheet's current header record, each value trimmed. It is
// handed over as one value, so nothing process-wide (the company name loaded at start-up above
// all) is changed by the print.
struct MailingLetterhead
{
    QString logoPath;
    QString companyName;   // gsmc
    QString companyNameEn; // e_gsmc
    QString invoiceLine;   // "Invoice No." + fpbh
    QString dateLine;      // "Date:" + djrq in the short date format

    static MailingLetterhead fromContext(const PrintContext &context);
};

// The editor of the document-mailing certificate: shows the letterhead modally over parent and
// returns when it is closed. Until one is installed, "寄单证明" prints nothing.
using MailingCertificateEditor = std::function<void(const MailingLetterhead &letterhead, QWidget *parent)>;
void setMailingCertificateEditor(MailingCertificateEditor editor);
const MailingCertificateEditor &mailingCertificateEditor();
