/*
 * Defines and runs the dispatch-order entry window on RecordForm. It lays out a frame of text
 * boxes and pick boxes for cy_pcd_rpt, then filters focus and key events to check dates and fees
 * and to resolve typed names. m_typed records pick boxes whose text is not yet matched to a
 * record; leaving the box or pressing OK looks them up through pick. A company pick narrows the
 * invoice list to that company's free invoices. For a new order, newRecordAdded proposes a number
 * in m_proposed, and writeRecord takes it under the numbering's lock during the commit. If the
 * number moved meanwhile, m_renumberedFrom keeps the old one until recordSaved tells the operator.
 */
#include "shipping/cy_pcd_djb.h"

#include "platform/db/documentnumber.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/db/uniquekey.h"
#include "platform/ui/prompt.h"
#include "forms/presetlist.h"
#include "shipping/dispatchprint.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

const QString s_frame = u"Frame1"_s;
const QString s_dateFormat = u"yyyy-MM-dd"_s;
// Indexes into the Text field array and the Combo1 array, matching the control names built in
// definition().
constexpr int s_dateField = 1;
constexpr int s_containerField = 2; // ghfth, filled by the invoice pick
constexpr int s_loadingTimeField = 9;
constexpr int s_feeField = 15;
constexpr int s_companyCombo = 0;
constexpr int s_truckerCombo = 1;
constexpr int s_invoiceCombo = 3;

// The pick boxes, in the order of the Tab key.
constexpr int s_pickCombos[] = { s_companyCombo, s_invoiceCombo, s_truckerCombo };

// Invoices that no order names yet. Callers append either " order by fpbh" or a company condition
// followed by the order.
const QString s_freeInvoices = u"select distinct fpbh from yy_mxb_h where fpbh not in (select fpbh from cy_pcd_rpt)"_s;

constexpr int s_rowTop = 225;
constexpr int s_rowStep = 450;
// Rows are 450 twips apart, starting at 225. Row 11 (the remark), for example, tops at 225 + 4950
// = 5175.
constexpr int rowTop(int row) { return s_rowTop + row * s_rowStep; }

} // namespace

// One sequence for all years: "PC" and four digits, one above the greatest numeric serial.
DocumentNumbering CY_Pcd_Djb::numbering()
{
    DocumentNumbering result;
    result.prefix = u"PC"_s;
    result.table = u"cy_pcd_rpt"_s;
    result.keyColumn = u"pcdh"_s;
    result.monthly = false;
    result.serialDigits = 4;
    return result;
}

RecordForm::Definition CY_Pcd_Djb::definition()
{
    Definition def;
    def.caption = u"派车单录入表"_s;
    def.designSize = QSize(11910, 7155);
    def.placement = Placement::FullWidth;
    def.font = { u"宋体"_s, 10.5 };
    def.table = u"cy_pcd_rpt"_s;
    def.codeColumns = { u"pcdh"_s };
    def.recordSource = u"select * from cy_pcd_rpt order by row_id"_s;
    // The number Text(0) and the date Text(1) must be filled.
    def.requiredFields = { 0, 1 };

    QList<Control> &c = def.controls;
    c << Control::grid(u"TDBGrid3"_s, QRect(0, 0, 2565, 7100)) << Control::frame(s_frame, QRect(2625, -75, 9270, 7185));
    int label = 0;
    // Each call takes the next Label1 index, so labels are numbered in call order, not by row.
    auto caption = [&](int left, int row, const QString &text) {
        c << Control::label(u"Label1(%1)"_s.arg(label++), QRect(left, rowTop(row) + 75, 0, 0), text).in(s_frame);
    };
    // Text boxes are 375 twips high and combo boxes 360. An omitted format leaves the text
    // unformatted.
    auto text = [&](int index, int left, int row, int width, const QString &column, const FieldFormat &format = {}) {
        c << Control::textBox(u"Text(%1)"_s.arg(index), QRect(left, rowTop(row), width, 375), column)
                 .in(s_frame)
                 .withFormat(format);
    };
    auto combo = [&](int index, int left, int row, int width, const QString &column, const QStringList &items = {}) {
        c << Control::comboBox(u"Combo1(%1)"_s.arg(index), QRect(left, rowTop(row), width, 360), column, items)
                 .in(s_frame);
    };
    const FieldFormat number = FieldFormat::generalNumber();
    caption(60, 0, u"派车单号:"_s);
    text(0, 1500, 0, 2400, u"pcdh"_s);
    caption(4650, 0, u"派车日期:"_s);
    text(1, 6200, 0, 2400, u"djrq"_s, FieldFormat::date(s_dateFormat));
    caption(60, 1, u"派车公司:"_s);
    combo(0, 1500, 1, 3000, u"pcgs"_s);
    caption(4650, 1, u"发票编号:"_s);
    combo(3, 6200, 1, 2900, u"fpbh"_s);
    caption(60, 2, u"拖车公司:"_s);
    combo(1, 1500, 2, 3000, u"tcgs"_s);
    caption(4650, 2, u"是否需要司机本:"_s);
    combo(2, 6200, 2, 1200, u"sjb"_s, { u"是"_s, u"否"_s });
    caption(60, 3, u"柜号/封条号组："_s);
    text(2, 1500, 3, 7600, u"ghfth"_s);
    caption(60, 4, u"所需货柜型号数量"_s);
    caption(1500, 4, u"20’柜型："_s);
    text(3, 2500, 4, 700, u"escg"_s, number);
    caption(3300, 4, u"40’HQ："_s);
    text(4, 4200, 4, 700, u"sscgg"_s, number);
    caption(5000, 4, u"40’柜型："_s);
    text(5, 6000, 4, 700, u"sscg"_s, number);
    caption(6800, 4, u"45’柜型："_s);
    text(6, 7800, 4, 700, u"sswcg"_s, number);
    caption(60, 5, u"装货地址："_s);
    text(7, 1500, 5, 7600, u"zhdz"_s);
    caption(60, 6, u"转关地点："_s);
    text(8, 1500, 6, 7600, u"zgdz"_s);
    caption(60, 7, u"装货时间："_s);
    // The loading time takes a date and time. checkLeaving reads it with the same dateTime format.
    text(9, 1500, 7, 3000, u"zhsj"_s, FieldFormat::dateTime(s_dateFormat));
    caption(4650, 7, u"装货地电话："_s);
    text(11, 6200, 7, 2900, u"zhdh"_s);
    caption(60, 8, u"装货联系人："_s);
    text(14, 1500, 8, 3000, u"zhlxr"_s);
    caption(4650, 8, u"重柜纸交付："_s);
    text(10, 6200, 8, 2900, u"zgzjf"_s);
    caption(60, 9, u"交付人电话："_s);
    text(12, 1500, 9, 3000, u"jfrdh"_s);
    caption(4650, 9, u"交付联系人："_s);
    text(13, 6200, 9, 2900, u"jflxr"_s);
    caption(60, 10, u"拖车运费："_s);
    text(15, 1500, 10, 2000, u"pcfy"_s, number);
    caption(3600, 10, u"元人民币"_s);
    caption(60, 11, u"备         注："_s);
    text(16, 1500, 11, 7600, u"beizhu"_s);

    constexpr int step = 640;
    QList<QPoint> at;
    // Slots 0 to 3 and 5 to 10, 640 twips apart. Slot 4, at x 105 + 2560 = 2665, is left free for
    // the print button below.
    for (const int slot : { 0, 1, 2, 3, 5, 6, 7, 8, 9, 10 })
        at.append(QPoint(105 + slot * step, 6450));
    c << buttonBar(s_frame, at,
        { u"前端"_s, u"向前"_s, u"向后"_s, u"后端"_s, u"新增"_s, u"删除"_s, u"编辑"_s, u"确认"_s, u"取消"_s, u"返回"_s });
    Control print;
    print.name = u"Cmdprint"_s;
    print.kind = Control::Kind::Button;
    print.twips = QRect(105 + 4 * step, 6450, 615, 610);
    print.container = s_frame;
    print.caption = u"打印"_s;
    c << print;

    def.gridColumns = { { u"pcdh"_s, u"派车单号"_s, 1200 }, { u"tcgs"_s, u"拖车公司"_s, 1300 } };
    def.tabOrder = { u"Text(0)"_s, u"Text(1)"_s, u"Combo1(0)"_s, u"Combo1(3)"_s, u"Combo1(1)"_s, u"Combo1(2)"_s };
    for (int i = 2; i <= 9; ++i)
        def.tabOrder << u"Text(%1)"_s.arg(i);
    // The boxes from row 7 onward are numbered out of layout order, so Tab follows their positions
    // (11, 14, 10, 12, 13), not their indexes.
    def.tabOrder << u"Text(11)"_s << u"Text(14)"_s << u"Text(10)"_s << u"Text(12)"_s << u"Text(13)"_s << u"Text(15)"_s
                 << u"Text(16)"_s;
    return def;
}

CY_Pcd_Djb::CY_Pcd_Djb(QWidget *parent)
    : RecordForm(definition(), parent)
{
    // All four combo boxes get the filter, including the yes/no box Combo1(2). Enter and Return in
    // any of them move focus to the next control.
    for (int i = 0; i < 4; ++i) {
        if (QComboBox *box = combo(i))
            box->installEventFilter(this);
    }
    // These three fields are checked by checkLeaving when they lose focus.
    for (const int index : { s_dateField, s_loadingTimeField, s_feeField }) {
        if (QWidget *box = field(index))
            box->installEventFilter(this);
    }
    for (const int index : s_pickCombos) {
        QComboBox *box = combo(index);
        if (!box)
            continue;
        // Picking from the list looks the text up at once.
        connect(box, &QComboBox::activated, this, [this, index] { pick(index); });
        // A name typed and not picked is looked up as if picked when the box is left or at OK.
        if (box->lineEdit())
            connect(box->lineEdit(), &QLineEdit::textEdited, this, [this, index] { m_typed.insert(index); });
    }
    // Prints the order by the number shown in Text(0).
    if (auto *print = qobject_cast<QAbstractButton *>(control(u"Cmdprint"_s)))
        connect(print, &QAbstractButton::clicked, this,
            [this] { printDispatchOrder(fieldText(0), recordset()->database(), this); });
    // OK (once saved) and Cancel end the edit: the invoice list is whole again.
    connect(this, &RecordForm::stateChanged, this, [this](State state) {
        if (state == State::Browsing) {
            // A company pick may have narrowed the invoice list; in browsing the list shows every
            // free invoice again.
            m_typed.clear();
            m_proposed.clear();
            loadInvoiceList();
        }
    });
}

QComboBox *CY_Pcd_Djb::combo(int index) const
{
    // Returns null when no Combo1 control has that index.
    return qobject_cast<QComboBox *>(control(u"Combo1(%1)"_s.arg(index)));
}

QStringList CY_Pcd_Djb::invoiceList() const
{
    QStringList list;
    if (QComboBox *box = combo(s_invoiceCombo)) {
        for (int i = 0; i < box->count(); ++i)
            list << box->itemText(i);
    }
    return list;
}

void CY_Pcd_Djb::loaded()
{
    loadCompanyLists();
    loadInvoiceList();
}

void CY_Pcd_Djb::loadCompanyLists()
{
    const Database database = recordset()->database();
    QString error;
    QString failure;
    PresetList::replace(combo(s_companyCombo),
        Sql::column(database, u"select distinct gsmc from sys_gsmc where gsmc is not null order by gsmc"_s, {}, &error));
    PresetList::replace(combo(s_truckerCombo),
        Sql::column(database, u"select distinct gsmc from sys_tcgs where gsmc is not null order by gsmc"_s, {}, &failure));
    if (error.isEmpty())
        error = failure;
    // A list that cannot be read stays empty; the operator may still type the name.
    if (!error.isEmpty())
        Prompt::message(error, 0, Prompt::applicationTitle());
}

void CY_Pcd_Djb::loadInvoiceList()
{
    QString error;
    const QStringList invoices
        = Sql::column(recordset()->database(), s_freeInvoices + u" order by fpbh"_s, {}, &error);
    // On a read error the box keeps its previous items.
    if (!error.isEmpty()) {
        Prompt::message(error, 0, Prompt::applicationTitle());
        return;
    }
    PresetList::replace(combo(s_invoiceCombo), invoices);
}

void CY_Pcd_Djb::newRecordAdded()
{
    QString error;
    // Proposes the next number for today. On a failure the operator is told, and the field gets
    // whatever text came back.
    m_proposed = NextDocumentNumber(numbering(), QDate::currentDate(), recordset()->database(), &error);
    m_renumberedFrom.clear();
    if (!error.isEmpty())
        Prompt::message(error, 0, Prompt::applicationTitle());
    setFieldText(0, m_proposed);
    setFieldText(s_dateField, QDate::currentDate().toString(s_dateFormat));
}

bool CY_Pcd_Djb::numberTaken(const QString &number, QString *error) const
{
    const Recordset *rs = recordset();
    // The order being edited may keep its own number.
    const QVariant own = rs->editMode() == Recordset::EditMode::Adding ? QVariant() : rs->keyAt(rs->position());
    return Sql::keyTaken(rs->database(), u"cy_pcd_rpt"_s, u"pcdh"_s, number, u"row_id"_s, own, error);
}

bool CY_Pcd_Djb::prepareRecordWrite(QString *refusal)
{
    QString number = fieldText(0).trimmed();
    // The trimmed number goes back into the field, so the check and the save see the same text.
    if (number != fieldText(0))
        setFieldText(0, number);
    // OK takes the proposed number inside its transaction (writeRecord).
    if (m_takingNumber && number == m_proposed)
        return true;
    QString error;
    // A free number passes. A read failure refuses the save with the database's error.
    if (!numberTaken(number, &error)) {
        if (!error.isEmpty()) {
            *refusal = error;
            return false;
        }
        return true;
    }
    // A taken number that the operator typed, or changed from the proposal, is refused and must be
    // changed by hand.
    if (m_proposed.isEmpty() || number != m_proposed) {
        *refusal = u"派车单号“%1”已经存在，请换一个编号。"_s.arg(number);
        return false;
    }
    // The proposed number was saved by another operator meanwhile: take the next free one.
    const QString next = NextDocumentNumber(numbering(), QDate::currentDate(), recordset()->database(), &error);
    if (next.isEmpty()) {
        *refusal = error;
        return false;
    }
    // Only the first displaced number is kept. If PC0012 is taken, the field shows the next free
    // number and the later message still names PC0012.
    if (m_renumberedFrom.isEmpty())
        m_renumberedFrom = number;
    m_proposed = next;
    setFieldText(0, next);
    return true;
}

bool CY_Pcd_Djb::writeRecord(QString *error)
{
    // A name typed and not looked up yet (or not found) is looked up now: the order is stored
    // with what it names, or not at all.
    for (const int index : s_pickCombos) {
        // Only boxes marked as typed are looked up again. A box resolved through its list is
        // skipped.
        if (!m_typed.contains(index))
            continue;
        const QString text = combo(index)->currentText().trimmed();
        const Pick result = pick(index);
        // Found and Empty let the save go on. Failed and Refused were already told by pick, and
        // NotFound gets its message here before the save stops.
        if (result == Pick::Found || result == Pick::Empty)
            continue;
        if (result == Pick::NotFound) {
            Prompt::message(notFoundMessage(index).arg(text), 16, Prompt::defaultTitle());
            combo(index)->setFocus(Qt::OtherFocusReason);
        }
        error->clear(); // told
        return false;
    }
    const QString number = fieldText(0).trimmed();
    // A number other than the current proposal goes through the base write with no lock.
    if (m_proposed.isEmpty() || number != m_proposed)
        return RecordForm::writeRecord(error);
    // The proposed number is taken under the numbering's lock in the transaction that writes the
    // order, so that dispatchers saving at once wait for each other instead of being refused; one
    // saved meanwhile gives way to the next free number.
    Recordset *rs = recordset();
    QString savedAs = number;
    const auto take = [&](const Database &database, QString *message) {
        // takeDocumentNumber returns the number actually taken, or the empty text on failure. When
        // it differs from the proposal, the order's pcdh is rewritten inside the same transaction.
        savedAs = takeDocumentNumber(numbering(), number, database, message);
        if (savedAs.isEmpty())
            return false;
        if (savedAs != number) {
            m_proposed = savedAs;
            if (!rs->setValue(u"pcdh"_s, savedAs) || !rs->update()) {
                *message = rs->lastError();
                return false;
            }
        }
        return true;
    };
    // m_takingNumber is set only around this commit. While it is set, prepareRecordWrite lets the
    // proposal pass without the duplicate test.
    m_takingNumber = true;
    rs->setHeld(true); // only for the commit, which then writes the order inside its transaction
    const bool ok = Recordset::commitHeld({ rs }, error, take, {});
    rs->setHeld(false);
    m_takingNumber = false;
    if (!ok) {
        // The failed commit gave the order back its number; show it again.
        m_proposed = number;
        setFieldText(0, number);
        return false;
    }
    // Records the displaced proposal so recordSaved can name both numbers; an earlier displacement
    // is kept.
    if (savedAs != number && m_renumberedFrom.isEmpty())
        m_renumberedFrom = number;
    return true;
}

bool CY_Pcd_Djb::explainFailure(const QString &error, QString *message) const
{
    // The error text is not read; the current number is tested against the database again instead.
    Q_UNUSED(error);
    const QString number = fieldText(0).trimmed();
    // Outside editing, or when the number is free, the failure is not a number clash and the base
    // explanation is used.
    if (state() != State::Editing || !numberTaken(number))
        return false;
    // Another operator saved the number between the test and the write; the unique key refused it.
    *message = number == m_proposed ? u"派车单号“%1”刚被他人使用，请再按确认，以下一个编号保存。"_s.arg(number)
                                    : u"派车单号“%1”已经存在，请换一个编号。"_s.arg(number);
    return true;
}

void CY_Pcd_Djb::recordSaved()
{
    // The message is shown once, then cleared for the next order.
    if (!m_renumberedFrom.isEmpty()) {
        Prompt::message(u"派车单号“%1”已被他人使用，本派车单已存为“%2”。"_s.arg(m_renumberedFrom, fieldText(0)), 64,
            Prompt::defaultTitle());
        m_renumberedFrom.clear();
    }
}

void CY_Pcd_Djb::recordDeleted()
{
    // A deleted order frees its invoice, so the list is read again.
    loadInvoiceList();
}

bool CY_Pcd_Djb::copyRow(
    const QString &statement, const QString &value, const QList<QPair<QString, QString>> &copies)
{
    // Copies from the first row the statement returns: each source column goes to its target
    // column.
    QSqlQuery query(recordset()->database().sql());
    QString error;
    if (!Sql::exec(query, statement, { value }, &error)) {
        Prompt::message(error, 0, Prompt::applicationTitle());
        return false;
    }
    // No matching row reports false without a message. Only a failed query tells the operator.
    if (!query.next())
        return false; // nothing found: nothing copied, no message
    const QSqlRecord row = query.record();
    for (const auto &[source, target] : copies) {
        const QVariant copied = row.value(source);
        // The container number goes into Text(2), the field of ghfth, instead of being set
        // directly on the recordset.
        if (target == u"ghfth")
            setFieldText(s_containerField, Sql::text(copied));
        else
            recordset()->setValue(target, copied);
    }
    return true;
}

QString CY_Pcd_Djb::notFoundMessage(int index)
{
    // Every index other than the two company boxes gets the invoice message.
    switch (index) {
    case s_companyCombo:
        return u"派车公司 %1 不存在，请从列表中选择。"_s;
    case s_truckerCombo:
        return u"拖车公司 %1 不存在，请从列表中选择。"_s;
    default:
        return u"发票 %1 不存在或已派车，请从列表中选择。"_s;
    }
}

CY_Pcd_Djb::Pick CY_Pcd_Djb::pick(int index)
{
    QComboBox *box = combo(index);
    // Outside editing, or when the box is missing, a pick is a no-op reported as Empty.
    if (state() != State::Editing || !box)
        return Pick::Empty;
    const QString text = box->currentText().trimmed();
    // Until a record is found the box stays marked: OK looks it up again and refuses what it cannot find.
    m_typed.insert(index);
    // An emptied box names nothing, so there is nothing left for OK to look up.
    if (text.isEmpty()) {
        m_typed.remove(index);
        return Pick::Empty;
    }
    // What the text names, as picked from the box's list: a company or trucking company by name, an
    // invoice without another order (of the company chosen, once there is one).
    QString statement;
    QVariantList values { text };
    if (index == s_companyCombo) {
        statement
            = u"select gsmc from sys_gsmc where "_s + Sql::keyMatches(u"gsmc"_s) + u" order by row_id"_s;
    } else if (index == s_truckerCombo) {
        statement
            = u"select gsmc from sys_tcgs where "_s + Sql::keyMatches(u"gsmc"_s) + u" order by row_id"_s;
    } else {
        // An invoice counts only if no other order names it. An existing order's own row is
        // excluded, so it can keep its invoice. When the company box holds text, the invoice must
        // also belong to that company.
        statement = u"select i.fpbh from yy_mxb_h i where "_s + Sql::keyMatches(u"i.fpbh"_s)
            + u" and not exists (select 1 from cy_pcd_rpt o where o.fpbh = i.fpbh"_s;
        const Recordset *rs = recordset();
        if (rs->editMode() != Recordset::EditMode::Adding) {
            statement += u" and o.row_id <> ?"_s; // the order's own invoice stays its own
            // Values are appended in the order of the placeholders: the text, then the order's own
            // key, then the company.
            values << rs->keyAt(rs->position());
        }
        statement += u")"_s;
        if (const QString company = combo(s_companyCombo)->currentText(); !company.trimmed().isEmpty()) {
            statement += u" and "_s + Sql::keyMatches(u"i.gsmc"_s);
            values << company;
        }
        statement += u" order by i.row_id"_s;
    }
    QString error;
    bool read = false;
    const QVariant found = Sql::scalar(recordset()->database(), statement, values, &error, &read);
    if (!read) {
        Prompt::message(error, 0, Prompt::applicationTitle());
        return Pick::Failed;
    }
    if (found.isNull())
        return Pick::NotFound;
    // The record's own name, as the list shows it; the bound column takes it.
    const QString stored = Sql::text(found);
    // The box shows the record's name trimmed, as the list does. It is changed only when it
    // differs.
    if (box->currentText() != stored.trimmed())
        box->setEditText(stored.trimmed());
    bool taken = true;
    // Only a company pick can be refused. The trucker and invoice picks copy their row, and their
    // copy result does not change the Found result.
    if (index == s_companyCombo)
        taken = pickCompany(stored);
    else if (index == s_truckerCombo)
        copyRow(u"select * from sys_tcgs where gsmc = ? order by row_id"_s, stored,
            { { u"ywmc"_s, u"e_tcgs"_s }, { u"dizhi"_s, u"tcgs_dz"_s }, { u"phone"_s, u"tcgs_phone"_s },
                { u"fax"_s, u"tcgs_fax"_s }, { u"lxr"_s, u"tcgs_lxr"_s } });
    else
        copyRow(u"select * from yy_mxb_h where fpbh = ? order by row_id"_s, stored,
            { { u"htbh"_s, u"htbh"_s }, { u"jzxh"_s, u"ghfth"_s } });
    // The box is unmarked after any match, including a refused company.
    m_typed.remove(index);
    return taken ? Pick::Found : Pick::Refused;
}

bool CY_Pcd_Djb::pickCompany(const QString &name)
{
    QComboBox *company = combo(s_companyCombo);
    QString error;
    // Lists the free invoices of that company only, by exact name.
    const QStringList invoices = Sql::column(recordset()->database(),
        s_freeInvoices + u" and gsmc = ? order by fpbh"_s, { name }, &error);
    if (!error.isEmpty()) {
        Prompt::message(error, 0, Prompt::applicationTitle());
        return false;
    }
    if (invoices.isEmpty()) {
        Prompt::message(u"此公司没有要派车的新发票，不能派车！"_s, 16, Prompt::defaultTitle());
        // The order stays as typed; only the company box goes back.
        company->setCurrentIndex(-1);
        company->setEditText(m_companyBefore);
        return false;
    }
    // The invoice box now offers only this company's free invoices, until browsing reloads the
    // full list.
    PresetList::replace(combo(s_invoiceCombo), invoices);
    copyRow(u"select * from sys_gsmc where gsmc = ? order by row_id"_s, name,
        { { u"e_gsmc"_s, u"e_gsmc"_s }, { u"gsdz"_s, u"gs_dizh"_s }, { u"e_gsdz"_s, u"egs_dz"_s },
            { u"gs_phone"_s, u"gs_phone"_s }, { u"gs_fax"_s, u"gs_fax"_s } });
    // A later refusal restores this company.
    m_companyBefore = company->currentText();
    return true;
}

bool CY_Pcd_Djb::checkLeaving(QWidget *box)
{
    // m_checking stops the focus changes caused by the message and refocus from running the check
    // again.
    if (state() != State::Editing || m_checking)
        return true;
    // The box must be one of the three filtered fields; any other widget is treated as the fee.
    const int index = box == field(s_dateField) ? s_dateField
        : box == field(s_loadingTimeField)     ? s_loadingTimeField
                                               : s_feeField;
    const FieldFormat format = index == s_feeField ? FieldFormat::generalNumber()
        : index == s_dateField                     ? FieldFormat::date(s_dateFormat)
                                                   : FieldFormat::dateTime(s_dateFormat);
    QVariant value;
    QString why;
    // A text the field's format reads passes, and focus moves on.
    if (format.read(fieldText(index), &value, &why))
        return true;
    m_checking = true;
    Prompt::message(index == s_feeField ? u"数值输入有误，请重新核对！"_s : u"日期输入有误，请重新核对！"_s, 16,
        Prompt::defaultTitle());
    // Focus returns to the faulty box; the text stays for correction.
    box->setFocus();
    m_checking = false;
    return false;
}

bool CY_Pcd_Djb::eventFilter(QObject *watched, QEvent *event)
{
    QComboBox *company = combo(s_companyCombo);
    if (event->type() == QEvent::FocusIn) {
        if (watched == company) {
            // Remembers the company text on entry, so pickCompany can restore it after a refusal.
            m_companyBefore = company->currentText();
        } else if (watched == combo(s_invoiceCombo) && !m_checking && company
            && company->currentText().trimmed().isEmpty()) {
            m_checking = true;
            Prompt::message(u"请先选择派车公司"_s, 16, Prompt::defaultTitle());
            company->setFocus();
            m_checking = false;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Only the three filtered fields are line edits here. The filtered combo boxes fail this
        // cast and skip the check.
        if (auto *box = qobject_cast<QLineEdit *>(watched))
            checkLeaving(box);
        for (const int index : s_pickCombos) {
            // Leaving a typed box resolves it as if it were picked.
            if (watched == combo(index) && m_typed.contains(index))
                pick(index);
        }
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        auto *box = qobject_cast<QComboBox *>(watched);
        // Enter and Return in a filtered combo box are consumed and move focus the same way Tab
        // would.
        if (box && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            focusNextInTabOrder(box);
            return true;
        }
    }
    // Everything else goes to the record window.
    return RecordForm::eventFilter(watched, event);
}
