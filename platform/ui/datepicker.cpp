/*
 * Sets up a date box that starts at today, opens a popup calendar and shows the given display
 * pattern.
 */
#include "platform/ui/datepicker.h"

using namespace Qt::StringLiterals;

DatePicker::DatePicker(QWidget *parent)
    : DatePicker(u"yyyy-MM-dd"_s, parent)
{
}

DatePicker::DatePicker(const QString &pattern, QWidget *parent)
    : QDateEdit(QDate::currentDate(), parent)
{
    setDisplayFormat(pattern);
    setCalendarPopup(true);
}
