/*
 * Captures what a print shows. A 10 ms timer polls for the report preview that a call opens as the
 * active modal window. It takes the preview's page model, runs an optional extra step on it and
 * closes it, and that close lets the call return. captured and clicked wrap shown; exportToExcel
 * drives the preview's Excel tool with the prompter's answer queued first. A page model can be
 * searched by item name, or written as PDF and read back through pdftotext.
 */
#include "tests/support/reportcapture.h"

#include "platform/report/reportpdfwriter.h"
#include "platform/report/ui/reportwindow.h"
#include "platform/report/ui/sj_excel_zh.h"
#include "tests/support/scriptedprompter.h"
#include "tests/support/windowdriver.h"

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace ReportCapture {

std::optional<ReportDocument> shown(
    const std::function<void()> &open, const std::function<void(ReportWindow *)> &more)
{
    std::optional<ReportDocument> document;
    // The timer polls instead of waiting because open does not return while the modal preview runs
    // its own loop, so only a timer firing inside that loop can see the preview.
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        auto *preview = qobject_cast<ReportWindow *>(QApplication::activeModalWidget());
        if (!preview)
            return;
        // Stopped first: what more opens (the Excel tool) runs its own loop, and the preview is
        // the active modal window again once that closes.
        watch.stop();
        document = preview->document();
        if (more)
            more(preview);
        // Closing ends the preview's modal loop, and that is what lets open return.
        preview->close();
    });
    watch.start();
    open();
    watch.stop();
    return document;
}

ReportDocument captured(const std::function<void()> &open, const std::function<void(ReportWindow *)> &more)
{
    return shown(open, more).value_or(ReportDocument());
}

ReportDocument clicked(
    const QWidget *window, const QString &button, const std::function<void(ReportWindow *)> &more)
{
    return captured([window, &button] { WindowDriver::click(window, button); }, more);
}

ReportXlsResult exportToExcel(
    ReportWindow *preview, ScriptedPrompter &prompter, const QString &folder, const QString &name)
{
    prompter.answerInput(name);
    preview->setExportFolder(folder);
    // This is armed before the export call, which opens the Excel tool modally and does not return
    // until the dialog is confirmed. The file name answer is queued beforehand for the same
    // reason.
    WindowDriver::whenModal<SJ_EXCEL_ZH>(
        [](SJ_EXCEL_ZH *dialog) { WindowDriver::click(dialog, u"Cmd_export"_s); });
    return preview->exportToExcel();
}

QList<std::pair<QString, QString>> rowsUnderGroups(
    const ReportDocument &document, const QString &groupItem, const QString &rowItem)
{
    QList<std::pair<QString, QString>> rows;
    // The group carries across pages, and rows printed before any group header get an empty group.
    // Example: items group A, row 1, row 2, group B, row 3 give (1,A), (2,A), (3,B).
    QString group;
    for (const ReportPage &page : document.pages) {
        for (const ReportItem &item : page.items) {
            if (item.name == groupItem)
                group = item.text;
            else if (item.name == rowItem)
                rows.append({ item.text, group });
        }
    }
    return rows;
}

QString pdfText(const ReportDocument &document, const QString &path, QString *error, PdfLayout layout)
{
    QString reason;
    QString text;
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    if (pdftotext.isEmpty()) {
        reason = u"poppler-utils is required"_s;
    } else if (ReportPdfWriter::write(document, path, &reason)) {
        QStringList arguments;
        if (layout == PdfLayout::AsPrinted)
            arguments << u"-layout"_s;
        // The output file "-" and -enc UTF-8 make pdftotext write UTF-8 text to standard output,
        // which is read once the process exits.
        arguments << u"-enc"_s << u"UTF-8"_s << path << u"-"_s;
        QProcess process;
        process.start(pdftotext, arguments);
        if (process.waitForFinished(30000))
            text = QString::fromUtf8(process.readAllStandardOutput());
        else
            reason = u"pdftotext did not finish: "_s + process.errorString();
    } else if (reason.isEmpty()) {
        reason = u"the PDF was not written"_s;
    }
    // When error is given it is overwritten, and it is left empty when the text was read.
    if (error)
        *error = reason;
    return text;
}

} // namespace ReportCapture
