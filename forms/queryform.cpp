/*
 * QueryForm builds a read-only query window from a Definition: one list grid per tab (the
 * Definition's own list first, then each further Tab), an optional header panel and lines grid
 * that follow the first list's current row, period pickers, name and check filters and buttons,
 * all kept by objectName for control(). The first show runs load(), which places the window, sets
 * the default periods, opens every list in its load order, writes the load-time footers and then
 * fills the filter lists in the background. find() joins the tab condition, periods, filters,
 * ticked checks and the addFindConditions hook into one where clause, reopens the current list
 * with it and reads the footer sums in a separate statement over the same clause. printStatistics
 * picks one of three report paths: a statement built from the conditions, a statistics table, or
 * the current list's rows sorted in memory.
 */
#include "forms/queryform.h"

#include "forms/presetlist.h"
#include "frame/workarea.h"
#include "platform/db/backgroundread.h"
#include "platform/db/database.h"
#include "platform/db/money.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/grid/linegrid.h"
#include "platform/report/listreportdatasource.h"
#include "platform/report/recordsetreportdatasource.h"
#include "platform/report/ui/showreport.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/fieldformat.h"
#include "platform/ui/progressbox.h"
#include "platform/ui/prompt.h"
#include "platform/ui/proportionalresizer.h"
#include "platform/ui/twips.h"
#include "platform/ui/windowpin.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Every geometry in the window is given in twips by the Definition and goes through here to become
// pixels.
QRect pixels(const QRect &twips)
{
    return Twips::toPixels(twips.x(), twips.y(), twips.width(), twips.height());
}

// Number columns keep their display format, all others become text columns; every column passes
// through lock(), and each grid built from them is also set not editable.
QList<LineGridColumn> lockedColumns(const QList<QueryForm::Column> &columns)
{
    QList<LineGridColumn> locked;
    for (const QueryForm::Column &column : columns) {
        LineGridColumn c = column.number ? LineGridColumn::number(column.field, column.caption, column.widthTwips, column.format)
                                         : LineGridColumn::text(column.field, column.caption, column.widthTwips);
        locked << c.lock();
    }
    return locked;
}

} // namespace

// The window's state, kept behind d so the header declares none of it.
struct QueryForm::Private
{
    // One list: what it reads, its grid and figures, and the period of the Find that made it
    // (invalid before the first Find).
    struct List
    {
        Tab tab;
        Recordset *recordset = nullptr;
        LineGrid *grid = nullptr;
        QDate foundFrom {};
        QDate foundTo {};

        // Every read of a list starts from all columns of its tab's table; callers append the
        // where clause and the order.
        QString select() const { return u"select * from "_s + tab.table; }
    };

    Definition def;
    QHash<QString, QWidget *> controls;
    QList<List> lists; // the Definition's first, then one per tab
    QTabWidget *tabs = nullptr;
    Recordset *recordset = nullptr; // the first list's: the header panel and lines follow it
    DatePicker *from = nullptr;
    DatePicker *to = nullptr;
    DatePicker *optionalFrom = nullptr;
    DatePicker *optionalTo = nullptr;
    QCheckBox *optionalCheck = nullptr;
    QList<QLineEdit *> headerBoxes; // in the order of def.headerFields
    Recordset *lines = nullptr;
    LineGrid *linesGrid = nullptr;
    // linesShown false makes the next showCurrentRow reopen the lines even when the link equals
    // shownLink; the recordset's reset signal clears it, since a reread can bring back the same
    // link with different lines.
    QVariant shownLink; // the link value whose lines are shown; reset when the list is read anew
    bool linesShown = false;
    ProportionalResizer *resizer = nullptr;
    WindowPin *pin = nullptr; // windows the operator may not move
    bool captured = false;
    bool loaded = false;

    // currentIndex is -1 while a tab widget has no current page, so it is clamped to the first
    // list; without a tab widget the first list is always current.
    List &current() { return lists[tabs ? std::max(0, tabs->currentIndex()) : 0]; }
    const List &current() const { return lists.at(tabs ? std::max(0, tabs->currentIndex()) : 0); }
    bool optionalPeriodTicked() const { return optionalCheck && optionalCheck->isChecked(); }
    // figures: one per total (loading: none, the sums stay empty); a Find leaves the totals
    // written only on load as they stand, a load those written only by Find.
    void writeFooters(const List &list, const QVariantList &totals, bool countsOnly, bool loading);
    void fillFilterLists();
    void showCurrentRow();
    void enablePrint(bool enabled);
};

void QueryForm::Private::enablePrint(bool enabled)
{
    if (QWidget *button = controls.value(def.print.name))
        button->setEnabled(enabled);
}

// The figures are indexed like the tab's totals, as find() builds them, so figure i belongs to
// total i. On an empty list a total writes nothing unless whenEmpty is set; the emptiness test
// uses the shown rows, while a Count writes recordCount().
void QueryForm::Private::writeFooters(const List &list, const QVariantList &figures, bool countsOnly, bool loading)
{
    // Only a footer that shows the count waits for it (a long list is counted apart while its
    // first page shows; until then it has more than a page of rows).
    const bool empty = list.recordset->shownCount() == 0;
    for (qsizetype i = 0; i < list.tab.totals.size(); ++i) {
        const Total &total = list.tab.totals.at(i);
        if ((total.onLoadOnly && !loading) || (total.onFindOnly && loading))
            continue;
        QString text;
        if (!empty || total.whenEmpty) {
            switch (total.kind) {
            case Total::Kind::Count:
                text = QString::number(list.recordset->recordCount());
                break;
            case Total::Kind::Sum:
                // countsOnly (a load, or a failed Find) leaves sums and money totals empty, so
                // their footers are cleared below.
                if (!countsOnly)
                    text = QLocale::c().toString(figures.value(i).toDouble(), 'g', 15);
                break;
            case Total::Kind::Money:
                if (!countsOnly)
                    text = QLocale::c().toString(Money::roundToCents(figures.value(i).toDouble()), 'f', 2);
                break;
            case Total::Kind::Text:
                // A Text total shows its prefix alone, even on an empty list, and skips the common
                // write below, so it never gets the suffix.
                list.grid->setFooterText(total.column, total.prefix);
                continue;
            }
        }
        // Empty text clears the footer instead of showing the prefix and suffix around nothing.
        list.grid->setFooterText(total.column, text.isEmpty() ? QString() : total.prefix + text + total.suffix);
    }
}

// Fills the read-only header boxes from the first list's current row, or empties them when there
// is none, then shows the lines of that row's link value.
void QueryForm::Private::showCurrentRow()
{
    const bool current = recordset->hasCurrent();
    for (qsizetype i = 0; i < headerBoxes.size(); ++i) {
        const HeaderField &field = def.headerFields.at(i);
        headerBoxes.at(i)->setText(current ? field.format.display(recordset->value(field.column)) : QString());
        // Cursor at 0 so that a value longer than its box shows its start.
        headerBoxes.at(i)->setCursorPosition(0);
    }
    if (!lines)
        return;
    const Lines &linesDef = def.lines;
    const QVariant link = current ? recordset->value(linesDef.linkColumn) : QVariant();
    const bool none = Sql::text(link).isEmpty();
    // The lines are reopened only when the link changed; an empty or null link counts as the same
    // as another empty one, so moving between rows without a link reads nothing.
    if (linesShown && (none ? Sql::text(shownLink).isEmpty() : link == shownLink))
        return;
    const QString order = linesDef.order.isEmpty() ? QString() : u" order by "_s + linesDef.order;
    // With no link the lines grid still opens, through a condition that is never true, so it shows
    // its columns with no rows.
    if (none)
        lines->setSource(u"select * from "_s + linesDef.table + u" where 1 = 0"_s);
    else
        lines->setSource(u"select * from "_s + linesDef.table + u" where "_s + linesDef.linkColumn + u" = ?"_s + order, { link });
    linesShown = true;
    shownLink = link;
    if (!lines->open())
        Prompt::message(lines->lastError(), 0, Prompt::applicationTitle());
}

// One background read per filter whose control is a combo box and whose list statement is not
// empty; a filter without a statement keeps its box empty.
void QueryForm::Private::fillFilterLists()
{
    // Read apart from the window (every distinct name of a table of years takes seconds), on one
    // connection, each list filled as it comes; one message for what could not be read.
    auto failed = std::make_shared<bool>(false);
    QList<BackgroundRead::Read> reads;
    for (const NameFilter &filter : std::as_const(def.filters)) {
        // A QPointer becomes null when the box is deleted before its read ends, and
        // PresetList::replace returns on a null box.
        QPointer<QComboBox> box = qobject_cast<QComboBox *>(controls.value(filter.name));
        if (!box || filter.listStatement.isEmpty())
            continue;
        const auto fill = [box, failed](const QStringList &names, const QString &error) {
            if (!error.isEmpty()) {
                if (!*failed)
                    Prompt::message(error, 0, Prompt::applicationTitle());
                *failed = true;
                return;
            }
            // A statement without rows leaves the list as it was.
            if (!names.isEmpty())
                PresetList::replace(box, names);
        };
        reads.append(BackgroundRead::Read { filter.listStatement, {}, box.data(), fill });
    }
    BackgroundRead::columns(recordset->database(), reads);
}

// Builds every widget at design size from the Definition; nothing is read here, because load()
// does the reading on the first show.
QueryForm::QueryForm(const Definition &definition, QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    d->def = definition;
    const Definition &def = d->def;
    setWindowTitle(def.caption);
    setWindowFlags(def.border.flags(Qt::Window));
    if (!def.movable)
        d->pin = new WindowPin(this);
    resize(pixels(QRect(QPoint(0, 0), def.designSize)).size());

    // The Definition's own list becomes the first Tab, so the first tab and any further tabs are
    // handled alike below.
    QList<Tab> lists { { def.firstTabCaption, def.table, def.condition, def.loadOrder, def.findOrder, def.grid,
        def.columns, def.footerCaptions, def.totals, def.skippedFilters } };
    lists << def.tabs;
    if (!def.tabControl.isEmpty()) {
        d->tabs = new QTabWidget(this);
        d->tabs->setObjectName(def.tabControl);
        d->tabs->setGeometry(pixels(def.tabControlTwips));
        d->controls.insert(def.tabControl, d->tabs);
    }
    // Without a tab widget every grid is put on the window itself; every grid gets the same
    // def.gridTwips geometry.
    for (const Tab &tab : std::as_const(lists)) {
        Private::List list { tab };
        QWidget *page = this;
        if (d->tabs) {
            page = new QWidget;
            d->tabs->addTab(page, tab.caption);
        }
        list.recordset = new Recordset(this);
        list.grid = new LineGrid(page);
        list.grid->setObjectName(tab.grid);
        list.grid->setGeometry(pixels(def.gridTwips));
        list.grid->setRecordset(list.recordset);
        list.grid->setColumns(lockedColumns(tab.columns));
        list.grid->setEditable(false);
        for (const auto &[column, text] : tab.footerCaptions)
            list.grid->setFooterText(column, text);
        d->controls.insert(tab.grid, list.grid);
        d->lists << list;
    }
    // Only the first list drives the header panel and the lines; the other tabs' lists have no
    // such followers.
    d->recordset = d->lists.first().recordset;
    connect(d->recordset, &Recordset::reset, this, [this] { d->linesShown = false; });
    // The header boxes and lines are refreshed before the currentRowChanged hook, so the hook sees
    // them up to date.
    connect(d->recordset, &Recordset::currentChanged, this, [this] {
        d->showCurrentRow();
        currentRowChanged();
    });

    if (!def.panel.isEmpty()) {
        auto *panel = new QGroupBox(def.panelCaption, this);
        panel->setObjectName(def.panel);
        panel->setGeometry(pixels(def.panelTwips));
        d->controls.insert(def.panel, panel);
        // Boxes are appended in headerFields order, which showCurrentRow relies on when it pairs
        // box i with field i.
        for (const HeaderField &field : def.headerFields) {
            auto *label = new QLabel(field.caption, panel);
            label->setGeometry(pixels(field.labelTwips));
            auto *box = new QLineEdit(panel);
            box->setObjectName(field.name);
            box->setGeometry(pixels(field.twips));
            box->setReadOnly(true);
            d->headerBoxes << box;
            d->controls.insert(field.name, box);
        }
    }
    if (!def.lines.table.isEmpty()) {
        d->lines = new Recordset(this);
        d->linesGrid = new LineGrid(this);
        d->linesGrid->setObjectName(def.lines.grid);
        d->linesGrid->setGeometry(pixels(def.lines.twips));
        d->linesGrid->setRecordset(d->lines);
        d->linesGrid->setColumns(lockedColumns(def.lines.columns));
        d->linesGrid->setEditable(false);
        d->controls.insert(def.lines.grid, d->linesGrid);
    }

    // Labels, periods, filters, checks and buttons go into the frame when one is named, otherwise
    // onto the window.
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
    // Builds one period's two labels and two pickers and registers both pickers by name; the
    // callers pass the members that keep them.
    auto addPeriod = [&](const Period &period, QWidget *parent, DatePicker **from, DatePicker **to) {
        auto *fromLabel = new QLabel(period.fromCaption, parent);
        fromLabel->setGeometry(pixels(period.fromLabelTwips));
        auto *toLabel = new QLabel(period.toCaption, parent);
        toLabel->setGeometry(pixels(period.toLabelTwips));
        *from = new DatePicker(period.pattern, parent);
        (*from)->setObjectName(period.fromName);
        (*from)->setGeometry(pixels(period.fromTwips));
        *to = new DatePicker(period.pattern, parent);
        (*to)->setObjectName(period.toName);
        (*to)->setGeometry(pixels(period.toTwips));
        d->controls.insert(period.fromName, *from);
        d->controls.insert(period.toName, *to);
    };
    if (!def.period.field.isEmpty())
        addPeriod(def.period, container, &d->from, &d->to);
    // The optional period gets its own frame when one is named; its check box is created only with
    // it, so optionalCheck non-null also means both optional pickers exist, which
    // setOptionalPeriod relies on.
    if (const OptionalPeriod &optional = def.optionalPeriod; !optional.period.field.isEmpty()) {
        QWidget *parent = container;
        if (!optional.frame.isEmpty()) {
            auto *frame = new QGroupBox(container);
            frame->setObjectName(optional.frame);
            frame->setGeometry(pixels(optional.frameTwips));
            d->controls.insert(optional.frame, frame);
            parent = frame;
        }
        addPeriod(optional.period, parent, &d->optionalFrom, &d->optionalTo);
        d->optionalCheck = new QCheckBox(optional.check.caption, parent);
        d->optionalCheck->setObjectName(optional.check.name);
        d->optionalCheck->setGeometry(pixels(optional.check.twips));
        d->controls.insert(optional.check.name, d->optionalCheck);
    }
    for (const NameFilter &filter : def.filters) {
        addLabel(filter.caption, filter.labelTwips);
        auto *box = new QComboBox(container);
        box->setObjectName(filter.name);
        box->setEditable(true);
        // NoInsert keeps Enter in the editable box from adding the typed text to the list of
        // names.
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
    // A button whose name is empty is not created, so control() returns null for it and
    // enablePrint skips it.
    auto addButton = [&](const Button &button, const std::function<void()> &run) {
        if (button.name.isEmpty())
            return;
        auto *push = new QPushButton(button.caption, container);
        push->setObjectName(button.name);
        push->setGeometry(pixels(button.twips));
        // Not auto-default, so Enter in a filter box does not click a button.
        push->setAutoDefault(false);
        connect(push, &QPushButton::clicked, this, run);
        d->controls.insert(button.name, push);
    };
    addButton(def.find, [this] { find(); });
    addButton(def.clear, [this] { clearFilters(); });
    addButton(def.print, [this] { printStatistics(); });
    addButton(def.printCurrent, [this] { printCurrent(); });
    addButton(def.exit, [this] { close(); });
    // Created after all children exist; load() captures their geometry once before the first
    // resize.
    d->resizer = new ProportionalResizer(this);
}

QueryForm::~QueryForm() = default;

void QueryForm::setVisible(bool visible)
{
    // The first show, and the first show after a close, loads the window before it appears.
    if (visible && !d->loaded)
        load();
    QWidget::setVisible(visible);
}

void QueryForm::closeEvent(QCloseEvent *event)
{
    // The next show after a close loads again: periods back to their defaults, lists reread,
    // filter lists refilled.
    d->loaded = false;
    QWidget::closeEvent(event);
}

// Does nothing and returns true while the window is loaded; otherwise it returns false when any
// list could not be opened, after showing the first such error.
bool QueryForm::load()
{
    if (d->loaded)
        return true;
    d->loaded = true;
    // Captured only once, at design size, so that every later apply() scales from the design
    // layout and not from a size already scaled.
    if (!d->captured) {
        d->resizer->capture();
        d->captured = true;
    }
    const QRect placed = pixels(WorkArea::current().fullWidthWindowRect(d->def.fullWidthTopOffset));
    if (d->def.border.isFixed())
        setFixedSize(placed.size());
    else
        resize(placed.size());
    d->resizer->apply();
    move(placed.topLeft());
    if (d->pin)
        d->pin->pin();

    // The period runs from daysBack days ago to today; the optional period gets the same kind of
    // default and starts unticked.
    const QDate today = QDate::currentDate();
    setPeriod(today.addDays(-d->def.period.daysBack), today);
    setOptionalPeriod(today.addDays(-d->def.optionalPeriod.period.daysBack), today, false);
    // With printAfterFind, Print stays disabled until the first Find; find() turns it on.
    d->enablePrint(!d->def.printAfterFind);
    bool ok = true;
    for (Private::List &list : d->lists) {
        // Clearing the found period makes statisticsLabels use the printed rows' dates again, and
        // listFound() false, until the next Find.
        list.foundFrom = {};
        list.foundTo = {};
        list.recordset->setSource(list.select() + (list.tab.loadOrder.isEmpty() ? QString() : u" order by "_s + list.tab.loadOrder));
        if (!list.recordset->open()) {
            if (ok)
                Prompt::message(list.recordset->lastError(), 0, Prompt::applicationTitle());
            ok = false;
        }
        // Loading writes counts only, so the sum footers stay empty until a Find.
        d->writeFooters(list, {}, true, true);
    }
    if (d->tabs)
        d->tabs->setCurrentIndex(0);
    // The filter lists (every distinct name of the table, which on years of data takes longer
    // than the list's first page) are read once the window shows its rows.
    QTimer::singleShot(0, this, [this] { d->fillFilterLists(); });
    loaded();
    return ok;
}

Recordset *QueryForm::list() const
{
    return d->current().recordset;
}

LineGrid *QueryForm::grid() const
{
    return d->current().grid;
}

int QueryForm::currentTab() const
{
    return d->tabs ? d->tabs->currentIndex() : 0;
}

void QueryForm::setCurrentTab(int index)
{
    if (d->tabs)
        d->tabs->setCurrentIndex(index);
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

QDate QueryForm::optionalFrom() const
{
    return d->optionalFrom ? d->optionalFrom->date() : QDate();
}

QDate QueryForm::optionalTo() const
{
    return d->optionalTo ? d->optionalTo->date() : QDate();
}

void QueryForm::setOptionalPeriod(const QDate &from, const QDate &to, bool ticked)
{
    if (!d->optionalCheck)
        return;
    d->optionalFrom->setDate(from);
    d->optionalTo->setDate(to);
    d->optionalCheck->setChecked(ticked);
}

Recordset *QueryForm::lines() const
{
    return d->lines;
}

LineGrid *QueryForm::linesGrid() const
{
    return d->linesGrid;
}

// Joins the tab condition, the periods, the name filters this tab does not skip and the ticked
// checks with "and"; each ? placeholder's value is appended to values in the same order. Empty
// when nothing applies, otherwise starting with " where ".
QString QueryForm::whereClause(QVariantList *values) const
{
    const Definition &def = d->def;
    const Private::List &list = d->current();
    // Fixed fragments with bound values: the periods (both days included, also for values with a
    // time of day) and the names that contain the typed texts.
    QStringList conditions;
    if (!list.tab.condition.isEmpty())
        conditions << list.tab.condition;
    addPeriodConditions(&conditions, values);
    for (const NameFilter &filter : def.filters) {
        if (!list.tab.skippedFilters.contains(filter.name))
            addFilterCondition(filter.name, &conditions, values);
    }
    for (const CheckFilter &check : def.checks) {
        auto *box = qobject_cast<QCheckBox *>(d->controls.value(check.name));
        if (box && box->isChecked())
            conditions << check.condition;
    }
    return conditions.isEmpty() ? QString() : u" where "_s + conditions.join(u" and "_s);
}

void QueryForm::addPeriodConditions(QStringList *conditions, QVariantList *values) const
{
    // Both ends are included: the upper bound is the day after to and compared with <, so values
    // with a time of day on the last day still count; from day 1 to day 31 of a month binds day 1
    // and the first day of the next month.
    auto addPeriod = [&](const Period &period, const QDate &from, const QDate &to) {
        *conditions << period.field + u" >= ?"_s << period.field + u" < ?"_s;
        *values << from << to.addDays(1);
    };
    if (d->from)
        addPeriod(d->def.period, periodFrom(), periodTo());
    // The optional period applies only while its box is ticked; the main one applies whenever its
    // pickers exist.
    if (d->optionalPeriodTicked())
        addPeriod(d->def.optionalPeriod.period, optionalFrom(), optionalTo());
}

// Adds nothing for an unknown filter name, a control that is not a combo box, or a text that is
// only blanks.
void QueryForm::addFilterCondition(const QString &name, QStringList *conditions, QVariantList *values) const
{
    const auto filter = std::find_if(d->def.filters.cbegin(), d->def.filters.cend(),
        [&name](const NameFilter &f) { return f.name == name; });
    auto *box = qobject_cast<QComboBox *>(d->controls.value(name));
    if (filter == d->def.filters.cend() || !box)
        return;
    // A NUL pasted into the box is kept: the statement refuses it (Sql::nulRefusal()), as every
    // other filter does, rather than looking for a name the operator did not type.
    const QString typed = box->currentText();
    if (typed.trimmed().isEmpty())
        return;
    // Contains keeps the text untrimmed only when the filter is not marked trimmed, EqualsAsTyped
    // always; otherwise "  abc " is looked for as "abc".
    const bool contains = filter->match == Match::Contains;
    const bool asTyped = filter->match == Match::EqualsAsTyped || (contains && !filter->trimmed);
    const QString text = asTyped ? typed : typed.trimmed();
    // A filter's own condition takes precedence and gets the same single value; a Contains filter
    // otherwise uses the dialect's condition with the value from containsPattern.
    if (!filter->condition.isEmpty())
        *conditions << filter->condition;
    else if (contains)
        *conditions << d->recordset->database().dialect().containsCondition(filter->field);
    else
        *conditions << filter->field + u" = ?"_s;
    *values << (contains ? SqlDialect::containsPattern(text) : text);
}

bool QueryForm::listFound() const
{
    // True only after a Find on the current tab succeeded, until the next load.
    return d->current().foundFrom.isValid();
}

bool QueryForm::find()
{
    const Definition &def = d->def;
    Private::List &list = d->current();
    const QDate from = periodFrom();
    const QDate to = periodTo();
    // The period is checked only when the window has period pickers.
    if (d->from && from > to) {
        Prompt::message(def.period.message, 16, Prompt::defaultTitle());
        return false;
    }
    // Print is enabled before the read, so it stays enabled even when the Find fails.
    d->enablePrint(true);
    QVariantList values;
    QString where = whereClause(&values);
    // A ticked optional period with its own find order overrides the tab's order.
    QString order = d->optionalPeriodTicked() && !def.optionalPeriod.findOrder.isEmpty()
        ? def.optionalPeriod.findOrder
        : list.tab.findOrder;
    QStringList further;
    // The hook may add conditions and values and change the order; its conditions are joined after
    // the window's own, so the values keep the placeholders' order.
    addFindConditions(&further, &values, &order);
    if (!further.isEmpty())
        where += (where.isEmpty() ? u" where "_s : u" and "_s) + further.join(u" and "_s);
    list.recordset->setSource(list.select() + where + (order.isEmpty() ? QString() : u" order by "_s + order), values);
    if (!list.recordset->open()) {
        Prompt::message(list.recordset->lastError(), 0, Prompt::applicationTitle());
        d->writeFooters(list, {}, true, false);
        return false;
    }
    // Set only after the list opened, so a failed Find leaves the previous period for the labels.
    list.foundFrom = from;
    list.foundTo = to;

    // The sums a Find writes, in one statement over the same conditions (the count is the list's).
    QStringList sums;
    // One column per Sum or Money total that is not load-only, with nulls counted as 0; the
    // statement repeats the where clause without the order.
    for (const Total &total : std::as_const(list.tab.totals)) {
        if (!total.onLoadOnly && (total.kind == Total::Kind::Sum || total.kind == Total::Kind::Money))
            sums << u"sum(coalesce("_s + total.field + u", 0))"_s;
    }
    QVariantList figures;
    if (!sums.isEmpty()) {
        QSqlQuery query(list.recordset->database().sql());
        QString error;
        if (!Sql::exec(query, u"select "_s + sums.join(u", "_s) + u" from "_s + list.tab.table + where, values, &error)
            || !query.next()) {
            // Sql::exec may fail without filling error, and a statement with no row sets none, so
            // the query's own error is shown then.
            if (error.isEmpty())
                error = query.lastError().text();
            Prompt::message(error, 0, Prompt::applicationTitle());
            d->writeFooters(list, {}, true, false);
            return false;
        }
        // Figures are aligned with the totals: with totals Count, Sum a and Money b, the query
        // returns two columns and figures becomes an invalid value for the Count, then column 0,
        // then column 1.
        int next = 0;
        for (const Total &total : std::as_const(list.tab.totals)) {
            const bool summed = !total.onLoadOnly && (total.kind == Total::Kind::Sum || total.kind == Total::Kind::Money);
            figures << (summed ? query.value(next++) : QVariant());
        }
    }
    d->writeFooters(list, figures, false, false);
    return true;
}

void QueryForm::clearFilters()
{
    // Only the name filters' texts are emptied; the periods and check filters stay as they are.
    for (const NameFilter &filter : std::as_const(d->def.filters)) {
        if (auto *box = qobject_cast<QComboBox *>(d->controls.value(filter.name)))
            box->setEditText(QString());
    }
}

std::unique_ptr<RecordsetReportDataSource> QueryForm::statisticsRows(bool yes) const
{
    // yes picks the layout of the grouping question's yes answer, whose sort columns order the
    // rows in memory.
    const Statistics &chosen = yes ? d->def.yesLayout : d->def.noLayout;
    return std::make_unique<RecordsetReportDataSource>(d->current().recordset, chosen.sortColumns);
}

QVariantHash QueryForm::statisticsLabels(const QList<QVariantList> &rows) const
{
    const Definition &def = d->def;
    const Private::List &list = d->current();
    // After a Find the labels show the period searched; before one, the earliest and latest valid
    // date of the printed rows. Rows without a valid date are skipped, and a period field missing
    // from the list leaves both labels empty.
    QDate first = list.foundFrom;
    QDate last = list.foundTo;
    if (!first.isValid()) {
        // Before any Find: the first and last date of the rows printed.
        const int column = list.recordset->columnIndex(def.period.field);
        for (const QVariantList &row : rows) {
            const QDate date = column >= 0 ? FieldFormat::toDate(row.value(column)) : QDate();
            if (!date.isValid())
                continue;
            if (!first.isValid() || date < first)
                first = date;
            if (!last.isValid() || date > last)
                last = date;
        }
    }
    QVariantHash labels;
    labels.insert(def.periodFromLabel, first.isValid() ? first.toString(def.period.pattern) : QString());
    labels.insert(def.periodToLabel, last.isValid() ? last.toString(def.period.pattern) : QString());
    // The count label formats the number of printed rows through countFormat's first argument.
    if (!def.countLabel.isEmpty())
        labels.insert(def.countLabel, def.countFormat.arg(rows.size()));
    return labels;
}

QString QueryForm::statisticsStatement(bool yes, QVariantList *values) const
{
    // Same conditions as the current list, sorted by the chosen layout's columns instead of the
    // list's order.
    const Statistics &chosen = yes ? d->def.yesLayout : d->def.noLayout;
    return d->current().select() + whereClause(values)
        + (chosen.sortColumns.isEmpty() ? QString() : u" order by "_s + chosen.sortColumns.join(u", "_s));
}

void QueryForm::printStatistics()
{
    const Definition &def = d->def;
    // This path reports from a statement and takes its period labels straight from the pickers,
    // not from the found period.
    if (def.statisticsFromConditions) {
        if (d->from && periodFrom() > periodTo()) {
            Prompt::message(def.period.message, 16, Prompt::defaultTitle());
            return;
        }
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
        if (!list()->open())
            Prompt::message(list()->lastError(), 0, Prompt::applicationTitle());
        return;
    }
    const bool yes = !def.groupingQuestion.isEmpty()
        && Prompt::ask(def.groupingQuestion, def.groupingStyle, Prompt::defaultTitle());
    // With a statistics table the report reads that table under the list's conditions; otherwise
    // the current list's rows are printed, and nothing happens while it has none.
    if (!def.statisticsTable.isEmpty()) {
        printViewStatistics(yes);
        return;
    }
    if (list()->recordCount() == 0)
        return;
    showListStatistics(yes);
}

// labels, when given, replace statisticsLabels for the rows read. The progress box is shared with
// ShowReport, so one box covers both reading and showing.
void QueryForm::showListStatistics(bool yes, const RowLabels &labels)
{
    const Statistics &chosen = yes ? d->def.yesLayout : d->def.noLayout;
    // The rows are read apart while the window answers, then sorted in memory by the values they
    // print with; the labels count what prints.
    ProgressBox progress(this, u"正在准备统计表，请稍候……"_s);
    const std::unique_ptr<RecordsetReportDataSource> rows = statisticsRows(yes);
    rows->setProgress([&progress](int read, int total) { return progress.setValue(read, total); });
    if (!rows->open()) {
        progress.finish();
        // A read the operator cancelled ends silently; only a failed one tells why.
        if (!rows->wasCancelled())
            Prompt::message(u"报表 %1 无法打印：\n%2"_s.arg(chosen.layout, rows->errorString()), 16,
                Prompt::applicationTitle());
        return;
    }
    // A list that ends up with no rows prints nothing, without a message.
    if (rows->rows().isEmpty())
        return;
    ListReportDataSource read(rows->columnNames(), rows->rows());
    ShowReport({ .layout = chosen.layout,
        .labels = labels ? labels(rows->rows()) : statisticsLabels(rows->rows()),
        .rows = &read,
        .progress = &progress,
        .parent = this });
}

void QueryForm::printViewStatistics(bool yes)
{
    const Definition &def = d->def;
    // The optional period's order is checked whenever it exists, ticked or not.
    const bool optional = d->optionalCheck != nullptr;
    if ((d->from && periodFrom() > periodTo()) || (optional && optionalFrom() > optionalTo())) {
        Prompt::message(def.statisticsMessage.isEmpty() ? def.period.message : def.statisticsMessage, 16,
            Prompt::defaultTitle());
        return;
    }
    QVariantList values;
    const QString where = whereClause(&values);
    const Statistics &chosen = yes ? def.yesLayout : def.noLayout;
    QVariantHash labels;
    // Each label stays empty when the window has no such picker.
    labels.insert(def.periodFromLabel, d->from ? periodFrom().toString(def.period.pattern) : QString());
    labels.insert(def.periodToLabel, d->to ? periodTo().toString(def.period.pattern) : QString());
    QList<ReportRequest::LabelRead> counts;
    if (!def.countLabel.isEmpty()) {
        // The count of what prints: the distinct countColumn values of the rows printed, read with them.
        const QString counted = def.countColumn.isEmpty() ? u"*"_s : u"distinct "_s + def.countColumn;
        const QString format = def.countFormat;
        counts.append({ def.countLabel, u"select count("_s + counted + u") from "_s + def.statisticsTable + where,
            values, [format](const QVariant &count) { return format.arg(count.toLongLong()); } });
    }
    const QString order = chosen.sortColumns.isEmpty() ? QString() : u" order by "_s + chosen.sortColumns.join(u", "_s);
    ShowReport({ .layout = chosen.layout,
        .labels = labels,
        .statement = u"select * from "_s + def.statisticsTable + where + order,
        .parameters = values,
        .database = d->recordset->database(),
        .labelReads = counts,
        .parent = this });
}

void QueryForm::printCurrent()
{
    // Needs a list with rows and a current row; the message is shown only when the Definition
    // gives one, then printCurrentRow prints that row.
    if (list()->recordCount() == 0 || !list()->hasCurrent()) {
        if (!d->def.noCurrentMessage.isEmpty())
            Prompt::message(d->def.noCurrentMessage, 16, Prompt::defaultTitle());
        return;
    }
    printCurrentRow();
}
