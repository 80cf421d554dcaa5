#pragma once

#include "docprint/printcontext.h"
#include "platform/grid/linegridcolumn.h"
#include "forms/recordform.h"

#include <QHash>
#include <QRect>
#include <QStringList>
#include <QWidget>

class Database;
class LineGrid;
class Recordset;

// The sheet's header form: the tab control SSTab1 with its four pages ("主 要 信 息",
// "商 品 信 息", "报关单产地证", "其 它 信 息"), the header fields Text1(0..55), Combo1(0..17),
// Check1..3 and Check4(0..3) on them, each bound to its column of yy_mxb_h, and the goods grid
// TDBGrid1 at the top of the goods page. It is built from one table of fields (box, column, page,
// frame, caption, kind, fixed entries) and serves two windows: the sheet window edits through it
// (controls() as part of its definition), the sheet query window shows it read-only
// (SheetHeaderView).
namespace SheetHeaderForm {

// The objectNames of the four pages, in order.
QStringList pages();
// The goods grid's page and its rectangle on that page.
QString linesPage();
QRect linesTwips();
// The tab control at tabTwips with every header field placed on its pages.
QList<RecordForm::Control> controls(const QRect &tabTwips);
// The header fields' objectNames in tab order, page by page.
QStringList fieldNames();
// The goods grid's 23 columns; jmdjCaption names the column of jmdj.
QList<LineGridColumn> lineColumns(const QString &jmdjCaption = QStringLiteral("镜/画单价"));
// The check box that puts the special clause on a group of documents (Check1..Check3); empty for
// None.
QString clauseBoxName(PrintContext::ClauseBox box);

} // namespace SheetHeaderForm

// The header form shown read-only: every field shows the current sheet and none can be changed,
// except the controls named operable, which the operator may set although nothing writes them
// back (they are set again from each sheet shown). The goods grid shows the sheet's lines and
// neither edits nor adds. Nothing here writes to the database.
class SheetHeaderView : public QWidget
{
    Q_OBJECT

public:
    SheetHeaderView(const QString &jmdjCaption, const QStringList &operable, QWidget *parent = nullptr);

    QWidget *control(const QString &name) const;
    LineGrid *lines() const;
    Recordset *lineRecordset() const;

    // Shows the current record of header (empty fields when it has none) and reads its lines;
    // false with *error when the lines cannot be read (the grid is then empty).
    bool showSheet(const Recordset *header, QString *error);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QHash<QString, QWidget *> m_controls;
    QList<QPair<QWidget *, RecordForm::Control>> m_fields;
    QWidget *m_tabs = nullptr;
    LineGrid *m_lines = nullptr;
    Recordset *m_lineSet = nullptr;
};
