/*
 * Defines the export sales contract entry window. controls(), tabOrder() and formDefinition()
 * describe the header record on three tab pages, and document() describes the goods lines, the
 * product look-up, the choice lists and the customer and company picks for HeaderLinesForm. The
 * YY_WXHT overrides plug into that base: line edits recompute the amount and unit price, a found
 * customer pick loads that customer's quotation as the lines, and a renumbered or deleted contract
 * is checked against letters of credit. m_storedNumber is set when editing starts and cleared on
 * Add, so checkBeforeWrite can tell a renumbering from a new contract. Every print reads the
 * yy_wxht_rpt view through ShowReport, with the total in English words.
 */
#include "contracts/yy_wxht.h"

#include "contracts/contractform.h"
#include "contracts/letterofcreditlinks.h"
#include "frame/amountwords.h"
#include "platform/db/money.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/grid/linegrid.h"
#include "platform/report/ui/showreport.h"
#include "platform/ui/prompt.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// Frame names of the three tab pages: general, terms and supplement.
const QString s_general = u"Frame1"_s;
const QString s_terms = u"Frame3"_s;
const QString s_supplement = u"Frame4"_s;
// Indexes into the Combo1 and Text1 arrays; s_numberField is Text1(0), the contract number.
constexpr int s_customerCombo = 0;
constexpr int s_companyCombo = 1;
constexpr int s_numberField = 0;

using Control = RecordForm::Control;
using ContractForm::rowTop;

QList<Control> controls()
{
    QList<Control> list = ContractForm::listAndPages(
        { s_general, s_terms, s_supplement }, { u"合同概况"_s, u"合同条款"_s, u"附属条款"_s });
    // Numbers the Label1(n) captions; the two labels appended after addTerms continue from it.
    int label = 0;
    // The general page: the customer at the left, the company and the validity at the right.
    const QList<ContractForm::Box> left {
        { u"Text1(0)"_s, u"HTBH"_s, u"合同编号："_s },
        { u"Text1(1)"_s, u"gb"_s, u"客户国别："_s },
        { u"Text1(2)"_s, u"djrq"_s, u"签订日期："_s },
        { u"Combo1(0)"_s, u"khbh"_s, u"客户编号："_s },
        { u"Text1(3)"_s, u"khmc"_s, u"客户名称："_s },
        { u"Text1(4)"_s, u"phone"_s, u"电话号码："_s },
        { u"Text1(5)"_s, u"dizh"_s, u"客户地址："_s },
        { u"Text1(6)"_s, u"fax"_s, u"传真号码："_s },
    };
    const QList<ContractForm::Box> right {
        { u"Text1(7)"_s, u"E_mail"_s, u"E_Mail："_s },
        { u"Combo1(1)"_s, u"GSMC"_s, u"签约公司："_s },
        { u"Text1(8)"_s, u"BIZH"_s, u"客户币制："_s },
        { u"Combo1(2)"_s, u"BMMC"_s, u"签约部门："_s },
        { u"Combo1(3)"_s, u"QYR"_s, u"签 约 人："_s },
        { u"Text1(9)"_s, u"HL"_s, u"汇    率："_s },
        { u"Text1(10)"_s, u"QYDZ"_s, u"签约地点："_s },
        { u"Text1(11)"_s, u"yxqsrq"_s, u"有效期：自"_s },
        { u"Text1(12)"_s, u"yxjzrq"_s, u"至："_s },
    };
    // Signing date and validity from/to; both columns get the same list together with Text1(9),
    // the exchange-rate box.
    const QStringList dates { u"Text1(2)"_s, u"Text1(11)"_s, u"Text1(12)"_s };
    // Left column starts at 60 twips and is 3200 wide; the right column starts at 4500 and is 3400
    // wide.
    ContractForm::addColumn(list, label, s_general, left, 60, 3200, dates, u"Text1(9)"_s);
    ContractForm::addColumn(list, label, s_general, right, 4500, 3400, dates, u"Text1(9)"_s);
    const QList<ContractForm::Box> terms {
        { u"Text1(13)"_s, u"YSBZ"_s, u"验收标准："_s },
        { u"Text1(14)"_s, u"YDZ"_s, u"溢短装："_s },
        { u"Text1(15)"_s, u"YYQX"_s, u"提出异议期限："_s },
        { u"Text1(16)"_s, u"jgtk"_s, u"价格条款："_s },
        { u"Text1(17)"_s, u"WYJ"_s, u"违约金：按合约总价的"_s },
        { u"Text1(18)"_s, u"QTTK"_s, u"其它条款："_s },
        { u"Combo1(4)"_s, u"ZYGK"_s, u"装运港口："_s },
        { u"Combo1(5)"_s, u"MDGK"_s, u"目的港口："_s },
        { u"Text1(20)"_s, u"jSFS"_s, u"结算方式："_s },
        { u"Text1(21)"_s, u"bzyq"_s, u"包装要求："_s },
    };
    ContractForm::addTerms(list, label, s_terms, terms);
    // Row 5 comes after the terms boxes; the label is 60 twips lower than its 1100-high box.
    list.append(Control::label(u"Label1(%1)"_s.arg(label++), QRect(60, rowTop(5) + 60, 0, 0), u"唛头："_s)
                    .in(s_terms));
    list.append(Control::multiLineTextBox(u"Text1(19)"_s, QRect(1160, rowTop(5), 3300, 1100), u"MADOL"_s)
                    .in(s_terms));
    list.append(Control::label(
        u"Label1(%1)"_s.arg(label++), QRect(4500, rowTop(5) + 60, 0, 0), u"装运期限及交货地点："_s)
                    .in(s_terms));
    list.append(
        Control::multiLineTextBox(u"Text1(22)"_s, QRect(6300, rowTop(5), 2700, 1100), u"JHDZ"_s).in(s_terms));
    list.append(
        Control::multiLineTextBox(u"Text1(23)"_s, QRect(60, 60, 8950, 3250), u"fstk"_s).in(s_supplement));

    QList<QPoint> corners;
    // Ten command buttons, 700 twips apart from 120; the two proforma buttons continue at slots 10
    // and 11, that is at 7120 and 7820.
    for (int i = 0; i < 10; ++i)
        corners.append(QPoint(120 + i * 700, 60));
    list += ContractForm::buttonFrame(corners);
    // The two proforma invoices: one unit price (Cmdprint(0)), frame and picture price (Cmdprint(1)).
    list.append(
        ContractForm::button(u"Cmdprint(0)"_s, u"Frame2"_s, QPoint(120 + 10 * 700, 60), u"形式发票2"_s));
    list.append(
        ContractForm::button(u"Cmdprint(1)"_s, u"Frame2"_s, QPoint(120 + 11 * 700, 60), u"形式发票"_s));
    return list;
}

QStringList tabOrder()
{
    // Combo1(1), the company, comes after Text1(7), the e-mail, as in the right column. Text1(3)
    // to Text1(8) therefore run 3, 4, 5, 6, 7, Combo1(1), 8.
    QStringList order { u"Text1(0)"_s, u"Text1(1)"_s, u"Text1(2)"_s, u"Combo1(0)"_s };
    for (int i = 3; i <= 8; ++i) {
        order << u"Text1(%1)"_s.arg(i);
        if (i == 7)
            order << u"Combo1(1)"_s;
    }
    order << u"Combo1(2)"_s << u"Combo1(3)"_s;
    for (int i = 9; i <= 18; ++i)
        order << u"Text1(%1)"_s.arg(i);
    order << u"Combo1(4)"_s << u"Combo1(5)"_s << u"Text1(20)"_s << u"Text1(21)"_s << u"Text1(19)"_s
          << u"Text1(22)"_s << u"DTPicker3"_s;
    // The ten commands follow the date filter; the supplement box comes last.
    for (int i = 0; i < 10; ++i)
        order << RecordForm::commandName(RecordForm::Command(i));
    order << u"Text1(23)"_s;
    return order;
}

RecordForm::Definition formDefinition()
{
    RecordForm::Definition def;
    def.caption = u"外销合同录入窗口"_s;
    def.designSize = QSize(11880, 7005);
    def.placement = RecordForm::Placement::FullWidth;
    def.table = u"yy_gw_wxht_h"_s;
    def.recordSource = u"select * from yy_gw_wxht_h"_s;
    def.fieldArray = u"Text1"_s;
    // Only the contract number is checked, whatever the message says.
    def.requiredFields = { s_numberField };
    def.requiredMessage = u"所有名称不能为空"_s;
    def.controls = controls();
    def.gridColumns = { { u"htbh"_s, u"合同编号"_s, 1200 }, { u"khmc"_s, u"客户名称"_s, 1300 } };
    def.tabOrder = tabOrder();
    def.initialFocus = u"Text1(0)"_s;
    return def;
}

QList<LineGridColumn> lineColumns()
{
    using C = LineGridColumn;
    return {
        C::text(u"cpbh"_s, u"商品编号"_s, 1200).asCode(),
        C::text(u"cpmc"_s, u"商品名称"_s, 1800),
        C::text(u"gg"_s, u"规格"_s, 1500),
        C::text(u"yanse"_s, u"颜色"_s, 800).hide(),
        C::text(u"dw"_s, u"单位"_s, 600),
        C::number(u"sl"_s, u"数量"_s, 900),
        C::number(u"jkdj"_s, u"画框单价"_s, 1000),
        C::number(u"jmdj"_s, u"镜/画单价"_s, 1000),
        C::number(u"dj"_s, u"单价"_s, 900).hide(),
        C::text(u"jhrq"_s, u"交货日期"_s, 1000).hide(),
        C::text(u"khlh"_s, u"客户件号"_s, 1000).hide(),
        C::text(u"beizhu"_s, u"备注"_s, 1000).hide(),
        C::number(u"je"_s, u"金额"_s, 1200, u"#,##0.00"_s),
        C::text(u"htbh"_s, u"合同编号"_s).hide(),
        C::text(u"khbh"_s, u"客户编号"_s).hide(),
        C::text(u"gsmc"_s, u"公司名称"_s).hide(),
        C::text(u"cplb"_s, u"商品类别"_s).hide(),
        C::text(u"bacp"_s, u"H.S编码"_s).hide(),
        C::text(u"yw_cpmc"_s, u"英文名称"_s).hide(),
        C::number(u"zzs"_s, u"增值税"_s).hide(),
        C::number(u"zsl"_s, u"征税率"_s).hide(),
    };
}

HeaderLinesForm::Document document()
{
    HeaderLinesForm::Document doc;
    doc.keyColumn = u"htbh"_s;
    // Sheets, booking notes, dispatch orders, bills, verification forms and registers name the
    // contract by its number (its letters of credit follow in checkBeforeWrite).
    doc.references = { { u"yy_mxb_h"_s, u"htbh"_s }, { u"yy_mxb_b"_s, u"htbh"_s },
        { u"cy_dcd_djb_h"_s, u"htbh"_s }, { u"cy_dcd_djb_b"_s, u"htbh"_s }, { u"cy_pcd_rpt"_s, u"htbh"_s },
        { u"cy_hytd_djb_b"_s, u"htbh"_s }, { u"cy_hxd_gshs"_s, u"htbh"_s }, { u"cy_hxd_gsly"_s, u"htbh"_s },
        { u"yy_ssdj_h"_s, u"htbh"_s }, { u"yy_ssdj_b"_s, u"htbh"_s } };
    doc.numberField = s_numberField;
    // New numbers carry the prefix X and are checked against htbh in the header table. The two
    // messages below report a number another user took meanwhile and one that already exists.
    doc.numbering = DocumentNumbering { u"X"_s, u"yy_gw_wxht_h"_s, u"htbh"_s, {} };
    doc.addDates = { { 2, 0 }, { 11, 0 }, { 12, 90 } };
    doc.dateFields = { 2, 11, 12 };
    doc.renumberedMessage = u"合同编号 %1 已被他人使用，本合同已保存为 %2。"_s;
    doc.takenMessage = u"合同编号 %1 已经存在，请换一个编号。"_s;
    doc.dateFilter = u"DTPicker3"_s;
    doc.dateColumn = u"djrq"_s;
    // The proforma prints are enabled only while browsing.
    doc.browsingOnly = { u"Cmdprint(0)"_s, u"Cmdprint(1)"_s };

    HeaderLinesForm::Lines &lines = doc.lines;
    lines.twips = QRect(2625, 3850, 9195, 2400);
    lines.table = u"yy_gw_wxht_b"_s;
    lines.linkColumn = u"htbh"_s;
    lines.columns = lineColumns();
    // A new line takes the contract number, company and customer from the header boxes.
    lines.newLineFields = { { YY_WXHT::Htbh, u"Text1(0)"_s }, { YY_WXHT::Gsmc, u"Combo1(1)"_s },
        { YY_WXHT::Khbh, u"Combo1(0)"_s } };
    // These numeric columns start at zero, so the amount and unit-price sums never meet an empty
    // cell.
    lines.newLineZeros = { YY_WXHT::Jkdj, YY_WXHT::Je, YY_WXHT::Sl, YY_WXHT::Jmdj, YY_WXHT::Dj };
    lines.lineCountColumn = u"sxh"_s;

    HeaderLinesForm::LookUp &lookUp = doc.lookUp;
    lookUp.grid = u"TDBGrid2"_s;
    lookUp.twips = QRect(2625, 1450, 9195, 2350);
    using C = LineGridColumn;
    lookUp.columns = { C::text(u"cpbh"_s, u"商品编号"_s, 1200), C::text(u"cpmc"_s, u"商品名称"_s, 1800),
        C::text(u"cpgg"_s, u"规格"_s, 1500), C::text(u"yanse"_s, u"颜色"_s).hide(),
        C::text(u"dw"_s, u"单位"_s, 600), C::number(u"jkdj"_s, u"画框单价"_s, 1000),
        C::number(u"jmdj"_s, u"镜/画单价"_s, 1000), C::number(u"gys_dj"_s, u"采购价"_s).hide(),
        C::text(u"bacp"_s, u"H.S.编码"_s).hide(), C::text(u"cplb"_s, u"商品类别"_s).hide(),
        C::text(u"yw_cpmc"_s, u"英文名称"_s).hide(), C::text(QString(), QString()).hide(),
        C::number(u"zzs"_s, u"增值税"_s).hide(), C::number(u"zsl"_s, u"征税率"_s).hide() };
    // Each look-up column is copied into the current line. The purchase price gys_dj fills the
    // hidden Dj column.
    lookUp.copies = { { u"cpbh"_s, YY_WXHT::Cpbh }, { u"cpmc"_s, YY_WXHT::Cpmc }, { u"cpgg"_s, YY_WXHT::Gg },
        { u"yanse"_s, YY_WXHT::Yanse }, { u"bacp"_s, YY_WXHT::Bacp }, { u"dw"_s, YY_WXHT::Dw },
        { u"jkdj"_s, YY_WXHT::Jkdj }, { u"jmdj"_s, YY_WXHT::Jmdj }, { u"gys_dj"_s, YY_WXHT::Dj },
        { u"cplb"_s, YY_WXHT::Cplb }, { u"zzs"_s, YY_WXHT::Zzs }, { u"yw_cpmc"_s, YY_WXHT::YwCpmc },
        { u"zsl"_s, YY_WXHT::Zsl } };
    lookUp.fieldCopies = { { YY_WXHT::Htbh, u"Text1(0)"_s }, { YY_WXHT::Gsmc, u"Combo1(1)"_s },
        { YY_WXHT::Khbh, u"Combo1(0)"_s } };

    // Each statement fills the combos at the listed indexes; the port names fill both the loading
    // port and the destination port.
    doc.choiceLists = {
        { u"select distinct bmmc from sys_bmsz where bmmc is not null order by bmmc"_s, { 2 } },
        { u"select distinct khbh from yy_gwkh_zl where khbh is not null order by khbh"_s, { 0 } },
        { u"select distinct name from sys_gzry where name is not null order by name"_s, { 3 } },
        { u"select distinct gsmc from sys_gsmc where gsmc is not null order by gsmc"_s, { 1 } },
        { u"select distinct gkmc from sys_gksz where gkmc is not null order by gkmc"_s, { 4, 5 } },
    };
    HeaderLinesForm::Pick customer;
    customer.combo = s_customerCombo;
    // Coalesce makes missing values copy as empty text or 0. A customer without a name is not in
    // the result, so the pick reports it as not found.
    customer.statement
        = u"select coalesce(bizh, '') as bizh, coalesce(zwdz, '') as zwdz, coalesce(fax, '') as fax, "
          "coalesce(phone, '') as phone, coalesce(dzyx, '') as dzyx, coalesce(zffs, '') as zffs, "
          "coalesce(hl, 0) as hl, coalesce(khmc, '') as khmc, coalesce(gb, '') as gb "
          "from yy_gwkh_zl where khmc is not null"_s;
    customer.key = u"khbh"_s;
    customer.notFoundMessage = u"客户编号 %1 不存在（或没有客户名称），请从列表中选择。"_s;
    // Result column to header field; note zwdz goes to dizh, dzyx to e_mail and zffs to jsfs.
    customer.copies = { { u"khmc"_s, u"khmc"_s }, { u"zwdz"_s, u"dizh"_s }, { u"phone"_s, u"phone"_s },
        { u"fax"_s, u"fax"_s }, { u"gb"_s, u"gb"_s }, { u"dzyx"_s, u"e_mail"_s }, { u"bizh"_s, u"bizh"_s },
        { u"hl"_s, u"hl"_s }, { u"zffs"_s, u"jsfs"_s } };
    // The company's details are copied into the contract as a snapshot.
    const HeaderLinesForm::Pick company = ContractForm::companyPick(s_companyCombo,
        { u"gsmc"_s, u"e_gsmc"_s, u"gsdz"_s, u"e_gsdz"_s, u"gs_phone"_s, u"gs_email"_s, u"gs_fax"_s,
            u"fpzt"_s, u"logo"_s, u"bgbm"_s, u"sjzch"_s, u"bank_en"_s, u"bank_code"_s, u"bank_name"_s,
            u"swdjh"_s });
    doc.picks = { customer, company };
    return doc;
}

} // namespace

YY_WXHT::YY_WXHT(QWidget *parent)
    : HeaderLinesForm(formDefinition(), document(), parent)
{
    // A missing control or one that is not a button is skipped. The index picks the layout in
    // printProforma.
    for (int index : { 0, 1 }) {
        if (auto *button = qobject_cast<QAbstractButton *>(control(u"Cmdprint(%1)"_s.arg(index))))
            connect(button, &QAbstractButton::clicked, this, [this, index] { printProforma(index); });
    }
}

QString YY_WXHT::totalInWords(const Database &db, const QString &number, const QString &currency)
{
    // SUM over no rows gives NULL, so a contract with no lines in the view yields an empty
    // caption.
    const QVariant total = Sql::scalar(
        db, u"select sum(coalesce(je, 0)) as zjje from yy_wxht_rpt where htbh = ?"_s, { number });
    if (total.isNull())
        return QString();
    // With 'g' and 15 digits, totals below 1e15 print without an exponent: 1234.5 gives "1234.5".
    QString figure = QString::number(total.toDouble(), 'g', 15);
    // For example, " USD " and 1234.5 give "USD " followed by the words for "1234.5".
    return currency.trimmed() + u" "_s + AmountInEnglishWords(figure);
}

void YY_WXHT::printSalesConfirmation(const Database &db, const QString &number, QWidget *parent)
{
    // The currency and logo come from the saved header, not from the boxes on screen.
    const QString currency
        = Sql::text(Sql::scalar(db, u"select bizh from yy_gw_wxht_h where htbh = ?"_s, { number }));
    const QString logo
        = Sql::text(Sql::scalar(db, u"select logo from yy_gw_wxht_h where htbh = ?"_s, { number })).trimmed();
    ShowReport({ .layout = u"YY_wxHt_Rpt"_s,
        .labels = { { u"L_ZjjE"_s, totalInWords(db, number, currency) }, { u"Image1"_s, logo } },
        .statement = u"select * from yy_wxht_rpt where htbh = ?"_s,
        .parameters = { number },
        .database = db,
        .parent = parent });
}

void YY_WXHT::printProforma(int index)
{
    const QString contract = number();
    // An empty number means no current contract.
    if (contract.isEmpty()) {
        Prompt::message(u"没有当前记录，不能打印！"_s, 16, Prompt::defaultTitle());
        return;
    }
    const Database db = recordset()->database();
    // Index 1 prints the frame-and-picture proforma and index 0 the single-price one. The currency
    // and supplement text come from the boxes, while the logo comes from the current record.
    ShowReport({ .layout = index == 1 ? u"YY_Xsfp_Rpt"_s : u"yy_XsFp_dJRPT"_s,
        .labels = { { u"L_ZjjE"_s, totalInWords(db, contract, boxText(u"Text1(8)"_s)) },
            { u"L_FSTK"_s, boxText(u"Text1(23)"_s) },
            { u"Image1"_s, recordset()->value(u"logo"_s).toString().trimmed() } },
        .statement = u"select * from yy_wxht_rpt where htbh = ?"_s,
        .parameters = { contract },
        .database = db,
        .parent = this });
}

QString YY_WXHT::priceQuery()
{
    // The left join keeps products that have no price row, with prices 0. Callers append their own
    // where clause, so the text ends in a space.
    return u"select h.cpbh, coalesce(h.zzs, 0) as zzs, coalesce(h.zsl, 0) as zsl, coalesce(h.cplb, '') as "
           u"cplb, "
           "coalesce(h.cpmc, '') as cpmc, coalesce(h.dw, '') as dw, coalesce(h.yw_cpmc, '') as yw_cpmc, "
           "coalesce(h.yanse, '') as yanse, coalesce(b.gg, '') as cpgg, coalesce(h.bacp, '') as bacp, "
           "coalesce(b.gys_dj, 0) as gys_dj, coalesce(b.gys_dizhi, '') as gys_dizhi, coalesce(b.jmdj, 0) as "
           "jmdj, "
           "coalesce(b.jkdj, 0) as jkdj, b.khbh "
           "from yy_bzdj h left join yy_bzdj_b b on h.cpbh = b.cpbh "_s;
}

void YY_WXHT::stateApplied(State state)
{
    // The base runs first; entering Editing then records the saved number, which checkBeforeWrite
    // compares against.
    HeaderLinesForm::stateApplied(state);
    if (state == State::Editing)
        m_storedNumber = Sql::text(recordset()->value(u"htbh"_s)).trimmed();
}

void YY_WXHT::newRecordAdded()
{
    m_storedNumber.clear(); // Add applies Editing while the previous contract is still current
    HeaderLinesForm::newRecordAdded();
}

bool YY_WXHT::checkBeforeWrite(const QString &number, QString *error)
{
    // With no stored number (a new contract) or an unchanged number there are no letter-of-credit
    // links to move. Otherwise renumbering runs only once the lock is held; either failure fills
    // error and stops the write.
    if (m_storedNumber.isEmpty() || m_storedNumber == number)
        return true;
    const Database db = recordset()->database();
    return LetterOfCreditLinks::lock(db, error)
        && LetterOfCreditLinks::renumberContract(db, m_storedNumber, number, error);
}

QString YY_WXHT::coveredRefusal(const QString &number, QString *error) const
{
    const QStringList letters = LetterOfCreditLinks::lettersCovering(recordset()->database(), number, {}, error);
    // An empty list means no refusal. Otherwise the letters are joined, for example "L1, L2".
    if (letters.isEmpty())
        return {};
    return u"合同 %1 已在信用证 %2 上，不能删除！请先从信用证中去掉此合同。"_s.arg(number, letters.join(u", "_s));
}

bool YY_WXHT::mayDeleteRecord(QString *refusal)
{
    const QString number = Sql::text(recordset()->value(u"htbh"_s)).trimmed();
    QString error;
    *refusal = coveredRefusal(number, &error);
    // A failed look-up refuses the delete too, with its error in place of the refusal.
    if (!error.isEmpty())
        *refusal = error;
    return refusal->isEmpty();
}

bool YY_WXHT::checkBeforeRemove(const QString &number, QString *error)
{
    // Under the letter-of-credit lock, so that no letter takes the contract while it goes.
    if (!LetterOfCreditLinks::lock(recordset()->database(), error))
        return false;
    const QString refusal = coveredRefusal(number.trimmed(), error);
    // A look-up error stops the removal. Otherwise the refusal, if any, becomes the error.
    if (!error->isEmpty())
        return false;
    *error = refusal;
    return refusal.isEmpty();
}

bool YY_WXHT::recomputeAmount()
{
    LineGrid *grid = lines();
    // A line without a unit price keeps the amount typed.
    if (grid->number(Jkdj) + grid->number(Jmdj) == 0)
        return true;
    // For example, Jkdj 2.5, Jmdj 1.25 and Sl 10 give 37.5. False means the grid refused the
    // value.
    const double amount = (grid->number(Jkdj) + grid->number(Jmdj)) * grid->number(Sl);
    return grid->setValue(Je, Money::roundToCents(amount));
}

bool YY_WXHT::beforeLineUpdate(int column, QString *message)
{
    Q_UNUSED(message);
    LineGrid *grid = lines();
    // A refused value has been shown by the grid; the typed cell stays open.
    if ((column == Sl || column == Jkdj || column == Jmdj || column == Je) && !recomputeAmount())
        return false;
    // Dj always holds the sum of the two prices, for example 2.5 + 1.25 = 3.75, even when Dj
    // itself was typed.
    if (column == Jkdj || column == Jmdj || column == Dj)
        return grid->setValue(Dj, grid->number(Jkdj) + grid->number(Jmdj));
    return true;
}

void YY_WXHT::lineTextChanged(int column, const QString &text)
{
    const Database db = recordset()->database();
    if (column == Cpbh) {
        // Typing a code searches for product codes containing the text, with the dialect's pattern
        // syntax.
        showLookUp(
            priceQuery() + u"where "_s + db.dialect().containsCondition(u"h.cpbh"_s) + u" order by h.cpbh"_s,
            { SqlDialect::containsPattern(text) });
        return;
    }
    // A spec is searched only on a line that has a code. It must also belong to the contract in
    // Text1(0); otherwise the operator is asked to double-click the row first.
    if (column == Gg && !lines()->text(Cpbh).trimmed().isEmpty()) {
        if (lines()->text(Htbh).trimmed() != fieldText(0)) {
            Prompt::message(u"请双击此行表格，再录入数据！"_s, 32, Prompt::defaultTitle());
            return;
        }
        // Lists that product's specs quoted to the selected customer and containing the typed
        // text.
        showLookUp(priceQuery() + u"where h.cpbh = ? and "_s + db.dialect().containsCondition(u"b.gg"_s)
                + u" and b.khbh = ? order by b.gg"_s,
            { lines()->text(Cpbh), SqlDialect::containsPattern(text),
                combo(s_customerCombo)->currentText() });
        return;
    }
    // Other columns only show the look-up again, if there is one.
    if (lookUp())
        lookUp()->show();
}

void YY_WXHT::lookUpCopied()
{
    // The copied prices decide the amount at once, not only when a quantity is next typed.
    recomputeAmount();
}

void YY_WXHT::picked(int combo, bool found)
{
    // The quotation loads only for a customer the pick found.
    if (combo == s_customerCombo && found)
        loadCustomerQuotation();
}

bool YY_WXHT::loadCustomerQuotation()
{
    const QString customer = combo(s_customerCombo)->currentText();
    QSqlQuery query(recordset()->database().sql());
    QString error;
    // The condition on b.khbh drops products without a price row for this customer; row_id keeps
    // the quotation's order.
    if (!Sql::exec(query, priceQuery() + u"where b.khbh = ? order by b.row_id"_s, { customer }, &error)) {
        Prompt::message(error, 0, Prompt::applicationTitle());
        return false;
    }
    // Read and written match by position: cpgg goes to gg and gys_dj to dj.
    const QStringList read { u"cplb"_s, u"cpmc"_s, u"bacp"_s, u"cpgg"_s, u"yanse"_s, u"cpbh"_s, u"jkdj"_s,
        u"jmdj"_s, u"gys_dj"_s, u"dw"_s };
    QList<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        for (const QString &column : read)
            row.append(query.value(column));
        rows.append(row);
    }
    // Errors met while stepping through the rows are reported here rather than ignored.
    if (!Sql::readToEnd(query, &error)) {
        Prompt::message(error, 0, Prompt::applicationTitle());
        return false;
    }
    // With no quotation the old lines stay, because clearLines comes after this check.
    if (rows.isEmpty()) {
        Prompt::message(u"没有该客户的报价。"_s, 64, Prompt::defaultTitle());
        return false;
    }
    // The quotation replaces the lines in memory; OK stores them with the contract, Cancel drops them.
    if (!clearLines())
        return false;
    Recordset *set = lineRecordset();
    const QStringList written { u"cplb"_s, u"cpmc"_s, u"bacp"_s, u"gg"_s, u"yanse"_s, u"cpbh"_s, u"jkdj"_s,
        u"jmdj"_s, u"dj"_s, u"dw"_s };
    const QString contract = number();
    for (int i = 0; i < rows.size(); ++i) {
        // Lines are numbered in xc from 1 with quantity 0; the first failed step stops the loop
        // and reports the recordset's error.
        bool ok = set->addNew() && set->setValue(u"htbh"_s, contract) && set->setValue(u"xc"_s, i + 1)
            && set->setValue(u"sl"_s, 0);
        for (int c = 0; ok && c < written.size(); ++c)
            ok = set->setValue(written.at(c), rows.at(i).at(c));
        if (!ok) {
            Prompt::message(set->lastError(), 0, Prompt::applicationTitle());
            return false;
        }
    }
    // Returns to the first new line.
    set->moveFirst();
    return true;
}
