/*
 * Builds the modal report preview: a toolbar of actions wired to the public navigation, zoom,
 * print and export functions, above a scroll area holding ReportPageView, which draws one page
 * scaled from twips. Every change of page or zoom goes through showPage(). It clamps the page,
 * gives the view the page, paper and zoom, and calls updateTools() to refresh the label and the
 * enabled states. setFirstPage() and setDocument() share that path and differ only in m_complete,
 * which holds back printing, export and the page count while layout goes on.
 */
#include "platform/report/ui/reportwindow.h"

#include "platform/report/pagepainter.h"
#include "platform/report/ui/reportprinter.h"
#include "platform/report/ui/reportsettings.h"
#include "platform/report/ui/sj_excel_zh.h"
#include "platform/ui/modalloop.h"
#include "platform/ui/prompt.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int s_paperMargin = 12; // pixels of grey around the sheet
// The steps must stay ascending: setZoom() inserts off-step values by order, and updateTools()
// takes the first and last as the zoom limits.
const int s_zoomSteps[] = { 25, 50, 75, 100, 125, 150, 200, 300, 400 };

// Our own tools' IDs; the export tool's is the one the layouts' code has always used.
enum ToolId { PrintId = 1, FirstPageId, PreviousPageId, NextPageId, LastPageId, ZoomOutId, ZoomInId };

const QString &promptTitle()
{
    // Built once on first use and shared by every message box of the window.
    static const QString title = u"系统提示"_s;
    return title;
}

} // namespace

// The sheet of paper with the current page drawn on it.
class ReportPageView : public QWidget
{
public:
    explicit ReportPageView(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(u"PageView"_s);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void show(const ReportPage *page, QSize paper, int zoom)
    {
        m_page = page;
        m_paper = paper;
        m_zoom = zoom;
        // The fixed size is the scaled sheet plus the margin on each side, so the scroll area
        // scrolls exactly over the paper and its border.
        setFixedSize(paperPixels() + QSize(2 * s_paperMargin, 2 * s_paperMargin));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Dark));
        const QRect sheet(QPoint(s_paperMargin, s_paperMargin), paperPixels());
        // A translucent rectangle three pixels down and right of the sheet, painted before it,
        // shows as a drop shadow.
        painter.fillRect(sheet.translated(3, 3), QColor(0, 0, 0, 80));
        painter.fillRect(sheet, Qt::white);
        if (m_page) {
            // Clipping keeps anything the page draws beyond its paper off the grey margin.
            painter.setClipRect(sheet);
            PagePainter::paint(&painter, *m_page, scale(), sheet.topLeft());
        }
    }

private:
    // Twips to pixels: at 100% on a 96 dpi screen one twip is 96/1440 pixel, so a width of 11906
    // twips becomes about 794 pixels, and the zoom scales this linearly.
    qreal scale() const { return m_zoom / 100.0 * logicalDpiX() / 1440.0; }
    QSize paperPixels() const
    {
        // Rounding up keeps the last partial pixel row and column of the paper inside the sheet.
        return QSize(int(std::ceil(m_paper.width() * scale())), int(std::ceil(m_paper.height() * scale())));
    }

    const ReportPage *m_page = nullptr;
    QSize m_paper { 11906, 16838 };
    int m_zoom = 100;
};

ReportWindow::ReportWindow(QWidget *parent)
    : QDialog(parent,
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
            | Qt::WindowCloseButtonHint)
    , m_exportFolder(ReportSettings::programFolder())
    , m_toolBar(new QToolBar(this))
    , m_zoomBox(new QComboBox(this))
    , m_pageLabel(new QLabel(this))
    , m_scrollArea(new QScrollArea(this))
    , m_view(new ReportPageView(m_scrollArea))
{
    setObjectName(u"ReportWindow"_s);
    setModal(true);

    m_toolBar->setObjectName(u"Toolbar"_s);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_print = addTool(u"打印"_s, u"PrintTool"_s, PrintId);
    m_print->setShortcut(QKeySequence::Print);
    m_toolBar->addSeparator();
    m_first = addTool(u"首页"_s, u"FirstPageTool"_s, FirstPageId);
    m_first->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home));
    m_previous = addTool(u"上一页"_s, u"PreviousPageTool"_s, PreviousPageId);
    m_previous->setShortcut(QKeySequence(Qt::Key_PageUp));
    m_next = addTool(u"下一页"_s, u"NextPageTool"_s, NextPageId);
    m_next->setShortcut(QKeySequence(Qt::Key_PageDown));
    m_last = addTool(u"末页"_s, u"LastPageTool"_s, LastPageId);
    m_last->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_End));
    m_pageLabel->setObjectName(u"PageLabel"_s);
    m_pageLabel->setContentsMargins(6, 0, 6, 0);
    m_toolBar->addWidget(m_pageLabel);
    m_toolBar->addSeparator();
    m_zoomOut = addTool(u"缩小"_s, u"ZoomOutTool"_s, ZoomOutId);
    m_zoomOut->setShortcut(QKeySequence::ZoomOut);
    m_zoomBox->setObjectName(u"ZoomBox"_s);
    for (const int step : s_zoomSteps)
        m_zoomBox->addItem(u"%1%"_s.arg(step), step);
    m_toolBar->addWidget(m_zoomBox);
    m_zoomIn = addTool(u"放大"_s, u"ZoomInTool"_s, ZoomInId);
    m_zoomIn->setShortcut(QKeySequence::ZoomIn);
    m_toolBar->addSeparator();
    m_excel = addTool(u"转换EXCEL文档"_s, u"ExcelTool"_s, ExcelToolId);

    connect(m_print, &QAction::triggered, this, &ReportWindow::print);
    connect(m_first, &QAction::triggered, this, &ReportWindow::firstPage);
    connect(m_previous, &QAction::triggered, this, &ReportWindow::previousPage);
    connect(m_next, &QAction::triggered, this, &ReportWindow::nextPage);
    connect(m_last, &QAction::triggered, this, &ReportWindow::lastPage);
    connect(m_zoomOut, &QAction::triggered, this, &ReportWindow::zoomOut);
    connect(m_zoomIn, &QAction::triggered, this, &ReportWindow::zoomIn);
    connect(m_excel, &QAction::triggered, this, [this] { exportToExcel(); });
    connect(m_zoomBox, &QComboBox::activated, this,
        [this](int index) { setZoom(m_zoomBox->itemData(index).toInt()); });

    m_scrollArea->setObjectName(u"PageArea"_s);
    m_scrollArea->setBackgroundRole(QPalette::Dark);
    m_scrollArea->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scrollArea->setWidget(m_view);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_scrollArea, 1);

    // Without a parent the primary screen sizes the window; when neither gives a screen, the
    // default size stays.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // The window opens at four fifths of the screen's available area, centred on it.
        resize(available.width() * 4 / 5, available.height() * 4 / 5);
        move(available.center() - rect().center());
    }
    // setZoom() also runs showPage(), so the empty view gets its size before any document is set.
    setZoom(100);
    updateTools();
}

ReportWindow::~ReportWindow() = default;

QAction *ReportWindow::addTool(const QString &text, const QString &objectName, int id)
{
    QAction *action = m_toolBar->addAction(text);
    action->setObjectName(objectName);
    action->setData(id);
    // The toolbar's button gets the same objectName and the tool ID, so tests can find the tool as
    // a widget as well as an action.
    if (QWidget *button = m_toolBar->widgetForAction(action)) {
        button->setObjectName(objectName);
        button->setProperty("toolId", id);
    }
    return action;
}

void ReportWindow::setFirstPage(const ReportDocument &firstPage)
{
    // setDocument() sets m_complete and refreshes the tools with it true, so the flag is cleared
    // afterwards and the tools are refreshed again.
    setDocument(firstPage);
    m_complete = false;
    updateTools();
}

void ReportWindow::setDocument(const ReportDocument &document)
{
    m_document = document;
    m_complete = true;
    setWindowTitle(m_document.caption.isEmpty() ? m_document.layoutName : m_document.caption);
    m_page = 0;
    showPage(1);
}

void ReportWindow::tellUnfitted()
{
    if (m_document.unfitted.isEmpty())
        return;
    QString text = u"%1：下列内容太长，纸上没有全部印出：\n%2\n\n请缩短后重新打印。"_s.arg(windowTitle(),
        m_document.unfitted.join(u"、"_s));
    // The note about the full content in the exported workbook is added only while the export tool
    // is visible.
    if (hasExcelTool())
        text += u"转换EXCEL文档所得的表格中是完整的内容。"_s;
    Prompt::message(text, 48, promptTitle());
}

void ReportWindow::setExcelTool(bool offered)
{
    m_excel->setVisible(offered);
}

void ReportWindow::setExcelToolCaption(const QString &caption)
{
    m_excel->setText(caption.isEmpty() ? u"转换EXCEL文档"_s : caption);
}

bool ReportWindow::hasExcelTool() const
{
    return m_excel->isVisible();
}

void ReportWindow::setExportFolder(const QString &folder)
{
    m_exportFolder = folder;
}

int ReportWindow::pageCount() const
{
    return int(m_document.pages.size());
}

void ReportWindow::showPage(int page)
{
    // Example: with 5 pages, showPage(0) shows page 1 and showPage(9) shows page 5; with none,
    // m_page is 0 and the view gets a null page.
    m_page = pageCount() == 0 ? 0 : std::clamp(page, 1, pageCount());
    m_view->show(m_page > 0 ? &m_document.pages.at(m_page - 1) : nullptr,
        m_document.pageSize.isValid() ? m_document.pageSize : QSize(11906, 16838), m_zoom);
    updateTools();
}

void ReportWindow::firstPage()
{
    showPage(1);
}

void ReportWindow::previousPage()
{
    showPage(m_page - 1);
}

void ReportWindow::nextPage()
{
    showPage(m_page + 1);
}

void ReportWindow::lastPage()
{
    showPage(pageCount());
}

void ReportWindow::setZoom(int percent)
{
    // The accepted range reaches below the steps, which start at 25.
    m_zoom = std::clamp(percent, 10, 400);
    int index = m_zoomBox->findData(m_zoom);
    if (index < 0) {
        // A zoom between the steps gets an entry of its own, in order.
        index = 0;
        // Example: setZoom(60) finds no entry, stops before 75 and inserts "60%" at index 2,
        // between 50 and 75.
        while (index < m_zoomBox->count() && m_zoomBox->itemData(index).toInt() < m_zoom)
            ++index;
        m_zoomBox->insertItem(index, u"%1%"_s.arg(m_zoom), m_zoom);
    }
    m_zoomBox->setCurrentIndex(index);
    showPage(m_page);
}

void ReportWindow::zoomIn()
{
    // Picks the first step above the current zoom, so an off-step 60 goes to 75; at 400 nothing
    // changes.
    for (const int step : s_zoomSteps) {
        if (step > m_zoom) {
            setZoom(step);
            return;
        }
    }
}

void ReportWindow::zoomOut()
{
    // Walks the steps backwards to the largest one below the zoom; at 25 or less nothing changes.
    for (auto it = std::rbegin(s_zoomSteps); it != std::rend(s_zoomSteps); ++it) {
        if (*it < m_zoom) {
            setZoom(*it);
            return;
        }
    }
}

void ReportWindow::updateTools()
{
    // While the rest is laid out, only the page shown is there.
    const int count = m_complete ? pageCount() : 0;
    // While incomplete, the count reads as 0, which disables print, next and last whatever the
    // first page holds.
    if (!m_complete)
        m_pageLabel->setText(u"第 %1 页，正在排版其余各页……"_s.arg(m_page));
    else
        m_pageLabel->setText(count == 0 ? u"无页"_s : u"第 %1 页，共 %2 页"_s.arg(m_page).arg(count));
    m_print->setEnabled(count > 0);
    m_excel->setEnabled(m_complete);
    m_first->setEnabled(m_page > 1);
    m_previous->setEnabled(m_page > 1);
    m_next->setEnabled(m_page < count);
    m_last->setEnabled(m_page < count);
    // The limits come from the step table, so zoom out is disabled at 25 or below even though
    // setZoom() accepts down to 10.
    m_zoomOut->setEnabled(m_zoom > s_zoomSteps[0]);
    m_zoomIn->setEnabled(m_zoom < std::end(s_zoomSteps)[-1]);
}

void ReportWindow::print()
{
    // Nothing can be printed until the whole document is laid out and has pages.
    if (!m_complete || pageCount() == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(windowTitle());
    // The dialog's range is preset to the report's pages and bounded by them, and its current-page
    // choice is turned off.
    printer.setFromTo(1, pageCount());
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, pageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (ModalLoop::exec(&dialog) != QDialog::Accepted)
        return;
    QString error;
    if (!ReportPrinter::print(m_document, &printer, &error))
        Prompt::message(u"打印失败：%1"_s.arg(error), 16, promptTitle());
}

ReportXlsResult ReportWindow::exportToExcel(QString *errorString)
{
    // While layout goes on there is nothing to export, so NoPage is returned without asking for a
    // file.
    if (!m_complete)
        return ReportXlsResult::NoPage;
    SJ_EXCEL_ZH dialog(m_exportFolder, this);
    if (ModalLoop::exec(&dialog) != QDialog::Accepted) {
        // Only Cmd_export closes the dialog; anything else (the program ending) writes nothing
        // rather than an earlier export's file.
        if (errorString)
            *errorString = u"no file was chosen"_s;
        return ReportXlsResult::Failed;
    }
    // The path comes from a static of SJ_EXCEL_ZH, read after the dialog has been accepted.
    const QString path = SJ_EXCEL_ZH::excelFilePath();
    QString error;
    const ReportXlsResult result = ReportXlsExporter::write(m_document, path, &error);
    // Only Failed is told to the operator and copied to *errorString; any other result is returned
    // as it is.
    if (result == ReportXlsResult::Failed) {
        Prompt::message(u"EXCEL文档无法写入：%1\n%2"_s.arg(path, error), 16, promptTitle());
        if (errorString)
            *errorString = error;
    }
    return result;
}
