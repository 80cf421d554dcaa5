/*
 * Implements the data-driven query window. The constructor builds the grid, date pickers, filter
 * boxes, check boxes and buttons from the Definition, placing each one by its twips rectangle. It
 * records every control by object name in Private::controls, where the commands and control() look
 * them up. load runs when an unloaded window is shown: it reads every row and resets the period
 * and footers. find builds a bound where clause from Private::conditions and addFindConditions,
 * reopens the recordset and runs one aggregate query for the footers. printStatistics prints
 * either from a fresh query or from the rows already read.
 */
#include "settings/queryform.h"

#include "frame/workarea.h"
#include "platform/db/database.h"
#include "platform/db/money.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/grid/linegrid.h"
#include "platform/report/listreportdatasource.h"
#include "platform/report/ui/showreport.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/fieldformat.h"
#include "platform/ui/prompt.h"
#include "platform/ui/proportionalresizer.h"
#include "platform/ui/twips.h"
#include "settings/presetlist.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Definitions give geometry in twips, and every control is placed through this conversion.
QRect pixels(const QRect &twips)
{
    return Twips::toPixels(twips.x(), twips.y(), twips.width(), twips.height());
}

// Orders two values of one column as the database would: NULL first, numbers as numbers, dates
// as dates, texts as texts.
bool lessThan(const QVariant &a, const QVariant &b)
{
    // NULL sorts before any value and two NULLs are equal, so the stable sort keeps their order.
    if (a.isNull() || b.isNull())
        return a.isNull() && !b.isNull();
    bool okA = false;
    bool okB = false;
    const double x = a.toDouble(&okA);
    const double y = b.toDouble(&okB);
    // Values stored as strings skip the numeric comparison even when they hold digits, and go on
    // to the date and then the text comparison.
    const bool numeric = a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString;
    if (numeric && okA && okB)
        return x < y;
    const QDate da = FieldFormat::toDate(a);
    const QDate db = FieldFormat::toDate(b);
    // Equal dates fall through to the text comparison, so two values on the same day but with
    // different text still get an order.
    if (da.isValid() && db.isValid() && da != db)
        return da < db;
    return a.toString() < b.toString();
}

} // namespace

struct QueryForm::Private
{
    Definition def;
    QHash<QString, QWidget *> controls;
    Recordset *recordset = nullptr;
    LineGrid *grid = nullptr;
    DatePicker *from = nullptr;
    DatePicker *to = nullptr;
    ProportionalResizer *resizer = nullptr;
    // captured: the resizer has recorded the geometry, which is done once; loaded: load has run
    // since the last close.
    bool captured = false;
    bool loaded = false;
    // The period of the Find that made the list; invalid before the first Find.
    QDate foundFrom;
    QDate foundTo;

    QString select() const { return u"select * from "_s + def.table; }
    QStringList conditions(const QDate &from, const QDate &to, QVariantList *values) const;
    QString where(const QDate &from, const QDate &to, QVariantList *values) const;
    void writeFooters(const QVariantList &totals, bool countsOnly);
    void fillFilterLists();
    void enablePrint(bool enabled);
};

// The conditions of Find, with bound values: the fixed condition, the period (both days
// included, also for values with a time of day), the name filters and the checked boxes.
QStringList QueryForm::Private::conditions(const QDate &from, const QDate &to, QVariantList *values) const
{
    QStringList list;
    if (!def.condition.isEmpty())
        list << def.condition;
    // this->from is the picker and shows whether the window has a period at all; the bound dates
    // are the parameters.
    if (this->from) {
        // For a period ending on day D the upper bound is D + 1 compared with <, so a value at
        // 23:59 on D still matches; the two values follow the two placeholders in order.
        list << def.period.field + u" >= ?"_s << def.period.field + u" < ?"_s;
        *values << from << to.addDays(1);
    }
    const SqlDialect &dialect = recordset->database().dialect();
    for (const NameFilter &filter : def.filters) {
        auto *box = qobject_cast<QComboBox *>(controls.value(filter.name));
        const QString typed = box ? box->currentText() : QString();
        // A box holding only blanks adds no condition.
        if (typed.trimmed().isEmpty())
            continue;
        // EqualsAsTyped keeps the surrounding blanks; the other matches use the trimmed text.
        const QString text = filter.match == Match::EqualsAsTyped ? typed : typed.trimmed();
        const bool contains = filter.match == Match::Contains;
        // A filter's own condition replaces the generated one but still receives the single bound
        // value, so it must hold exactly one placeholder.
        if (!filter.condition.isEmpty())
            list << filter.condition;
        else
            list << (contains ? dialect.containsCondition(filter.field) : filter.field + u" = ?"_s);
        *values << (contains ? SqlDialect::containsPattern(text) : text);
    }
    for (const CheckFilter &check : def.checks) {
        auto *box = qobject_cast<QCheckBox *>(controls.value(check.name));
        // Checked boxes add their fixed condition with no value.
        if (box && box->isChecked())
            list << check.condition;
    }
    return list;
}

QString QueryForm::Private::where(const QDate &from, const QDate &to, QVariantList *values) const
{
    const QStringList all = conditions(from, to, values);
    // Used by the statistics statement; find joins the conditions itself because addFindConditions
    // may add to them first.
    return all.isEmpty() ? QString() : u" where "_s + all.join(u" and "_s);
}

void QueryForm::Private::enablePrint(bool enabled)
{
    // value returns nullptr when no control was recorded under the print button's name.
    if (QWidget *button = controls.value(def.print.name))
        button->setEnabled(enabled);
}

void QueryForm::Private::writeFooters(const QVariantList &figures, bool countsOnly)
{
    // An empty list blanks every total, counts included.
    const bool empty = recordset->recordCount() == 0;
    for (qsizetype i = 0; i < def.totals.size(); ++i) {
        const Total &total = def.totals.at(i);
        QString text;
        if (!empty) {
            switch (total.kind) {
            case Total::Kind::Count:
                text = QString::number(recordset->recordCount());
                break;
            case Total::Kind::Sum:
                // countsOnly, used after load or a failure, leaves sums blank because no aggregate
                // query ran; figures is indexed like def.totals.
                if (!countsOnly)
                    text = QLocale::c().toString(figures.value(i).toDouble(), 'g', 15);
                break;
            // The C locale with 'f', 2 gives two decimals and no group separator.
            case Total::Kind::Money:
                if (!countsOnly)
                    text = QLocale::c().toString(Money::roundToCents(figures.value(i).toDouble()), 'f', 2);
                break;
            }
        }
        // An empty figure clears the footer without its prefix or suffix, so no bare " 次" remains.
        grid->setFooterText(total.column, text.isEmpty() ? QString() : total.prefix + text + total.suffix);
    }
}

void QueryForm::Private::fillFilterLists()
{
    QString failure;
    // A failing list statement is skipped; only the last error is shown, once, after all boxes
    // have been tried.
    for (const NameFilter &filter : std::as_const(def.filters)) {
        auto *box = qobject_cast<QComboBox *>(controls.value(filter.name));
        if (!box || filter.listStatement.isEmpty())
            continue;
        QString error;
        const QStringList names = Sql::column(recordset->database(), filter.listStatement, {}, &error);
        if (!error.isEmpty()) {
            failure = error;
            continue;
        }
        PresetList::replace(box, names);
    }
    if (!failure.isEmpty())
        Prompt::message(failure, 0, Prompt::applicationTitle());
}

QueryForm::QueryForm(const Definition &definition, QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    d->def = definition;
    const Definition &def = d->def;
    setWindowTitle(def.caption);
    setWindowFlag(Qt::Window);
    // The designed size comes first; load later resizes the window to the work area.
    resize(pixels(QRect(QPoint(0, 0), def.designSize)).size());

    d->recordset = new Recordset(this);
    d->grid = new LineGrid(this);
    d->grid->setObjectName(def.grid);
    d->grid->setGeometry(pixels(def.gridTwips));
    d->grid->setRecordset(d->recordset);
    QList<LineGridColumn> columns;
    for (const Column &column : def.columns) {
        LineGridColumn c = column.number ? LineGridColumn::number(column.field, column.caption, column.widthTwips, column.format)
                                         : LineGridColumn::text(column.field, column.caption, column.widthTwips);
        columns << c.lock();
    }
    d->grid->setColumns(columns);
    d->grid->setEditable(false);
    for (const auto &[column, text] : def.footerCaptions)
        d->grid->setFooterText(column, text);
    // The grid is recorded under its object name like the other controls, so control() reaches it
    // too.
    d->controls.insert(def.grid, d->grid);
    connect(d->recordset, &Recordset::currentChanged, this, [this] { currentRowChanged(); });

    // With a frame, the labels, pickers, filters, checks and buttons become its children and their
    // twips are relative to it.
    QWidget *container = this;
    if (!def.frame.isEmpty()) {
        auto *frame = new QGroupBox(def.frameCaption, this);
        frame->setObjectName(def.frame);
        frame->setGeometry(pixels(def.frameTwips));
        d->controls.insert(def.frame, frame);
        container = frame;
    }
    auto addLabel = [&](const QString &text, const QRect &twips) {
        auto *label = new QLabel(text, container);
        label->setGeometry(pixels(twips));
    };
    const Period &period = def.period;
    if (!period.field.isEmpty()) {
        addLabel(period.fromCaption, period.fromLabelTwips);
        addLabel(period.toCaption, period.toLabelTwips);
        d->from = new DatePicker(period.pattern, container);
        d->from->setObjectName(period.fromName);
        d->from->setGeometry(pixels(period.fromTwips));
        d->to = new DatePicker(period.pattern, container);
        d->to->setObjectName(period.toName);
        d->to->setGeometry(pixels(period.toTwips));
        d->controls.insert(period.fromName, d->from);
        d->controls.insert(period.toName, d->to);
    }
    for (const NameFilter &filter : def.filters) {
        addLabel(filter.caption, filter.labelTwips);
        auto *box = new QComboBox(container);
        box->setObjectName(filter.name);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setGeometry(pixels(filter.twips));
        d->controls.insert(filter.name, box);
    }
    for (const CheckFilter &check : def.checks) {
        auto *box = new QCheckBox(check.caption, container);
        box->setObjectName(check.name);
        box->setGeometry(pixels(check.twips));
        d->controls.insert(check.name, box);
    }
    auto addButton = [&](const Button &button, const std::function<void()> &run) {
        // A button with no name in the definition is not created, and its command then has no
        // button.
        if (button.name.isEmpty())
            return;
        auto *push = new QPushButton(button.caption, container);
        push->setObjectName(button.name);
        push->setGeometry(pixels(button.twips));
        push->setAutoDefault(false);
        connect(push, &QPushButton::clicked, this, run);
        d->controls.insert(button.name, push);
    };
    addButton(def.find, [this] { find(); });
    addButton(def.clear, [this] { clearFilters(); });
    addButton(def.print, [this] { printStatistics(); });
    addButton(def.printCurrent, [this] { printCurrent(); });
    addButton(def.exit, [this] { close(); });
    // Created after all controls; load captures the layout through it once, then applies it on
    // each load.
    d->resizer = new ProportionalResizer(this);
}

QueryForm::~QueryForm() = default;

void QueryForm::setVisible(bool visible)
{
    // Showing an unloaded window loads it before it appears; closeEvent clears loaded, so
    // reopening reads the rows again.
    if (visible && !d->loaded)
        load();
    QWidget::setVisible(visible);
}

void QueryForm::closeEvent(QCloseEvent *event)
{
    d->loaded = false;
    QWidget::closeEvent(event);
}

bool QueryForm::load()
{
    if (d->loaded)
        return true;
    d->loaded = true;
    // capture runs only on the first load; later loads only apply.
    if (!d->captured) {
        d->resizer->capture();
        d->captured = true;
    }
    const QRect placed = pixels(WorkArea::current().fullWidthWindowRect(d->def.fullWidthTopOffset));
    resize(placed.size());
    d->resizer->apply();
    move(placed.topLeft());

    const QDate today = QDate::currentDate();
    // The period starts daysBack days before today (30 with the default) and ends today.
    setPeriod(today.addDays(-d->def.period.daysBack), today);
    // Cleared so listPeriod reads the dates from the rows until the next successful Find.
    d->foundFrom = {};
    d->foundTo = {};
    // With printAfterFind the print button stays disabled until find enables it.
    d->enablePrint(!d->def.printAfterFind);
    // load reads every row, with no condition, in loadOrder.
    d->recordset->setSource(d->select() + (d->def.loadOrder.isEmpty() ? QString() : u" order by "_s + d->def.loadOrder));
    const bool ok = d->recordset->open();
    if (!ok)
        Prompt::message(d->recordset->lastError(), 0, Prompt::applicationTitle());
    // The footers show counts only; sums stay blank until a Find.
    d->writeFooters({}, true);
    d->fillFilterLists();
    loaded();
    return ok;
}

Recordset *QueryForm::list() const
{
    return d->recordset;
}

LineGrid *QueryForm::grid() const
{
    return d->grid;
}

QWidget *QueryForm::control(const QString &name) const
{
    return d->controls.value(name);
}

QDate QueryForm::periodFrom() const
{
    return d->from ? d->from->date() : QDate();
}

QDate QueryForm::periodTo() const
{
    return d->to ? d->to->date() : QDate();
}

void QueryForm::setPeriod(const QDate &from, const QDate &to)
{
    if (d->from)
        d->from->setDate(from);
    if (d->to)
        d->to->setDate(to);
}

QPair<QDate, QDate> QueryForm::listPeriod() const
{
    if (d->foundFrom.isValid())
        return { d->foundFrom, d->foundTo };
    const int column = d->recordset->columnIndex(d->def.period.field);
    QDate first;
    QDate last;
    // column < 0 (no period field in the result) ends the loop at once, giving two invalid dates;
    // unreadable dates are skipped.
    for (int row = 0; column >= 0 && row < d->recordset->recordCount(); ++row) {
        const QDate date = FieldFormat::toDate(d->recordset->valueAt(row, column));
        if (!date.isValid())
            continue;
        if (!first.isValid() || date < first)
            first = date;
        if (!last.isValid() || date > last)
            last = date;
    }
    return { first, last };
}

bool QueryForm::find()
{
    const Definition &def = d->def;
    const QDate from = periodFrom();
    const QDate to = periodTo();
    // The check applies only when the window has date pickers.
    if (d->from && from > to) {
        Prompt::message(def.period.message, 16, Prompt::defaultTitle());
        return false;
    }
    // Print is enabled before the query runs, so it stays enabled even if the Find fails.
    d->enablePrint(true);
    QVariantList values;
    QStringList conditions = d->conditions(from, to, &values);
    QString order = def.findOrder;
    // addFindConditions may add conditions with their values and may change the order before the
    // statement is built.
    addFindConditions(&conditions, &values, &order);
    const QString where = conditions.isEmpty() ? QString() : u" where "_s + conditions.join(u" and "_s);
    d->recordset->setSource(d->select() + where + (order.isEmpty() ? QString() : u" order by "_s + order), values);
    if (!d->recordset->open()) {
        Prompt::message(d->recordset->lastError(), 0, Prompt::applicationTitle());
        d->writeFooters({}, true);
        return false;
    }
    // Only a successful read records the period that listPeriod reports.
    d->foundFrom = from;
    d->foundTo = to;

    QStringList sums;
    // One aggregate per total over the same table, where clause and bound values as the list, so
    // the figures match the rows; a Count and a Money total give "select count(*), sum(coalesce(f,
    // 0)) from t where …".
    for (const Total &total : def.totals)
        sums << (total.kind == Total::Kind::Count ? u"count(*)"_s : u"sum(coalesce("_s + total.field + u", 0))"_s);
    QVariantList figures;
    if (!sums.isEmpty()) {
        QSqlQuery query(d->recordset->database().sql());
        QString error;
        // Getting no result row is a failure too; when exec gave no error text, the query's own
        // error is shown.
        if (!Sql::exec(query, u"select "_s + sums.join(u", "_s) + u" from "_s + def.table + where, values, &error)
            || !query.next()) {
            if (error.isEmpty())
                error = query.lastError().text();
            Prompt::message(error, 0, Prompt::applicationTitle());
            d->writeFooters({}, true);
            return false;
        }
        for (qsizetype i = 0; i < sums.size(); ++i)
            figures << query.value(int(i));
    }
    d->writeFooters(figures, false);
    return true;
}

void QueryForm::clearFilters()
{
    for (const NameFilter &filter : std::as_const(d->def.filters)) {
        if (auto *box = qobject_cast<QComboBox *>(d->controls.value(filter.name)))
            box->setEditText(QString());
    }
}

ListReportDataSource QueryForm::statisticsRows(bool yes) const
{
    // yes picks the grouping layout; rows are copied whole, so the report sees every column of the
    // result.
    const Statistics &chosen = yes ? d->def.yesLayout : d->def.noLayout;
    const Recordset *rs = d->recordset;
    QStringList names;
    for (int c = 0; c < rs->columnCount(); ++c)
        names << rs->columnName(c);
    QList<QVariantList> rows;
    rows.reserve(rs->recordCount());
    for (int row = 0; row < rs->recordCount(); ++row) {
        QVariantList values;
        values.reserve(rs->columnCount());
        for (int c = 0; c < rs->columnCount(); ++c)
            values << rs->valueAt(row, c);
        rows << values;
    }
    QList<int> keys;
    for (const QString &column : chosen.sortColumns) {
        const int index = rs->columnIndex(column);
        // Sort columns missing from the result are skipped.
        if (index >= 0)
            keys << index;
    }
    // The stable sort keeps the list's order among rows equal on every key; with sort columns
    // department and date, rows order by department, then date, then list order.
    std::stable_sort(rows.begin(), rows.end(), [&keys](const QVariantList &a, const QVariantList &b) {
        for (const int key : keys) {
            if (lessThan(a.at(key), b.at(key)))
                return true;
            if (lessThan(b.at(key), a.at(key)))
                return false;
        }
        return false;
    });
    return ListReportDataSource(names, rows);
}

QVariantHash QueryForm::statisticsLabels() const
{
    const Definition &def = d->def;
    const auto [first, last] = listPeriod();
    QVariantHash labels;
    labels.insert(def.periodFromLabel, first.isValid() ? first.toString(def.period.pattern) : QString());
    labels.insert(def.periodToLabel, last.isValid() ? last.toString(def.period.pattern) : QString());
    // countFormat's %1 takes the row count, so 12 rows give " 12 次".
    if (!def.countLabel.isEmpty())
        labels.insert(def.countLabel, def.countFormat.arg(d->recordset->recordCount()));
    return labels;
}

QString QueryForm::statisticsStatement(bool yes, QVariantList *values) const
{
    // Built from the on-screen period and filters rather than the last Find's, and ordered in SQL
    // by the layout's sort columns; conditions from addFindConditions are not included.
    const Statistics &chosen = yes ? d->def.yesLayout : d->def.noLayout;
    return d->select() + d->where(periodFrom(), periodTo(), values)
        + (chosen.sortColumns.isEmpty() ? QString() : u" order by "_s + chosen.sortColumns.join(u", "_s));
}

void QueryForm::printStatistics()
{
    const Definition &def = d->def;
    // With statisticsFromConditions the report runs its own query from the current filters;
    // otherwise it prints the rows already in the list.
    if (def.statisticsFromConditions) {
        if (d->from && periodFrom() > periodTo()) {
            Prompt::message(def.period.message, 16, Prompt::defaultTitle());
            return;
        }
        // With no grouping question, yes is false and the "no" layout prints.
        const bool yes = !def.groupingQuestion.isEmpty()
            && Prompt::ask(def.groupingQuestion, def.groupingStyle, Prompt::defaultTitle());
        QVariantList values;
        const QString statement = statisticsStatement(yes, &values);
        ShowReport({ .layout = (yes ? def.yesLayout : def.noLayout).layout,
            .labels = { { def.periodFromLabel, periodFrom().toString(def.period.pattern) },
                { def.periodToLabel, periodTo().toString(def.period.pattern) } },
            .statement = statement,
            .parameters = values,
            .database = d->recordset->database(),
            .parent = this });
        // The list's selection read again; its first row becomes current.
        if (!d->recordset->open())
            Prompt::message(d->recordset->lastError(), 0, Prompt::applicationTitle());
        return;
    }
    const bool yes = !def.groupingQuestion.isEmpty()
        && Prompt::ask(def.groupingQuestion, def.groupingStyle, Prompt::defaultTitle());
    // The question is asked first, so it is asked even when the list is empty and nothing prints.
    if (d->recordset->recordCount() == 0)
        return;
    // The rows the list shows, sorted for the layout's groups.
    ListReportDataSource source = statisticsRows(yes);
    ShowReport({ .layout = (yes ? def.yesLayout : def.noLayout).layout,
        .labels = statisticsLabels(),
        .rows = &source,
        .parent = this });
}

void QueryForm::printCurrent()
{
    // printCurrentRow runs only with a non-empty list and a current row, as its declaration
    // promises.
    if (d->recordset->recordCount() == 0 || !d->recordset->hasCurrent())
        return;
    printCurrentRow();
}
