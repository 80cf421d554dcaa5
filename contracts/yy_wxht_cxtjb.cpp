/*
 * Builds the export contract query window from a shared contract query setup and adds a commodity
 * statistics print to it. definition() fills a ContractQuerySetup with the header and lines
 * tables, the report view, the header boxes and two statistics layouts, and
 * contractQueryDefinition turns it into the window's definition. The constructor adds the 商品统计
 * button to Frame1(0) and a hidden group of three options. The button clears the options and shows
 * the group; a click on an option hides the group again and prints the sums of yy_wxht_rpt for the
 * signing period, narrowed by the company or customer box when the option names one.
 * printCurrentRow passes the current contract number to YY_WXHT::printSalesConfirmation.
 */
#include "contracts/yy_wxht_cxtjb.h"

#include "contracts/contractquery.h"
#include "contracts/yy_wxht.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/db/sqldialect.h"
#include "platform/report/ui/showreport.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace {

// Converts a rectangle given in twips to pixels, so the added controls use the same twip
// coordinates as the definition.
QRect pixels(const QRect &twips)
{
    return Twips::toPixels(twips.x(), twips.y(), twips.width(), twips.height());
}

constexpr auto box = &contractHeaderField;

} // namespace

QueryForm::Definition YY_WXHt_cxTjB::definition()
{
    ContractQuerySetup setup;
    setup.caption = u"销售合同查询统计"_s;
    setup.headerTable = u"yy_gw_wxht_h"_s;
    setup.linesTable = u"yy_gw_wxht_b"_s;
    setup.view = u"yy_wxht_rpt"_s;
    setup.partyColumn = u"khmc"_s;
    setup.partyCaption = u"国外买方"_s;
    setup.headerFields = {
        box(u"Text1(0)"_s, u"合同编号："_s, u"htbh"_s, 0, 0),
        box(u"Text1(1)"_s, u"客户国别："_s, u"gb"_s, 0, 1),
        box(u"Text1(2)"_s, u"签订日期："_s, u"djrq"_s, 1, 0),
        box(u"Combo1(0)"_s, u"客户编号："_s, u"khbh"_s, 1, 1),
        box(u"Text1(3)"_s, u"客户名称："_s, u"khmc"_s, 2, 0),
        box(u"Text1(4)"_s, u"电话号码："_s, u"phone"_s, 2, 1),
        box(u"Text1(5)"_s, u"客户地址："_s, u"dizh"_s, 3, 0),
        box(u"Text1(6)"_s, u"传真号码："_s, u"fax"_s, 3, 1),
        box(u"Text1(7)"_s, u"E_Mail："_s, u"e_mail"_s, 4, 0),
        box(u"Combo1(1)"_s, u"签约公司："_s, u"gsmc"_s, 4, 1),
        box(u"Text1(8)"_s, u"客户币制："_s, u"bizh"_s, 5, 0),
        box(u"Combo1(2)"_s, u"签约部门："_s, u"bmmc"_s, 5, 1),
        box(u"Combo1(3)"_s, u"签 约 人："_s, u"qyr"_s, 6, 0),
        box(u"Text1(9)"_s, u"汇    率："_s, u"hl"_s, 6, 1),
        box(u"Text1(10)"_s, u"签约地点："_s, u"qydz"_s, 7, 0),
        box(u"Text1(11)"_s, u"有效期：自"_s, u"yxqsrq"_s, 8, 0),
        box(u"Text1(12)"_s, u"至："_s, u"yxjzrq"_s, 8, 1),
    };
    // The question asked before the contract statistics print; companyLayout and partyLayout are
    // the two layouts that the answer chooses between.
    setup.groupingQuestion = u"是否按签约公司分组统计？否，则按国外客户。"_s;
    setup.companyLayout = u"YY_WxHt_TjB_rPT"_s;
    setup.partyLayout = u"yy_whht_Tjb_rptB"_s;
    return contractQueryDefinition(setup);
}

YY_WXHt_cxTjB::YY_WXHt_cxTjB(QWidget *parent)
    : QueryForm(definition(), parent)
{
    QWidget *frame = control(u"Frame1(0)"_s);
    auto *statistics = new QPushButton(u"商品统计"_s, frame);
    statistics->setObjectName(u"Cmd_SPtJ"_s);
    statistics->setGeometry(pixels(QRect(3600, 1950, 1200, 450)));
    // Keeps the button from becoming a default button that Enter would press.
    statistics->setAutoDefault(false);
    connect(statistics, &QPushButton::clicked, this, &YY_WXHt_cxTjB::offerCommodityStatistics);

    m_options = new QGroupBox(u"商品统计表_列印选项"_s, this);
    m_options->setObjectName(u"Frame3"_s);
    m_options->setGeometry(pixels(QRect(9400, 4900, 5700, 1200)));
    const QStringList captions { u"当前签约公司"_s, u"当前国外客户"_s, u"全部商品"_s };
    // Option1 to Option3 map to CommodityStatistics 1 to 3 through i + 1; for example i = 0 gives
    // Option1 and Company, placed at 150, 2000 and 3850 twips from the left.
    for (int i = 0; i < 3; ++i) {
        auto *option = new QRadioButton(captions.at(i), m_options);
        option->setObjectName(u"Option%1"_s.arg(i + 1));
        option->setGeometry(pixels(QRect(150 + i * 1850, 500, 1800, 360)));
        connect(option, &QRadioButton::clicked, this,
            [this, i] { printCommodityStatistics(CommodityStatistics(i + 1)); });
        m_optionButtons << option;
    }
    // The options stay hidden until 商品统计 is pressed.
    m_options->hide();
}

void YY_WXHt_cxTjB::offerCommodityStatistics()
{
    // An auto-exclusive radio button cannot be unchecked, so exclusivity is turned off while it is
    // cleared; each offer then shows no option chosen.
    for (QRadioButton *option : std::as_const(m_optionButtons)) {
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
    }
    m_options->show();
    // Brings the group above the controls it overlaps.
    m_options->raise();
}

void YY_WXHt_cxTjB::printCommodityStatistics(CommodityStatistics option)
{
    // The group is hidden first, so it is also hidden when the print is refused for a blank name.
    m_options->hide();
    // Per option: the name box it narrows by and the column it matches, the message when the box
    // is blank, and the layout.
    struct Choice
    {
        QString box;
        QString column;
        QString message;
        QString layout;
    };
    static const QList<Choice> choices {
        { u"Combo2"_s, u"gsmc"_s, u"请选择公司名称"_s, u"YY_WXHT_Cptj_RPT"_s },
        { u"Combo3"_s, u"khmc"_s, u"请选择国外客户名称"_s, u"YY_WxHt_CPtj_B"_s },
        { {}, {}, {}, u"YY_wxht_Cptj_CP"_s },
    };
    // The enum starts at 1, so Company picks choices[0] and AllCommodities picks choices[2].
    const Choice &choice = choices.at(int(option) - 1);
    QString name;
    QString condition;
    // AllCommodities has no box, so it adds no condition and no third parameter.
    if (!choice.box.isEmpty()) {
        name = qobject_cast<QComboBox *>(control(choice.box))->currentText();
        if (name.trimmed().isEmpty()) {
            Prompt::message(choice.message, 16, Prompt::defaultTitle());
            return;
        }
        // The contains condition's placeholder takes the pattern that is appended after the two
        // dates.
        condition = u" and "_s + list()->database().dialect().containsCondition(choice.column);
    }
    const QDate from = periodFrom();
    const QDate to = periodTo();
    // The end is exclusive and one day later: a period ending on the 31st gives djrq < the 1st, so
    // contracts signed at any time of the last day count.
    QVariantList values { from, to.addDays(1) };
    if (!condition.isEmpty())
        values << SqlDialect::containsPattern(name);
    // One row per commodity, size, colour, unit and currency; the standard-currency
    // amount is each line's amount at its contract's rate (a missing figure counts as 0). The row
    // the view gives a contract without lines (no quantity, no amount) is no commodity.
    const QString statement
        = u"select cpmc, gg, yanse, dw, bizh, sum(coalesce(sl, 0)) as sl, sum(coalesce(je, 0)) as je, "
          "sum(coalesce(je, 0) * coalesce(hl, 0)) as bzje from yy_wxht_rpt where djrq >= ? and djrq < ? "
          "and (sl is not null or je is not null)"_s
        + condition + u" group by cpmc, gg, yanse, dw, bizh order by cpmc, gg, yanse, dw, bizh"_s;
    const QString pattern = u"yyyy-MM-dd"_s;
    // The labels show the period as entered, not the shifted end date.
    QVariantHash labels { { u"L_QsRq"_s, from.toString(pattern) }, { u"L_JzRq"_s, to.toString(pattern) } };
    if (!name.isEmpty())
        labels.insert(u"L_gsmc"_s, name);
    // The parameters fill the placeholders in order: the start, the day after the end, then the
    // name pattern when the print is narrowed.
    ShowReport({ .layout = choice.layout,
        .labels = labels,
        .statement = statement,
        .parameters = values,
        .database = list()->database(),
        .parent = this });
}

// Prints the confirmation for the trimmed htbh of the list's current row.
void YY_WXHt_cxTjB::printCurrentRow()
{
    YY_WXHT::printSalesConfirmation(list()->database(), Sql::text(list()->value(u"htbh"_s)).trimmed(), this);
}
