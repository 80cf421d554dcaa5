/*
 * Presents the records of a Recordset as an editable grid of lines, with an extra new-line row at
 * the end while adding is allowed. Grid and recordset follow each other: moving the current cell
 * moves or finishes the record, and the recordset's own moves move the cell, with m_syncing
 * stopping the echo. Typed text comes back through commitText(). It checks the text, moves onto
 * the line, lets beforeColumnUpdate see and change the value while it is pending, stores it and
 * then calls afterColumnUpdate. Drop-down rows, per-column footer texts and keyboard movement
 * between editable cells sit around that path.
 */
#include "platform/grid/linegrid.h"

#include "platform/db/decimalnumber.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/grid/linegriddelegate.h"
#include "platform/grid/linegridmodel.h"
#include "platform/report/reportvalueformatter.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {


// Counts nested commits, so that the focus leaving an editor for a message about it is no new commit.
class CommitScope
{
public:
    // Raises the caller's counter for the scope's lifetime; copying is deleted, so each scope
    // lowers it exactly once.
    explicit CommitScope(int &depth)
        : m_depth(depth)
    {
        ++m_depth;
    }
    ~CommitScope() { --m_depth; }
    CommitScope(const CommitScope &) = delete;
    CommitScope &operator=(const CommitScope &) = delete;

private:
    int &m_depth;
};

// Position of name in names, compared without regard to case; -1 when it is absent.
int indexOfName(const QStringList &names, const QString &name)
{
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

// The model and the delegate are both parented to the grid, so they go with it.
LineGrid::LineGrid(QWidget *parent)
    : FittedTableView(parent)
    , m_model(new LineGridModel(this))
    , m_delegate(new LineGridDelegate(this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts on typing, a double-click, the platform's edit key or a click on the already
    // selected cell; only one cell is selected at a time.
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
        | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setTabKeyNavigation(true);
    verticalHeader()->setFixedWidth(14);
}

LineGrid::~LineGrid()
{
    // An editor losing the focus while the grid goes away stores nothing.
    const QList<QWidget *> editors
        = viewport()->findChildren<QWidget *>(u"cellEditor"_s, Qt::FindDirectChildrenOnly);
    for (QWidget *editor : editors)
        editor->setProperty(LineGridDelegate::HandledProperty, true);
}

void LineGrid::setRecordset(Recordset *recordset)
{
    // Only the connections from the old recordset to this grid are dropped, so its other listeners
    // keep theirs.
    if (m_recordset)
        disconnect(m_recordset, nullptr, this, nullptr);
    m_recordset = recordset;
    m_model->setRecordset(recordset);
    if (recordset) {
        connect(recordset, &Recordset::currentChanged, this, &LineGrid::followRecordset);
        connect(recordset, &Recordset::reset, this, &LineGrid::followRecordset);
    }
    // Runs once now, so the current cell matches the new recordset's position without waiting for
    // a signal.
    followRecordset();
}

Recordset *LineGrid::recordset() const
{
    return m_recordset;
}

void LineGrid::setColumns(const QList<LineGridColumn> &columns)
{
    m_model->setColumns(columns);
    QList<int> widths;
    for (int i = 0; i < columns.size(); ++i) {
        setColumnHidden(i, columns.at(i).hidden);
        // Widths are given in twips and converted to pixels before FittedTableView takes them as
        // design widths.
        widths.append(Twips::toPixels(columns.at(i).widthTwips));
    }
    setDesignColumnWidths(widths);
}

const LineGridColumn &LineGrid::column(int column) const
{
    // An out-of-range column, -1 included, yields a default column instead of failing, so callers
    // can read its kind and caption without checking first.
    static const LineGridColumn none;
    const QList<LineGridColumn> &columns = m_model->columns();
    return column >= 0 && column < columns.size() ? columns.at(column) : none;
}

int LineGrid::columnCount() const
{
    return int(m_model->columns().size());
}

int LineGrid::columnOf(const QString &field) const
{
    const QList<LineGridColumn> &columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i) {
        // Matches the column's field name without regard to case; -1 when no column shows the
        // field.
        if (columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void LineGrid::closeEditorWithoutStoring()
{
    if (QWidget *editor = openEditor()) {
        // Marked handled before the close signal, so openEditor() no longer counts the editor as
        // open; RevertModelCache closes it without storing the typed text.
        editor->setProperty(LineGridDelegate::HandledProperty, true);
        Q_EMIT m_delegate->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
}

void LineGrid::setAddAllowed(bool allowed)
{
    // Only an editor on the new-line row is dropped, since that row can no longer add a line;
    // setUpdateAllowed() does the reverse for existing lines.
    if (!allowed && isOnNewRow())
        closeEditorWithoutStoring();
    m_addAllowed = allowed;
    m_model->setNewRowShown(allowed);
}

void LineGrid::setUpdateAllowed(bool allowed)
{
    if (!allowed && !isOnNewRow())
        closeEditorWithoutStoring();
    m_updateAllowed = allowed;
    m_model->setUpdateAllowed(allowed);
}

void LineGrid::setDeleteAllowed(bool allowed)
{
    m_deleteAllowed = allowed;
}

void LineGrid::setEditable(bool editable)
{
    // Grants or withdraws all three rights together.
    setAddAllowed(editable);
    setUpdateAllowed(editable);
    setDeleteAllowed(editable);
}

bool LineGrid::setDropDown(int column, const LineGridDropDown &dropDown, QString *error)
{
    DropDownRows rows;
    rows.definition = dropDown;
    // A fixed list becomes rows of a single column named "value"; the rows of a statement are read
    // by refreshDropDown() instead.
    if (dropDown.statement.isEmpty()) {
        rows.columns = { u"value"_s };
        for (const QString &entry : dropDown.list)
            rows.rows.append({ entry });
    }
    // Replaces any earlier definition for the column.
    m_dropDowns.insert(column, rows);
    return refreshDropDown(column, error);
}

bool LineGrid::refreshDropDown(int column, QString *error)
{
    auto it = m_dropDowns.find(column);
    // A fixed list or a column without a drop-down needs no reading and reports success.
    if (it == m_dropDowns.end() || it->definition.statement.isEmpty())
        return true;
    // Reads through the recordset's database when there is one, and through the shared connection
    // otherwise.
    const Database database = m_recordset ? m_recordset->database() : Database::shared();
    QSqlQuery query(database.sql());
    QString message;
    // On failure the rows read before stay as they were.
    if (!Sql::exec(query, it->definition.statement, it->definition.values, &message)) {
        if (error)
            *error = message;
        return false;
    }
    // Column names are kept so that valueColumn and the copies can find a field by name.
    const QSqlRecord record = query.record();
    it->columns.clear();
    for (int i = 0; i < record.count(); ++i)
        it->columns.append(record.fieldName(i));
    it->rows.clear();
    while (query.next()) {
        QVariantList row;
        for (int i = 0; i < record.count(); ++i)
            row.append(query.value(i));
        it->rows.append(row);
    }
    return true;
}

bool LineGrid::hasDropDown(int column) const
{
    return m_dropDowns.contains(column);
}

QStringList LineGrid::dropDownEntries(int column) const
{
    QStringList entries;
    const auto it = m_dropDowns.constFind(column);
    if (it == m_dropDowns.cend())
        return entries;
    const QString valueColumn = it->definition.valueColumn;
    // An empty valueColumn means the first column. A name that is not found gives index -1, and
    // QList::value() then returns an invalid QVariant for every row.
    const int valueIndex = valueColumn.isEmpty() ? 0 : indexOfName(it->columns, valueColumn);
    for (const QVariantList &row : it->rows)
        entries.append(Sql::text(row.value(valueIndex)));
    return entries;
}

void LineGrid::setFooterText(int column, const QString &text)
{
    // Negative columns are ignored.
    if (column < 0)
        return;
    // The footer is made on first use and from then on is placed again after column resizes,
    // column moves and horizontal scrolling.
    if (!m_footer) {
        m_footer = new QWidget(this);
        m_footer->setObjectName(u"footer"_s);
        m_footer->setAutoFillBackground(true);
        m_footer->setBackgroundRole(QPalette::Button);
        connect(horizontalHeader(), &QHeaderView::sectionResized, this, &LineGrid::placeFooter);
        connect(horizontalHeader(), &QHeaderView::sectionMoved, this, &LineGrid::placeFooter);
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &LineGrid::placeFooter);
    }
    // Labels are added up to this column so that label indexes match grid columns; each new label
    // starts with empty text.
    while (m_footerLabels.size() <= column) {
        auto *label = new QLabel(m_footer);
        label->setObjectName(u"footer("_s + QString::number(m_footerLabels.size()) + u')');
        label->setIndent(3);
        m_footerLabels.append(label);
        m_footerTexts.append(QString());
    }
    m_footerTexts[column] = text;
    m_footerLabels.at(column)->setText(text);
    // Lets updateGeometries() decide whether the footer shows and reserve its margin.
    updateGeometries();
}

QString LineGrid::footerText(int column) const
{
    return m_footerTexts.value(column);
}

void LineGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // The footer shows while any column has a non-empty text; clearing every text hides it.
    const bool shown = std::any_of(
        m_footerTexts.cbegin(), m_footerTexts.cend(), [](const QString &text) { return !text.isEmpty(); });
    if (!m_footer)
        return;
    m_footer->setVisible(shown);
    if (!shown)
        return;
    const int height = verticalHeader()->defaultSectionSize();
    const QMargins margins = viewportMargins();
    // Keeps the left, top and right margins and sets the bottom one to the height of one row,
    // where the footer stands.
    setViewportMargins(margins.left(), margins.top(), margins.right(), height);
    placeFooter();
}

void LineGrid::placeFooter()
{
    // Placed also while the grid stands on a page not shown (isHidden, not isVisible): it must
    // stand in its own row when the page comes up.
    if (!m_footer || m_footer->isHidden())
        return;
    // The viewport's geometry is in grid coordinates, so the footer starts one pixel below the
    // viewport's last line.
    const QRect area = viewport()->geometry();
    const int height = verticalHeader()->defaultSectionSize();
    // In the margin under the rows (above the horizontal scroll bar), across the row headers too.
    m_footer->setGeometry(frameWidth(), area.bottom() + 1, area.right() + 1 - frameWidth(), height);
    for (int i = 0; i < m_footerLabels.size(); ++i) {
        QLabel *label = m_footerLabels.at(i);
        // Labels for columns the model lacks or the grid hides are hidden instead of placed.
        const bool inGrid = i < m_model->columnCount() && !isColumnHidden(i);
        label->setVisible(inGrid);
        if (!inGrid)
            continue;
        // Scrolled with the columns, a total cut by the viewport's edge is shown as a cell is.
        const ShownText shown = shownText(m_footerTexts.at(i),
            QRect(columnViewportPosition(i), 0, columnWidth(i), height), QRect(0, 0, area.width(), height),
            label->fontMetrics(), label->indent());
        // shownText() works in viewport coordinates, while the label lives in the footer, which
        // starts at frameWidth(); the rect is shifted by the viewport's left edge less that width.
        label->setGeometry(shown.rect.translated(area.left() - frameWidth(), 0));
        label->setText(shown.text);
        // Number columns align their footer text to the right, all others to the left.
        label->setAlignment(column(i).kind == LineGridColumn::Kind::Number
                ? Qt::AlignRight | Qt::AlignVCenter
                : Qt::AlignLeft | Qt::AlignVCenter);
    }
}

int LineGrid::currentColumn() const
{
    // -1 when no cell is current.
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

int LineGrid::currentRow() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

bool LineGrid::isOnNewRow() const
{
    return m_model->isNewRow(currentRow());
}

QVariant LineGrid::value(int column) const
{
    // While beforeColumnUpdate runs, the column being committed reads the typed value that is not
    // yet stored.
    if (column == m_pendingColumn && column >= 0)
        return m_pendingValue;
    // The new-line row, and a recordset without a current record, have no values.
    if (!m_recordset || isOnNewRow() || !m_recordset->hasCurrent())
        return {};
    return m_recordset->value(m_model->sourceColumn(column));
}

QString LineGrid::text(int column) const
{
    return Sql::text(value(column));
}

double LineGrid::number(int column) const
{
    const QVariant v = value(column);
    // A null value counts as 0; a value of a number type converts directly, and any other value
    // goes through LeadingNumber on its text.
    if (v.isNull())
        return 0.0;
    if (ReportValueFormatter::isNumberType(v))
        return v.toDouble();
    return LeadingNumber(Sql::text(v));
}

bool LineGrid::checkNumber(int column, const QVariant &value, QVariant *stored, QString *message) const
{
    *stored = value;
    const LineGridColumn &definition = this->column(column);
    // Only number columns are checked; other columns, and null values, are stored as given.
    if (definition.kind != LineGridColumn::Kind::Number || value.isNull())
        return true;
    double n = 0;
    if (value.typeId() == QMetaType::QString) {
        // A blank text in a number column stores NULL, not 0.
        if (value.toString().trimmed().isEmpty()) {
            *stored = QVariant();
            return true;
        }
        n = LeadingNumber(value.toString());
    } else {
        // A value that is neither text nor convertible to double is refused with the column's
        // caption.
        bool ok = false;
        n = value.toDouble(&ok);
        if (!ok) {
            *message = definition.caption + u"必须是数字，请重新输入！"_s;
            return false;
        }
    }
    // Infinities, NaN and magnitudes at or beyond TypedNumberLimit are refused; an accepted number
    // is stored as a double.
    if (!std::isfinite(n) || std::fabs(n) >= TypedNumberLimit) {
        *message = definition.caption + u"的数值超出范围，请重新输入！"_s;
        return false;
    }
    *stored = n;
    return true;
}

bool LineGrid::readTyped(int column, const QString &text, QVariant *value, QString *message) const
{
    const LineGridColumn &definition = this->column(column);
    if (definition.kind != LineGridColumn::Kind::Number) {
        // Code columns refuse text that Sql::controlCharacterRefusal() objects to; empty text in
        // any such column stores NULL.
        if (definition.holdsCode) {
            if (const QString refusal = Sql::controlCharacterRefusal(text); !refusal.isEmpty()) {
                *message = refusal;
                return false;
            }
        }
        *value = text.isEmpty() ? QVariant() : QVariant(text);
        return true;
    }
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        *value = QVariant();
        return true;
    }
    // Every number column reads a typed text by one rule: the whole text is a number, with
    // thousands separators in their places; "1,200" is 1200 and "12 kg" is refused, never 12.
    DecimalNumber number;
    if (!DecimalNumber::parseTyped(trimmed, &number)) {
        *message = definition.caption + u"必须是数字，请重新输入！"_s;
        return false;
    }
    // The parsed number still passes checkNumber() for the range rule and its stored form.
    return checkNumber(column, number.toDouble(), value, message);
}

void LineGrid::refuse(const QString &message)
{
    // Held while the message box is up, so m_committing stays raised during it.
    CommitScope scope(m_committing);
    Prompt::message(message, 16, u"系统提示"_s);
}

bool LineGrid::storeValue(int column, const QVariant &value)
{
    // The grid column is mapped to its recordset field; without a recordset or with a negative
    // source nothing is stored and false is returned.
    const int source = m_model->sourceColumn(column);
    if (!m_recordset || source < 0)
        return false;
    // A refused write shows the recordset's own error and returns false.
    if (!m_recordset->setValue(source, value)) {
        refuse(m_recordset->lastError());
        return false;
    }
    return true;
}

bool LineGrid::setValue(int column, const QVariant &value)
{
    // A value set on the new-line row first adds a record to hold it. The column being committed
    // is excluded because commitText() has already added the line.
    if (isOnNewRow() && column != m_pendingColumn && !addRow())
        return false;
    QVariant stored;
    QString message;
    if (!checkNumber(column, value, &stored, &message)) {
        refuse(message);
        return false;
    }
    // Setting the column being committed, from beforeColumnUpdate, replaces the pending value that
    // commitText() stores next, instead of writing it now.
    if (column == m_pendingColumn) {
        m_pendingValue = stored;
        return true;
    }
    return storeValue(column, stored);
}

bool LineGrid::addRow()
{
    if (!m_addAllowed || !m_recordset)
        return false;
    if (!m_recordset->addNew()) {
        refuse(m_recordset->lastError());
        return false;
    }
    // rowAdding runs once the new record exists, so it can set values on it.
    if (rowAdding)
        rowAdding();
    return true;
}

bool LineGrid::deleteCurrentRow()
{
    if (!m_deleteAllowed || !m_recordset || isOnNewRow() || currentRow() < 0)
        return false;
    // The recordset is moved onto the grid's current row first, in case the two stand on different
    // rows.
    if (!ensureLine(currentRow()))
        return false;
    if (!m_recordset->deleteCurrent()) {
        refuse(m_recordset->lastError());
        return false;
    }
    return true;
}

bool LineGrid::ensureLine(int row)
{
    // The new-line row means adding a record; any other row must lie within recordCount().
    if (m_model->isNewRow(row))
        return addRow();
    if (!m_recordset || row < 0 || row >= m_recordset->recordCount())
        return false;
    // Moves only when the recordset stands elsewhere, and reports a failed move.
    if (m_recordset->position() != row && !m_recordset->moveTo(row)) {
        refuse(m_recordset->lastError());
        return false;
    }
    return true;
}

bool LineGrid::commitText(int row, int column, const QString &text)
{
    CommitScope scope(m_committing);
    if (text == m_model->editText(row, column))
        return true; // nothing typed: no events, and the new-line row stays empty
    // A NUL character is refused before any parsing.
    if (text.contains(QChar(0))) {
        refuse(Sql::nulRefusal());
        return false;
    }
    QVariant value;
    QString message;
    // The text is checked before the line is added or moved to, so a refused value leaves the
    // recordset where it was.
    if (!readTyped(column, text, &value, &message)) {
        refuse(message);
        return false;
    }
    if (!ensureLine(row))
        return false;
    // The pending pair lets value() and setValue() see the typed value while beforeColumnUpdate
    // decides. The handler can refuse with a message, refuse silently, or change the value.
    m_pendingColumn = column;
    m_pendingValue = value;
    const bool accepted = !beforeColumnUpdate || beforeColumnUpdate(column, &message);
    // Whatever the handler left pending is what gets stored. Pending state is cleared before
    // storing, so later reads go to the recordset.
    const QVariant stored = m_pendingValue;
    m_pendingColumn = -1;
    m_pendingValue = QVariant();
    if (!accepted) {
        if (!message.isEmpty())
            refuse(message);
        return false;
    }
    if (!storeValue(column, stored))
        return false;
    // afterColumnUpdate runs only once the value is in the recordset.
    if (afterColumnUpdate)
        afterColumnUpdate(column);
    return true;
}

QWidget *LineGrid::openEditor() const
{
    // A closed editor is hidden (and deleted later) or marked as handled by the delegate.
    const QList<QWidget *> editors
        = viewport()->findChildren<QWidget *>(u"cellEditor"_s, Qt::FindDirectChildrenOnly);
    for (QWidget *editor : editors) {
        // Only a visible editor not yet marked handled counts as open.
        if (editor->isVisible() && !editor->property(LineGridDelegate::HandledProperty).toBool())
            return editor;
    }
    return nullptr;
}

bool LineGrid::isEditingCell() const
{
    return openEditor() != nullptr;
}

bool LineGrid::commitEditor(QWidget *editor)
{
    const QModelIndex index = currentIndex();
    // With no current cell there is nothing to commit, which counts as success.
    if (!index.isValid())
        return true;
    return commitText(index.row(), index.column(), LineGridDelegate::editorText(editor));
}

bool LineGrid::commitEdit()
{
    QWidget *editor = openEditor();
    if (!editor)
        return true;
    // A refused commit leaves the editor open for correction.
    if (!commitEditor(editor))
        return false;
    // Marked handled before closing, so its loss of focus does not commit the same text a second
    // time.
    editor->setProperty(LineGridDelegate::HandledProperty, true);
    Q_EMIT m_delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

bool LineGrid::pickDropDown(int column, int entry, const QString &text)
{
    const int row = currentRow();
    if (!commitText(row, column, text))
        return false;
    const auto it = m_dropDowns.constFind(column);
    // Without a drop-down, or with an entry index out of range, only the text is stored.
    if (it == m_dropDowns.cend() || entry < 0 || entry >= it->rows.size())
        return true;
    // Each copy takes a field of the picked row by name and sets it into a target grid column
    // through setValue(), so number checks apply. A field that is not found is skipped, and the
    // first refusal stops the rest.
    for (const auto &[source, target] : it->definition.copies) {
        const int at = indexOfName(it->columns, source);
        if (at >= 0 && !setValue(target, it->rows.at(entry).value(at)))
            return false;
    }
    return true;
}

void LineGrid::editorTextChanged(int column, const QString &text)
{
    if (cellTextChanged)
        cellTextChanged(column, text);
}

void LineGrid::cellButtonClicked(int column)
{
    if (buttonClicked)
        buttonClicked(column);
}

void LineGrid::moveToNextCell(bool forward)
{
    const int rows = m_model->rowCount();
    const int columns = m_model->columnCount();
    if (rows == 0 || columns == 0)
        return;
    QModelIndex current = currentIndex();
    int row = current.isValid() ? current.row() : 0;
    // With no current cell the walk starts in row 0, just before the first column going forward or
    // just after the last going back.
    int col = current.isValid() ? current.column() : (forward ? -1 : columns);
    for (;;) {
        // Walks row by row. With 3 columns, forward from row 0 column 2 reaches row 1 column 0,
        // and backward from row 1 column 0 reaches row 0 column 2; cells that are not editable are
        // skipped.
        col += forward ? 1 : -1;
        if (col >= columns) {
            col = 0;
            ++row;
        } else if (col < 0) {
            col = columns - 1;
            --row;
        }
        if (row < 0 || row >= rows)
            return; // no further cell: the current one stays
        const QModelIndex next = m_model->index(row, col);
        if (m_model->flags(next) & Qt::ItemIsEditable) {
            setCurrentIndex(next);
            return;
        }
    }
}

void LineGrid::moveToRow(int step)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const int row = current.row() + step;
    // A step past either end is ignored, and the column stays the same.
    if (row >= 0 && row < m_model->rowCount())
        setCurrentIndex(m_model->index(row, current.column()));
}

void LineGrid::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        // Return, Enter and Tab all move to the next editable cell, with Shift reversing the
        // direction; the event is accepted so the base view does nothing more.
        moveToNextCell(!(event->modifiers() & Qt::ShiftModifier));
        event->accept();
        return;
    case Qt::Key_Backtab:
        moveToNextCell(false);
        event->accept();
        return;
    case Qt::Key_Delete:
        // Delete only calls the deleteKey handler, and only when a row is current; the grid
        // deletes nothing itself.
        if (deleteKey && currentRow() >= 0)
            deleteKey();
        event->accept();
        return;
    case Qt::Key_Escape:
        // Escape abandons the recordset's unsaved edit or addition when there is one.
        if (m_recordset && m_recordset->editMode() != Recordset::EditMode::None)
            m_recordset->cancelUpdate();
        event->accept();
        return;
    default:
        FittedTableView::keyPressEvent(event);
    }
}

void LineGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) {
        // The cell becomes current before the doubleClicked handler runs. The base class still
        // handles the click afterwards, which may open an editor.
        setCurrentIndex(index);
        if (doubleClicked)
            doubleClicked(index.row(), index.column());
    }
    FittedTableView::mouseDoubleClickEvent(event);
}

void LineGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    FittedTableView::currentChanged(current, previous);
    // Moves between columns of one row leave the recordset alone, and so do changes made while
    // grid and recordset are already being synchronized.
    if (m_syncing || !m_recordset || !current.isValid() || current.row() == previous.row())
        return;
    m_syncing = true;
    bool moved = true;
    if (m_model->isNewRow(current.row()))
        moved = m_recordset->update(); // leaving a line for the new-line row finishes it
    else if (current.row() != m_recordset->position())
        moved = m_recordset->moveTo(current.row());
    m_syncing = false;
    if (!moved) {
        // The error is read first; the grid then returns to the recordset's row before the message
        // is shown.
        const QString error = m_recordset->lastError();
        followRecordset();
        refuse(error);
    }
}

void LineGrid::followRecordset()
{
    // setCurrentIndex() needs a selection model, so nothing happens without one.
    if (m_syncing || !m_recordset || !selectionModel())
        return;
    m_syncing = true;
    // The current column is kept, or column 0 when no cell is current.
    const int column = std::max(0, currentIndex().column());
    if (m_recordset->hasCurrent()) {
        const QModelIndex index = m_model->index(m_recordset->position(), column);
        setCurrentIndex(index);
        scrollTo(index);
    } else if (m_model->isNewRowShown()) {
        setCurrentIndex(m_model->index(m_model->rowCount() - 1, column));
    }
    m_syncing = false;
}
