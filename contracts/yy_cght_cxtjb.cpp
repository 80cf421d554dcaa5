/*
 * Builds the query for domestic purchase contracts by filling a ContractQuerySetup with the header
 * and lines tables, the report view, the supplier column, the header boxes and the two grouped
 * layouts, then turning it into a definition with contractQueryDefinition. The constructor hands
 * that definition to QueryForm. Printing the current row passes the row's contract number and
 * currency to YY_CGHT::printContract.
 */
#include "contracts/yy_cght_cxtjb.h"

#include "contracts/contractquery.h"
#include "contracts/yy_cght.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"

using namespace Qt::StringLiterals;

namespace {

constexpr auto box = &contractHeaderField;

// One of the address's three boxes (city, town, street) on the address row; left and width in
// twips from the row's first box.
QueryForm::HeaderField addressPart(const QString &name, const QString &column, int left, int width)
{
    // The part sits on row 3, column 0, loses its own label and is moved right by left twips. For
    // example, the town starts 950 twips after the city, which is 50 twips past the city's
    // 900-wide box.
    QueryForm::HeaderField field = contractHeaderField(name, QString(), column, 3, 0);
    field.labelTwips = {};
    field.twips = QRect(field.twips.left() + left, field.twips.top(), width, field.twips.height());
    return field;
}

} // namespace

QueryForm::Definition YY_cgHt_CXtjb::definition()
{
    ContractQuerySetup setup;
    setup.caption = u"国内采购查询统计"_s;
    setup.headerTable = u"yy_gn_cght_h"_s;
    setup.linesTable = u"yy_gn_cght_b"_s;
    setup.view = u"yy_cght_rpt"_s;
    setup.partyColumn = u"csmc"_s;
    setup.partyCaption = u"国内厂商"_s;
    QueryForm::HeaderField city = addressPart(u"Text1(6)"_s, u"shi"_s, 0, 900);
    city.caption = u"厂商地址："_s;
    // Only the city shows the row's caption, so it takes back the label position that addressPart
    // cleared, read from an empty field on the same row and column.
    city.labelTwips = contractHeaderField({}, {}, {}, 3, 0).labelTwips;
    setup.headerFields = {
        box(u"Text1(0)"_s, u"合同编号："_s, u"htbh"_s, 0, 0),
        box(u"Combo1(0)"_s, u"外销合同："_s, u"wxht"_s, 0, 1),
        box(u"Combo1(1)"_s, u"厂商编号："_s, u"csbh"_s, 1, 0),
        box(u"Text1(1)"_s, u"厂商名称："_s, u"csmc"_s, 1, 1),
        box(u"Text1(3)"_s, u"电话号码："_s, u"phone"_s, 2, 0),
        box(u"Text1(4)"_s, u"传真号码："_s, u"fax"_s, 2, 1),
        city,
        addressPart(u"Text1(7)"_s, u"zheng"_s, 950, 900),
        addressPart(u"Text1(2)"_s, u"dizh"_s, 1900, 5600),
        box(u"Text1(5)"_s, u"E_Mail："_s, u"e_mail"_s, 4, 0),
        box(u"Text1(8)"_s, u"签订日期："_s, u"djrq"_s, 4, 1),
        box(u"Combo1(2)"_s, u"签约公司："_s, u"gsmc"_s, 5, 0),
        box(u"Combo1(3)"_s, u"签约部门："_s, u"bmmc"_s, 5, 1),
        box(u"Combo1(4)"_s, u"签 约 人："_s, u"qyr"_s, 6, 0),
        box(u"Text1(9)"_s, u"签约地点："_s, u"qydz"_s, 6, 1),
        box(u"Text1(10)"_s, u"厂商币制："_s, u"bizh"_s, 7, 0),
        box(u"Text1(11)"_s, u"汇    率："_s, u"hl"_s, 7, 1),
        box(u"Text1(22)"_s, u"有效期：自"_s, u"yxqsrq"_s, 8, 0),
        box(u"Text1(23)"_s, u"至："_s, u"yxjzrq"_s, 8, 1),
    };
    setup.groupingQuestion = u"是否按签约公司分组统计？否，则按国内厂家。"_s;
    setup.companyLayout = u"yy_GNcG_CxTJB_rpt"_s;
    setup.partyLayout = u"YY_GnCg_CXTJB_RPTB"_s;
    return contractQueryDefinition(setup);
}

YY_cgHt_CXtjb::YY_cgHt_CXtjb(QWidget *parent)
    : QueryForm(definition(), parent)
{
}

void YY_cgHt_CXtjb::printCurrentRow()
{
    // The number is trimmed because it is the report's key; the currency is passed as read.
    YY_CGHT::printContract(list()->database(), Sql::text(list()->value(u"htbh"_s)).trimmed(),
        Sql::text(list()->value(u"bizh"_s)), this);
}
