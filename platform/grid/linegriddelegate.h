#pragma once

#include "platform/ui/fitteditemdelegate.h"

class LineGrid;

// The cell editors of a LineGrid: a line edit (with a button where the column has one) or an
// editable drop-down list. Enter and Tab commit through the grid's cell events and move on; a
// refused value keeps the editor open with what was typed; Escape drops the typing. The focus
// leaving the grid commits the cell as Enter does (a refusal keeps it open); a click on another
// cell after a refusal drops the refused text. Cells are painted as FittedItemDelegate paints them.
class LineGridDelegate : public FittedItemDelegate
{
    Q_OBJECT

public:
    explicit LineGridDelegate(LineGrid *grid);

    QWidget *createEditor(
        QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // The text an editor holds.
    static QString editorText(const QWidget *editor);
    // Set on an editor whose text the grid has taken, refused or dropped, so that Qt's own commit
    // when the editor closes (or the focus leaving it) does not run the cell events again.
    static constexpr const char *HandledProperty = "lineGridHandled";

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    // The text refused when the focus left an editor.
    static constexpr const char *RefusedProperty = "lineGridRefused";

    LineGrid *m_grid;
};
