#include "booking/yy_dcd_cxtj.h"

#include "booking/bookingheaderfields.h"
#include "booking/bookingnoteprint.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/grid/linegrid.h"
#include "platform/ui/fieldformat.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString s_dateFormat = u"yyyy.MM.dd"_s;
// Label and box widths of the two pages; the second page's captions are longer.
constexpr int s_basicLabel = 1250;
constexpr int s_basicWidth = 2900;
constexpr int s_basicWideWidth = 3200;
constexpr int s_extraLabel = 1950;
constexpr int s_extraWidth = 1050;

QRect pixels(const QRect &twips)
{
    return Twips::toPixels(twips.x(), twips.y(), twips.width(), twips.height());
}

// The booking-note window's header boxes as this window shows them: the internal number in
// Text(0) where that window shows the operator's number, the invoice box bound to the header's
// invoice, the trucking company as remarks on the first page, no container counts, and the
// captions of this window.
void queryFields(QList<BookingHeaderField> *basic, QList<BookingHeaderField> *extra)
{
    const QHash<QString, QString> captions {
        { u"Combo1(1)"_s, u"发票编号:"_s },
        { u"Text(7)"_s, u"一程运输："_s },
        { u"Text(9)"_s, u"备    注："_s },
        { u"Text(16)"_s, u"柜型柜数："_s },
        { u"Text(19)"_s, u"报关地点、电话及名称："_s },
    };
    const QStringList left { u"Text(23)"_s, u"Text(24)"_s, u"Text(25)"_s, u"Text(26)"_s };
    for (BookingHeaderField field : bookingBasicFields()) {
        if (field.name == u"Text(22)") {
            field.name = u"Text(0)"_s;
            field.column = u"dcdh"_s;
        } else if (field.name == u"Combo1(1)") {
            field.column = u"fpbh"_s;
        }
        field.caption = captions.value(field.name, field.caption);
        basic->append(field);
    }
    for (BookingHeaderField field : bookingExtraFields()) {
        if (left.contains(field.name))
            continue;
        field.caption = captions.value(field.name, field.caption);
        if (field.name == u"Text(9)") {
            // Under the notify party, where the first page has room for one line.
            field.row = 7;
            const auto notify = std::find_if(basic->cbegin(), basic->cend(),
                [](const BookingHeaderField &f) { return f.name == u"Text(5)"; });
            field.left = notify != basic->cend() ? notify->left : 0;
            field.rows = 1;
            basic->append(field);
            continue;
        }
        extra->append(field);
    }
    // The right column of the second page closes up where the container counts stood.
    int row = 0;
    const int right = std::ranges::max(*extra, {}, &BookingHeaderField::left).left;
    for (BookingHeaderField &field : *extra) {
        if (field.left == right)
            field.row = row++;
    }
}

QList<LineGridColumn> lineColumns()
{
    using C = LineGridColumn;
    return {
        C::text(u"madol"_s, u"唛头柜号"_s, 1500).lock(),
        C::text(u"xjh"_s, u"箱件号"_s, 900).lock(),
        C::text(u"cpmc"_s, u"商品名称"_s, 1700).lock(),
        C::text(u"cpgg"_s, u"规格"_s, 1100).lock(),
        C::number(u"jianshu"_s, u"件数"_s, 800).lock(),
        C::text(u"b_zdw"_s, u"包装种类"_s, 900).lock(),
        C::number(u"zmz"_s, u"总毛重"_s, 1000).lock(),
        C::number(u"hjtj"_s, u"总体积"_s, 1000).lock(),
        C::text(u"fpbh"_s, u"发票编号"_s).hide(),
        C::text(u"dcdh"_s, u"订舱单号"_s).hide(),
    };
}

} // namespace

QueryForm::Definition YY_DcD_CxTj::definition()
{
    Definition def;
    def.caption = u"订舱单查询统计表"_s;
    def.designSize = QSize(11880, 8340);
    def.border = WindowBorder::fixedSingle();
    def.table = u"cy_dcd_djb_h"_s;
    // In the order added: the last row is the newest note.
    def.loadOrder = u"row_id"_s;
    def.findOrder = u"tygs, djrq, dcdh"_s;

    def.grid = u"TDBGrid3"_s;
    def.gridTwips = QRect(0, 0, 2565, 6130);
    def.columns = { { u"dcdh"_s, u"订舱单号"_s, 1250 }, { u"cygs"_s, u"船务公司"_s, 1300 } };

    def.frame = u"Frame2"_s;
    def.frameTwips = QRect(0, 6180, 11880, 2100);
    Period &period = def.period;
    period.field = u"djrq"_s;
    period.fromCaption = u"订舱日期："_s;
    period.toCaption = u"至"_s;
    period.fromLabelTwips = QRect(150, 1290, 1050, 300);
    period.fromTwips = QRect(1200, 1220, 1450, 360);
    period.toLabelTwips = QRect(2730, 1290, 300, 300);
    period.toTwips = QRect(3030, 1220, 1450, 360);
    const QString header = u"select distinct %1 from cy_dcd_djb_h where %1 is not null order by %1"_s;
    def.filters = {
        { u"Combo2"_s, u"合同编号："_s, QRect(150, 390, 1050, 300), QRect(1200, 320, 3280, 360), u"htbh"_s,
            header.arg(u"htbh"_s), Match::Equals },
        // The header's invoice is never written: the notes that have a line of the invoice (found
        // through the lines' invoice index, not by probing every note of the period).
        { u"Combo3"_s, u"发票编号："_s, QRect(150, 840, 1050, 300), QRect(1200, 770, 3280, 360), u"fpbh"_s,
            u"select distinct fpbh from cy_dcd_djb_b where fpbh <> '' order by fpbh"_s, Match::Equals,
            u"dcdh in (select dcdh from cy_dcd_djb_b where fpbh = ?)"_s },
        { u"Combo4"_s, u"托运公司："_s, QRect(4700, 390, 1050, 300), QRect(5750, 320, 2800, 360), u"tygs"_s,
            u"select distinct gsmc from sys_gsmc where gsmc is not null order by gsmc"_s, Match::EqualsAsTyped },
        { u"Combo5"_s, u"承运公司："_s, QRect(4700, 840, 1050, 300), QRect(5750, 770, 2800, 360), u"cygs"_s,
            u"select distinct gsmc from sys_cwgs where gsmc is not null order by gsmc"_s, Match::EqualsAsTyped },
        { u"Combo6"_s, u"国外客户："_s, QRect(4700, 1290, 1050, 300), QRect(5750, 1220, 2800, 360), u"shr"_s,
            header.arg(u"shr"_s), Match::Equals },
    };
    def.clear = { u"Command1"_s, u"清空"_s, QRect(8700, 300, 800, 420) };
    def.find = { u"CmdFIND"_s, u"查询"_s, QRect(9600, 300, 1050, 600) };
    def.print = { u"Cmdprint"_s, u"查询列印"_s, QRect(10700, 300, 1050, 600) };
    def.exit = { u"CmdEXIT"_s, u"退出"_s, QRect(10700, 1050, 1050, 600) };

    def.groupingQuestion = u"是否按订舱公司汇总？否则，按船务公司汇总。"_s;
    // Each layout's rows in the order of its groups, so that a contract forms one group.
    def.yesLayout = { u"CY_Dcd_Cxtj_Rpt"_s, { u"tygs"_s, u"htbh"_s, u"djrq"_s, u"dcdh"_s } };
    def.noLayout = { u"Cy_DCd_CXTJ_RptB"_s, { u"cygs"_s, u"htbh"_s, u"djrq"_s, u"dcdh"_s } };
    def.statisticsFromConditions = true;
    def.printAfterFind = true;
    return def;
}

YY_DcD_CxTj::YY_DcD_CxTj(QWidget *parent)
    : QueryForm(definition(), parent)
{
    buildHeader();

    m_lines = new Recordset(this);
    m_lines->setDatabase(list()->database());
    m_lineGrid = new LineGrid(this);
    m_lineGrid->setObjectName(u"TDBGrid1"_s);
    m_lineGrid->setGeometry(pixels(QRect(2625, 3850, 9195, 2280)));
    m_lineGrid->setRecordset(m_lines);
    m_lineGrid->setColumns(lineColumns());
    // Read only: no new line, no change, no deletion.
    m_lineGrid->setEditable(false);
    m_lineGrid->setFooterText(Madol, u"总计"_s);

    auto *print = new QPushButton(u"打印"_s, control(u"Frame2"_s));
    print->setObjectName(u"CmdPRINT2"_s);
    print->setGeometry(pixels(QRect(9600, 1050, 1050, 600)));
    print->setAutoDefault(false);
    connect(print, &QPushButton::clicked, this, &YY_DcD_CxTj::printNote);
}

// The current note in the APL booking order whatever its carrier; without a current note the
// layout opens without data.
void YY_DcD_CxTj::printNote()
{
    const QString number = list()->hasCurrent() ? Sql::text(list()->value(u"dcdh"_s)) : QString();
    Booking::printBookingNote(u"CY_Dcd_dj_Rpt"_s, number, this, list()->database());
}

void YY_DcD_CxTj::buildHeader()
{
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(u"SSTab1"_s);
    m_tabs->setGeometry(pixels(QRect(2625, 0, 9195, 3800)));
    QList<BookingHeaderField> basic;
    QList<BookingHeaderField> extra;
    queryFields(&basic, &extra);
    int label = 0;
    const auto addPage = [this, &label](const QString &name, const QString &caption,
                             const QList<BookingHeaderField> &fields, bool basicPage) {
        auto *page = new QWidget;
        page->setObjectName(name);
        m_tabs->addTab(page, caption);
        for (const BookingHeaderField &field : fields) {
            auto *text = new QLabel(field.caption, page);
            text->setObjectName(u"Label1(%1)"_s.arg(label++));
            text->adjustSize();
            text->move(pixels(QRect(field.left, bookingRowTop(field.row) + 60, 0, 0)).topLeft());
            const int width = basicPage ? (field.rows > 1 ? s_basicWideWidth : s_basicWidth) : s_extraWidth;
            const QRect rect(field.left + (basicPage ? s_basicLabel : s_extraLabel), bookingRowTop(field.row),
                width, 340 + (field.rows - 1) * 400);
            QWidget *box = nullptr;
            if (field.name.startsWith(u"Combo1")) {
                auto *combo = new QComboBox(page);
                combo->setEditable(true);
                combo->addItems(field.items);
                // Locked as the record windows lock a list box.
                combo->setEnabled(false);
                box = combo;
            } else if (field.rows > 1 || field.name == u"Text(9)") {
                auto *edit = new QPlainTextEdit(page);
                edit->setReadOnly(true);
                edit->setTabChangesFocus(true);
                box = edit;
            } else {
                auto *edit = new QLineEdit(page);
                edit->setReadOnly(true);
                box = edit;
            }
            box->setObjectName(field.name);
            box->setGeometry(pixels(rect));
            box->installEventFilter(this);
            Box entry { box, field.column };
            if (field.name.startsWith(u"Text(")) {
                entry.textIndex = field.name.mid(5).chopped(1).toInt();
                m_texts.insert(entry.textIndex, box);
            }
            m_boxes.append(entry);
        }
    };
    addPage(u"Frame1"_s, u"基本资料"_s, basic, true);
    addPage(u"Frame3"_s, u"附加资料"_s, extra, false);
    // Under the charges box.
    const BookingHeaderField &charges = *std::find_if(
        extra.cbegin(), extra.cend(), [](const BookingHeaderField &f) { return f.column == u"fyzj"; });
    auto *currency = new QLabel(u"基准币/元"_s, m_tabs->widget(1));
    currency->setObjectName(u"Label2"_s);
    currency->adjustSize();
    currency->move(pixels(QRect(charges.left + s_extraLabel, bookingRowTop(charges.row + 1) + 60, 0, 0)).topLeft());
}

void YY_DcD_CxTj::loaded()
{
    // The window stands on the newest note.
    if (list()->recordCount() > 0)
        list()->moveLast();
    showCurrentNote();
}

void YY_DcD_CxTj::currentRowChanged()
{
    showCurrentNote();
}

// The current note's header in the boxes and its lines in the grid; empty boxes and no lines
// without a current note.
void YY_DcD_CxTj::showCurrentNote()
{
    Recordset *rs = list();
    const bool current = rs->hasCurrent();
    for (const Box &box : std::as_const(m_boxes)) {
        const QVariant value = current ? rs->value(box.column) : QVariant();
        QString text;
        if (box.column == u"djrq")
            text = FieldFormat::date(s_dateFormat).display(value);
        else if (box.column == u"fyzj")
            text = FieldFormat::generalNumber().display(value);
        else
            text = Sql::text(value);
        if (auto *edit = qobject_cast<QLineEdit *>(box.widget)) {
            edit->setText(text);
            edit->setCursorPosition(0);
        } else if (auto *plain = qobject_cast<QPlainTextEdit *>(box.widget)) {
            plain->setPlainText(text);
        } else if (auto *combo = qobject_cast<QComboBox *>(box.widget)) {
            combo->setEditText(text);
        }
    }
    const QString number = current ? Sql::text(rs->value(u"dcdh"_s)) : QString();
    m_lines->setSource(u"select * from cy_dcd_djb_b where dcdh = ? order by row_id"_s, { number });
    if (!m_lines->open())
        Prompt::message(m_lines->lastError(), 0, Prompt::applicationTitle());
}

// Enter moves on to the next box in the order of the Tab key, Down and Up to the next and the
// previous box of the array Text (round at either end), as in the record windows.
bool YY_DcD_CxTj::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QueryForm::eventFilter(watched, event);
    const auto found = std::find_if(
        m_boxes.cbegin(), m_boxes.cend(), [watched](const Box &box) { return box.widget == watched; });
    if (found == m_boxes.cend())
        return QueryForm::eventFilter(watched, event);
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const qsizetype at = found - m_boxes.cbegin();
        for (qsizetype i = 1; i < m_boxes.size(); ++i) {
            QWidget *next = m_boxes.at((at + i) % m_boxes.size()).widget;
            if (next->isEnabled()) {
                focusBox(next);
                break;
            }
        }
        return true;
    }
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (found->textIndex < 0)
            return QueryForm::eventFilter(watched, event);
        if (QWidget *next = neighbourText(found->textIndex,
                static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down ? 1 : -1))
            focusBox(next);
        return true;
    default:
        return QueryForm::eventFilter(watched, event);
    }
}

QWidget *YY_DcD_CxTj::neighbourText(int index, int step) const
{
    const int count = int(std::ranges::max(m_texts.keys())) + 1;
    for (int i = 1; i <= count; ++i) {
        if (QWidget *box = m_texts.value(((index + step * i) % count + count) % count))
            return box;
    }
    return nullptr;
}

// Brings the box's tab page forward and gives it the focus.
void YY_DcD_CxTj::focusBox(QWidget *widget)
{
    for (int page = 0; page < m_tabs->count(); ++page) {
        if (m_tabs->widget(page)->isAncestorOf(widget))
            m_tabs->setCurrentIndex(page);
    }
    widget->setFocus(Qt::TabFocusReason);
}
