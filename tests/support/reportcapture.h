#pragma once

#include "platform/report/reportdocument.h"
#include "platform/report/reportxlsexporter.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QWidget;
class ReportWindow;
class ScriptedPrompter;

// What the tests that print share: the page model of the preview a print opens, the preview's
// export through its Excel tool, and the text of a page model written as PDF.
namespace ReportCapture {

// Runs open (a click, a call that prints) and hands back the page model of the report preview it
// opened, closed at once after more has run on it; nothing when no preview opened. The watch
// ends with open, so a print that opens no preview leaves nothing behind to catch a later one.
std::optional<ReportDocument> shown(
    const std::function<void()> &open, const std::function<void(ReportWindow *)> &more = {});

// The same, with an empty document when no preview opened.
ReportDocument captured(
    const std::function<void()> &open, const std::function<void(ReportWindow *)> &more = {});

// The same for a click on the named button of window.
ReportDocument clicked(
    const QWidget *window, const QString &button, const std::function<void(ReportWindow *)> &more = {});

// Exports the open preview through its Excel tool as folder/name.xls, as the operator would: the
// file name answered through prompter, the tool's dialog confirmed with Cmd_export.
ReportXlsResult exportToExcel(
    ReportWindow *preview, ScriptedPrompter &prompter, const QString &folder, const QString &name);

// What printed under which group: for each item named rowItem, in the order printed, its text
// and the text of the last item named groupItem printed before it (a group header's name).
QList<std::pair<QString, QString>> rowsUnderGroups(
    const ReportDocument &document, const QString &groupItem, const QString &rowItem);

// How pdftotext arranges the text: as it stands on the page (-layout) or in reading order.
enum class PdfLayout { AsPrinted, ReadingOrder };

// Writes document as PDF to path and reads its text back through pdftotext (poppler-utils). When
// that cannot be done (no pdftotext, the PDF not written, pdftotext not finishing) the text is
// empty and error says why.
QString pdfText(const ReportDocument &document, const QString &path, QString *error,
    PdfLayout layout = PdfLayout::AsPrinted);

} // namespace ReportCapture
