/*
 * Edits commodities in yy_bzdj together with their price lines in yy_bzdj_b. definition()
 * describes the whole window. The constructor adds a second Recordset for the lines, held and
 * shown in a LineGrid, which reloads whenever the current commodity changes or the main records
 * reset, except while Editing. A write first commits the grid edit, stamps every line with the
 * commodity code and saves commodity and lines together; a delete marks the lines and the
 * commodity, and discards the held lines if any step fails. Copy-as-new snapshots the current
 * commodity and its lines, adds a record and replays them into it.
 */
#include "masterdata/yy_cpbj.h"

#include "masterdata/commoditylist.h"
#include "masterdata/masterdatalookups.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/grid/linegrid.h"
#include "platform/ui/prompt.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// Shown in three cases: a duplicate found on leaving the key box, a refused write, and a write the
// database turned down.
const QString s_duplicate = u"商品编码，不能重复，请核对！"_s;
// Currency a new line gets when its first column is filled and no currency was typed.
const QString s_defaultCurrency = u"USD"_s;
// Field Text(0), the commodity code, which is also the only required field.
constexpr int s_keyField = 0;
constexpr int s_categoryCombo = 0;
constexpr int s_unitCombo = 1;

// The columns of a price line that a copy takes over.
const QStringList &copiedLineColumns()
{
    // Specification, currency and the three prices; the customer columns are not copied, and cpbh
    // is set later by stampLines.
    static const QStringList columns { u"gg"_s, u"gys_bizh"_s, u"gys_dj"_s, u"jmdj"_s, u"jkdj"_s };
    return columns;
}

// Slot 4 gives left 5260 and slot 5 gives 5900. They fill the gap the button bar leaves between
// 4620 and 6540. Unlike the bar's buttons, they are placed on the form itself, not in a frame.
RecordForm::Control plainButton(const QString &name, int slot, const QString &caption)
{
    RecordForm::Control control;
    control.name = name;
    control.kind = RecordForm::Control::Kind::Button;
    control.twips = QRect(2700 + slot * 640, 6450, 615, 610);
    control.caption = caption;
    return control;
}

} // namespace

RecordForm::Definition yy_cpbj::definition()
{
    Definition def;
    def.caption = u"商品资料设置"_s;
    def.designSize = QSize(11910, 7155);
    def.placement = Placement::FullWidth;
    def.fullWidthTopOffset = 320;
    def.font = { u"宋体"_s, 10.5 };
    def.table = u"yy_bzdj"_s;
    def.codeColumns = { u"cpbh"_s };
    def.recordSource = u"select * from yy_bzdj order by cpbh, cpmc"_s;
    // Fields are the Text(n) controls; the quick-search box Text1 is outside this array.
    def.fieldArray = u"Text"_s;
    def.requiredFields = { s_keyField };
    def.requiredMessage = u"编号不能为空"_s;
    def.gridColumns = { { u"cpbh"_s, u"商品编号"_s, 1000 }, { u"cpmc"_s, u"商品名称"_s, 1500 } };
    // Text(0..3) and Combo(0..1) are bound to yy_bzdj columns; TDBGrid1 is a LineGrid that shows
    // the lines rather than a column of the record.
    def.controls = {
        Control::grid(u"TDBGrid3"_s, QRect(0, 0, 2565, 6300)),
        Control::label(u"Label2"_s, QRect(60, 6525, 0, 0), u"商品查询"_s),
        Control::textBox(u"Text1"_s, QRect(1000, 6450, 1500, 375), QString()).neverLocked(),
        Control::label(u"Label1(0)"_s, QRect(2700, 195, 0, 0), u"商品类别:"_s),
        Control::comboBox(u"Combo(0)"_s, QRect(3700, 120, 2700, 360), u"cplb"_s),
        Control::label(u"Label1(1)"_s, QRect(6600, 195, 0, 0), u"商品编号:"_s),
        Control::textBox(u"Text(0)"_s, QRect(7600, 120, 2200, 375), u"cpbh"_s),
        Control::label(u"Label1(2)"_s, QRect(2700, 615, 0, 0), u"H.S.编码:"_s),
        Control::textBox(u"Text(1)"_s, QRect(3700, 540, 2700, 375), u"bacp"_s),
        Control::label(u"Label1(3)"_s, QRect(6600, 615, 0, 0), u"商品名称:"_s),
        Control::textBox(u"Text(2)"_s, QRect(7600, 540, 4200, 375), u"cpmc"_s),
        Control::label(u"Label1(4)"_s, QRect(2700, 1035, 0, 0), u"单    位:"_s),
        Control::comboBox(u"Combo(1)"_s, QRect(3700, 960, 1500, 360), u"dw"_s),
        Control::label(u"Label1(5)"_s, QRect(6600, 1035, 0, 0), u"备    注:"_s),
        Control::textBox(u"Text(3)"_s, QRect(7600, 960, 4200, 375), u"beizhu"_s),
        Control::custom(u"TDBGrid1"_s, QRect(2650, 1440, 9200, 4900),
            [](QWidget *parent) -> QWidget * { return new LineGrid(parent); }),
    };
    // Ten points at a step of 640, with one 1920-twip gap after the fourth for the copy and print
    // buttons.
    const QList<QPoint> at { { 2700, 6450 }, { 3340, 6450 }, { 3980, 6450 }, { 4620, 6450 }, { 6540, 6450 },
        { 7180, 6450 }, { 7820, 6450 }, { 8460, 6450 }, { 9100, 6450 }, { 9740, 6450 } };
    def.controls += buttonBar(QString(), at,
        { u"前端"_s, u"向前"_s, u"向后"_s, u"后端"_s, u"新增"_s, u"删除"_s, u"编辑"_s, u"确认"_s, u"取消"_s, u"返回"_s });
    def.controls += plainButton(u"CMd_LC"_s, 4, u"另存"_s);
    def.controls += plainButton(u"Cmdprint"_s, 5, u"打印"_s);
    // The line grid follows the record's fields, so Tab moves from the notes field into the lines.
    def.tabOrder = { u"Combo(0)"_s, u"Text(0)"_s, u"Text(1)"_s, u"Text(2)"_s, u"Combo(1)"_s, u"Text(3)"_s,
        u"TDBGrid1"_s, u"cmdqd"_s, u"cmdxq"_s, u"cmdnext"_s, u"cmdmd"_s, u"CMd_LC"_s, u"Cmdprint"_s, u"Cmdadd"_s,
        u"Cmddelete"_s, u"Cmdedit"_s, u"CmdOK"_s, u"Cmdcancel"_s, u"Cmdreturn"_s, u"TDBGrid3"_s, u"Text1"_s };
    return def;
}

// m_lines is parented to the window, so it lives exactly as long as the window.
yy_cpbj::yy_cpbj(QWidget *parent)
    : RecordForm(definition(), parent)
    , m_lines(new Recordset(this))
    , m_grid(qobject_cast<LineGrid *>(control(u"TDBGrid1"_s)))
{
    m_lines->setUpdateTable(u"yy_bzdj_b"_s);
    // Line changes stay pending until they are written with the commodity or discarded.
    m_lines->setHeld(true);
    m_grid->setRecordset(m_lines);
    // The goods price is hidden and computed as picture price plus frame price; cpbh is hidden and
    // filled by stampLines.
    m_grid->setColumns({
        LineGridColumn::text(u"gg"_s, u"规格"_s, 2400),
        LineGridColumn::text(u"gys_bizh"_s, u"币制"_s, 800),
        LineGridColumn::number(u"jkdj"_s, u"画框单价"_s, 1100).strict(),
        LineGridColumn::number(u"jmdj"_s, u"镜/画单价"_s, 1100).strict(),
        LineGridColumn::number(u"gys_dj"_s, u"货品单价"_s, 1100).hide(),
        LineGridColumn::text(u"cpbh"_s, u"商品编码"_s).hide(),
        LineGridColumn::text(u"khbh"_s, u"客户编号"_s, 1200).asCode(),
        LineGridColumn::text(u"khmc"_s, u"客户名称"_s, 3200),
    });
    // Read-only at first; stateApplied makes it editable outside Browsing.
    m_grid->setEditable(false);
    m_grid->beforeColumnUpdate = [this](int column, QString *message) { return beforeLineUpdate(column, message); };
    // While Editing, a new line starts with the three prices at 0, so the sum never meets an empty
    // value.
    m_grid->rowAdding = [this] {
        if (state() != State::Editing)
            return;
        for (const int column : { FramePrice, PicturePrice, GoodsPrice })
            m_grid->setValue(column, 0);
    };
    // The Delete key removes a line only while Editing; otherwise it does nothing.
    m_grid->deleteKey = [this] {
        if (state() == State::Editing)
            m_grid->deleteCurrentRow();
    };

    if (QComboBox *unit = combo(s_unitCombo))
        unit->setToolTip(u"散数单位"_s);
    // Return and Enter in either box move the focus on; see eventFilter.
    for (const int index : { s_categoryCombo, s_unitCombo }) {
        if (QComboBox *box = combo(index))
            box->installEventFilter(this);
    }
    if (auto *search = qobject_cast<QLineEdit *>(control(u"Text1"_s)))
        connect(search, &QLineEdit::textChanged, this, &yy_cpbj::quickSearch);
    if (auto *copy = qobject_cast<QAbstractButton *>(control(u"CMd_LC"_s)))
        connect(copy, &QAbstractButton::clicked, this, &yy_cpbj::copyAsNew);
    if (auto *printButton = qobject_cast<QAbstractButton *>(control(u"Cmdprint"_s)))
        connect(printButton, &QAbstractButton::clicked, this, &yy_cpbj::print);
    // Either signal reloads the lines of the commodity now current; reloadLines ignores both while
    // Editing.
    connect(recordset(), &Recordset::currentChanged, this, &yy_cpbj::reloadLines);
    connect(recordset(), &Recordset::reset, this, &yy_cpbj::reloadLines);
    connect(this, &RecordForm::stateChanged, this, [this](State state) {
        if (state == State::Browsing)
            m_adding = false;
    });
}

QComboBox *yy_cpbj::combo(int index) const
{
    return qobject_cast<QComboBox *>(control(u"Combo(%1)"_s.arg(index)));
}

// The lines share the main database and must have it before any load.
void yy_cpbj::loaded()
{
    m_lines->setDatabase(recordset()->database());
    loadCategories();
    QString error;
    const QStringList units = Sql::column(recordset()->database(),
        u"select distinct jldw from sys_jldw where jldw is not null order by jldw"_s, {}, &error);
    MasterdataLookups::refill(combo(s_unitCombo), units);
    // The customer drop-down is set only if the units were read; an error from either query is
    // reported once.
    if (error.isEmpty()) {
        LineGridDropDown customers;
        customers.statement = u"select khbh from yy_gwkh_zl where khbh is not null order by khbh"_s;
        m_grid->setDropDown(Customer, customers, &error);
    }
    // A list that cannot be read stays empty; the operator may still type the value.
    if (!error.isEmpty())
        Prompt::message(error, 0, Prompt::applicationTitle());
    reloadLines();
}

// Categories come from yy_bzdj itself, so they are the ones saved commodities use. A failure or an
// empty result leaves the box as it was.
void yy_cpbj::loadCategories()
{
    QString error;
    const QStringList categories = Sql::column(recordset()->database(),
        u"select distinct cplb from yy_bzdj where cplb is not null order by cplb"_s, {}, &error);
    if (!error.isEmpty()) {
        Prompt::message(error, 0, Prompt::applicationTitle());
        return;
    }
    if (!categories.isEmpty())
        MasterdataLookups::refill(combo(s_categoryCombo), categories);
}

void yy_cpbj::loadLines(const QVariant &code)
{
    // A new commodity has no lines yet: a NULL code finds none (not even lines of an empty code).
    m_lines->setSource(u"select * from yy_bzdj_b where cpbh = ? order by row_id"_s,
        { code.isNull() ? QVariant(QMetaType(QMetaType::QString)) : code });
    // On a failed open the error is shown and the grid keeps what it had.
    if (!m_lines->open())
        Prompt::message(m_lines->lastError(), 0, Prompt::applicationTitle());
}

// Without a current commodity the grid is emptied through the NULL code.
void yy_cpbj::reloadLines()
{
    // While Editing the lines on screen are the ones being entered; they go with the record.
    if (state() == State::Editing || !isLoaded())
        return;
    const Recordset *rs = recordset();
    loadLines(rs->hasCurrent() ? rs->value(u"cpbh"_s) : QVariant());
}

void yy_cpbj::stateApplied(State state)
{
    const bool browsing = state == State::Browsing;
    // Moving off the commodity while Editing would write it without its lines.
    for (const QString &name : { u"TDBGrid3"_s, u"Text1"_s, u"CMd_LC"_s, u"Cmdprint"_s }) {
        if (QWidget *widget = control(name))
            widget->setEnabled(browsing);
    }
    for (const Command command : { Command::First, Command::Previous, Command::Next, Command::Last }) {
        if (QAbstractButton *navigation = button(command))
            navigation->setEnabled(browsing);
    }
    // Entering Editing refreshes the customer drop-down, so customers added since loading can be
    // picked.
    if (m_grid) {
        m_grid->setEditable(!browsing);
        if (!browsing)
            m_grid->refreshDropDown(Customer);
    }
}

// The new commodity starts with an empty grid; a copy fills it afterwards.
void yy_cpbj::newRecordAdded()
{
    m_adding = true;
    loadLines(QVariant());
}

// The grid's open cell edit is committed first, and stampLines runs before the write so that every
// line carries the code being saved.
bool yy_cpbj::writeRecord(QString *error)
{
    if (!m_grid->commitEdit())
        return false; // the grid has told the operator
    stampLines();
    // The commodity and its lines in one transaction, or nothing.
    return recordset()->updateWith({ m_lines }, error);
}

// Each line is marked for deletion among the held changes. The commodity's deletion then writes
// them together with it. Example: three lines, the second fails; the loop stops, error holds the
// line's error, and the commodity is not touched.
bool yy_cpbj::removeRecord(QString *error)
{
    bool ok = true;
    while (ok && m_lines->recordCount() > 0) {
        ok = m_lines->moveFirst() && m_lines->deleteCurrent();
        if (!ok)
            *error = m_lines->lastError();
    }
    if (ok && recordset()->deleteCurrentWith({ m_lines }, error))
        return true;
    // Nothing was deleted: the lines show again as they are stored.
    m_lines->discardHeld();
    return false;
}

void yy_cpbj::editCancelled()
{
    m_lines->discardHeld();
    reloadLines();
}

// Example: code changed from A1 to A2; every line whose cpbh is not A2 (A1 lines, new and copied
// lines) gets A2. The position before the loop is restored afterwards.
void yy_cpbj::stampLines()
{
    // Every line belongs to the commodity as it is saved: new lines, copied lines, and all lines
    // of a commodity whose code was changed.
    const QString code = fieldText(s_keyField);
    const int keep = m_lines->position();
    for (int row = 0; row < m_lines->recordCount(); ++row) {
        if (Sql::text(m_lines->valueAt(row, m_lines->columnIndex(u"cpbh"_s))) == code)
            continue;
        if (m_lines->moveTo(row))
            m_lines->setValue(u"cpbh"_s, code);
    }
    if (keep >= 0 && keep < m_lines->recordCount())
        m_lines->moveTo(keep);
}

// The current record is excluded, so a commodity may be re-saved under its own code.
bool yy_cpbj::codeTaken(const QString &code, QString *error) const
{
    return MasterdataLookups::keyTaken(recordset(), u"yy_bzdj"_s, u"cpbh"_s, code, error);
}

// The trim runs before the test, so "C01 " is tested and saved as "C01". A failed query refuses
// the write with its error.
bool yy_cpbj::prepareRecordWrite(QString *refusal)
{
    // Also when a code is changed: two commodities of one code would share their lines. The code
    // is kept as typed, less surrounding blanks.
    if (const QString code = fieldText(s_keyField).trimmed(); code != fieldText(s_keyField))
        setFieldText(s_keyField, code);
    QString error;
    if (codeTaken(fieldText(s_keyField), &error)) {
        *refusal = s_duplicate;
        return false;
    }
    if (!error.isEmpty()) {
        *refusal = error;
        return false;
    }
    return true;
}

// Replaces the message only when another record now holds the code; otherwise it returns false and
// leaves the message unchanged.
bool yy_cpbj::explainFailure(const QString &error, QString *message) const
{
    Q_UNUSED(error);
    // Another operator may have saved the code between the test and the write.
    if (state() != State::Editing || !codeTaken(fieldText(s_keyField)))
        return false;
    *message = s_duplicate;
    return true;
}

// A save may add a new category, and the lines are read back as stored, stamped codes included.
void yy_cpbj::recordSaved()
{
    m_adding = false;
    loadCategories();
    reloadLines();
}

void yy_cpbj::recordDeleted()
{
    loadCategories();
    reloadLines();
}

// Returns true to accept the column update; a setValue result passes on as the answer.
bool yy_cpbj::beforeLineUpdate(int column, QString *message)
{
    Q_UNUSED(message);
    const bool editing = state() == State::Editing;
    switch (column) {
    case Gg: {
        // A new line quotes in dollars unless a currency was given; an existing line keeps its own.
        const bool newLine = m_lines->hasCurrent() && m_lines->keyAt(m_lines->position()).isNull();
        if (editing && newLine && m_grid->text(Currency).trimmed().isEmpty())
            return m_grid->setValue(Currency, s_defaultCurrency);
        return true;
    }
    case FramePrice:
    case PicturePrice:
    case GoodsPrice:
        // Any of the three price columns recomputes the goods price. Example: frame 12.5 and
        // picture 30 give 42.5.
        return m_grid->setValue(GoodsPrice, m_grid->number(PicturePrice) + m_grid->number(FramePrice));
    // Fills the customer name from the customer table. A failed query is reported and the update
    // still accepted; an unknown code leaves the name as it was.
    case Customer: {
        if (!editing)
            return true;
        QSqlQuery query(recordset()->database().sql());
        QString error;
        if (!Sql::exec(query, u"select khmc from yy_gwkh_zl where khbh = ?"_s, { m_grid->text(Customer) }, &error)) {
            Prompt::message(error, 0, Prompt::applicationTitle());
            return true;
        }
        if (query.next())
            return m_grid->setValue(CustomerName, query.value(0));
        return true;
    }
    default:
        return true;
    }
}

// Unlike the partner windows, the text is used untrimmed, so blanks count in the code search.
void yy_cpbj::quickSearch(const QString &text)
{
    // While a record is pending the records must not be read anew under it.
    if (state() == State::Editing)
        return;
    Recordset *rs = recordset();
    const QString order = u" order by cpbh, cpmc"_s;
    if (text.isEmpty()) {
        rs->setSource(u"select * from yy_bzdj"_s + order);
    } else {
        rs->setSource(u"select * from yy_bzdj where "_s + rs->database().dialect().containsCondition(u"cpbh"_s) + order,
            { SqlDialect::containsPattern(text) });
    }
    if (!rs->open())
        Prompt::message(rs->lastError(), 0, Prompt::applicationTitle());
}

// Only from Browsing on a current commodity. Category, unit, fields 1 to 3 and the lines are
// captured first, because the new record replaces what the form and the grid show. The code (field
// 0) is not copied and must be typed new.
void yy_cpbj::copyAsNew()
{
    if (state() != State::Browsing || !recordset()->hasCurrent())
        return;
    const QString category = combo(s_categoryCombo)->currentText();
    const QString unit = combo(s_unitCombo)->currentText();
    const QList<int> fields { 1, 2, 3 };
    QStringList texts;
    for (const int index : fields)
        texts.append(fieldText(index));
    QList<QVariantList> copied;
    for (int row = 0; row < m_lines->recordCount(); ++row) {
        QVariantList values;
        for (const QString &column : copiedLineColumns())
            values.append(m_lines->valueAt(row, m_lines->columnIndex(column)));
        copied.append(values);
    }

    // If adding a record did not reach Editing, nothing is replayed.
    addRecord();
    if (state() != State::Editing)
        return;
    // The copied lines are held with the new commodity and take its code on OK.
    for (const QVariantList &values : std::as_const(copied)) {
        // On a failed add, the lines added so far stay and the rest are dropped.
        if (!m_lines->addNew()) {
            Prompt::message(m_lines->lastError(), 0, Prompt::applicationTitle());
            break;
        }
        for (int i = 0; i < copiedLineColumns().size(); ++i)
            m_lines->setValue(copiedLineColumns().at(i), values.at(i));
    }
    if (m_lines->recordCount() > 0)
        m_lines->moveFirst();
    combo(s_categoryCombo)->setCurrentText(category);
    combo(s_unitCombo)->setCurrentText(unit);
    for (int i = 0; i < fields.size(); ++i)
        setFieldText(fields.at(i), texts.at(i));
    // With m_adding set, leaving the key box runs the duplicate test on the new code.
    if (QWidget *key = field(s_keyField))
        key->setFocus(Qt::OtherFocusReason);
}

// Needs a code in the form, but always shows the whole commodity list, not just the current
// commodity.
void yy_cpbj::print()
{
    if (state() == State::Editing)
        return;
    if (fieldText(s_keyField).isEmpty()) {
        Prompt::message(u"没有记录，不能打印！"_s, 16, Prompt::defaultTitle());
        return;
    }
    CommodityList::showAll(recordset()->database(), this);
}

// Only while adding; a taken code is blanked so that the operator retypes it.
void yy_cpbj::testCodeOnLeaving()
{
    if (!m_adding || state() != State::Editing)
        return;
    const QString code = fieldText(s_keyField);
    if (code.isEmpty() || !codeTaken(code))
        return;
    Prompt::message(s_duplicate, 16, Prompt::defaultTitle());
    setFieldText(s_keyField, QString());
}

bool yy_cpbj::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && watched == field(s_keyField)) {
        testCodeOnLeaving();
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        auto *box = qobject_cast<QComboBox *>(watched);
        // Only the two combo boxes have this filter installed, so every combo box seen here moves
        // the focus on when Return or Enter is pressed.
        if (box && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            focusNextInTabOrder(box);
            return true;
        }
    }
    return RecordForm::eventFilter(watched, event);
}
