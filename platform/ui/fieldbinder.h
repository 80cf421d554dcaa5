#pragma once

#include "platform/ui/fieldformat.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

class Recordset;

// Binds editing widgets to the columns of a recordset's current record, as bound controls do: the
// widgets show the current record and every change to a widget, typed or set by code, goes into
// the record (an empty text as NULL). Supported: QLineEdit, QTextEdit, QPlainTextEdit, QComboBox
// (its current text), QCheckBox, DatePicker (a QDate).
//
// A box bound with a FieldFormat shows the value in that format and stores what FieldFormat::read
// makes of the text. A text it refuses is not stored: the record keeps its former value, and the
// box is marked as holding invalid input until it is given a valid text or shows another record.
// A window asks hasInvalidInput() before it writes a record and tells the operator the message.
// A one-line box (a line or combo box) shows a stored text whole, however long, and refuses, in
// the same way, a text typed or pasted into it that is longer than such a box holds (32,767
// characters).
class FieldBinder : public QObject
{
    Q_OBJECT

public:
    explicit FieldBinder(Recordset *recordset, QObject *parent = nullptr);

    void bind(QWidget *widget, const QString &column);
    void bind(QWidget *widget, const QString &column, const FieldFormat &format);
    QString columnOf(QWidget *widget) const;
    QList<QWidget *> widgets() const;
    // Shows the current record's values in every bound widget.
    void refresh();

    // Whether a formatted box holds a text its format refused; *message tells why and *widget
    // names the first such box (in the order of binding).
    bool hasInvalidInput(QString *message = nullptr, QWidget **widget = nullptr) const;

private:
    void load(QWidget *widget, const QVariant &value);
    void store(QWidget *widget);
    QString displayText(QWidget *widget, const QVariant &value) const;
    bool readFormatted(QWidget *widget, QVariant *value);

    QPointer<Recordset> m_recordset;
    QList<QPair<QPointer<QWidget>, QString>> m_bindings;
    bool m_loading = false;
    QHash<const QWidget *, FieldFormat> m_formats;
    QHash<const QWidget *, QString> m_invalid; // box -> why its text was refused
};
