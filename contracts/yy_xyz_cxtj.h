#pragma once

#include "forms/queryform.h"

class QCheckBox;
class QPushButton;

// The letter-of-credit query "信用证查询统计": the letters of credit opened in a period
// (DTPicker1 to DTPicker2), with Check1 also of a validity range (DTPicker3 to DTPicker4), whose
// beneficiary (Combo2) or customer (Combo3) contains a text; quick searches by a contract number
// (Combo4) and by the letter's number (Combo5). Beside the list the fields of the current letter
// of credit (Frame1(1)), under it its contracts (TDBGrid1), both read-only. 查询列印 prints the
// contracts of the letters found grouped by beneficiary (Yes) or by customer (No). It writes
// nothing.
class YY_XYz_CxTj : public QueryForm
{
    Q_OBJECT

public:
    explicit YY_XYz_CxTj(QWidget *parent = nullptr);

    static Definition definition();

    LineGrid *lines() const;
    Recordset *lineRecordset() const;

    // The quick searches: a pick of a contract number in Combo4 (the letter of credit of the first
    // row found; nothing changes when none), the text of Combo5 changed (letters whose number
    // contains it; a blank text does nothing), a pick in Combo5 (the letter of that number).
    void searchByContract();
    void searchByNumberPart();
    void searchByNumber();

    // The statistics print: the grouping question, the period check, then the layout over the
    // contract rows of the letters of credit of the conditions.
    void printStatisticsReport();

protected:
    void loaded() override;
    void currentRowChanged() override;
    void addFindConditions(QStringList *conditions, QVariantList *values, QString *order) const override;

private:
    bool showLetters(const QString &condition, const QVariantList &values);
    void showCurrent();
    QDate pickerDate(const QString &name) const;

    QHash<QString, QString> m_panel; // box objectName -> column
    Recordset *m_lineSet = nullptr;
    LineGrid *m_lines = nullptr;
    QCheckBox *m_validity = nullptr;
    QPushButton *m_print = nullptr;
};
