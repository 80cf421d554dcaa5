#include "forms/headerlinesform.h"

#include "platform/db/backgroundread.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/db/uniquekey.h"
#include "platform/grid/linegrid.h"
#include "platform/ui/datepicker.h"
#include "platform/ui/prompt.h"
#include "forms/presetlist.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Marks a pick box holding a text typed and not yet looked up: it is looked up as if picked when
// the box is left or at OK, never dropped unseen.
constexpr char TypedPick[] = "headerLinesTypedPick";

// False, after telling the operator, when another header holds number, compared as the unique keys
// compare numbers (Sql::keysLike: a number the document holds already is not checked); false with
// *error when the check cannot be made.
bool checkNumberFree(Recordset *header, const QString &numberColumn, const QString &number, QString *error)
{
    if (number.isEmpty())
        return true;
    const QVariant own
        = header->editMode() == Recordset::EditMode::Adding ? QVariant() : header->keyAt(header->position());
    QString failure;
    const QStringList taken = Sql::keysLike(
        header->database(), header->updateTable(), numberColumn, number, u"row_id"_s, own, &failure);
    if (!failure.isEmpty()) {
        *error = failure;
        return false;
    }
    if (taken.isEmpty())
        return true;
    Prompt::message(u"编号 %1 已经存在（%2），请换一个编号。"_s.arg(number, taken.constFirst()), 16,
        Prompt::defaultTitle());
    error->clear(); // told already
    return false;
}

// A pick's statement with the comparison of its key added: trimmed and without regard to case, as
// the codes' unique keys compare them; the key comes first in the row read.
QString pickStatement(const HeaderLinesForm::Pick &pick)
{
    static const QRegularExpression select(u"^\\s*select\\s"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression orderBy(u"\\s+order\\s+by\\s"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression where(u"\\swhere\\s"_s, QRegularExpression::CaseInsensitiveOption);
    QString statement = pick.statement;
    const qsizetype order = statement.lastIndexOf(orderBy);
    const QString condition
        = (statement.contains(where) ? u" and "_s : u" where "_s) + Sql::keyMatches(pick.key);
    statement.insert(order < 0 ? statement.size() : order, condition);
    const QRegularExpressionMatch head = select.match(statement);
    Q_ASSERT(head.hasMatch());
    statement.insert(head.capturedEnd(), pick.key + u" as picked_key, "_s);
    return statement;
}

// The form's controls with the lines grid and the look-up grid added, so that the record window
// builds, places and scales them with the rest; the number box's column is a code column (no
// control character gets into a document number).
RecordForm::Definition withGrids(RecordForm::Definition form, const HeaderLinesForm::Document &doc)
{
    const QString numberBox = form.fieldArray + u'(' + QString::number(doc.numberField) + u')';
    for (const RecordForm::Control &control : std::as_const(form.controls)) {
        if (control.name == numberBox && !control.column.isEmpty())
            form.codeColumns.append(control.column);
    }
    auto grid = [](const QString &name, const QRect &twips, const QString &container) {
        return RecordForm::Control::custom(name, twips, [](QWidget *parent) {
            return new LineGrid(parent);
        }).in(container);
    };
    form.controls.append(grid(doc.lines.grid, doc.lines.twips, doc.lines.container));
    if (!doc.lookUp.grid.isEmpty())
        form.controls.append(grid(doc.lookUp.grid, doc.lookUp.twips, doc.lookUp.container));
    return form;
}

} // namespace

HeaderLinesForm::HeaderLinesForm(const Definition &form, const Document &document, QWidget *parent)
    : RecordForm(withGrids(form, document), parent)
    , m_doc(document)
    , m_baseSource(form.recordSource)
{
    // A number with lines stored under it is not free for a new document, header or none.
    if (m_doc.numbering.linesTable.isEmpty()) {
        m_doc.numbering.linesTable = m_doc.lines.table;
        m_doc.numbering.linesColumn = m_doc.lines.linkColumn;
    }
    m_lineSet = new Recordset(this);
    m_lineSet->setHeld(true);
    m_lines = qobject_cast<LineGrid *>(control(m_doc.lines.grid));
    m_lines->setRecordset(m_lineSet);
    m_lines->setColumns(m_doc.lines.columns);
    m_lines->setEditable(false);
    m_lines->beforeColumnUpdate
        = [this](int column, QString *message) { return beforeLineUpdate(column, message); };
    m_lines->cellTextChanged = [this](int column, const QString &text) { lineTextChanged(column, text); };
    m_lines->rowAdding = [this] { newLine(); };
    m_lines->deleteKey = [this] {
        if (isEditing() && m_lineSet->recordCount() > 0)
            m_lines->deleteCurrentRow();
    };

    if (!m_doc.lookUp.grid.isEmpty()) {
        m_lookUpSet = new Recordset(this);
        m_lookUp = qobject_cast<LineGrid *>(control(m_doc.lookUp.grid));
        m_lookUp->setRecordset(m_lookUpSet);
        m_lookUp->setColumns(m_doc.lookUp.columns);
        m_lookUp->setEditable(false);
        m_lookUp->hide();
        m_lookUp->doubleClicked = [this](int row, int) { copyLookUpRow(row); };
    }

    if (auto *picker = qobject_cast<DatePicker *>(control(m_doc.dateFilter))) {
        connect(picker, &QDateEdit::dateChanged, this, [this](const QDate &date) {
            if (isLoaded())
                filterByDate(date);
        });
    }

    for (int i = 0; QComboBox *box = combo(i); ++i)
        box->installEventFilter(this);
    for (const Pick &pick : std::as_const(m_doc.picks)) {
        if (QComboBox *box = combo(pick.combo)) {
            connect(box, &QComboBox::activated, this, [this, index = pick.combo] { this->pick(index); });
            // A text typed and not picked is looked up as if picked when the box is left (or at
            // OK), never dropped unseen.
            if (box->lineEdit())
                connect(box->lineEdit(), &QLineEdit::textEdited, box, [box] { box->setProperty(TypedPick, true); });
        }
    }
    for (const int index : std::as_const(m_doc.dateFields)) {
        QWidget *box = field(index);
        if (!box)
            continue;
        for (const Control &c : form.controls) {
            if (c.name == box->objectName())
                m_dateFormats.insert(box, c.format);
        }
    }

    connect(recordset(), &Recordset::currentChanged, this, [this] { followCurrent(); });
    connect(recordset(), &Recordset::reset, this, [this] { followCurrent(); });
}

HeaderLinesForm::~HeaderLinesForm() = default;

LineGrid *HeaderLinesForm::lines() const
{
    return m_lines;
}

LineGrid *HeaderLinesForm::lookUp() const
{
    return m_lookUp;
}

Recordset *HeaderLinesForm::lineRecordset() const
{
    return m_lineSet;
}

Recordset *HeaderLinesForm::lookUpRecordset() const
{
    return m_lookUpSet;
}

QComboBox *HeaderLinesForm::combo(int index) const
{
    return qobject_cast<QComboBox *>(control(m_doc.comboArray + u'(' + QString::number(index) + u')'));
}

QString HeaderLinesForm::number() const
{
    return fieldText(m_doc.numberField).trimmed();
}

QString HeaderLinesForm::boxText(const QString &name) const
{
    QWidget *box = control(name);
    if (auto *edit = qobject_cast<QLineEdit *>(box))
        return edit->text().trimmed();
    if (auto *text = qobject_cast<QPlainTextEdit *>(box))
        return text->toPlainText().trimmed();
    if (auto *list = qobject_cast<QComboBox *>(box))
        return list->currentText().trimmed();
    return {};
}

bool HeaderLinesForm::isEditing() const
{
    return state() == State::Editing;
}

void HeaderLinesForm::loaded()
{
    fillChoiceLists();
    m_linesLoaded = false;
    followCurrent();
}

void HeaderLinesForm::fillChoiceLists()
{
    // Read apart from the window (a list of every open contract of years takes a while), on one
    // connection, each box filled as its list comes.
    QList<BackgroundRead::Read> reads;
    for (const ChoiceList &list : std::as_const(m_doc.choiceLists)) {
        QList<QPointer<QComboBox>> boxes;
        for (const int index : list.combos) {
            if (QComboBox *box = combo(index))
                boxes.append(box);
        }
        for (const QString &name : list.others) {
            if (auto *box = qobject_cast<QComboBox *>(control(name)))
                boxes.append(box);
        }
        const auto fill = [boxes](const QStringList &names, const QString &error) {
            if (!error.isEmpty()) {
                Prompt::message(error, 0, Prompt::applicationTitle());
                return;
            }
            // The boxes are bound: what they show must not change (signals held), or the record
            // would take the change.
            for (QComboBox *box : boxes)
                PresetList::replace(box, names);
        };
        reads.append(BackgroundRead::Read { list.statement, {}, this, fill });
    }
    BackgroundRead::columns(recordset()->database(), reads);
}

void HeaderLinesForm::followCurrent()
{
    // While Editing the lines in memory belong to the document being edited, whatever its number
    // box shows; they are carried over to the number written at OK.
    if (isEditing() || !isLoaded())
        return;
    const QString current
        = recordset()->hasCurrent() ? Sql::text(recordset()->value(m_doc.keyColumn)) : QString();
    if (m_linesLoaded && current == m_loadedNumber)
        return;
    reloadLines(current);
}

bool HeaderLinesForm::reloadLines(const QString &number)
{
    return openLines(m_doc.lines.linkColumn + u" = ?"_s, { number }, number);
}

bool HeaderLinesForm::openLines(const QString &condition, const QVariantList &values, const QString &number)
{
    const Lines &l = m_doc.lines;
    m_lineSet->setDatabase(recordset()->database());
    m_lineSet->setSource(
        u"select * from "_s + l.table + u" where "_s + condition + u" order by "_s + l.orderBy, values);
    m_lineSet->setUpdateTable(l.table, l.keyColumn);
    m_loadedNumber = number;
    m_linesLoaded = true;
    if (!m_lineSet->open()) {
        Prompt::message(m_lineSet->lastError(), 0, Prompt::applicationTitle());
        return false;
    }
    return true;
}

bool HeaderLinesForm::clearLines()
{
    m_lines->commitEdit();
    m_lineSet->moveFirst();
    while (m_lineSet->recordCount() > 0) {
        if (!m_lineSet->deleteCurrent()) {
            Prompt::message(m_lineSet->lastError(), 0, Prompt::applicationTitle());
            return false;
        }
    }
    return true;
}

bool HeaderLinesForm::filterByDate(const QDate &date)
{
    if (isEditing() || m_doc.dateColumn.isEmpty())
        return false;
    // The day whole (a stored time of day counts), bound as dates; the condition goes ahead of
    // the list's own order, which stays.
    static const QRegularExpression orderBy(u"\\s+order\\s+by\\s"_s, QRegularExpression::CaseInsensitiveOption);
    const qsizetype order = m_baseSource.lastIndexOf(orderBy);
    const QString condition = (m_baseSource.contains(u" where "_s, Qt::CaseInsensitive) ? u" and "_s : u" where "_s)
        + m_doc.dateColumn + u" >= ? and "_s + m_doc.dateColumn + u" < ?"_s;
    QString statement = m_baseSource;
    statement.insert(order < 0 ? statement.size() : order, condition);
    Recordset *rs = recordset();
    rs->setSource(statement, { date, date.addDays(1) });
    if (!rs->open()) {
        Prompt::message(rs->lastError(), 0, Prompt::applicationTitle());
        return false;
    }
    return true;
}

bool HeaderLinesForm::pick(int index)
{
    for (const Pick &p : std::as_const(m_doc.picks)) {
        if (p.combo == index && combo(index) && isEditing())
            return runPick(p) == PickResult::Found;
    }
    return false;
}

HeaderLinesForm::PickResult HeaderLinesForm::runPick(const Pick &p)
{
    QComboBox *box = combo(p.combo);
    const QString text = box->currentText().trimmed();
    // Until a record is found the box stays marked: OK looks it up again and refuses what it cannot find.
    box->setProperty(TypedPick, !text.isEmpty());
    if (text.isEmpty())
        return PickResult::Empty;
    if (p.statement.isEmpty()) {
        const PickResult result = ownPick(p.combo, text);
        if (result == PickResult::Found || result == PickResult::Refused)
            box->setProperty(TypedPick, false);
        return result;
    }
    QSqlQuery query(recordset()->database().sql());
    QString error;
    if (!Sql::exec(query, pickStatement(p), { text }, &error)) {
        Prompt::message(error, 0, Prompt::applicationTitle());
        return PickResult::Failed;
    }
    const bool found = query.next();
    QVariantList values;
    if (found) {
        for (const auto &[from, to] : p.copies)
            values.append(query.value(from));
    }
    const QString key = found ? Sql::text(query.value(0)) : QString();
    if (!Sql::readToEnd(query, &error)) {
        Prompt::message(error, 0, Prompt::applicationTitle());
        return PickResult::Failed;
    }
    if (found) {
        box->setProperty(TypedPick, false);
        // The record's own key, as the list shows it ("k001 " names K001); the bound column takes it.
        if (box->currentText() != key)
            box->setEditText(key);
        for (qsizetype i = 0; i < p.copies.size(); ++i)
            recordset()->setValue(p.copies.at(i).second, values.at(i));
    }
    picked(p.combo, found);
    return found ? PickResult::Found : PickResult::NotFound;
}

void HeaderLinesForm::stateApplied(State state)
{
    const bool editing = state == State::Editing;
    for (const Command command : { Command::First, Command::Previous, Command::Next, Command::Last }) {
        if (QAbstractButton *b = button(command))
            b->setEnabled(!editing);
    }
    QStringList names = m_doc.browsingOnly;
    names << m_doc.list << m_doc.dateFilter;
    for (const QString &name : std::as_const(names)) {
        if (QWidget *widget = control(name))
            widget->setEnabled(!editing);
    }
    if (m_lines)
        m_lines->setEditable(editing);
    if (m_lookUp && !editing)
        m_lookUp->hide();
}

void HeaderLinesForm::newRecordAdded()
{
    m_proposedNumber.clear();
    m_renumberedTo.clear();
    if (!m_doc.numbering.prefix.isEmpty()) {
        QString error;
        const QString proposed
            = NextDocumentNumber(m_doc.numbering, QDate::currentDate(), recordset()->database(), &error);
        if (proposed.isEmpty()) {
            Prompt::message(error, 0, Prompt::applicationTitle());
            cancelEdit();
            return;
        }
        m_proposedNumber = proposed;
        setFieldText(m_doc.numberField, proposed);
    }
    const QDate today = QDate::currentDate();
    for (const auto &[index, days] : std::as_const(m_doc.addDates)) {
        if (auto *edit = qobject_cast<QLineEdit *>(field(index)))
            edit->setText(m_dateFormats.value(edit).display(QVariant(today.addDays(days))));
    }
    // A new document starts with no lines, whatever is stored under the number it shows: rows
    // saved meanwhile under the proposal are another operator's.
    openLines(u"1 = 0"_s, {}, QString());
}

void HeaderLinesForm::newLine()
{
    const Lines &l = m_doc.lines;
    for (const auto &[column, box] : l.newLineFields)
        m_lines->setValue(column, boxText(box));
    for (const int column : l.newLineZeros)
        m_lines->setValue(column, 0);
    if (!l.lineCountColumn.isEmpty())
        m_lineSet->setValue(l.lineCountColumn, m_lineSet->recordCount());
    for (const auto &[column, value] : l.newLineValues)
        m_lineSet->setValue(column, value);
}

bool HeaderLinesForm::showLookUp(const QString &statement, const QVariantList &values)
{
    if (!m_lookUp)
        return false;
    m_lookUp->show();
    m_lookUp->raise();
    m_lookUpSet->setDatabase(recordset()->database());
    m_lookUpSet->setSource(statement, values);
    if (!m_lookUpSet->open()) {
        Prompt::message(m_lookUpSet->lastError(), 0, Prompt::applicationTitle());
        return false;
    }
    return true;
}

void HeaderLinesForm::copyLookUpRow(int row)
{
    if (!isEditing() || row < 0 || row >= m_lookUpSet->recordCount())
        return;
    const LookUp &l = m_doc.lookUp;
    for (const auto &[from, to] : l.copies) {
        if (!m_lines->setValue(to, m_lookUpSet->valueAt(row, m_lookUpSet->columnIndex(from))))
            return;
    }
    for (const auto &[to, box] : l.fieldCopies) {
        if (!m_lines->setValue(to, boxText(box)))
            return;
    }
    lookUpCopied();
}

bool HeaderLinesForm::linkLines(const QString &number)
{
    const int link = m_lineSet->columnIndex(m_doc.lines.linkColumn);
    const int keep = m_lineSet->position();
    for (int row = 0; row < m_lineSet->recordCount(); ++row) {
        if (Sql::text(m_lineSet->valueAt(row, link)) == number)
            continue;
        if (!m_lineSet->moveTo(row) || !m_lineSet->setValue(link, number))
            return false;
    }
    if (keep >= 0 && keep < m_lineSet->recordCount())
        m_lineSet->moveTo(keep);
    return true;
}

bool HeaderLinesForm::renumber(const QString &number, QString *error)
{
    Recordset *header = recordset();
    const QString given = Sql::text(header->value(m_doc.keyColumn));
    if (given != number) {
        for (const QString &column : std::as_const(m_doc.numberCopies)) {
            if (Sql::text(header->value(column)) == given && !header->setValue(column, number)) {
                *error = header->lastError();
                return false;
            }
        }
        if (!header->setValue(m_doc.keyColumn, number)) {
            *error = header->lastError();
            return false;
        }
    }
    if (!linkLines(number)) {
        *error = m_lineSet->lastError();
        return false;
    }
    return true;
}

bool HeaderLinesForm::lockStoredHeader(
    const Database &database, const QVariant &key, const QString &number, QString *error)
{
    // On the server the row stays locked until the transaction ends, so that a delete or a
    // renumbering of another operator waits for this save or this save for it; the embedded
    // database's write transaction already keeps every other writer out.
    const QString lock = database.kind() == Database::Kind::Postgres ? u" for update"_s : QString();
    QSqlQuery query(database.sql());
    if (!Sql::exec(query,
            u"select row_id from "_s + recordset()->updateTable() + u" where row_id = ? and "_s + m_doc.keyColumn
                + u" = ?"_s + lock,
            { key, number }, error))
        return false;
    const bool stored = query.next();
    if (!Sql::readToEnd(query, error))
        return false;
    if (!stored)
        *error = m_doc.conflictMessage;
    return stored;
}

bool HeaderLinesForm::carryReferences(
    const QString &stored, const QString &number, const Database &database, QString *error)
{
    // The header was found under its stored number in this transaction (lockStoredHeader):
    // what points at the document names that number.
    if (stored.isEmpty() || stored == number)
        return true;
    // Kept, so that a colleague's window still holding the old number can be told the new one.
    if (!Sql::execute(database,
            u"insert into corvane_renumbered (document_table, old_number, new_number, renumbered) "
            "values (?, ?, ?, ?)"_s,
            { recordset()->updateTable(), stored, number,
                QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s) },
            error))
        return false;
    for (const auto &[table, column] : std::as_const(m_doc.references)) {
        if (!Sql::execute(database,
                u"update "_s + table + u" set "_s + column + u" = ? where "_s + column + u" = ?"_s,
                { number, stored }, error))
            return false;
    }
    return true;
}

bool HeaderLinesForm::saveUnder(
    const QString &number, NumberUse use, QString *savedAs, NumberRefusal *refusal, QString *error)
{
    Recordset *header = recordset();
    *savedAs = number;
    *refusal = NumberRefusal::None;
    // A stored document is saved only while its header is still stored under the number its lines
    // were read by: lines written after another operator deleted or renumbered it would belong to
    // no header, whether or not a header field changed here.
    const QVariant storedKey
        = header->editMode() == Recordset::EditMode::Adding ? QVariant() : header->keyAt(header->position());
    const QString readNumber = m_loadedNumber;
    if (!renumber(number, error))
        return false;
    const auto before = [&](const Database &database, QString *message) {
        if (storedKey.isValid() && !lockStoredHeader(database, storedKey, readNumber, message))
            return false;
        if (use == NumberUse::Proposed) {
            const QString taken = takeDocumentNumber(m_doc.numbering, number, database, message);
            if (taken.isEmpty()) {
                *refusal = NumberRefusal::Busy;
                return false;
            }
            if (taken != number) {
                // Taken meanwhile: what this commit writes moves to the free number, the
                // header and its own lines (nothing of anyone else's is held).
                *savedAs = taken;
                if (!renumber(taken, message))
                    return false;
                if (!header->update()) {
                    *message = header->lastError();
                    return false;
                }
                if (!m_lineSet->update()) {
                    *message = m_lineSet->lastError();
                    return false;
                }
            }
        } else if (use == NumberUse::Typed) {
            bool taken = false;
            if (!lockDocumentNumbering(m_doc.numbering, QDate::currentDate(), database, message)
                || !documentNumberTaken(m_doc.numbering, number, database, &taken, message)) {
                *refusal = NumberRefusal::Busy;
                return false;
            }
            if (taken) {
                *refusal = NumberRefusal::Taken;
                return false;
            }
        }
        return (!storedKey.isValid() || carryReferences(readNumber, *savedAs, database, message))
            && checkBeforeWrite(*savedAs, message);
    };
    // Lines another operator added to the document while this window held it follow its new number.
    const auto after = [&](const Database &database, QString *message) {
        if (!storedKey.isValid() || *savedAs == readNumber)
            return true;
        return Sql::execute(database,
            u"update "_s + m_doc.lines.table + u" set "_s + m_doc.lines.linkColumn + u" = ? where "_s
                + m_doc.lines.linkColumn + u" = ?"_s,
            { *savedAs, readNumber }, message);
    };
    // The header is held only for the commit, so that it and its lines go in one transaction.
    header->setHeld(true);
    const bool ok = Recordset::commitHeld({ header, m_lineSet }, error, before, after);
    header->setHeld(false);
    if (!ok && *savedAs != number) {
        // The failed commit gave the records back the number they had; show it again. (A named
        // list: a range-for over "QStringList(...) << x" would walk a temporary already gone.)
        const QStringList columns = QStringList(m_doc.numberCopies) << m_doc.keyColumn;
        for (const QString &column : columns)
            header->setValue(column, header->value(column));
    }
    return ok;
}

bool HeaderLinesForm::writeRecord(QString *error)
{
    if (!m_lines->commitEdit())
        return false; // the grid has told the operator
    // A pick box's text not looked up yet (or not found) is looked up now: the document is stored
    // with what it names, or not at all.
    for (const Pick &p : std::as_const(m_doc.picks)) {
        QComboBox *box = combo(p.combo);
        if (!box || !box->property(TypedPick).toBool())
            continue;
        const QString text = box->currentText().trimmed();
        switch (runPick(p)) {
        case PickResult::NotFound:
            Prompt::message(p.notFoundMessage.arg(text), 16, Prompt::defaultTitle());
            box->setFocus(Qt::OtherFocusReason);
            error->clear(); // told
            return false;
        case PickResult::Failed:
            error->clear(); // told
            return false;
        case PickResult::Refused: // told; the box holds what it held before
            error->clear();
            return false;
        case PickResult::Empty:
        case PickResult::Found:
            break;
        }
    }
    const QString typed = number();
    m_renumberedTo.clear();
    NumberUse use = NumberUse::Given;
    if (!m_proposedNumber.isEmpty())
        use = typed == m_proposedNumber ? NumberUse::Proposed : NumberUse::Typed;
    else if (!checkNumberFree(recordset(), m_doc.keyColumn, typed, error))
        return false;
    // A writer that does not take the numbering's lock (an older program) may still save the number
    // taken between the check and the write; the database's unique key refuses it, and the next
    // attempt takes the next free one.
    constexpr int Attempts = 5;
    for (int attempt = 1;; ++attempt) {
        QString savedAs;
        NumberRefusal refusal = NumberRefusal::None;
        QString message;
        if (saveUnder(typed, use, &savedAs, &refusal, &message)) {
            if (savedAs != typed)
                m_renumberedTo = savedAs;
            return true;
        }
        if (refusal == NumberRefusal::None && use == NumberUse::Proposed) {
            bool taken = false;
            QString unread;
            if (!documentNumberTaken(m_doc.numbering, savedAs, recordset()->database(), &taken, &unread) || !taken) {
                *error = message; // not the number's fault: reported as it is
                return false;
            }
            if (attempt < Attempts)
                continue;
            refusal = NumberRefusal::Busy;
        }
        switch (refusal) {
        case NumberRefusal::None:
            *error = message;
            return false;
        case NumberRefusal::Taken:
            Prompt::message(m_doc.takenMessage.arg(typed), 16, Prompt::defaultTitle());
            break;
        case NumberRefusal::Busy:
            qWarning("%s: the number %s could not be taken: %s", qUtf8Printable(objectName()),
                qUtf8Printable(typed), qUtf8Printable(message));
            Prompt::message(m_doc.numberBusyMessage.arg(typed), 16, Prompt::defaultTitle());
            break;
        }
        error->clear(); // told
        return false;
    }
}

QString HeaderLinesForm::renumberedTo(
    const Database &database, const QString &table, const QString &number, QString *error)
{
    // Renumbered again and again, the document goes by the last number; a number given back to an
    // earlier one ends the walk rather than loop.
    QStringList seen { number };
    QString current = number;
    for (;;) {
        QString failure;
        const QStringList next = Sql::column(database,
            u"select new_number from corvane_renumbered where document_table = ? and old_number = ? "
            "order by row_id desc"_s,
            { table, current }, &failure);
        if (!failure.isEmpty()) {
            if (error)
                *error = failure;
            return {};
        }
        if (next.isEmpty() || seen.contains(next.constFirst()))
            break;
        current = next.constFirst();
        seen.append(current);
    }
    return current == number ? QString() : current;
}

QString HeaderLinesForm::conflictMessage() const
{
    return m_doc.conflictMessage;
}

void HeaderLinesForm::recordSaved()
{
    const QString proposed = std::exchange(m_proposedNumber, QString());
    reloadLines(Sql::text(recordset()->value(m_doc.keyColumn)));
    if (!m_renumberedTo.isEmpty())
        Prompt::message(m_doc.renumberedMessage.arg(proposed, std::exchange(m_renumberedTo, QString())), 64,
            Prompt::defaultTitle());
}

void HeaderLinesForm::editCancelled()
{
    m_proposedNumber.clear();
    for (const Pick &p : std::as_const(m_doc.picks)) {
        if (QComboBox *box = combo(p.combo))
            box->setProperty(TypedPick, false);
    }
    // A commit that failed leaves the header's change marked in memory: drop it with the lines.
    if (recordset()->hasHeldChanges() && recordset()->editMode() == Recordset::EditMode::None)
        recordset()->discardHeld();
    m_linesLoaded = false;
    followCurrent();
}

bool HeaderLinesForm::removeRecord(QString *error)
{
    Recordset *header = recordset();
    const Database db = header->database();
    const QString key = Sql::text(header->value(m_doc.keyColumn));
    Transaction transaction(db);
    if (!transaction.isActive()) {
        *error = transaction.error();
        return false;
    }
    // The header first: a save adding lines to it meanwhile is then either done (its lines go too)
    // or waits and finds the document gone.
    if (!lockStoredHeader(db, header->keyAt(header->position()), key, error) || !checkBeforeRemove(key, error))
        return false;
    if (!Sql::execute(db,
            u"delete from "_s + m_doc.lines.table + u" where "_s + m_doc.lines.linkColumn + u" = ?"_s,
            { key }, error))
        return false;
    if (!header->deleteCurrent()) {
        *error = header->lastError();
        return false;
    }
    if (!transaction.commit()) {
        *error = transaction.error();
        header->requery(); // the header row left the list in memory only
        return false;
    }
    return true;
}

void HeaderLinesForm::recordDeleted()
{
    if (recordset()->recordCount() > 0)
        recordset()->moveFirst();
    m_linesLoaded = false;
    followCurrent();
}

bool HeaderLinesForm::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (event->type() == QEvent::FocusOut && isEditing() && widget && widget->property(TypedPick).toBool()) {
        for (const Pick &p : std::as_const(m_doc.picks)) {
            if (combo(p.combo) == widget)
                pick(p.combo);
        }
    }
    if (event->type() == QEvent::FocusOut && m_dateFormats.contains(widget) && isEditing()) {
        // An empty date passes; anything else must be a date before the operator goes on.
        auto *edit = qobject_cast<QLineEdit *>(widget);
        QVariant value;
        QString message;
        if (edit && !edit->text().trimmed().isEmpty()
            && !m_dateFormats.value(widget).read(edit->text(), &value, &message)) {
            Prompt::message(m_doc.dateMessage, 16, Prompt::defaultTitle());
            QTimer::singleShot(0, edit, [edit] { edit->setFocus(Qt::OtherFocusReason); });
        }
    }
    if (auto *box = qobject_cast<QComboBox *>(watched); box && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            focusNextInTabOrder(box);
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            // A closed list does not step through its entries: each step would be a pick.
            return !box->view()->isVisible();
        default:
            break;
        }
    }
    return RecordForm::eventFilter(watched, event);
}
