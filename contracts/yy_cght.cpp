/*
 * The domestic purchase contract window, a header-and-lines form on yy_gn_cght_h with its lines in
 * yy_gn_cght_b. controls and tabOrder lay out the general and terms pages and the button frame.
 * formDefinition and document give HeaderLinesForm the record source, the numbering, the dates,
 * the line columns, the product look-up, the choice lists, and the supplier and company picks.
 * While a line is edited, beforeLineUpdate checks the delivery date and keeps the amount at
 * quantity times price in cents, and lineTextChanged lists matching products as a code is typed.
 * print and printContract show the contract layout with its total in figures and Chinese capitals.
 */
#include "contracts/yy_cght.h"

#include "contracts/contractform.h"
#include "frame/amountwords.h"
#include "platform/db/money.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/grid/linegrid.h"
#include "platform/report/ui/showreport.h"
#include "platform/ui/prompt.h"

#include <QAbstractButton>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

const QString s_general = u"Frame1"_s;
const QString s_terms = u"Frame3"_s;
const QString s_dateFormat = u"yyyy.MM.dd"_s;
const QString s_print = u"Cmdprint"_s;
// The box bound to BIZH, whose shown text gives the currency of the printed total.
const QString s_currencyBox = u"Text1(10)"_s;
constexpr int s_supplierCombo = 1;
constexpr int s_companyCombo = 2;
// Field 0 of the Text1 array is Text1(0), the box bound to HTBH, which holds the contract number.
constexpr int s_numberField = 0;

using Control = RecordForm::Control;
using ContractForm::rowTop;

QList<Control> controls()
{
    QList<Control> list
        = ContractForm::listAndPages({ s_general, s_terms }, { u"合同概况"_s, u"合同条款"_s });
    // One counter runs through every caption on both pages, so the Label1 indices never repeat.
    int label = 0;
    // The general page: the supplier at the left, the company and the validity at the right.
    const QList<ContractForm::Box> left {
        { u"Text1(0)"_s, u"HTBH"_s, u"合同编号："_s },
        { u"Combo1(0)"_s, u"wxht"_s, u"外销合同："_s },
        { u"Text1(8)"_s, u"djrq"_s, u"签订日期："_s },
        { u"Combo1(1)"_s, u"csbh"_s, u"厂商编号："_s },
        { u"Text1(1)"_s, u"csmc"_s, u"厂商名称："_s },
        { u"Text1(3)"_s, u"phone"_s, u"电话号码："_s },
        { u"Text1(4)"_s, u"fax"_s, u"传真号码："_s },
        { u"Text1(5)"_s, u"E_mail"_s, u"E_Mail："_s },
    };
    const QList<ContractForm::Box> right {
        { u"Combo1(2)"_s, u"GSMC"_s, u"签约公司："_s },
        { u"Text1(10)"_s, u"BIZH"_s, u"厂商币制："_s },
        { u"Combo1(3)"_s, u"BMMC"_s, u"签约部门："_s },
        { u"Combo1(4)"_s, u"QYR"_s, u"签 约 人："_s },
        { u"Text1(11)"_s, u"HL"_s, u"汇    率："_s },
        { u"Text1(9)"_s, u"QYDZ"_s, u"签约地点："_s },
        { u"Text1(22)"_s, u"yxqsrq"_s, u"有效期：自"_s },
        { u"Text1(23)"_s, u"yxjzrq"_s, u"至："_s },
    };
    // Both columns get the same date list and number box, since each column formats only the names
    // it holds.
    const QStringList dates { u"Text1(8)"_s, u"Text1(22)"_s, u"Text1(23)"_s };
    // The left column stands at 60 and is 3200 wide; the right column stands at 4500 and is 3400
    // wide. Each column fills rows 0 to 7, which leaves row 8 (top 90 + 8 * 360 = 2970) for the
    // address.
    ContractForm::addColumn(list, label, s_general, left, 60, 3200, dates, u"Text1(11)"_s);
    ContractForm::addColumn(list, label, s_general, right, 4500, 3400, dates, u"Text1(11)"_s);
    // The supplier's address: city, town and street in one row under the list of boxes.
    list.append(Control::label(u"Label1(%1)"_s.arg(label++), QRect(60, rowTop(8) + 60, 0, 0), u"厂商地址："_s)
                    .in(s_general));
    // The city, town and street boxes share row 8. They span 1160 to 2460, 2520 to 3820 and 3880
    // to 8980.
    list.append(Control::textBox(u"Text1(6)"_s, QRect(1160, rowTop(8), 1300, 340), u"shi"_s).in(s_general));
    list.append(Control::textBox(u"Text1(7)"_s, QRect(2520, rowTop(8), 1300, 340), u"zheng"_s).in(s_general));
    list.append(Control::textBox(u"Text1(2)"_s, QRect(3880, rowTop(8), 5100, 340), u"dizh"_s).in(s_general));

    // The order matters to addTerms: YDZ, YYQX and WYJ stand second, third and fifth, beside its
    // %, 月 and %计算 labels.
    const QList<ContractForm::Box> terms {
        { u"Text1(16)"_s, u"YSBZ"_s, u"验收标准："_s },
        { u"Text1(15)"_s, u"YDZ"_s, u"溢短装："_s },
        { u"Text1(19)"_s, u"YYQX"_s, u"提出异议期限："_s },
        { u"Text1(12)"_s, u"jgtk"_s, u"价格条款："_s },
        { u"Text1(20)"_s, u"WYJ"_s, u"违约金：按合约总价的"_s },
        { u"Text1(13)"_s, u"QTTK"_s, u"其它条款："_s },
        { u"Combo1(5)"_s, u"ZYGK"_s, u"装运港口："_s },
        { u"Combo1(6)"_s, u"MDGK"_s, u"目的港口："_s },
        { u"Text1(17)"_s, u"jSFS"_s, u"结算方式："_s },
        { u"Text1(18)"_s, u"bzyq"_s, u"包装要求："_s },
    };
    ContractForm::addTerms(list, label, s_terms, terms);
    // The two multi-line boxes start at row 5, just under the five rows of terms, and are 1100
    // twips high.
    list.append(Control::label(u"Label1(%1)"_s.arg(label++), QRect(60, rowTop(5) + 60, 0, 0), u"唛头："_s)
                    .in(s_terms));
    list.append(Control::multiLineTextBox(u"Text1(14)"_s, QRect(1160, rowTop(5), 3300, 1100), u"MADOL"_s)
                    .in(s_terms));
    list.append(
        Control::label(u"Label1(%1)"_s.arg(label++), QRect(4500, rowTop(5) + 60, 0, 0), u"交货时间地点："_s)
            .in(s_terms));
    list.append(
        Control::multiLineTextBox(u"Text1(21)"_s, QRect(6300, rowTop(5), 2700, 1100), u"JHDZ"_s).in(s_terms));

    // The buttons: navigation, 打印, then the record commands.
    QList<QPoint> corners;
    // Eleven slots 700 twips apart start at 120. Slot 4 (x = 2920) is skipped for the ten standard
    // buttons and given to 打印 below.
    for (int i = 0; i < 11; ++i) {
        if (i != 4)
            corners.append(QPoint(120 + i * 700, 60));
    }
    list += ContractForm::buttonFrame(corners);
    list.append(ContractForm::button(s_print, u"Frame2"_s, QPoint(120 + 4 * 700, 60), u"打印"_s));
    return list;
}

QStringList tabOrder()
{
    // Tab runs through the general boxes first, then the record and navigation commands, then 打印,
    // Add, the date filter, the validity dates and the terms boxes.
    QStringList order { u"Text1(0)"_s, u"Combo1(0)"_s, u"Text1(8)"_s, u"Combo1(1)"_s, u"Text1(1)"_s,
        u"Text1(3)"_s, u"Text1(6)"_s, u"Text1(7)"_s, u"Text1(2)"_s, u"Text1(4)"_s, u"Text1(5)"_s,
        u"Combo1(2)"_s, u"Text1(10)"_s, u"Combo1(3)"_s, u"Combo1(4)"_s, u"Text1(11)"_s, u"Text1(9)"_s };
    using C = RecordForm::Command;
    for (const C command :
        { C::Return, C::Cancel, C::Edit, C::Delete, C::Ok, C::First, C::Previous, C::Next, C::Last })
        order << RecordForm::commandName(command);
    order << s_print << RecordForm::commandName(C::Add) << u"DTPicker3"_s << u"Text1(22)"_s << u"Text1(23)"_s
          << u"Combo1(5)"_s << u"Text1(12)"_s << u"Combo1(6)"_s;
    // Adds the terms boxes Text1(13) to Text1(21) in index order.
    for (int i = 13; i <= 21; ++i)
        order << u"Text1(%1)"_s.arg(i);
    return order;
}

RecordForm::Definition formDefinition()
{
    RecordForm::Definition def;
    def.caption = u"国内采购合同（订单）"_s;
    def.designSize = QSize(11880, 7005);
    def.placement = RecordForm::Placement::FullWidth;
    def.table = u"yy_gn_cght_h"_s;
    // Contracts are listed by signing date, then supplier name.
    def.recordSource = u"select * from yy_gn_cght_h order by djrq, csmc"_s;
    def.fieldArray = u"Text1"_s;
    // Text1(0), the contract number, must be filled before a save, or requiredMessage is shown.
    def.requiredFields = { s_numberField };
    def.requiredMessage = u"合同号不能为空"_s;
    def.controls = controls();
    def.gridColumns = { { u"htbh"_s, u"合同编号"_s, 1200 }, { u"csmc"_s, u"厂商名称"_s, 1300 } };
    def.tabOrder = tabOrder();
    def.initialFocus = u"Text1(0)"_s;
    return def;
}

QList<LineGridColumn> lineColumns()
{
    using C = LineGridColumn;
    return {
        C::text(u"cpbh"_s, u"商品编号"_s, 1100).asCode(),
        C::text(u"cpmc"_s, u"商品名称"_s, 1500),
        C::text(u"gg"_s, u"规格"_s, 1100),
        C::text(u"yanse"_s, u"颜色"_s, 600),
        C::text(u"dw"_s, u"单位"_s, 500),
        C::number(u"dj"_s, u"单价"_s, 800),
        C::number(u"sl"_s, u"数量"_s, 800),
        C::text(u"jhrq"_s, u"交货日期"_s, 1000),
        C::number(u"je"_s, u"金额"_s, 1000),
        C::text(u"beizhu"_s, u"备注"_s, 900),
        C::text(u"cslh"_s, u"厂家件号"_s, 900),
        C::text(u"htbh"_s, u"合同编号"_s).hide(),
        C::text(u"csbh"_s, u"厂家编号"_s).hide(),
        C::text(u"gsmc"_s, u"公司名称"_s).hide(),
        C::text(u"cplb"_s, u"商品类别"_s).hide(),
        C::text(u"yw_cpmc"_s, u"英文名称"_s).hide(),
        C::number(u"zzs"_s, u"增值税"_s).hide(),
        C::number(u"zsl"_s, u"征税率"_s).hide(),
    };
}

HeaderLinesForm::Document document()
{
    HeaderLinesForm::Document doc;
    doc.keyColumn = u"htbh"_s;
    doc.numberField = s_numberField;
    doc.numbering = DocumentNumbering { u"C"_s, u"yy_gn_cght_h"_s, u"htbh"_s, {} };
    doc.addDates = { { 8, 0 }, { 22, 0 }, { 23, 30 } };
    // The Text1 boxes 8, 22 and 23, which hold the signing date and the two validity dates.
    doc.dateFields = { 8, 22, 23 };
    doc.renumberedMessage = u"合同编号 %1 已被他人使用，本合同已保存为 %2。"_s;
    doc.takenMessage = u"合同编号 %1 已经存在，请换一个编号。"_s;
    doc.dateFilter = u"DTPicker3"_s;
    doc.dateColumn = u"djrq"_s;
    doc.browsingOnly = { s_print };

    HeaderLinesForm::Lines &lines = doc.lines;
    lines.twips = QRect(2625, 3850, 9195, 2400);
    lines.table = u"yy_gn_cght_b"_s;
    lines.linkColumn = u"htbh"_s;
    lines.columns = lineColumns();
    // A new line takes its contract number, supplier code and company from the header boxes. Its
    // quantity, amount and price start at zero, and its wanch starts as 未完成, the state the
    // export-contract choice list looks for.
    lines.newLineFields = { { YY_CGHT::Htbh, u"Text1(0)"_s }, { YY_CGHT::Csbh, u"Combo1(1)"_s },
        { YY_CGHT::Gsmc, u"Combo1(2)"_s } };
    lines.newLineZeros = { YY_CGHT::Sl, YY_CGHT::Je, YY_CGHT::Dj };
    lines.newLineValues = { { u"wanch"_s, u"未完成"_s } };

    HeaderLinesForm::LookUp &lookUp = doc.lookUp;
    lookUp.grid = u"TDBGrid2"_s;
    lookUp.twips = QRect(2625, 1450, 9195, 2350);
    using C = LineGridColumn;
    // The hidden look-up columns are still read, so their values can be copied into the line.
    lookUp.columns = { C::text(u"cpbh"_s, u"商品编号"_s, 1200), C::text(u"cpmc"_s, u"商品名称"_s, 1800),
        C::text(u"cpgg"_s, u"规格"_s, 1500), C::text(u"yanse"_s, u"颜色"_s, 800),
        C::text(u"dw"_s, u"单位"_s, 600), C::number(u"gys_dj"_s, u"单价"_s, 1000),
        C::text(u"gys_lh"_s, u"厂家件号"_s, 1200), C::text(u"cplb"_s, u"商品类别"_s).hide(),
        C::text(u"yw_cpmc"_s, u"英文名称"_s).hide(), C::number(u"zzs"_s, u"增值税"_s).hide(),
        C::number(u"zsl"_s, u"征税率"_s).hide() };
    // Each look-up column is copied into a line column by index. For example, the supplier price
    // gys_dj becomes the unit price Dj.
    lookUp.copies = { { u"cpbh"_s, YY_CGHT::Cpbh }, { u"cpmc"_s, YY_CGHT::Cpmc }, { u"cpgg"_s, YY_CGHT::Gg },
        { u"yanse"_s, YY_CGHT::Yanse }, { u"dw"_s, YY_CGHT::Dw }, { u"gys_dj"_s, YY_CGHT::Dj },
        { u"gys_lh"_s, YY_CGHT::Cslh }, { u"cplb"_s, YY_CGHT::Cplb }, { u"yw_cpmc"_s, YY_CGHT::YwCpmc },
        { u"zzs"_s, YY_CGHT::Zzs }, { u"zsl"_s, YY_CGHT::Zsl } };

    // Each statement fills the Combo1 boxes whose indices follow it, so the port list fills both
    // Combo1(5) and Combo1(6).
    doc.choiceLists = {
        { u"select distinct bmmc from sys_bmsz where bmmc is not null order by bmmc"_s, { 3 } },
        { u"select distinct gfbh from yy_gyszl where gfbh is not null order by gfbh"_s, { 1 } },
        { u"select distinct name from sys_gzry where name is not null order by name"_s, { 4 } },
        { u"select distinct gsmc from sys_gsmc where gsmc is not null order by gsmc"_s, { 2 } },
        { u"select distinct gkmc from sys_gksz where gkmc is not null order by gkmc"_s, { 5, 6 } },
        // The export contracts that still have an unfinished line.
        { u"select distinct htbh from yy_gw_wxht_b where htbh is not null "
          "and (wanch is null or wanch = '未完成') order by htbh"_s,
            { 0 } },
    };
    HeaderLinesForm::Pick supplier;
    supplier.combo = s_supplierCombo;
    // A supplier is read by its gfbh, and only if it has a Chinese name. coalesce turns NULL text
    // into '' and a NULL rate into 0.
    supplier.statement
        = u"select coalesce(tysh, '') as tysh, coalesce(khh, '') as khh, coalesce(yhzh, '') as yhzh, "
          "coalesce(bizh, '') as bizh, coalesce(zwdz, '') as zwdz, coalesce(fax, '') as fax, "
          "coalesce(phone, '') as phone, coalesce(dzyx, '') as dzyx, coalesce(zffs, '') as zffs, "
          "coalesce(hl, 0) as hl, coalesce(zwmc, '') as zwmc, coalesce(shi, '') as shi, "
          "coalesce(zheng, '') as zheng from yy_gyszl where zwmc is not null"_s;
    supplier.key = u"gfbh"_s;
    supplier.notFoundMessage = u"供方编号 %1 不存在（或没有中文名称），请从列表中选择。"_s;
    // The supplier's columns go into header columns by name pairs. For example, zwmc fills csmc,
    // dzyx fills e_mail and zffs fills jsfs.
    supplier.copies = { { u"zwmc"_s, u"csmc"_s }, { u"zwdz"_s, u"dizh"_s }, { u"phone"_s, u"phone"_s },
        { u"fax"_s, u"fax"_s }, { u"dzyx"_s, u"e_mail"_s }, { u"shi"_s, u"shi"_s },
        { u"zheng"_s, u"zheng"_s }, { u"bizh"_s, u"bizh"_s }, { u"hl"_s, u"hl"_s }, { u"zffs"_s, u"jsfs"_s },
        { u"khh"_s, u"cs_bank"_s }, { u"yhzh"_s, u"cs_bcode"_s }, { u"tysh"_s, u"cs_swdjh"_s } };
    // The purchase header keeps no company e-mail.
    const HeaderLinesForm::Pick company = ContractForm::companyPick(s_companyCombo,
        { u"gsmc"_s, u"e_gsmc"_s, u"gsdz"_s, u"e_gsdz"_s, u"gs_phone"_s, u"gs_fax"_s, u"fpzt"_s, u"logo"_s,
            u"bgbm"_s, u"sjzch"_s, u"bank_en"_s, u"bank_code"_s, u"bank_name"_s, u"swdjh"_s });
    doc.picks = { supplier, company };
    return doc;
}

} // namespace

YY_CGHT::YY_CGHT(QWidget *parent)
    : HeaderLinesForm(formDefinition(), document(), parent)
{
    // The print handler is connected only when Cmdprint is a button.
    if (auto *button = qobject_cast<QAbstractButton *>(control(s_print)))
        connect(button, &QAbstractButton::clicked, this, &YY_CGHT::print);
}

bool YY_CGHT::recomputeAmount()
{
    // With no unit price the typed amount stays. Otherwise the amount is the quantity times the
    // price in cents: quantity 3 at 0.333 gives 0.999, stored as 1.00. The result is whether the
    // grid took the value.
    LineGrid *grid = lines();
    // A line without a unit price keeps the amount typed; a computed amount is in cents, as export
    // lines keep it, so that the lines of a print add up to its total.
    if (grid->number(Dj) == 0)
        return true;
    return grid->setValue(Je, Money::roundToCents(grid->number(Sl) * grid->number(Dj)));
}

bool YY_CGHT::beforeLineUpdate(int column, QString *message)
{
    // Editing the price, the quantity or the amount itself recomputes the amount. A typed amount
    // thus gives way to quantity times price whenever a price is set.
    if (column == Dj || column == Sl || column == Je)
        return recomputeAmount();
    if (column == Jhrq) {
        // The delivery date is stored as a date: empty clears it, anything else must be one.
        const QString text = lines()->text(Jhrq).trimmed();
        if (text.isEmpty())
            return lines()->setValue(Jhrq, QVariant());
        // The patterns are tried in order, and the first that gives a valid date wins. Whatever
        // was typed is stored as yyyy-MM-dd.
        for (const QString &pattern : { s_dateFormat, u"yyyy-MM-dd"_s, u"yyyy/M/d"_s, u"yyyy.M.d"_s }) {
            const QDate date = QDate::fromString(text, pattern);
            if (date.isValid())
                return lines()->setValue(Jhrq, date.toString(u"yyyy-MM-dd"_s));
        }
        *message = u"日期输入有误，请重新核对！"_s;
        return false;
    }
    return true;
}

void YY_CGHT::lineTextChanged(int column, const QString &text)
{
    // Only typing in the product code column opens the look-up.
    if (column != Cpbh)
        return;
    const Database db = recordset()->database();
    // The left join keeps products without a supplier price row, which show a price of 0. The
    // typed text is matched anywhere in the code through the database's own contains condition.
    showLookUp(u"select h.cpbh, coalesce(h.zzs, 0) as zzs, coalesce(h.zsl, 0) as zsl, "
               "coalesce(h.cplb, '') as cplb, coalesce(h.cpmc, '') as cpmc, coalesce(h.dw, '') as dw, "
               "coalesce(h.yw_cpmc, '') as yw_cpmc, coalesce(h.yanse, '') as yanse, "
               "coalesce(h.cpgg, '') as cpgg, coalesce(h.bacp, '') as bacp, coalesce(b.gys_dj, 0) as gys_dj, "
               "coalesce(b.gys_lh, '') as gys_lh "
               "from yy_bzdj h left join yy_bzdj_b b on h.cpbh = b.cpbh where "_s
            + db.dialect().containsCondition(u"h.cpbh"_s) + u" order by h.cpbh"_s,
        { SqlDialect::containsPattern(text) });
}

void YY_CGHT::lookUpCopied()
{
    // The copied price decides the amount at once, so that a line never keeps an amount that is
    // not its quantity times its price.
    recomputeAmount();
}

QString YY_CGHT::totalCaption(const Database &db, const QString &number, const QString &currency)
{
    QString error;
    QList<QVariantMap> rows;
    // The caption is empty when the read fails or the contract has no rows in the print view.
    if (!Sql::rows(db, u"select je from yy_cght_rpt where htbh = ?"_s, { number }, &rows, &error) || rows.isEmpty())
        return QString();
    // The sum of the amounts as the lines print them, in cents: an amount stored with more digits
    // counts as it shows, so the lines always add up to the total under them.
    double amount = 0;
    for (const QVariantMap &row : std::as_const(rows))
        amount += Money::roundToCents(row.value(u"je"_s).toDouble());
    amount = Money::roundToCents(amount);
    // The caption reads currency, two spaces, the amount with up to 15 significant digits, two
    // spaces, then the amount in Chinese capitals. For example, "RMB" and 1234.5 give "RMB  1234.5
    // " followed by the capitals.
    return currency.trimmed() + u"  "_s + QString::number(amount, 'g', 15) + u"  "_s
        + AmountInChineseCapitals(amount);
}

void YY_CGHT::print()
{
    const QString contract = number();
    // An empty number means there is no current contract, so a message is shown and nothing is
    // printed.
    if (contract.isEmpty()) {
        Prompt::message(u"没有当前记录，不能打印！"_s, 16, Prompt::defaultTitle());
        return;
    }
    // The currency comes from the BIZH box as it is shown, not from the stored record.
    printContract(recordset()->database(), contract, boxText(s_currencyBox), this);
}

void YY_CGHT::printContract(const Database &db, const QString &number, const QString &currency, QWidget *parent)
{
    // The total caption goes into the layout's L_Zjje label. The rows are those of the contract in
    // yy_cght_rpt, read from the database the caller gives, so other windows can print a contract
    // this way too.
    ShowReport({ .layout = u"yy_CgHt_RPT"_s,
        .labels = { { u"L_Zjje"_s, totalCaption(db, number, currency) } },
        .statement = u"select * from yy_cght_rpt where htbh = ?"_s,
        .parameters = { number },
        .database = db,
        .parent = parent });
}
