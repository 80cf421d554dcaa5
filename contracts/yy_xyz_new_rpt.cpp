/*
 * Implements the letter-of-credit entry window: a yy_xyz_nh header with contract rows in
 * yy_xyz_nb, filled from a look-up of export contracts. controls, tabOrder, formDefinition and
 * document describe the form, its XY numbering, the lines, the look-up and the consignee pick, and
 * the constructor hands them to HeaderLinesForm. stateApplied keeps the letter's number from the
 * start of an edit. checkBeforeWrite uses that number to check the rows' contracts under a lock
 * before OK writes, and explainFailure turns its refusal into the message shown. newRecordAdded
 * presets a new letter, the two quick boxes reopen the header list through showHeaders, and typing
 * in the contract column runs lookUpContracts.
 */
#include "contracts/yy_xyz_new_rpt.h"

#include "contracts/contractform.h"
#include "contracts/letterofcreditlinks.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/grid/linegrid.h"
#include "platform/ui/prompt.h"

#include <QDate>
#include <QLineEdit>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// Index into the Text1 array, so Text1(0), the letter's number, which is required and numbered.
constexpr int s_numberField = 0;
constexpr int s_companyCombo = 0;
// Combo1(0) is filled from the company list and Combo1(4) from the customer list; only Combo1(4)
// is a pick.
constexpr int s_consigneeCombo = 4;
const QString s_fields = u"Frame1"_s;
// Default of fpzy and zhuanchuan in a new letter, and an item of both lists.
const QString s_allowed = u"Allowed"_s;

using Control = RecordForm::Control;

// showHeaders puts its condition between the select and the order.
const QString s_headers = u"select * from yy_xyz_nh"_s;
const QString s_headerOrder = u" order by xyzh"_s;

QList<Control> controls()
{
    QList<Control> list {
        Control::grid(u"TDBGrid3"_s, QRect(0, 0, 2565, 5200)),
        Control::frame(u"Frame3"_s, QRect(0, 5250, 2565, 1750), u"快捷查询"_s),
        Control::label(u"Label2"_s, QRect(60, 330, 0, 0), u"合同编号："_s).in(u"Frame3"_s),
        Control::textBox(u"Text2"_s, QRect(60, 580, 2400, 340), QString()).in(u"Frame3"_s).neverLocked(),
        Control::label(u"Label3"_s, QRect(60, 1030, 0, 0), u"信用证号："_s).in(u"Frame3"_s),
        Control::textBox(u"Text3"_s, QRect(60, 1280, 2400, 340), QString()).in(u"Frame3"_s).neverLocked(),
        Control::frame(s_fields, QRect(2625, 0, 9195, 3800)),
    };
    const QStringList kinds { u"AT Sight"_s, u"15 Days"_s, u"30 Days"_s, u"45 Days"_s, u"60 Days"_s,
        u"90 Days"_s, u"120 Days"_s, u"180 Days"_s, u"360 Days"_s };
    const QStringList allowed { s_allowed, u"Not-Allowed"_s };
    const QHash<QString, QStringList> fixedLists { { u"Combo1(1)"_s, kinds }, { u"Combo1(2)"_s, allowed },
        { u"Combo1(3)"_s, allowed } };
    const FieldFormat date = FieldFormat::date(u"yyyy.MM.dd"_s);
    struct Box
    {
        QString name;
        QString column;
        QString caption;
        FieldFormat format = {};
    };
    // Each box goes on the row of its index; the label counter is shared, so Label1 numbers
    // continue across both columns and the notes. The fixed items go onto the last control in the
    // list.
    auto addColumn = [&](const QList<Box> &boxes, int left, int width, int &label) {
        for (int row = 0; row < boxes.size(); ++row) {
            const Box &b = boxes.at(row);
            ContractForm::addBox(list, label, s_fields, b.name, b.column, b.caption, row, left, width, b.format);
            if (fixedLists.contains(b.name))
                list.last().items = fixedLists.value(b.name);
        }
    };
    int label = 0;
    addColumn({ { u"Text1(0)"_s, u"xyzh"_s, u"信用证号："_s }, { u"Text1(1)"_s, u"kzrq"_s, u"开证日期："_s, date },
                  { u"Combo1(1)"_s, u"xyzlb"_s, u"信用证类别："_s }, { u"Text1(3)"_s, u"kzhbm"_s, u"开证行编码："_s },
                  { u"Combo1(2)"_s, u"fpzy"_s, u"分批装运："_s }, { u"Combo1(3)"_s, u"zhuanchuan"_s, u"允许转船："_s },
                  { u"Text1(9)"_s, u"bizh"_s, u"币    种："_s },
                  { u"Text1(8)"_s, u"kzje"_s, u"开证金额："_s, FieldFormat::generalNumber() },
                  { u"Combo1(0)"_s, u"syr"_s, u"受 益 人："_s } },
        60, 3000, label);
    addColumn({ { u"Combo1(4)"_s, u"khmc"_s, u"收 货 人："_s }, { u"Text1(5)"_s, u"xyzyxq"_s, u"该证有效期："_s, date },
                  { u"Text1(11)"_s, u"yfdz"_s, u"议付单证："_s } },
        4400, 3500, label);
    const QList<QPair<QString, QPair<QString, QString>>> notes {
        { u"Text1(2)"_s, { u"kzr"_s, u"开 证 人："_s } },
        { u"Text1(4)"_s, { u"kzyh"_s, u"开证银行："_s } },
        { u"Text1(6)"_s, { u"tzyh"_s, u"通知银行："_s } },
        { u"Text1(7)"_s, { u"yfyh"_s, u"议付银行："_s } },
        { u"Text1(10)"_s, { u"beizhu"_s, u"备   注："_s } },
    };
    for (int i = 0; i < notes.size(); ++i) {
        // The five notes sit under the second column from rowTop(3), 490 twips apart and 470 twips
        // high.
        const int top = ContractForm::rowTop(3) + i * 490;
        const auto &[name, columnAndCaption] = notes.at(i);
        list.append(Control::label(u"Label1(%1)"_s.arg(label++), QRect(4400, top + 60, 0, 0),
            columnAndCaption.second)
                        .in(s_fields));
        list.append(Control::multiLineTextBox(name, QRect(5500, top, 3500, 470), columnAndCaption.first)
                        .in(s_fields));
    }

    QList<QPoint> corners;
    // Ten button corners, 700 twips apart: 120, 820, and so on up to 6420.
    for (int i = 0; i < 10; ++i)
        corners.append(QPoint(120 + i * 700, 60));
    list += ContractForm::buttonFrame(corners);
    return list;
}

QStringList tabOrder()
{
    return { u"Text1(0)"_s, u"Text1(1)"_s, u"Combo1(1)"_s, u"Text1(3)"_s, u"Combo1(2)"_s, u"Combo1(3)"_s,
        u"Text1(9)"_s, u"Text1(8)"_s, u"Cmdadd"_s, u"cmdmd"_s, u"cmdnext"_s, u"cmdxq"_s, u"cmdqd"_s, u"CmdOK"_s,
        u"Cmddelete"_s, u"Cmdedit"_s, u"Cmdcancel"_s, u"Combo1(0)"_s, u"Cmdreturn"_s, u"TDBGrid3"_s,
        u"TDBGrid1"_s, u"Text1(2)"_s, u"Text2"_s, u"Text3"_s, u"Text1(11)"_s, u"Text1(10)"_s, u"Text1(7)"_s,
        u"Text1(6)"_s, u"Text1(4)"_s, u"Combo1(4)"_s, u"Text1(5)"_s, u"TDBGrid2"_s };
}

RecordForm::Definition formDefinition()
{
    RecordForm::Definition def;
    def.caption = u"信用证登记窗口"_s;
    def.designSize = QSize(11880, 7035);
    def.placement = RecordForm::Placement::FullWidth;
    def.table = u"yy_xyz_nh"_s;
    def.recordSource = s_headers + s_headerOrder;
    def.fieldArray = u"Text1"_s;
    // Only Text1(0), the letter number, must be filled.
    def.requiredFields = { s_numberField };
    def.requiredMessage = u"所有名称不能为空"_s;
    def.controls = controls();
    def.gridColumns = { { u"xyzh"_s, u"信用证号"_s, 1200 }, { u"khmc"_s, u"客户名称"_s, 1300 } };
    def.tabOrder = tabOrder();
    def.initialFocus = u"Text1(0)"_s;
    return def;
}

HeaderLinesForm::Document document()
{
    using L = YY_XyZ_New_Rpt;
    using C = LineGridColumn;
    HeaderLinesForm::Document doc;
    doc.keyColumn = u"xyzh"_s;
    // Sheets name the letter they were filled from.
    doc.references = { { u"yy_mxb_h"_s, u"xyzh"_s } };
    doc.numberField = s_numberField;
    doc.numbering = DocumentNumbering { u"XY"_s, u"yy_xyz_nh"_s, u"xyzh"_s, u"djrq"_s };
    // Text1(1) kzrq and Text1(5) xyzyxq are the date fields.
    doc.dateFields = { 1, 5 };
    // %1 is the number typed and %2 the number the letter was saved under.
    doc.renumberedMessage = u"信用证号 %1 已被他人使用，本信用证已保存为 %2。"_s;
    doc.takenMessage = u"信用证号 %1 已经存在，请换一个编号。"_s;
    doc.browsingOnly = { u"Text2"_s, u"Text3"_s };

    HeaderLinesForm::Lines &lines = doc.lines;
    lines.twips = QRect(2625, 3850, 9195, 2400);
    lines.table = u"yy_xyz_nb"_s;
    lines.linkColumn = u"xyzh"_s;
    // The dates come with the contract from the look-up.
    lines.columns = { C::text(u"htbh"_s, u"合同编号"_s, 1300).asCode(),
        C::text(u"htrq"_s, u"合同日期"_s, 1100).lock(), C::text(u"qydd"_s, u"签约地点"_s, 1300),
        C::number(u"sl"_s, u"商品数量"_s, 1000), C::text(u"dw"_s, u"单位"_s, 600),
        C::number(u"je"_s, u"总金额"_s, 1200, u"#,##0.00"_s),
        C::text(u"yxqsrq"_s, u"有效初限"_s, 1100).lock(), C::text(u"yxjzrq"_s, u"有效终期"_s, 1100).lock(),
        C::text(u"xyzh"_s, u"信用证号"_s).hide(), C::text(u"beizhu"_s, u"备注"_s, 1300) };
    // A new line takes its xyzh from Text1(0).
    lines.newLineFields = { { L::Xyzh, u"Text1(0)"_s } };
    // Quantity and amount of a new line start at zero.
    lines.newLineZeros = { L::Sl, L::Je };

    HeaderLinesForm::LookUp &lookUp = doc.lookUp;
    lookUp.grid = u"TDBGrid2"_s;
    lookUp.twips = QRect(2625, 100, 9195, 2300);
    lookUp.columns = { C::text(u"htbh"_s, u"合同编号"_s, 1300), C::text(u"djrq"_s, u"签订日期"_s, 1100),
        C::number(u"je"_s, u"商品金额"_s, 1200, u"#,##0.00"_s), C::number(u"sl"_s, u"总计件数"_s, 1000),
        C::text(u"dw"_s, u"单位"_s, 600), C::text(u"qydz"_s, u"签约地点"_s, 1300),
        C::text(u"yxqsrq"_s, u"有效初期"_s, 1100), C::text(u"yxjzrq"_s, u"有效终期"_s, 1100),
        C::text(u"bizh"_s, u"币种"_s, 600) };
    // Look-up column to line column; for example djrq fills Htrq and qydz fills Qydd.
    lookUp.copies = { { u"htbh"_s, L::Htbh }, { u"djrq"_s, L::Htrq }, { u"qydz"_s, L::Qydd }, { u"sl"_s, L::Sl },
        { u"dw"_s, L::Dw }, { u"je"_s, L::Je }, { u"yxqsrq"_s, L::Yxqsrq }, { u"yxjzrq"_s, L::Yxjzrq } };
    lookUp.fieldCopies = { { L::Xyzh, u"Text1(0)"_s } };

    doc.choiceLists = {
        { u"select distinct khmc from yy_gwkh_zl where khmc is not null order by khmc"_s, { s_consigneeCombo } },
        { u"select distinct gsmc from sys_gsmc where gsmc is not null order by gsmc"_s, { s_companyCombo } },
    };
    HeaderLinesForm::Pick consignee;
    consignee.combo = s_consigneeCombo;
    // A customer without a currency or rate copies '' and 0; the customer's name also fills kzr, 开
    // 证 人.
    consignee.statement = u"select coalesce(bizh, '') as bizh, coalesce(hl, 0) as hl, khmc from yy_gwkh_zl "
                          "where khmc is not null"_s;
    consignee.key = u"khmc"_s;
    consignee.notFoundMessage = u"客户 %1 不存在，请从列表中选择。"_s;
    consignee.copies = { { u"bizh"_s, u"bizh"_s }, { u"hl"_s, u"hl"_s }, { u"khmc"_s, u"kzr"_s } };
    doc.picks = { consignee };
    return doc;
}

} // namespace

YY_XyZ_New_Rpt::YY_XyZ_New_Rpt(QWidget *parent)
    : HeaderLinesForm(formDefinition(), document(), parent)
{
    // textChanged fires for typed and for programmatic changes alike; both searches ignore it
    // while editing or before loading.
    if (auto *box = qobject_cast<QLineEdit *>(control(u"Text2"_s)))
        connect(box, &QLineEdit::textChanged, this, [this](const QString &text) { searchByContract(text); });
    if (auto *box = qobject_cast<QLineEdit *>(control(u"Text3"_s)))
        connect(box, &QLineEdit::textChanged, this, [this](const QString &text) { searchByNumber(text); });
}

void YY_XyZ_New_Rpt::loaded()
{
    // The base load comes first, so the records are there to move to.
    HeaderLinesForm::loaded();
    // The window opens on the last letter of credit.
    if (recordset()->recordCount() > 0)
        recordset()->moveLast();
}

void YY_XyZ_New_Rpt::stateApplied(State state)
{
    HeaderLinesForm::stateApplied(state);
    // Only an edit keeps the number; an addition clears it in newRecordAdded.
    if (state == State::Editing)
        m_storedNumber = Sql::text(recordset()->value(u"xyzh"_s)).trimmed();
}

bool YY_XyZ_New_Rpt::checkBeforeWrite(const QString &number, QString *error)
{
    // Cleared on each write, so explainFailure matches only this write's refusal.
    m_refusal.clear();
    QStringList contracts;
    const Recordset *rows = lineRecordset();
    const int column = rows->columnIndex(u"htbh"_s);
    // Collects each distinct trimmed non-empty contract number; without an htbh column nothing is
    // checked.
    for (int row = 0; column >= 0 && row < rows->recordCount(); ++row) {
        const QString contract = Sql::text(rows->valueAt(row, column)).trimmed();
        if (!contract.isEmpty() && !contracts.contains(contract))
            contracts << contract;
    }
    // Rows without contracts need neither the lock nor the checks.
    if (contracts.isEmpty())
        return true;
    const Database db = recordset()->database();
    // Two operators putting one contract on two letters: the second waits and sees the first's rows.
    if (!LetterOfCreditLinks::lock(db, error))
        return false;
    const QStringList unknown = LetterOfCreditLinks::unknownContracts(db, contracts, error);
    if (!error->isEmpty())
        return false;
    if (!unknown.isEmpty()) {
        // A contract a colleague renumbered while this letter was open is told by its new number.
        QStringList renumbered;
        for (const QString &contract : unknown) {
            // A contract with no new number stays only unknown.
            const QString now = renumberedTo(db, u"yy_gw_wxht_h"_s, contract, error);
            if (!error->isEmpty())
                return false;
            if (now.isEmpty())
                continue;
            // A new number that no longer exists either counts as unknown.
            const bool gone = !LetterOfCreditLinks::unknownContracts(db, { now }, error).isEmpty();
            if (!error->isEmpty())
                return false;
            if (!gone)
                renumbered << u"%1 已被其他用户改为 %2"_s.arg(contract, now);
        }
        // When any contract was renumbered, the message names only those; otherwise it lists every
        // unknown number.
        m_refusal = renumbered.isEmpty()
            ? u"合同编号 %1 不存在，请核对！"_s.arg(unknown.join(u", "_s))
            : u"合同编号 %1，请取消后重新打开本信用证再修改！"_s.arg(renumbered.join(u"；"_s));
        *error = m_refusal;
        return false;
    }
    // The letters that do not count as other letters: the number being written and, when the edit
    // changed it, the stored one. For example, stored A now written as B gives {B, A}, so rows
    // still saved under A do not refuse.
    QStringList own { number };
    if (!m_storedNumber.isEmpty() && m_storedNumber != number)
        own << m_storedNumber;
    // The first contract found on another letter refuses the write.
    for (const QString &contract : std::as_const(contracts)) {
        const QStringList letters = LetterOfCreditLinks::lettersCovering(db, contract, own, error);
        if (!error->isEmpty())
            return false;
        if (!letters.isEmpty()) {
            m_refusal = u"合同 %1 已在信用证 %2 上，一份合同只能有一份信用证！"_s.arg(contract, letters.first());
            *error = m_refusal;
            return false;
        }
    }
    return true;
}

bool YY_XyZ_New_Rpt::explainFailure(const QString &error, QString *message) const
{
    // Only the exact refusal of this write is explained; any other error goes to the default
    // handling.
    if (m_refusal.isEmpty() || error != m_refusal)
        return false;
    *message = m_refusal;
    return true;
}

void YY_XyZ_New_Rpt::newRecordAdded()
{
    m_storedNumber.clear(); // Add applies Editing while the previous letter is still current
    HeaderLinesForm::newRecordAdded();
    if (!isEditing())
        return; // the numbering failed and the addition was cancelled
    Recordset *header = recordset();
    // The registration date is the start of today.
    header->setValue(u"djrq"_s, QDate::currentDate().startOfDay());
    header->setValue(u"fpzy"_s, s_allowed);
    header->setValue(u"zhuanchuan"_s, s_allowed);
}

bool YY_XyZ_New_Rpt::showHeaders(const QString &condition, const QVariantList &values)
{
    Recordset *header = recordset();
    header->setSource(s_headers + condition + s_headerOrder, values);
    if (!header->open()) {
        Prompt::message(header->lastError(), 0, Prompt::applicationTitle());
        return false;
    }
    return true;
}

void YY_XyZ_New_Rpt::searchByContract(const QString &text)
{
    // Ignored while editing or before loading, so a search never replaces the letter being edited.
    if (isEditing() || !isLoaded())
        return;
    const Database db = recordset()->database();
    QString error;
    const QStringList numbers = Sql::column(db,
        u"select distinct xyzh from yy_xyz_nb where "_s + db.dialect().containsCondition(u"htbh"_s)
            + u" and xyzh is not null order by xyzh"_s,
        { SqlDialect::containsPattern(text) }, &error);
    if (!error.isEmpty()) {
        Prompt::message(error, 0, Prompt::applicationTitle());
        return;
    }
    // The first letter in number order is shown; no match leaves the list as it is.
    if (!numbers.isEmpty())
        showHeaders(u" where xyzh = ?"_s, { numbers.first() });
}

void YY_XyZ_New_Rpt::searchByNumber(const QString &text)
{
    if (isEditing() || !isLoaded())
        return;
    // An empty text lists every letter again.
    if (text.isEmpty()) {
        showHeaders(QString(), {});
        return;
    }
    showHeaders(u" where "_s + recordset()->database().dialect().containsCondition(u"xyzh"_s),
        { SqlDialect::containsPattern(text) });
}

bool YY_XyZ_New_Rpt::lookUpContracts(const QString &text)
{
    const Database db = recordset()->database();
    // Contracts already on this letter of credit in memory (not yet saved) are not offered again.
    QStringList held;
    // Values follow the placeholders: company, consignee, contract pattern, then one per held
    // contract for the not-in list.
    QVariantList values { boxText(u"Combo1(0)"_s), boxText(u"Combo1(4)"_s), SqlDialect::containsPattern(text) };
    Recordset *rows = lineRecordset();
    const int column = rows->columnIndex(u"htbh"_s);
    // Held numbers are taken as they stand, untrimmed; empty ones add no placeholder.
    for (int row = 0; column >= 0 && row < rows->recordCount(); ++row) {
        const QString contract = Sql::text(rows->valueAt(row, column));
        if (contract.isEmpty())
            continue;
        held << u"?"_s;
        values << contract;
    }
    // NOT EXISTS, not NOT IN: a row without a contract number must not hide every contract.
    const QString statement
        = u"select h.htbh, h.djrq, h.khbh, h.khmc, h.gsmc, h.bizh, sum(coalesce(b.sl, 0)) as sl, "
          "sum(coalesce(b.je, 0)) as je, b.dw, h.qydz, h.yxqsrq, h.yxjzrq "
          "from yy_gw_wxht_b b inner join yy_gw_wxht_h h on b.htbh = h.htbh "
          "where h.gsmc = ? and h.khmc = ? and "_s
        + db.dialect().containsCondition(u"h.htbh"_s)
        + u" and not exists (select 1 from yy_xyz_nb n where n.htbh = h.htbh)"_s
        + (held.isEmpty() ? QString() : u" and h.htbh not in ("_s + held.join(u", "_s) + u")"_s)
        + u" group by h.htbh, h.djrq, h.khbh, h.khmc, h.gsmc, h.qydz, h.yxqsrq, h.yxjzrq, b.dw, h.bizh"
          " order by h.htbh, b.dw"_s;
    // Grouping by b.dw gives one row per contract and unit, so a contract with lines in two units
    // shows twice; not exists drops contracts already on any saved letter.
    return showLookUp(statement, values);
}

void YY_XyZ_New_Rpt::lineTextChanged(int column, const QString &text)
{
    // Typing in the contract column reruns the look-up with the text; any other column only shows
    // the look-up again.
    if (column == Htbh) {
        lookUpContracts(text);
        return;
    }
    if (lookUp())
        lookUp()->show();
}
