/*
 * Builds the mailing certificate's letterhead from the print context's header record, and holds
 * one process-wide editor callback that setMailingCertificateEditor replaces and the print reads.
 */
#include "docprint/mailingletterhead.h"

#include "docprint/printcontext.h"

#include <QDateTime>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

MailingCertificateEditor &installedEditor()
{
    // A function-local static created on first use; it stays an empty std::function until an
    // editor is installed.
    static MailingCertificateEditor editor;
    return editor;
}

} // namespace

MailingLetterhead MailingLetterhead::fromContext(const PrintContext &context)
{
    auto text = [&context](const QString &column) { return context.headerValue(column).toString().trimmed(); };
    const QVariant date = context.headerValue(u"djrq"_s);
    QString dateText;
    // A NULL or unreadable djrq leaves the date line as just "Date:".
    if (!date.isNull() && date.toDate().isValid())
        dateText = QLocale().toString(date.toDate(), QLocale::ShortFormat);
    MailingLetterhead letterhead;
    letterhead.logoPath = text(u"logo"_s);
    letterhead.companyName = text(u"gsmc"_s);
    letterhead.companyNameEn = text(u"e_gsmc"_s);
    letterhead.invoiceLine = u"Invoice No."_s + text(u"fpbh"_s);
    letterhead.dateLine = u"Date:"_s + dateText;
    return letterhead;
}

void setMailingCertificateEditor(MailingCertificateEditor editor)
{
    installedEditor() = std::move(editor);
}

const MailingCertificateEditor &mailingCertificateEditor()
{
    return installedEditor();
}
