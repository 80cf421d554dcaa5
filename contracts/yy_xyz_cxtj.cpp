/*
 * Builds the letter-of-credit query window over yy_xyz_nh. definition() lays out the list with an
 * opening-date period and two name filters. The constructor adds a validity range, a print button,
 * two quick searches, a read-only panel with the current letter's fields and a grid of its
 * contract rows from yy_xyz_nb. showCurrent refills the panel and reopens those rows whenever the
 * list resets or its current row changes, so every Find and every quick search, which reopens the
 * list through showLetters, refreshes them. addFindConditions adds the validity range to the base
 * Find while Check1 is ticked. printStatisticsReport builds its own join of contract rows and
 * headers under the same kinds of conditions. loaded presets the pickers, disables the print and
 * fills the quick lists.
 */
#include "contracts/yy_xyz_cxtj.h"

#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/grid/linegrid.h"
#include "platform/report/ui/showreport.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/fieldformat.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"
#include "forms/presetlist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

namespace {

// Date pattern for the pickers and for the period labels of the print.
const QString s_pattern = u"yyyy-MM-dd"_s;
const QString s_panel = u"Frame1(1)"_s;

// Converts a rectangle given in twips to pixels, so the added controls use twip coordinates like
// the definition.
QRect pixels(const QRect &twips)
{
    return Twips::toPixels(twips.x(), twips.y(), twips.width(), twips.height());
}

// A box of the panel: objectName, column, caption, row, column side, rows of text (0: a combo).
struct PanelBox
{
    QString name;
    QString column;
    QString caption;
    // The box's top is 150 + row * 380 twips; its label sits 50 twips lower.
    int row;
    // 0 puts the box in the left column at 100 twips; any other value puts it in the right column
    // at 3950.
    int side;
    // 0 makes an editable combo whose text is read-only, 1 a single-line edit, and a larger value
    // a plain text edit 720 twips high instead of 340.
    int lines = 1;
};

const QList<PanelBox> &panelBoxes()
{
    // The two-line boxes on the right take rows 2, 4, 6 and 8, so each also covers the row below
    // it: 开 证 人 at row 2 starts at 910 and ends at 1630, just above row 4 at 1670.
    static const QList<PanelBox> boxes {
        { u"Text1(0)"_s, u"xyzh"_s, u"信用证号："_s, 0, 0 },
        { u"Text1(1)"_s, u"kzrq"_s, u"开证日期："_s, 1, 0 },
        { u"Combo1(1)"_s, u"xyzlb"_s, u"信用证类别："_s, 2, 0, 0 },
        { u"Text1(3)"_s, u"kzhbm"_s, u"开证行编码："_s, 3, 0 },
        { u"Text1(5)"_s, u"xyzyxq"_s, u"该证有效期："_s, 4, 0 },
        { u"Combo1(2)"_s, u"fpzy"_s, u"分批装运："_s, 5, 0, 0 },
        { u"Combo1(3)"_s, u"zhuanchuan"_s, u"允许转船："_s, 6, 0, 0 },
        { u"Text1(8)"_s, u"kzje"_s, u"开证金额："_s, 7, 0 },
        { u"Text1(9)"_s, u"bizh"_s, u"币    种："_s, 8, 0 },
        { u"Text1(11)"_s, u"yfdz"_s, u"议付单证："_s, 9, 0 },
        { u"Combo1(0)"_s, u"syr"_s, u"受 益 人："_s, 0, 1, 0 },
        { u"Combo1(4)"_s, u"khmc"_s, u"收 货 人："_s, 1, 1, 0 },
        { u"Text1(2)"_s, u"kzr"_s, u"开 证 人："_s, 2, 1, 2 },
        { u"Text1(4)"_s, u"kzyh"_s, u"开证银行："_s, 4, 1, 2 },
        { u"Text1(6)"_s, u"tzyh"_s, u"通知银行："_s, 6, 1, 2 },
        { u"Text1(7)"_s, u"yfyh"_s, u"议付银行："_s, 8, 1, 2 },
        { u"Text1(10)"_s, u"beizhu"_s, u"备   注："_s, 10, 1, 1 },
    };
    return boxes;
}

// The fixed items of the three list combos; any other name gets an empty list, so only the
// letter's text shows.
QStringList fixedList(const QString &name)
{
    if (name == u"Combo1(1)")
        return { u"AT Sight"_s, u"15 Days"_s, u"30 Days"_s, u"45 Days"_s, u"60 Days"_s, u"90 Days"_s,
            u"120 Days"_s, u"180 Days"_s, u"360 Days"_s };
    if (name == u"Combo1(2)" || name == u"Combo1(3)")
        return { u"Allowed"_s, u"Not-Allowed"_s };
    return {};
}

// For example, 12 gives " 12份" for the footer and for the print's L_CS label.
QString countText(int count)
{
    return u" %1份"_s.arg(count);
}

} // namespace

QueryForm::Definition YY_XYz_CxTj::definition()
{
    Definition def;
    def.caption = u"信用证查询统计"_s;
    def.designSize = QSize(15240, 8100);
    def.border = WindowBorder::fixedSingle();
    def.movable = false;
    def.table = u"yy_xyz_nh"_s;
    // Letters with a blank number are never listed; the print uses the same rule as h.xyzh <> ''.
    def.condition = u"xyzh <> ''"_s;
    def.loadOrder = u"xyzh, kzrq"_s;
    def.findOrder = u"syr"_s;
    def.grid = u"TDBGrid2"_s;
    def.gridTwips = QRect(0, 0, 7400, 4300);
    // The header has no contract number: 合同编号 stays empty, as the contracts are the lines.
    def.columns = {
        { u"xyzh"_s, u"信用证号"_s, 1200 },
        { u"kzrq"_s, u"开证日期"_s, 1100 },
        { u"kzyh"_s, u"开证行"_s, 1300 },
        { u"kzr"_s, u"开证人"_s, 1300 },
        { u"htbh"_s, u"合同编号"_s, 1000 },
        { u"syr"_s, u"受益人"_s, 1300 },
        { u"xyzyxq"_s, u"有效期"_s, 1100 },
    };
    // Column 0 of the footer holds the caption, and loaded writes the count into column 1.
    def.footerCaptions = { { 0, u"信用证份数"_s } };

    def.frame = u"Frame1(0)"_s;
    def.frameCaption = u"附属查询条件"_s;
    def.frameTwips = QRect(0, 6100, 11000, 1950);
    // The period filters and labels by the opening date kzrq.
    Period &period = def.period;
    period.field = u"kzrq"_s;
    period.fromCaption = u"开证日期："_s;
    period.toCaption = u"至"_s;
    period.fromLabelTwips = QRect(150, 330, 950, 300);
    period.fromTwips = QRect(1100, 280, 1600, 340);
    period.toLabelTwips = QRect(2800, 330, 300, 300);
    period.toTwips = QRect(3100, 280, 1600, 340);
    period.pattern = s_pattern;
    // Each filter box is offered the distinct non-null values of its column.
    def.filters = {
        { u"Combo2"_s, u"受益公司："_s, QRect(150, 950, 950, 300), QRect(1100, 900, 3000, 340), u"syr"_s,
            u"select distinct syr from yy_xyz_nh where syr is not null order by syr"_s },
        { u"Combo3"_s, u"国外客户："_s, QRect(4300, 950, 950, 300), QRect(5300, 900, 3000, 340), u"khmc"_s,
            u"select distinct khmc from yy_xyz_nh where khmc is not null order by khmc"_s },
    };
    def.clear = { u"Command1"_s, u"清空"_s, QRect(1100, 1420, 900, 420) };
    def.find = { u"CmdFIND"_s, u"查询"_s, QRect(2200, 1420, 900, 420) };
    def.exit = { u"CmdEXIT"_s, u"退出"_s, QRect(4600, 1420, 900, 420) };
    return def;
}

YY_XYz_CxTj::YY_XYz_CxTj(QWidget *parent)
    : QueryForm(definition(), parent)
{
    // The validity range beside the period, applied while Check1 is ticked.
    QWidget *conditions = control(u"Frame1(0)"_s);
    // While ticked, Check1 makes both Find and the print also filter by the validity range.
    m_validity = new QCheckBox(u"选择"_s, conditions);
    m_validity->setObjectName(u"Check1"_s);
    m_validity->setGeometry(pixels(QRect(4900, 300, 800, 300)));
    auto *range = new QGroupBox(conditions);
    range->setObjectName(u"Frame2"_s);
    range->setGeometry(pixels(QRect(5700, 120, 5200, 620)));
    auto addLabel = [](const QString &text, const QRect &twips, QWidget *parent) {
        auto *label = new QLabel(text, parent);
        label->setGeometry(pixels(twips));
    };
    addLabel(u"有效日期："_s, QRect(100, 260, 900, 300), range);
    addLabel(u"至"_s, QRect(2750, 260, 300, 300), range);
    const QList<QPair<QString, QRect>> pickers { { u"DTPicker3"_s, QRect(1000, 200, 1700, 340) },
        { u"DTPicker4"_s, QRect(3050, 200, 1700, 340) } };
    // The pickers are created by name only; pickerDate and loaded find them again with findChild.
    for (const auto &[name, twips] : pickers) {
        auto *picker = new DatePicker(s_pattern, range);
        picker->setObjectName(name);
        picker->setGeometry(pixels(twips));
    }

    m_print = new QPushButton(u"查询列印"_s, conditions);
    m_print->setObjectName(u"Cmdprint"_s);
    m_print->setGeometry(pixels(QRect(3300, 1420, 1200, 420)));
    m_print->setAutoDefault(false);
    // The print button is disabled when the window loads and after each print; a Find turns it on
    // again.
    connect(m_print, &QPushButton::clicked, this, [this] { printStatisticsReport(); });
    // Every Find makes the print usable again, also one refused for its period.
    if (auto *find = qobject_cast<QPushButton *>(control(u"CmdFIND"_s)))
        connect(find, &QPushButton::clicked, m_print, [this] { m_print->setEnabled(true); });

    auto *quick = new QGroupBox(u"快捷查询"_s, this);
    quick->setObjectName(u"Frame3"_s);
    quick->setGeometry(pixels(QRect(11050, 6100, 4190, 1950)));
    addLabel(u"合同编号："_s, QRect(100, 400, 1000, 300), quick);
    addLabel(u"信用证号："_s, QRect(100, 1000, 1000, 300), quick);
    const QList<QPair<QString, int>> quickBoxes { { u"Combo4"_s, 340 }, { u"Combo5"_s, 940 } };
    // NoInsert keeps typed text out of the items of the editable quick boxes.
    for (const auto &[name, top] : quickBoxes) {
        auto *box = new QComboBox(quick);
        box->setObjectName(name);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setGeometry(pixels(QRect(1100, top, 2900, 340)));
    }
    auto *byContract = quick->findChild<QComboBox *>(u"Combo4"_s);
    auto *byNumber = quick->findChild<QComboBox *>(u"Combo5"_s);
    // Combo4 searches only on a pick, while Combo5 searches on every change of its text and again
    // on a pick.
    connect(byContract, &QComboBox::activated, this, [this] { searchByContract(); });
    connect(byNumber, &QComboBox::editTextChanged, this, [this] { searchByNumberPart(); });
    connect(byNumber, &QComboBox::activated, this, [this] { searchByNumber(); });
    // Clear empties the quick searches too; the list stays as it is.
    if (auto *clear = qobject_cast<QPushButton *>(control(u"Command1"_s))) {
        // The blocker keeps the emptied Combo5 from running the part search; Combo4 reacts only to
        // picks, so emptying it runs nothing.
        connect(clear, &QPushButton::clicked, this, [byContract, byNumber] {
            const QSignalBlocker blocker(byNumber);
            byContract->setEditText(QString());
            byNumber->setEditText(QString());
        });
    }

    // The fields of the current letter of credit, read-only.
    auto *panel = new QGroupBox(this);
    // showCurrent finds the panel's boxes by their names, which are unique within the window.
    panel->setObjectName(s_panel);
    panel->setGeometry(pixels(QRect(7450, 0, 7790, 4300)));
    for (const PanelBox &b : panelBoxes()) {
        const int left = b.side == 0 ? 100 : 3950;
        const int top = 150 + b.row * 380;
        addLabel(b.caption, QRect(left, top + 50, 1050, 300), panel);
        // Each box starts right after its 1050-twip label and is 2700 twips wide; combos and
        // single-line edits are 340 twips high, multi-line edits 720.
        const QRect twips(left + 1050, top, 2700, b.lines <= 1 ? 340 : 720);
        QWidget *box = nullptr;
        if (b.lines == 0) {
            auto *combo = new QComboBox(panel);
            combo->setEditable(true);
            combo->addItems(fixedList(b.name));
            combo->lineEdit()->setReadOnly(true);
            // A pick in the list shows the letter's own value again: the panel only shows.
            connect(combo, &QComboBox::activated, this, [this] { showCurrent(); });
            box = combo;
        } else if (b.lines == 1) {
            auto *edit = new QLineEdit(panel);
            edit->setReadOnly(true);
            box = edit;
        } else {
            auto *edit = new QPlainTextEdit(panel);
            edit->setReadOnly(true);
            box = edit;
        }
        box->setObjectName(b.name);
        box->setGeometry(pixels(twips));
        // showCurrent reads this map of box name to column to know what each box shows.
        m_panel.insert(b.name, b.column);
    }

    m_lineSet = new Recordset(this);
    m_lines = new LineGrid(this);
    m_lines->setObjectName(u"TDBGrid1"_s);
    m_lines->setGeometry(pixels(QRect(0, 4350, 15240, 1700)));
    // The grid shows m_lineSet, which showCurrent reopens for each current letter.
    m_lines->setRecordset(m_lineSet);
    using C = LineGridColumn;
    m_lines->setColumns({ C::text(u"htbh"_s, u"合同编号"_s, 1300), C::text(u"htrq"_s, u"合同日期"_s, 1100),
        C::text(u"qydd"_s, u"签约地点"_s, 1500), C::number(u"sl"_s, u"商品数量"_s, 1100),
        C::text(u"dw"_s, u"单位"_s, 700), C::number(u"je"_s, u"总金额"_s, 1300, u"#,##0.00"_s),
        C::text(u"yxqsrq"_s, u"有效初限"_s, 1100), C::text(u"yxjzrq"_s, u"有效终期"_s, 1100),
        C::text(u"xyzh"_s, u"信用证号"_s).hide(), C::text(u"beizhu"_s, u"备注"_s, 1500) });
    // The rows are only shown; the window writes nothing.
    m_lines->setEditable(false);

    // A reset comes each time the list is reopened, by Find or by a quick search, so the panel and
    // the rows follow it.
    connect(list(), &Recordset::reset, this, [this] { showCurrent(); });
}

LineGrid *YY_XYz_CxTj::lines() const
{
    return m_lines;
}

Recordset *YY_XYz_CxTj::lineRecordset() const
{
    return m_lineSet;
}

void YY_XYz_CxTj::loaded()
{
    // The validity range defaults to the 30 days up to today: DTPicker3 gets today minus 30 days
    // and DTPicker4 gets today.
    for (const QString &name : { u"DTPicker3"_s, u"DTPicker4"_s }) {
        if (auto *picker = findChild<DatePicker *>(name))
            picker->setDate(name == u"DTPicker3" ? QDate::currentDate().addDays(-30) : QDate::currentDate());
    }
    m_validity->setChecked(false);
    // The print waits for the first Find.
    m_print->setEnabled(false);
    // The count of the letters of credit as the window opened; a Find leaves it.
    grid()->setFooterText(1, countText(list()->recordCount()));

    const Database db = list()->database();
    QString failure;
    const QList<QPair<QString, QString>> quickLists {
        { u"Combo4"_s, u"select distinct htbh from yy_xyz_nb where htbh is not null order by htbh"_s },
        { u"Combo5"_s, u"select distinct xyzh from yy_xyz_nh where xyzh is not null order by xyzh"_s },
    };
    // Each quick list fails on its own; only the last error is kept, and it is shown once after
    // both lists are filled.
    for (const auto &[name, statement] : quickLists) {
        QString error;
        const QStringList values = Sql::column(db, statement, {}, &error);
        if (!error.isEmpty())
            failure = error;
        // A statement without rows leaves the list as it was.
        if (values.isEmpty())
            continue;
        auto *box = findChild<QComboBox *>(name);
        // The blocker keeps the refill of Combo5 from running the part search.
        const QSignalBlocker blocker(box);
        PresetList::replace(box, values);
    }
    if (!failure.isEmpty())
        Prompt::message(failure, 0, Prompt::applicationTitle());
    // With no beneficiary in any letter of credit the list offers the kinds of enterprise.
    if (auto *beneficiary = qobject_cast<QComboBox *>(control(u"Combo2"_s)); beneficiary->count() == 0)
        PresetList::replace(beneficiary, { u"来料加工"_s, u"合资企业"_s, u"合作企业"_s, u"独资企业"_s });
    showCurrent();
}

void YY_XYz_CxTj::currentRowChanged()
{
    showCurrent();
}

void YY_XYz_CxTj::showCurrent()
{
    Recordset *rs = list();
    // With no current row, every box gets a null value and so shows empty text, and the rows grid
    // gets an empty statement.
    const bool current = rs->hasCurrent();
    const FieldFormat date = FieldFormat::date(u"yyyy.MM.dd"_s);
    for (auto it = m_panel.cbegin(); it != m_panel.cend(); ++it) {
        const QVariant value = current ? rs->value(it.value()) : QVariant();
        QString text;
        // Dates show as yyyy.MM.dd and the amount as a general number; every other column shows
        // its plain text.
        if (it.value() == u"kzrq" || it.value() == u"xyzyxq")
            text = date.display(value);
        else if (it.value() == u"kzje")
            text = FieldFormat::generalNumber().display(value);
        else
            text = Sql::text(value);
        QWidget *box = findChild<QWidget *>(it.key());
        if (auto *edit = qobject_cast<QLineEdit *>(box))
            edit->setText(text);
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(box))
            plain->setPlainText(text);
        else if (auto *combo = qobject_cast<QComboBox *>(box))
            combo->setEditText(text);
    }
    // The rows read the same database as the list, set again on each refresh.
    m_lineSet->setDatabase(rs->database());
    // The rows are the current letter's contract rows in row_id order; the 1 = 0 statement opens
    // with no rows when there is no current letter.
    if (current)
        m_lineSet->setSource(u"select * from yy_xyz_nb where xyzh = ? order by row_id"_s, { rs->value(u"xyzh"_s) });
    else
        m_lineSet->setSource(u"select * from yy_xyz_nb where 1 = 0"_s);
    if (!m_lineSet->open())
        Prompt::message(m_lineSet->lastError(), 0, Prompt::applicationTitle());
}

QDate YY_XYz_CxTj::pickerDate(const QString &name) const
{
    auto *picker = findChild<DatePicker *>(name);
    // A missing picker gives a null date.
    return picker ? picker->date() : QDate();
}

void YY_XYz_CxTj::addFindConditions(QStringList *conditions, QVariantList *values, QString *order) const
{
    // An unticked Check1 leaves the conditions and the order as they are.
    if (!m_validity->isChecked())
        return;
    *conditions << u"xyzyxq >= ?"_s << u"xyzyxq < ?"_s;
    *values << pickerDate(u"DTPicker3"_s) << pickerDate(u"DTPicker4"_s).addDays(1);
    *order = u"kzrq"_s;
}

bool YY_XYz_CxTj::showLetters(const QString &condition, const QVariantList &values)
{
    Recordset *rs = list();
    // The condition must not be empty; the order matches the definition's load order.
    rs->setSource(u"select * from yy_xyz_nh where "_s + condition + u" order by xyzh, kzrq"_s, values);
    if (!rs->open()) {
        Prompt::message(rs->lastError(), 0, Prompt::applicationTitle());
        return false;
    }
    return true;
}

void YY_XYz_CxTj::searchByContract()
{
    auto *byContract = findChild<QComboBox *>(u"Combo4"_s);
    auto *byNumber = findChild<QComboBox *>(u"Combo5"_s);
    {
        const QSignalBlocker blocker(byNumber);
        byNumber->setEditText(QString());
    }
    const Database db = list()->database();
    QString error;
    // Finds the letters with a row whose contract number contains the text; a contract on several
    // letters shows only the first letter in number order.
    const QStringList letters = Sql::column(db,
        u"select distinct xyzh from yy_xyz_nb where "_s + db.dialect().containsCondition(u"htbh"_s)
            + u" and xyzh is not null order by xyzh"_s,
        { SqlDialect::containsPattern(byContract->currentText()) }, &error);
    if (!error.isEmpty()) {
        Prompt::message(error, 0, Prompt::applicationTitle());
        return;
    }
    // A text that matches no contract leaves the list as it is.
    if (!letters.isEmpty())
        showLetters(u"xyzh = ?"_s, { letters.first() });
}

void YY_XYz_CxTj::searchByNumberPart()
{
    const QString text = findChild<QComboBox *>(u"Combo5"_s)->currentText().trimmed();
    // A blank text keeps the current list.
    if (text.isEmpty())
        return;
    showLetters(list()->database().dialect().containsCondition(u"xyzh"_s), { SqlDialect::containsPattern(text) });
}

void YY_XYz_CxTj::searchByNumber()
{
    // Combo4 reacts only to picks, so emptying it does not run its search.
    findChild<QComboBox *>(u"Combo4"_s)->setEditText(QString());
    const QString text = findChild<QComboBox *>(u"Combo5"_s)->currentText().trimmed();
    // A picked number is matched exactly, not by containment.
    if (!text.isEmpty())
        showLetters(u"xyzh = ?"_s, { text });
}

void YY_XYz_CxTj::printStatisticsReport()
{
    // 68 asks Yes or No; Yes groups by beneficiary, No by consignee.
    const bool byBeneficiary
        = Prompt::ask(u"是否按受益人分组统计？否，则按收货人。"_s, 68, Prompt::defaultTitle());
    const QDate from = periodFrom();
    const QDate to = periodTo();
    const QDate validFrom = pickerDate(u"DTPicker3"_s);
    const QDate validTo = pickerDate(u"DTPicker4"_s);
    // Both ranges are checked, the validity range even when Check1 is not ticked.
    if (from > to || validFrom > validTo) {
        Prompt::message(u"起始日不能晚于截止日，请核对。"_s, 16, Prompt::defaultTitle());
        return;
    }
    // Stays disabled until the next Find.
    m_print->setEnabled(false);

    const Database db = list()->database();
    // Conditions and values stay aligned by position: with Check1 ticked and both combos filled
    // there are six placeholders, the opening start and end, the validity start and end, the
    // beneficiary pattern and the customer pattern.
    QStringList conditions { u"h.xyzh <> ''"_s, u"h.kzrq >= ?"_s, u"h.kzrq < ?"_s };
    QVariantList values { from, to.addDays(1) };
    // The validity range counts only while Check1 is ticked, whatever the list holds.
    if (m_validity->isChecked()) {
        conditions << u"h.xyzyxq >= ?"_s << u"h.xyzyxq < ?"_s;
        values << validFrom << validTo.addDays(1);
    }
    const QList<QPair<QString, QString>> filters { { u"Combo2"_s, u"h.syr"_s }, { u"Combo3"_s, u"h.khmc"_s } };
    for (const auto &[name, column] : filters) {
        const QString text = qobject_cast<QComboBox *>(control(name))->currentText().trimmed();
        // A blank filter adds nothing; other text is matched by containment after trimming.
        if (text.isEmpty())
            continue;
        conditions << db.dialect().containsCondition(column);
        values << SqlDialect::containsPattern(text);
    }
    // The inner join leaves out letters without contract rows, both from the print and from its
    // count.
    const QString fromWhere = u" from yy_xyz_nb b inner join yy_xyz_nh h on b.xyzh = h.xyzh where "_s
        + conditions.join(u" and "_s);
    // One row per contract row of a letter of credit; xyz_first marks each letter's first row, so
    // that the groups count letters of credit, not contract rows. The group sums are kept apart by
    // currency and unit (CurrencyUnitSumsHandler).
    const QString statement
        = u"select h.xyzh, h.djrq, h.kzrq, h.kzyh, h.tzyh, h.xyzlb, h.xyzyxq, h.yfyh, h.khmc, h.syr, h.fpzy, "
          "h.zhuanchuan, h.kzje, h.bizh, h.hl, h.yfdz, h.kzhbm, h.kzr, b.qydd, b.htrq, b.dw, b.htbh, b.sl, b.je, "
          "case when b.row_id = (select min(f.row_id) from yy_xyz_nb f where f.xyzh = b.xyzh) then 1 end "
          "as xyz_first"_s
        + fromWhere
        + (byBeneficiary ? u" order by h.syr, h.xyzh, b.row_id"_s : u" order by h.khmc, h.xyzh, b.row_id"_s);
    // Yes uses YY_xyz_cxtj_RpT over rows ordered by syr; No uses YY_xyz_CxTj_RptB ordered by khmc.
    ShowReport({ .layout = byBeneficiary ? u"YY_xyz_cxtj_RpT"_s : u"YY_xyz_CxTj_RptB"_s,
        .labels = { { u"L_QsRq"_s, from.toString(s_pattern) }, { u"L_JzRq"_s, to.toString(s_pattern) } },
        .statement = statement,
        .parameters = values,
        .database = db,
        // The count is of the letters of credit the print shows, under the print's own conditions.
        .labelReads = { { u"L_CS"_s, u"select count(distinct h.xyzh)"_s + fromWhere, values,
            [](const QVariant &count) { return countText(count.toInt()); } } },
        .parent = this });
}
