/*
 * Lists export document sheets for a period, shows the selected one, and prints either a
 * statistics report over the period or one document for the sheet on screen. QueryForm builds the
 * list, period and buttons from definition(), and this class adds the sheet header view and the
 * filter boxes. Four boxes narrow the list: company, customer, contract and invoice number. Typing
 * in the contract or invoice box lists matching sheets after a short pause, and picking from it
 * lists exact matches at once. Statistics rows are read from yy_mxb_rpt in the background, with
 * contract and group subtotals appended to each row. Printing a document goes through
 * PrintContext, whose methods read the header view and the list.
 */
#include "docsheet/yy_mxd_cxtj.h"

#include "docprint/sheetdocument.h"
#include "docsheet/sheetheaderform.h"
#include "platform/db/backgroundread.h"
#include "platform/db/money.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/db/sqldialect.h"
#include "platform/report/ui/showreport.h"
#include "platform/ui/fieldformat.h"
#include "platform/ui/progressbox.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"
#include "forms/presetlist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// Every geometry in this file is given in twips; this converts a whole rectangle through
// Twips::toPixels.
QRect pixels(const QRect &twips)
{
    return Twips::toPixels(twips.x(), twips.y(), twips.width(), twips.height());
}

// Also formats the two period captions that printPeriodStatistics passes to the report.
const QString s_periodPattern = u"yyyy-MM-dd"_s;
// printPeriodStatistics uses the first layout for statistics grouped by company and the second for
// statistics grouped by customer.
const QString s_byCompanyLayout = u"YY_Mxb_CxTj_RpT"_s;
const QString s_byCustomerLayout = u"YY_Mxb_CxTj_RptB"_s;

// Entries of Com_Print; the chosen text goes unchanged to PrintSheetDocument as the document to
// print.
QStringList printChoices()
{
    return { u"明细单"_s, u"发票"_s, u"装箱单"_s, u"报关单"_s, u"产地证"_s, u"FormA"_s, u"装船通知"_s,
        u"寄单证明"_s, u"汇票"_s, u"产地证申请书"_s, u"FormA申请书"_s, u"报检单"_s, u"报关委托书"_s,
        u"英文发票"_s, u"英文装箱单"_s, u"英文汇票"_s };
}

// The columns the statistics print, in the order of the statement.
const QStringList s_statisticsColumns { u"fpbh"_s, u"djrq"_s, u"gsmc"_s, u"khmc"_s, u"htbh"_s, u"cpmc"_s,
    u"gg"_s, u"sl"_s, u"dw"_s, u"bizh"_s, u"je"_s, u"bzje"_s };

// Sums of one group by unit and currency, in the order they first occur.
class GroupSums
{
public:
    // A linear scan merges the figures into the sum with the same unit and currency, or else
    // appends a new sum, so the order of first occurrence is kept. Example: (PCS, USD, 10, 100),
    // (PCS, USD, 5, 50) and (KG, USD, 2, 30) leave PCS/USD 15/150 and KG/USD 2/30.
    void add(const QVariant &unit, const QVariant &currency, double quantity, double amount)
    {
        // A NULL unit or currency counts as an empty one.
        auto same = [](const QVariant &a, const QVariant &b) { return a == b || Sql::text(a) == Sql::text(b); };
        for (Sum &sum : m_sums) {
            if (same(sum.unit, unit) && same(sum.currency, currency)) {
                sum.quantity += quantity;
                sum.amount += amount;
                return;
            }
        }
        m_sums.append({ unit, currency, quantity, amount });
    }
    // quantity, unit, currency, amount: the figures themselves for one unit and currency, else
    // one text line per unit and currency.
    QVariantList figures() const
    {
        // A single sum keeps its raw value types for the report to format. With several sums each
        // column becomes newline-joined text, so the lines of all four columns match up. The
        // example above gives "15\n2", "PCS\nKG", "USD\nUSD" and "150.00\n30.00". With no sums
        // this returns four empty strings.
        if (m_sums.size() == 1) {
            const Sum &s = m_sums.first();
            return { s.quantity, s.unit, s.currency, Money::roundToCents(s.amount) };
        }
        QStringList quantities;
        QStringList units;
        QStringList currencies;
        QStringList amounts;
        for (const Sum &s : m_sums) {
            // The C locale with 15 significant digits prints 15 as "15" and 2.5 as "2.5", always
            // with a dot, whatever the user's locale.
            quantities << QLocale::c().toString(s.quantity, 'g', 15);
            units << Sql::text(s.unit);
            currencies << Sql::text(s.currency);
            amounts << QLocale::c().toString(Money::roundToCents(s.amount), 'f', 2);
        }
        return { quantities.join(u'\n'), units.join(u'\n'), currencies.join(u'\n'), amounts.join(u'\n') };
    }

private:
    // Unit and currency stay as read, so a single-sum result passes them through unchanged.
    struct Sum
    {
        QVariant unit;
        QVariant currency;
        double quantity;
        double amount;
    };
    QList<Sum> m_sums;
};

// Marks the group and contract boundaries in readStatistics. NULL equals only NULL here, unlike
// the comparison in GroupSums, so a NULL customer and an empty one fall into separate groups.
// Otherwise values match when they are equal or when their text is equal.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a == b || Sql::text(a) == Sql::text(b);
}

} // namespace

// The layout and query setup handed to QueryForm, with sizes in twips. The condition leaves out
// sheets without an invoice number.
QueryForm::Definition YY_mxd_CxTj::definition()
{
    Definition def;
    def.caption = u"明细单查询统计"_s;
    def.designSize = QSize(11820, 8200);
    def.border = WindowBorder::fixedSingle();
    def.table = u"yy_mxb_h"_s;
    def.condition = u"fpbh <> ''"_s;
    def.loadOrder = u"fpbh, djrq"_s;
    def.findOrder = u"gsmc, fpbh"_s;

    def.grid = u"TDBGrid3"_s;
    def.gridTwips = QRect(0, 0, 2565, 6200);
    def.columns = { { u"FPBH"_s, u"发票号码"_s, 1300 }, { u"djrq"_s, u"登记日期"_s, 1100 } };

    def.frame = u"Frame1"_s;
    def.frameTwips = QRect(3860, 6250, 7960, 1900);
    Period &period = def.period;
    period.field = u"djrq"_s;
    period.fromCaption = u"开票日期："_s;
    period.toCaption = u"至"_s;
    period.fromLabelTwips = QRect(120, 400, 1000, 300);
    period.fromTwips = QRect(1100, 330, 1600, 360);
    period.toLabelTwips = QRect(2800, 400, 300, 300);
    period.toTwips = QRect(3100, 330, 1600, 360);
    period.daysBack = 30;
    period.pattern = s_periodPattern;
    def.clear = { u"Command1"_s, u"清空"_s, QRect(120, 1420, 900, 400) };
    def.find = { u"CmdFIND"_s, u"查询"_s, QRect(1100, 1420, 900, 400) };
    def.exit = { u"CmdEXIT"_s, u"退出"_s, QRect(4300, 1420, 900, 400) };
    return def;
}

YY_mxd_CxTj::YY_mxd_CxTj(QWidget *parent)
    : QueryForm(definition(), parent)
{
    // Shows the sheet at the list's current row (see currentRowChanged) and serves the
    // PrintContext methods below.
    m_header = new SheetHeaderView(u"镜面单价"_s, { u"Check1"_s, u"Check2"_s, u"Check3"_s }, this);
    m_header->setObjectName(u"SheetHeader"_s);
    m_header->setGeometry(pixels(QRect(2625, 0, 9195, 6200)));

    // Frame1 is the frame QueryForm created from def.frame. The company, customer and print boxes
    // and the two print buttons go in it, while the two number boxes get their own group box.
    QWidget *frame = control(u"Frame1"_s);
    auto *numbers = new QGroupBox(this);
    numbers->setObjectName(u"Frame3"_s);
    numbers->setGeometry(pixels(QRect(0, 6250, 3800, 1900)));
    auto addLabel = [](QWidget *in, const QString &text, const QRect &twips) {
        auto *label = new QLabel(text, in);
        label->setGeometry(pixels(twips));
    };
    auto addCombo = [](QWidget *in, const QString &name, const QRect &twips) {
        auto *combo = new QComboBox(in);
        combo->setObjectName(name);
        // Editable with NoInsert, so typed text searches without being added as an entry.
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setGeometry(pixels(twips));
        return combo;
    };
    addLabel(numbers, u"合同编号："_s, QRect(120, 400, 1000, 300));
    QComboBox *contracts = addCombo(numbers, u"Combo4"_s, QRect(1100, 330, 2500, 360));
    addLabel(numbers, u"发票编号："_s, QRect(120, 1100, 1000, 300));
    QComboBox *invoices = addCombo(numbers, u"Combo5"_s, QRect(1100, 1030, 2500, 360));
    addLabel(frame, u"签约公司："_s, QRect(120, 1000, 1000, 300));
    addCombo(frame, u"Combo2"_s, QRect(1100, 930, 2000, 360));
    addLabel(frame, u"国外客户："_s, QRect(3200, 1000, 1000, 300));
    addCombo(frame, u"Combo3"_s, QRect(4200, 930, 2000, 360));
    addLabel(frame, u"打印选项："_s, QRect(4900, 400, 1000, 300));
    QComboBox *print = addCombo(frame, u"Com_Print"_s, QRect(5900, 330, 1900, 360));
    print->addItems(printChoices());
    // No document is preselected; printDocument then passes the empty text on.
    print->setCurrentIndex(-1);
    auto addButton = [frame](const QString &name, const QString &caption, const QRect &twips) {
        auto *button = new QPushButton(caption, frame);
        button->setObjectName(name);
        // Keeps Enter pressed in a box from triggering a print.
        button->setAutoDefault(false);
        button->setGeometry(pixels(twips));
        return button;
    };
    QPushButton *statistics = addButton(u"Cmdprint"_s, u"查询列印"_s, QRect(2100, 1420, 1000, 400));
    connect(statistics, &QPushButton::clicked, this, [this] { printPeriodStatistics(); });
    QPushButton *document = addButton(u"CmdPRINT2"_s, u"打印"_s, QRect(3200, 1420, 1000, 400));
    connect(document, &QPushButton::clicked, this, [this] { printDocument(); });

    // 查询 makes 查询列印 usable, also when it refuses the period.
    if (auto *find = qobject_cast<QAbstractButton *>(control(u"CmdFIND"_s)))
        connect(find, &QAbstractButton::clicked, statistics, [statistics] { statistics->setEnabled(true); });
    // Empties the four filter boxes. For the two number boxes, the emptied text also stops any
    // pending typed search through their edit handler.
    if (auto *clear = qobject_cast<QAbstractButton *>(control(u"Command1"_s)))
        connect(clear, &QAbstractButton::clicked, this, [this] {
            for (const QString &name : { u"Combo3"_s, u"Combo2"_s, u"Combo4"_s, u"Combo5"_s })
                box(name)->setEditText(QString());
        });

    // Typing lists the sheets once the operator pauses; a pick lists them at once.
    m_typing = new QTimer(this);
    // A single-shot 250 ms timer, restarted on every keystroke, so searchTyped runs only after a
    // pause in typing.
    m_typing->setSingleShot(true);
    m_typing->setInterval(250);
    connect(m_typing, &QTimer::timeout, this, [this] { searchTyped(); });
    // Both number boxes are wired alike; `contract` tells the handlers which column to search.
    for (QComboBox *combo : { contracts, invoices }) {
        const bool contract = combo == contracts;
        // Blank text cancels the pending search and leaves the list as it is. Otherwise the box is
        // remembered for searchTyped.
        connect(combo, &QComboBox::editTextChanged, this, [this, contract](const QString &text) {
            m_typing->stop();
            if (text.trimmed().isEmpty())
                return;
            m_typedContract = contract;
            m_typing->start();
        });
        // A pick searches for the exact number at once and cancels any pending typed search.
        connect(combo, &QComboBox::activated, this, [this, combo, contract](int index) {
            m_typing->stop();
            listByNumber(contract, combo->itemText(index), true);
        });
    }
}

SheetHeaderView *YY_mxd_CxTj::header() const
{
    return m_header;
}

// Names are the object names set in the constructor.
QComboBox *YY_mxd_CxTj::box(const QString &name) const
{
    return findChild<QComboBox *>(name);
}

// Runs after each load. Cmdprint stays disabled until 查询 is clicked, the print choice is cleared,
// and the four filter lists are refreshed.
void YY_mxd_CxTj::loaded()
{
    if (auto *button = findChild<QPushButton *>(u"Cmdprint"_s))
        button->setEnabled(false);
    box(u"Com_Print"_s)->setEditText(QString());
    m_typing->stop();
    const QList<QPair<QString, QString>> lists { { u"Combo2"_s, u"gsmc"_s }, { u"Combo3"_s, u"khmc"_s },
        { u"Combo4"_s, u"htbh"_s }, { u"Combo5"_s, u"fpbh"_s } };
    // Read apart from the window, on one connection, each list filled as it comes; one message
    // for what failed.
    auto failed = std::make_shared<bool>(false);
    QList<BackgroundRead::Read> reads;
    for (const auto &[name, column] : lists) {
        // The QPointer turns null if the box is destroyed before its read arrives.
        QPointer<QComboBox> target = box(name);
        const auto fill = [target, failed](const QStringList &names, const QString &error) {
            if (error.isEmpty()) {
                PresetList::replace(target, names);
                return;
            }
            if (!*failed)
                Prompt::message(error, 0, Prompt::applicationTitle());
            *failed = true;
        };
        // Distinct non-null values in sorted order; all three %1 become the same column name from
        // the fixed list above.
        const QString statement = u"select distinct %1 from yy_mxb_h where %1 is not null order by %1"_s.arg(column);
        reads.append(BackgroundRead::Read { statement, {}, target.data(), fill });
    }
    BackgroundRead::columns(list()->database(), reads);
}

// Each move in the list shows that sheet in the header view. A failure is reported, and the list
// stays where it is.
void YY_mxd_CxTj::currentRowChanged()
{
    QString error;
    if (!m_header->showSheet(list(), &error))
        Prompt::message(error, 0, Prompt::applicationTitle());
}

// Find uses the same box filters as the statistics and ignores the order.
void YY_mxd_CxTj::addFindConditions(QStringList *conditions, QVariantList *values, QString *order) const
{
    Q_UNUSED(order);
    filterConditions(conditions, values);
}

// Appends one "column = ?" per non-blank box, with its value pushed in the same order so the
// placeholders bind by position. Example: company "ABC ", blank customer and contract " HT1 " give
// gsmc = ? and htbh = ?, bound to "ABC " and "HT1".
void YY_mxd_CxTj::filterConditions(QStringList *conditions, QVariantList *values) const
{
    // The company and the customer are compared as typed, blanks included; the contract trimmed.
    const QList<std::tuple<QString, QString, bool>> filters { { u"Combo2"_s, u"gsmc"_s, false },
        { u"Combo3"_s, u"khmc"_s, false }, { u"Combo4"_s, u"htbh"_s, true } };
    for (const auto &[name, column, trimmed] : filters) {
        const QString text = box(name)->currentText();
        if (text.trimmed().isEmpty())
            continue;
        *conditions << column + u" = ?"_s;
        *values << (trimmed ? text.trimmed() : text);
    }
}

// Runs a waiting typed search at once; does nothing when none is waiting.
void YY_mxd_CxTj::runPendingSearch()
{
    if (!m_typing->isActive())
        return;
    m_typing->stop();
    searchTyped();
}

void YY_mxd_CxTj::searchTyped()
{
    // Searches the box the last edit was made in, using its current text.
    listByNumber(m_typedContract, box(m_typedContract ? u"Combo4"_s : u"Combo5"_s)->currentText(), false);
}

// Replaces the list's whole source, so the period and the company and customer boxes do not apply
// to this list. A pick clears the other number box and matches the exact number. Typing matches
// numbers containing the text, through the dialect's pattern, so typing "123" in the invoice box
// lists every fpbh containing 123.
void YY_mxd_CxTj::listByNumber(bool contract, const QString &text, bool picked)
{
    if (picked)
        box(contract ? u"Combo5"_s : u"Combo4"_s)->setEditText(QString());
    const QString number = text.trimmed();
    if (number.isEmpty())
        return;
    Recordset *rs = list();
    const QString column = contract ? u"htbh"_s : u"fpbh"_s;
    const QString condition = picked ? column + u" = ?"_s : rs->database().dialect().containsCondition(column);
    rs->setSource(u"select * from yy_mxb_h where "_s + condition + u" order by fpbh, djrq"_s,
        { picked ? number : SqlDialect::containsPattern(number) });
    if (!rs->open())
        Prompt::message(rs->lastError(), 0, Prompt::applicationTitle());
}

// The period runs from periodFrom up to, but not including, the day after periodTo, so the whole
// last day counts even if djrq carries a time. The value list is reset here, and filterConditions
// then appends in condition order.
QString YY_mxd_CxTj::statisticsStatement(bool byCompany, QVariantList *values) const
{
    QStringList conditions { u"fpbh <> ''"_s, u"djrq >= ?"_s, u"djrq < ?"_s };
    *values = { periodFrom(), periodTo().addDays(1) };
    filterConditions(&conditions, values);
    const QString group = byCompany ? u"gsmc"_s : u"khmc"_s;
    // Ordering by group and then contract is required: readStatistics forms groups from runs of
    // consecutive equal values.
    return u"select "_s + s_statisticsColumns.join(u", "_s) + u" from yy_mxb_rpt where "_s
        + conditions.join(u" and "_s) + u" order by "_s + group + u", htbh, fpbh, xh"_s;
}

// A foreground read that is never interrupted, since its poll always answers true.
bool YY_mxd_CxTj::statisticsSource(bool byCompany, ListReportDataSource *rows, QString *error) const
{
    QVariantList values;
    const QString statement = statisticsStatement(byCompany, &values);
    return readStatistics(list()->database(), statement, values, byCompany, rows, error, [] { return true; });
}

// Reads every row, turns the date column into a date, then appends eight subtotal columns. `going`
// is polled every 256 rows. A false answer stops the read and returns false without setting
// *error.
bool YY_mxd_CxTj::readStatistics(const Database &database, const QString &statement, const QVariantList &values,
    bool byCompany, ListReportDataSource *rows, QString *error, const std::function<bool()> &going)
{
    const QString group = byCompany ? u"gsmc"_s : u"khmc"_s;
    QSqlQuery query(database.sql());
    query.setForwardOnly(true);
    if (!Sql::exec(query, statement, values, error))
        return false;
    QList<QVariantList> read;
    const int columns = int(s_statisticsColumns.size());
    const int dateColumn = int(s_statisticsColumns.indexOf(u"djrq"_s));
    QHash<QString, QDate> dates;
    while (query.next()) {
        QVariantList row;
        // Room for the eight subtotal values appended later.
        row.reserve(columns + 8);
        for (int c = 0; c < columns; ++c)
            row << query.value(c);
        // The sheet date as a date, whatever type the database reads it as (read once per text).
        QVariant &date = row[dateColumn];
        // Dates read as text are parsed once per distinct text and taken from the cache
        // afterwards.
        if (date.typeId() == QMetaType::QString) {
            const QString text = date.toString();
            auto known = dates.constFind(text);
            if (known == dates.cend())
                known = dates.insert(text, FieldFormat::toDate(date));
            date = *known;
        } else {
            date = FieldFormat::toDate(date);
        }
        read << row;
        if (read.size() % 256 == 0 && !going())
            return false;
    }
    // Checks that the query reached its end without error once next() stops returning rows.
    if (!Sql::readToEnd(query, error))
        return false;

    // The subtotals of each contract within its group and of each group, written into every row
    // of it (a group footer shows its group's last row).
    const int groupColumn = int(s_statisticsColumns.indexOf(group));
    const int contractColumn = int(s_statisticsColumns.indexOf(u"htbh"_s));
    const int sl = int(s_statisticsColumns.indexOf(u"sl"_s));
    const int dw = int(s_statisticsColumns.indexOf(u"dw"_s));
    const int bizh = int(s_statisticsColumns.indexOf(u"bizh"_s));
    const int je = int(s_statisticsColumns.indexOf(u"je"_s));
    // Splits the rows into runs of consecutive rows with the same group, and also the same
    // contract when byContract is set. Each run's figures are appended to every row of the run.
    // Example: A/HT1, A/HT1, A/HT2, B/HT1 give contract runs of 2, 1 and 1 rows and group runs of
    // 3 and 1 rows.
    auto fill = [&](bool byContract) {
        qsizetype first = 0;
        while (first < read.size()) {
            // A run starts with at least one row, so figures() always sees at least one sum.
            qsizetype end = first + 1;
            auto sameGroup = [&](qsizetype a, qsizetype b) {
                return sameValue(read.at(a).at(groupColumn), read.at(b).at(groupColumn))
                    && (!byContract || sameValue(read.at(a).at(contractColumn), read.at(b).at(contractColumn)));
            };
            while (end < read.size() && sameGroup(first, end))
                ++end;
            GroupSums sums;
            for (qsizetype r = first; r < end; ++r) {
                const QVariantList &row = read.at(r);
                // A NULL or non-numeric quantity or amount counts as 0.
                sums.add(row.at(dw), row.at(bizh), row.at(sl).toDouble(), row.at(je).toDouble());
            }
            const QVariantList figures = sums.figures();
            for (qsizetype r = first; r < end; ++r)
                read[r] << figures;
            first = end;
        }
    };
    // Contract figures first, then group figures, so each row's columns 12–15 match the ht_ names
    // and 16–19 the g_ names below.
    fill(true);
    fill(false);
    QStringList names = s_statisticsColumns;
    names << u"ht_sl"_s << u"ht_dw"_s << u"ht_bizh"_s << u"ht_je"_s << u"g_sl"_s << u"g_dw"_s << u"g_bizh"_s
          << u"g_je"_s;
    *rows = ListReportDataSource(names, read);
    return true;
}

// A reversed period is refused with the form's own period message. A yes to the question groups by
// company, and a no groups by customer.
void YY_mxd_CxTj::printPeriodStatistics()
{
    if (periodFrom() > periodTo()) {
        Prompt::message(definition().period.message, 16, Prompt::defaultTitle());
        return;
    }
    if (auto *button = findChild<QPushButton *>(u"Cmdprint"_s))
        button->setEnabled(true);
    const bool byCompany
        = Prompt::ask(u"是否按销货单位统计？否，则按国外购货单位统计。"_s, 68, Prompt::defaultTitle());
    // Read and summed on a connection of their own while the window answers.
    ProgressBox progress(this, u"正在准备统计表，请稍候……"_s);
    QVariantList values;
    const QString statement = statisticsStatement(byCompany, &values);
    struct Read
    {
        ListReportDataSource rows;
        QString error;
        bool done = false;
    };
    // Shared with the background function, which writes its result and error there. Its poll is
    // the progress box's answer.
    const auto read = std::make_shared<Read>();
    const bool whole = BackgroundRead::runAndWait(
        list()->database(),
        [read, statement, values, byCompany](const Database &db, const BackgroundRead::Poll &poll) {
            read->done = readStatistics(db, statement, values, byCompany, &read->rows, &read->error, poll);
        },
        [&progress] { return progress.setValue(0, 0); });
    // When the wait itself does not complete, no message is shown. When it completes but the read
    // failed, the read's error is shown. The progress box is finished in both cases.
    if (!whole || !read->done) {
        progress.finish();
        if (whole)
            Prompt::message(read->error, 0, Prompt::applicationTitle());
        return;
    }
    // The report gets the rows, the progress box and the period texts for its two labels.
    ShowReport({ .layout = byCompany ? s_byCompanyLayout : s_byCustomerLayout,
        .labels = { { u"L_QsRq"_s, periodFrom().toString(s_periodPattern) },
            { u"L_JzRq"_s, periodTo().toString(s_periodPattern) } },
        .rows = &read->rows,
        .progress = &progress,
        .parent = this });
}

void YY_mxd_CxTj::printDocument()
{
    // Without a sheet nothing at all happens, not even a question.
    if (invoiceNumber().trimmed().isEmpty())
        return;
    // Prints the document named in Com_Print for the sheet on screen through this object's
    // PrintContext methods.
    PrintSheetDocument(*this, box(u"Com_Print"_s)->currentText(), { u"单价格发票"_s });
}

// The PrintContext text methods read the header view's controls by name. A missing control, or one
// of another type, yields empty text.
QString YY_mxd_CxTj::invoiceNumber() const
{
    const auto *number = qobject_cast<QLineEdit *>(m_header->control(u"Text1(0)"_s));
    return number ? number->text() : QString();
}

QString YY_mxd_CxTj::specialClause() const
{
    const auto *clause = qobject_cast<QPlainTextEdit *>(m_header->control(u"Text1(18)"_s));
    return clause ? clause->toPlainText() : QString();
}

bool YY_mxd_CxTj::isClauseTicked(ClauseBox clauseBox) const
{
    // Only a fully checked box counts as ticked.
    const auto *check = qobject_cast<QCheckBox *>(m_header->control(SheetHeaderForm::clauseBoxName(clauseBox)));
    return check && check->checkState() == Qt::Checked;
}

// Header values come from the list's current row rather than the edits on screen; without a
// current row the result is null.
QVariant YY_mxd_CxTj::headerValue(const QString &column) const
{
    const Recordset *rs = list();
    return rs->hasCurrent() ? rs->value(column) : QVariant();
}

QString YY_mxd_CxTj::currencyText() const
{
    const auto *currency = qobject_cast<QLineEdit *>(m_header->control(u"Text1(4)"_s));
    return currency ? currency->text() : QString();
}

QVariant YY_mxd_CxTj::goodsLineValue(const QString &column) const
{
    // Goods values come from the current row of the header view's line recordset.
    const Recordset *rs = m_header->lineRecordset();
    return rs->hasCurrent() ? rs->value(column) : QVariant();
}

QWidget *YY_mxd_CxTj::printParent() const
{
    // The interface method is const, but the print parent must be a non-const widget.
    return const_cast<YY_mxd_CxTj *>(this);
}

Database YY_mxd_CxTj::printDatabase() const
{
    return list()->database();
}
