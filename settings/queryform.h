#pragma once

#include <QDate>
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

// The standard query-and-statistics window: a read-only list of a table's rows with figures
// under it (count, sums), a period of two date pickers, name filters, and the buttons Find,
// Clear, Print statistics, Print current row and Exit. Each query window describes itself as data
// (a Definition passed to the constructor); what differs beyond the data goes into the hooks.
//
// Find checks the period (the start may not lie after the end: the period message, and the list
// stays), then reads the rows of the period whose name columns contain the filter texts (part of
// a name, letter case ignored, % and _ taken literally), ordered by findOrder, and writes the
// footers; an empty result empties the figures. Every value is bound; the window never writes to
// the database. A failing Find is told to the operator.
//
// Print statistics asks the grouping question (when there is one) and prints the rows the list
// shows, sorted by the chosen layout's sort columns, in that layout, with the period of the Find
// that made the list (before any Find: the first and last date of the rows) and the row count.
// Print current row hands the list's current row to the printCurrentRow hook.
//
// Optional parts for windows that need them (not used by every query window): the hooks
// currentRowChanged (a read-only header panel or lines grid of the current row goes there).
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
    // (" 12次").
    struct Total
    {
        enum class Kind { Count, Sum, Money };
        int column = 0;
        Kind kind = Kind::Count;
        QString field {}; // Sum and Money: the column summed
        QString prefix {};
        QString suffix {};
    };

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

        QString table {}; // our own names, never input
        QString condition {}; // a fixed condition of every Find (no values), or empty
        QString loadOrder {}; // the order of the rows shown on load (every row)
        QString findOrder {}; // the order of the rows a Find shows

        QString grid = QStringLiteral("TDBGrid1");
        QRect gridTwips {};
        QList<Column> columns {};
        QList<QPair<int, QString>> footerCaptions {}; // fixed footer texts: column, text
        QList<Total> totals {};

        QString frame {}; // objectName of the condition frame; empty: none
        QString frameCaption {};
        QRect frameTwips {}; // the filters, pickers and buttons are placed relative to it
        Period period {};
        QList<NameFilter> filters {};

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
    };

    explicit QueryForm(const Definition &definition, QWidget *parent = nullptr);
    ~QueryForm() override;

    void setVisible(bool visible) override;
    // Places the window, sets the period, reads every row and fills the filter lists. Runs when
    // the window is first shown (again after it was closed).
    bool load();

    // The commands, as their buttons run them.
    bool find(); // false: refused by the period check, or failed (told)
    void clearFilters();
    void printStatistics();
    void printCurrent();

    Recordset *list() const;
    LineGrid *grid() const;
    QWidget *control(const QString &name) const;
    QDate periodFrom() const;
    QDate periodTo() const;
    void setPeriod(const QDate &from, const QDate &to);
    // The period the statistics print: the one of the Find that made the list; before any Find
    // the first and last date of the rows (invalid dates for no rows).
    QPair<QDate, QDate> listPeriod() const;

protected:
    // After load has read the rows.
    virtual void loaded() { }
    // The current row of the list, for Print current row; the list is not empty.
    virtual void printCurrentRow() { }
    // After the list's current row moved (header panels or line grids of the current row).
    virtual void currentRowChanged() { }

    void closeEvent(QCloseEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
