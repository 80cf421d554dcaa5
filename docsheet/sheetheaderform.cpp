/*
 * Builds the header form of a document sheet from one ordered table of fields. fields() says what
 * each box is; headerControls() walks that table and places a label and a box for each field on
 * the four tab pages, in twips. The SheetHeaderForm functions hand that layout, the goods grid's
 * columns and its place to the editing window. SheetHeaderView turns the same controls into real
 * widgets that only show data. Its showSheet() fills the bound widgets from a recordset's current
 * record and reopens the goods lines for that record's invoice number.
 */
#include "docsheet/sheetheaderform.h"

#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/grid/linegrid.h"
#include "platform/ui/proportionalresizer.h"
#include "platform/ui/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

using Control = RecordForm::Control;

// The display format given to every Date field, so a date shows as, say, 2024.03.05.
const QString s_dateFormat = u"yyyy.MM.dd"_s;
// Field::page indexes this list. Index 1 is the goods page: linesPage() returns it, and its fields
// start below the goods grid.
const QStringList s_pages { u"Page1"_s, u"Page2"_s, u"Page3"_s, u"Page4"_s };
// The shared entries of the two combos for partial shipment and transhipment.
const QStringList s_allowed { u"Allowed"_s, u"Not-Allowed"_s };

// One header field of the form: the box, its column, its page (index into s_pages), the frame it
// stands in (a caption; empty: none), its caption and its kind.
struct Field
{
    // Kind picks the control that headerControls() makes. List gives a combo, and MultiLine gives
    // a text box two rows high. Date and Number give a text box with a display format. Check gives
    // a check box laid out in a row of check boxes. Text gives a plain text box.
    enum Kind { Text, MultiLine, Date, Number, List, Check };
    QString name;
    // The yy_mxb_h column the control is bound to. SheetHeaderView fills only controls that have a
    // column.
    QString column;
    int page = 0;
    QString frame;
    QString caption;
    Kind kind = Text;
    QStringList items; // fixed entries of a combo box
};

// The header fields in tab order, page by page.
QList<Field> fields()
{
    using F = Field;
    // These frame captions are shared by consecutive fields. A change of frame between neighbours
    // starts a new row headed by a red caption.
    const QString customs = u"报关资料"_s;
    const QString formA = u"FormA 或 C/O补充资料"_s;
    const QString other = u"其它单证补充资料"_s;
    const QString insurance = u"保险资料"_s;
    const QString booking = u"订舱装箱补充资料"_s;
    // The order here is both the placement order and, through fieldNames(), the tab order.
    // headerControls() resets its layout whenever the page changes, so each page's fields must
    // stay together.
    return {
        { u"Text1(0)"_s, u"fpbh"_s, 0, {}, u"发票号码："_s, F::Text, {} },
        { u"Text1(1)"_s, u"djbh"_s, 0, {}, u"统一发票号:"_s, F::Text, {} },
        { u"Text1(2)"_s, u"djrq"_s, 0, {}, u"登记日期："_s, F::Date, {} },
        { u"Combo1(0)"_s, u"htbh"_s, 0, {}, u"合同编号："_s, F::List, {} },
        { u"Text1(8)"_s, u"jgtk"_s, 0, {}, u"价格条款："_s, F::Text, {} },
        { u"Combo1(1)"_s, u"xyzh"_s, 0, {}, u"信用证号："_s, F::List, {} },
        { u"Text1(9)"_s, u"qttk"_s, 0, {}, u"其它条款："_s, F::Text, {} },
        { u"Combo1(3)"_s, u"fkfs"_s, 0, {}, u"付款方式：（收汇）"_s, F::List,
            { u"L/C AT Sight"_s, u"T/T"_s, u"L/C"_s, u"D/A"_s, u"D/P"_s } },
        { u"Text1(12)"_s, u"zyqx"_s, 0, {}, u"装运限期 及地点"_s, F::Text, {} },
        { u"Combo1(2)"_s, u"xyzlb"_s, 0, {}, u"信证类别："_s, F::List,
            { u"AT Sight"_s, u"15 Days"_s, u"30 Days"_s, u"45 Days"_s, u"60 Days"_s, u"90 Days"_s,
                u"120 Days"_s, u"180 Days"_s, u"360 Days"_s } },
        { u"Text1(7)"_s, u"kzhbm"_s, 0, {}, u"开证行编号："_s, F::Text, {} },
        { u"Text1(6)"_s, u"kzrq"_s, 0, {}, u"开证日期："_s, F::Date, {} },
        { u"Text1(3)"_s, u"kzje"_s, 0, {}, u"开证金额："_s, F::Number, {} },
        { u"Text1(4)"_s, u"bizh"_s, 0, {}, u"币制："_s, F::Text, {} },
        { u"Text1(5)"_s, u"xyzyxq"_s, 0, {}, u"证有效期："_s, F::Date, {} },
        { u"Text1(10)"_s, u"zygk"_s, 0, {}, u"装运港口："_s, F::Text, {} },
        { u"Combo1(17)"_s, u"zkg"_s, 0, {}, u"转运港口："_s, F::List, {} },
        { u"Text1(11)"_s, u"mdgk"_s, 0, {}, u"目的港口："_s, F::Text, {} },
        { u"Combo1(4)"_s, u"yfzffs"_s, 0, {}, u"运费支付："_s, F::List, { u"PREPAID"_s, u"COLLECT"_s } },
        { u"Combo1(5)"_s, u"fpzy"_s, 0, {}, u"分批装运："_s, F::List, s_allowed },
        { u"Combo1(6)"_s, u"zhuanchuan"_s, 0, {}, u"转    船："_s, F::List, s_allowed },
        { u"Text1(13)"_s, u"kzyh"_s, 0, {}, u"开证银行："_s, F::MultiLine, {} },
        { u"Text1(14)"_s, u"tzyh"_s, 0, {}, u"通知银行："_s, F::MultiLine, {} },
        { u"Text1(15)"_s, u"yfyh"_s, 0, {}, u"议付银行："_s, F::MultiLine, {} },
        { u"Text1(16)"_s, u"khmc"_s, 0, {}, u"国外客户：(开证人)"_s, F::MultiLine, {} },
        { u"Text1(17)"_s, u"gsmc"_s, 0, {}, u"经营单位：(出口方)"_s, F::MultiLine, {} },

        { u"Text1(18)"_s, u"tstk"_s, 1, {}, u"特殊条款"_s, F::MultiLine, {} },
        { u"Text1(19)"_s, u"madol"_s, 1, {}, u"唛头"_s, F::MultiLine, {} },
        { u"Text1(20)"_s, u"yjl"_s, 1, {}, u"佣金率(%)："_s, F::Number, {} },
        { u"Combo1(7)"_s, u"dw"_s, 1, {}, u"汇总单位："_s, F::List, {} },
        { u"Combo1(8)"_s, u"b_zdw"_s, 1, {}, u"汇总包装单位："_s, F::List, {} },
        { u"Check3"_s, u"xsforma"_s, 1, {}, u"显示于产地证及FORMA"_s, F::Check, {} },
        { u"Check1"_s, u"xsfp"_s, 1, {}, u"显示于发票"_s, F::Check, {} },
        { u"Check2"_s, u"xszxd"_s, 1, {}, u"显示于装箱单"_s, F::Check, {} },

        { u"Combo1(13)"_s, u"hgmc"_s, 2, customs, u"海关名称："_s, F::List, {} },
        { u"Text1(36)"_s, u"hgbm"_s, 2, customs, u"报关单号："_s, F::Text, {} },
        { u"Text1(37)"_s, u"bgrq"_s, 2, customs, u"申报日期："_s, F::Date, {} },
        { u"Text1(38)"_s, u"hgfxrq"_s, 2, customs, u"放行日期："_s, F::Date, {} },
        { u"Text1(21)"_s, u"mygb"_s, 2, customs, u"贸易国别："_s, F::Text, {} },
        { u"Combo1(9)"_s, u"xfgb"_s, 2, customs, u"消费国别：(运抵国)"_s, F::List, {} },
        { u"Combo1(10)"_s, u"myxz"_s, 2, customs, u"贸易性质："_s, F::List,
            { u"一般贸易"_s, u"进料加工"_s, u"来料加工"_s, u"补偿贸易"_s, u"退货"_s } },
        { u"Combo1(11)"_s, u"ysfs"_s, 2, customs, u"运输方式："_s, F::List,
            { u"VESSEL"_s, u"TRAIN"_s, u"SEA/AIR"_s, u"LAND BRIAGE"_s, u"TRUCK"_s, u"AIR"_s, u"BY SEA"_s } },
        { u"Text1(22)"_s, u"babm"_s, 2, customs, u"备案号码："_s, F::Text, {} },
        { u"Text1(23)"_s, u"xkzh"_s, 2, customs, u"许可证号："_s, F::Text, {} },
        { u"Text1(24)"_s, u"hxdh"_s, 2, customs, u"核销单号："_s, F::Text, {} },
        { u"Text1(41)"_s, u"fsdj"_s, 2, customs, u"附随单据："_s, F::MultiLine, {} },
        { u"Text1(25)"_s, u"hyd"_s, 2, customs, u"货 源 地："_s, F::Text, {} },
        { u"Combo1(14)"_s, u"zmxz"_s, 2, customs, u"征免性质："_s, F::List, { u"一般征税"_s, u"免税"_s } },
        { u"Combo1(12)"_s, u"sfts"_s, 2, customs, u"出口退税："_s, F::List, { u"退税"_s, u"不退税"_s } },
        { u"Combo1(16)"_s, u"cg_csbh"_s, 2, formA, u"厂商编号："_s, F::List, {} },
        { u"Text1(55)"_s, u"cg_csphone"_s, 2, formA, u"电话："_s, F::Text, {} },
        { u"Text1(26)"_s, u"cg_csmc"_s, 2, formA, u"厂商名称："_s, F::MultiLine, {} },
        { u"Text1(27)"_s, u"cg_csdz"_s, 2, formA, u"厂商地址："_s, F::MultiLine, {} },
        { u"Text1(28)"_s, u"cdzh"_s, 2, formA, u"产地证号："_s, F::Text, {} },
        { u"Text1(29)"_s, u"qzdd"_s, 2, formA, u"签证地点："_s, F::Text, {} },
        { u"Text1(30)"_s, u"cpbm"_s, 2, formA, u"H.S.编码："_s, F::Text, {} },
        { u"Text1(31)"_s, u"qzrq"_s, 2, formA, u"签证日期："_s, F::Date, {} },
        { u"Text1(32)"_s, u"cpmc"_s, 2, formA, u"商品总称："_s, F::Text, {} },
        { u"Text1(33)"_s, u"scdd"_s, 2, formA, u"商品生产制造加工地点"_s, F::MultiLine, {} },
        { u"Text1(34)"_s, u"jkgx"_s, 2, formA, u"含进口成分产品主要制造加工工序"_s, F::MultiLine, {} },
        { u"Text1(40)"_s, u"msqk"_s, 2, formA, u"税收征免情况："_s, F::MultiLine, {} },
        { u"Check4(0)"_s, u"lymz"_s, 2, u"FormA第九栏显示内容"_s, u"列印毛重"_s, F::Check, {} },
        { u"Check4(1)"_s, u"lysl"_s, 2, u"FormA第九栏显示内容"_s, u"列印数量"_s, F::Check, {} },
        { u"Check4(2)"_s, u"qbgc"_s, 2, u"FormA第八栏显示内容"_s, u"全部国产\"P\""_s, F::Check, {} },
        { u"Check4(3)"_s, u"hjkcf"_s, 2, u"FormA第八栏显示内容"_s, u"含进口成分\"W\""_s, F::Check, {} },

        { u"Text1(35)"_s, u"zjsmc"_s, 3, other, u"中间商名称及地址："_s, F::MultiLine, {} },
        { u"Text1(39)"_s, u"zjsyjl"_s, 3, other, u"中间商佣金率(%)："_s, F::Number, {} },
        { u"Text1(42)"_s, u"bxdh"_s, 3, insurance, u"保险单号："_s, F::Text, {} },
        { u"Combo1(15)"_s, u"bxlb"_s, 3, insurance, u"保险类别："_s, F::List, {} },
        { u"Text1(43)"_s, u"pkdd"_s, 3, insurance, u"赔款地点："_s, F::Text, {} },
        { u"Text1(44)"_s, u"bxf"_s, 3, insurance, u"保险费(元基准币)："_s, F::Number, {} },
        { u"Text1(45)"_s, u"bxje"_s, 3, insurance, u"保险金额(发票金额的%)："_s, F::Number, {} },
        { u"Text1(46)"_s, u"dcsm"_s, 3, booking, u"订舱详细（说明）："_s, F::MultiLine, {} },
        { u"Text1(47)"_s, u"ship_name"_s, 3, booking, u"运输工具（船名）："_s, F::Text, {} },
        { u"Text1(49)"_s, u"jzxh"_s, 3, booking, u"集装箱/封条号组："_s, F::Text, {} },
        { u"Text1(50)"_s, u"zhdh"_s, 3, booking, u"装货单号："_s, F::Text, {} },
        { u"Text1(51)"_s, u"qyrq"_s, 3, booking, u"开船日期："_s, F::Date, {} },
        { u"Text1(52)"_s, u"thdh"_s, 3, booking, u"提货单号："_s, F::Text, {} },
        { u"Text1(53)"_s, u"zyf"_s, 3, booking, u"装运费(元基准币)："_s, F::Number, {} },
        { u"Text1(54)"_s, u"qtfy"_s, 3, booking, u"其它费用(元基准币)："_s, F::Number, {} },
        { u"Text1(48)"_s, u"fthm"_s, 3, {}, u"封条号码（  组）："_s, F::Text, {} },
    };
}

// The goods grid stands at the top of the goods page; the page's fields follow under it.
constexpr int s_goodsGridHeight = 2700;
// The row pitch. Boxes are 40 shorter (310), leaving a 40-twip gap, and a multi-line box spans two
// rows (660).
constexpr int s_rowHeight = 350;
// Three columns start at 60, 3080 and 6100, so a row ends at 9120, inside the 9195-wide tab
// control.
constexpr int s_columnWidth = 3020;
// The caption takes the left part of each column and its box the rest: 3020 − 1080 − 80 = 1860
// twips.
constexpr int s_labelWidth = 1080;
// How far a frame caption in a check row pushes the next check box to the right.
constexpr int s_checkCaptionWidth = 1850;
constexpr int s_checkWidth = 1300;
constexpr int s_checkIndicatorWidth = 360; // the box and its gap to the caption

// The width a caption takes in the page's font, in twips: a Chinese (full-width) character an em of
// 9 points, a Latin letter, digit or sign about three fifths of one.
int captionTwips(const QString &caption)
{
    // The count is in ems: each character at or above U+2E80 (CJK, full-width punctuation) counts
    // 1, anything else 0.6.
    qreal ems = 0;
    for (const QChar c : caption)
        ems += c.unicode() >= 0x2E80 ? 1.0 : 0.6;
    // One em of 9 points is 180 twips. For example "发票号码：" is 5 ems, giving 900 twips, and "FormA"
    // is 5 × 0.6 = 3 ems, giving 540.
    return qRound(ems * 180);
}

// Places the fields on their pages, three to a row, a frame's caption opening a row of its own.
QList<Control> headerControls()
{
    QList<Control> list;
    // A single counter for all pages, so every Label1(n) and Label2(n) gets its own index.
    int label = 0;
    // The value −1 matches no page, so the first field always sets up its page.
    int page = -1;
    QString frame;
    int top = 0;
    int column = 0;
    int rowHeight = s_rowHeight;
    // Moves down only if the row holds something (column > 0), so calling it at the start of a row
    // does nothing. It always resets the row height.
    auto newRow = [&] {
        if (column > 0)
            top += rowHeight;
        column = 0;
        rowHeight = s_rowHeight;
    };
    int checkLeft = -1; // where the next check box of a row of them goes; -1: no such row begun
    for (const Field &f : fields()) {
        if (f.page != page) {
            page = f.page;
            frame.clear();
            // Pages 0, 2 and 3 start at 60. The goods page starts at 60 + 2700 + 60 = 2820, which
            // is 60 below the grid that linesTwips() places at 60…2760.
            top = 60 + (page == 1 ? s_goodsGridHeight + 60 : 0);
            column = 0;
            rowHeight = s_rowHeight;
            checkLeft = -1;
        }
        if (f.kind == Field::Check) {
            // Check boxes stand in one row, each group after its frame's caption.
            if (checkLeft < 0) {
                // The first check box of a run moves past the row in progress and starts its own
                // row at the left edge.
                newRow();
                checkLeft = 60;
                column = 1; // the next field starts a row of its own
            }
            // Each change of frame inside the run puts the new frame's red caption in the same
            // row, 40 lower to line up with the box text, and moves the next box 1850 to the
            // right.
            if (f.frame != frame) {
                frame = f.frame;
                if (!frame.isEmpty()) {
                    // The label gets an empty rectangle, so SheetHeaderView sizes it to its
                    // caption and only moves it to this point.
                    list.append(Control::label(u"Label2(%1)"_s.arg(label++), QRect(checkLeft, top + 40, 0, 0), frame)
                                    .withForeground(Qt::red)
                                    .in(s_pages.at(page)));
                    checkLeft += s_checkCaptionWidth;
                }
            }
            // A check box as wide as its caption needs, so that it never has to be condensed.
            const int width = std::max(s_checkWidth, s_checkIndicatorWidth + captionTwips(f.caption) + 60);
            list.append(
                Control::checkBox(f.name, QRect(checkLeft, top, width, s_rowHeight - 40), f.caption, f.column)
                    .in(s_pages.at(page)));
            checkLeft += width;
            continue;
        }
        // Any field that is not a check box ends the check row.
        checkLeft = -1;
        if (f.frame != frame) {
            // A change of frame closes the current row first. A captioned frame then takes a row
            // of its own for its caption, and its fields start one row lower.
            newRow();
            frame = f.frame;
            if (!frame.isEmpty()) {
                list.append(Control::label(u"Label2(%1)"_s.arg(label++), QRect(60, top + 40, 0, 0), frame)
                                .withForeground(Qt::red)
                                .in(s_pages.at(page)));
                top += s_rowHeight;
            }
        }
        // The column index 0, 1 or 2 gives left positions of 60, 3080 and 6100.
        const int left = 60 + column * s_columnWidth;
        const int height = f.kind == Field::MultiLine ? 2 * s_rowHeight - 40 : s_rowHeight - 40;
        const QString &in = s_pages.at(page);
        // A caption too long for one line beside its box, even set smaller and condensed as captions
        // are fitted, takes two, and its row the height of two.
        const bool twoLines = captionTwips(f.caption) * 10 / 12 * 7 / 10 > s_labelWidth - 60;
        // A two-line caption gets a real box 1040 × 660, which makes SheetHeaderView word-wrap it.
        // A one-line caption gets an empty rectangle 40 lower, so it is sized to its text.
        const QRect labelBox = twoLines ? QRect(left, top, s_labelWidth - 40, 2 * s_rowHeight - 40)
                                        : QRect(left, top + 40, 0, 0);
        list.append(Control::label(u"Label1(%1)"_s.arg(label++), labelBox, f.caption)
                        .withForeground(Qt::blue)
                        .in(in));
        // The box stands right of the label and is 1860 twips wide. Its height is 310, or 660 for
        // MultiLine.
        const QRect box(left + s_labelWidth, top, s_columnWidth - s_labelWidth - 80, height);
        switch (f.kind) {
        case Field::List:
            list.append(Control::comboBox(f.name, box, f.column, f.items).in(in));
            break;
        case Field::MultiLine:
            list.append(Control::multiLineTextBox(f.name, box, f.column).in(in));
            break;
        case Field::Date:
            // Date and Number fields are text boxes that differ only in the display format, which
            // showSheet() also uses to render values.
            list.append(Control::textBox(f.name, box, f.column).in(in).withFormat(FieldFormat::date(s_dateFormat)));
            break;
        case Field::Number:
            list.append(Control::textBox(f.name, box, f.column).in(in).withFormat(FieldFormat::generalNumber()));
            break;
        default:
            list.append(Control::textBox(f.name, box, f.column).in(in));
            break;
        }
        // The row grows to 700 when it holds a multi-line box or a two-line caption, and otherwise
        // stays at 350.
        rowHeight = std::max(rowHeight, (twoLines ? 2 * s_rowHeight - 40 : height) + 40);
        // A row closes after its third field, so the next field starts at column 0 one row lower.
        if (++column == 3)
            newRow();
    }
    return list;
}

QRect pixels(const QRect &twips)
{
    // Converts a layout rectangle from twips to pixels, used by SheetHeaderView for every control
    // and for the goods grid.
    return Twips::toPixels(twips.x(), twips.y(), twips.width(), twips.height());
}

} // namespace

namespace SheetHeaderForm {

QStringList pages()
{
    return s_pages;
}

QString linesPage()
{
    // The goods page, "Page2", on which the grid stands.
    return s_pages.at(1);
}

QRect linesTwips()
{
    // 9000 wide and exactly s_goodsGridHeight high, so the goods page's fields (from 2820) start
    // 60 below it.
    return QRect(60, 60, 9000, s_goodsGridHeight);
}

QList<RecordForm::Control> controls(const QRect &tabTwips)
{
    // The tab control comes first so that its pages already exist when the fields that name them
    // as their container are built. SheetHeaderView looks containers up among the controls it has
    // made so far.
    QList<Control> list { Control::tabControl(u"SSTab1"_s, tabTwips, s_pages,
        { u"主 要 信 息"_s, u"商 品 信 息"_s, u"报关单产地证"_s, u"其 它 信 息"_s }) };
    list += headerControls();
    return list;
}

QStringList fieldNames()
{
    // Follows the order of fields(), which the sheet window uses as the start of its tab order.
    QStringList names;
    for (const Field &f : fields())
        names << f.name;
    return names;
}

QList<LineGridColumn> lineColumns(const QString &jmdjCaption)
{
    using C = LineGridColumn;
    // This order is the grid's column order. Columns marked hide() are not shown, asCode() marks
    // code columns, and je is shown with two decimals and thousands separators.
    return {
        C::text(u"cpbh"_s, u"商品编码"_s, 1000).asCode(),
        C::text(u"cpmc"_s, u"商品名称"_s, 1500),
        C::text(u"guihao"_s, u"柜号"_s).hide().asCode(),
        C::text(u"fth"_s, u"封条号"_s).hide().asCode(),
        C::text(u"gg"_s, u"规格"_s, 1000),
        C::text(u"dw"_s, u"单位"_s, 500),
        C::number(u"dj"_s, u"单价"_s).hide(),
        C::number(u"sl"_s, u"数量"_s, 800),
        C::text(u"fpbh"_s, u"发票编号"_s).hide(),
        C::number(u"jianshu"_s, u"件数"_s, 700),
        C::text(u"b_zdw"_s, u"包装种类"_s, 800),
        C::text(u"jh"_s, u"件箱号"_s, 800).asCode(),
        C::number(u"djz"_s, u"单净重"_s, 700),
        C::number(u"dmz"_s, u"单毛重"_s, 700),
        C::number(u"zjz"_s, u"合计净重"_s, 800),
        C::number(u"zmz"_s, u"合计毛重"_s, 800),
        C::number(u"je"_s, u"金额"_s, 1100, u"#,##0.00"_s),
        C::number(u"djtj"_s, u"单件体积（CBM）"_s, 900),
        C::number(u"hjtj"_s, u"合计体积"_s, 800),
        C::text(u"shuming"_s, u"说明"_s, 1000),
        C::number(u"xh"_s, u"序号"_s).hide(),
        C::number(u"jmdj"_s, jmdjCaption, 800),
        C::number(u"jkdj"_s, u"画框单价"_s, 800),
    };
}

QString clauseBoxName(PrintContext::ClauseBox box)
{
    // Each of the three groups maps to its check box, bound to xsfp, xszxd and xsforma. None falls
    // through to the empty name.
    switch (box) {
    case PrintContext::ClauseBox::None:
        break;
    case PrintContext::ClauseBox::Invoices:
        return u"Check1"_s;
    case PrintContext::ClauseBox::PackingLists:
        return u"Check2"_s;
    case PrintContext::ClauseBox::Certificates:
        return u"Check3"_s;
    }
    return {};
}

} // namespace SheetHeaderForm

SheetHeaderView::SheetHeaderView(const QString &jmdjCaption, const QStringList &operable, QWidget *parent)
    : QWidget(parent)
{
    // Its boxes stand where the design puts them and scale with the window that holds the view.
    ProportionalResizer::setScaledContainer(this);
    // Uses the tab size of the sheet window (9195 × 6200) but places the tab control at the
    // origin, since the view holds nothing else.
    const QList<Control> controls = SheetHeaderForm::controls(QRect(0, 0, 9195, 6200));
    for (const Control &control : controls) {
        // A page registered by the tab control case is found by its name. A control with no
        // container, or with a name not yet registered, goes on the view itself.
        QWidget *parentWidget = control.container.isEmpty() ? this : m_controls.value(control.container, this);
        QWidget *widget = nullptr;
        // Every control not named in operable is locked, meaning read-only or disabled depending
        // on its kind.
        const bool locked = !operable.contains(control.name);
        switch (control.kind) {
        case Control::Kind::TabControl: {
            auto *tabs = new QTabWidget(parentWidget);
            // Each page is a plain widget named after its objectName and captioned from the
            // control's items. It is registered so later controls can find it as their container.
            for (int i = 0; i < control.pages.size(); ++i) {
                auto *page = new QWidget;
                page->setObjectName(control.pages.at(i));
                tabs->addTab(page, control.items.value(i));
                m_controls.insert(control.pages.at(i), page);
            }
            m_tabs = tabs;
            widget = tabs;
            break;
        }
        case Control::Kind::Label: {
            auto *label = new QLabel(control.caption, parentWidget);
            // A label the design gives a box breaks its caption into the lines the box has room for.
            label->setWordWrap(!control.twips.isEmpty());
            QPalette palette = label->palette();
            // A label without a valid foreground colour keeps the palette's default text colour.
            if (control.foreground.isValid())
                palette.setColor(QPalette::WindowText, control.foreground);
            label->setPalette(palette);
            widget = label;
            break;
        }
        case Control::Kind::MultiLineTextBox: {
            auto *text = new QPlainTextEdit(parentWidget);
            text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            // Tab moves on to the next control rather than being typed into the text.
            text->setTabChangesFocus(true);
            text->setReadOnly(locked);
            widget = text;
            break;
        }
        case Control::Kind::ComboBox: {
            auto *combo = new QComboBox(parentWidget);
            // The box accepts any text, for values outside its list, without adding that text to
            // the list. It starts with nothing selected.
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->addItems(control.items);
            combo->setCurrentIndex(-1);
            combo->setEnabled(!locked);
            widget = combo;
            break;
        }
        // A locked check box is disabled, so the operator cannot tick it.
        case Control::Kind::CheckBox:
            widget = new QCheckBox(control.caption, parentWidget);
            widget->setEnabled(!locked);
            break;
        // Plain, date and number text boxes all become line edits.
        default: {
            auto *edit = new QLineEdit(parentWidget);
            edit->setReadOnly(locked);
            widget = edit;
            break;
        }
        }
        widget->setObjectName(control.name);
        const QRect rect = pixels(control.twips);
        // A label placed with an empty rectangle takes the size its caption needs and stands at
        // the given top-left corner. Every other control gets the rectangle as given.
        if (rect.isEmpty() && control.kind == Control::Kind::Label) {
            widget->adjustSize();
            widget->move(rect.topLeft());
        } else {
            widget->setGeometry(rect);
        }
        // Every control, including pages and labels, can be looked up by name through control(). A
        // repeated name would replace the earlier entry.
        m_controls.insert(control.name, widget);
        // Only controls bound to a column are kept for showSheet() to fill.
        if (!control.column.isEmpty())
            m_fields.append({ widget, control });
    }

    // The view owns the line recordset through its Qt parent. showSheet() reopens it for each
    // sheet shown.
    m_lineSet = new Recordset(this);
    // The grid goes on the goods page, at the rectangle that the header layout leaves free.
    m_lines = new LineGrid(m_controls.value(SheetHeaderForm::linesPage()));
    m_lines->setObjectName(u"TDBGrid1"_s);
    m_lines->setGeometry(pixels(SheetHeaderForm::linesTwips()));
    m_lines->setRecordset(m_lineSet);
    m_lines->setColumns(SheetHeaderForm::lineColumns(jmdjCaption));
    // The grid is set not editable.
    m_lines->setEditable(false);
    m_lines->setFooterText(0, u"总计"_s);
    // Registered under TDBGrid1, so control() finds the grid as well.
    m_controls.insert(m_lines->objectName(), m_lines);
}

QWidget *SheetHeaderView::control(const QString &name) const
{
    return m_controls.value(name);
}

LineGrid *SheetHeaderView::lines() const
{
    return m_lines;
}

Recordset *SheetHeaderView::lineRecordset() const
{
    return m_lineSet;
}

bool SheetHeaderView::showSheet(const Recordset *header, QString *error)
{
    // With no header, or no current record, every bound field is emptied and the lines are read
    // for an empty invoice number.
    const bool current = header && header->hasCurrent();
    for (const auto &[widget, control] : std::as_const(m_fields)) {
        const QVariant value = current ? header->value(control.column) : QVariant();
        // A null value shows as empty. Any other value goes through the control's format, so a
        // date field shows yyyy.MM.dd.
        const QString text = value.isNull() ? QString() : control.format.display(value);
        // The widget's type decides how the text is set. A combo gets edit text, because the value
        // need not be one of its entries.
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            edit->setText(text);
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
            plain->setPlainText(text);
        else if (auto *combo = qobject_cast<QComboBox *>(widget))
            combo->setEditText(text);
        else if (auto *check = qobject_cast<QCheckBox *>(widget))
            check->setChecked(!value.isNull() && Sql::flag(value));
    }
    const QString number = current ? Sql::text(header->value(u"fpbh"_s)) : QString();
    // Without a header recordset, the line set keeps the database it already had.
    m_lineSet->setDatabase(header ? header->database() : m_lineSet->database());
    m_lineSet->setSource(u"select * from yy_mxb_b where fpbh = ? order by row_id"_s, { number });
    // If opening fails, the error text goes to *error and the function returns false.
    if (!m_lineSet->open()) {
        *error = m_lineSet->lastError();
        return false;
    }
    return true;
}

void SheetHeaderView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the tab widget is stretched here, to cover the whole view. Scaling of the boxes inside
    // is left to the proportional resizer set up in the constructor.
    if (m_tabs)
        m_tabs->setGeometry(rect());
}
