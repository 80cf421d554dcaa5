/*
 * A fixed-size query window over the view yy_bzdj_rpt: one recordset shown in a grid, five
 * editable filter boxes and four buttons, all placed from twip rectangles in the constructor. The
 * first show calls load(), which places and pins the window, opens every row and fills the filter
 * lists from distinct stored values. 查询 builds a parameterised statement from the filters that are
 * not blank and reopens the same recordset, so the grid and the print always follow the last
 * query. 清空 only empties the boxes.
 */
#include "masterdata/yy_spzl_cxtjb.h"

#include "frame/workarea.h"
#include "masterdata/commoditylist.h"
#include "masterdata/masterdatalookups.h"
#include "platform/db/recordset.h"
#include "platform/db/recordsetmodel.h"
#include "platform/db/sql.h"
#include "platform/ui/prompt.h"
#include "platform/ui/proportionalresizer.h"
#include "platform/ui/recordsetgrid.h"
#include "platform/ui/screenfonts.h"
#include "platform/ui/twips.h"
#include "platform/ui/windowborder.h"
#include "platform/ui/windowpin.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// The number of filter setups and of Filter values: filter(Filter(i)) relies on entry i matching
// the enum order Code, Name, Category, SupplierCode, SupplierName.
constexpr int s_filterCount = 5;

struct FilterSetup
{
    QString caption;
    QRect twips; // of the box inside the frame
    QString lookUp; // the statement of its list
};

// Built once on first use and then shared; the product lists read the view, the supplier lists
// read yy_gyszl.
const std::array<FilterSetup, s_filterCount> &filterSetups()
{
    static const std::array<FilterSetup, s_filterCount> list { {
        { u"商品编号："_s, QRect(1100, 300, 2200, 360),
            u"select distinct cpbh from yy_bzdj_rpt where cpbh is not null order by cpbh"_s },
        { u"商品名称："_s, QRect(4600, 300, 2800, 360),
            u"select distinct cpmc from yy_bzdj_rpt where cpmc is not null order by cpmc"_s },
        { u"商品类别："_s, QRect(8700, 300, 2600, 360),
            u"select distinct cplb from yy_bzdj_rpt where cplb is not null order by cplb"_s },
        { u"厂家编号："_s, QRect(1100, 800, 2200, 360),
            u"select distinct gfbh from yy_gyszl where gfbh is not null order by gfbh"_s },
        { u"厂家名称："_s, QRect(4600, 800, 2800, 360),
            u"select distinct zwmc from yy_gyszl where zwmc is not null order by zwmc"_s },
    } };
    return list;
}

// NULLs sort first on every database, as blanks would.
const QString s_allRows = u"select * from yy_bzdj_rpt order by cpbh, coalesce(cpmc, '')"_s;

// Converts a whole rectangle given in twips to pixels.
QRect pixels(const QRect &twips)
{
    return Twips::toPixels(twips.x(), twips.y(), twips.width(), twips.height());
}

} // namespace

YY_spZl_CXTjB::YY_spZl_CXTjB(QWidget *parent)
    : QWidget(parent, WindowBorder::fixedSingle().flags(Qt::Window))
    , m_rows(new Recordset(this))
    , m_pin(new WindowPin(this))
{
    setWindowTitle(u"商品资料查询统计表"_s);
    QFont base = font();
    base.setFamily(ScreenFonts::family(u"宋体"_s));
    base.setPointSizeF(10.5);
    setFont(base);
    resize(Twips::toPixels(11910), Twips::toPixels(7155));

    m_grid = new RecordsetGrid(this);
    m_grid->setObjectName(u"TDBGrid1"_s);
    m_grid->setGeometry(pixels(QRect(0, 0, 11850, 4750)));
    // The model is parented to the grid and reads m_rows, so the grid shows whatever the recordset
    // holds after each open().
    auto *model = new RecordsetModel(m_rows, m_grid);
    const QList<RecordsetModel::Column> columns { { u"cpbh"_s, u"商品编号"_s, 1100 },
        { u"cpmc"_s, u"商品名称"_s, 1800 }, { u"gys_lh"_s, u"厂家件号"_s, 900 }, { u"cpgg"_s, u"规格"_s, 1200 },
        { u"yanse"_s, u"颜色"_s, 700 }, { u"bacp"_s, u"H.S.编码"_s, 1100 }, { u"dw"_s, u"单位"_s, 600 },
        { u"gys_bizh"_s, u"币种"_s, 600 }, { u"gys_dj"_s, u"出厂价"_s, 900 }, { u"gysbh"_s, u"厂家编号"_s, 900 },
        { u"gys_mc"_s, u"厂家名称"_s, 1800 } };
    model->setColumns(columns);
    m_grid->setRecordset(m_rows, model);
    QList<int> widths;
    for (const RecordsetModel::Column &column : columns)
        widths.append(column.width);
    // The widths come from the same column list, so they stay in step with the columns.
    m_grid->setColumnWidthsTwips(widths);
    m_grid->horizontalHeader()->setStretchLastSection(true);

    auto *frame = new QGroupBox(u"附属查询条件"_s, this);
    frame->setObjectName(u"Frame1"_s);
    frame->setGeometry(pixels(QRect(60, 4850, 11790, 2200)));
    for (int i = 0; i < s_filterCount; ++i) {
        const FilterSetup &setup = filterSetups().at(std::size_t(i));
        auto *label = new QLabel(setup.caption, frame);
        label->setObjectName(u"Label%1"_s.arg(i + 1));
        // Each label sits 1050 twips left of its box and 60 lower: the box at (1100, 300) puts its
        // label at (50, 360). Only the top-left corner is used, so the size is zero.
        label->move(pixels(QRect(setup.twips.x() - 1050, setup.twips.y() + 60, 0, 0)).topLeft());
        auto *box = new QComboBox(frame);
        box->setObjectName(u"Combo%1"_s.arg(i + 1));
        box->setEditable(true);
        // Typed text is not added to the list; runQuery() reads it from currentText() all the
        // same.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setGeometry(pixels(setup.twips));
    }
    const std::array<std::pair<QString, QString>, 4> buttons { { { u"CmdFIND"_s, u"查询"_s },
        { u"Cmdprint"_s, u"列印查询表"_s }, { u"Command1"_s, u"清空"_s }, { u"CmdEXIT"_s, u"退出"_s } } };
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        auto *button = new QPushButton(buttons.at(i).second, frame);
        button->setObjectName(buttons.at(i).first);
        // Buttons are 1700 twips apart: x = 1100, 2800, 4500 and 6200, all at y = 1400.
        button->setGeometry(pixels(QRect(1100 + int(i) * 1700, 1400, 1500, 500)));
    }
    // The buttons are found by the object names set just above, so those names and these lookups
    // must match.
    connect(findChild<QPushButton *>(u"CmdFIND"_s), &QPushButton::clicked, this, &YY_spZl_CXTjB::runQuery);
    connect(findChild<QPushButton *>(u"Cmdprint"_s), &QPushButton::clicked, this, &YY_spZl_CXTjB::print);
    connect(findChild<QPushButton *>(u"Command1"_s), &QPushButton::clicked, this, &YY_spZl_CXTjB::clearFilters);
    connect(findChild<QPushButton *>(u"CmdEXIT"_s), &QPushButton::clicked, this, &QWidget::close);

    // Captured once every child exists; load() applies it after the window has its final fixed
    // size.
    m_resizer = new ProportionalResizer(this, true);
    m_resizer->capture();
}

YY_spZl_CXTjB::~YY_spZl_CXTjB()
{
    // The list goes first, while the recordset it shows still exists.
    delete m_grid;
}

QComboBox *YY_spZl_CXTjB::filter(Filter which) const
{
    // The boxes are named Combo1 to Combo5, one above the enum value.
    return findChild<QComboBox *>(u"Combo%1"_s.arg(int(which) + 1));
}

void YY_spZl_CXTjB::setVisible(bool visible)
{
    // Runs only on the first show, and before the base class shows the window, so it opens with
    // its rows already listed.
    if (visible && !m_loaded)
        load();
    QWidget::setVisible(visible);
}

bool YY_spZl_CXTjB::load()
{
    m_loaded = true;
    const QRect twips = WorkArea::current().fullWidthWindowRect(300);
    const QRect placed = pixels(twips);
    // A fixed size stops the operator from resizing; the resizer then scales the children to that
    // size.
    setFixedSize(placed.size());
    m_resizer->apply();
    move(placed.topLeft());
    // The operator may not move the window from there.
    m_pin->pin();
    // A failed open does not stop the filter lists from being filled; only the result is returned.
    const bool ok = open(s_allRows, {});
    loadFilterLists();
    return ok;
}

bool YY_spZl_CXTjB::open(const QString &statement, const QVariantList &values)
{
    m_rows->setSource(statement, values);
    if (m_rows->open())
        return true;
    // On failure the error is shown and false returned; the recordset keeps the new source.
    Prompt::message(m_rows->lastError(), 0, Prompt::applicationTitle());
    return false;
}

void YY_spZl_CXTjB::loadFilterLists()
{
    QString error;
    for (int i = 0; i < s_filterCount; ++i) {
        // Each list has its own error; only the first error is kept and shown, once, after all
        // five.
        QString failure;
        const QStringList values
            = Sql::column(m_rows->database(), filterSetups().at(std::size_t(i)).lookUp, {}, &failure);
        // An empty result leaves the box as it was instead of emptying it.
        if (!values.isEmpty())
            MasterdataLookups::refill(filter(Filter(i)), values);
        if (error.isEmpty())
            error = failure;
    }
    // A list that cannot be read stays as it was; the operator may still type the value.
    if (!error.isEmpty())
        Prompt::message(error, 0, Prompt::applicationTitle());
}

void YY_spZl_CXTjB::runQuery()
{
    const SqlDialect &dialect = m_rows->database().dialect();
    // cpbh <> '' leaves out blank codes, and NULL codes as well, since a comparison with NULL is
    // never true.
    QString statement = u"select * from yy_bzdj_rpt where cpbh <> ''"_s;
    QVariantList values;
    // In the order code, name, supplier code, supplier name, category.
    for (const Filter which : { Code, Name, SupplierCode, SupplierName, Category }) {
        const QString text = filter(which)->currentText().trimmed();
        if (text.isEmpty())
            continue;
        switch (which) {
        case Code:
        case Name:
        case SupplierName: {
            const QString column = which == Code ? u"cpbh"_s : which == Name ? u"cpmc"_s : u"gys_mc"_s;
            // The contains condition for the column and the pattern from containsPattern() go
            // together: one placeholder, one value.
            statement += u" and "_s + dialect.containsCondition(column);
            values.append(SqlDialect::containsPattern(text));
            break;
        }
        case Category:
            statement += u" and cplb = ?"_s;
            values.append(text);
            break;
        case SupplierCode:
            statement += u" and gysbh = ?"_s;
            values.append(text);
            break;
        }
    }
    // coalesce lets a NULL category, name or supplier name sort together with blanks.
    statement += u" order by coalesce(cplb, ''), cpbh, coalesce(cpmc, ''), coalesce(gys_mc, '')"_s;
    // The result is not needed: open() has already shown any failure.
    open(statement, values);
}

void YY_spZl_CXTjB::clearFilters()
{
    for (int i = 0; i < s_filterCount; ++i)
        filter(Filter(i))->setEditText(QString());
}

void YY_spZl_CXTjB::print()
{
    // Prints the rows m_rows holds now, that is, those of the last query.
    CommodityList::showRows(m_rows, this);
}
