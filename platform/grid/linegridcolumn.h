#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>

// One column of a LineGrid, addressed by its index in the grid (the index the window's handlers
// use), bound to a column of the grid's recordset by name.
struct LineGridColumn
{
    enum class Kind { Text, Number };
    // How the text typed into a number column is read.
    enum class NumberInput {
        Leading, // the leading number of the text (blanks skipped, "12 kg" is 12, no number is 0)
        Strict, // the whole text must be a number; anything else is refused with a message
    };

    QString field; // recordset column; a name the recordset lacks shows an empty, read-only cell
    QString caption;
    int widthTwips = 0; // 0 leaves the width to the view
    bool hidden = false;
    bool readOnly = false;
    Kind kind = Kind::Text;
    NumberInput numberInput = NumberInput::Leading;
    // Display format of a number column ("0.00", "#,##0.00", as the report layouts write them);
    // empty shows the plain number.
    QString format;
    bool button = false; // the cell editor carries a button that raises the button-click hook
    // A code, a number or a document number (a goods code, a contract number): typed text holding
    // a control character is refused (Sql::controlCharacterRefusal), as every cell refuses a NUL.
    bool holdsCode = false;

    static LineGridColumn text(const QString &field, const QString &caption, int widthTwips = 0)
    {
        LineGridColumn c;
        c.field = field;
        c.caption = caption;
        c.widthTwips = widthTwips;
        return c;
    }
    static LineGridColumn number(
        const QString &field, const QString &caption, int widthTwips = 0, const QString &format = {})
    {
        LineGridColumn c = text(field, caption, widthTwips);
        c.kind = Kind::Number;
        c.format = format;
        return c;
    }
    LineGridColumn &hide()
    {
        hidden = true;
        return *this;
    }
    LineGridColumn &lock()
    {
        readOnly = true;
        return *this;
    }
    LineGridColumn &strict()
    {
        numberInput = NumberInput::Strict;
        return *this;
    }
    LineGridColumn &asCode()
    {
        holdsCode = true;
        return *this;
    }
};

// The rows a drop-down column offers, like a drop-down list bound to a query: either a statement
// (placeholders bound to values, run on the grid's database by LineGrid::refreshDropDown()) or a
// fixed list. The cell takes the picked row's valueColumn; copies name further columns of the
// picked row and the grid columns (by index) they go into.
struct LineGridDropDown
{
    QString statement;
    QVariantList values;
    QStringList list; // used when statement is empty: one column, the entries
    QString valueColumn; // empty: the first column of the rows
    QList<QPair<QString, int>> copies;
};
