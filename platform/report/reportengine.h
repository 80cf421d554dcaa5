#pragma once

#include "platform/report/reportdocument.h"
#include "platform/report/reportlayout.h"

#include <QDateTime>
#include <QString>
#include <QVariantHash>

#include <functional>
#include <memory>

class ReportDataSource;
class ReportFormatHandler;

// Runs a layout over rows into a page model.
//
// Every run starts from the layout's design state: the texts and visibility that the caller
// passes in `values` and that format handlers set live only for that run, so nothing one print
// set can show in the next. Sections are placed in the order report header, page header, group
// headers, detail, group footers, report footer, with the page footer at the foot of each page;
// a group breaks whenever its column's value differs from the previous row's (arrival order,
// no sorting), and group footers read the group's last row. Label texts may hold the tokens
// {page}, {pages}, {year}, {month}, {day}, {weekday}, {time} and {date}; {pages} is filled in
// once the last page is known. Texts are fitted to their boxes (ReportFonts::fit), set clear of a
// neighbour or a rule that shares an edge of their box (ReportItem::clearance); a text that does
// not fit even at the smallest setting is marked cut and named in ReportDocument::unfitted. Needs
// a QGuiApplication (fonts measure growing fields).
class ReportEngine
{
public:
    ReportEngine();
    ~ReportEngine();
    ReportEngine(const ReportEngine &) = delete;
    ReportEngine &operator=(const ReportEngine &) = delete;

    // The moment the date and time tokens and ReportFormatContext::printTime() show; by default
    // the moment each run starts.
    void setPrintTime(const QDateTime &time);
    // The layout's code. By default the handler registered for the layout's name, if any.
    void setHandler(std::shared_ptr<ReportFormatHandler> handler);
    // Called with the page number each time a page is complete (before {pages} is known).
    void setPageFinishedCallback(std::function<void(int pageNumber)> callback);
    // Called once the first page is complete, with a document of that page alone, so that it can
    // be shown while the run goes on; its page count, not known yet, reads "…".
    void setFirstPageCallback(std::function<void(const ReportDocument &firstPage)> callback);

    // Runs layout over the rows of source (nullptr: no rows, for layouts filled from labels
    // alone). values: for this run only, control name -> label text, or picture file path
    // (a QImage is taken as the picture itself). On failure returns an empty document and
    // errorString() says why (the data source's error, a column the layout names that the data
    // lacks).
    ReportDocument run(const ReportLayout &layout, ReportDataSource *source, const QVariantHash &values = {});

    bool hasError() const;
    QString errorString() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
