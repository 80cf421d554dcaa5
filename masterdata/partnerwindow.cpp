/*
 * Builds and runs a record window over a partner table whose table, columns, messages and report
 * layouts all come from a Setup. The static controls(), baseDefinition() and buttons() describe
 * the shared form in twips: a list and quick search on the left, and a frame holding nineteen text
 * fields, five combo boxes and a twelve-button bar. The constructor wires quick search, Find,
 * Print and the currency pick, and filters the combo boxes' keys. loaded() fills the look-up
 * lists. The RecordForm hooks keep m_adding in step with the state, and they test the key for
 * duplicates on leaving the key box and before every write.
 */
#include "masterdata/partnerwindow.h"

#include "masterdata/masterdatalookups.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/report/ui/showreport.h"
#include "platform/ui/prompt.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// Every field, label and button of the form is placed inside this frame, so its twips are relative
// to the frame.
const QString s_frame = u"Frame1"_s;
const QString s_findTitle = u"系统操作提示"_s;
const QString s_notFound = u"没有查到该客户"_s;
const QString s_dateFormat = u"yyyy.MM.dd"_s;
// Index of the bottom-right field Text1(18); eventFilter stops Down there.
constexpr int s_lastField = 18;
// Index of the rate field that pickCurrency writes and that is formatted as a general number.
constexpr int s_rateField = 7;
// Index of the date field that newRecordAdded stamps with today's date.
constexpr int s_dateField = 6;
// Index of Combo1(1), whose user pick triggers pickCurrency.
constexpr int s_currencyCombo = 1;

// Rows of the fields inside the frame (twips); the names and addresses take the whole width.
constexpr int s_rowTop = 225;
// Example: rowTop(12) = 225 + 12 * 421 = 5277, the bottom row, which still sits above the button
// bar at 5950.
constexpr int s_rowStep = 421;
// The row is counted from 0 at the top of the frame.
constexpr int rowTop(int row) { return s_rowTop + row * s_rowStep; }

// The look-up lists after the first one: statement and its values. The clerks are the staff
// whose post names the registering office work ("文").
struct LookUp
{
    // Index n of the Combo1(n) box the result fills.
    int combo;
    // Statement whose ? placeholders are bound, in order, from values.
    QString statement;
    QVariantList values;
};

// Built once on the first call. Combo 0 is absent because reloadFirstList reads its values from
// the Setup's own table. The other four boxes are filled in the order 1, 2, 4, 3.
const QList<LookUp> &fixedLookUps()
{
    static const QList<LookUp> list {
        { 1, u"select distinct bizh from sys_bzsz where bizh is not null order by bizh"_s, {} },
        { 2, u"select distinct fkfs from sys_fkfs where fkfs is not null order by fkfs"_s, {} },
        { 4, u"select distinct zffs from sys_zffs where zffs is not null order by zffs"_s, {} },
        { 3, u"select distinct name from sys_gzry where name is not null and zhwu like ? order by name"_s,
            { u"%文%"_s } },
    };
    return list;
}

// A button on the same row as the button bar (top 5950), in the frame, with the bar's 615 x 610
// size.
RecordForm::Control plainButton(const QString &name, int left, const QString &caption)
{
    RecordForm::Control control;
    control.name = name;
    control.kind = RecordForm::Control::Kind::Button;
    control.twips = QRect(left, 5950, 615, 610);
    control.container = s_frame;
    control.caption = caption;
    return control;
}

} // namespace

// Labels are numbered in creation order, not by field index. Label1(0) belongs to field 0,
// Label1(1) to combo 0 and Label1(2) to field 1. Captions and columns use value(), so lists
// shorter than 19 fields or 5 combos give empty entries instead of failing.
QList<RecordForm::Control> PartnerWindow::controls(
    const Captions &captions, const QStringList &fieldColumns, const QStringList &comboColumns)
{
    const Font fieldFont { u"宋体"_s, 10.5 };
    QList<Control> list {
        Control::grid(u"TDBGrid3"_s, QRect(0, 0, 2565, 6300)),
        Control::label(u"Label2"_s, QRect(60, 6525, 0, 0), captions.quickSearch),
        Control::textBox(u"Text2"_s, QRect(1000, 6450, 1500, 375), QString()).neverLocked(),
        Control::frame(s_frame, QRect(2625, -75, 9270, 7185)),
    };
    int label = 0;
    // Each label sits 75 twips below the top of its box so that its text lines up with the box's
    // text.
    auto field = [&](int index, const QRect &box, int labelLeft, const FieldFormat &format = {}) {
        list.append(Control::label(u"Label1(%1)"_s.arg(label++), QRect(labelLeft, box.top() + 75, 0, 0),
            captions.fields.value(index))
                .in(s_frame)
                .withFont(fieldFont));
        list.append(Control::textBox(u"Text1(%1)"_s.arg(index), box, fieldColumns.value(index))
                .in(s_frame)
                .withFont(fieldFont)
                .withFormat(format));
    };
    auto combo = [&](int index, const QRect &box, int labelLeft) {
        list.append(Control::label(u"Label1(%1)"_s.arg(label++), QRect(labelLeft, box.top() + 75, 0, 0),
            captions.combos.value(index))
                .in(s_frame)
                .withFont(fieldFont));
        // Combo boxes always get a height of 360, whatever height the box passed in has.
        list.append(Control::comboBox(u"Combo1(%1)"_s.arg(index), QRect(box.topLeft(), QSize(box.width(), 360)),
            comboColumns.value(index))
                .in(s_frame)
                .withFont(fieldFont));
    };

    // The key and the first list on the top row; the names and addresses below, full width.
    field(0, QRect(1080, rowTop(0), 2000, 375), 60);
    // The label of the first list starts at 3250, right of the key box that ends at 3080.
    combo(0, QRect(5300, rowTop(0), 3830, 375), 3250);
    // Rows 1 to 4 hold fields 1, 9, 2 and 8 at the full width of 8050.
    int row = 1;
    for (const int index : { 1, 9, 2, 8 })
        field(index, QRect(1080, rowTop(row++), 8050, 375), 60);
    // Two columns: the left one runs down first in the customers' tab order, pairwise across in
    // the suppliers'; the places are the same.
    const QList<int> left { 5, 12, 10, 3, 15, 17 };
    const QList<int> right { 11, 13, 14, 4, 16, 18 };
    for (int i = 0; i < left.size(); ++i, ++row) {
        field(left.at(i), QRect(1080, rowTop(row), 3400, 375), 60);
        field(right.at(i), QRect(5700, rowTop(row), 3430, 375), 4650);
    }
    // Currency, rate and settlement method; date, clerk and payment method.
    combo(1, QRect(1080, rowTop(row), 1700, 375), 60);
    field(s_rateField, QRect(3900, rowTop(row), 1500, 375), 3000, FieldFormat::generalNumber());
    combo(2, QRect(6600, rowTop(row), 2530, 375), 5600);
    ++row;
    field(s_dateField, QRect(1080, rowTop(row), 1700, 375), 60, FieldFormat::date(s_dateFormat));
    combo(3, QRect(3900, rowTop(row), 1500, 375), 3000);
    combo(4, QRect(6600, rowTop(row), 2530, 375), 5600);
    // The buttons come after the fields, so the list ends with the bar.
    return list + buttons();
}

// Only the parts both partner windows share; the caller fills in the table, source and controls
// before constructing the window.
RecordForm::Definition PartnerWindow::baseDefinition()
{
    Definition def;
    def.designSize = QSize(11910, 7155);
    def.placement = Placement::FullWidth;
    def.fullWidthTopOffset = 300;
    def.font = { u"宋体"_s, 10.5 };
    // Matches the Text1(n) names that controls() gives the fields.
    def.fieldArray = u"Text1"_s;
    return def;
}

QList<RecordForm::Control> PartnerWindow::buttons()
{
    // Slot n sits at 105 + n * 640. Slot 0 is at 105 and slot 11 at 7145. Slots 4 (2665) and 5
    // (3305) are left free for Find and Print.
    constexpr int step = 640;
    QList<QPoint> at;
    // cmdqd, cmdxq, cmdnext, cmdmd, then (after Find and Print) Cmdadd, Cmddelete, Cmdedit,
    // CmdOK, Cmdcancel, Cmdreturn.
    for (const int slot : { 0, 1, 2, 3, 6, 7, 8, 9, 10, 11 })
        at.append(QPoint(105 + slot * step, 5950));
    // The captions pair with the points of at in order, so the two lists must keep the same length
    // and order.
    QList<Control> list = buttonBar(s_frame, at,
        { u"前端"_s, u"向前"_s, u"向后"_s, u"后端"_s, u"新增"_s, u"删除"_s, u"修改"_s, u"确认"_s, u"取消"_s,
            u"返回"_s });
    list.append(plainButton(u"Cmd_find"_s, 105 + 4 * step, u"查询"_s));
    list.append(plainButton(u"Cmdprint"_s, 105 + 5 * step, u"打印"_s));
    return list;
}

PartnerWindow::PartnerWindow(const Definition &definition, const Setup &setup, QWidget *parent)
    : RecordForm(definition, parent)
    , m_setup(setup)
{
    // Filters the five Combo1 boxes so that Return and Enter move the focus on; see eventFilter.
    for (int i = 0; i < 5; ++i) {
        if (QComboBox *box = combo(i))
            box->installEventFilter(this);
    }
    if (auto *search = qobject_cast<QLineEdit *>(control(u"Text2"_s)))
        connect(search, &QLineEdit::textChanged, this, &PartnerWindow::quickSearch);
    if (auto *find = qobject_cast<QAbstractButton *>(control(u"Cmd_find"_s)))
        connect(find, &QAbstractButton::clicked, this, &PartnerWindow::findPartner);
    if (auto *printButton = qobject_cast<QAbstractButton *>(control(u"Cmdprint"_s)))
        connect(printButton, &QAbstractButton::clicked, this, &PartnerWindow::print);
    // activated fires only on a user pick, so loading or refilling the list does not overwrite the
    // rate.
    if (QComboBox *currency = combo(s_currencyCombo))
        connect(currency, &QComboBox::activated, this, &PartnerWindow::pickCurrency);
    // OK ends the addition whether or not it saves; Cancel ends it too.
    if (QAbstractButton *ok = button(Command::Ok))
        connect(ok, &QAbstractButton::clicked, this, [this] { m_adding = false; });
    // Any return to Browsing (save, cancel, delete) ends the addition and refreshes the first
    // list, so a value just saved becomes a choice.
    connect(this, &RecordForm::stateChanged, this, [this](State state) {
        if (state == State::Browsing) {
            m_adding = false;
            reloadFirstList();
        }
    });
}

// Null when no Combo1(index) control exists or it is not a combo box.
QComboBox *PartnerWindow::combo(int index) const
{
    return qobject_cast<QComboBox *>(control(u"Combo1(%1)"_s.arg(index)));
}

// With the Setup's key and name columns, the list sorts by key and then by name.
QString PartnerWindow::orderClause() const
{
    return u" order by "_s + m_setup.keyColumn + u", "_s + m_setup.nameColumn;
}

void PartnerWindow::loaded()
{
    loadLists();
}

// Outside Browsing the list, Find, Print, quick search and navigation are disabled, so nothing can
// move off or reload under the pending record.
void PartnerWindow::stateApplied(State state)
{
    const bool browsing = state == State::Browsing;
    for (const QString &name : { u"TDBGrid3"_s, u"Cmd_find"_s, u"Cmdprint"_s, u"Text2"_s })
        if (QWidget *widget = control(name))
            widget->setEnabled(browsing);
    for (const Command command : { Command::First, Command::Previous, Command::Next, Command::Last })
        if (QAbstractButton *navigation = button(command))
            navigation->setEnabled(browsing);
}

// Pre-fills the date with today in the yyyy.MM.dd form the date field displays.
void PartnerWindow::newRecordAdded()
{
    m_adding = true;
    setFieldText(s_dateField, QDate::currentDate().toString(s_dateFormat));
}

// Every list is attempted even after a failure; only the first error is kept and reported once.
// reloadFirstList reports its own error separately.
void PartnerWindow::loadLists()
{
    reloadFirstList();
    const Database database = recordset()->database();
    QString error;
    for (const LookUp &lookUp : fixedLookUps()) {
        QString failure;
        MasterdataLookups::refill(combo(lookUp.combo), Sql::column(database, lookUp.statement, lookUp.values, &failure));
        if (error.isEmpty())
            error = failure;
    }
    // A list that cannot be read stays empty; the operator may still type the value.
    if (!error.isEmpty())
        Prompt::message(error, 0, Prompt::applicationTitle());
}

// The statement is built by joining names from the Setup; refill keeps the shown text when the new
// values arrive.
void PartnerWindow::reloadFirstList()
{
    const QString column = m_setup.firstListColumn;
    QString error;
    MasterdataLookups::refill(combo(0),
        Sql::column(recordset()->database(),
            u"select distinct "_s + column + u" from "_s + m_setup.table + u" where "_s + column
                + u" is not null order by "_s + column,
            {}, &error));
    if (!error.isEmpty())
        Prompt::message(error, 0, Prompt::applicationTitle());
}

// Replaces the record source: an empty text restores the full list in the same order. The key
// pattern is bound as a parameter, not spliced into the statement.
void PartnerWindow::quickSearch(const QString &text)
{
    // While a record is pending the records must not be read anew under it.
    if (state() == State::Editing)
        return;
    // With trimQuickSearch, "  A1 " searches as "A1", and text made only of blanks lists every
    // partner.
    const QString typed = m_setup.trimQuickSearch ? text.trimmed() : text;
    Recordset *rs = recordset();
    const QString select = u"select * from "_s + m_setup.table;
    if (typed.isEmpty()) {
        rs->setSource(select + orderClause());
    } else {
        rs->setSource(select + u" where "_s + rs->database().dialect().containsCondition(m_setup.keyColumn)
                + orderClause(),
            { SqlDialect::containsPattern(typed) });
    }
    // A failed open is only reported; the form keeps whatever the recordset holds.
    if (!rs->open())
        Prompt::message(rs->lastError(), 0, Prompt::applicationTitle());
}

// The search runs over the current record source, so a quick search in force narrows what Find can
// reach. Any path that does not make a partner current ends with the message and a move to the
// first record, when there is one.
void PartnerWindow::findPartner()
{
    if (state() == State::Editing)
        return;
    bool cancelled = false;
    const QString answer = Prompt::input(u"请输入客户编号:"_s, s_findTitle, {}, &cancelled);
    Recordset *rs = recordset();
    if (!cancelled && !answer.isEmpty() && rs->find(m_setup.keyColumn, answer))
        return;
    Prompt::message(s_notFound, 64, s_findTitle);
    if (rs->recordCount() > 0)
        rs->moveFirst();
}

// Needs a non-blank key in field 0. Yes prints the sheet of that one partner, bound by key; No
// prints every partner ordered by key, whatever the quick search shows.
void PartnerWindow::print()
{
    if (state() == State::Editing)
        return;
    const QString code = fieldText(0);
    if (code.trimmed().isEmpty()) {
        Prompt::message(u"没有当前记录，不能打印！"_s, 16, Prompt::defaultTitle());
        return;
    }
    const QString select = u"select * from "_s + m_setup.table;
    if (Prompt::ask(m_setup.printQuestion, 68, Prompt::defaultTitle())) {
        ShowReport({ .layout = m_setup.sheetLayout,
            .statement = select + u" where "_s + m_setup.keyColumn + u" = ?"_s,
            .parameters = { code },
            .database = recordset()->database(),
            .parent = this });
    } else {
        ShowReport({ .layout = m_setup.listLayout,
            .statement = select + u" order by "_s + m_setup.keyColumn,
            .database = recordset()->database(),
            .parent = this });
    }
}

// Only while Editing. It reads the first matching row of the currency table for the trimmed
// symbol. No row leaves rate and code untouched. The rate is shown through the rate field's number
// format, and bzcode goes straight into the recordset, since no field shows it.
void PartnerWindow::pickCurrency()
{
    if (state() != State::Editing)
        return;
    QComboBox *currency = combo(s_currencyCombo);
    QSqlQuery query(recordset()->database().sql());
    QString error;
    if (!Sql::exec(query, u"select distinct hl, bzcode from sys_bzsz where bizh = ?"_s,
            { currency->currentText().trimmed() }, &error)) {
        Prompt::message(error, 0, Prompt::applicationTitle());
        return;
    }
    if (!query.next())
        return;
    setFieldText(s_rateField, FieldFormat::generalNumber().display(query.value(0)));
    recordset()->setValue(u"bzcode"_s, query.value(1));
}

// The current record is excluded, so re-saving a partner under its own key does not count as a
// duplicate.
bool PartnerWindow::keyTaken(const QString &code, QString *error) const
{
    return MasterdataLookups::keyTaken(recordset(), m_setup.table, m_setup.keyColumn, code, error);
}

// Runs only for a record being added; an existing partner's key is tested at write time. A taken
// key is blanked so that the operator retypes it.
void PartnerWindow::testKeyOnLeaving()
{
    if (!m_adding || state() != State::Editing)
        return;
    const QString code = fieldText(0);
    if (code.isEmpty() || !keyTaken(code))
        return;
    Prompt::message(m_setup.duplicateMessage, 16, Prompt::defaultTitle());
    setFieldText(0, QString());
}

// The trim runs before the test, so "S001 " is tested, and saved, as "S001". A failed query
// refuses the write with its error instead of passing it through.
bool PartnerWindow::prepareRecordWrite(QString *refusal)
{
    // The code is kept as typed, less surrounding blanks: "S001 " is the code "S001".
    if (const QString code = fieldText(0).trimmed(); code != fieldText(0))
        setFieldText(0, code);
    QString error;
    if (keyTaken(fieldText(0), &error)) {
        *refusal = m_setup.duplicateMessage;
        return false;
    }
    if (!error.isEmpty()) {
        *refusal = error;
        return false;
    }
    return true;
}

// Replaces the database's message only when the key is now taken by another record. Otherwise it
// returns false and leaves the message unchanged.
bool PartnerWindow::explainFailure(const QString &error, QString *message) const
{
    Q_UNUSED(error);
    // Another operator may have saved the key between the test and the write; the unique key
    // refused it then, and the operator should hear why in the window's words.
    if (state() != State::Editing || !keyTaken(fieldText(0)))
        return false;
    *message = m_setup.duplicateMessage;
    return true;
}

// A deleted partner may have held the only record of a first-list value, so the list is read
// again.
void PartnerWindow::recordDeleted()
{
    reloadFirstList();
}

// Watches focus leaving the key box and keys in the last field and the Combo1 boxes; everything
// else goes on to RecordForm.
bool PartnerWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && watched == field(0)) {
        testKeyOnLeaving();
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Down in the last field keeps the focus there (Up in the first wraps to the last).
        if (watched == field(s_lastField) && key == Qt::Key_Down)
            return true;
        auto *box = qobject_cast<QComboBox *>(watched);
        // Only Combo1(n) boxes: Return and Enter move to the next control in tab order instead of
        // reaching the box.
        if (box && box->objectName().startsWith(u"Combo1("_s) && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            focusNextInTabOrder(box);
            return true;
        }
    }
    return RecordForm::eventFilter(watched, event);
}
