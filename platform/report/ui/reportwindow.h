#pragma once

#include "platform/report/reportdocument.h"
#include "platform/report/reportxlsexporter.h"

#include <QDialog>

class QAction;
class QComboBox;
class QLabel;
class QScrollArea;
class QToolBar;
class ReportPageView;

// The preview of a report: one page at a time at a chosen zoom, with the tools print, first /
// previous / next / last page, zoom, "page n of m" and, on the layouts that carry it, the export
// tool "转换EXCEL文档" (tool ID 999), which asks for the file in SJ_EXCEL_ZH and writes the pages
// as an .xls workbook. ShowReport() opens it modally; tests and callers may also drive it through
// the public functions below, which are what the tools run.
//
// Tool buttons carry objectNames ("PrintTool", "FirstPageTool", "PreviousPageTool",
// "NextPageTool", "LastPageTool", "ZoomOutTool", "ZoomInTool", "ExcelTool") and their ID in the
// property "toolId"; the zoom box is "ZoomBox", the page count "PageLabel", the page "PageView".
class ReportWindow : public QDialog
{
    Q_OBJECT

public:
    static constexpr int ExcelToolId = 999;

    explicit ReportWindow(QWidget *parent = nullptr);
    ~ReportWindow() override;

    // The pages to show; the window takes the document's caption and shows its first page.
    void setDocument(const ReportDocument &document);
    const ReportDocument &document() const { return m_document; }
    // The first page of a report still being laid out, shown meanwhile: the tools wait for the
    // whole document (setDocument()), and the page count reads as not known yet.
    void setFirstPage(const ReportDocument &firstPage);
    bool isComplete() const { return m_complete; }

    // Whether the export tool is offered (every layout but a few has it). Default: yes.
    void setExcelTool(bool offered);
    bool hasExcelTool() const;
    // The export tool's caption; an empty text restores the standard "转换EXCEL文档".
    void setExcelToolCaption(const QString &caption);
    // The folder the export dialog starts in. Default: ReportSettings::programFolder().
    void setExportFolder(const QString &folder);

    // Tells the operator which values of the document do not print whole
    // (ReportDocument::unfitted), in one message over the preview; nothing when all do.
    // ShowReport() calls it as the preview opens: the print goes on either way.
    void tellUnfitted();

    int pageCount() const;
    // The page shown, from 1; 0 when the report has no page.
    int currentPage() const { return m_page; }
    // Shows page `page` (from 1), held within the report's pages.
    void showPage(int page);
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();

    // Zoom in percent of the paper's real size on a 96 dpi screen, 10 to 400.
    int zoom() const { return m_zoom; }
    void setZoom(int percent);
    void zoomIn();
    void zoomOut();

    // The print tool: the system's print dialog, then the pages on the chosen printer. A failure
    // is told to the operator.
    void print();

    // The export tool: asks for the file in SJ_EXCEL_ZH (which only returns with a name), then
    // writes the pages there. A report without pages writes nothing and says nothing (NoPage);
    // a file that cannot be written is told to the operator (Failed, reason in *errorString).
    ReportXlsResult exportToExcel(QString *errorString = nullptr);

private:
    QAction *addTool(const QString &text, const QString &objectName, int id);
    void updateTools();

    ReportDocument m_document;
    QString m_exportFolder;
    int m_page = 0;
    bool m_complete = true;
    int m_zoom = 100;

    QToolBar *m_toolBar;
    QComboBox *m_zoomBox;
    QLabel *m_pageLabel;
    QScrollArea *m_scrollArea;
    ReportPageView *m_view;
    QAction *m_print = nullptr;
    QAction *m_first = nullptr;
    QAction *m_previous = nullptr;
    QAction *m_next = nullptr;
    QAction *m_last = nullptr;
    QAction *m_zoomOut = nullptr;
    QAction *m_zoomIn = nullptr;
    QAction *m_excel = nullptr;
};
