/*
 * Builds the verification-form window from three tab definitions and adds what the generic
 * VerificationTab lacks: checks on leaving a line edit, filled-in counts, invoice picking on the
 * returns tab, and checks inside each save. Leaving a watched QLineEdit runs eventFilter, then
 * checkField, then checkPasses, all driven by the fieldChecks() table. m_checking stops the
 * prompts and focus moves of one check from starting another. A save on any tab refreshes the
 * batch tab and reloads the invoice list; a cancel reloads only the invoice list. m_invoiceBefore
 * is set when a return starts editing and after each good pick, and a failed pick restores it.
 */
#include "verification/cy_hxd_djb.h"

#include "frame/workarea.h"
#include "platform/db/database.h"
#include "platform/db/money.h"
#include "platform/db/sql.h"
#include "platform/ui/fieldbinder.h"
#include "platform/ui/fieldformat.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"
#include "platform/ui/windowborder.h"
#include "platform/ui/windowpin.h"
#include "verification/formledger.h"
#include "verification/formnumber.h"
#include "verification/verificationtab.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

using Kind = VerificationField::Kind;

// Texts shown by the field checks and the save checks; Title is the caption of the check prompts
// and of the missing-sheet prompt.
const QString Title = u"系统提示"_s;
const QString DateMessage = u"日期输入有误，请重新核对！"_s;
const QString NineMessage = u"核销单号编码为9位半角字符，请核对！"_s;
const QString OrderMessage = u"起始编号不能大于终止编号，请核对！"_s;
const QString RangeMessage = u"此核销单号组已有领用过（部分或全部），不能再次领用！"_s;
const QString ReturnedMessage = u"此核销单号已经回收过，不能再次回收！"_s;
const QString BatchMessage = u"此核销单号段与已有的外管局领单重叠，请核对！"_s;
const QString SheetGoneMessage = u"这张发票的明细单已不存在，没有取用任何资料。"_s;

// Box object names are built from an index, so text1(3) gives Text1(3); the tab definitions and
// fieldChecks() must use the same names, or tabOf() and field() will not find the box.
QString text1(int i)
{
    return u"Text1("_s + QString::number(i) + u')';
}

QString combo1(int i)
{
    return u"Combo1("_s + QString::number(i) + u')';
}

// Tab 0, the batches: its four count columns are zeroed when a row is added, and the BatchCount
// check fills gl_fenshu and sy_fenshu while the end number is edited.
VerificationTabDefinition batchTab()
{
    VerificationTabDefinition def;
    def.index = 0;
    def.caption = u"外管局领单"_s;
    def.table = u"cy_hxd_wgj_ld"_s;
    def.source = u"select * from cy_hxd_wgj_ld order by djrq, row_id"_s;
    def.gridName = u"TDBGrid1"_s;
    def.gridColumns = { { u"djrq"_s, u"请领日期"_s }, { u"start"_s, u"起始号码"_s },
        { u"endH"_s, u"终止号码"_s }, { u"GSMC"_s, u"公司名称"_s }, { u"lqr"_s, u"领取人"_s } };
    def.fields
        = { { text1(0), u"领取日期："_s, u"djrq"_s, Kind::Date }, { text1(1), u"起始号码："_s, u"start"_s },
              { text1(2), u"终止号码："_s, u"endh"_s }, { combo1(0), u"申领公司："_s, u"gsmc"_s, Kind::List },
              { combo1(1), u"申领人员："_s, u"lqr"_s, Kind::List },
              { u"T_Zj"_s, u"共领份数："_s, u"gl_fenshu"_s, Kind::Count },
              { u"T_Yy"_s, u"已用份数："_s, u"yy_fenshu"_s, Kind::Count },
              { u"T_Sy"_s, u"剩余份数："_s, u"sy_fenshu"_s, Kind::Count },
              { u"T_hs"_s, u"回收份数："_s, u"hs_fenshu"_s, Kind::Count } };
    def.dateColumn = u"djrq"_s;
    def.countColumns = { u"gl_fenshu"_s, u"yy_fenshu"_s, u"sy_fenshu"_s, u"hs_fenshu"_s };
    def.zeroOnAdd = def.countColumns;
    def.numberColumns = { u"start"_s, u"endh"_s };
    return def;
}

VerificationTabDefinition returnTab()
{
    VerificationTabDefinition def;
    def.index = 1;
    def.caption = u"核销单回收"_s;
    def.table = u"cy_hxd_gsly"_s;
    def.source = u"select * from cy_hxd_gsly order by hxdh, djrq, row_id"_s;
    def.gridName = u"TDBGrid2"_s;
    def.gridColumns
        = { { u"hXDH"_s, u"核销单号"_s }, { u"fpbh"_s, u"发票编号"_s }, { u"htbh"_s, u"外销合同"_s },
              { u"djrq"_s, u"核销日期"_s }, { u"GSMC"_s, u"公司名称"_s }, { u"ldy"_s, u"核销员"_s } };
    def.secondFrameName = u"Frame2"_s;
    def.secondFrameCaption = u"当前核销单补充资料"_s;
    def.fields = { { text1(3), u"核销日期："_s, u"djrq"_s, Kind::Date },
        { text1(4), u"核销单号："_s, u"hxdh"_s }, { combo1(2), u"发票号码："_s, u"fpbh"_s, Kind::List },
        { combo1(6), u"贸易方式："_s, u"myfs"_s, Kind::List },
        { combo1(7), u"收汇方式："_s, u"shfs"_s, Kind::List }, { text1(5), u"外销合同："_s, u"htbh"_s },
        { text1(6), u"核销币种："_s, u"bizh"_s }, { text1(7), u"核销总值："_s, u"hxje"_s, Kind::Number },
        { text1(8), u"装运期限："_s, u"zyqx"_s }, { text1(9), u"公司名称："_s, u"gsmc"_s },
        { combo1(3), u"核 销 员："_s, u"ldy"_s, Kind::List }, { text1(10), u"报关单号："_s, u"bgdh"_s },
        { text1(11), u"商品名称："_s, u"cpmc"_s }, { text1(12), u"包装件数："_s, u"jianshu"_s, Kind::Number },
        { text1(13), u"包装单位："_s, u"b_zdw"_s } };
    // The eight amount boxes follow the fixed fields as Text1(19) through Text1(26), in the order
    // of this list.
    const QList<QPair<QString, QString>> amounts { { u"收汇金额"_s, u"shje"_s }, { u"退赔款额"_s, u"tpke"_s },
        { u"抵扣料值"_s, u"dklz"_s }, { u"加工料值"_s, u"jglz"_s }, { u"运（保）费"_s, u"ybf"_s },
        { u"其它费用"_s, u"qtfy"_s }, { u"佣金回扣"_s, u"yjhk"_s }, { u"差   额"_s, u"chae"_s } };
    for (int i = 0; i < amounts.size(); ++i)
        def.fields.append({ text1(19 + i), amounts.at(i).first, amounts.at(i).second, Kind::Number, true });
    def.dateColumn = u"djrq"_s;
    def.numberColumns = { u"hxdh"_s };
    return def;
}

VerificationTabDefinition issueTab()
{
    VerificationTabDefinition def;
    def.index = 2;
    def.caption = u"核销单领用"_s;
    def.table = u"cy_hxd_gshs"_s;
    def.source = u"select * from cy_hxd_gshs order by hxdh_st, hxdh_en, djrq, row_id"_s;
    def.gridName = u"TDBGrid3"_s;
    def.gridColumns = { { u"hxdh_st"_s, u"起始单号"_s }, { u"hxdh_en"_s, u"终止单号"_s },
        { u"htbh"_s, u"合同号码"_s }, { u"ly_fenshu"_s, u"领用份数"_s }, { u"djrq"_s, u"领用日期"_s },
        { u"hxy"_s, u"领单员"_s }, { u"GSMC"_s, u"公司名称"_s } };
    def.fields = { { text1(14), u"领用日期："_s, u"djrq"_s, Kind::Date },
        { text1(15), u"起始单号："_s, u"hxdh_st"_s }, { text1(16), u"终止单号："_s, u"hxdh_en"_s },
        { combo1(4), u"公司名称："_s, u"gsmc"_s, Kind::List },
        { combo1(5), u"领 单 员："_s, u"hxy"_s, Kind::List }, { text1(17), u"外销合同："_s, u"htbh"_s },
        { text1(18), u"领用份数："_s, u"ly_fenshu"_s, Kind::Number } };
    def.dateColumn = u"djrq"_s;
    def.numberColumns = { u"hxdh_st"_s, u"hxdh_en"_s };
    return def;
}

// Reads a line edit or a combo box the same way; any other widget, or a null one, reads as empty
// text.
QString trimmedText(QWidget *box)
{
    if (auto *edit = qobject_cast<QLineEdit *>(box))
        return edit->text().trimmed();
    if (auto *combo = qobject_cast<QComboBox *>(box))
        return combo->currentText().trimmed();
    return {};
}

// Replaces the items but keeps the shown text: it is read before clear() and put back as the edit
// text, with the box's signals blocked while it is refilled.
void fill(QComboBox *box, const QStringList &items)
{
    const QSignalBlocker blocker(box);
    const QString kept = box->currentText();
    box->clear();
    box->addItems(items);
    box->setEditText(kept);
}

} // namespace

// A field's rows run in this order and stop at the first failure, so an end number is checked for
// nine characters before its order against the start, and a count is filled only after every
// earlier row passed. A failing end-number row puts the focus back on its start box, Text1(1) or
// Text1(15).
const QList<CY_HXD_Djb::FieldCheck> &CY_HXD_Djb::fieldChecks()
{
    static const QList<FieldCheck> checks {
        { text1(0), Rule::Date, DateMessage, text1(0), {} },
        { text1(1), Rule::Number, NineMessage, text1(1), {} },
        { text1(2), Rule::Number, NineMessage, text1(1), {} },
        { text1(2), Rule::EndAfterStart, OrderMessage, text1(1), text1(1) },
        { text1(2), Rule::BatchCount, {}, {}, text1(1) },
        { text1(3), Rule::Date, DateMessage, text1(3), {} },
        { text1(8), Rule::Date, DateMessage, text1(8), {} },
        { text1(4), Rule::NumberOrEmpty, NineMessage, text1(4), {} },
        { text1(4), Rule::ReturnFree, ReturnedMessage, {}, {} },
        { text1(14), Rule::Date, DateMessage, text1(14), {} },
        { text1(15), Rule::Number, NineMessage, text1(15), {} },
        { text1(16), Rule::Number, NineMessage, text1(15), {} },
        { text1(16), Rule::EndAfterStart, OrderMessage, text1(15), text1(15) },
        { text1(16), Rule::RangeFree, RangeMessage, text1(15), text1(15) },
        { text1(16), Rule::RangeCount, {}, {}, text1(15) },
    };
    return checks;
}

CY_HXD_Djb::CY_HXD_Djb(QWidget *parent)
    : QWidget(parent, WindowBorder::fixedSingle().flags(Qt::Window))
{
    setObjectName(u"CY_HXD_Djb"_s);
    setWindowTitle(u"核销单管理"_s);
    setAttribute(Qt::WA_DeleteOnClose);

    m_sstab = new QTabWidget(this);
    m_sstab->setObjectName(u"SSTab1"_s);
    // The order of this list gives the indexes 0, 1 and 2 that m_tabs.at() relies on here, in
    // tabSaved() and in pickInvoice().
    for (const VerificationTabDefinition &def : { batchTab(), returnTab(), issueTab() }) {
        auto *tab = new VerificationTab(def, m_sstab);
        m_sstab->addTab(tab, def.caption);
        m_tabs.append(tab);
        connect(tab, &VerificationTab::saved, this, &CY_HXD_Djb::tabSaved);
        connect(tab, &VerificationTab::cancelled, this, &CY_HXD_Djb::Re_Cload);
        connect(tab, &VerificationTab::returnClicked, this, &QWidget::close);
        // Only line edits get the filter, so leaving a combo box runs no field check.
        for (const VerificationField &field : def.fields) {
            if (qobject_cast<QLineEdit *>(tab->field(field.name)))
                tab->field(field.name)->installEventFilter(this);
        }
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_sstab);

    // OK repeats the checks that guard the counts, in the save's transaction.
    VerificationTab *batches = m_tabs.at(0);
    // Passes when no other batch of the same series shares a serial with start..endh; the row
    // being written is left out by its key. A read error gives -1 and refuses the save with the
    // ledger's error, while a found overlap replaces the text with BatchMessage.
    batches->checkInTransaction = [batches](const Database &database, QString *message) {
        Recordset *rs = batches->recordset();
        const FormNumber start = FormNumber::parse(Sql::text(rs->value(u"start"_s)));
        const FormNumber end = FormNumber::parse(Sql::text(rs->value(u"endh"_s)));
        const int found
            = FormLedger::overlappingBatches(database, start, end, rs->keyAt(rs->position()), message);
        if (found > 0)
            *message = BatchMessage;
        return found == 0;
    };
    VerificationTab *returns = m_tabs.at(1);
    returns->checkInTransaction = [returns](const Database &database, QString *message) {
        Recordset *rs = returns->recordset();
        const QString number = Sql::text(rs->value(u"hxdh"_s)).trimmed();
        // A return with no form number can clash with nothing.
        if (number.isEmpty())
            return true;
        const int found = FormLedger::returnsHolding(database, number, rs->keyAt(rs->position()), message);
        if (found > 0)
            *message = ReturnedMessage;
        return found == 0;
    };
    // The invoice column is never NULL: a return that names no invoice stores the empty text.
    returns->recordset()->setWriteCheck([](Recordset &rs, QString *) {
        // Only a NULL invoice is changed, to empty text; this check never refuses the write.
        if (rs.value(u"fpbh"_s).isNull())
            rs.setValue(u"fpbh"_s, QString(u""_s));
        return true;
    });
    // Remembers the return's invoice when editing begins, so pickInvoice() can restore it after a
    // failed pick.
    connect(returns, &VerificationTab::editingStarted, this,
        [this, returns] { m_invoiceBefore = returns->recordset()->value(u"fpbh"_s); });
    // A pick from the invoice list copies data only while the returns tab is editing; otherwise it
    // is ignored.
    connect(list(combo1(2)), &QComboBox::activated, this, [this, returns] {
        if (returns->isEditing())
            pickInvoice(list(combo1(2))->currentText().trimmed());
    });
    VerificationTab *issues = m_tabs.at(2);
    // Refuses the save when another issued range overlaps start..end as text; a read error (-1)
    // also refuses, with the ledger's error.
    issues->checkInTransaction = [issues](const Database &database, QString *message) {
        Recordset *rs = issues->recordset();
        const QString start = Sql::text(rs->value(u"hxdh_st"_s)).trimmed();
        const QString end = Sql::text(rs->value(u"hxdh_en"_s)).trimmed();
        const int found
            = FormLedger::overlappingRanges(database, start, end, rs->keyAt(rs->position()), message);
        if (found > 0)
            *message = RangeMessage;
        return found == 0;
    };

    // The window spans the work area's width; the rectangle is in twips and is turned into pixels
    // before the size and position are fixed.
    const QRect twips = WorkArea::current().fullWidthWindowRect(300);
    const QRect placed = Twips::toPixels(twips.x(), twips.y(), twips.width(), twips.height());
    setFixedSize(placed.size());
    move(placed.topLeft());
    // The operator may not move the window from there.
    (new WindowPin(this))->pin();

    Combo_load();
    // The returns and the ranges are read first, then the batches.
    for (const int index : { 1, 2, 0 }) {
        QString error;
        // A tab that fails to open shows its error, and the remaining tabs still open.
        if (!m_tabs.at(index)->open(&error))
            Prompt::message(error, 0, Prompt::applicationTitle());
    }
}

CY_HXD_Djb::~CY_HXD_Djb()
{
    for (VerificationTab *tab : std::as_const(m_tabs)) {
        for (const VerificationField &field : tab->definition().fields)
            tab->field(field.name)->removeEventFilter(this);
    }
}

// Looks for a combo box of that name in every tab; returns null when none has one.
QComboBox *CY_HXD_Djb::list(const QString &name) const
{
    for (VerificationTab *tab : m_tabs) {
        if (auto *box = qobject_cast<QComboBox *>(tab->field(name)))
            return box;
    }
    return nullptr;
}

VerificationTab *CY_HXD_Djb::tabOf(const QString &field) const
{
    for (VerificationTab *tab : m_tabs) {
        if (tab->field(field))
            return tab;
    }
    return nullptr;
}

// Fills the company boxes Combo1(0) and Combo1(4) and the staff boxes Combo1(1), Combo1(3) and
// Combo1(5) from the database, Combo1(6) and Combo1(7) from fixed lists, then the invoice box
// through Re_Cload(). A read error is shown once after both reads, and the boxes are filled
// anyway.
void CY_HXD_Djb::Combo_load()
{
    const Database database = Database::shared();
    QString error;
    const QStringList companies = Sql::column(
        database, u"select distinct gsmc from sys_gsmc where gsmc is not null order by gsmc"_s, {}, &error);
    const QStringList staff = Sql::column(
        database, u"select distinct name from sys_gzry where name is not null order by name"_s, {}, &error);
    if (!error.isEmpty())
        Prompt::message(error, 0, Prompt::applicationTitle());
    fill(list(combo1(4)), companies);
    fill(list(combo1(0)), companies);
    for (const int i : { 1, 3, 5 })
        fill(list(combo1(i)), staff);
    fill(list(combo1(6)),
        { u"正常贸易（退税）"_s, u"正常贸易（不退税）"_s, u"作废"_s, u"来料加工"_s, u"进料加工（退税）"_s,
            u"进料加工（不退税）"_s });
    fill(list(combo1(7)), { u"信用证"_s, u"托收"_s, u"自寄单据"_s, u"其他"_s });
    Re_Cload();
}

// Offers only the yy_mxb_h invoices that no return in cy_hxd_gsly names yet; on a read error the
// box keeps its old items.
void CY_HXD_Djb::Re_Cload()
{
    QString error;
    const QStringList invoices = Sql::column(Database::shared(),
        u"select distinct fpbh from yy_mxb_h where fpbh not in (select fpbh from cy_hxd_gsly) order by fpbh"_s,
        {}, &error);
    if (!error.isEmpty()) {
        Prompt::message(error, 0, Prompt::applicationTitle());
        return;
    }
    fill(list(combo1(2)), invoices);
}

// Called after any tab saves: a return saved with an invoice must leave the invoice list, so the
// list is read again.
void CY_HXD_Djb::tabSaved()
{
    m_tabs.at(0)->refresh(); // the counts changed; a batch being edited is kept
    Re_Cload();
}

// Copies an invoice into the return being edited: first the yy_mxb_h header row by fpbh, then the
// package and amount totals of its yy_mxb_b lines. Either all of this is written or none of it.
void CY_HXD_Djb::pickInvoice(const QString &invoice)
{
    VerificationTab *returns = m_tabs.at(1);
    Recordset *rs = returns->recordset();
    const Database database = Database::shared();
    QString error;
    QSqlQuery header(database.sql());
    bool found = false;
    QVariantList copied;
    if (Sql::exec(header,
            u"select htbh, gsmc, bizh, zyqx, hxdh, hgbm, cpmc, b_zdw from yy_mxb_h where fpbh = ?"_s,
            { invoice }, &error)) {
        found = header.next();
        // The eight header values are kept in select order and written below to the columns of the
        // same positions, so hgbm goes into bgdh.
        for (int c = 0; found && c < 8; ++c)
            copied.append(header.value(c));
        if (!found && !Sql::readToEnd(header, &error))
            found = false;
    }
    bool summed = false;
    QVariant packages;
    QVariant amount;
    if (error.isEmpty() && found) {
        QSqlQuery lines(database.sql());
        // The inner and outer coalesce give 0 both for NULL lines and for an invoice with no
        // lines.
        if (Sql::exec(lines,
                u"select coalesce(sum(coalesce(jianshu, 0)), 0), coalesce(sum(coalesce(je, 0)), 0) "
                "from yy_mxb_b where fpbh = ?"_s,
                { invoice }, &error)
            && lines.next()) {
            // Packages are rounded to a whole number, e.g. 12.5 becomes 13.
            packages = qRound64(lines.value(0).toDouble());
            amount = Money::roundToCents(lines.value(1).toDouble());
            summed = true;
        }
    }
    if (!error.isEmpty() || !found || !summed) {
        // Nothing of the pick is kept: the invoice box shows what it held before.
        rs->setValue(u"fpbh"_s, m_invoiceBefore);
        returns->binder()->refresh();
        // A database error is shown under the application title; a missing header or sum row shows
        // SheetGoneMessage under Title.
        Prompt::message(error.isEmpty() ? SheetGoneMessage : error, error.isEmpty() ? 16 : 0,
            error.isEmpty() ? Title : Prompt::applicationTitle());
        return;
    }
    const QStringList columns { u"htbh"_s, u"gsmc"_s, u"bizh"_s, u"zyqx"_s, u"hxdh"_s, u"bgdh"_s, u"cpmc"_s,
        u"b_zdw"_s };
    for (int c = 0; c < columns.size(); ++c)
        rs->setValue(columns.at(c), copied.at(c));
    rs->setValue(u"fpbh"_s, invoice);
    rs->setValue(u"jianshu"_s, packages);
    rs->setValue(u"hxje"_s, amount);
    // The good pick becomes what a later failed pick falls back to.
    m_invoiceBefore = invoice;
}

bool CY_HXD_Djb::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving a field runs its checks; the window losing the focus to another window (a message
    // box among them) or a popup is no leaving.
    if (event->type() == QEvent::FocusOut && !m_checking) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        auto *box = qobject_cast<QWidget *>(watched);
        if (box && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            checkField(box->objectName());
    }
    return QWidget::eventFilter(watched, event);
}

// Returns true without checking when the field is in no tab, its tab is not editing, or a check is
// already running. m_checking stays set during prompts and focus moves, so the focus-outs they
// cause do not start nested checks.
bool CY_HXD_Djb::checkField(const QString &field)
{
    VerificationTab *tab = tabOf(field);
    if (!tab || !tab->isEditing() || m_checking)
        return true;
    m_checking = true;
    bool passed = true;
    for (const FieldCheck &check : fieldChecks()) {
        if (check.field != field)
            continue;
        if (checkPasses(tab, check, tab->field(field)))
            continue;
        passed = false;
        if (!check.message.isEmpty())
            Prompt::message(check.message, 16, Title);
        if (!check.focus.isEmpty())
            tab->field(check.focus)->setFocus();
        break;
    }
    m_checking = false;
    return passed;
}

// Every rule gets the box's trimmed text and its parse; start comes from the box the row names, or
// is parsed from empty text when it names none.
bool CY_HXD_Djb::checkPasses(VerificationTab *tab, const FieldCheck &check, QWidget *box)
{
    const QString text = trimmedText(box);
    const FormNumber number = FormNumber::parse(text);
    const FormNumber start
        = FormNumber::parse(check.start.isEmpty() ? QString() : trimmedText(tab->field(check.start)));
    Recordset *rs = tab->recordset();
    switch (check.rule) {
    case Rule::Date: {
        QVariant value;
        QString message;
        // Empty text passes; anything else must read as a yyyy.MM.dd date.
        return text.isEmpty() || FieldFormat::date(u"yyyy.MM.dd"_s).read(text, &value, &message);
    }
    case Rule::Number:
        return number.hasNineCharacters();
    case Rule::NumberOrEmpty:
        return text.isEmpty() || number.hasNineCharacters();
    case Rule::EndAfterStart:
        // Fails only when both numbers are of one series by sameSeries() and the end serial is not
        // above the start serial, e.g. 000150 to 000100, or an end equal to the start.
        return !start.sameSeries(number) || number.serial > start.serial;
    case Rule::RangeFree: {
        QString error;
        const int found = FormLedger::overlappingRanges(
            rs->database(), start.text, number.text, tab->editedKey(), &error);
        if (found < 0)
            Prompt::message(error, 0, Prompt::applicationTitle());
        // A read error (-1) is shown and then lets the field pass; only a found overlap fails it.
        return found <= 0;
    }
    case Rule::ReturnFree: {
        if (text.isEmpty())
            return true;
        QString error;
        const int found = FormLedger::returnsHolding(rs->database(), text, tab->editedKey(), &error);
        if (found < 0)
            Prompt::message(error, 0, Prompt::applicationTitle());
        // A number another return already holds is cleared from the box before the message
        // appears.
        if (found > 0)
            qobject_cast<QLineEdit *>(box)->clear();
        return found <= 0;
    }
    case Rule::BatchCount:
        // Fills the counts only for an ascending range of one series: e.g. start 000100 and end
        // 000150 give 51 forms, and with 20 used, sy_fenshu becomes 31. This rule never fails.
        if (start.sameSeries(number) && number.serial > start.serial) {
            const int forms = number.serial - start.serial + 1;
            rs->setValue(u"gl_fenshu"_s, forms);
            // What was issued stays issued; the recount on OK has the last word.
            rs->setValue(u"sy_fenshu"_s, forms - rs->value(u"yy_fenshu"_s).toInt());
        }
        return true;
    case Rule::RangeCount:
        if (start.sameSeries(number) && number.serial > start.serial)
            rs->setValue(u"ly_fenshu"_s, number.serial - start.serial + 1);
        return true;
    }
    return true;
}
