#include "platform/report/ui/reportprinter.h"

#include "platform/report/pagepainter.h"
#include "platform/report/reportpdfwriter.h"

#include <QPainter>
#include <QPrinter>

using namespace Qt::StringLiterals;

namespace {

bool fail(QString *errorString, const QString &message)
{
    if (errorString)
        *errorString = message;
    return false;
}

// The pages (from 1) the printer's range asks for, held within the document; first > last when
// none is left.
std::pair<int, int> chosenPages(const ReportDocument &document, const QPrinter *printer)
{
    int first = 1;
    int last = int(document.pages.size());
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        first = std::max(first, printer->fromPage());
        last = std::min(last, printer->toPage() > 0 ? printer->toPage() : last);
    }
    return { first, last };
}

bool checkPages(const ReportDocument &document, int first, int last, QString *errorString)
{
    if (document.pages.isEmpty())
        return fail(errorString, u"the report has no page"_s);
    if (first > last)
        return fail(
            errorString, u"the chosen pages are not in the report (it has %1)"_s.arg(document.pages.size()));
    return true;
}

} // namespace

bool ReportPrinter::print(const ReportDocument &document, QPrinter *printer, QString *errorString)
{
    const auto [first, last] = chosenPages(document, printer);
    if (!checkPages(document, first, last, errorString))
        return false;
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
        ReportDocument chosen = document;
        chosen.pages = document.pages.mid(first - 1, last - first + 1);
        return ReportPdfWriter::write(chosen, printer->outputFileName(), errorString);
    }
    return paint(document, printer, errorString);
}

bool ReportPrinter::paint(const ReportDocument &document, QPrinter *printer, QString *errorString)
{
    const auto [first, last] = chosenPages(document, printer);
    if (!checkPages(document, first, last, errorString))
        return false;

    // The page model's paper is already turned for landscape; a printer wants the portrait size
    // and the orientation, and a standard size where one matches so the tray's paper is taken.
    const QSize paper = document.pageSize;
    const bool landscape = paper.width() > paper.height();
    const QSize portrait = landscape ? paper.transposed() : paper;
    const QPageSize pageSize(QSizeF(portrait.width() / 20.0, portrait.height() / 20.0), QPageSize::Point,
        QString(), QPageSize::FuzzyMatch);
    printer->setFullPage(true);
    printer->setPageLayout(QPageLayout(
        pageSize, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    if (!document.caption.isEmpty() && printer->docName().isEmpty())
        printer->setDocName(document.caption);

    QPainter painter;
    if (!painter.begin(printer))
        return fail(errorString, u"the printer cannot be started"_s);
    // Twips to device units; the paper's corner is the device's origin on a full-page printer.
    const qreal scale = printer->resolution() / 1440.0;
    for (int page = first; page <= last; ++page) {
        if (page > first && !printer->newPage()) {
            painter.end();
            return fail(errorString, u"the printer refused page %1"_s.arg(page));
        }
        PagePainter::paint(&painter, document.pages.at(page - 1), scale);
    }
    if (!painter.end())
        return fail(errorString, u"the printer did not finish the job"_s);
    return true;
}
