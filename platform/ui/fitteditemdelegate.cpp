#include "platform/ui/fitteditemdelegate.h"

#include "platform/ui/fittedtableview.h"

FittedItemDelegate::FittedItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void FittedItemDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *view = qobject_cast<const FittedTableView *>(option.widget);
    if (!view) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const FittedTableView::ShownText shown = view->shownText(cell.text, cell.rect, QFontMetrics(cell.font));
    // The background and the focus are painted on the part shown too: the rest lies outside the
    // viewport.
    cell.rect = shown.rect;
    cell.text = shown.text;
    const QStyle *style = view->style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);
}
