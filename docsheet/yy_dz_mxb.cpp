/*
 * The document sheet window edits yy_mxb_h headers and their yy_mxb_b goods lines through a
 * HeaderLinesForm. formDefinition() describes the screen: a contract finder and list grid on the
 * left, the shared header form on the right, and a button and print bar below. document() tells
 * the generic form about numbering, the tables that reference a sheet, choice lists and the three
 * picks. A found contract pick reaches picked() and then fillFromContract(), which copies the
 * contract's header and open lines into the sheet being edited. beforeLineUpdate() keeps each
 * line's derived figures in step. Save_As copies the current sheet under a new number, and
 * Cmdprint passes the window itself to PrintSheetDocument, which reads it back through the print
 * accessors at the end.
 */
#include "docsheet/yy_dz_mxb.h"

#include "docprint/sheetdocument.h"
#include "docsheet/sheetheaderform.h"

#include "platform/db/money.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/grid/linegrid.h"
#include "platform/ui/prompt.h"
#include "forms/presetlist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

using Control = RecordForm::Control;

// The invoice number box, bound to fpbh. It is the document's number field, holds the initial
// focus, and supplies fpbh to new goods lines.
const QString s_numberBox = u"Text1(0)"_s;

Control pushButton(const QString &name, const QPoint &at, const QString &caption)
{
    // Each button is 615 × 610 twips inside Frame2 and is built by the factory when the form
    // creates its controls.
    return Control::custom(name, QRect(at, QSize(615, 610)), [caption](QWidget *parent) {
        auto *button = new QPushButton(caption, parent);
        return button;
    }).in(u"Frame2"_s);
}

QStringList printChoices()
{
    // The entries of Com_Print. The chosen text is handed to PrintSheetDocument unchanged.
    return { u"单价格发票"_s, u"发票"_s, u"装箱单"_s, u"报关单"_s, u"产地证"_s, u"FormA"_s, u"装船通知"_s,
        u"寄单证明"_s, u"汇票"_s, u"产地证申请书"_s, u"FormA申请书"_s, u"报检单"_s, u"报关委托书"_s,
        u"英文发票"_s, u"英文装箱单"_s, u"英文汇票"_s, u"出口专用发票"_s, u"退税专用报关单"_s, u"明细单"_s };
}

QList<Control> controls()
{
    // The left strip (0…2565) holds the contract finder and the list grid. The header tab stands
    // at 2625, and the button frame lies just below the tab, from 6230.
    QList<Control> list {
        Control::label(u"Label3"_s, QRect(60, 90, 0, 0), u"合同查询"_s),
        Control::comboBox(u"Com_Find"_s, QRect(900, 30, 1600, 330), QString()).neverLocked(),
        Control::grid(u"TDBGrid3"_s, QRect(0, 420, 2565, 6570)),
    };
    list += SheetHeaderForm::controls(QRect(2625, 0, 9195, 6200));
    list.append(Control::frame(u"Frame2"_s, QRect(2625, 6230, 9195, 740)));
    // The ten buttons stand at a 620 pitch, with a gap between 1920 and 5340 for Label4 and
    // Com_Print (2560…4040), Cmdprint (4100) and Save_As (4720).
    list += RecordForm::buttonBar(u"Frame2"_s,
        { { 60, 60 }, { 680, 60 }, { 1300, 60 }, { 1920, 60 }, { 5340, 60 }, { 5960, 60 }, { 6580, 60 },
            { 7200, 60 }, { 7820, 60 }, { 8440, 60 } },
        { u"前端"_s, u"向前"_s, u"向后"_s, u"后端"_s, u"添加"_s, u"删除"_s, u"编辑"_s, u"确认"_s, u"取消"_s,
            u"返回"_s });
    list.append(Control::label(u"Label4"_s, QRect(2560, 60, 0, 0), u"单证打印选项:"_s).in(u"Frame2"_s));
    list.append(Control::comboBox(u"Com_Print"_s, QRect(2560, 330, 1480, 330), QString(), printChoices())
                    .neverLocked()
                    .in(u"Frame2"_s));
    list.append(pushButton(u"Cmdprint"_s, { 4100, 60 }, u"打印"_s));
    list.append(pushButton(u"Save_As"_s, { 4720, 60 }, u"另存"_s));
    return list;
}

QStringList tabOrder()
{
    QStringList order = SheetHeaderForm::fieldNames();
    order << u"Com_Find"_s << u"Com_Print"_s << u"Cmdprint"_s << u"Save_As"_s;
    // The ten record commands 0…9, matching the ten captions of the button bar.
    for (int i = 0; i < 10; ++i)
        order << RecordForm::commandName(RecordForm::Command(i));
    return order;
}

RecordForm::Definition formDefinition()
{
    RecordForm::Definition def;
    def.caption = u"各类单证明细表"_s;
    // The design width is 2625 + 9195 = 11820, the tab control's right edge. The height covers the
    // button frame, which ends at 6230 + 740 = 6970.
    def.designSize = QSize(11820, 6990);
    def.placement = RecordForm::Placement::FullWidth;
    def.table = u"yy_mxb_h"_s;
    // In invoice-number order, so that the navigation buttons step through the sheets the same
    // way on both databases, also after a sheet has been edited.
    def.recordSource = u"select * from yy_mxb_h order by fpbh, row_id"_s;
    def.fieldArray = u"Text1"_s;
    // Text1(0), the invoice number, must not be empty when a sheet is confirmed.
    def.requiredFields = { 0 };
    def.requiredMessage = u"所有名称不能为空"_s;
    def.controls = controls();
    // The list grid on the left shows invoice number and customer.
    def.gridColumns = { { u"fpbh"_s, u"发票号码"_s, 1200 }, { u"khmc"_s, u"客户名称"_s, 1300 } };
    def.tabOrder = tabOrder();
    def.initialFocus = s_numberBox;
    return def;
}

// The unit list feeds both the summary-unit combos and the goods grid's packing-type drop-down
// (loaded()).
const QString s_unitList = u"select distinct jldw from sys_jldw where jldw is not null order by jldw"_s;
// Only contracts not yet finished can be found or picked.
const QString s_contractList = u"select distinct htbh from yy_gw_wxht_b where htbh is not null and "
                               "(wanch is null or wanch = '未完成') order by htbh"_s;

HeaderLinesForm::Document document()
{
    HeaderLinesForm::Document doc;
    doc.keyColumn = u"fpbh"_s;
    // What was made from the sheet's invoice names it by its number.
    doc.references = { { u"yy_ssdj_h"_s, u"fpbh"_s }, { u"yy_ssdj_b"_s, u"fpbh"_s },
        { u"cy_dcd_djb_h"_s, u"fpbh"_s }, { u"cy_dcd_djb_b"_s, u"fpbh"_s }, { u"cy_pcd_rpt"_s, u"fpbh"_s },
        { u"cy_hytd_djb_b"_s, u"fpbh"_s }, { u"cy_hxd_gshs"_s, u"fpbh"_s }, { u"cy_hxd_gsly"_s, u"fpbh"_s } };
    // Text1(0) is the number field.
    doc.numberField = 0;
    // The serial follows the numbers of the month's pattern, whatever the sheets' dates: a number
    // typed outside the pattern never restarts it.
    doc.numbering = DocumentNumbering { u"FP"_s, u"yy_mxb_h"_s, u"fpbh"_s, {} };
    doc.addDates = { { 2, 0 } };
    // Indexes into Text1: 2 djrq, 5 xyzyxq, 6 kzrq, 31 qzrq, 37 bgrq, 38 hgfxrq and 51 qyrq, the
    // fields declared as Date in the header form.
    doc.dateFields = { 2, 5, 6, 31, 37, 38, 51 };
    doc.renumberedMessage = u"发票号码 %1 已被他人使用，本明细单已保存为 %2。"_s;
    doc.takenMessage = u"发票号码 %1 已经存在，请换一个号码。"_s;
    // saveAs() also returns at once while editing.
    doc.browsingOnly = { u"Cmdprint"_s, u"Save_As"_s };

    HeaderLinesForm::Lines &lines = doc.lines;
    lines.twips = SheetHeaderForm::linesTwips();
    lines.container = SheetHeaderForm::linesPage();
    lines.table = u"yy_mxb_b"_s;
    lines.linkColumn = u"fpbh"_s;
    lines.columns = SheetHeaderForm::lineColumns();
    // A new line takes fpbh from the invoice box, and its unit price, quantity and package count
    // start at zero.
    lines.newLineFields = { { YY_DZ_MXB::Fpbh, s_numberBox } };
    lines.newLineZeros = { YY_DZ_MXB::Dj, YY_DZ_MXB::Sl, YY_DZ_MXB::Jianshu };

    // The numbers index Combo1. 17 is the transhipment port, 13 the customs, 15 the insurance
    // type, 7 and 8 the units and 9 the country of consumption. The customs, insurance and country
    // lists are drawn from earlier sheets.
    doc.choiceLists = {
        { u"select distinct gkmc from sys_gksz where gkmc is not null order by gkmc"_s, { 17 } },
        { s_contractList, { YY_DZ_MXB::ContractCombo }, { u"Com_Find"_s } },
        { u"select distinct gfbh from yy_gyszl where gfbh is not null order by gfbh"_s,
            { YY_DZ_MXB::SupplierCombo } },
        { u"select distinct hgmc from yy_mxb_h where hgmc is not null order by hgmc"_s, { 13 } },
        { u"select distinct bxlb from yy_mxb_h where bxlb is not null order by bxlb"_s, { 15 } },
        { s_unitList, { 7, 8 } },
        { u"select distinct xfgb from yy_mxb_h where xfgb is not null order by xfgb"_s, { 9 } },
    };

    // A supplier is found only if it has a Chinese name. Its details go to the cg_cs* columns,
    // some of which have no box on the header form.
    HeaderLinesForm::Pick supplier;
    supplier.combo = YY_DZ_MXB::SupplierCombo;
    supplier.statement = u"select zwmc, zwdz, tysh, khh, yhzh, phone, fax from yy_gyszl "
                         "where zwmc is not null"_s;
    supplier.key = u"gfbh"_s;
    supplier.notFoundMessage = u"供方编号 %1 不存在（或没有中文名称），请从列表中选择。"_s;
    supplier.copies = { { u"zwmc"_s, u"cg_csmc"_s }, { u"zwdz"_s, u"cg_csdz"_s }, { u"tysh"_s, u"cg_csswdjh"_s },
        { u"khh"_s, u"cg_cskhh"_s }, { u"yhzh"_s, u"cg_csyhzh"_s }, { u"phone"_s, u"cg_csphone"_s },
        { u"fax"_s, u"cg_csfax"_s } };
    // The letter of credit's terms; the issuing and advising banks without surrounding blanks.
    HeaderLinesForm::Pick letterOfCredit;
    letterOfCredit.combo = YY_DZ_MXB::LetterOfCreditCombo;
    // The issuing and advising banks are trimmed in the query itself, and every other column is
    // copied under its own name.
    letterOfCredit.statement = u"select kzrq, trim(kzyh) as kzyh, trim(tzyh) as tzyh, yfyh, bizh, xyzlb, fpzy, "
                               "zhuanchuan, xyzyxq, kzhbm, kzje from yy_xyz_nh"_s;
    letterOfCredit.key = u"xyzh"_s;
    letterOfCredit.notFoundMessage = u"信用证号 %1 不存在，请从列表中选择。"_s;
    for (const QString &column : { u"kzrq"_s, u"kzyh"_s, u"tzyh"_s, u"yfyh"_s, u"bizh"_s, u"xyzlb"_s, u"fpzy"_s,
             u"zhuanchuan"_s, u"xyzyxq"_s, u"kzhbm"_s, u"kzje"_s })
        letterOfCredit.copies.append({ column, column });
    // The contract: a contract without its customer gives a sheet nothing to print; the fill itself
    // (header, amount, open lines, letters of credit) follows the pick (fillFromContract).
    HeaderLinesForm::Pick contract;
    contract.combo = YY_DZ_MXB::ContractCombo;
    contract.statement = u"select htbh from yy_gw_wxht_h where khmc is not null"_s;
    contract.key = u"htbh"_s;
    contract.notFoundMessage = u"合同编号 %1 不存在（或合同没有客户），请从列表中选择。"_s;
    // The order of the three picks.
    doc.picks = { contract, supplier, letterOfCredit };
    return doc;
}

// The contract header as the sheet takes it: the aliases are the sheet's columns, in the order of
// copying; the defaults stand where a NULL would otherwise be copied.
const QString s_contractHeader
    = u"select khmc, trim(coalesce(dizh, ' ')) as khdz, trim(coalesce(gb, ' ')) as mygb, "
      "coalesce(mdgk, ' ') as mdgk, coalesce(zygk, ' ') as zygk, coalesce(jgtk, ' ') as jgtk, "
      "coalesce(bizh, ' ') as bizh, coalesce(qttk, '') as qttk, bgbm as babm, jhdz as zyqx, madol, "
      "coalesce(gsmc, ' ') as gsmc, coalesce(hl, 0) as hl, e_gsmc, coalesce(phone, ' ') as phone, "
      "coalesce(fax, ' ') as fax, coalesce(bank_name, ' ') as bank_name, "
      "coalesce(bank_code, ' ') as bank_code, gs_phone, gs_fax, logo, gsdz, e_gsdz, sjzch, gs_email, "
      "swdjh, fstk as tstk from yy_gw_wxht_h where htbh = ? and khmc is not null"_s;

// The contract's open lines; the aliases are the goods lines' columns.
const QString s_contractLines
    = u"select coalesce(yanse, '') as yanse, coalesce(cpbh, '') as cpbh, coalesce(cpmc, '') as cpmc, "
      "coalesce(yw_cpmc, '') as yw_cpmc, coalesce(cplb, '') as cplb, coalesce(khlh, '') as khlh, "
      "coalesce(gg, '') as gg, coalesce(dj, 0) as dj, coalesce(dw, '') as dw, coalesce(htbh, '') as htbh, "
      "coalesce(gsmc, '') as gsmc, jhrq, coalesce(sl, 0) as sl, coalesce(je, 0) as je, "
      "coalesce(bacp, '') as bacp, coalesce(zzs, 0) as zzs, coalesce(zsl, 0) as zsl, "
      "coalesce(jmdj, 0) as jmdj, coalesce(jkdj, 0) as jkdj from yy_gw_wxht_b "
      "where htbh = ? and (wanch is null or wanch = '' or wanch = '未完成') order by row_id"_s;

// The result of one query: column names in select order, and each row's values in that same order.
struct Rows
{
    QStringList columns;
    QList<QVariantList> rows;
};

// Appends the statement's result to *out. Column names come from the result record, so the aliases
// decide the names.
bool readRows(const Database &db, const QString &statement, const QVariantList &values, Rows *out, QString *error)
{
    QSqlQuery query(db.sql());
    if (!Sql::exec(query, statement, values, error))
        return false;
    const QSqlRecord record = query.record();
    for (int c = 0; c < record.count(); ++c)
        out->columns << record.fieldName(c);
    while (query.next()) {
        QVariantList row;
        for (int c = 0; c < record.count(); ++c)
            row.append(query.value(c));
        out->rows.append(row);
    }
    // Success depends on the final read check as well as on the execution of the query.
    return Sql::readToEnd(query, error);
}

} // namespace

YY_DZ_MXB::YY_DZ_MXB(QWidget *parent)
    : HeaderLinesForm(formDefinition(), document(), parent)
    , m_source(u"select * from yy_mxb_h"_s)
{
    lines()->setFooterText(0, u"总计"_s);
    if (auto *find = qobject_cast<QComboBox *>(control(u"Com_Find"_s)))
        connect(find, &QComboBox::activated, this, [this, find] { filterByContract(find->currentText()); });
    if (auto *button = qobject_cast<QAbstractButton *>(control(u"Save_As"_s)))
        connect(button, &QAbstractButton::clicked, this, [this] { saveAs(); });
    if (auto *button = qobject_cast<QAbstractButton *>(control(u"Cmdprint"_s))) {
        connect(button, &QAbstractButton::clicked, this, [this] {
            // Prints whatever Com_Print shows, with the window as the source of the sheet's data.
            if (auto *choice = qobject_cast<QComboBox *>(control(u"Com_Print"_s)))
                PrintSheetDocument(*this, choice->currentText());
        });
    }
}

void YY_DZ_MXB::loaded()
{
    // The base load runs first. The finder is then emptied, after its choice list has been filled.
    HeaderLinesForm::loaded();
    // The finder lists the open contracts with the contract box's choice list; it starts empty.
    if (auto *find = qobject_cast<QComboBox *>(control(u"Com_Find"_s))) {
        find->setCurrentIndex(-1);
        find->setEditText(QString());
    }
    QString error;
    // The packing-type column of the goods grid gets a drop-down of the unit list.
    lines()->setDropDown(BZdw, LineGridDropDown { s_unitList, {}, {}, {}, {} }, &error);
}

void YY_DZ_MXB::newRecordAdded()
{
    HeaderLinesForm::newRecordAdded();
    // The defaults are written only while a new sheet is being edited, on top of what the base
    // class set.
    if (!isEditing())
        return;
    const QList<QPair<QString, QVariant>> defaults { { u"myxz"_s, u"一般贸易"_s }, { u"yfzffs"_s, u"PREPAID"_s },
        { u"dw"_s, u"PCS"_s }, { u"b_zdw"_s, u"CTNS"_s }, { u"ysfs"_s, u"BY SEA"_s }, { u"yjl"_s, 0 },
        { u"sfts"_s, u"退税"_s }, { u"zmxz"_s, u"一般征税"_s }, { u"bxje"_s, 0 }, { u"xsfp"_s, true },
        { u"xszxd"_s, true }, { u"xsforma"_s, true }, { u"lysl"_s, true }, { u"qbgc"_s, true },
        { u"lymz"_s, false }, { u"hjkcf"_s, false } };
    for (const auto &[column, value] : defaults)
        recordset()->setValue(column, value);
}

void YY_DZ_MXB::picked(int combo, bool found)
{
    // Supplier and letter-of-credit picks are complete after the copy. Only a found contract needs
    // the larger fill.
    if (combo == ContractCombo && found)
        fillFromContract();
}

bool YY_DZ_MXB::beforeLineUpdate(int column, QString *message)
{
    Q_UNUSED(message);
    LineGrid *grid = lines();
    switch (column) {
    case Dj:
    case Sl:
    case Je:
        // The amount follows quantity and unit price, also when it is typed itself; a line without
        // a unit price (the column is often hidden) keeps the amount typed.
        if (grid->number(Dj) == 0)
            return true;
        return grid->setValue(Je, Money::roundToCents(grid->number(Sl) * grid->number(Dj)));
    case Jianshu:
    case Djz:
    case Dmz:
    case Djtj: {
        // A total follows packages × the figure of one package; without that figure the total typed stays.
        const double packages = grid->number(Jianshu);
        const auto follow = [grid, packages](int total, int each) {
            return grid->number(each) == 0 || grid->setValue(total, packages * grid->number(each));
        };
        return follow(Zjz, Djz) && follow(Zmz, Dmz) && follow(Hjtj, Djtj);
    }
    case Zjz:
    case Zmz:
    case Hjtj: {
        const double packages = grid->number(Jianshu);
        // With no package count the per-package figures cannot be derived, so the totals stay as
        // typed.
        if (packages == 0)
            return true;
        // The reverse direction: with 10 packages, zjz 25 gives djz 2.5, and all three per-package
        // figures are recomputed.
        return grid->setValue(Djz, grid->number(Zjz) / packages) && grid->setValue(Dmz, grid->number(Zmz) / packages)
            && grid->setValue(Djtj, grid->number(Hjtj) / packages);
    }
    default:
        return true;
    }
}

bool YY_DZ_MXB::fillFromContract()
{
    // The contract number is taken from the contract box, trimmed.
    const QString contract = combo(ContractCombo)->currentText().trimmed();
    const Database db = recordset()->database();
    // Everything is read first: a failed read tells the operator and changes nothing.
    Rows header;
    Rows open;
    QString error;
    // The amount is the sum over all of the contract's lines, finished or not, and goes to kzje.
    // Sql::scalar reports a failure through the error text.
    const QVariant total = Sql::scalar(db,
        u"select sum(coalesce(je, 0)) from yy_gw_wxht_b where htbh = ?"_s, { contract }, &error);
    if (!error.isEmpty() || !readRows(db, s_contractHeader, { contract }, &header, &error)
        || !readRows(db, s_contractLines, { contract }, &open, &error)) {
        Prompt::message(error, 0, Prompt::applicationTitle());
        return false;
    }
    // While Editing the L/C box offers the letters of credit of this contract.
    const bool editing = isEditing();
    // The letters of credit are read only while editing, since the L/C box is refilled only then.
    const QStringList letters = editing ? Sql::column(db,
                                              u"select distinct xyzh from yy_xyz_nb where xyzh is not null and "
                                              "htbh = ? order by xyzh"_s,
                                              { contract }, &error)
                                        : QStringList();
    if (!error.isEmpty()) {
        Prompt::message(error, 0, Prompt::applicationTitle());
        return false;
    }

    Recordset *sheet = recordset();
    // Only the first header row is used. The aliases equal the sheet's columns, so each value
    // lands in its column.
    if (!header.rows.isEmpty()) {
        for (int c = 0; c < header.columns.size(); ++c)
            sheet->setValue(header.columns.at(c), header.rows.first().at(c));
    }
    // kzje is set even when the contract header returned no row.
    sheet->setValue(u"kzje"_s, total);
    if (!open.rows.isEmpty()) {
        // The product code and name come from the first open line, its bacp and cpmc.
        sheet->setValue(u"cpbm"_s, open.rows.first().at(open.columns.indexOf(u"bacp"_s)));
        sheet->setValue(u"cpmc"_s, open.rows.first().at(open.columns.indexOf(u"cpmc"_s)));
    }

    // The open lines replace the lines in memory; OK stores them with the sheet, Cancel drops them.
    if (!clearLines())
        return false;
    // The line set receives the contract's open lines, renumbered.
    Recordset *set = lineRecordset();
    const QString sheetNumber = number();
    for (int i = 0; i < open.rows.size(); ++i) {
        // Lines are numbered xh 1, 2, … in contract order and carry the sheet's current number as
        // fpbh.
        bool ok = set->addNew() && set->setValue(u"xh"_s, i + 1) && set->setValue(u"fpbh"_s, sheetNumber);
        for (int c = 0; ok && c < open.columns.size(); ++c)
            ok = set->setValue(open.columns.at(c), open.rows.at(i).at(c));
        if (!ok) {
            Prompt::message(set->lastError(), 0, Prompt::applicationTitle());
            return false;
        }
    }
    // Moves to the first line so the grid starts at the top.
    if (set->recordCount() > 0)
        set->moveFirst();

    if (editing) {
        // The box keeps its text (trimmed) over the new entries; without any it is emptied. A text
        // that changes reaches the sheet's xyzh as typing would.
        QComboBox *box = combo(LetterOfCreditCombo);
        const QString kept = box->currentText().trimmed();
        // The box's entries become this contract's letters of credit.
        PresetList::replace(box, letters);
        const QString shown = letters.isEmpty() ? QString() : kept;
        // The text is set only when it differs, so an unchanged text does not reach xyzh.
        if (box->currentText() != shown)
            box->setEditText(shown);
    }
    return true;
}

bool YY_DZ_MXB::filterByContract(const QString &contract)
{
    // Filtering happens only while browsing and for a non-empty contract. Otherwise the function
    // returns false and the list stays as it is.
    if (isEditing() || contract.trimmed().isEmpty())
        return false;
    Recordset *rs = recordset();
    // The list reopens with only that contract's sheets, in the same invoice order as the form's
    // record source.
    rs->setSource(m_source + u" where htbh = ? order by fpbh, row_id"_s, { contract.trimmed() });
    if (!rs->open()) {
        Prompt::message(rs->lastError(), 0, Prompt::applicationTitle());
        return false;
    }
    return true;
}

bool YY_DZ_MXB::copySheet(const Database &db, const QString &from, const QString &to, QString *error)
{
    // Reads a table's column names from the database schema, lowercased, leaving out the given
    // ones.
    auto columnsOf = [&](const QString &table, const QStringList &skip) {
        QStringList names;
        const QSqlRecord record = db.sql().record(table);
        for (int c = 0; c < record.count(); ++c) {
            const QString name = record.fieldName(c).toLower();
            if (!skip.contains(name))
                names << name;
        }
        return names;
    };
    // row_id, fpbh and djrq are left out of the header copy, because the copy gets the new number
    // and today's date. The lines likewise get the new fpbh.
    const QStringList headerColumns = columnsOf(u"yy_mxb_h"_s, { u"row_id"_s, u"fpbh"_s, u"djrq"_s });
    const QStringList lineColumns = columnsOf(u"yy_mxb_b"_s, { u"row_id"_s, u"fpbh"_s });
    // An empty column list means the table structure could not be read, so nothing is copied.
    if (headerColumns.isEmpty() || lineColumns.isEmpty()) {
        *error = u"无法读取明细单的表结构。"_s;
        return false;
    }
    Transaction transaction(db);
    if (!transaction.isActive()) {
        *error = transaction.error();
        return false;
    }
    // Under the numbering's lock, as a new sheet's OK takes its number: a number in use (a sheet,
    // or lines without one) is refused, never joined.
    DocumentNumbering numbering { u"FP"_s, u"yy_mxb_h"_s, u"fpbh"_s, {} };
    numbering.linesTable = u"yy_mxb_b"_s;
    numbering.linesColumn = u"fpbh"_s;
    bool taken = false;
    // The numbering is locked for today, and the target number is checked against both headers and
    // lines.
    if (!lockDocumentNumbering(numbering, QDate::currentDate(), db, error)
        || !documentNumberTaken(numbering, to, db, &taken, error))
        return false;
    if (taken) {
        *error = u"发票号码 %1 已存在，请另选一个号码。"_s.arg(to);
        return false;
    }
    const QString headerList = headerColumns.join(u", "_s);
    const QString lineList = lineColumns.join(u", "_s);
    const QDate today = QDate::currentDate();
    // Both inserts copy all remaining columns by INSERT … SELECT from the sheet numbered from. The
    // lines are taken in row_id order.
    if (!Sql::execute(db,
            u"insert into yy_mxb_h (fpbh, djrq, "_s + headerList + u") select ?, ?, "_s + headerList
                + u" from yy_mxb_h where fpbh = ?"_s,
            { to, today, from }, error)
        || !Sql::execute(db,
            u"insert into yy_mxb_b (fpbh, "_s + lineList + u") select ?, "_s + lineList
                + u" from yy_mxb_b where fpbh = ? order by row_id"_s,
            { to, from }, error))
        return false;
    // Only a successful commit makes the copy count as done.
    if (!transaction.commit()) {
        *error = transaction.error();
        return false;
    }
    return true;
}

void YY_DZ_MXB::saveAs()
{
    // Save-as works only while browsing and only with a current sheet.
    if (isEditing() || !recordset()->hasCurrent())
        return;
    const Database db = recordset()->database();
    QString error;
    // The proposal is the next FP number for today. An empty proposal means reading it failed, and
    // the error is shown.
    const QString proposal = NextDocumentNumber(
        DocumentNumbering { u"FP"_s, u"yy_mxb_h"_s, u"fpbh"_s, {} }, QDate::currentDate(), db, &error);
    if (proposal.isEmpty()) {
        Prompt::message(error, 0, Prompt::applicationTitle());
        return;
    }
    // An empty answer, after trimming, cancels the copy.
    const QString answer = Prompt::input(u"请输入另存发票号:"_s, u"系统提示"_s, proposal).trimmed();
    if (answer.isEmpty())
        return;
    if (!copySheet(db, Sql::text(recordset()->value(u"fpbh"_s)), answer, &error)) {
        Prompt::message(error, 48, Prompt::defaultTitle());
        return;
    }
    Recordset *rs = recordset();
    // The list is reread so it includes the copy, and then moves to it by its number.
    if (!rs->requery()) {
        Prompt::message(rs->lastError(), 0, Prompt::applicationTitle());
        return;
    }
    rs->find(u"fpbh"_s, answer);
}

QString YY_DZ_MXB::invoiceNumber() const
{
    // The number as shown in the box, which may differ from the stored one while editing.
    const auto *box = qobject_cast<QLineEdit *>(control(s_numberBox));
    return box ? box->text() : QString();
}

QString YY_DZ_MXB::specialClause() const
{
    // The special clause box, Text1(18), bound to tstk.
    return boxText(u"Text1(18)"_s);
}

bool YY_DZ_MXB::isClauseTicked(ClauseBox box) const
{
    // ClauseBox::None gives an empty name. A name that finds no check box gives false, as does an
    // unchecked box.
    const auto *check = qobject_cast<QCheckBox *>(control(SheetHeaderForm::clauseBoxName(box)));
    return check && check->checkState() == Qt::Checked;
}

QVariant YY_DZ_MXB::headerValue(const QString &column) const
{
    const Recordset *rs = recordset();
    // The value comes from the current header record. With no recordset or no current record, the
    // result is an empty QVariant.
    return rs && rs->hasCurrent() ? rs->value(column) : QVariant();
}

QString YY_DZ_MXB::currencyText() const
{
    // The currency as typed in Text1(4), bound to bizh.
    const auto *box = qobject_cast<QLineEdit *>(control(u"Text1(4)"_s));
    return box ? box->text() : QString();
}

QVariant YY_DZ_MXB::goodsLineValue(const QString &column) const
{
    const Recordset *rs = lineRecordset();
    // The value comes from the goods line that is current in the grid's recordset.
    return rs && rs->hasCurrent() ? rs->value(column) : QVariant();
}

QWidget *YY_DZ_MXB::printParent() const
{
    // The window serves as the parent of print dialogs, which needs a non-const pointer.
    return const_cast<YY_DZ_MXB *>(this);
}

Database YY_DZ_MXB::printDatabase() const
{
    // Printing reads from the same database as the sheet's recordset.
    return recordset()->database();
}
