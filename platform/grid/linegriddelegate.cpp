#include "platform/grid/linegriddelegate.h"

#include "platform/grid/linegrid.h"
#include "platform/grid/linegridmodel.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>

using namespace Qt::StringLiterals;

LineGridDelegate::LineGridDelegate(LineGrid *grid)
    : FittedItemDelegate(grid)
    , m_grid(grid)
{
}

QWidget *LineGridDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const int column = index.column();
    const LineGridColumn &definition = m_grid->column(column);
    QWidget *editor = nullptr;
    if (m_grid->hasDropDown(column)) {
        auto *combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(m_grid->dropDownEntries(column));
        connect(combo, &QComboBox::editTextChanged, m_grid,
            [this, column](const QString &text) { m_grid->editorTextChanged(column, text); });
        connect(combo, &QComboBox::activated, m_grid, [this, combo, column](int entry) {
            // The list also reports a typed text that matches an entry once the cell has been left.
            if (combo->property(HandledProperty).toBool())
                return;
            if (!m_grid->pickDropDown(column, entry, combo->itemText(entry)))
                return;
            combo->setProperty(HandledProperty, true);
            Q_EMIT const_cast<LineGridDelegate *>(this)->closeEditor(combo, QAbstractItemDelegate::NoHint);
        });
        combo->lineEdit()->installEventFilter(const_cast<LineGridDelegate *>(this));
        editor = combo;
    } else {
        auto *edit = new QLineEdit(parent);
        edit->setFrame(false);
        if (definition.kind == LineGridColumn::Kind::Number)
            edit->setAlignment(Qt::AlignRight);
        connect(edit, &QLineEdit::textEdited, m_grid,
            [this, column](const QString &text) { m_grid->editorTextChanged(column, text); });
        if (definition.button) {
            QAction *button = edit->addAction(
                edit->style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
            button->setObjectName(u"cellButton"_s);
            connect(
                button, &QAction::triggered, m_grid, [this, column] { m_grid->cellButtonClicked(column); });
        }
        editor = edit;
    }
    editor->setObjectName(u"cellEditor"_s);
    return editor;
}

void LineGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (editor->property("lineGridLoaded").toBool())
        return; // keep what the operator typed when the model repaints under the editor
    editor->setProperty("lineGridLoaded", true);
    const QString text = m_grid->lineModel()->editText(index.row(), index.column());
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        combo->setEditText(text);
        combo->lineEdit()->selectAll(); // typing replaces the cell's text, as in a plain cell
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor))
        edit->setText(text);
}

void LineGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const
{
    // Reached when Qt closes an editor on its own (the view loses the editor on a click elsewhere).
    if (editor->property(HandledProperty).toBool())
        return;
    editor->setProperty(HandledProperty, true);
    // A text refused when the focus left the cell is not offered (nor refused) a second time.
    const QVariant refused = editor->property(RefusedProperty);
    if (refused.isValid() && refused.toString() == editorText(editor))
        return;
    m_grid->commitText(index.row(), index.column(), editorText(editor));
}

QString LineGridDelegate::editorText(const QWidget *editor)
{
    if (const auto *combo = qobject_cast<const QComboBox *>(editor))
        return combo->currentText();
    if (const auto *edit = qobject_cast<const QLineEdit *>(editor))
        return edit->text();
    return {};
}

bool LineGridDelegate::eventFilter(QObject *object, QEvent *event)
{
    QWidget *editor = qobject_cast<QWidget *>(object);
    if (editor && qobject_cast<QComboBox *>(editor->parentWidget()) && editor->objectName() != u"cellEditor")
        editor = editor->parentWidget(); // the line edit inside a drop-down's editor
    if (!editor)
        return FittedItemDelegate::eventFilter(object, event);

    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            const bool forward = key->key() != Qt::Key_Backtab && !(key->modifiers() & Qt::ShiftModifier);
            if (m_grid->commitEditor(editor)) {
                editor->setProperty(HandledProperty, true);
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
                m_grid->moveToNextCell(forward);
            }
            return true;
        }
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // A plain cell commits and moves a line up or down; a drop-down keeps the keys for its list.
            if (qobject_cast<QComboBox *>(editor))
                break;
            if (m_grid->commitEditor(editor)) {
                editor->setProperty(HandledProperty, true);
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
                m_grid->moveToRow(key->key() == Qt::Key_Down ? 1 : -1);
            }
            return true;
        }
        case Qt::Key_Escape:
            editor->setProperty(HandledProperty, true);
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
            return true;
        default:
            break;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // The focus leaving for the drop-down's own list, or for a message about this very cell,
        // is no end of the edit.
        if (editor->isAncestorOf(QApplication::focusWidget()) || m_grid->isCommitting())
            return false;
        if (auto *combo = qobject_cast<QComboBox *>(editor); combo && combo->view()->isVisible())
            return false;
        if (editor->property(HandledProperty).toBool())
            return false;
        if (m_grid->commitEditor(editor)) {
            editor->setProperty(HandledProperty, true);
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
        } else {
            editor->setProperty(RefusedProperty, editorText(editor));
        }
        return false;
    }
    return FittedItemDelegate::eventFilter(object, event);
}
