#pragma once

#include <QDateEdit>

// The date-picker control of the windows that have one: a date box with a drop-down calendar,
// shown in a pattern of QDate's format letters ("yyyy-MM-dd" unless set). FieldBinder binds it to
// a date column: it shows the stored date (today when the column is NULL) and stores a QDate.
class DatePicker : public QDateEdit
{
    Q_OBJECT

public:
    explicit DatePicker(QWidget *parent = nullptr);
    DatePicker(const QString &pattern, QWidget *parent);
};
