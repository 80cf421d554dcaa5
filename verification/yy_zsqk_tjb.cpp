/*
 * Defines the query form for the tax statistics on the view yy_sstjb_rpt: its columns, a
 * registration period on djrq, five list filters and the buttons, all placed by twip rectangles.
 * The constructor adds a print button inside Frame1 that runs printList. printList asks for the
 * grouping, stops on an empty list, and hands showListStatistics a callback that builds the report
 * labels from the printed rows.
 */
#include "verification/yy_zsqk_tjb.h"

#include "platform/db/recordset.h"
#include "platform/report/ui/showreport.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// The answer to this question becomes byCompany in printList.
const QString s_question = u"是按签约公司统计吗？否则按国内厂家分组。"_s;

} // namespace

QueryForm::Definition YY_ZsQk_TJB::definition()
{
    Definition def;
    def.caption = u"外销合同缴税情况统计"_s;
    def.designSize = QSize(15240, 8400);
    def.table = u"yy_sstjb_rpt"_s;
    // Rows with an empty contract number are never loaded or found, whatever the filters say.
    def.condition = u"htbh <> ''"_s;
    def.loadOrder = u"htbh, djrq"_s;
    def.findOrder = u"htbh, fpbh"_s;

    def.gridTwips = QRect(0, 0, 15240, 5700);
    def.columns = {
        { u"htbh"_s, u"外销合同"_s, 1300 },
        { u"fpbh"_s, u"销售发票号"_s, 1200 },
        { u"djrq"_s, u"登记日期"_s, 1100 },
        { u"cpmc"_s, u"商品名称"_s, 1600 },
        { u"gg"_s, u"规格"_s, 1000 },
        { u"yanse"_s, u"颜色"_s, 700 },
        { u"dw"_s, u"单位"_s, 600 },
        { u"sl"_s, u"计税数量"_s, 1000, true },
        { u"je"_s, u"计税金额"_s, 1200, true, u"#,##0.00"_s },
        { u"suie"_s, u"增值税金额"_s, 1200, true, u"#,##0.00"_s },
        { u"sjje"_s, u"实缴金额"_s, 1200, true, u"#,##0.00"_s },
        { u"gsmc"_s, u"签约公司"_s, 1800 },
        { u"csmc"_s, u"国内厂家"_s, 1800 },
    };

    def.frame = u"Frame1"_s;
    def.frameCaption = u"附属查询条件"_s;
    def.frameTwips = QRect(0, 5750, 15240, 2600);
    Period &period = def.period;
    period.field = u"djrq"_s;
    period.fromCaption = u"登记日期：自"_s;
    period.toCaption = u"至"_s;
    period.fromLabelTwips = QRect(200, 400, 1300, 300);
    period.fromTwips = QRect(1500, 330, 1700, 360);
    period.toLabelTwips = QRect(3300, 400, 300, 300);
    period.toTwips = QRect(3600, 330, 1700, 360);
    // QString::arg replaces every %1, so list.arg("gsmc") yields "select distinct gsmc from
    // yy_sstjb_rpt where gsmc is not null order by gsmc": each box offers the sorted distinct
    // values of its own field.
    const QString list = u"select distinct %1 from yy_sstjb_rpt where %1 is not null order by %1"_s;
    // Only the contract, declaration and verification-form filters pass Match::EqualsAsTyped; the
    // company and factory filters keep the default match.
    def.filters = {
        { u"Combo1"_s, u"签约公司名称："_s, QRect(200, 950, 1300, 300), QRect(1500, 880, 3800, 360), u"gsmc"_s,
            list.arg(u"gsmc"_s) },
        { u"Combo5"_s, u"国内厂家名称："_s, QRect(200, 1500, 1300, 300), QRect(1500, 1430, 3800, 360), u"csmc"_s,
            list.arg(u"csmc"_s) },
        { u"Combo4"_s, u"外销合同号："_s, QRect(5500, 400, 1200, 300), QRect(6700, 330, 2400, 360), u"htbh"_s,
            list.arg(u"htbh"_s), Match::EqualsAsTyped },
        { u"Combo2"_s, u"报关单号："_s, QRect(5500, 950, 1200, 300), QRect(6700, 880, 2400, 360), u"bgdbh"_s,
            list.arg(u"bgdbh"_s), Match::EqualsAsTyped },
        { u"Combo3"_s, u"核销单号："_s, QRect(5500, 1500, 1200, 300), QRect(6700, 1430, 2400, 360), u"hxdh"_s,
            list.arg(u"hxdh"_s), Match::EqualsAsTyped },
    };
    def.clear = { u"Command1"_s, u"清空"_s, QRect(9500, 880, 900, 420) };
    def.find = { u"CmdFIND"_s, u"查询"_s, QRect(10700, 700, 1200, 700) };
    def.exit = { u"CmdEXIT"_s, u"退出"_s, QRect(13500, 700, 1200, 700) };

    // Each layout's rows by its group, contract and invoice, in the list's order within.
    def.yesLayout = { u"YY_ZsQk_TjB_Rpt"_s, { u"gsmc"_s, u"htbh"_s, u"fpbh"_s } };
    def.noLayout = { u"YY_ZsQk_TjB_RptB"_s, { u"csmc"_s, u"htbh"_s, u"fpbh"_s } };
    return def;
}

YY_ZsQk_TJB::YY_ZsQk_TJB(QWidget *parent)
    : QueryForm(definition(), parent)
{
    // This needs the frame named Frame1 by the definition to exist already, since it becomes the
    // button's parent.
    auto *print = new QPushButton(u"查询统计表"_s, control(u"Frame1"_s));
    print->setObjectName(u"Cmdprint"_s);
    const QRect rect(12100, 700, 1200, 700);
    // At 12100 twips the button sits between 查询 (10700 to 11900) and 退出 (from 13500) on the same
    // row.
    print->setGeometry(Twips::toPixels(rect.x(), rect.y(), rect.width(), rect.height()));
    print->setAutoDefault(false);
    connect(print, &QPushButton::clicked, this, &YY_ZsQk_TJB::printList);
}

// The grouping question, then the rows on screen (an empty list prints nothing) with the period of
// the 查询 that made them.
void YY_ZsQk_TJB::printList()
{
    // The question comes before the empty check, so with no rows the operator is still asked and
    // then nothing prints.
    const bool byCompany = Prompt::ask(s_question, 68, Prompt::defaultTitle());
    if (list()->recordCount() == 0)
        return;
    showListStatistics(byCompany, [this](const QList<QVariantList> &rows) {
        QVariantHash labels = statisticsLabels(rows);
        // When listFound() is false, both period labels go out empty instead of showing a period.
        if (!listFound()) {
            const Definition def = definition();
            labels.insert(def.periodFromLabel, QString());
            labels.insert(def.periodToLabel, QString());
        }
        return labels;
    });
}
