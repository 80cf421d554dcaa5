/*
 * Implements the booking-note entry window. It is a header-and-lines form over cy_dcd_djb_h and
 * cy_dcd_djb_b, linked by the internal key dcdh; the form definition and document built below are
 * handed to the base constructor. Picking a shipper company fills an invoice chooser with that
 * company's invoices that no other note holds. Importing an invoice copies its header values into
 * the note and appends its lines, grouped and summed. Before a write, checkBeforeWrite refuses
 * invoices that another note already holds. m_chooserCompany records whose invoices the chooser
 * lists; m_companyBefore records the company to restore when a pick is refused.
 */
#include "booking/cy_dcd_rpt.h"

#include "booking/bookingheaderfields.h"
#include "booking/bookingnoteprint.h"
#include "booking/carrierlayout.h"
#include "platform/db/decimalnumber.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/db/uniquekey.h"
#include "platform/grid/linegrid.h"
#include "platform/ui/fieldformat.h"
#include "platform/ui/prompt.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A sum of weights, volumes or counts as it is stored and printed: rounded to 15 significant
// digits, so that the noise of binary sums (100 x 1.1 = 110.00000000000001) stays out.
double roundedSum(double value)
{
    // Example: a binary sum of 110.00000000000001 keeps 15 significant digits and comes back as
    // 110.
    DecimalNumber number = DecimalNumber::fromDouble(value);
    number.roundToSignificant(15, DecimalNumber::Rounding::HalfAwayFromZero);
    return number.toDouble();
}

// Object names of the two tab pages; the tab control and every box's in() refer to these names.
const QString s_basic = u"Frame1"_s;
const QString s_extra = u"Frame3"_s;
const QString s_dateFormat = u"yyyy.MM.dd"_s;
const QString s_numberMessage = u"数值输入有误，请重新核对！"_s;
// Indexes into the Text control array. Field 0 is the hidden internal key, 22 the number shown and
// typed, 20 the shipment deadline box, and 21 the charges box.
constexpr int s_numberField = 0;
constexpr int s_shownNumberField = 22;
constexpr int s_deadlineField = 20;
constexpr int s_chargesField = 21;

using Control = RecordForm::Control;

using Box = BookingHeaderField;
constexpr auto rowTop = bookingRowTop;

// Places the label at the box's left edge, 60 twips below the row top, and the box 1250 twips to
// its right. The height is 340 for one line plus 400 for each extra line, so rows = 2 gives 740.
// label is shared by both pages, so Label1(n) numbering continues across them. Combo1 names become
// list boxes and multi-line boxes become text areas. Text(1) gets a date format and Text(21) a
// number format.
void addBox(QList<Control> &list, int &label, const QString &page, const Box &box, int width)
{
    list.append(Control::label(u"Label1(%1)"_s.arg(label++), QRect(box.left, rowTop(box.row) + 60, 0, 0),
        box.caption)
                    .in(page));
    const QRect rect(box.left + 1250, rowTop(box.row), width, 340 + (box.rows - 1) * 400);
    if (box.name.startsWith(u"Combo1"))
        list.append(Control::comboBox(box.name, rect, box.column, box.items).in(page));
    else if (box.rows > 1)
        list.append(Control::multiLineTextBox(box.name, rect, box.column).in(page));
    else if (box.name == u"Text(1)")
        list.append(Control::textBox(box.name, rect, box.column).in(page).withFormat(FieldFormat::date(s_dateFormat)));
    else if (box.name == u"Text(21)")
        list.append(Control::textBox(box.name, rect, box.column).in(page).withFormat(FieldFormat::generalNumber()));
    else
        list.append(Control::textBox(box.name, rect, box.column).in(page));
}

// A thin alias, so that controls() and tabOrder() read the same table.
QList<Box> basicBoxes()
{
    return bookingBasicFields();
}

QList<Box> extraBoxes()
{
    return bookingExtraFields();
}

// Builds every control of the form in twips: the browse grid, the two-page tab control with the
// header boxes, the hidden key box, and the button frame with the print chooser and print button.
QList<Control> controls()
{
    QList<Control> list {
        Control::grid(u"TDBGrid3"_s, QRect(0, 0, 2565, 6985)),
        Control::tabControl(
            u"SSTab1"_s, QRect(2625, 0, 9195, 3800), { s_basic, s_extra }, { u"基本资料"_s, u"附加资料"_s }),
    };
    int label = 0;
    // Multi-line boxes on the basic page are 3200 twips wide and single-line boxes 2900.
    for (const Box &box : basicBoxes())
        addBox(list, label, s_basic, box, box.rows > 1 ? 3200 : 2900);
    // The charges box leaves room at its right for its unit.
    constexpr int chargesWidth = 1150;
    const QList<Box> extra = extraBoxes();
    for (const Box &box : extra)
        addBox(list, label, s_extra, box, box.name == u"Text(21)" ? chargesWidth : 1700);
    // Text(21) is in the extra table, so the dereference finds a box. The unit label lands at 60 +
    // 1250 + 1150 + 40 = 2500 twips, at rowTop(7) + 60 = 2980.
    const Box charges
        = *std::find_if(extra.cbegin(), extra.cend(), [](const Box &box) { return box.name == u"Text(21)"; });
    list.append(Control::label(u"Label2"_s,
        QRect(charges.left + 1250 + chargesWidth + 40, rowTop(charges.row) + 60, 0, 0), u"基准币/元"_s)
                    .in(s_extra));
    // The internal key lies under the shown number and is never visible.
    list.append(Control::textBox(u"Text(0)"_s, QRect(1310, rowTop(0), 2900, 340), u"dcdh"_s).in(s_basic));

    list.append(Control::frame(u"Frame2"_s, QRect(2625, 6280, 9195, 705)));
    QList<QPoint> corners;
    // Four navigation buttons at x = 60, 690, 1320 and 1950, then six at x = 4950 to 8350 in steps
    // of 680. The print chooser at 2600 and the print button at 4250 fill the gap between them.
    for (int i = 0; i < 4; ++i)
        corners.append(QPoint(60 + i * 630, 60));
    for (int i = 0; i < 6; ++i)
        corners.append(QPoint(4950 + i * 680, 60));
    // Ten button names for the ten corners, in order.
    list += RecordForm::buttonBar(u"Frame2"_s, corners,
        { u"前端"_s, u"向前"_s, u"向后"_s, u"后端"_s, u"新增"_s, u"删除"_s, u"编辑"_s, u"确认"_s, u"取消"_s,
            u"返回"_s });
    list.append(Control::label(u"Label3"_s, QRect(2600, 40, 0, 0), u"订舱打印选项"_s).in(u"Frame2"_s));
    list.append(
        Control::comboBox(u"Combo2"_s, QRect(2600, 300, 1600, 330), QString(), Booking::CarrierLayout::choices())
            .in(u"Frame2"_s)
            .neverLocked());
    list.append(Control::custom(u"Cmdprint"_s, QRect(4250, 60, 615, 610), [](QWidget *parent) {
        return new QPushButton(u"打印"_s, parent);
    }).in(u"Frame2"_s));
    return list;
}

// Tab order runs through the header boxes in table order, then the buttons left to right, with the
// print chooser and print button falling between command 3 and command 4, as they do on screen.
QStringList tabOrder()
{
    QStringList order;
    for (const Box &box : basicBoxes())
        order << box.name;
    for (const Box &box : extraBoxes())
        order << box.name;
    for (int i = 0; i < 4; ++i)
        order << RecordForm::commandName(RecordForm::Command(i));
    order << u"Combo2"_s << u"Cmdprint"_s;
    for (int i = 4; i < 10; ++i)
        order << RecordForm::commandName(RecordForm::Command(i));
    return order;
}

// The header form: the table, the code column that is checked, the record source, the required key
// field, and the controls and tab order built above.
RecordForm::Definition formDefinition()
{
    RecordForm::Definition def;
    def.caption = u"订舱单录入表"_s;
    def.designSize = QSize(11880, 7005);
    def.placement = RecordForm::Placement::FullWidth;
    def.table = u"cy_dcd_djb_h"_s;
    def.codeColumns = { u"cw_dcdh"_s }; // the number shown and typed; the key dcdh is field 0
    // In the order added, so that the last record is the newest note.
    def.recordSource = u"select * from cy_dcd_djb_h order by row_id"_s;
    def.fieldArray = u"Text"_s;
    def.requiredFields = { s_numberField };
    def.requiredMessage = u"所有名称不能为空"_s;
    def.deleteQuestion = u"是否删除当前记录?"_s;
    def.deleteStyle = 68;
    def.controls = controls();
    def.gridColumns = { { u"cw_dcdh"_s, u"订舱单号"_s, 1200 }, { u"cygs"_s, u"船务公司"_s, 1300 } };
    def.tabOrder = tabOrder();
    def.initialFocus = u"Text(22)"_s;
    return def;
}

// Line grid columns; the last two are hidden and carry the note's number and key on every line.
QList<LineGridColumn> lineColumns()
{
    using C = LineGridColumn;
    return {
        C::text(u"madol"_s, u"唛头标记"_s, 1500),
        C::text(u"gfh"_s, u"柜号封条号"_s, 1300).asCode(),
        C::text(u"xjh"_s, u"箱件号"_s, 900).asCode(),
        C::text(u"cpmc"_s, u"商品名称"_s, 1600),
        C::number(u"jianshu"_s, u"件数"_s, 800),
        C::text(u"b_zdw"_s, u"包装种类"_s, 900),
        C::number(u"zmz"_s, u"总毛重"_s, 900),
        C::number(u"hjtj"_s, u"总体积"_s, 900),
        C::text(u"cw_dcdh"_s, u"船务_订舱单号"_s).hide(),
        C::text(u"dcdh"_s, u"订舱单号"_s).hide(),
    };
}

// The document half: key and numbering, line table and link, the choice lists, and the three
// picks.
HeaderLinesForm::Document document()
{
    HeaderLinesForm::Document doc;
    doc.keyColumn = u"dcdh"_s;
    doc.numberField = s_numberField;
    // Counted by the month's keys, not by the booking dates: a re-dated note never repeats one.
    doc.numbering = DocumentNumbering { u"DC"_s, u"cy_dcd_djb_h"_s, u"dcdh"_s, {} };
    doc.numberCopies = { u"cw_dcdh"_s };
    doc.addDates = { { 1, 0 } };
    doc.dateFields = { 1 };
    doc.renumberedMessage = u"订舱单号 %1 已被他人使用，本订舱单已保存为 %2。"_s;
    doc.takenMessage = u"订舱单号 %1 已经存在，请换一个编号。"_s;
    doc.browsingOnly = {};

    HeaderLinesForm::Lines &lines = doc.lines;
    lines.twips = QRect(2625, 3850, 9195, 2380);
    lines.table = u"cy_dcd_djb_b"_s;
    lines.linkColumn = u"dcdh"_s;
    lines.columns = lineColumns();
    // A new line takes its dcdh from the key box Text(0) and starts with zero in its three numeric
    // columns. Its line number goes into xh.
    lines.newLineFields = { { CY_Dcd_Rpt::Dcdh, u"Text(0)"_s } };
    lines.newLineZeros = { CY_Dcd_Rpt::Jianshu, CY_Dcd_Rpt::Zmz, CY_Dcd_Rpt::Hjtj };
    lines.lineCountColumn = u"xh"_s;
    // A line typed in the grid names no invoice.
    lines.newLineValues = { { u"fpbh"_s, QString(u""_s) } };

    // Each statement fills the listed combo with distinct non-null names, sorted.
    doc.choiceLists = {
        { u"select distinct gsmc from sys_gsmc where gsmc is not null order by gsmc"_s, { CY_Dcd_Rpt::CompanyCombo } },
        { u"select distinct gsmc from sys_cwgs where gsmc is not null order by gsmc"_s, { CY_Dcd_Rpt::CarrierCombo } },
    };
    HeaderLinesForm::Pick carrier;
    carrier.combo = CY_Dcd_Rpt::CarrierCombo;
    // A carrier found by gsmc copies these trimmed columns into the header's cygs_* columns; the
    // first row in row_id order is used.
    carrier.statement = u"select trim(ywmc) as ywmc, trim(dizhi) as dizhi, trim(phone) as phone, "
                        "trim(fax) as fax, trim(logo) as logo, trim(lxr) as lxr "
                        "from sys_cwgs order by row_id"_s;
    carrier.key = u"gsmc"_s;
    carrier.notFoundMessage = u"船务公司 %1 不存在，请从列表中选择。"_s;
    carrier.copies = { { u"ywmc"_s, u"cygs_emc"_s }, { u"dizhi"_s, u"cygs_dz"_s }, { u"phone"_s, u"cygs_phone"_s },
        { u"fax"_s, u"cygs_fax"_s }, { u"logo"_s, u"cygs_logo"_s }, { u"lxr"_s, u"cygs_lxr"_s } };
    // The company and the invoice are picked by the window itself: they fill the invoice chooser
    // and the lines as well.
    HeaderLinesForm::Pick company;
    company.combo = CY_Dcd_Rpt::CompanyCombo;
    company.notFoundMessage = u"托运公司 %1 不存在，请从列表中选择。"_s;
    HeaderLinesForm::Pick invoice;
    invoice.combo = CY_Dcd_Rpt::InvoiceCombo;
    invoice.notFoundMessage = u"发票 %1 不是此公司要订舱的发票，请从列表中选择。"_s;
    // The company and invoice picks have no statement, so ownPick answers for them.
    doc.picks = { carrier, company, invoice };
    return doc;
}

} // namespace

// Hides the key box, labels the grid footer, and routes focus events of the company and invoice
// combos and of the deadline and charges boxes to eventFilter. The print button is wired to
// printNote.
CY_Dcd_Rpt::CY_Dcd_Rpt(QWidget *parent)
    : HeaderLinesForm(formDefinition(), document(), parent)
{
    if (QWidget *key = field(s_numberField))
        key->hide();
    lines()->setFooterText(Madol, u"总计"_s);
    for (const int index : { CompanyCombo, InvoiceCombo })
        combo(index)->installEventFilter(this);
    for (const int index : { s_deadlineField, s_chargesField }) {
        if (QWidget *box = field(index))
            box->installEventFilter(this);
    }
    if (auto *print = findChild<QPushButton *>(u"Cmdprint"_s))
        connect(print, &QPushButton::clicked, this, &CY_Dcd_Rpt::printNote);
}

// Prints by the internal key in field 0, not by the shown number, because the print statement
// binds dcdh. It uses the form's own database.
void CY_Dcd_Rpt::printNote()
{
    const QString choice = findChild<QComboBox *>(u"Combo2"_s)->currentText();
    const QString layout = Booking::CarrierLayout::layoutFor(choice);
    // A choice that names no layout prints nothing, without a message.
    if (!layout.isEmpty())
        Booking::printBookingNote(layout, fieldText(s_numberField), this, recordset()->database());
}

// The base load runs first; then the form moves to the last record in row_id order, and an empty
// table leaves the position alone.
void CY_Dcd_Rpt::loaded()
{
    HeaderLinesForm::loaded();
    // The window stands on the newest note.
    if (recordset()->recordCount() > 0)
        recordset()->moveLast();
}

// Remembers the company held when editing starts, so that a refused company pick can put it back.
void CY_Dcd_Rpt::stateApplied(State state)
{
    HeaderLinesForm::stateApplied(state);
    const bool editing = state == State::Editing;
    // The chooser is bound to no column; it takes picks only while a note is being edited.
    combo(InvoiceCombo)->setEnabled(editing);
    if (editing)
        m_companyBefore = combo(CompanyCombo)->currentText();
}

// Puts the new note's number into the shown number box, but only when the new record is being
// edited.
void CY_Dcd_Rpt::newRecordAdded()
{
    HeaderLinesForm::newRecordAdded();
    if (isEditing())
        setFieldText(s_shownNumberField, number());
}

// After a save, the lines that were held are now stored, so the chooser is rebuilt for the company
// it lists. A chooser never filled stays empty.
void CY_Dcd_Rpt::recordSaved()
{
    HeaderLinesForm::recordSaved();
    QString error;
    if (!m_chooserCompany.isEmpty())
        fillChooser(m_chooserCompany, &error);
}

// After a cancel, any imports that were dropped return to the chooser. The rebuild happens only
// when the chooser has listed a company.
void CY_Dcd_Rpt::editCancelled()
{
    HeaderLinesForm::editCancelled();
    QString error;
    if (!m_chooserCompany.isEmpty())
        fillChooser(m_chooserCompany, &error);
}

// Returns the distinct non-empty invoice numbers on this note's lines, including unsaved ones, in
// line order. The list is empty when the line set has no fpbh column.
QStringList CY_Dcd_Rpt::heldInvoices() const
{
    QStringList invoices;
    const Recordset *set = lineRecordset();
    const int column = set->columnIndex(u"fpbh"_s);
    for (int row = 0; column >= 0 && row < set->recordCount(); ++row) {
        const QString invoice = Sql::text(set->valueAt(row, column));
        if (!invoice.isEmpty() && !invoices.contains(invoice))
            invoices << invoice;
    }
    return invoices;
}

// Lists the company's invoices that no other note holds in stored lines, then removes those on
// this note's own lines. Example: the company has A, B and C, another note holds B and this note's
// lines hold C, so only A is listed. *error must be empty on entry, since any text in it counts as
// a failure. Signals are blocked while the list is rebuilt, and the typed text is put back without
// selecting an entry.
bool CY_Dcd_Rpt::fillChooser(const QString &company, QString *error)
{
    QStringList invoices = Sql::column(recordset()->database(),
        u"select distinct fpbh from yy_mxb_h where gsmc = ? and fpbh not in "
        "(select fpbh from cy_dcd_djb_b where dcdh <> ?) order by fpbh"_s,
        { company, number() }, error);
    if (!error->isEmpty())
        return false;
    // Whatever this note carries already is booked by it.
    for (const QString &invoice : heldInvoices())
        invoices.removeAll(invoice);
    QComboBox *box = combo(InvoiceCombo);
    const QSignalBlocker blocker(box);
    const QString text = box->currentText();
    box->clear();
    box->addItems(invoices);
    box->setCurrentIndex(-1);
    box->setEditText(text);
    m_chooserCompany = company;
    return true;
}

// Runs the base pick for the company combo, which leads to ownPick for that index.
bool CY_Dcd_Rpt::pickCompany()
{
    return pick(CompanyCombo);
}

// Lookups match the typed text with Sql::keyMatches and take the first row in row_id order. A read
// that fails shows the error and returns Failed; no row returns NotFound. A found company goes
// through takeCompany and a found invoice through importInvoice, and each returns Refused when it
// declines. Any other combo index returns NotFound.
HeaderLinesForm::PickResult CY_Dcd_Rpt::ownPick(int index, const QString &text)
{
    const Database db = recordset()->database();
    QString error;
    bool read = false;
    if (index == CompanyCombo) {
        const QVariant company = Sql::scalar(db,
            u"select gsmc from sys_gsmc where "_s + Sql::keyMatches(u"gsmc"_s) + u" order by row_id"_s,
            { text }, &error, &read);
        if (!read) {
            Prompt::message(error, 0, Prompt::applicationTitle());
            return PickResult::Failed;
        }
        if (company.isNull())
            return PickResult::NotFound;
        return takeCompany(Sql::text(company)) ? PickResult::Found : PickResult::Refused;
    }
    if (index != InvoiceCombo)
        return PickResult::NotFound;
    // As if picked from the chooser: an invoice of the company it lists (or, before it lists any,
    // of the company named).
    const QString company
        = m_chooserCompany.isEmpty() ? combo(CompanyCombo)->currentText() : m_chooserCompany;
    const QVariant invoice = Sql::scalar(db,
        u"select fpbh from yy_mxb_h where "_s + Sql::keyMatches(u"fpbh"_s) + u" and "_s
            + Sql::keyMatches(u"gsmc"_s) + u" order by row_id"_s,
        { text, company }, &error, &read);
    if (!read) {
        Prompt::message(error, 0, Prompt::applicationTitle());
        return PickResult::Failed;
    }
    if (invoice.isNull())
        return PickResult::NotFound;
    // A refused import (booked already, or unreadable) has told the operator and changed nothing.
    return importInvoice(Sql::text(invoice)) ? PickResult::Found : PickResult::Refused;
}

// Writes the company name as stored into the box, then reads the company's open invoices and its
// details before changing the record. With no open invoices it shows a message and restores
// m_companyBefore: the list entry when one exists, otherwise the text alone. On success it fills
// the chooser, copies five trimmed company columns into tygs_*, and records the company as the one
// to restore next time.
bool CY_Dcd_Rpt::takeCompany(const QString &company)
{
    QComboBox *box = combo(CompanyCombo);
    if (box->currentText() != company)
        box->setEditText(company); // the company as stored, as the list shows it
    const Database db = recordset()->database();
    QString error;
    // Read everything first, so that a failure changes nothing.
    QStringList invoices = Sql::column(db,
        u"select distinct fpbh from yy_mxb_h where gsmc = ? and fpbh not in "
        "(select fpbh from cy_dcd_djb_b where dcdh <> ?) order by fpbh"_s,
        { company, number() }, &error);
    for (const QString &invoice : heldInvoices())
        invoices.removeAll(invoice);
    QList<QVariantMap> rows;
    if (error.isEmpty())
        Sql::rows(db,
            u"select trim(e_gsmc) as e_gsmc, trim(e_gsdz) as e_gsdz, trim(gsdz) as gsdz, "
            "trim(gs_phone) as gs_phone, trim(gs_fax) as gs_fax from sys_gsmc where gsmc = ? order by row_id"_s,
            { company }, &rows, &error);
    if (!error.isEmpty()) {
        Prompt::message(error, 0, Prompt::applicationTitle());
        return false;
    }
    if (invoices.isEmpty()) {
        Prompt::message(u"此公司没有要订舱的新发票，不能订舱！"_s, 16, Prompt::defaultTitle());
        // The note stays as typed; the company box goes back to what it held.
        const int at = box->findText(m_companyBefore);
        box->setCurrentIndex(at);
        if (at < 0)
            box->setEditText(m_companyBefore);
        return false;
    }
    fillChooser(company, &error);
    if (!rows.isEmpty()) {
        const QVariantMap &row = rows.first();
        const QList<QPair<QString, QString>> copies { { u"e_gsmc"_s, u"tygs_emc"_s },
            { u"e_gsdz"_s, u"tygs_edz"_s }, { u"gsdz"_s, u"tygs_dz"_s }, { u"gs_phone"_s, u"tygs_phone"_s },
            { u"gs_fax"_s, u"tygs_fax"_s } };
        for (const auto &[from, to] : copies)
            recordset()->setValue(to, row.value(from));
    }
    m_companyBefore = company;
    return true;
}

// Refuses when the form is not editing, when the name is empty, or when the invoice is on this
// note's lines or on another note's stored lines. The invoice header fills the note's ports, ship,
// deadline, consignee and contract. Its lines are grouped by contract, invoice, marks, product,
// name and package kind, with piece counts, weights and volumes summed.
bool CY_Dcd_Rpt::importInvoice(const QString &invoice)
{
    if (!isEditing() || invoice.isEmpty())
        return false;
    const Database db = recordset()->database();
    QString error;
    const bool booked = heldInvoices().contains(invoice)
        || Sql::scalar(db, u"select count(*) from cy_dcd_djb_b where fpbh = ? and dcdh <> ?"_s,
               { invoice, number() }, &error)
                .toInt()
            > 0;
    if (!error.isEmpty()) {
        Prompt::message(error, 0, Prompt::applicationTitle());
        return false;
    }
    if (booked) {
        Prompt::message(u"发票 %1 已订舱，不能重复导入！"_s.arg(invoice), 16, Prompt::defaultTitle());
        return false;
    }
    // Both reads come before any change: a failure imports nothing.
    QList<QVariantMap> header;
    QList<QVariantMap> groups;
    const bool read = Sql::rows(db,
                          u"select htbh, fpbh, coalesce(zygk, ' ') as zygk, coalesce(mdgk, ' ') as mdgk, "
                          "coalesce(hyd, '') as hyd, zyqx, khmc, khdz, phone, fax, ship_name "
                          "from yy_mxb_h where fpbh = ?"_s,
                          { invoice }, &header, &error)
        && Sql::rows(db,
            u"select coalesce(madol, '') as madol, coalesce(bg_cpmc, '') as cpmc, coalesce(fpbh, '') as fpbh, "
            "sum(coalesce(zmz, 0)) as zmz, sum(coalesce(hjtj, 0)) as hjtj, coalesce(cpbm, '') as bacp, "
            "coalesce(htbh, '') as htbh, sum(coalesce(jianshu, 0)) as jianshu, "
            "coalesce(bzzl, ' ') as b_zdw from yy_mxb_rpt where fpbh = ? "
            "group by htbh, fpbh, madol, cpbm, bg_cpmc, bzzl order by min(xh), htbh"_s,
            { invoice }, &groups, &error);
    if (!read) {
        Prompt::message(error, 0, Prompt::applicationTitle());
        return false;
    }
    if (!header.isEmpty()) {
        const QVariantMap &row = header.first();
        const QList<QPair<QString, QString>> copies { { u"mdgk"_s, u"mdgk"_s }, { u"ship_name"_s, u"ship_name"_s },
            { u"hyd"_s, u"hyd"_s }, { u"zygk"_s, u"zhgk"_s }, { u"zyqx"_s, u"zyqx"_s }, { u"khmc"_s, u"shr"_s },
            { u"khdz"_s, u"shr_dz"_s }, { u"phone"_s, u"shr_phone"_s }, { u"fax"_s, u"shr_fax"_s },
            { u"htbh"_s, u"htbh"_s } };
        for (const auto &[from, to] : copies)
            recordset()->setValue(to, row.value(from));
    }
    // Commits any cell still being typed in the grid before new lines are appended.
    lines()->commitEdit();
    Recordset *set = lineRecordset();
    const int before = set->recordCount();
    const QString key = number();
    const QStringList written { u"fpbh"_s, u"htbh"_s, u"madol"_s, u"cpmc"_s, u"zmz"_s, u"hjtj"_s, u"jianshu"_s,
        u"b_zdw"_s };
    // New lines are numbered after the existing ones: with 3 lines and 2 groups, xh becomes 4 and
    // 5. Indexes 4 to 6 of written are zmz, hjtj and jianshu, which are stored through roundedSum.
    for (int k = 0; k < groups.size(); ++k) {
        const QVariantMap &group = groups.at(k);
        bool ok = set->addNew() && set->setValue(u"dcdh"_s, key) && set->setValue(u"xh"_s, before + k + 1);
        for (int c = 0; ok && c < written.size(); ++c) {
            const QVariant value = group.value(written.at(c));
            ok = set->setValue(written.at(c), c >= 4 && c <= 6 ? QVariant(roundedSum(value.toDouble())) : value);
        }
        if (!ok) {
            Prompt::message(set->lastError(), 0, Prompt::applicationTitle());
            return false;
        }
    }
    if (set->recordCount() > 0)
        set->moveFirst();
    // The invoice is this note's now: it leaves the chooser.
    QComboBox *box = combo(InvoiceCombo);
    // With signals blocked, the imported invoice leaves the chooser and stays shown as its text.
    const QSignalBlocker blocker(box);
    const int at = box->findText(invoice);
    if (at >= 0)
        box->removeItem(at);
    box->setCurrentIndex(-1);
    box->setEditText(invoice);
    return true;
}

// Runs before the note is written. A note without invoices passes. With invoices X and Y, the
// query reads "dcdh <> ? and fpbh in (?, ?)" with the values number, X, Y, and any invoice found
// on another note fails the write with the message naming it.
bool CY_Dcd_Rpt::checkBeforeWrite(const QString &number, QString *error)
{
    const QStringList invoices = heldInvoices();
    if (invoices.isEmpty())
        return true;
    // On PostgreSQL, share row exclusive mode conflicts with itself, so a second save that takes
    // this lock waits until the first transaction ends.
    const Database db = recordset()->database();
    // Two operators saving notes with one invoice: the second waits for the first and sees its lines.
    if (db.kind() == Database::Kind::Postgres
        && !Sql::execute(db, u"lock table cy_dcd_djb_b in share row exclusive mode"_s, {}, error))
        return false;
    QStringList marks;
    QVariantList values { number };
    for (const QString &invoice : invoices) {
        marks << u"?"_s;
        values << invoice;
    }
    const QStringList taken = Sql::column(db,
        u"select distinct fpbh from cy_dcd_djb_b where dcdh <> ? and fpbh in ("_s + marks.join(u", "_s)
            + u") order by fpbh"_s,
        values, error);
    if (!error->isEmpty())
        return false;
    if (!taken.isEmpty()) {
        *error = u"发票 %1 已订舱，不能重复导入！"_s.arg(taken.join(u", "_s));
        return false;
    }
    return true;
}

// Focusing the invoice chooser while the company is blank shows a message and sends focus back to
// the company. When a box loses focus during editing, a non-empty deadline that is not a valid
// date, or non-empty charges that are not a number, shows a message; the charges box is also
// cleared. The refocus is queued with a zero-delay timer so that it runs after the current focus
// change completes. Every event still goes on to the base filter.
bool CY_Dcd_Rpt::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (event->type() == QEvent::FocusIn && widget == combo(InvoiceCombo)
        && combo(CompanyCombo)->currentText().trimmed().isEmpty()) {
        Prompt::message(u"请先选择派车公司"_s, 16, Prompt::defaultTitle());
        QTimer::singleShot(0, this, [this] { combo(CompanyCombo)->setFocus(Qt::OtherFocusReason); });
    }
    if (event->type() == QEvent::FocusOut && isEditing()) {
        auto *edit = qobject_cast<QLineEdit *>(widget);
        const QString text = edit ? edit->text().trimmed() : QString();
        QVariant value;
        QString message;
        if (edit && !text.isEmpty() && widget == field(s_deadlineField)
            && !FieldFormat::date(s_dateFormat).read(text, &value, &message)) {
            Prompt::message(u"日期输入有误，请重新核对！"_s, 16, Prompt::defaultTitle());
            QTimer::singleShot(0, edit, [edit] { edit->setFocus(Qt::OtherFocusReason); });
        } else if (edit && !text.isEmpty() && widget == field(s_chargesField)
            && !FieldFormat::generalNumber().read(text, &value, &message)) {
            Prompt::message(s_numberMessage, 16, Prompt::defaultTitle());
            edit->clear();
            QTimer::singleShot(0, edit, [edit] { edit->setFocus(Qt::OtherFocusReason); });
        }
    }
    return HeaderLinesForm::eventFilter(watched, event);
}
