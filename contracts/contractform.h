#pragma once

#include "forms/headerlinesform.h"

#include <QStringList>

#include <tuple>

// Pieces the contract windows share: the rows of their header pages, a labelled box, and the pick
// that copies the own company's snapshot into the header.
namespace ContractForm {

// Top of a row of the header pages (twips inside a page).
constexpr int rowTop(int row)
{
    return 90 + row * 360;
}

// Appends a caption label (Label1(label), label counted on) and the box of that name (a combo box
// for Combo1(n), a text box otherwise) bound to column, at the given row and left edge of a page.
void addBox(QList<RecordForm::Control> &list, int &label, const QString &page, const QString &name,
    const QString &column, const QString &caption, int row, int left, int width,
    const FieldFormat &format = {});

// A box of a header page: objectName, bound column, caption.
using Box = std::tuple<QString, QString, QString>;

// The left side of a contract window (the date filter above the list of contracts) and the tab
// control of the header pages.
QList<RecordForm::Control> listAndPages(const QStringList &pages, const QStringList &captions);

// One column of labelled boxes, a row each, from the top of a page; the date boxes in the
// "yyyy.MM.dd" format, numberBox as a general number.
void addColumn(QList<RecordForm::Control> &list, int &label, const QString &page, const QList<Box> &boxes,
    int left, int width, const QStringList &dateBoxes = {}, const QString &numberBox = {});

// The ten boxes of the terms page in two columns of five, with the units after 溢短装 (%),
// 提出异议期限 (月) and 违约金 (%计算), which stand second, third and fifth.
void addTerms(QList<RecordForm::Control> &list, int &label, const QString &page, const QList<Box> &boxes);

// The button frame Frame2 at the foot of a contract window (2625, 6300, 9195 x 705 twips) with the
// ten standard buttons (Cmdadd captioned 添加) at the given top-left corners.
QList<RecordForm::Control> buttonFrame(const QList<QPoint> &corners);

// A plain command button of the window's button frame.
RecordForm::Control button(
    const QString &name, const QString &container, const QPoint &topLeft, const QString &caption);

// The company pick of a combo: the company's row of sys_gsmc read by name, its columns (NULL as
// '') copied into the header columns of the same names.
HeaderLinesForm::Pick companyPick(int combo, const QStringList &columns);

} // namespace ContractForm
