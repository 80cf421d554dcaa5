#pragma once

#include "docprint/printcontext.h"
#include "platform/report/listreportdatasource.h"
#include "forms/queryform.h"

class QComboBox;
class QTimer;
class SheetHeaderView;

// The sheet query "明细单查询统计": the sheets (yy_mxb_h) in a read-only list with the current
// sheet's header form and goods lines beside it, read-only. 查询 lists the sheets of a period
// (DTPicker1 to DTPicker2) of a signing company (Combo2) and a foreign customer (Combo3), both
// compared as typed, and of a contract (Combo4, trimmed). Typing in the contract box (Combo4) or
// the invoice box (Combo5) lists the sheets whose number contains the text, a pick those of that
// very number, whatever the period. 查询列印 prints the period's goods lines (yy_mxb_rpt) by
// company or by customer and contract. Check1..Check3 may be ticked for a print; nothing in the
// window writes to the database. 打印 prints the document chosen in Com_Print for the current
// sheet as the sheet window does (PrintSheetDocument), reading this window's sheet; nothing at all
// without a sheet, and never "单价格发票".
class YY_mxd_CxTj : public QueryForm, public PrintContext
{
    Q_OBJECT

public:
    explicit YY_mxd_CxTj(QWidget *parent = nullptr);

    static Definition definition();

    SheetHeaderView *header() const;
    // The contract box (Combo4) or the invoice box (Combo5) as typing runs it: the sheets whose
    // number contains text; as a pick: those of exactly that number (the other box emptied first).
    // An empty text runs nothing.
    void listByNumber(bool contract, const QString &text, bool picked);
    // Runs the search that typing in Combo4 or Combo5 has left pending.
    void runPendingSearch();

    // 查询列印: the period check, the grouping question and the statistics of the boxes as they
    // stand now.
    void printPeriodStatistics();
    // The rows the statistics print, by company (true) or by customer, for the period and the
    // boxes as they stand; false with *error when they cannot be read. Besides the view's
    // columns, each row carries its contract's and its group's subtotals of quantity and amount
    // (ht_sl, ht_dw, ht_bizh, ht_je; g_sl, g_dw, g_bizh, g_je): one figure where the group has
    // one unit and one currency, else one line per currency and unit.
    bool statisticsSource(bool byCompany, ListReportDataSource *rows, QString *error) const;
    // The statement statisticsSource() reads, with its values, as the boxes stand now.
    QString statisticsStatement(bool byCompany, QVariantList *values) const;
    // statisticsSource()'s rows read from statement on database, on any thread; going() is asked
    // now and then, and false stops the read (false returned, no error).
    static bool readStatistics(const Database &database, const QString &statement, const QVariantList &values,
        bool byCompany, ListReportDataSource *rows, QString *error, const std::function<bool()> &going);
    // 打印: the document Com_Print names, for the current sheet.
    void printDocument();

    // PrintContext: the current sheet as this window shows it.
    QString invoiceNumber() const override;
    QString specialClause() const override;
    bool isClauseTicked(ClauseBox box) const override;
    QVariant headerValue(const QString &column) const override;
    QString currencyText() const override;
    QVariant goodsLineValue(const QString &column) const override;
    QWidget *printParent() const override;
    Database printDatabase() const override;

protected:
    void loaded() override;
    void currentRowChanged() override;
    void addFindConditions(QStringList *conditions, QVariantList *values, QString *order) const override;

private:
    // The company, customer and contract conditions of the boxes as they stand.
    void filterConditions(QStringList *conditions, QVariantList *values) const;
    QComboBox *box(const QString &name) const;
    void searchTyped();

    SheetHeaderView *m_header = nullptr;
    QTimer *m_typing = nullptr;
    bool m_typedContract = false;
};
