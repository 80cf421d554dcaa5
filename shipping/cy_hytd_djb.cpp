/*
 * Builds the bill-of-lading record window and its behaviour on top of HeaderLinesForm: the list
 * grid of bills, a header frame of twelve captioned boxes and a hidden key box, the goods-lines
 * grid, and a bar with the navigation and edit buttons, the print choice and the print button. The
 * constructor hands formDefinition() and document() to the base, then wires the note box's opening
 * to refreshNoteList and the print button to print. A note pick runs through ownPick, which does
 * every read before it changes the bill or its held lines. m_noteBefore is shared state:
 * stateApplied and a successful pick set it, and keepNoteBefore restores it after a refused pick.
 * checkBeforeWrite and explainFailure keep one bill per note at save time.
 */
#include "shipping/cy_hytd_djb.h"

#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/db/uniquekey.h"
#include "platform/grid/linegrid.h"
#include "platform/ui/fieldformat.h"
#include "platform/ui/prompt.h"
#include "shipping/billofladingprint.h"
#include "shipping/carrierlayout.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlQuery>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString s_header = u"Frame1"_s;
const QString s_bar = u"Frame2"_s;
// Indexes in the Text field array. 0 is the hidden key tdhm and 11 is the shown number cw_tdhm.
// Text(11) is also the last header box, the one whose Down key eventFilter swallows.
constexpr int s_numberField = 0;
constexpr int s_shownNumberField = 11;
constexpr int s_lastField = 11;

using Control = RecordForm::Control;

// The note box: its list is read afresh each time it opens.
class NoteComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;

    // When this is set and returns false, showPopup returns without opening the list. When it is
    // unset, the list always opens.
    std::function<bool()> aboutToOpen; // false: the list stays closed

    void showPopup() override
    {
        if (aboutToOpen && !aboutToOpen())
            return;
        QComboBox::showPopup();
    }
};

// One header box: its control name, its bound column, its caption, its layout row on its own side,
// whether it sits in the right-hand column, and how many rows it spans. More than one row makes it
// a multi-line box.
struct Box
{
    QString name;
    QString column;
    QString caption;
    int row = 0;
    bool right = false;
    int rows = 1;
};

// Rows are 400 twips apart, starting at 150. Row 4, for example, tops at 150 + 1600 = 1750.
constexpr int rowTop(int row)
{
    return 150 + row * 400;
}

// The header boxes in the order of the Tab key.
QList<Box> boxes()
{
    return {
        { u"Text(11)"_s, u"cw_tdhm"_s, u"提单号码:"_s, 0 },
        { u"Text(1)"_s, u"djrq"_s, u"提单日期:"_s, 1 },
        { u"Combo1(0)"_s, u"dcdh"_s, u"订舱单号:"_s, 2 },
        { u"Text(2)"_s, u"tygs"_s, u"托 运 人："_s, 3 },
        { u"Text(3)"_s, u"shr"_s, u"收 货 人："_s, 4, false, 2 },
        { u"Text(4)"_s, u"ship_name"_s, u"船名/航次："_s, 6 },
        { u"Text(5)"_s, u"tzr"_s, u"通 知 人："_s, 0, true, 2 },
        { u"Text(6)"_s, u"zhgk"_s, u"装货港口："_s, 2, true },
        { u"Text(7)"_s, u"ycys"_s, u"首程运输："_s, 3, true },
        { u"Text(8)"_s, u"xhgk"_s, u"卸货港口："_s, 4, true },
        { u"Text(9)"_s, u"hyd"_s, u"货物原产国："_s, 5, true },
        { u"Text(10)"_s, u"mdgk"_s, u"目的港口："_s, 6, true },
    };
}

QList<Control> controls()
{
    QList<Control> list {
        Control::grid(u"TDBGrid3"_s, QRect(0, 0, 2565, 6985)),
        Control::frame(s_header, QRect(2625, 0, 9195, 3000)),
    };
    int label = 0;
    for (const Box &box : boxes()) {
        // A caption sits 60 twips below its row top, and its box sits 1150 to the right of the
        // caption. Example: shr (left side, row 4, two rows) has its caption at (60, 1810) and its
        // box at (1210, 1750), 340 + 400 = 740 high.
        const int left = box.right ? 4650 : 60;
        list.append(Control::label(u"Label1(%1)"_s.arg(label++), QRect(left, rowTop(box.row) + 60, 0, 0), box.caption)
                        .in(s_header));
        const QRect rect(left + 1150, rowTop(box.row), 3250, 340 + (box.rows - 1) * 400);
        // Combo1(0) is created by hand as a NoteComboBox so that the constructor can cast it and
        // set aboutToOpen. NoInsert keeps typed text out of the list. The custom call names no
        // column, so the column is set on the entry just appended.
        if (box.name == u"Combo1(0)") {
            list.append(Control::custom(box.name, rect, [](QWidget *parent) {
                auto *combo = new NoteComboBox(parent);
                combo->setEditable(true);
                combo->setInsertPolicy(QComboBox::NoInsert);
                return combo;
            }).in(s_header));
            list.last().column = box.column;
        } else if (box.rows > 1) {
            list.append(Control::multiLineTextBox(box.name, rect, box.column).in(s_header));
        } else if (box.name == u"Text(1)") {
            list.append(Control::textBox(box.name, rect, box.column)
                            .in(s_header)
                            .withFormat(FieldFormat::date(u"yyyy.MM.dd"_s)));
        } else {
            list.append(Control::textBox(box.name, rect, box.column).in(s_header));
        }
    }
    // The internal key lies under the shown number and is never visible.
    list.append(Control::textBox(u"Text(0)"_s, QRect(1210, rowTop(0), 3250, 340), u"tdhm"_s).in(s_header));

    list.append(Control::frame(s_bar, QRect(2625, 6280, 9195, 705)));
    // Ten corners for the ten captions, in order. The four navigation buttons sit at x 60, 690,
    // 1320 and 1950. The six edit buttons run from 4950 to 8350 in steps of 680. The print choice
    // and print button fill the gap between the two groups.
    QList<QPoint> corners;
    for (int i = 0; i < 4; ++i)
        corners.append(QPoint(60 + i * 630, 60));
    for (int i = 0; i < 6; ++i)
        corners.append(QPoint(4950 + i * 680, 60));
    list += RecordForm::buttonBar(s_bar, corners,
        { u"前端"_s, u"向前"_s, u"向后"_s, u"后端"_s, u"新增"_s, u"删除"_s, u"编辑"_s, u"确认"_s, u"取消"_s,
            u"返回"_s });
    list.append(Control::label(u"Label3"_s, QRect(2600, 40, 0, 0), u"提单打印选项"_s).in(s_bar));
    // Unbound (its column is empty): the chosen layout belongs to the print, not to the bill.
    list.append(Control::comboBox(u"Combo2"_s, QRect(2600, 300, 1600, 330), QString(), BillOfLading::printChoices())
                    .in(s_bar)
                    .neverLocked());
    list.append(Control::custom(u"Cmdprint"_s, QRect(4250, 60, 615, 610), [](QWidget *parent) {
        return new QPushButton(u"打印"_s, parent);
    }).in(s_bar));
    return list;
}

// Tab runs through the header boxes, then the four navigation commands (0 to 3), then the print
// choice and print button, then commands 4 to 9. This follows the bar's left-to-right layout.
QStringList tabOrder()
{
    QStringList order;
    for (const Box &box : boxes())
        order << box.name;
    for (int i = 0; i < 4; ++i)
        order << RecordForm::commandName(RecordForm::Command(i));
    order << u"Combo2"_s << u"Cmdprint"_s;
    for (int i = 4; i < 10; ++i)
        order << RecordForm::commandName(RecordForm::Command(i));
    return order;
}

RecordForm::Definition formDefinition()
{
    RecordForm::Definition def;
    def.caption = u"海运提单_登记表"_s;
    def.designSize = QSize(11880, 7005);
    def.placement = RecordForm::Placement::FullWidth;
    def.table = u"cy_hytd_djb_h"_s;
    def.codeColumns = { u"cw_tdhm"_s }; // the number shown and typed; the key tdhm is field 0
    // In the order added, so that the last record is the newest bill.
    def.recordSource = u"select * from cy_hytd_djb_h order by row_id"_s;
    def.fieldArray = u"Text"_s;
    // Field 0, the hidden key, must be filled. Add's numbering fills it, so the operator never
    // types it.
    def.requiredFields = { s_numberField };
    def.requiredMessage = u"所有名称不能为空"_s;
    def.deleteQuestion = u"是否删除当前记录?"_s;
    def.deleteStyle = 68;
    // Adding does not move focus to field 0, which is hidden; newRecordAdded focuses the shown
    // number, Text(11), itself.
    def.addFocusesFirstField = false;
    def.editEndFocusesFirstField = false;
    def.controls = controls();
    def.gridColumns = { { u"cw_tdhm"_s, u"提单号码"_s, 1200 }, { u"shr"_s, u"国外客户"_s, 1300 } };
    def.tabOrder = tabOrder();
    def.initialFocus = u"Text(11)"_s;
    return def;
}

// The column order matches the LineColumn enum, whose values index these columns. For example,
// Madol = 0 is the column the constructor gives the footer caption. Hidden columns are still read
// and written with each line.
QList<LineGridColumn> lineColumns()
{
    using C = LineGridColumn;
    return {
        C::text(u"madol"_s, u"唛头标记"_s, 1500),
        C::text(u"gfh"_s, u"柜号封条号"_s, 1300).asCode(),
        C::text(u"xjh"_s, u"箱件号"_s, 900).asCode(),
        C::text(u"cpmc"_s, u"商品名称"_s, 1700),
        C::text(u"cpgg"_s, u"规格"_s).hide(),
        C::number(u"jianshu"_s, u"件数"_s, 800),
        C::text(u"b_zdw"_s, u"包装种类"_s, 900),
        C::number(u"zmz"_s, u"总毛重"_s, 1000),
        C::number(u"hjtj"_s, u"总体积"_s, 1000),
        C::text(u"fpbh"_s, u"发票编号"_s).hide(),
        C::text(u"dcdh"_s, u"订舱单号"_s).hide(),
    };
}

HeaderLinesForm::Document document()
{
    HeaderLinesForm::Document doc;
    doc.keyColumn = u"tdhm"_s;
    doc.numberField = s_numberField;
    // Counted by the month's keys, not by the bills' dates: a re-dated bill never repeats a number.
    doc.numbering = DocumentNumbering { u"TD"_s, u"cy_hytd_djb_h"_s, u"tdhm"_s, {} };
    // The number produced for the key is also written into cw_tdhm, the shown number.
    doc.numberCopies = { u"cw_tdhm"_s };
    doc.addDates = { { 1, 0 } };
    doc.dateFields = { 1 };
    doc.renumberedMessage = u"提单号码 %1 已被他人使用，本提单已保存为 %2。"_s;
    doc.takenMessage = u"提单号码 %1 已经存在，请换一个号码。"_s;

    HeaderLinesForm::Lines &lines = doc.lines;
    lines.twips = QRect(2625, 3060, 9195, 3170);
    lines.table = u"cy_hytd_djb_b"_s;
    lines.linkColumn = u"tdhm"_s;
    lines.columns = lineColumns();
    // A line typed in the grid is numbered after the lines before it, so that it prints in its place.
    lines.lineCountColumn = u"xh"_s;
    // The note is picked by the window itself: it brings the note's lines as well.
    HeaderLinesForm::Pick note;
    // The pick belongs to the header's Combo1(0) (NoteCombo = 0). A text that finds no note gets
    // notFoundMessage, with the text in place of %1.
    note.combo = cy_HYtD_DjB::NoteCombo;
    note.notFoundMessage = u"订舱单 %1 不存在，请从列表中选择。"_s;
    doc.picks = { note };
    return doc;
}

// The note's header columns a pick copies, bill column = note column, in this order; the last
// eleven lose their leading and trailing blanks.
const QStringList &copiedColumns()
{
    static const QStringList columns { u"mdgk"_s, u"ship_name"_s, u"hyd"_s, u"zhgk"_s, u"zyqx"_s, u"shr"_s,
        u"tzr"_s, u"tygs"_s, u"ycys"_s, u"xhgk"_s, u"shr_dz"_s, u"shr_phone"_s, u"shr_fax"_s, u"tygs_emc"_s,
        u"tygs_edz"_s, u"tygs_dz"_s, u"tygs_phone"_s, u"tygs_fax"_s, u"cygs_emc"_s, u"cygs_dz"_s, u"cygs_phone"_s,
        u"cygs_fax"_s, u"cygs_lxr"_s, u"cygs"_s };
    return columns;
}
// The index of tygs_emc in copiedColumns. Of the 24 columns, indexes 13 to 23 are the eleven that
// get trimmed. The note query puts dcdh first, so copied column i is read at query index i + 1.
constexpr int s_firstTrimmed = 13;

// The note line columns a pick copies into a bill line; numbers hold 0 for NULL, texts ''.
const QStringList &lineTexts()
{
    static const QStringList columns { u"dcdh"_s, u"fpbh"_s, u"htbh"_s, u"madol"_s, u"cpmc"_s, u"cpgg"_s, u"xjh"_s,
        u"b_zdw"_s };
    return columns;
}

// Read after the eight text columns in the same select. A line's value list holds 12 entries:
// texts at 0 to 7, numbers at 8 to 11. The bill line is written back in that same order.
const QStringList &lineNumbers()
{
    static const QStringList columns { u"zmz"_s, u"hjtj"_s, u"jianshu"_s, u"xh"_s };
    return columns;
}

QVariant trimmed(const QVariant &value)
{
    // NULL stays NULL; any other value becomes its text with blanks removed at both ends.
    return value.isNull() ? value : QVariant(Sql::text(value).trimmed());
}

} // namespace

cy_HYtD_DjB::cy_HYtD_DjB(QWidget *parent)
    : HeaderLinesForm(formDefinition(), document(), parent)
{
    // field may return null, hence the test; the key box exists only to hold tdhm.
    if (QWidget *key = field(s_numberField))
        key->hide();
    lines()->setFooterText(Madol, u"总计"_s);
    // A line typed in the grid belongs to the bill at once; OK gives it the number saved under.
    lines()->rowAdding = [this, added = lines()->rowAdding] {
        if (added)
            added();
        lineRecordset()->setValue(u"tdhm"_s, number());
    };
    // The static_cast holds because controls() builds Combo1(0) as a NoteComboBox.
    auto *note = static_cast<NoteComboBox *>(combo(NoteCombo));
    // If the list cannot be read, refreshNoteList has already told the operator, so the list just
    // stays closed. An empty list gets its own message, because no free note is left to pick.
    note->aboutToOpen = [this] {
        if (!refreshNoteList())
            return false;
        if (combo(NoteCombo)->count() > 0)
            return true;
        Prompt::message(u"此公司没有新订舱单，不能出提单！"_s, 16, Prompt::defaultTitle());
        return false;
    };
    // Cmdprint is the QPushButton that controls() creates, so the cast finds a button.
    connect(qobject_cast<QAbstractButton *>(control(u"Cmdprint"_s)), &QAbstractButton::clicked, this,
        [this] { print(); });
}

void cy_HYtD_DjB::loaded()
{
    HeaderLinesForm::loaded();
    // The base load runs first, then the note list is read, then the window moves to the last
    // record. The record source is ordered by row_id, so the last record is the newest bill.
    refreshNoteList();
    // The window stands on the newest bill.
    if (recordset()->recordCount() > 0)
        recordset()->moveLast();
}

void cy_HYtD_DjB::stateApplied(State state)
{
    HeaderLinesForm::stateApplied(state);
    const bool editing = state == State::Editing;
    // The note box can be used only while editing.
    combo(NoteCombo)->setEnabled(editing);
    // The bill's stored note is taken again at every state change, so a refused pick restores what
    // the record named when that state began.
    m_noteBefore = Sql::text(recordset()->value(u"dcdh"_s));
    if (editing && isLoaded())
        refreshNoteList();
}

void cy_HYtD_DjB::newRecordAdded()
{
    HeaderLinesForm::newRecordAdded();
    // A new bill names no note yet, so a refused pick leaves the box empty.
    m_noteBefore.clear();
    if (!isEditing())
        return;
    // Add has placed the new key in field 0 by this point. number() copies it into the visible
    // Text(11), which then takes focus.
    setFieldText(s_shownNumberField, number());
    if (QWidget *first = field(s_shownNumberField))
        first->setFocus(Qt::OtherFocusReason);
}

void cy_HYtD_DjB::aboutToSave()
{
    HeaderLinesForm::aboutToSave();
    // An emptied note box names no note: the empty text, never NULL, which would keep every note
    // out of the note lists.
    if (recordset()->value(u"dcdh"_s).isNull())
        recordset()->setValue(u"dcdh"_s, QString(u""_s));
}

void cy_HYtD_DjB::recordDeleted()
{
    HeaderLinesForm::recordDeleted();
    // After a delete the window stands on the newest bill, the same as after loading; with no
    // bills left it does not move.
    if (recordset()->recordCount() > 0)
        recordset()->moveLast();
}

bool cy_HYtD_DjB::refreshNoteList()
{
    QString error;
    // Reads the distinct non-empty note numbers that no bill's dcdh names, in ascending order.
    const QStringList notes = Sql::column(recordset()->database(),
        u"select distinct n.cw_dcdh from cy_dcd_djb_h n where n.cw_dcdh is not null and n.cw_dcdh <> '' "
        "and not exists (select 1 from cy_hytd_djb_h b where b.dcdh = n.cw_dcdh) order by n.cw_dcdh"_s,
        {}, &error);
    // On a read error the box keeps its old items and text.
    if (!error.isEmpty()) {
        Prompt::message(error, 0, Prompt::applicationTitle());
        return false;
    }
    // The box is bound: what it shows must not change, or the bill would take the change.
    QComboBox *box = combo(NoteCombo);
    const QSignalBlocker blocker(box);
    const QString text = box->currentText();
    box->clear();
    box->addItems(notes);
    // Index -1 leaves no item selected. The operator's text is then put back, so refilling the
    // list never changes the bound value.
    box->setCurrentIndex(-1);
    box->setEditText(text);
    return true;
}

// Returns the box's items in list order, as refreshNoteList last filled them.
QStringList cy_HYtD_DjB::noteList() const
{
    QStringList items;
    const QComboBox *box = combo(NoteCombo);
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

bool cy_HYtD_DjB::holdsLinesOf(const QString &key) const
{
    const Recordset *set = lineRecordset();
    const int column = set->columnIndex(u"dcdh"_s);
    for (int row = 0; row < set->recordCount(); ++row) {
        // Compares each held line's note key exactly, with no trimming. One match is enough.
        if (Sql::text(set->valueAt(row, column)) == key)
            return true;
    }
    return false;
}

bool cy_HYtD_DjB::dropOtherNotesLines(const QString &key)
{
    Recordset *set = lineRecordset();
    const int column = set->columnIndex(u"dcdh"_s);
    // Walks from the last row down, so deleting a row never shifts a row not yet visited. If a
    // delete fails, the rows already deleted stay deleted among the held lines.
    for (int row = set->recordCount() - 1; row >= 0; --row) {
        const QString note = Sql::text(set->valueAt(row, column));
        // Stored lines leave too (OK deletes them, Cancel brings them back).
        if (note.isEmpty() || note == key)
            continue;
        if (!set->moveTo(row) || !set->deleteCurrent()) {
            Prompt::message(set->lastError(), 0, Prompt::applicationTitle());
            return false;
        }
    }
    return true;
}

void cy_HYtD_DjB::keepNoteBefore()
{
    QComboBox *box = combo(NoteCombo);
    // Index -1 stops the box from showing an item of its list. The text becomes the note named
    // before.
    box->setCurrentIndex(-1);
    box->setEditText(m_noteBefore);
    // No note is the empty text, never NULL (the column takes none).
    recordset()->setValue(u"dcdh"_s, m_noteBefore.isNull() ? u""_s : m_noteBefore);
}

bool cy_HYtD_DjB::pickNote()
{
    // A pick is possible only while editing; in any other state it reports false without a
    // message.
    if (!isEditing())
        return false;
    if (combo(NoteCombo)->currentText().trimmed().isEmpty()) {
        Prompt::message(u"此公司没有新订舱单，不能出提单！"_s, 16, Prompt::defaultTitle());
        keepNoteBefore();
        return false;
    }
    // A non-empty text goes to the base form's pick for the note box, whose result is returned as
    // is.
    return pick(NoteCombo);
}

HeaderLinesForm::PickResult cy_HYtD_DjB::ownPick(int index, const QString &text)
{
    // Only the note box has a lookup of its own; any other index reports NotFound.
    if (index != NoteCombo)
        return PickResult::NotFound;
    const Database db = recordset()->database();
    QString error;
    bool read = false;
    // Matches the typed text against the notes' shown numbers through Sql::keyMatches. The
    // earliest note (by row_id) wins.
    const QVariant found = Sql::scalar(db,
        u"select cw_dcdh from cy_dcd_djb_h where "_s + Sql::keyMatches(u"cw_dcdh"_s) + u" order by row_id"_s,
        { text }, &error, &read);
    if (!read) {
        Prompt::message(error, 0, Prompt::applicationTitle());
        return PickResult::Failed;
    }
    if (found.isNull())
        return PickResult::NotFound;
    // The note's shown number as stored, as the list shows it.
    const QString stored = Sql::text(found);
    const QString shown = stored.trimmed();
    // Counts other bills (tdhm differs from this one) that already name the note. Example: if a
    // different bill names note N, the count is 1, the pick is refused, the box goes back to
    // m_noteBefore, and the list is refreshed so that N no longer shows.
    const int taken = Sql::scalar(db, u"select count(*) from cy_hytd_djb_h where dcdh = ? and tdhm <> ?"_s,
        { shown, number() }, &error, &read)
                          .toInt();
    if (!read) {
        Prompt::message(error, 0, Prompt::applicationTitle());
        return PickResult::Failed;
    }
    if (taken > 0) {
        Prompt::message(u"订舱单 %1 已出提单，不能重复使用！"_s.arg(shown), 16, Prompt::defaultTitle());
        keepNoteBefore();
        refreshNoteList();
        return PickResult::Refused;
    }

    // Both reads come before any change: a failure copies nothing.
    QSqlQuery note(db.sql());
    // The note is read again by its stored number, exactly as stored. Its dcdh is the key that
    // links its lines, while the bill stores the trimmed shown number.
    if (!Sql::exec(note,
            u"select dcdh, "_s + copiedColumns().join(u", "_s)
                + u" from cy_dcd_djb_h where cw_dcdh = ? order by row_id"_s,
            { stored }, &error)) {
        Prompt::message(error, 0, Prompt::applicationTitle());
        return PickResult::Failed;
    }
    if (!note.next()) {
        if (Sql::readToEnd(note, &error))
            return PickResult::NotFound; // deleted meanwhile
        Prompt::message(error, 0, Prompt::applicationTitle());
        return PickResult::Failed;
    }
    const QString key = Sql::text(note.value(0));
    QVariantList header;
    for (int i = 0; i < copiedColumns().size(); ++i)
        header << (i >= s_firstTrimmed ? trimmed(note.value(i + 1)) : note.value(i + 1));
    note.finish();

    QList<QVariantList> noteLines;
    // Lines already held for this note are not read again, so picking the same note twice adds no
    // duplicate lines.
    if (!holdsLinesOf(key)) {
        QSqlQuery query(db.sql());
        // Lines with a number xh come first in xh order, then the unnumbered ones; row_id breaks
        // ties in both groups.
        if (!Sql::exec(query, u"select "_s + lineTexts().join(u", "_s) + u", "_s + lineNumbers().join(u", "_s)
                    + u" from cy_dcd_djb_b where dcdh = ? "
                      "order by case when xh is null then 1 else 0 end, xh, row_id"_s,
                { key }, &error)) {
            Prompt::message(error, 0, Prompt::applicationTitle());
            return PickResult::Failed;
        }
        while (query.next()) {
            QVariantList values;
            for (int i = 0; i < lineTexts().size(); ++i) {
                const QVariant value = query.value(i);
                // A NULL text becomes the empty text and a NULL number becomes 0.0.
                values << (value.isNull() ? QString(u""_s) : value.toString());
            }
            for (int i = 0; i < lineNumbers().size(); ++i) {
                const QVariant value = query.value(lineTexts().size() + i);
                values << (value.isNull() ? 0.0 : value.toDouble());
            }
            noteLines << values;
        }
        if (!Sql::readToEnd(query, &error)) {
            Prompt::message(error, 0, Prompt::applicationTitle());
            return PickResult::Failed;
        }
    }

    QComboBox *box = combo(NoteCombo);
    // Sets the edit text only when it differs, so an unchanged box is left alone.
    if (box->currentText() != shown)
        box->setEditText(shown);
    Recordset *record = recordset();
    for (int i = 0; i < copiedColumns().size(); ++i)
        record->setValue(copiedColumns().at(i), header.at(i));
    // The bill names the note by its trimmed shown number, the same form the note list and the
    // taken-count check compare with.
    record->setValue(u"dcdh"_s, shown);

    // The grid's pending edit is committed first, so that dropOtherNotesLines walks the rows as
    // they stand.
    lines()->commitEdit();
    if (!dropOtherNotesLines(key))
        return PickResult::Failed;
    Recordset *set = lineRecordset();
    const QString bill = number();
    for (const QVariantList &values : std::as_const(noteLines)) {
        // Each line is linked to the bill, then filled in the order of the value list. At the
        // first failed step the operator is told and the pick fails; lines already added stay
        // among the held lines.
        bool ok = set->addNew() && set->setValue(u"tdhm"_s, bill);
        for (int i = 0; ok && i < lineTexts().size(); ++i)
            ok = set->setValue(lineTexts().at(i), values.at(i));
        for (int i = 0; ok && i < lineNumbers().size(); ++i)
            ok = set->setValue(lineNumbers().at(i), values.at(lineTexts().size() + i));
        if (!ok) {
            Prompt::message(set->lastError(), 0, Prompt::applicationTitle());
            return PickResult::Failed;
        }
    }
    if (set->recordCount() > 0)
        set->moveFirst();
    // From now on, a refused pick returns to this note.
    m_noteBefore = shown;
    return PickResult::Found;
}

bool cy_HYtD_DjB::checkBeforeWrite(const QString &number, QString *error)
{
    const QString note = Sql::text(recordset()->value(u"dcdh"_s));
    // A bill with no note skips the check; several such bills can coexist.
    if (note.trimmed().isEmpty())
        return true;
    bool read = false;
    // The same count as in ownPick, run again in OK's transaction. If the read fails,
    // Sql::scalar's error text is what gets reported.
    const int taken = Sql::scalar(recordset()->database(),
        u"select count(*) from cy_hytd_djb_h where dcdh = ? and tdhm <> ?"_s, { note, number }, error, &read)
                          .toInt();
    if (!read)
        return false;
    if (taken > 0) {
        *error = u"订舱单 %1 已出提单，不能重复使用！"_s.arg(note);
        return false;
    }
    return true;
}

bool cy_HYtD_DjB::explainFailure(const QString &error, QString *message) const
{
    const QString note = Sql::text(recordset()->value(u"dcdh"_s));
    // Lower-casing lets the index or column name match whatever letter case the database uses in
    // its error text.
    const QString lower = error.toLower();
    // The message of the check above, or the note's unique key (PostgreSQL names the index,
    // SQLite the column).
    if (error == u"订舱单 %1 已出提单，不能重复使用！"_s.arg(note) || lower.contains(u"cy_hytd_djb_h_note"_s)
        || lower.contains(u"cy_hytd_djb_h.dcdh"_s)) {
        *message = u"订舱单 %1 已出提单，不能重复使用！"_s.arg(note);
        return true;
    }
    return false;
}

void cy_HYtD_DjB::print()
{
    auto *choice = qobject_cast<QComboBox *>(control(u"Combo2"_s));
    // Prints the bill by its hidden key, with the print choice's current text as typed or picked.
    BillOfLading::printBill(fieldText(s_numberField), choice->currentText(), recordset()->database(), this);
}

bool cy_HYtD_DjB::eventFilter(QObject *watched, QEvent *event)
{
    // Down in the last box stays there; the array's other keys are the record window's.
    if (event->type() == QEvent::KeyPress && watched == field(s_lastField)
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down)
        return true;
    // Every other event, including other keys in the last box, goes to the record window.
    return HeaderLinesForm::eventFilter(watched, event);
}
