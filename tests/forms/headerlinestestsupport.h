#pragma once

#include "platform/db/backgroundread.h"
#include "platform/db/recordset.h"
#include "platform/grid/linegrid.h"
#include "forms/headerlinesform.h"

#include <QComboBox>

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

// Types a value into a cell of a line as the operator does (row -1: the new-line row).
inline bool typeCell(HeaderLinesForm *window, int row, int column, const QString &text)
{
    if (row < 0)
        row = window->lineRecordset()->recordCount();
    return window->lines()->commitText(row, column, text);
}

} // namespace HeaderLinesTestSupport
