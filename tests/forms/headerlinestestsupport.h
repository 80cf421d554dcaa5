#pragma once

#include "platform/db/backgroundread.h"
#include "platform/db/recordset.h"
#include "platform/grid/linegrid.h"
#include "forms/headerlinesform.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

// What the tests of header-and-lines windows do as the operator: a pick in a combo box's list and
// a value typed into a line's cell.
namespace HeaderLinesTestSupport {

// Picks the entry of a combo box of the window's combo array as the operator does in its list;
// false when the box or the entry is missing.
inline bool pickCombo(HeaderLinesForm *window, int index, const QString &text)
{
    BackgroundRead::waitForAll(); // the window's lists, read apart, are in place
    QComboBox *box = window ? window->combo(index) : nullptr;
    const int at = box ? box->findText(text) : -1;
    if (at < 0)
        return false;
    box->setCurrentIndex(at);
    Q_EMIT box->activated(at);
    return true;
}

// How the operator leaves a box after typing: Enter, Tab, or not at all (OK is clicked next).
enum class Leave { Enter, Tab, Stay };

// Types text into a combo box as the operator does, over what it showed, and leaves it as said;
// the window must be active for the focus to move.
inline bool typeCombo(QComboBox *box, const QString &text, Leave leave)
{
    if (!box || !box->lineEdit())
        return false;
    box->setFocus(Qt::OtherFocusReason);
    box->lineEdit()->selectAll();
    box->lineEdit()->del();
    QTest::keyClicks(box, text);
    if (leave == Leave::Enter)
        QTest::keyClick(box, Qt::Key_Return);
    else if (leave == Leave::Tab)
        QTest::keyClick(box, Qt::Key_Tab);
    return leave == Leave::Stay || !box->hasFocus();
}

// The same for a combo box of the window's combo array.
inline bool typeCombo(HeaderLinesForm *window, int index, const QString &text, Leave leave)
{
    return typeCombo(window ? window->combo(index) : nullptr, text, leave);
}

// Types a value into a cell of a line as the operator does (row -1: the new-line row).
inline bool typeCell(HeaderLinesForm *window, int row, int column, const QString &text)
{
    if (row < 0)
        row = window->lineRecordset()->recordCount();
    return window->lines()->commitText(row, column, text);
}

} // namespace HeaderLinesTestSupport

Q_DECLARE_METATYPE(HeaderLinesTestSupport::Leave)
