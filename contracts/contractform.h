#pragma once

#include "settings/headerlinesform.h"

#include <QStringList>

// Pieces the contract windows share: the rows of their header pages, a labelled box, and the pick
// that copies the own company's snapshot into the header.
namespace ContractForm {

// Top of a row of the header pages (twips inside a page).
constexpr int rowTop(int row)
{
    return 120 + row * 380;
}

// Appends a caption label (Label1(label), label counted on) and the box of that name (a combo box
// for Combo1(n), a text box otherwise) bound to column, at the given row and left edge of a page.
void addBox(QList<RecordForm::Control> &list, int &label, const QString &page, const QString &name,
    const QString &column, const QString &caption, int row, int left, int width, const FieldFormat &format = {});

// A plain command button of the window's button frame.
RecordForm::Control button(const QString &name, const QString &container, const QPoint &topLeft, const QString &caption);

// The company pick of a combo: the company's row of sys_gsmc read by name, its columns (NULL as
// '') copied into the header columns of the same names.
HeaderLinesForm::Pick companyPick(int combo, const QStringList &columns);

} // namespace ContractForm
