#pragma once

#include "platform/db/documentnumber.h"
#include "platform/grid/linegridcolumn.h"
#include "forms/recordform.h"

#include <QDate>
#include <QPair>

class LineGrid;
class QComboBox;

// The header-and-lines window: a RecordForm on a header table (the list of documents at the left,
// the header's fields on tab pages) with the document's lines in an editable LineGrid under them
// and a hidden look-up grid that offers rows of another table while the operator types in a line.
// Contracts, letters of credit, document sheets, booking notes, bills of lading and registers are
// configurations of it: the form's Definition (controls, list, header table) plus a Document
// (lines, look-up, numbering, choice lists, picks) and a few hooks.
//
// The lines are read through one link (the header's key column = the lines' link column) into a
// held recordset: they are reloaded when the current document changes while Browsing, kept in
// memory while Editing, written with the header in one transaction by OK (every line gets the
// header's number then), and dropped by Cancel. OK on a stored document first checks, in its
// transaction, that the header is still stored under the number its lines were read by (locking
// the row on the server), and refuses the save with conflictMessage, writing nothing, when another
// operator has deleted or renumbered it; lines another operator saved meanwhile follow a new
// number. Delete locks the header the same way before it removes the lines and the header in one
// transaction, so no line is ever left without its header. While Editing the list, the navigation buttons, the date filter and the
// browsing-only buttons are disabled, and lines may be added, changed and deleted; while Browsing
// the lines are read-only.
//
// Add proposes the next document number (NextDocumentNumber) and the default dates, and starts
// with no lines: the lines of a new document are only those its operator types or imports, never
// rows stored under the proposed number. OK takes the number inside its transaction, under the
// numbering's lock (takeDocumentNumber): when another operator has saved the proposed number
// meanwhile, the document and its lines are saved under the next free one, without touching
// anyone else's lines, and the operator is told the new number. A number typed over the proposal
// that is already in use is refused with takenMessage.
class HeaderLinesForm : public RecordForm
{
    Q_OBJECT

public:
    struct Lines
    {
        QString grid = QStringLiteral("TDBGrid1"); // objectName of the lines grid
        QRect twips;
        QString container;
        QString table; // the lines table
        QString keyColumn = QStringLiteral("row_id"); // the lines' own key
        QString linkColumn; // the lines' column holding the header's number
        QString orderBy = QStringLiteral("row_id");
        QList<LineGridColumn> columns;
        // A new line typed in the grid: line column <- trimmed text of the header box of that
        // objectName; columns set to 0; and a column that takes the count of lines (empty: none).
        QList<QPair<int, QString>> newLineFields;
        QList<int> newLineZeros;
        QString lineCountColumn;
        // Further columns of a new line's record (shown or not) set to a fixed value.
        QList<QPair<QString, QVariant>> newLineValues;
    };

    struct LookUp
    {
        QString grid; // empty: no look-up
        QRect twips;
        QString container;
        QList<LineGridColumn> columns;
        // A double click copies the look-up row into the current line: look-up column (by name)
        // -> line column (by index), then line column <- trimmed text of a header box (objectName).
        QList<QPair<QString, int>> copies;
        QList<QPair<int, QString>> fieldCopies;
    };

    // A list of names for combo boxes of the combo array: the first column of the statement's rows.
    struct ChoiceList
    {
        QString statement;
        QList<int> combos;
        QStringList others = {}; // further boxes, by name, that list the same values (a finder)
    };

    // A pick box: a combo box of the combo array whose text names a record of another table. The
    // text picked from its list, or typed and then left (Tab, Enter, a click elsewhere) or confirmed
    // by OK, is looked up trimmed and without regard to case, as the codes' unique keys compare
    // them, whether or not the list has arrived: the box then shows the record's own key and the
    // statement's columns are copied into the header's columns. A text that names nothing is
    // refused at OK with notFoundMessage (%1: the text); nothing is stored half-filled.
    struct Pick
    {
        int combo = -1;
        // "select <columns> from <table> [where <condition>] [order by ...]" without the key's
        // comparison, which the window adds (the first row found counts). Empty: the window's own
        // pick (ownPick) looks the text up and does what picking it does, where that is more than
        // copying columns; the box is looked up and refused at OK all the same.
        QString statement;
        QString key; // the column of the statement's table that the box's text names
        QList<QPair<QString, QString>> copies; // statement column -> header column
        QString notFoundMessage = QStringLiteral("%1 不存在，请从列表中选择。");
    };

    struct Document
    {
        QString keyColumn; // the header's number column, shown in field numberField
        int numberField = 0;
        DocumentNumbering numbering; // no prefix: Add proposes no number
        // Header columns that follow the number when OK saves under another one than proposed,
        // as long as they still hold the number they were given (a shown copy of the key).
        QStringList numberCopies;
        // Other tables' columns that name the document by its number (table, column): a document
        // saved under another number than it was stored under takes them along in OK's transaction.
        QList<QPair<QString, QString>> references;
        // Dates Add writes: field index -> days after today.
        QList<QPair<int, int>> addDates;
        // Date fields checked when the focus leaves them while Editing.
        QList<int> dateFields;
        QString dateMessage = QStringLiteral("日期输入有误，请重新核对！");
        QString renumberedMessage = QStringLiteral("编号 %1 已被他人使用，本单据已保存为 %2。");
        QString takenMessage = QStringLiteral("编号 %1 已经存在，请换一个编号。");
        // The number could not be taken (another save kept the numbering busy, or an older program
        // kept saving the next numbers without the lock); the document stays as typed.
        QString numberBusyMessage = QStringLiteral("编号 %1 暂时不能保存，请稍后再按确定。");
        // A stored document that another operator deleted or renumbered since it was read.
        QString conflictMessage = QStringLiteral("记录已被其他用户修改或删除，请重新打开窗口后再试。");
        QString comboArray = QStringLiteral("Combo1");
        QString list = QStringLiteral("TDBGrid3");
        // The date filter: a DatePicker control narrowing the list to one date of dateColumn.
        QString dateFilter;
        QString dateColumn;
        QStringList browsingOnly; // further controls usable only while Browsing
        Lines lines;
        LookUp lookUp;
        QList<ChoiceList> choiceLists;
        QList<Pick> picks;
    };

    HeaderLinesForm(const Definition &form, const Document &document, QWidget *parent = nullptr);
    ~HeaderLinesForm() override;

    LineGrid *lines() const;
    LineGrid *lookUp() const; // nullptr without a look-up
    Recordset *lineRecordset() const;
    Recordset *lookUpRecordset() const;
    QComboBox *combo(int index) const;
    // The trimmed text of the number field.
    QString number() const;
    // The trimmed text of a header box (line, multi-line or combo box) by objectName.
    QString boxText(const QString &name) const;
    bool isEditing() const;

    // Narrows the list to the documents of one date (the date filter's change runs it).
    bool filterByDate(const QDate &date);
    // Runs the pick of that combo for its current text, as a completed pick in its list does; true
    // when a record was found and copied.
    bool pick(int combo);

    // The number a document stored in table (a header table) under number goes by now, when an
    // operator saved it under another number since (OK keeps every such renumbering, in its
    // transaction, in corvane_renumbered); renumbered again, the last one. Empty when it was never
    // renumbered, and with *error when it cannot be read. For a window still holding the old
    // number, to say what became of it.
    static QString renumberedTo(
        const Database &database, const QString &table, const QString &number, QString *error = nullptr);

protected:
    void loaded() override;
    void stateApplied(State state) override;
    void newRecordAdded() override;
    void recordSaved() override;
    void recordDeleted() override;
    void editCancelled() override;
    bool writeRecord(QString *error) override;
    bool removeRecord(QString *error) override;
    QString conflictMessage() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Hooks of the lines side.
    virtual bool beforeLineUpdate(int column, QString *message)
    {
        Q_UNUSED(column);
        Q_UNUSED(message);
        return true;
    }
    virtual void lineTextChanged(int column, const QString &text)
    {
        Q_UNUSED(column);
        Q_UNUSED(text);
    }
    // After a double click has copied a look-up row into the current line.
    virtual void lookUpCopied() { }
    // What a pick came to. Refused: the record named was not taken, the window has told the
    // operator why and the box holds again what it held before; Failed: it could not be read (told).
    enum class PickResult { Empty, Found, NotFound, Refused, Failed };
    // The pick of a box whose Pick has no statement, for its trimmed text (never empty): looks the
    // text up as Sql::keyMatches compares it and takes what it names as a pick in the list does.
    virtual PickResult ownPick(int combo, const QString &text)
    {
        Q_UNUSED(combo);
        Q_UNUSED(text);
        return PickResult::NotFound;
    }
    // After a completed pick; found: a row was read and copied.
    virtual void picked(int combo, bool found)
    {
        Q_UNUSED(combo);
        Q_UNUSED(found);
    }

    // Runs inside OK's transaction, before the header and lines under number are written: false
    // with *error refuses the save (nothing is written, the document stays as typed).
    virtual bool checkBeforeWrite(const QString &number, QString *error)
    {
        Q_UNUSED(number);
        Q_UNUSED(error);
        return true;
    }

    // Runs inside Delete's transaction, before the lines and the header of number are deleted:
    // false with *error keeps the document (nothing is deleted; *error is shown to the operator).
    virtual bool checkBeforeRemove(const QString &number, QString *error)
    {
        Q_UNUSED(number);
        Q_UNUSED(error);
        return true;
    }

    // Shows the look-up grid with the rows of a statement; false (after telling the operator) when
    // it cannot be read.
    bool showLookUp(const QString &statement, const QVariantList &values);
    // Reads the lines of the given number into the held lines recordset (pending changes dropped).
    bool reloadLines(const QString &number);
    // Removes every line from memory (the line being typed first), before a fill puts others in;
    // OK writes the removal, Cancel brings the lines back. False after telling the operator.
    bool clearLines();

private:
    void fillChoiceLists();
    PickResult runPick(const Pick &pick);
    void newLine();
    void copyLookUpRow(int row);
    // How OK treats the number: written as it is (an edited document, a window that does not
    // number), the operator's own for a new document (refused when in use), or the proposal (the
    // next free one when in use).
    enum class NumberUse { Given, Typed, Proposed };
    // Why the number kept a save from being written: in use (a typed number), or not to be had.
    enum class NumberRefusal { None, Taken, Busy };
    bool openLines(const QString &condition, const QVariantList &values, const QString &number);
    bool linkLines(const QString &number);
    bool renumber(const QString &number, QString *error);
    // Inside a transaction: locks the stored header of row key, which must still hold number (the
    // one its lines were read by); false with conflictMessage when it was deleted or renumbered.
    bool lockStoredHeader(const Database &database, const QVariant &key, const QString &number, QString *error);
    bool saveUnder(const QString &number, NumberUse use, QString *savedAs, NumberRefusal *refusal, QString *error);
    bool carryReferences(
        const QString &stored, const QString &number, const Database &database, QString *error);
    void followCurrent();

    Document m_doc;
    QString m_baseSource;
    LineGrid *m_lines = nullptr;
    LineGrid *m_lookUp = nullptr;
    Recordset *m_lineSet = nullptr;
    Recordset *m_lookUpSet = nullptr;
    QString m_loadedNumber;
    bool m_linesLoaded = false;
    QString m_proposedNumber; // the number Add proposed; empty when not adding
    QString m_renumberedTo;
    QHash<QWidget *, FieldFormat> m_dateFormats;
};
