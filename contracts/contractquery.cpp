/*
 * Builds the definition of a contract query window from a ContractQuerySetup, and places its
 * read-only header fields. contractQueryDefinition fills a single QueryForm::Definition with the
 * contract list and its count, the header panel with date and rate formats, the lines grid linked
 * by htbh, the signing period, the validity period behind Check1, the company and partner filters,
 * the buttons, and the statistics grouping. The setup supplies the tables, the partner column and
 * caption, the header fields, the question and the two layouts. contractHeaderField gives each
 * panel field its label and box rectangles from a row and a half.
 */
#include "contracts/contractquery.h"

using namespace Qt::StringLiterals;

namespace {

// The message given when a print is asked for without a current contract.
const QString s_noCurrent = u"没有当前记录，不能打印！"_s;

} // namespace

QueryForm::HeaderField contractHeaderField(
    const QString &name, const QString &caption, const QString &column, int row, int half)
{
    // Half 0 is the left half. Any other value places the field at 4500.
    const int left = half == 0 ? 100 : 4500;
    // Rows are 340 twips apart from 250 down. For example, row 3 in half 1 gives a label at (4500,
    // 1310) and a box at (5600, 1270), 3100 x 320.
    const int top = 250 + row * 340;
    const int boxWidth = 3100;
    QueryForm::HeaderField field;
    field.name = name;
    field.caption = caption;
    field.labelTwips = QRect(left, top + 40, 1100, 280);
    field.twips = QRect(left + 1100, top, boxWidth, 320);
    field.column = column;
    return field;
}

QueryForm::Definition contractQueryDefinition(const ContractQuerySetup &setup)
{
    using Definition = QueryForm::Definition;
    using Total = QueryForm::Total;
    Definition def;
    def.caption = setup.caption;
    def.designSize = QSize(15240, 9000);
    def.border = WindowBorder::fixedSingle();
    def.movable = false;
    def.table = setup.headerTable;
    // Contracts with an empty number are left out. In SQL a NULL number also fails <> '', so those
    // are left out too.
    def.condition = u"htbh <> ''"_s;
    // The window loads contracts ordered by number, while a Find orders them by company, then
    // number.
    def.loadOrder = u"htbh, djrq"_s;
    def.findOrder = u"gsmc, htbh"_s;

    def.grid = u"TDBGrid2"_s;
    def.gridTwips = QRect(0, 0, 6300, 9000);
    def.columns = {
        { u"htbh"_s, u"合同编号"_s, 1100 },
        { u"djrq"_s, u"签约日期"_s, 1200 },
        { u"gsmc"_s, u"签约公司"_s, 1800 },
        { setup.partyColumn, setup.partyCaption, 1800 },
        { u"qydz"_s, u"签约地点"_s, 1200 },
        { u"yxqsrq"_s, u"有效期自"_s, 1200 },
        { u"yxjzrq"_s, u"有效期止"_s, 1200 },
    };
    def.footerCaptions = { { 0, u"合同总数"_s } };
    // The number of contracts there are, as the window loads them; a Find leaves it.
    def.totals = { { 1, Total::Kind::Count, {}, u" "_s, u"份"_s, true } };

    def.panel = u"Frame1(1)"_s;
    def.panelTwips = QRect(6400, 0, 8800, 3400);
    def.headerFields = setup.headerFields;
    const FieldFormat date = FieldFormat::date(u"yyyy-MM-dd"_s);
    // The formats are set by bound column whatever the setup gave: the three date columns show as
    // yyyy-MM-dd and the rate hl as a general number. Other fields keep the setup's format.
    for (QueryForm::HeaderField &field : def.headerFields) {
        if (field.column == u"djrq"_s || field.column == u"yxqsrq"_s || field.column == u"yxjzrq"_s)
            field.format = date;
        else if (field.column == u"hl"_s)
            field.format = FieldFormat::generalNumber();
    }
    def.lines.grid = u"TDBGrid1"_s;
    def.lines.twips = QRect(6400, 3450, 8800, 2700);
    def.lines.table = setup.linesTable;
    // The lines of the current contract are its rows of the lines table with the same htbh, kept
    // in row_id order.
    def.lines.linkColumn = u"htbh"_s;
    def.lines.order = u"row_id"_s;
    def.lines.columns = {
        { u"cpbh"_s, u"商品编号"_s, 1000 },
        { u"cpmc"_s, u"商品名称"_s, 1500 },
        { u"gg"_s, u"规格"_s, 1000 },
        { u"yanse"_s, u"颜色"_s, 700 },
        { u"dw"_s, u"单位"_s, 600 },
        { u"dj"_s, u"单价"_s, 900, true },
        { u"sl"_s, u"数量"_s, 900, true },
        { u"jhrq"_s, u"交货日期"_s, 1000 },
        { u"je"_s, u"金额"_s, 1100, true, u"0.00"_s },
    };

    def.frame = u"Frame1(0)"_s;
    def.frameCaption = u"附属查询条件"_s;
    def.frameTwips = QRect(6400, 6200, 8800, 2750);
    // The signing period always filters on djrq.
    QueryForm::Period &period = def.period;
    period.field = u"djrq"_s;
    period.fromCaption = u"签约日期："_s;
    period.toCaption = u"至"_s;
    period.fromLabelTwips = QRect(150, 330, 1000, 300);
    period.fromTwips = QRect(1150, 280, 1500, 360);
    period.toLabelTwips = QRect(2750, 330, 300, 300);
    period.toTwips = QRect(3050, 280, 1500, 360);

    QueryForm::OptionalPeriod &validity = def.optionalPeriod;
    // The validity period takes its own pickers, DTPicker3 and DTPicker4, inside Frame2 of the
    // condition frame.
    validity.period.field = u"yxjzrq"_s; // the end of validity lies in the validity period
    validity.period.fromName = u"DTPicker3"_s;
    validity.period.toName = u"DTPicker4"_s;
    validity.period.fromCaption = u"有效日期："_s;
    validity.period.toCaption = u"至"_s;
    validity.period.fromLabelTwips = QRect(100, 190, 900, 300);
    validity.period.fromTwips = QRect(1000, 140, 1500, 360);
    validity.period.toLabelTwips = QRect(2600, 190, 300, 300);
    validity.period.toTwips = QRect(2900, 140, 1500, 360);
    // Check1 is the tick that decides whether the validity period takes part.
    validity.check = { u"Check1"_s, u"选择"_s, QRect(4550, 170, 900, 300), {} };
    validity.frame = u"Frame2"_s;
    validity.frameTwips = QRect(50, 700, 8650, 560);
    validity.findOrder = u"djrq, htbh"_s;

    // Names are matched as typed: blanks around them stay in the pattern.
    def.filters = {
        { u"Combo2"_s, u"签约公司："_s, QRect(150, 1400, 1000, 300), QRect(1150, 1350, 3000, 360), u"gsmc"_s,
            u"select distinct gsmc from "_s + setup.headerTable + u" where gsmc is not null order by gsmc"_s,
            QueryForm::Match::Contains, {}, false },
        { u"Combo3"_s, setup.partyCaption + u"："_s, QRect(4400, 1400, 1000, 300),
            QRect(5400, 1350, 3000, 360), setup.partyColumn,
            u"select distinct %1 from %2 where %1 is not null order by %1"_s.arg(
                setup.partyColumn, setup.headerTable),
            QueryForm::Match::Contains, {}, false },
    };
    def.clear = { u"Command1"_s, u"清空"_s, QRect(150, 1950, 800, 450) };
    def.find = { u"CmdFIND"_s, u"查询"_s, QRect(1100, 1950, 1000, 450) };
    def.print = { u"Cmdprint"_s, u"查询列印"_s, QRect(2250, 1950, 1200, 450) };
    def.printCurrent = { u"Cur_prt"_s, u"当前合同"_s, QRect(4950, 1950, 1200, 450) };
    def.exit = { u"CmdEXIT"_s, u"退出"_s, QRect(7500, 1950, 1000, 450) };

    // The answer to the grouping question picks the layout. Yes sorts by company, then number; No
    // sorts by the partner column, then number.
    def.groupingQuestion = setup.groupingQuestion;
    def.yesLayout = { setup.companyLayout, { u"gsmc"_s, u"htbh"_s } };
    def.noLayout = { setup.partyLayout, { setup.partyColumn, u"htbh"_s } };
    def.statisticsTable = setup.view;
    // The message shown when a period's start day lies after its end day.
    def.statisticsMessage = u"起始日不能晚于截止日，请核对。"_s;
    def.countLabel = u"L_CS"_s;
    // The contract count fills L_CS through this format. For example, 12 contracts show as " 12份".
    def.countFormat = u" %1份"_s;
    def.countColumn = u"htbh"_s;
    def.noCurrentMessage = s_noCurrent;
    return def;
}
