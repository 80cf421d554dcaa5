#pragma once

#include "platform/db/database.h"

#include <QString>
#include <QVariantHash>
#include <QVariantList>

#include <functional>
#include <memory>

class ProgressBox;
class QWidget;
class Recordset;
class ReportDataSource;
class ReportFormatHandler;

// What a print routine hands to ShowReport(): the layout, the captions it fills and where the
// rows come from. Give one of statement, recordset or rows; none prints a layout filled from its
// labels alone. Every member has a default, so a print routine names only what it sets:
//   ShowReport({ .layout = u"yy_DjFp_Rpt"_s, .labels = { { u"L_TsTK"_s, clause } },
//                .statement = u"select * from yy_mxb_rpt where fpbh = ? order by cplb, cpmc"_s,
//                .parameters = { invoiceNumber }, .parent = this });
struct ReportRequest
{
    QString layout {}; // the layout's name, found under ReportSettings::layoutFolders()
    QVariantHash labels {}; // label name -> caption, picture name -> file path (this print only)

    QString statement {}; // a SELECT with placeholders ...
    QVariantList parameters {}; // ... and the values bound to them
    Database database {}; // where the statement runs; Database::shared() when not set
    // Captions read with the statement's rows (a count of what prints): the first value of each
    // statement, turned into its label's text.
    struct LabelRead
    {
        QString label;
        QString statement;
        QVariantList parameters {};
        std::function<QString(const QVariant &value)> text {};
    };
    QList<LabelRead> labelReads {};

    const Recordset *recordset = nullptr; // the rows a window shows (RecordsetReportDataSource)
    ReportDataSource *rows = nullptr; // any other rows (not owned)
    // The box that shows how far the print has come and lets the operator cancel it, when the
    // caller has one already (it prepared the rows under it); otherwise ShowReport makes its own.
    ProgressBox *progress = nullptr;

    // The layout's own code; by default the handler registered for the layout's name.
    std::shared_ptr<ReportFormatHandler> handler {};
    QWidget *parent = nullptr; // the window the preview belongs to
};

// The steps of every print: the layout (read once, then kept for the run), its labels for this
// print, its rows, and the modal preview (ReportWindow) with the export tool where the layout
// carries it. The preview runs as a ModalLoop: the window it belongs to, asked to close meanwhile,
// closes after it. Returns when the operator has closed the preview: true. A layout that cannot be
// read or rows that cannot be fetched are told to the operator, and no preview opens: false.
// Every print starts from the layout as written, so captions of an earlier print never show.
// A statement's rows and the label reads are read on a connection of their own while the window
// answers (a server connection cannot serve the window's own reads while a result is being read).
// While the rows are read and laid out, a print that takes more than a moment shows a progress
// box over its window (ProgressBox); the operator may cancel it there, and then nothing prints,
// nothing is told and the window is as it was: false. Once the box shows, the preview shows the
// first page under it as soon as that is laid out, and the rest follows when it is.
bool ShowReport(const ReportRequest &request);
