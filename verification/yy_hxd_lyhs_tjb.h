#pragma once

#include "forms/queryform.h"
#include "platform/report/ui/showreport.h"

#include <optional>

class QLineEdit;

// The query "核销领用及回收情况查询统计" over the verification forms: on the tab "核销单回收情况"
// the forms returned (cy_hxd_gsly), on "核销单领用情况" the ranges issued (cy_hxd_gshs), both of a
// period (DTPicker1 to DTPicker2, both days included) and narrowed by part of the company's name
// (Combo1) and the exact contract (Combo4), customs declaration (Combo2), invoice (Combo3) and,
// for returned forms only, form number (Combo6). Rows without a contract are never found.
//
// 查询统计表 prints the current tab's rows under the conditions as they stand at the click:
// returned forms grouped by company and currency, then settlement method (CY_HXD_cxtj_rpt); ranges
// issued with a start number, of the period and company only, by company (CY_hxD_LY_TJB). 上报统计表
// (returned forms only) prints the periodic report of the forms returned in the year (Text1) and
// month (Text2), by company, currency and trade mode (CY_hxd_yueFen_Rpt). The counts on the
// layouts are of the rows printed. The window writes nothing.
class YY_HxD_LyHs_TJB : public QueryForm
{
    Q_OBJECT

public:
    explicit YY_HxD_LyHs_TJB(QWidget *parent = nullptr);

    static Definition definition();

    // What a print runs: its layout, statement with values, and labels (the count included).
    struct Print
    {
        QString layout;
        QString statement;
        QVariantList values;
        QVariantHash labels;
        QList<ReportRequest::LabelRead> labelReads; // the count, read with the rows
    };
    // 查询统计表 and 上报统计表 as the controls stand now, without showing anything; nothing when
    // the period, year or month is refused (told to the operator) or, for the periodic report, on
    // the tab of issued ranges. A failing count is told as well.
    std::optional<Print> listPrint();
    std::optional<Print> periodicPrint();

    // The buttons: preview what the two functions above give.
    void printList();
    void printPeriodic();

protected:
    void loaded() override;

private:
    // L_Fs: the count of the rows " from ... where ..." selects (false: the failure was told).
    static void addCount(const QString &fromWhere, Print *print);
    void show(const std::optional<Print> &print);

    QLineEdit *m_year = nullptr;
    QLineEdit *m_month = nullptr;
};
