/*
 * Keeps a register of tax papers in yy_ssdj_h, one record per invoice. The record is shown across
 * three tab pages of bound boxes, beside a list grid, with two grids over one shared line
 * recordset from yy_ssdj_b, linked by the register's own djid key. Picking or typing an invoice
 * number in the chooser imports header columns from yy_mxb_h and lines from yy_mxb_rpt, converted
 * by each line's hl rate, with taxes from figuresOf. OK first commits grid edits, then takes any
 * typed number, then writes line totals into the header before the base write. checkBeforeWrite
 * refuses a second register for one invoice. The state hooks keep m_adding, the import flags and
 * the grid permissions in step.
 */
#include "verification/yy_sspj_djb.h"

#include "docprint/invoiceprints.h"
#include "frame/amountwords.h"
#include "platform/db/decimalnumber.h"
#include "platform/db/money.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/db/uniquekey.h"
#include "platform/grid/linegrid.h"
#include "platform/ui/fieldformat.h"
#include "platform/ui/prompt.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Page names, used both as the tab control's page keys and as the container each control is placed
// in.
const QString s_vatPage = u"VatPage"_s;
const QString s_certificatePage = u"CertificatePage"_s;
const QString s_formPage = u"FormPage"_s;
const QString s_buttonFrame = u"ButtonFrame"_s;
const QString s_searchFrame = u"SearchFrame"_s;
const QString s_dateFormat = u"yyyy.MM.dd"_s;
constexpr int s_keyField = 54; // Text1(54), never shown, holds the register's own key djid
// Text1 indexes shown as dates; the same list goes to the document as its date fields. Each one is
// bound to a date column (zzs_kprq, sj_tfrq, sj_qsrq, sj_jzrq, sj_xjrq, hx_qsrq).
const QList<int> s_dateFields { 1, 23, 37, 38, 39, 53 };
// Text1 indexes bound to figures (jshj_xx, sj_sjjexx, jianshu, hx_zjje), given the general number
// format.
const QList<int> s_numberFields { 11, 41, 47, 50 };

using Control = RecordForm::Control;

// One box of the field table: its objectName, bound column, the caption left of it (empty: none)
// and where caption and box stand on their page (twips).
struct Box
{
    QString name;
    QString column;
    QString caption;
    int x = 0; // the caption's left edge
    int y = 0;
    int boxX = 0; // the box's left edge
    int width = 0;
    // Any height above this default makes addBoxes build a multi-line box instead of a single-line
    // one.
    int height = 340;
};

// Builds the array-style name that addBoxes parses back, e.g. text1(47) gives "Text1(47)".
QString text1(int index)
{
    return u"Text1("_s + QString::number(index) + u')';
}

// A box with an empty caption shares its row with the box before it, as gs_phone follows gs_dz at
// y 1650.
QList<Box> vatBoxes()
{
    return {
        { u"Combo1(0)"_s, u"fpbh"_s, u"销货发票号码："_s, 60, 450, 1300, 1900 },
        { text1(0), u"zzsfph"_s, u"发票编号：№"_s, 3400, 450, 4500, 1600 },
        { text1(1), u"zzs_kprq"_s, u"开票日期："_s, 6300, 450, 7200, 1700 },
        { text1(2), u"djbh"_s, u"统一发票号码："_s, 60, 850, 1300, 1900 },
        { text1(3), u"gsmc"_s, u"购 货 单 位"_s, 60, 1250, 1300, 3000 },
        { text1(4), u"gs_swdjh"_s, u"纳税人识别号："_s, 4500, 1250, 5800, 3100 },
        { text1(5), u"gs_dz"_s, u"地 址、电 话："_s, 60, 1650, 1300, 2000 },
        { text1(6), u"gs_phone"_s, QString(), 0, 1650, 3350, 1100 },
        { text1(7), u"gs_khh"_s, u"开户行及账号："_s, 4500, 1650, 5800, 1800 },
        { text1(8), u"gs_yhzh"_s, QString(), 0, 1650, 7650, 1250 },
        { text1(9), u"zzs_mmb"_s, u"加密版本号："_s, 3400, 850, 4500, 1600 },
        { text1(10), u"jshj_dx"_s, u"价税合计（大写）"_s, 60, 3900, 1500, 4900 },
        { text1(11), u"jshj_xx"_s, u"（小写）"_s, 6500, 3900, 7200, 1700 },
        { text1(12), u"csmc"_s, u"销 货 单 位"_s, 60, 4300, 1300, 3000 },
        { text1(13), u"cs_swdjh"_s, u"纳税人识别号："_s, 4500, 4300, 5800, 3100 },
        { text1(14), u"cs_dz"_s, u"地 址、电 话："_s, 60, 4700, 1300, 2000 },
        { text1(15), u"cs_phone"_s, QString(), 0, 4700, 3350, 1100 },
        { text1(16), u"cs_khh"_s, u"开户行及账号："_s, 4500, 4700, 5800, 1800 },
        { text1(17), u"cs_yhzh"_s, QString(), 0, 4700, 7650, 1250 },
        { text1(18), u"zzs_beizhu"_s, u"备 注"_s, 60, 5100, 1300, 7600 },
        { text1(19), u"skr"_s, u"收款人："_s, 60, 5500, 1300, 1600 },
        { text1(20), u"fhr"_s, u"复核人："_s, 3400, 5500, 4300, 1600 },
        { text1(21), u"kpr"_s, u"开票人："_s, 6300, 5500, 7200, 1700 },
    };
}

// Several columns (csmc, cs_swdjh, gsmc, fpbh) are bound here as well as on the VAT page, so two
// boxes show one column. Combo1(1) is the list Com_load fills with the registration types already
// stored.
QList<Box> certificateBoxes()
{
    return {
        { text1(22), u"sj_jksh"_s, u"№"_s, 60, 450, 1300, 1900 },
        { u"Combo1(1)"_s, u"sj_zclx"_s, u"注册类型："_s, 3400, 450, 4500, 1600 },
        { text1(23), u"sj_tfrq"_s, u"填发日期："_s, 6300, 450, 7200, 1700 },
        { text1(24), u"sj_zsjg"_s, u"征收机关："_s, 60, 850, 1300, 3000 },
        { text1(25), u"csmc"_s, u"缴 款 单 位"_s, 60, 1250, 1300, 3000 },
        { text1(26), u"cs_swdjh"_s, u"税务登记号："_s, 4500, 1250, 5800, 3100 },
        { text1(27), u"cs_khh"_s, u"开户行账号："_s, 60, 1650, 1300, 2000 },
        { text1(28), u"cs_yhzh"_s, QString(), 0, 1650, 3350, 1100 },
        { text1(29), u"sj_ysbm"_s, u"预算科目 编码"_s, 60, 2050, 1300, 1500 },
        { text1(30), u"sj_ysmc"_s, u"名称"_s, 3000, 2050, 3500, 2500 },
        { text1(31), u"sj_ysjc"_s, u"级次"_s, 6300, 2050, 7200, 1700 },
        { text1(32), u"gsmc"_s, u"购货企业"_s, 60, 2450, 1300, 3000 },
        { text1(33), u"gs_swdjh"_s, u"税务登记号："_s, 4500, 2450, 5800, 3100 },
        { text1(34), u"gs_babm"_s, u"海 关代 码："_s, 60, 2850, 1300, 1900 },
        { text1(35), u"sj_skgk"_s, u"收款国库："_s, 4500, 850, 5800, 3100 },
        { text1(36), u"fpbh"_s, u"销货发票号码："_s, 3300, 2850, 4600, 1500 },
        { text1(37), u"sj_qsrq"_s, u"税款所属时期："_s, 60, 3250, 1300, 1500 },
        { text1(38), u"sj_jzrq"_s, u"至"_s, 2900, 3250, 3200, 1500 },
        { text1(39), u"sj_xjrq"_s, u"税款限缴日期："_s, 4900, 3250, 6200, 1700 },
        { text1(40), u"sj_sjjedx"_s, u"金额合计（大写）"_s, 60, 5050, 1500, 4400 },
        { text1(41), u"sj_sjjexx"_s, u"（小写）"_s, 6100, 5050, 7200, 1700 },
        { text1(42), u"sj_beizhu"_s, u"备    注："_s, 60, 5450, 1300, 7600 },
    };
}

// Text1(52) alone gets a height of 1400, so it becomes the only multi-line box on this page.
QList<Box> formBoxes()
{
    return {
        { text1(43), u"hxdh"_s, u"编号：№"_s, 60, 850, 1500, 2000 },
        { text1(44), u"gsmc"_s, u"出口单位："_s, 60, 1250, 1500, 4000 },
        { text1(45), u"gs_wgdm"_s, u"单位代码："_s, 60, 1650, 1500, 2000 },
        { text1(46), u"spmc"_s, u"货物名称"_s, 60, 2050, 1500, 4000 },
        { text1(47), u"jianshu"_s, u"（箱件）数量"_s, 5700, 2050, 6900, 1000 },
        { text1(48), u"bzlx"_s, QString(), 0, 2050, 7950, 1000 },
        { text1(49), u"bizh"_s, u"币种总价"_s, 60, 2450, 1500, 800 },
        { text1(50), u"hx_zjje"_s, QString(), 0, 2450, 2350, 1800 },
        { text1(51), u"bgdbh"_s, u"报关单编号："_s, 60, 2850, 1500, 2500 },
        { text1(52), u"wgjpz"_s, u"外管局签注："_s, 60, 3250, 1500, 5000, 1400 },
        { text1(53), u"hx_qsrq"_s, u"外管局签署日期："_s, 60, 4750, 1500, 1700 },
    };
}

// label is taken by reference, so Label1 indexes run on across all three pages without repeating.
void addBoxes(QList<Control> &list, int &label, const QString &page, const QList<Box> &boxes)
{
    for (const Box &box : boxes) {
        if (!box.caption.isEmpty()) {
            // The caption stands 60 twips below the top of its box, with a zero size.
            list.append(Control::label(u"Label1(%1)"_s.arg(label++), QRect(box.x, box.y + 60, 0, 0), box.caption)
                            .in(page));
        }
        const QRect rect(box.boxX, box.y, box.width, box.height);
        // The control kind is chosen by name: Combo1 names give list boxes, and a tall box gives a
        // multi-line text box.
        if (box.name.startsWith(u"Combo1"))
            list.append(Control::comboBox(box.name, rect, box.column).in(page));
        else if (box.height > 340)
            list.append(Control::multiLineTextBox(box.name, rect, box.column).in(page));
        else
            list.append(Control::textBox(box.name, rect, box.column).in(page));
        // Recovers the array index from the name, e.g. "Text1(47)" → "47)" → "47" → 47. Combo
        // names give -1, which neither list holds, so they get no format.
        const int index = box.name.startsWith(u"Text1(") ? box.name.mid(6).chopped(1).toInt() : -1;
        if (s_dateFields.contains(index))
            list.last().withFormat(FieldFormat::date(s_dateFormat));
        else if (s_numberFields.contains(index))
            list.last().withFormat(FieldFormat::generalNumber());
    }
}

// A page heading that takes the next label index and a 14-point font in the default family.
Control title(int &label, const QString &page, const QPoint &at, const QString &caption)
{
    return Control::label(u"Label1(%1)"_s.arg(label++), QRect(at, QSize()), caption)
        .in(page)
        .withFont({ QString(), 14 });
}

// The button is built through a factory so that it is a plain QPushButton, 690×610 twips, in the
// button frame.
Control button(const QString &name, const QPoint &at, const QString &caption)
{
    return Control::custom(name, QRect(at, QSize(690, 610)), [caption](QWidget *parent) {
        return new QPushButton(caption, parent);
    }).in(s_buttonFrame);
}

// The label counter runs from the VAT title through the form page, so each Label1 index is unique.
// The lines grid TDBGrid1 is declared by document(), not here.
QList<Control> controls()
{
    QList<Control> list {
        Control::grid(u"TDBGrid2"_s, QRect(0, 0, 2565, 5600)),
        Control::tabControl(u"SSTab1"_s, QRect(2625, 0, 9195, 6600), { s_vatPage, s_certificatePage, s_formPage },
            { u"增值税发票"_s, u"税收缴款书"_s, u"收汇核销单"_s }),
    };
    int label = 0;
    list.append(title(label, s_vatPage, QPoint(3600, 60), u"增值税专用发票"_s));
    addBoxes(list, label, s_vatPage, vatBoxes());
    list.append(Control::label(u"Label1(%1)"_s.arg(label++), QRect(60, 3640, 0, 0), u"基准币/元"_s).in(s_vatPage));
    list.append(title(label, s_certificatePage, QPoint(2800, 60), u"税收(出口货物专用)缴款书"_s));
    addBoxes(list, label, s_certificatePage, certificateBoxes());
    list.append(
        Control::label(u"Label1(%1)"_s.arg(label++), QRect(8100, 3310, 0, 0), u"基准币/元"_s).in(s_certificatePage));
    // A LineGrid made through the factory; the constructor casts it back to LineGrid and gives it
    // the shared line recordset.
    list.append(Control::custom(u"TDBGrid3"_s, QRect(60, 3650, 9000, 1350), [](QWidget *parent) {
        return new LineGrid(parent);
    }).in(s_certificatePage));
    list.append(title(label, s_formPage, QPoint(2800, 0), u"出 口 收 汇 核 销 单"_s));
    list.append(Control::label(u"Label1(%1)"_s.arg(label++), QRect(3600, 480, 0, 0), u"出口退税专用"_s).in(s_formPage));
    addBoxes(list, label, s_formPage, formBoxes());
    // The invoice number, never shown.
    list.append(Control::textBox(u"FP_id"_s, QRect(60, 60, 1000, 340), u"fpbh"_s).in(s_vatPage));
    // The register's own key, never shown: the lines follow it, whatever invoice the register names.
    list.append(Control::textBox(text1(s_keyField), QRect(60, 60, 1000, 340), u"djid"_s).in(s_vatPage));

    // The quick search under the list; usable while Browsing only.
    list.append(Control::frame(s_searchFrame, QRect(0, 5650, 2565, 950)));
    list.append(Control::label(u"Label2(0)"_s, QRect(60, 120, 0, 0), u"销货发票"_s).in(s_searchFrame));
    list.append(Control::comboBox(u"Combo4"_s, QRect(900, 60, 1600, 330), QString()).in(s_searchFrame).neverLocked());
    list.append(Control::label(u"Label2(1)"_s, QRect(60, 540, 0, 0), u"核销单号"_s).in(s_searchFrame));
    list.append(Control::comboBox(u"Combo5"_s, QRect(900, 480, 1600, 330), QString()).in(s_searchFrame).neverLocked());

    list.append(Control::frame(s_buttonFrame, QRect(0, 6650, 11820, 705)));
    // Gives the first four commands x = 120, 820, 1520 and 2220, and the other six x = 4460 to
    // 7960. This leaves the gap where Fp_Rpt (2940) and Bgd_rpt (3700) stand.
    QList<QPoint> corners;
    for (int i = 0; i < 4; ++i)
        corners.append(QPoint(120 + i * 700, 60));
    for (int i = 6; i < 12; ++i)
        corners.append(QPoint(260 + i * 700, 60));
    // Ten captions match the ten corners in order.
    list += RecordForm::buttonBar(s_buttonFrame, corners,
        { u"前端"_s, u"向前"_s, u"向后"_s, u"后端"_s, u"添加"_s, u"删除"_s, u"编辑"_s, u"确认"_s, u"取消"_s,
            u"返回"_s });
    list.append(button(u"Fp_Rpt"_s, QPoint(2940, 60), u"商业发票"_s));
    list.append(button(u"Bgd_rpt"_s, QPoint(3700, 60), u"报关单"_s));
    return list;
}

// Follows the boxes page by page, with Combo1(1) after Text1(22) as laid out. It then follows the
// button bar from left to right, with the print buttons between the fourth and fifth commands. The
// hidden Text1(54) is left out.
QStringList tabOrder()
{
    QStringList order { u"Combo1(0)"_s };
    for (int i = 0; i <= 21; ++i)
        order << text1(i);
    order << text1(22) << u"Combo1(1)"_s;
    for (int i = 23; i <= 53; ++i)
        order << text1(i);
    for (int i = 0; i < 4; ++i)
        order << RecordForm::commandName(RecordForm::Command(i));
    order << u"Fp_Rpt"_s << u"Bgd_rpt"_s;
    for (int i = 4; i < 10; ++i)
        order << RecordForm::commandName(RecordForm::Command(i));
    return order;
}

RecordForm::Definition formDefinition()
{
    RecordForm::Definition def;
    def.caption = u"税收票据登记表"_s;
    def.designSize = QSize(11880, 7400);
    def.placement = RecordForm::Placement::FullWidth;
    def.table = u"yy_ssdj_h"_s;
    // The invoice, the VAT invoice and its unified number, the payment book and the form are
    // numbers.
    def.codeColumns = { u"fpbh"_s, u"zzsfph"_s, u"djbh"_s, u"sj_jksh"_s, u"hxdh"_s, u"bgdbh"_s };
    // In the order entered, so that the last record is the newest register.
    def.recordSource = u"select * from yy_ssdj_h order by row_id"_s;
    def.fieldArray = u"Text1"_s;
    // Index 0 of the Text1 array is the box bound to zzsfph, which is also where focus starts.
    def.requiredFields = { 0 };
    def.requiredMessage = u"所有名称不能为空"_s;
    def.controls = controls();
    def.gridColumns = { { u"fpbh"_s, u"销货发票号"_s, 1200 }, { u"fprq"_s, u"发票日期"_s, 1100 } };
    def.tabOrder = tabOrder();
    def.initialFocus = text1(0);
    return def;
}

// numberField points at the hidden key box, so the base's number is the djid text (writeRecord
// checks it for empty). The search frame is usable only while browsing.
HeaderLinesForm::Document document()
{
    using C = LineGridColumn;
    HeaderLinesForm::Document doc;
    doc.keyColumn = u"djid"_s;
    doc.numberField = s_keyField;
    doc.dateFields = s_dateFields;
    doc.list = u"TDBGrid2"_s;
    doc.browsingOnly = { s_searchFrame };

    HeaderLinesForm::Lines &lines = doc.lines;
    lines.grid = u"TDBGrid1"_s;
    // The lines grid sits on the VAT page between the buyer rows and the totals row.
    lines.twips = QRect(60, 2050, 9000, 1550);
    lines.container = s_vatPage;
    lines.table = u"yy_ssdj_b"_s;
    lines.linkColumn = u"djid"_s;
    lines.columns = {
        C::text(u"cpmc"_s, u"货物或应税劳务名称"_s, 1900),
        C::text(u"gg"_s, u"规格型号"_s, 1100),
        C::text(u"dw"_s, u"单位"_s, 600),
        C::number(u"sl"_s, u"数量"_s, 900),
        C::number(u"dj"_s, u"单价"_s, 900),
        C::number(u"je"_s, u"金额"_s, 1200, u"#,##0.00"_s),
        C::number(u"zzs"_s, u"税率"_s, 700),
        C::number(u"suie"_s, u"税额"_s, 1100, u"#,##0.00"_s),
        C::text(u"fpbh"_s, u"发票编号"_s).hide(),
        C::text(u"zzsfph"_s, u"增值税发票号"_s).hide(),
    };
    return doc;
}

// Columns of the certificate grid over the same lines. It shows zsl and sjje, which the lines grid
// lacks, and hides suie.
QList<LineGridColumn> certificateColumns()
{
    using C = LineGridColumn;
    return {
        C::text(u"cpmc"_s, u"货物名称"_s, 2000),
        C::number(u"sl"_s, u"课税数量"_s, 900),
        C::text(u"dw"_s, u"单位"_s, 600),
        C::number(u"dj"_s, u"单价"_s, 1000),
        C::number(u"je"_s, u"计税金额"_s, 1300, u"#,##0.00"_s),
        C::number(u"zzs"_s, u"法定税率"_s, 800),
        C::number(u"zsl"_s, u"征税率"_s, 800),
        C::number(u"sjje"_s, u"实缴税额"_s, 1200, u"#,##0.00"_s),
        C::text(u"fpbh"_s, u"发票编号"_s).hide(),
        C::text(u"sj_jksh"_s, u"缴款单号"_s).hide(),
    };
}

// A stored figure as a number: NULL as 0, text by its leading number.
double figure(const QVariant &value)
{
    // Stored NULL counts as 0 in every total and recomputation that uses figure.
    if (value.isNull())
        return 0;
    if (value.typeId() == QMetaType::QString)
        return LeadingNumber(value.toString());
    return value.toDouble();
}

// Fills a list box with the first column of a statement's rows, keeping the text it shows.
void fillList(QComboBox *box, const Database &db, const QString &statement)
{
    // When the query fails, the operator is told and the box keeps its old items.
    QString error;
    const QStringList names = Sql::column(db, statement, {}, &error);
    if (!error.isEmpty()) {
        Prompt::message(error, 0, Prompt::applicationTitle());
        return;
    }
    // A bound box must not pass the refill on to its record.
    const QSignalBlocker blocker(box);
    // The shown text is kept across the refill. With no item selected, restoring it leaves the box
    // showing exactly what it showed before.
    const QString text = box->currentText();
    box->clear();
    box->addItems(names);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

// The 24 header columns an import copies: register column <- sheet column.
const QList<QPair<QString, QString>> &headerCopies()
{
    // Built once on first use; importInvoice copies these in order and stops at the first column
    // the header refuses.
    static const QList<QPair<QString, QString>> copies {
        { u"htbh"_s, u"htbh"_s },
        { u"djbh"_s, u"djbh"_s },
        { u"gsmc"_s, u"gsmc"_s },
        { u"gs_babm"_s, u"babm"_s },
        { u"gs_dz"_s, u"gsdz"_s },
        { u"gs_khh"_s, u"bank_name"_s },
        { u"gs_yhzh"_s, u"bank_code"_s },
        { u"gs_phone"_s, u"gs_phone"_s },
        { u"gs_swdjh"_s, u"swdjh"_s },
        { u"fprq"_s, u"djrq"_s },
        { u"csmc"_s, u"cg_csmc"_s },
        { u"cs_dz"_s, u"cg_csdz"_s },
        { u"cs_khh"_s, u"cg_cskhh"_s },
        { u"cs_yhzh"_s, u"cg_csyhzh"_s },
        { u"cs_swdjh"_s, u"cg_csswdjh"_s },
        { u"cs_phone"_s, u"cg_csphone"_s },
        { u"bizh"_s, u"bizh"_s },
        { u"hl"_s, u"hl"_s },
        { u"bgdbh"_s, u"hgbm"_s },
        { u"hxdh"_s, u"hxdh"_s },
        { u"spmc"_s, u"cpmc"_s },
        { u"hsbm"_s, u"cpbm"_s },
        { u"bzlx"_s, u"b_zdw"_s },
    };
    return copies;
}

} // namespace

// Each tax is taken from the amount already rounded to cents. E.g. amount 1000, VAT rate 17, levy
// rate 13 give je 1000, suie 170, sjje 130 and sjze 1170.
YY_SsPj_DJB::LineFigures YY_SsPj_DJB::figuresOf(double amount, double vatRate, double levyRate)
{
    LineFigures f;
    f.je = Money::roundToCents(amount);
    f.suie = Money::roundToCents(f.je * vatRate / 100);
    f.sjje = Money::roundToCents(f.je * levyRate / 100);
    f.sjze = Money::roundToCents(f.je + f.suie);
    return f;
}

// The line grids and the search and print wiring all rely on the controls that formDefinition and
// document build in the base constructor.
YY_SsPj_DJB::YY_SsPj_DJB(QWidget *parent)
    : HeaderLinesForm(formDefinition(), document(), parent)
{
    // The navigation buttons carry the indexes of their design.
    button(Command::First)->setObjectName(u"cmdqd(0)"_s);
    button(Command::Next)->setObjectName(u"cmdnext(1)"_s);
    control(u"FP_id"_s)->hide();
    field(s_keyField)->hide();

    // Both grids use lineRecordset, so a line edited or deleted in one shows in the other.
    m_certificate = qobject_cast<LineGrid *>(control(u"TDBGrid3"_s));
    m_certificate->setRecordset(lineRecordset());
    m_certificate->setColumns(certificateColumns());
    m_certificate->setEditable(false);
    // Edits in the certificate grid are recomputed against that grid's own columns, where zsl and
    // sjje are shown.
    m_certificate->beforeColumnUpdate
        = [this](int column, QString *message) { return recomputeLine(m_certificate, column, message); };
    // The Delete key removes a row only when permissions allow it and there is a line to remove.
    m_certificate->deleteKey = [this] {
        if (m_certificate->isDeleteAllowed() && lineRecordset()->recordCount() > 0)
            m_certificate->deleteCurrentRow();
    };

    m_invoiceSearch = qobject_cast<QComboBox *>(control(u"Combo4"_s));
    m_formSearch = qobject_cast<QComboBox *>(control(u"Combo5"_s));
    const QList<QPair<QComboBox *, QString>> searches { { m_invoiceSearch, u"fpbh"_s }, { m_formSearch, u"hxdh"_s } };
    for (const auto &[box, column] : searches) {
        // Typing searches for part of a number: no completion may put a whole one in its place.
        box->setCompleter(nullptr);
        // Each edit narrows the list to records whose number contains the trimmed text.
        connect(box->lineEdit(), &QLineEdit::textEdited, this,
            [this, column](const QString &text) { search(column, text, false); });
        // A pick searches for the exact number. The other box is cleared with its signals blocked,
        // so clearing it starts no search of its own.
        connect(box, &QComboBox::activated, this, [this, box, column] {
            // A pick starts afresh: the other box's text no longer applies.
            QComboBox *other = box == m_invoiceSearch ? m_formSearch : m_invoiceSearch;
            const QSignalBlocker blocker(other);
            other->setEditText(QString());
            search(column, box->currentText(), true);
        });
    }

    // m_invoiceTyped is cleared first, so a later focus-out does not look the picked number up a
    // second time.
    connect(combo(InvoiceCombo), &QComboBox::activated, this, [this] {
        m_invoiceTyped = false;
        importInvoice(combo(InvoiceCombo)->currentText());
    });
    // A number typed and not picked is looked up as if picked when the box is left or at OK.
    connect(combo(InvoiceCombo)->lineEdit(), &QLineEdit::textEdited, this, [this] { m_invoiceTyped = true; });
    connect(qobject_cast<QAbstractButton *>(control(u"Bgd_rpt"_s)), &QAbstractButton::clicked, this,
        [this] { printDeclaration(); });
    connect(qobject_cast<QAbstractButton *>(control(u"Fp_Rpt"_s)), &QAbstractButton::clicked, this,
        [this] { printInvoice(); });
}

// The lists are filled after the base has loaded the record source. moveLast is used because that
// source is ordered by row_id.
void YY_SsPj_DJB::loaded()
{
    HeaderLinesForm::loaded();
    Combo_load();
    Com_load();
    // The window stands on the newest register.
    if (recordset()->recordCount() > 0)
        recordset()->moveLast();
}

// Offers only invoices that have a sheet in yy_mxb_h and no register yet; recordSaved refills it,
// so a saved invoice drops out.
void YY_SsPj_DJB::Combo_load()
{
    fillList(combo(InvoiceCombo), recordset()->database(),
        u"select distinct fpbh from yy_mxb_h where fpbh is not null "
        "and fpbh not in (select fpbh from yy_ssdj_h) order by fpbh"_s);
}

void YY_SsPj_DJB::Com_load()
{
    const Database db = recordset()->database();
    fillList(combo(RegistrationTypeCombo), db,
        u"select distinct sj_zclx from yy_ssdj_h where sj_zclx is not null order by sj_zclx"_s);
    fillList(m_formSearch, db, u"select distinct hxdh from yy_ssdj_h where hxdh is not null order by hxdh"_s);
    fillList(m_invoiceSearch, db, u"select distinct fpbh from yy_ssdj_h where fpbh is not null order by fpbh"_s);
}

// Returns false while editing, on blank text, or when the query fails. A pick compares the
// untrimmed text for equality; typing matches the trimmed text anywhere in the column. E.g. typing
// " 12 " finds every fpbh containing "12". The record source is replaced, so the list then holds
// only matches, ordered by fpbh, djrq and row_id.
bool YY_SsPj_DJB::search(const QString &column, const QString &text, bool whole)
{
    // Reading the list anew would drop the record being edited.
    if (isEditing())
        return false;
    const QString wanted = whole ? text : text.trimmed();
    if (wanted.trimmed().isEmpty())
        return false;
    Recordset *rs = recordset();
    const QString condition = whole ? column + u" = ?"_s : rs->database().dialect().containsCondition(column);
    rs->setSource(u"select * from yy_ssdj_h where "_s + condition + u" order by fpbh, djrq, row_id"_s,
        { whole ? wanted : SqlDialect::containsPattern(wanted) });
    if (!rs->open()) {
        Prompt::message(rs->lastError(), 0, Prompt::applicationTitle());
        return false;
    }
    return true;
}

void YY_SsPj_DJB::stateApplied(State state)
{
    HeaderLinesForm::stateApplied(state);
    // On entering Editing, the stored fpbh is remembered. It is what a refused import restores,
    // and what takeTypedInvoice compares typed text with.
    if (state == State::Editing)
        m_pickedNumber = recordset()->value(u"fpbh"_s);
    applyGridPermissions();
}

void YY_SsPj_DJB::applyGridPermissions()
{
    const bool editing = isEditing();
    // Lines come only from an invoice: neither grid takes new ones. The certificate grid takes
    // changes only while a stored register is edited.
    lines()->setAddAllowed(false);
    lines()->setUpdateAllowed(editing);
    lines()->setDeleteAllowed(editing);
    if (m_certificate) {
        m_certificate->setAddAllowed(false);
        m_certificate->setUpdateAllowed(editing && !m_adding);
        m_certificate->setDeleteAllowed(editing && !m_adding);
    }
}

void YY_SsPj_DJB::newRecordAdded()
{
    // Nothing is reset unless the base has left the form editing a new record.
    HeaderLinesForm::newRecordAdded();
    if (!isEditing())
        return;
    m_adding = true;
    m_invoiceTyped = false;
    m_refusedInvoice.clear();
    m_pickedNumber = QVariant();
    // A key of its own, so that its lines are never another register's, with or without an invoice.
    setFieldText(s_keyField, QUuid::createUuid().toString(QUuid::WithoutBraces));
    // The register date is today at midnight.
    recordset()->setValue(u"djrq"_s, QDate::currentDate().startOfDay());
    applyGridPermissions();
}

// After a save, the register counts as stored, so the certificate grid may be changed again, and
// the chooser drops the invoice just registered.
void YY_SsPj_DJB::recordSaved()
{
    HeaderLinesForm::recordSaved();
    m_adding = false;
    applyGridPermissions();
    Combo_load();
}

void YY_SsPj_DJB::editCancelled()
{
    // The typed-number state is cleared ahead of the base call, so nothing typed in the abandoned
    // edit is looked up afterwards.
    m_invoiceTyped = false;
    m_refusedInvoice.clear();
    HeaderLinesForm::editCancelled();
    m_adding = false;
    applyGridPermissions();
}

// Returns true when there is nothing to take: no typed number, not editing, blank text, or text
// equal to the current number. E.g. current "A001" and typed " A001 " are equal once trimmed, so
// no import runs. Otherwise it returns importInvoice's result.
bool YY_SsPj_DJB::takeTypedInvoice()
{
    if (!m_invoiceTyped || !isEditing())
        return true;
    QComboBox *box = combo(InvoiceCombo);
    const QString typed = box->currentText().trimmed();
    if (typed.isEmpty() || typed == Sql::text(m_pickedNumber).trimmed() || importInvoice(typed)) {
        m_invoiceTyped = false;
        m_refusedInvoice.clear();
        return true;
    }
    // Refused (the import has said why): the typed text stays for correction, and OK refuses it
    // again rather than store the register without it.
    m_refusedInvoice = typed;
    // The refused import put m_pickedNumber back through the bound chooser, so the typed text is
    // written back over it.
    box->setEditText(typed);
    m_invoiceTyped = true;
    return false;
}

// Leaving the box with the text already refused does not repeat the same prompt. writeRecord still
// calls takeTypedInvoice without this check. Every event is also passed on to the base filter.
bool YY_SsPj_DJB::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the chooser looks a typed number up once; OK asks again.
    if (event->type() == QEvent::FocusOut && watched == combo(InvoiceCombo) && m_invoiceTyped
        && combo(InvoiceCombo)->currentText().trimmed() != m_refusedInvoice)
        takeTypedInvoice();
    return HeaderLinesForm::eventFilter(watched, event);
}

bool YY_SsPj_DJB::writeRecord(QString *error)
{
    // Pending cell edits in either grid are committed first, so the totals below include them.
    if (!lines()->commitEdit() || !m_certificate->commitEdit())
        return false; // the grid has told the operator
    if (!takeTypedInvoice())
        return false; // the import has told the operator why the number is not taken
    Recordset *header = recordset();
    // A register stored without a key of its own (written by an older release) takes one now.
    if (number().isEmpty())
        setFieldText(s_keyField, QUuid::createUuid().toString(QUuid::WithoutBraces));
    // A register without an invoice keeps the empty text, never NULL.
    if (header->value(u"fpbh"_s).isNull() && !header->setValue(u"fpbh"_s, QString(u""_s))) {
        *error = header->lastError();
        return false;
    }
    // The totals of the lines as OK stores them; a register without lines keeps its figures.
    const Recordset *set = lineRecordset();
    // E.g. lines with je 100 and 200, suie 17 and 34, and sjje 13 and 26 give jshj_xx 351 and
    // sj_sjjexx 39. Each total is also written in Chinese capitals.
    if (set->recordCount() > 0) {
        double amounts = 0;
        double vat = 0;
        double paid = 0;
        const int je = set->columnIndex(u"je"_s);
        const int suie = set->columnIndex(u"suie"_s);
        const int sjje = set->columnIndex(u"sjje"_s);
        for (int row = 0; row < set->recordCount(); ++row) {
            amounts += figure(set->valueAt(row, je));
            vat += figure(set->valueAt(row, suie));
            paid += figure(set->valueAt(row, sjje));
        }
        double total = Money::roundToCents(amounts + vat);
        double paidTotal = Money::roundToCents(paid);
        const bool ok = header->setValue(u"jshj_xx"_s, total)
            && header->setValue(u"jshj_dx"_s, AmountInChineseCapitals(total))
            && header->setValue(u"sj_sjjexx"_s, paidTotal)
            && header->setValue(u"sj_sjjedx"_s, AmountInChineseCapitals(paidTotal));
        if (!ok) {
            *error = header->lastError();
            return false;
        }
    }
    return HeaderLinesForm::writeRecord(error);
}

// A blank invoice number is never checked, so any number of registers may lack one.
bool YY_SsPj_DJB::checkBeforeWrite(const QString &registerKey, QString *error)
{
    Q_UNUSED(registerKey);
    const QString number = Sql::text(recordset()->value(u"fpbh"_s)).trimmed();
    if (number.isEmpty())
        return true;
    const Database db = recordset()->database();
    // Two operators registering one invoice: the second waits for the first and sees its register.
    if (db.kind() == Database::Kind::Postgres
        && !Sql::execute(db, u"lock table yy_ssdj_h in share row exclusive mode"_s, {}, error))
        return false;
    // A new register has no row of its own to leave out; a stored one excludes its own key.
    const QVariant key = recordset()->editMode() == Recordset::EditMode::Adding
        ? QVariant()
        : recordset()->keyAt(recordset()->position());
    // A register that keeps its invoice number is not checked again (look-alikes stored before
    // numbers were compared this way stay usable).
    const QStringList others = Sql::keysLike(db, u"yy_ssdj_h"_s, u"fpbh"_s, number, u"row_id"_s, key, error);
    // An empty error means the lookup ran. Any other keys found for the number refuse the write.
    if (!error->isEmpty())
        return false;
    if (!others.isEmpty()) {
        *error = u"销货发票 %1 已经登记，不能重复登记！"_s.arg(number);
        return false;
    }
    return true;
}

// Turns a database unique or duplicate error that mentions yy_ssdj_h into the same message
// checkBeforeWrite gives, naming the current fpbh. An error already carrying that message is
// passed through as it is. Anything else returns false and is left to the caller.
bool YY_SsPj_DJB::explainFailure(const QString &error, QString *message) const
{
    const QString lower = error.toLower();
    if (lower.contains(u"yy_ssdj_h"_s) && (lower.contains(u"unique"_s) || lower.contains(u"duplicate"_s))) {
        *message = u"销货发票 %1 已经登记，不能重复登记！"_s.arg(Sql::text(recordset()->value(u"fpbh"_s)).trimmed());
        return true;
    }
    if (lower.contains(u"已经登记"_s)) {
        *message = error;
        return true;
    }
    return false;
}

// Edits in the lines grid are recomputed against the columns that grid shows.
bool YY_SsPj_DJB::beforeLineUpdate(int column, QString *message)
{
    return recomputeLine(lines(), column, message);
}

bool YY_SsPj_DJB::recomputeLine(LineGrid *grid, int column, QString *message)
{
    // Only figures that feed the amount or the taxes trigger a recomputation; a changed name or
    // unit is accepted as it is.
    static const QStringList triggers { u"sl"_s, u"dj"_s, u"je"_s, u"zzs"_s, u"zsl"_s, u"suie"_s, u"sjje"_s };
    const LineGridColumn &changed = grid->column(column);
    if (!triggers.contains(changed.field, Qt::CaseInsensitive))
        return true;
    Recordset *set = lineRecordset();
    // The grid gives the changed cell's new value; what it does not show comes from the line.
    auto operand = [grid, set](const QString &field) {
        const int at = grid->columnOf(field);
        // For the lines grid, zsl and sjje are not columns, so they come from the current line in
        // the recordset.
        return at >= 0 ? grid->number(at) : figure(set->value(field));
    };
    // The amount follows quantity and unit price; a line without either keeps the amount it holds
    // (typed, or imported), and its taxes are computed from that amount.
    const double product = operand(u"sl"_s) * operand(u"dj"_s);
    // E.g. sl 10, dj 2.5, zzs 17 and zsl 13 give product 25, so je 25, suie 4.25, sjje 3.25 and
    // sjze 29.25. With sl or dj at 0, the line's je is kept. A je typed while sl and dj are both
    // set is replaced by their product.
    const double amount = product != 0 ? product : operand(u"je"_s);
    const LineFigures f = figuresOf(amount, operand(u"zzs"_s), operand(u"zsl"_s));
    const QList<QPair<QString, double>> results {
        { u"je"_s, f.je }, { u"suie"_s, f.suie }, { u"sjje"_s, f.sjje }, { u"sjze"_s, f.sjze } };
    // Every result is checked before any is written, so an out-of-range edit changes nothing.
    for (const auto &[field, value] : results) {
        if (!std::isfinite(value) || std::abs(value) >= 1e15) {
            *message = changed.caption + u"的数值超出范围，请重新输入！"_s;
            return false;
        }
    }
    // Shown columns are set through the grid, so it shows them; sjze and any other unshown figure
    // go straight to the line.
    for (const auto &[field, value] : results) {
        const int at = grid->columnOf(field);
        if (at >= 0) {
            if (!grid->setValue(at, value))
                return false; // the grid has told the operator
        } else if (!set->setValue(field, value)) {
            *message = set->lastError();
            return false;
        }
    }
    return true;
}

bool YY_SsPj_DJB::importInvoice(const QString &invoice)
{
    // Returns false, importing nothing, when not editing or when the number is blank.
    if (!isEditing() || invoice.trimmed().isEmpty())
        return false;
    Recordset *header = recordset();
    // The pick has put the picked text into the bound chooser; an import that takes nothing puts
    // back what the register held.
    auto refused = [this, header] {
        header->setValue(u"fpbh"_s, m_pickedNumber);
        return false;
    };
    const Database db = header->database();
    QString error;
    // Everything is read before anything changes: a failure takes nothing.
    QList<QVariantMap> sheet;
    QList<QVariantMap> sums;
    QList<QVariantMap> goods;
    // A number typed rather than picked finds its sheet as the sheets' unique key compares numbers;
    // the register takes the number as the sheet stores it.
    bool read = Sql::rows(db,
        u"select * from yy_mxb_h where "_s + Sql::keyMatches(u"fpbh"_s) + u" order by row_id"_s, { invoice },
        &sheet, &error);
    // When the sheet is found, the lines are looked up by the number as the sheet stores it, not
    // as typed.
    const QString stored = sheet.isEmpty() ? invoice : Sql::text(sheet.first().value(u"fpbh"_s));
    read = read
        && Sql::rows(db,
            u"select coalesce(sum(coalesce(je, 0)), 0) as zje, coalesce(sum(coalesce(jianshu, 0)), 0) as jianshu "
            "from yy_mxb_b where fpbh = ?"_s,
            { stored.trimmed() }, &sums, &error)
        && Sql::rows(db,
            u"select xh, fpbh, htbh, djbh, cpmc, gg, dw, yanse, b_zdw, zzs, zsl, dj, sl, jianshu, je, hl "
            "from yy_mxb_rpt where fpbh = ? order by fpbh, xh, cpmc"_s,
            { stored }, &goods, &error);
    if (!read) {
        Prompt::message(error, 0, Prompt::applicationTitle());
        // A read failure or a missing sheet leaves the header and the lines as they were, apart
        // from fpbh, which refused restores.
        return refused();
    }
    if (sheet.isEmpty()) {
        Prompt::message(u"销货发票 %1 的制单明细已不存在，没有导入任何资料！"_s.arg(invoice.trimmed()), 48,
            Prompt::defaultTitle());
        return refused();
    }

    const QVariantMap &row = sheet.first();
    const QString number = stored.trimmed();
    bool ok = header->setValue(u"fpbh"_s, number);
    for (const auto &[to, from] : headerCopies()) {
        if (ok)
            ok = header->setValue(to, row.value(from));
    }
    // With no sums row, value(0) gives an empty map, and figure turns both totals into 0. hx_zjje
    // is the sheet's je sum as stored, without any rate applied.
    const QVariantMap totals = sums.value(0);
    ok = ok && header->setValue(u"hx_zjje"_s, Money::roundToCents(figure(totals.value(u"zje"_s))))
        && header->setValue(u"jianshu"_s, figure(totals.value(u"jianshu"_s)));
    if (!ok) {
        Prompt::message(header->lastError(), 0, Prompt::applicationTitle());
        return false;
    }

    // The invoice's lines replace those in memory; OK stores them, Cancel brings the others back.
    if (!clearLines())
        return false;
    Recordset *set = lineRecordset();
    // The grids look at the lines again once they are all in: a grid following each new line
    // would size its rows thousands of times.
    lines()->setRecordset(nullptr);
    m_certificate->setRecordset(nullptr);
    // The guard reattaches both grids on every return, including after a failed line.
    const auto reattach = qScopeGuard([this, set] {
        lines()->setRecordset(set);
        m_certificate->setRecordset(set);
    });
    for (const QVariantMap &line : std::as_const(goods)) {
        // je and dj are converted by the line's hl. E.g. je 100, hl 6.5, zzs 17 and zsl 13 give je
        // 650, suie 110.5, sjje 84.5 and sjze 760.5.
        const double rate = figure(line.value(u"hl"_s));
        const double vatRate = figure(line.value(u"zzs"_s));
        const double levyRate = figure(line.value(u"zsl"_s));
        const LineFigures f = figuresOf(figure(line.value(u"je"_s)) * rate, vatRate, levyRate);
        const QList<QPair<QString, QVariant>> values {
            { u"xh"_s, line.value(u"xh"_s) },
            { u"fpbh"_s, number },
            { u"htbh"_s, line.value(u"htbh"_s) },
            { u"djbh"_s, line.value(u"djbh"_s) },
            { u"cpmc"_s, line.value(u"cpmc"_s) },
            { u"gg"_s, line.value(u"gg"_s) },
            { u"yanse"_s, line.value(u"yanse"_s) },
            { u"dw"_s, line.value(u"dw"_s) },
            { u"b_zdw"_s, line.value(u"b_zdw"_s) },
            { u"sl"_s, line.value(u"sl"_s) },
            { u"jianshu"_s, figure(line.value(u"jianshu"_s)) },
            { u"dj"_s, figure(line.value(u"dj"_s)) * rate },
            { u"je"_s, f.je },
            { u"zzs"_s, vatRate },
            { u"zsl"_s, levyRate },
            { u"suie"_s, f.suie },
            { u"sjje"_s, f.sjje },
            { u"sjze"_s, f.sjze },
        };
        // The values are set in order and stop at the first refusal, which is reported and ends
        // the import.
        bool added = set->addNew();
        for (const auto &[column, value] : values) {
            if (added)
                added = set->setValue(column, value);
        }
        if (!added) {
            Prompt::message(set->lastError(), 0, Prompt::applicationTitle());
            return false;
        }
    }
    if (set->recordCount() > 0)
        set->moveFirst();
    // The imported number becomes the one a later refusal restores, and the one that typed text is
    // compared with.
    m_pickedNumber = number;
    return true;
}

// Printing needs text in the invoice chooser; the number printed is the stored fpbh, trimmed.
bool YY_SsPj_DJB::printGuard() const
{
    if (combo(InvoiceCombo)->currentText().trimmed().isEmpty()) {
        Prompt::message(u"没有当前记录，不能打印！"_s, 16, Prompt::defaultTitle());
        return false;
    }
    return true;
}

QString YY_SsPj_DJB::printedInvoice() const
{
    return Sql::text(recordset()->value(u"fpbh"_s)).trimmed();
}

void YY_SsPj_DJB::printDeclaration()
{
    if (printGuard())
        openTaxRefundDeclaration(printedInvoice(), this, recordset()->database());
}

void YY_SsPj_DJB::printInvoice()
{
    if (printGuard())
        openExportInvoice(printedInvoice(), false, this, recordset()->database());
}
