#pragma once

#include "platform/db/recordset.h"
#include "platform/grid/linegridcolumn.h"

#include "platform/ui/fittedtableview.h"
#include <QHash>
#include <QPointer>
#include <QVariant>

#include <functional>

class LineGridDelegate;
class LineGridModel;
class QLabel;

// An editable grid of lines on a recordset (normally in held mode, so that the lines are saved
// with their header in one transaction, or discarded with it). The owner describes the columns by
// index, as its handlers address them, and hooks into the cell events:
//
//   beforeColumnUpdate  a typed or picked value is about to be stored in the current line; the hook
//                       reads the line (value(), number(): the column being updated gives the new
//                       value), may set other columns and the updated one itself (setValue()), and
//                       may refuse with a message (shown through the prompt layer; the cell stays
//                       open with what was typed).
//   afterColumnUpdate   the value has been stored.
//   cellTextChanged     each keystroke in a cell editor (the look-up follows what is typed).
//   rowAdding           a new line has been added (the operator's first value in the new-line row,
//                       or addRow()): pre-fill it with setValue().
//   deleteKey           Delete pressed on a line (not while a cell is edited): the owner decides,
//                       typically deleteCurrentRow() while editing.
//   doubleClicked       a double click on a cell.
//   buttonClicked       the button of a cell editor (columns with button set).
//
// Enter and Tab commit the cell and move to the next editable cell (shown, not read-only), on to
// the next line, and from the last cell of the last line into the new-line row while new lines
// are allowed; Shift+Tab moves back; Up and Down in a plain cell commit it and move a line. A line
// is added when its first value is committed there, so passing through the new-line row adds
// nothing. Escape drops the typing of a cell, and outside a cell the pending change of the current
// line.
//
// Number columns read typed text as LineGridColumn::numberInput says; a text that is not a number
// (Strict), and a value typed or set that is no finite number (overflow, infinity, NaN) or reaches
// 10^15 (beyond any line figure; a money column keeps 15 digits before the point), are refused with
// a message (style 16, "系统提示"); nothing is stored then.
//
// Permissions: adding (the new-line row is shown), updating existing lines and deleting are
// switched separately, so a window allows new lines only while Editing. Taking a permission away
// closes an open cell without storing its text: an owner that keeps it calls commitEdit() first.
//
// Read-only (setEditable(false)) on a recordset without an update table, it serves as a look-up
// list: the owner's doubleClicked hook copies the row it names.
class LineGrid : public FittedTableView
{
    Q_OBJECT

public:
    explicit LineGrid(QWidget *parent = nullptr);
    ~LineGrid() override;

    // The recordset is not owned; the grid follows its position and moves it with the selection.
    void setRecordset(Recordset *recordset);
    Recordset *recordset() const;
    void setColumns(const QList<LineGridColumn> &columns);
    const LineGridColumn &column(int column) const;
    int columnCount() const;
    // The grid column bound to a recordset column, or -1.
    int columnOf(const QString &field) const;
    LineGridModel *lineModel() const { return m_model; }

    void setAddAllowed(bool allowed);
    void setUpdateAllowed(bool allowed);
    void setDeleteAllowed(bool allowed);
    // All three at once: editable (true) or read-only.
    void setEditable(bool editable);
    bool isAddAllowed() const { return m_addAllowed; }
    bool isUpdateAllowed() const { return m_updateAllowed; }
    bool isDeleteAllowed() const { return m_deleteAllowed; }

    // Drop-down columns. A statement drop-down reads its rows when it is set and on
    // refreshDropDown(), on the recordset's database; false with *error when the statement fails
    // (the rows read before stay).
    bool setDropDown(int column, const LineGridDropDown &dropDown, QString *error = nullptr);
    bool refreshDropDown(int column, QString *error = nullptr);
    bool hasDropDown(int column) const;
    QStringList dropDownEntries(int column) const;

    // Texts of the footer row under the columns ("总计" under the first); the row shows while any
    // column has one.
    void setFooterText(int column, const QString &text);
    QString footerText(int column) const;

    // The current line: its row in the grid (the new-line row counts), and whether it is that row;
    // the current column.
    int currentRow() const;
    int currentColumn() const;
    bool isOnNewRow() const;
    // A value of the current line (during beforeColumnUpdate, the updated column gives the new
    // value). NULL on the new-line row.
    QVariant value(int column) const;
    QString text(int column) const;
    // A value as a number: a number as it is, text by its leading number, NULL and "" as 0.
    double number(int column) const;
    // Sets a value of the current line (on the new-line row, the line is added first). A number
    // column refuses a value that is no finite number, with a message; false then, or when the
    // recordset refuses (message shown too).
    bool setValue(int column, const QVariant &value);

    // Adds a line (when adding is allowed), runs rowAdding and makes it current.
    bool addRow();
    // Deletes the current line (when deleting is allowed); a failure is shown. False when nothing
    // was deleted.
    bool deleteCurrentRow();
    // Commits the cell being edited, if any, through the cell events (the owner's OK calls it
    // before saving). False when the value is refused; the cell then stays open.
    bool commitEdit();
    // Whether a cell editor is open.
    bool isEditingCell() const;

    std::function<bool(int column, QString *message)> beforeColumnUpdate;
    std::function<void(int column)> afterColumnUpdate;
    std::function<void(int column, const QString &text)> cellTextChanged;
    std::function<void()> rowAdding;
    std::function<void()> deleteKey;
    std::function<void(int row, int column)> doubleClicked;
    std::function<void(int column)> buttonClicked;

    // Used by the cell editors.
    bool commitEditor(QWidget *editor);
    bool commitText(int row, int column, const QString &text);
    bool pickDropDown(int column, int entry, const QString &text);
    void editorTextChanged(int column, const QString &text);
    void cellButtonClicked(int column);
    void moveToNextCell(bool forward);
    // Moves by the given number of lines in the same column (the new-line row counts).
    void moveToRow(int step);
    bool isCommitting() const { return m_committing > 0; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void updateGeometries() override;

private:
    struct DropDownRows
    {
        LineGridDropDown definition;
        QStringList columns;
        QList<QVariantList> rows;
    };

    // A typed text as the value to store; false with *message when it is refused.
    bool readTyped(int column, const QString &text, QVariant *value, QString *message) const;
    bool checkNumber(int column, const QVariant &value, QVariant *stored, QString *message) const;
    bool storeValue(int column, const QVariant &value);
    bool ensureLine(int row);
    void refuse(const QString &message);
    void closeEditorWithoutStoring();
    void placeFooter();
    void followRecordset();
    QWidget *openEditor() const;

    LineGridModel *m_model = nullptr;
    LineGridDelegate *m_delegate = nullptr;
    QPointer<Recordset> m_recordset;
    QHash<int, DropDownRows> m_dropDowns;
    QWidget *m_footer = nullptr;
    QList<QLabel *> m_footerLabels; // one per column
    QStringList m_footerTexts; // what the labels show when their column shows whole
    bool m_addAllowed = false;
    bool m_updateAllowed = false;
    bool m_deleteAllowed = false;
    int m_committing = 0;
    bool m_syncing = false;
    int m_pendingColumn = -1;
    QVariant m_pendingValue;
};
