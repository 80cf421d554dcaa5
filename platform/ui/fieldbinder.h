#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

class Recordset;

// Binds editing widgets to the columns of a recordset's current record, as bound controls do: the
// widgets show the current record and every change to a widget, typed or set by code, goes into
// the record (an empty text as NULL). Supported: QLineEdit, QTextEdit, QPlainTextEdit, QComboBox
// (its current text), QCheckBox.
class FieldBinder : public QObject
{
    Q_OBJECT

public:
    explicit FieldBinder(Recordset *recordset, QObject *parent = nullptr);

    void bind(QWidget *widget, const QString &column);
    QString columnOf(QWidget *widget) const;
    QList<QWidget *> widgets() const;
    // Shows the current record's values in every bound widget.
    void refresh();

private:
    void load(QWidget *widget, const QVariant &value);
    void store(QWidget *widget);

    QPointer<Recordset> m_recordset;
    QList<QPair<QPointer<QWidget>, QString>> m_bindings;
    bool m_loading = false;
};
