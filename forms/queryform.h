#pragma once

#include "platform/ui/fieldformat.h"
#include "platform/ui/windowborder.h"

#include <QDate>
#include <QVariantHash>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <memory>

class LineGrid;
class QAbstractButton;
class QComboBox;
class Recordset;
class RecordsetReportDataSource;

// The standard query-and-statistics window: a read-only list of a table's (or a view's) rows with
// figures under it (count, sums), a period of two date pickers, name filters, check-box filters,
// and the buttons Find, Clear, Print statistics, Print current row and Exit. Each query window
// describes itself as data (a Definition passed to the constructor) and adds only what differs in
// the hooks:
//
//   table, condition, loadOrder, findOrder   what is read: on load every row (loadOrder), on Find
//                                            the rows of the conditions (findOrder)
//   columns, footerCaptions, totals          the list, its fixed footer texts and its figures
//   period, filters, checks                  the conditions the operator sets
//   find, clear, print, printCurrent, exit   the buttons (objectName, caption, place); a button
//                                            without a name is left out
//   groupingQuestion, yesLayout, noLayout    the statistics layouts and their sort columns
//   periodFromLabel, periodToLabel, countLabel, countFormat   the labels the statistics show
//
// Find checks the period (the start may not lie after the end: the period message, style 16, and
// the list stays), then reads the rows of the period (both days included, also for values with a
// time) whose name columns contain the filter texts (part of a name, letter case ignored, % and _
// taken literally: SqlDialect::containsCondition; or as the filter's Match and condition say),
// ordered by findOrder, and writes the figures (the count is the list's, the sums come from one
// statement over the same conditions); an empty result empties them unless a figure says
// otherwise. Every value is bound; the window never writes to the database. A failing Find is
// told to the operator and leaves the list as it was.
//
// Print statistics asks the grouping question (when there is one; Yes takes yesLayout), and for a
// list with rows prints those rows (a list read page by page: the rows of its keys as the database
// holds them at the print, rows deleted since left out), sorted by the layout's sort columns, with
// the period of the Find that made the list (before any Find: the first and last date of the rows)
// and the count of the rows printed (with statisticsFromConditions: the rows of the conditions as
// they stand, see there). A print that takes more than a moment shows its progress and can be
// cancelled.
// Print current row hands the list's current row to the printCurrentRow hook.
//
// A window may also show the current row itself: a header panel of read-only boxes bound to columns
// of the current row (panel, headerFields) and a read-only grid of the current row's lines, the
// rows of another table linked by a column (lines). Both follow the list's current row.
//
// Statistics may instead come from a view (statisticsTable): then Print statistics checks every
// period (statisticsMessage), and prints the view's rows under the conditions set at that moment,
// sorted by the layout's sort columns, with the period of the pickers and, as its count, the
// number of distinct countColumn values among the rows printed.
//
// A second period (optionalPeriod) applies only while its check box is ticked; Find then orders
// by its own order.
//
// A window may show several lists on the tabs of a tab control (tabControl, tabs): the list of the
// Definition on the first tab, each Tab on the next. The conditions are shared; Find, the figures,
// Print statistics and Print current row work on the list of the current tab, and the header panel
// and lines follow the first list.
class QueryForm : public QWidget
{
    Q_OBJECT

public:
    struct Column
    {
        QString field {}; // column of the result
        QString caption {};
        int widthTwips = 0;
        bool number = false;
        QString format {}; // number columns: "#,##0.00" and the like; empty: the plain number
    };

    // A figure under the list: the row count, or the sum of a column (NULL counts as 0); money
    // sums are rounded to cents and shown with two decimals. prefix and suffix frame the figure
    // (" 12次"). Text writes the prefix alone, as a caption that Find puts up.
    struct Total
    {
        enum class Kind { Count, Sum, Money, Text };
        int column = 0;
        Kind kind = Kind::Count;
        QString field {}; // Sum and Money: the column summed
        QString prefix {};
        QString suffix {};
        bool onLoadOnly = false; // written when the window loads; Find leaves it as it stands
        bool onFindOnly = false; // written by Find; the window loads with it empty
        bool whenEmpty = false; // also written for an empty result (" 0份"); otherwise left empty
    };

    // How a name filter compares its text: as part of the name (letter case ignored), or as the
    // whole value, exactly, with the blanks around the text taken away or kept as typed. A box of
    // blanks only adds no condition in either case.
    enum class Match { Contains, Equals, EqualsAsTyped };

    // A name filter: an editable drop-down box whose text must occur in field. The list offers
    // listStatement's values (no placeholders).
    struct NameFilter
    {
        QString name {}; // objectName: "Combo1"
        QString caption {};
        QRect labelTwips {};
        QRect twips {};
        QString field {};
        QString listStatement {};
        Match match = Match::Contains;
        // In place of the comparison on field: a condition with one placeholder, which takes the
        // text as match gives it (an EXISTS over line rows, say). Our own text, never input.
        QString condition {};
        // Blanks typed around the name: trimmed away (true), or kept inside the pattern (false; a
        // box of blanks only still sets no condition).
        bool trimmed = true;
    };

    // A check box that, while checked, adds a fixed condition (no values) to Find, such as
    // "only contracts still valid".
    struct CheckFilter
    {
        QString name {}; // objectName: "Check1"
        QString caption {};
        QRect twips {};
        QString condition {};
    };

    struct Period
    {
        QString field {}; // the date column compared with the period (both days included)
        QString fromName = QStringLiteral("DTPicker1");
        QString toName = QStringLiteral("DTPicker2");
        QString fromCaption {};
        QString toCaption {};
        QRect fromLabelTwips {};
        QRect fromTwips {};
        QRect toLabelTwips {};
        QRect toTwips {};
        int daysBack = 30; // the start's distance from today when the window loads
        QString pattern = QStringLiteral("yyyy-MM-dd");
        QString message = QStringLiteral("起始日期不能晚于截止日期，请核对。");
    };

    // A period that counts only while its check box is ticked (its condition is not used), with
    // its pickers and the box in a frame of their own inside the condition frame.
    struct OptionalPeriod
    {
        Period period {}; // field empty: none
        CheckFilter check {};
        QString frame {};
        QRect frameTwips {}; // relative to the condition frame; the pickers and box relative to it
        QString findOrder {}; // the order of Find while ticked; empty: Definition::findOrder
    };

    // A read-only box of the header panel showing a column of the list's current row.
    struct HeaderField
    {
        QString name {}; // objectName: "Text1(0)"
        QString caption {};
        QRect labelTwips {}; // relative to the panel
        QRect twips {};
        QString column {};
        FieldFormat format {}; // how the value shows (dates and numbers); plain text by default
    };

    // The lines of the current row: the rows of table whose linkColumn equals the current row's
    // linkColumn (no row without a value), in a read-only grid.
    struct Lines
    {
        QString grid {};
        QRect twips {};
        QString table {}; // empty: no lines grid
        QString linkColumn {};
        QString order {};
        QList<Column> columns {};
    };

    // A further list, on a tab of its own: what it reads (as the Definition's table, condition and
    // orders), its grid and figures, and the name filters that do not apply to it.
    struct Tab
    {
        QString caption {};
        QString table {};
        QString condition {};
        QString loadOrder {};
        QString findOrder {};
        QString grid {};
        QList<Column> columns {};
        QList<QPair<int, QString>> footerCaptions {};
        QList<Total> totals {};
        QStringList skippedFilters {}; // objectNames of NameFilters
    };

    struct Button
    {
        QString name {};
        QString caption {};
        QRect twips {};
    };

    // A statistics layout and how its rows are sorted (the grouping column first).
    struct Statistics
    {
        QString layout {};
        QStringList sortColumns {};
    };

    struct Definition
    {
        QString caption {};
        QSize designSize {}; // twips
        int fullWidthTopOffset = 300; // twips below the work area's top
        // The border (a fixed one keeps the placed size) and whether the operator may move the
        // window from where it is placed.
        WindowBorder border { WindowBorder::Style::Sizable, true, true };
        bool movable = true;

        QString table {}; // our own names, never input
        QString condition {}; // a fixed condition of every Find (no values), or empty
        QString loadOrder {}; // the order of the rows shown on load (every row)
        QString findOrder {}; // the order of the rows a Find shows

        QString grid = QStringLiteral("TDBGrid1");
        QRect gridTwips {}; // with tabs: relative to the tab page
        QStringList skippedFilters {}; // name filters that do not apply to the list
        QList<Column> columns {};
        QList<QPair<int, QString>> footerCaptions {}; // fixed footer texts: column, text
        QList<Total> totals {};

        // The tab control (empty: one list, no tabs), its place, the first tab's caption and the
        // further tabs.
        QString tabControl {};
        QRect tabControlTwips {};
        QString firstTabCaption {};
        QList<Tab> tabs {};

        QString frame {}; // objectName of the condition frame; empty: none
        QString frameCaption {};
        QRect frameTwips {}; // the filters, pickers and buttons are placed relative to it
        Period period {};
        QList<NameFilter> filters {};
        QList<CheckFilter> checks {};
        OptionalPeriod optionalPeriod {};

        QString panel {}; // objectName of the header panel; empty: none
        QString panelCaption {};
        QRect panelTwips {};
        QList<HeaderField> headerFields {};
        Lines lines {};

        Button find {};
        Button clear {};
        Button print {};
        Button printCurrent {};
        Button exit {};

        // The grouping question of Print statistics (empty: no question, the "no" layout prints).
        QString groupingQuestion {};
        int groupingStyle = 68;
        Statistics yesLayout {};
        Statistics noLayout {};
        // The labels the statistics layouts show: the period and the row count.
        QString periodFromLabel = QStringLiteral("L_QsRq");
        QString periodToLabel = QStringLiteral("L_JzRq");
        QString countLabel {};
        QString countFormat = QStringLiteral(" %1 次");
        // Print statistics reads the rows afresh under the conditions as they stand at the click
        // (the period checked first, the pickers' dates on the period labels, an empty result
        // printed as such) rather than printing the list's rows; the list is read again after
        // the preview, its first row current.
        bool statisticsFromConditions = false;
        // Print statistics stays disabled from load until the first Find that passes the period
        // check.
        bool printAfterFind = false;
        // Statistics from a view under the conditions set now (see above); empty: the list's rows.
        QString statisticsTable {};
        QString statisticsMessage {}; // the period message of Print statistics; empty: the Find's
        QString countColumn {}; // with statisticsTable: the count is of its distinct values
        // Print current row without a current row: this message (style 16); empty: nothing happens.
        QString noCurrentMessage {};
    };

    explicit QueryForm(const Definition &definition, QWidget *parent = nullptr);
    ~QueryForm() override;

    void setVisible(bool visible) override;
    // Places the window, sets the period, reads the list (its first page) and, once the window
    // has shown it, fills the filter lists. Runs when the window is first shown (again after it
    // was closed).
    bool load();

    // The commands, as their buttons run them.
    bool find(); // false: refused by the period check, or failed (told)
    void clearFilters();
    void printStatistics();
    void printCurrent();

    // The list and grid of the current tab (the only ones without tabs).
    Recordset *list() const;
    LineGrid *grid() const;
    int currentTab() const;
    void setCurrentTab(int index);
    QWidget *control(const QString &name) const;
    QDate periodFrom() const;
    QDate periodTo() const;
    void setPeriod(const QDate &from, const QDate &to);
    // The optional period's pickers and check box (no-ops without one).
    QDate optionalFrom() const;
    QDate optionalTo() const;
    void setOptionalPeriod(const QDate &from, const QDate &to, bool ticked);
    // The lines of the current row (null without a lines grid).
    Recordset *lines() const;
    LineGrid *linesGrid() const;
    // The conditions Find and the view statistics use, as the controls stand now: " where ..."
    // (empty without conditions) with its values bound in order. The statistics view names the
    // columns as the table does. Those of the current tab's list.
    QString whereClause(QVariantList *values) const;
    // Whether the current list is the result of a Find (not the rows read on load).
    bool listFound() const;
    // What Print statistics prints: the list's rows sorted for the Yes or No layout, read by the
    // source's open() (see RecordsetReportDataSource: for a list read page by page, the rows of
    // its keys as the database holds them then, rows deleted since left out), and the labels of
    // those rows: the period of the Find that made the list (before any Find the first and last
    // date of the rows) and their count.
    std::unique_ptr<RecordsetReportDataSource> statisticsRows(bool yes) const;
    QVariantHash statisticsLabels(const QList<QVariantList> &rows) const;
    // With statisticsFromConditions: the statement Print statistics runs for the Yes or No layout
    // under the conditions as they stand, and its values.
    QString statisticsStatement(bool yes, QVariantList *values) const;

protected:
    // Prints the list's rows in the Yes or No layout as statisticsRows() reads them, with the
    // labels labels makes of them (statisticsLabels() when not given), while a progress box shows
    // (ProgressBox: the operator may cancel, and then nothing prints). Rows that cannot be read are
    // told; none left to print (all deleted meanwhile) prints nothing.
    using RowLabels = std::function<QVariantHash(const QList<QVariantList> &rows)>;
    void showListStatistics(bool yes, const RowLabels &labels = {});
    // After load has read the rows.
    virtual void loaded() { }
    // The current row of the list, for Print current row; the list is not empty.
    virtual void printCurrentRow() { }
    // After the list's current row moved (the header panel and the lines already follow it).
    virtual void currentRowChanged() { }
    // Pieces of whereClause for a statement of the window's own, as the controls stand now: the
    // period's conditions (and the optional period's while ticked), and the condition of one name
    // filter (none for a box of blanks), each with its bound values.
    void addPeriodConditions(QStringList *conditions, QVariantList *values) const;
    void addFilterCondition(const QString &name, QStringList *conditions, QVariantList *values) const;
    // While Find builds its statement: further conditions (joined with "and") with their bound
    // values, and the order of the rows found (the Definition's findOrder when left as it is).
    virtual void addFindConditions(QStringList *conditions, QVariantList *values, QString *order) const
    {
        Q_UNUSED(conditions);
        Q_UNUSED(values);
        Q_UNUSED(order);
    }

    void closeEvent(QCloseEvent *event) override;

private:
    void printViewStatistics(bool yes);

    struct Private;
    std::unique_ptr<Private> d;
};
