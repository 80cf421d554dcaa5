#pragma once

#include <QString>
#include <QTime>
#include <QVariant>

// How a bound box shows a column's value and reads the operator's text back. Plain text (the
// default) passes the text through; a date shows in its pattern and reads back as a QDate; a
// number shows in the general format (the plain number, no grouping, no trailing zeros) and reads
// back as a double; a code (a code, a number or a document number) passes the text through but
// refuses one holding a control character (Sql::controlCharacterRefusal). A text that is neither
// empty nor of the format's kind is refused: read() returns false with a message for the operator,
// so that such text never reaches a date or number column, nor an invisible character a code. An
// empty text reads as NULL.
class FieldFormat
{
public:
    enum class Kind { Text, Date, Number, Code };

    FieldFormat() = default;
    // A date shown in pattern (QDate's format letters, such as "yyyy.MM.dd").
    static FieldFormat date(const QString &pattern);
    // A date in pattern that may carry a time ("2026.03.05 14:30", seconds optional); reads back
    // as a QDateTime when a time is typed, as a QDate otherwise, and shows the time when it is not
    // midnight.
    static FieldFormat dateTime(const QString &pattern);
    // A number in the general format.
    static FieldFormat generalNumber();
    // A code, a number or a document number: text without control characters.
    static FieldFormat code();

    Kind kind() const { return m_kind; }
    QString pattern() const { return m_pattern; }

    // The text a box shows for a stored value; NULL and values that are not of the kind show as
    // they are read (Sql::text).
    QString display(const QVariant &value) const;
    // The value to store for a typed text. False with *message when the text is not of the kind.
    bool read(const QString &text, QVariant *value, QString *message) const;

    // A stored value (QDate, QDateTime or the text a database returns) as a date; invalid when it
    // is none.
    static QDate toDate(const QVariant &value);
    // The time of day of a stored date-time value; invalid when it carries none.
    static QTime toTime(const QVariant &value);

private:
    Kind m_kind = Kind::Text;
    QString m_pattern;
    bool m_withTime = false;
};
