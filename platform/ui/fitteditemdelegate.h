#pragma once

#include <QStyledItemDelegate>

// The cells of a FittedTableView as its style paints them, but for a number, date or code that
// the viewport's left or right edge cuts (a grid that scrolls sideways): it is painted whole in
// the part of its cell that shows, or not at all when that part is too narrow
// (FittedTableView::shownText()). Editors are those of QStyledItemDelegate; a grid with editors of
// its own derives from this delegate.
class FittedItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit FittedItemDelegate(QObject *parent = nullptr);

    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
