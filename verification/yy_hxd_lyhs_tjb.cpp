/*
 * Builds the query window over returned forms (cy_hxd_gsly) and issued ranges (cy_hxd_gshs) from a
 * QueryForm Definition, then adds a list-print button and a year/month group for the periodic
 * report. listPrint and periodicPrint turn the controls as they stand into a Print: layout, SQL
 * statement with positional values, fixed labels and a count read; show passes it to ShowReport.
 * listPrint reuses the base form's where clause on the returned tab but builds its own
 * period-and-company conditions for issued ranges. addCount reuses the statement's from and where
 * so the printed count matches the rows.
 */
#include "verification/yy_hxd_lyhs_tjb.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/db/sqldialect.h"
#include "platform/report/ui/showreport.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"

#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// currentTab() index of the first tab; the issued-ranges tab comes from def.tabs.
constexpr int ReturnedTab = 0;

// The returned forms' group 1 breaks on company and currency together: a layout group breaks on
// one column, so the statement adds it.
const QString s_returnedSelect
    = u"select *, coalesce(gsmc, '') || '|' || coalesce(bizh, '') as gsbz from cy_hxd_gsly"_s;

// Converts a twips rectangle to pixels with Twips::toPixels.
QRect pixels(const QRect &twips)
{
    return Twips::toPixels(twips.x(), twips.y(), twips.width(), twips.height());
}

// A year or month box: empty (blanks only), a whole number within [low, high], or refused.
// Full-width digits, as a Chinese input method types them, count as digits.
struct Number
{
    bool ok = true;
    int value = 0; // 0: empty
    QString text; // as typed, trimmed
};

// Examples: " 2026" with 4 digits and 1000..9999 gives text "2026", value 2026, ok; blanks give ok
// with value 0; "13" as a month and "02026" as a year are refused; a sign such as "+5" fails the
// digits-only match.
Number wholeNumber(const QString &typed, int digits, int low, int high)
{
    Number number;
    number.text = typed.trimmed();
    if (number.text.isEmpty())
        return number;
    static const QRegularExpression digitsOnly(u"^[0-9]+$"_s);
    // NFKC maps full-width digits to ASCII, so "２０２６" parses as 2026.
    const QString plain = number.text.normalized(QString::NormalizationForm_KC);
    bool converted = false;
    number.value = plain.toInt(&converted);
    number.ok = converted && digitsOnly.match(plain).hasMatch() && plain.size() <= digits && number.value >= low
        && number.value <= high;
    return number;
}

} // namespace

QueryForm::Definition YY_HxD_LyHs_TJB::definition()
{
    Definition def;
    def.caption = u"核销领用及回收情况查询统计"_s;
    def.designSize = QSize(15240, 8700);

    def.tabControl = u"SSTab1"_s;
    def.tabControlTwips = QRect(0, 0, 15240, 5700);
    def.firstTabCaption = u"核销单回收情况"_s;
    def.gridTwips = QRect(60, 60, 15000, 5100);

    def.table = u"cy_hxd_gsly"_s;
    // Rows with an empty contract number are never loaded or found.
    def.condition = u"htbh <> ''"_s;
    def.loadOrder = u"hxdh, djrq"_s;
    def.findOrder = u"htbh, hxdh"_s;
    def.grid = u"TDBGrid2"_s;
    def.columns = {
        { u"hxdh"_s, u"核销单号"_s, 1200 },
        { u"djrq"_s, u"回收日期"_s, 1250 },
        { u"fpbh"_s, u"发票编号"_s, 1200 },
        { u"htbh"_s, u"外销合同"_s, 1300 },
        { u"bgdh"_s, u"报关单号"_s, 1300 },
        { u"hxje"_s, u"核销金额"_s, 1200, true, u"#,##0.00"_s },
        { u"bizh"_s, u"币种"_s, 600 },
        { u"cpmc"_s, u"商品名称"_s, 1600 },
        { u"jianshu"_s, u"箱件数"_s, 800, true },
        { u"b_zdw"_s, u"包装单位"_s, 800 },
        { u"gsmc"_s, u"公司名称"_s, 1900 },
        { u"ldy"_s, u"核销员"_s, 900 },
    };
    // Find writes the caption and the count, also for an empty result; the window loads without.
    auto footers = [](const QString &caption) {
        // Each tab gets the same two footers with its own caption.
        return QList<Total> {
            { .column = 0, .kind = Total::Kind::Text, .prefix = caption, .onFindOnly = true, .whenEmpty = true },
            { .column = 1, .prefix = u" "_s, .suffix = u"份"_s, .onFindOnly = true, .whenEmpty = true },
        };
    };
    def.totals = footers(u"回收总计:"_s);

    Tab issued;
    issued.caption = u"核销单领用情况"_s;
    issued.table = u"cy_hxd_gshs"_s;
    issued.condition = u"htbh <> ''"_s;
    issued.loadOrder = u"hxdh_st, hxdh_en, djrq"_s;
    issued.findOrder = u"htbh, hxdh_st, hxdh_en"_s;
    issued.grid = u"TDBGrid3"_s;
    issued.columns = {
        { u"hxdh_st"_s, u"起始单号"_s, 1500 },
        { u"hxdh_en"_s, u"终止单号"_s, 1500 },
        { u"ly_fenshu"_s, u"领用份数"_s, 1000, true },
        { u"djrq"_s, u"领用日期"_s, 1200 },
        { u"htbh"_s, u"合同号码"_s, 1500 },
        { u"gsmc"_s, u"公司名称"_s, 2400 },
        { u"hxy"_s, u"领单员"_s, 1000 },
    };
    issued.totals = footers(u"领用总计:"_s);
    issued.skippedFilters = { u"Combo6"_s }; // ranges carry no single form number
    def.tabs = { issued };

    def.frame = u"Frame1"_s;
    def.frameCaption = u"查询条件"_s;
    def.frameTwips = QRect(0, 5750, 15240, 2850);
    Period &period = def.period;
    period.field = u"djrq"_s;
    period.fromCaption = u"统计日期：自"_s;
    period.toCaption = u"至"_s;
    period.fromLabelTwips = QRect(5500, 1500, 1200, 300);
    period.fromTwips = QRect(6700, 1430, 1600, 360);
    period.toLabelTwips = QRect(8400, 1500, 300, 300);
    period.toTwips = QRect(8700, 1430, 1600, 360);
    // The lists offer the tax-refund register's values.
    const QString list = u"select distinct %1 from yy_sstjb_rpt where %1 is not null order by %1"_s;
    // Each list reads distinct non-null values from yy_sstjb_rpt, with %1 replaced by the column;
    // Combo2 filters bgdh but lists bgdbh. Combo1 matches part of the name, the others the exact
    // typed value.
    def.filters = {
        { u"Combo1"_s, u"签约公司名称："_s, QRect(200, 400, 1300, 300), QRect(1500, 330, 3800, 360), u"gsmc"_s,
            list.arg(u"gsmc"_s), Match::Contains, {}, false },
        { u"Combo4"_s, u"外销合同号："_s, QRect(5500, 400, 1200, 300), QRect(6700, 330, 3600, 360), u"htbh"_s,
            list.arg(u"htbh"_s), Match::EqualsAsTyped },
        { u"Combo2"_s, u"报关单号："_s, QRect(200, 950, 1300, 300), QRect(1500, 880, 3800, 360), u"bgdh"_s,
            list.arg(u"bgdbh"_s), Match::EqualsAsTyped },
        { u"Combo3"_s, u"销售发票："_s, QRect(5500, 950, 1200, 300), QRect(6700, 880, 3600, 360), u"fpbh"_s,
            list.arg(u"fpbh"_s), Match::EqualsAsTyped },
        { u"Combo6"_s, u"核销单编号："_s, QRect(200, 1500, 1300, 300), QRect(1500, 1430, 3800, 360), u"hxdh"_s,
            list.arg(u"hxdh"_s), Match::EqualsAsTyped },
    };
    def.find = { u"CmdFIND"_s, u"查询"_s, QRect(10700, 330, 1300, 600) };
    def.clear = { u"Command1"_s, u"清空"_s, QRect(10700, 1100, 1300, 600) };
    def.exit = { u"CmdEXIT"_s, u"退出"_s, QRect(13600, 1100, 1300, 600) };
    return def;
}

YY_HxD_LyHs_TJB::YY_HxD_LyHs_TJB(QWidget *parent)
    : QueryForm(definition(), parent)
{
    // Frame1 is the query frame the base form created from def.frame.
    QWidget *frame = control(u"Frame1"_s);
    // Shared by both print buttons: twips geometry, no auto-default, click wired to the given
    // member.
    auto addButton = [&](QWidget *parent, const QString &name, const QString &caption, const QRect &twips,
                         void (YY_HxD_LyHs_TJB::*run)()) {
        auto *button = new QPushButton(caption, parent);
        button->setObjectName(name);
        button->setGeometry(pixels(twips));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, run);
    };
    addButton(frame, u"Cmdprint"_s, u"查询统计表"_s, QRect(12150, 330, 1300, 600), &YY_HxD_LyHs_TJB::printList);

    // The periodic report's year and month beside its button.
    auto *report = new QGroupBox(frame);
    report->setObjectName(u"Frame2"_s);
    // Group holding the periodic report's year, month and button inside the query frame.
    report->setGeometry(pixels(QRect(200, 1950, 8000, 750)));
    // Example: x = 200 puts the label at 200 twips and the box at 900.
    auto addBox = [&](const QString &name, const QString &caption, int x) {
        auto *label = new QLabel(caption, report);
        label->setGeometry(pixels(QRect(x, 250, 700, 300)));
        auto *box = new QLineEdit(report);
        box->setObjectName(name);
        box->setGeometry(pixels(QRect(x + 700, 190, 1000, 360)));
        return box;
    };
    m_year = addBox(u"Text1"_s, u"年度："_s, 200);
    m_month = addBox(u"Text2"_s, u"月份："_s, 2200);
    addButton(report, u"SB_tjb"_s, u"上报统计表"_s, QRect(4400, 150, 1800, 450), &YY_HxD_LyHs_TJB::printPeriodic);
}

void YY_HxD_LyHs_TJB::loaded()
{
    const QDate today = QDate::currentDate();
    // The leading space is harmless: wholeNumber trims before parsing.
    m_year->setText(u" "_s + QString::number(today.year()));
    m_month->setText(u" "_s + QString::number(today.month()));
}

std::optional<YY_HxD_LyHs_TJB::Print> YY_HxD_LyHs_TJB::listPrint()
{
    const Definition def = definition();
    // A reversed period is refused with the definition's message and nothing is printed.
    if (periodFrom() > periodTo()) {
        Prompt::message(def.period.message, 16, Prompt::defaultTitle());
        return std::nullopt;
    }
    Print print;
    QString from;
    QString where;
    if (currentTab() == ReturnedTab) {
        // The list's conditions as they stand, the rows by company, currency and settlement method.
        print.layout = u"CY_HXD_cxtj_rpt"_s;
        from = u" from cy_hxd_gsly"_s;
        where = whereClause(&print.values);
        print.statement = s_returnedSelect + where + u" order by gsmc, bizh, shfs, htbh, hxdh"_s;
    } else {
        // The ranges issued with a start number, of the period and the company only.
        print.layout = u"CY_hxD_LY_TJB"_s;
        from = u" from cy_hxd_gshs"_s;
        // Only ranges with a start number, limited by the period and Combo1; the other filters do
        // not apply.
        QStringList conditions { u"hxdh_st <> ''"_s };
        addPeriodConditions(&conditions, &print.values);
        addFilterCondition(u"Combo1"_s, &conditions, &print.values);
        where = u" where "_s + conditions.join(u" and "_s);
        print.statement = u"select *"_s + from + where + u" order by gsmc, djrq, hxdh_st"_s;
    }
    // Called last, once print.values holds every value the where clause needs.
    addCount(from + where, &print);
    print.labels.insert(u"L_QsRq"_s, periodFrom().toString(def.period.pattern));
    print.labels.insert(u"L_jZrq"_s, periodTo().toString(def.period.pattern));
    return print;
}

std::optional<YY_HxD_LyHs_TJB::Print> YY_HxD_LyHs_TJB::periodicPrint()
{
    // Quietly nothing on the issued-ranges tab.
    if (currentTab() != ReturnedTab)
        return std::nullopt;
    const Number year = wholeNumber(m_year->text(), 4, 1000, 9999);
    if (!year.ok) {
        Prompt::message(u"年度请填四位数字的年份，如 2026。"_s, 16, Prompt::defaultTitle());
        return std::nullopt;
    }
    const Number month = wholeNumber(m_month->text(), 2, 1, 12);
    if (!month.ok) {
        Prompt::message(u"月份请填 1 到 12 之间的数字。"_s, 16, Prompt::defaultTitle());
        return std::nullopt;
    }
    Print print;
    print.layout = u"CY_hxd_yueFen_Rpt"_s;
    QStringList conditions { u"hxdh <> ''"_s };
    addFilterCondition(u"Combo1"_s, &conditions, &print.values);
    // The year and month as a range of days, so that an index on djrq serves; a month without a
    // year is that month of every year.
    if (year.value > 0) {
        // Example: year 2026, month 3 selects djrq from 2026-03-01 up to, not including,
        // 2026-04-01; year alone spans 2026-01-01 to 2027-01-01.
        const QDate first(year.value, month.value > 0 ? month.value : 1, 1);
        conditions << u"djrq >= ?"_s << u"djrq < ?"_s;
        print.values << first << (month.value > 0 ? first.addMonths(1) : first.addYears(1));
    } else if (month.value > 0) {
        // The dialect supplies the SQL that extracts the month; with neither year nor month there
        // is no date condition.
        conditions << list()->database().dialect().monthOf(u"djrq"_s) + u" = ?"_s;
        print.values << month.value;
    }
    const QString where = u" where "_s + conditions.join(u" and "_s);
    print.statement = s_returnedSelect + where + u" order by gsmc, bizh, myfs, hxdh"_s;
    addCount(u" from cy_hxd_gsly"_s + where, &print);
    // Uses the text as typed, so empty boxes leave the year or month out of the title.
    print.labels.insert(u"L_bT"_s, year.text + u"年度"_s + month.text + u"月份"_s + u"出口情况定期统计报表"_s);
    return print;
}

void YY_HxD_LyHs_TJB::addCount(const QString &fromWhere, Print *print)
{
    // The count reads with the same values as the rows; the formatter puts a space before the
    // number, e.g. 42 becomes " 42".
    print->labelReads.append({ u"L_Fs"_s, u"select count(*)"_s + fromWhere, print->values,
        [](const QVariant &count) { return u" "_s + QString::number(count.toLongLong()); } });
}

void YY_HxD_LyHs_TJB::show(const std::optional<Print> &print)
{
    if (!print)
        return;
    // Reads through the database of the list's recordset, with this window as parent.
    ShowReport({ .layout = print->layout,
        .labels = print->labels,
        .statement = print->statement,
        .parameters = print->values,
        .database = list()->database(),
        .labelReads = print->labelReads,
        .parent = this });
}

void YY_HxD_LyHs_TJB::printList()
{
    show(listPrint());
}

void YY_HxD_LyHs_TJB::printPeriodic()
{
    show(periodicPrint());
}
