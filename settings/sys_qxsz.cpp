/*
 * Operator and permission form on qv_pass: a name box, an unbound password box, and 28 check boxes
 * bound to the flag columns t1 to t28, placed in six captioned group frames. prepareRecordWrite
 * runs before a write. It refuses a name another row uses, or a change that would leave no named
 * operator holding t21. It then turns NULL flags into false and stores a hash of the typed
 * password. mayDeleteRecord applies the same t21 rule to deletion, and recordDeleted re-reads the
 * list and repositions it.
 */
#include "settings/sys_qxsz.h"

#include "frame/passwordhash.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlQuery>

#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr int s_permissionCount = 28;
constexpr int s_frameWidth = 9855;
// Every check box sits at this top and height inside its group frame; only its left and width
// vary.
constexpr int s_boxTop = 330;
constexpr int s_boxHeight = 255;

struct Group
{
    QString caption;
    QPoint topLeft;
    int height;
};

struct Permission
{
    int group;
    int left; // twips inside the group's frame
    QString caption;
};

const std::array<Group, 6> &groups()
{
    static const std::array<Group, 6> list { {
        { u"业务管理"_s, { 180, 690 }, 735 },
        { u"单证管理"_s, { 180, 1470 }, 735 },
        { u"储运管理"_s, { 180, 2250 }, 795 },
        { u"基本资料"_s, { 180, 3180 }, 735 },
        { u"系统设置"_s, { 150, 4020 }, 735 },
        { u"综合统计"_s, { 150, 4830 }, 795 },
    } };
    return list;
}

// By column, t1 first.
const std::array<Permission, s_permissionCount> &permissions()
{
    // Entry N-1 describes column tN. A group's entries must be consecutive and sorted by left,
    // because each box's width runs to the next entry's left.
    static const std::array<Permission, s_permissionCount> list { {
        { 0, 330, u"国外客户"_s },
        { 0, 2040, u"国内厂家"_s },
        { 0, 3840, u"商品资料 "_s },
        { 0, 5640, u"采购合同"_s },
        { 0, 7770, u"外销合同"_s },
        { 1, 330, u"信用证"_s },
        { 1, 3885, u"制单明细"_s },
        { 1, 7830, u"核销单管理"_s },
        { 2, 330, u"船公司资料"_s },
        { 2, 1912, u"订舱单"_s },
        { 2, 3494, u"拖车公司资料"_s },
        { 2, 5676, u"派车单"_s },
        { 2, 7860, u"海运提单"_s },
        { 3, 330, u"付款方式"_s },
        { 3, 1920, u"币制设置"_s },
        { 3, 3492, u"结算方式"_s },
        { 3, 5088, u"区域设置"_s },
        { 3, 6660, u"口岸设置"_s },
        { 3, 8160, u"计量设置"_s },
        { 4, 390, u"公司资料"_s },
        { 4, 1920, u"权限分配"_s },
        { 4, 3540, u"工作人员"_s },
        { 4, 5160, u"部门设置"_s },
        { 5, 390, u"外销合同进程"_s },
        { 5, 2452, u"订舱统计"_s },
        { 5, 4304, u"派车统计"_s },
        { 5, 6156, u"明细单统计"_s },
        { 5, 8070, u"信用证接收情况"_s },
    } };
    return list;
}

// The box of column tN: the index follows the column, except that the boxes 15, 16 and 17 edit
// t17, t18 and t16.
int boxIndexOfColumn(int column)
{
    // Column 16 edits Check1(17) and column 5 edits Check1(4). The columns 1 to 28 map onto the
    // distinct boxes 0 to 27.
    switch (column) {
    case 16:
        return 17;
    case 17:
        return 15;
    case 18:
        return 16;
    default:
        return column - 1;
    }
}

QString groupName(int group)
{
    return u"PermissionGroup(%1)"_s.arg(group);
}

bool sameKey(const QVariant &a, const QVariant &b)
{
    // A NULL on either side never matches, even two NULLs, so a row being added (NULL key) counts
    // every stored row as another one. Keys are compared as 64-bit integers.
    return !a.isNull() && !b.isNull() && a.toLongLong() == b.toLongLong();
}

const QString s_keepAdministrator = u"系统中至少要保留一个拥有“权限分配”权限的操作员。"_s;

struct Administrators
{
    bool self = false; // the stored row of the key holds t21
    int others = 0; // other stored rows that hold it
};

// Who may hand out permissions, as stored: operators with a name who hold t21.
bool readAdministrators(const Database &db, const QVariant &key, Administrators *result, QString *error)
{
    // The whole table is read. Rows with a NULL name are skipped, and Sql::flag decides whether
    // t21 counts as held. Counts add to what result already holds, so callers pass a fresh
    // Administrators.
    QSqlQuery query(db.sql());
    if (!Sql::exec(query, u"select row_id, name, t21 from qv_pass"_s, {}, error))
        return false;
    while (query.next()) {
        if (query.value(1).isNull() || !Sql::flag(query.value(2)))
            continue;
        if (sameKey(query.value(0), key))
            result->self = true;
        else
            ++result->others;
    }
    return true;
}

} // namespace

sys_QXSZ::sys_QXSZ(QWidget *parent)
    : RecordForm(definition(), parent)
{
    // field(1) is the second box of the Text1 field array, the password box Text1(1); the assert
    // stops on a layout where it is not a line edit.
    m_password = qobject_cast<QLineEdit *>(field(1));
    Q_ASSERT(m_password);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setAttribute(Qt::WA_InputMethodEnabled, false);

    Recordset *rs = recordset();
    // The box shows no stored password, so it empties whenever another record (or the same one as
    // stored) comes up.
    connect(rs, &Recordset::currentChanged, m_password, &QLineEdit::clear);
    connect(rs, &Recordset::reset, m_password, &QLineEdit::clear);
    // The box is not bound: typing a new password alone must still make the record pending, so that
    // OK or moving off writes it.
    connect(m_password, &QLineEdit::textEdited, this, [this] {
        Recordset *rs = recordset();
        // Writing pass back onto itself makes the record pending. This happens only while editing,
        // on a current row, and when the recordset's edit mode is None, so a row already pending
        // or being added is left alone.
        if (state() == State::Editing && rs->hasCurrent() && rs->editMode() == Recordset::EditMode::None)
            rs->setValue(u"pass"_s, rs->value(u"pass"_s));
    });
}

QString sys_QXSZ::permissionColumn(int index)
{
    // Inverts boxIndexOfColumn by scanning all 28 columns. Index 15 gives "t17" and index 4 gives
    // "t5"; an index with no box, such as 28, gives an empty string.
    for (int column = 1; column <= s_permissionCount; ++column) {
        if (boxIndexOfColumn(column) == index)
            return u"t"_s + QString::number(column);
    }
    return {};
}

RecordForm::Definition sys_QXSZ::definition()
{
    const Font fieldFont { u"宋体"_s, 11.25 };
    const QColor labelBlue(0x00, 0x00, 0xc0);
    const QColor boxText = QApplication::palette().color(QPalette::WindowText);
    const QString frame = u"Frame1(0)"_s;

    Definition def;
    def.caption = u"系统权限分配管理"_s;
    def.designSize = QSize(10185, 6675);
    def.font = { u"宋体"_s, 9 };
    def.table = u"qv_pass"_s;
    def.recordSource = u"select * from qv_pass order by name asc"_s;
    def.fieldArray = u"Text1"_s;
    def.fieldArrayKeys = false;
    def.requiredFields = {};
    def.addFocusesFirstField = false;
    def.editEndFocusesFirstField = false;
    def.confirmDelete = false;

    def.controls = {
        Control::frame(frame, QRect(0, 0, 10185, 6675)),
        Control::label(u"Label1"_s, QRect(270, 300, 0, 0), u"用户名称:"_s)
            .in(frame)
            .withFont(fieldFont)
            .withForeground(labelBlue),
        Control::textBox(u"Text1(0)"_s, QRect(1380, 270, 1815, 375), u"name"_s).in(frame).withFont(fieldFont),
        Control::label(u"Label2"_s, QRect(3360, 330, 0, 0), u"用户口令:"_s)
            .in(frame)
            .withFont(fieldFont)
            .withForeground(labelBlue),
        // Not bound: the stored hash is never shown, and what is typed is hashed before it is written.
        Control::textBox(u"Text1(1)"_s, QRect(4440, 240, 1575, 375), QString()).in(frame).withFont(fieldFont),
    };
    for (int g = 0; g < int(groups().size()); ++g) {
        const Group &group = groups().at(std::size_t(g));
        def.controls.append(Control::frame(
            groupName(g), QRect(group.topLeft, QSize(s_frameWidth, group.height)), group.caption)
                                .in(frame)
                                .withForeground(highlightColor()));
    }
    for (int column = 1; column <= s_permissionCount; ++column) {
        const Permission &box = permissions().at(std::size_t(column - 1));
        // Up to the next box of the group, or to the frame's right edge.
        int right = s_frameWidth - 60;
        // t1 (left 330) is followed in its group by t2 at 2040, so its box is 1980 - 330 = 1650
        // wide. t5 (left 7770) is the last of its group, so it runs to 9795 and is 2025 wide.
        if (column < s_permissionCount && permissions().at(std::size_t(column)).group == box.group)
            right = permissions().at(std::size_t(column)).left - 60;
        // The box name uses the remapped index, so Check1(15) is bound to t17, and the tab order
        // below refers to these remapped indexes.
        def.controls.append(Control::checkBox(u"Check1(%1)"_s.arg(boxIndexOfColumn(column)),
            QRect(box.left, s_boxTop, right - box.left, s_boxHeight), box.caption,
            u"t"_s + QString::number(column))
                                .in(groupName(box.group))
                                .withForeground(boxText));
    }
    def.controls.append(Control::frame(u"Frame2(1)"_s, QRect(60, 5700, 10035, 855)).in(frame));
    def.controls += buttonBar(u"Frame2(1)"_s,
        { { 60, 180 }, { 675, 180 }, { 1290, 180 }, { 1905, 180 }, { 5595, 180 }, { 6345, 180 },
            { 6945, 180 }, { 7770, 180 }, { 8370, 180 }, { 9330, 180 } },
        { u"首端"_s, u"向前"_s, u"向后"_s, u"末端"_s, u"新增"_s, u"删除"_s, u"修改"_s, u"确认"_s, u"取消"_s,
            u"返回"_s });

    def.tabOrder = { u"cmdmd"_s, u"cmdnext"_s, u"cmdxq"_s, u"cmdqd"_s, u"Cmdadd"_s, u"CmdOK"_s,
        u"Cmddelete"_s, u"Cmdedit"_s, u"Cmdcancel"_s, u"Cmdreturn"_s };
    for (const int index : { 0, 3, 1, 2, 4, 5, 6, 7 })
        def.tabOrder.append(u"Check1(%1)"_s.arg(index));
    def.tabOrder += { u"Text1(0)"_s, u"Text1(1)"_s };
    for (const int index : { 10, 9, 8, 11, 12, 17, 16, 15, 14, 13, 18 })
        def.tabOrder.append(u"Check1(%1)"_s.arg(index));
    for (int index = 19; index < s_permissionCount; ++index)
        def.tabOrder.append(u"Check1(%1)"_s.arg(index));
    def.initialFocus = u"cmdmd"_s;
    return def;
}

bool sys_QXSZ::prepareRecordWrite(QString *refusal)
{
    Recordset *rs = recordset();
    const Database db = rs->database();
    const bool adding = rs->editMode() == Recordset::EditMode::Adding;
    // When adding there is no stored row, so the key is NULL and, by sameKey, every stored row
    // counts as someone else.
    const QVariant key = adding ? QVariant() : rs->keyAt(rs->position());
    const QVariant name = rs->value(u"name"_s);

    // A NULL name skips the uniqueness check. Any stored row with this name and a different key
    // refuses the write.
    if (!name.isNull()) {
        QSqlQuery query(db.sql());
        if (!Sql::exec(query, u"select row_id from qv_pass where name = ?"_s, { name }, refusal))
            return false;
        while (query.next()) {
            if (!sameKey(query.value(0), key)) {
                *refusal = u"用户名称“%1”已经有其他操作员使用，请换一个名称。"_s.arg(name.toString());
                return false;
            }
        }
    }

    // Only an existing row can take t21 from the last holder, so added rows skip this. If the only
    // named t21 holder is saved with t21 unticked, self is true, staysAdministrator false and
    // others 0, so the write is refused; clearing its name is refused the same way.
    if (!adding) {
        Administrators stored;
        if (!readAdministrators(db, key, &stored, refusal))
            return false;
        const bool staysAdministrator = !name.isNull() && Sql::flag(rs->value(u"t21"_s));
        if (stored.self && !staysAdministrator && stored.others == 0) {
            *refusal = u"不能保存："_s + s_keepAdministrator;
            return false;
        }
    }

    // Every flag is written as granted or withheld: a new operator's unticked boxes, and NULL in a
    // row written elsewhere, both as withheld.
    for (int column = 1; column <= s_permissionCount; ++column) {
        const QString flag = u"t"_s + QString::number(column);
        if (rs->value(flag).isNull())
            rs->setValue(flag, false);
    }

    const QString typed = m_password->text();
    // A new operator's password is always hashed, even when nothing is typed. On an existing row
    // an empty box keeps the stored hash. An empty hash refuses the write.
    if (adding || !typed.isEmpty()) {
        const QString hashed = PasswordHash::hash(typed);
        if (hashed.isEmpty()) {
            *refusal = u"口令无法加密保存。"_s;
            return false;
        }
        rs->setValue(u"pass"_s, hashed);
    }
    return true;
}

bool sys_QXSZ::mayDeleteRecord(QString *refusal)
{
    Recordset *rs = recordset();
    Administrators stored;
    // Only stored rows are checked, so unsaved ticks do not matter. The current row may be deleted
    // unless it is the last named t21 holder.
    if (!readAdministrators(rs->database(), rs->keyAt(rs->position()), &stored, refusal))
        return false;
    if (stored.self && stored.others == 0) {
        *refusal = u"不能删除："_s + s_keepAdministrator;
        return false;
    }
    return true;
}

void sys_QXSZ::recordDeleted()
{
    // The list is read again in name order; the window then stands on the second operator, or on
    // the only one left.
    Recordset *rs = recordset();
    if (!rs->requery()) {
        Prompt::message(rs->lastError(), 0, Prompt::applicationTitle());
        return;
    }
    if (rs->recordCount() == 0)
        return;
    rs->moveFirst();
    // With a single row left, moveNext runs past it and moveLast brings the window back to it.
    rs->moveNext();
    if (rs->isEof())
        rs->moveLast();
}
