/*
 * Keeps a recordset's current record and a set of widgets in step in both directions. Recordset
 * signals (current record moved, reset, one value changed) call load() for the widgets concerned,
 * and each widget's change signal calls store(), which writes into the recordset. The m_loading
 * flag breaks the loop: it is raised while load() fills widgets and while store() writes a value,
 * so the echo of either change is ignored. Refused texts are kept per widget in m_invalid until a
 * later load or an accepted store removes them, and hasInvalidInput() reports the first one in
 * binding order.
 */
#include "platform/ui/fieldbinder.h"

#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/ui/datepicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// What a one-line box holds. A line box would cut a longer text without a word (as it was
// pasted, or a stored value as it is shown); the binder lifts that cut so that nothing is lost,
// and refuses a longer text typed or pasted instead.
constexpr int s_lineBoxHolds = 32767;

} // namespace

FieldBinder::FieldBinder(Recordset *recordset, QObject *parent)
    : QObject(parent)
    , m_recordset(recordset)
{
    connect(recordset, &Recordset::currentChanged, this, &FieldBinder::refresh);
    connect(recordset, &Recordset::reset, this, &FieldBinder::refresh);
    // Only the widgets bound to the changed column are reloaded, with the name compared regardless
    // of case; a change made by store() arrives while m_loading is set and is skipped.
    connect(recordset, &Recordset::valueChanged, this, [this](int column) {
        if (m_loading)
            return;
        const QString name = m_recordset->columnName(column);
        for (const auto &[widget, bound] : std::as_const(m_bindings)) {
            if (widget && bound.compare(name, Qt::CaseInsensitive) == 0)
                load(widget, m_recordset->value(column));
        }
    });
}

void FieldBinder::bind(QWidget *widget, const QString &column)
{
    // Bindings are kept in order, and that order decides which box hasInvalidInput() names first.
    m_bindings.append({widget, column});
    auto changed = [this, widget] {
        if (!m_loading)
            store(widget);
    };
    // An editable combo box has its own line edit, which gets the same lift; a non-editable one
    // has none, and lineEdit() returns null.
    QLineEdit *line = qobject_cast<QLineEdit *>(widget);
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        line = combo->lineEdit();
    // Qt's default limit of 32767 characters would cut a longer stored value on setText; the limit
    // is enforced in store() instead.
    if (line)
        line->setMaxLength(std::numeric_limits<int>::max());
    // A widget of none of these types is listed but neither shows nor stores a value.
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        connect(edit, &QLineEdit::textChanged, this, changed);
    else if (auto *text = qobject_cast<QTextEdit *>(widget))
        connect(text, &QTextEdit::textChanged, this, changed);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
        connect(plain, &QPlainTextEdit::textChanged, this, changed);
    else if (auto *combo = qobject_cast<QComboBox *>(widget))
        connect(combo, &QComboBox::currentTextChanged, this, changed);
    else if (auto *check = qobject_cast<QCheckBox *>(widget))
        connect(check, &QCheckBox::toggled, this, changed);
    else if (auto *picker = qobject_cast<DatePicker *>(widget))
        connect(picker, &QDateEdit::dateChanged, this, changed);
    // The bound value shows at once; if the recordset has been destroyed, nothing is loaded.
    if (m_recordset)
        load(widget, m_recordset->value(column));
}

void FieldBinder::bind(QWidget *widget, const QString &column, const FieldFormat &format)
{
    // A plain text format is not kept, so such a widget behaves exactly like an unformatted one.
    if (format.kind() != FieldFormat::Kind::Text)
        m_formats.insert(widget, format);
    bind(widget, column);
}

bool FieldBinder::hasInvalidInput(QString *message, QWidget **widget) const
{
    for (const auto &[bound, column] : m_bindings) {
        const auto it = m_invalid.constFind(bound.data());
        // A binding whose widget has been destroyed is skipped.
        if (!bound || it == m_invalid.constEnd())
            continue;
        if (message)
            *message = *it;
        if (widget)
            *widget = bound;
        return true;
    }
    return false;
}

QString FieldBinder::displayText(QWidget *widget, const QVariant &value) const
{
    const auto it = m_formats.constFind(widget);
    // A widget without a format shows Sql::text() of the value.
    return it == m_formats.constEnd() ? Sql::text(value) : it->display(value);
}

// Replaces *value in place with what the format reads from its text; on refusal it records the
// message and the caller must not store. A widget without a format passes unchanged.
bool FieldBinder::readFormatted(QWidget *widget, QVariant *value)
{
    const auto it = m_formats.constFind(widget);
    if (it == m_formats.constEnd())
        return true;
    QString message;
    if (!it->read(Sql::text(*value), value, &message)) {
        m_invalid.insert(widget, message);
        return false;
    }
    m_invalid.remove(widget);
    return true;
}

QString FieldBinder::columnOf(QWidget *widget) const
{
    // The first binding of the widget wins; an unbound widget gives an empty column name.
    for (const auto &[bound, column] : m_bindings) {
        if (bound == widget)
            return column;
    }
    return {};
}

QList<QWidget *> FieldBinder::widgets() const
{
    QList<QWidget *> result;
    for (const auto &[widget, column] : m_bindings) {
        if (widget)
            result.append(widget);
    }
    return result;
}

void FieldBinder::refresh()
{
    if (!m_recordset)
        return;
    for (const auto &[widget, column] : std::as_const(m_bindings)) {
        if (widget)
            load(widget, m_recordset->value(column));
    }
}

void FieldBinder::load(QWidget *widget, const QVariant &value)
{
    // The earlier flag is restored rather than cleared, so a load nested in another load or in a
    // store keeps stores suppressed.
    const bool wasLoading = m_loading;
    m_loading = true;
    // Showing a value drops any earlier refusal; this is how a box stops being invalid when
    // another record is shown.
    m_invalid.remove(widget);
    const QString text = displayText(widget, value);
    if (auto *picker = qobject_cast<DatePicker *>(widget)) {
        const QDate date = FieldFormat::toDate(value);
        // A NULL or unreadable date shows today; the resulting dateChanged comes while m_loading
        // is set, so today is not written back.
        picker->setDate(date.isValid() ? date : QDate::currentDate());
    } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        // An equal text is left alone, keeping the cursor and selection; after a real change the
        // cursor goes to the start, so a long value shows from its beginning.
        if (edit->text() != text) {
            edit->setText(text);
            edit->setCursorPosition(0);
        }
    } else if (auto *rich = qobject_cast<QTextEdit *>(widget)) {
        if (rich->toPlainText() != text)
            rich->setPlainText(text);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
        if (plain->toPlainText() != text)
            plain->setPlainText(text);
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        // A non-editable combo box selects the item with that text; when none matches, findText
        // gives -1, which clears the selection.
        if (combo->isEditable())
            combo->setCurrentText(text);
        else
            combo->setCurrentIndex(combo->findText(text));
    } else if (auto *check = qobject_cast<QCheckBox *>(widget)) {
        // A value that is not a bool counts as checked only for the texts "True", "1" and "-1";
        // any other, e.g. "0", unchecks the box.
        const bool on = value.typeId() == QMetaType::Bool ? value.toBool()
                                                           : (text == u"True" || text == u"1" || text == u"-1");
        check->setChecked(on);
    }
    m_loading = wasLoading;
}

void FieldBinder::store(QWidget *widget)
{
    // Without a current record there is nothing to write into, and the widget's change is dropped.
    if (!m_recordset || !m_recordset->hasCurrent())
        return;
    const QString column = columnOf(widget);
    QVariant value;
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        value = edit->text();
    else if (auto *rich = qobject_cast<QTextEdit *>(widget))
        value = rich->toPlainText();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
        value = plain->toPlainText();
    else if (auto *combo = qobject_cast<QComboBox *>(widget))
        value = combo->currentText();
    else if (auto *check = qobject_cast<QCheckBox *>(widget))
        value = check->isChecked();
    else if (auto *picker = qobject_cast<DatePicker *>(widget))
        value = picker->date();
    // A NUL typed or pasted is refused here, on both databases; a stored text that holds one is
    // only written back when the operator changes it, and then without it.
    if (value.typeId() == QMetaType::QString && value.toString().contains(QChar(0))) {
        m_invalid.insert(widget, Sql::nulRefusal());
        return;
    }
    // Only the one-line boxes whose Qt limit was lifted in bind() are measured; multi-line editors
    // have no limit here.
    const bool lineBox = qobject_cast<QLineEdit *>(widget) || qobject_cast<QComboBox *>(widget);
    if (lineBox && value.toString().size() > s_lineBoxHolds) {
        m_invalid.insert(widget,
            u"文字太长（%1 个字），一个输入框最多容纳 %2 个字，请删减后再确认。"_s.arg(value.toString().size()).arg(s_lineBoxHolds));
        return;
    }
    m_invalid.remove(widget); // the format (if any) reads the text anew
    if (!readFormatted(widget, &value))
        return;
    // An empty text becomes a null QString variant, so clearing a box stores NULL rather than an
    // empty string.
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        value = QVariant(QMetaType(QMetaType::QString));
    const QVariant current = m_recordset->value(column);
    // Skips the write when both the text and the nullness match, so an unchanged value is not
    // written again.
    if (Sql::text(current) == Sql::text(value) && current.isNull() == value.isNull())
        return;
    // Raised around setValue so that the valueChanged echo does not reload, and so reformat, the
    // box the operator is typing in.
    m_loading = true;
    m_recordset->setValue(column, value);
    m_loading = false;
}
