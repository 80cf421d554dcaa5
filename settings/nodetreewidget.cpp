/*
 * Keeps a one-column tree whose items are also recorded in m_nodes in creation order, so a node's
 * position is its index there plus one. addNode creates items and stores the tag and picture
 * number in data roles. setImageList and setLabelEditing reapply icons and edit flags to every
 * recorded item. removeAllNodes empties the list and the tree together, so positions restart at 1.
 * picture draws the built-in icons with QPainter.
 */
#include "settings/nodetreewidget.h"

#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// The tag and the picture number live in two user roles of column 0, so they travel with the item
// and the static readers need no tree.
constexpr int s_tagRole = Qt::UserRole;
constexpr int s_pictureRole = Qt::UserRole + 1;
constexpr int s_pictureSize = 16;

} // namespace

NodeTreeWidget::NodeTreeWidget(QWidget *parent)
    : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setIconSize(QSize(s_pictureSize, s_pictureSize));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int) {
        // An item of ours only: the tree holds nothing else, but a click may land during a rebuild.
        if (positionOf(item) > 0)
            Q_EMIT nodeClicked(item);
    });
}

void NodeTreeWidget::setImageList(const QList<QIcon> &pictures)
{
    m_pictures = pictures;
    // Picture number n maps to index n − 1, and QList::value returns a null icon for 0 or a number
    // past the list, so such nodes show none.
    for (QTreeWidgetItem *item : std::as_const(m_nodes))
        item->setIcon(0, m_pictures.value(pictureOf(item) - 1));
}

void NodeTreeWidget::setImageList(const QList<Picture> &kinds)
{
    QList<QIcon> pictures;
    for (const Picture kind : kinds)
        pictures.append(picture(kind));
    setImageList(pictures);
}

void NodeTreeWidget::setLabelEditing(bool enabled)
{
    m_labelEditing = enabled;
    setEditTriggers(enabled ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                            : QAbstractItemView::NoEditTriggers);
    // Nodes already added get the flag changed here; addNode gives it to later nodes from
    // m_labelEditing.
    for (QTreeWidgetItem *item : std::as_const(m_nodes))
        item->setFlags(enabled ? item->flags() | Qt::ItemIsEditable : item->flags() & ~Qt::ItemIsEditable);
}

void NodeTreeWidget::removeAllNodes()
{
    // m_nodes is emptied too, so positions count from 1 again; clear() deletes the items the list
    // pointed to.
    m_nodes.clear();
    clear();
}

int NodeTreeWidget::addNode(int parentPosition, const QString &text, const QString &tag, int picture)
{
    QTreeWidgetItem *item = nullptr;
    if (parentPosition == 0) {
        item = new QTreeWidgetItem(this);
    } else {
        // A position outside 1..nodeCount gives nullptr here, and then no node is added.
        QTreeWidgetItem *parent = node(parentPosition);
        if (!parent)
            return 0;
        item = new QTreeWidgetItem(parent);
    }
    item->setText(0, text);
    item->setData(0, s_tagRole, tag);
    item->setData(0, s_pictureRole, picture);
    item->setIcon(0, m_pictures.value(picture - 1));
    if (m_labelEditing)
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    m_nodes.append(item);
    // The new item's index plus one: the fourth node added returns 4, whatever its parent.
    return int(m_nodes.size());
}

int NodeTreeWidget::nodeCount() const
{
    return int(m_nodes.size());
}

QTreeWidgetItem *NodeTreeWidget::node(int position) const
{
    return m_nodes.value(position - 1);
}

int NodeTreeWidget::positionOf(const QTreeWidgetItem *node) const
{
    // indexOf gives −1 for an unknown item, which becomes 0.
    return int(m_nodes.indexOf(const_cast<QTreeWidgetItem *>(node))) + 1;
}

QString NodeTreeWidget::tagOf(const QTreeWidgetItem *node)
{
    return node ? node->data(0, s_tagRole).toString() : QString();
}

int NodeTreeWidget::pictureOf(const QTreeWidgetItem *node)
{
    return node ? node->data(0, s_pictureRole).toInt() : 0;
}

QStringList NodeTreeWidget::pathOf(const QTreeWidgetItem *node)
{
    QStringList path;
    // Stops at the top-level item (the one without a parent), so the root's text is left out; for
    // a grandchild of the root the path holds two texts.
    for (const QTreeWidgetItem *item = node; item && item->parent(); item = item->parent())
        path.prepend(item->text(0));
    return path;
}

QIcon NodeTreeWidget::picture(Picture kind)
{
    QPixmap pixmap(s_pictureSize, s_pictureSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    switch (kind) {
    case Picture::Root:
        // A small chart: a box over two boxes.
        painter.setBrush(QColor(0x3a, 0x6e, 0xc8));
        // Half-pixel coordinates put the one-pixel pen lines on pixel centres.
        painter.drawRect(QRectF(5.5, 1.5, 5, 4));
        painter.drawRect(QRectF(1.5, 10.5, 5, 4));
        painter.drawRect(QRectF(9.5, 10.5, 5, 4));
        painter.drawPolyline(QPolygonF({ QPointF(8, 5.5), QPointF(8, 8), QPointF(4, 8), QPointF(4, 10.5) }));
        painter.drawLine(QPointF(8, 8), QPointF(12, 8));
        painter.drawLine(QPointF(12, 8), QPointF(12, 10.5));
        break;
    case Picture::Group:
    case Picture::SubGroup: {
        // A folder; the sub-group's is open and lighter.
        const QColor fill = kind == Picture::Group ? QColor(0xe8, 0xb0, 0x30) : QColor(0xf6, 0xd8, 0x80);
        painter.setBrush(fill);
        QPainterPath folder;
        folder.moveTo(1.5, 3.5);
        folder.lineTo(6.5, 3.5);
        folder.lineTo(8, 5.5);
        folder.lineTo(14.5, 5.5);
        folder.lineTo(14.5, 13.5);
        folder.lineTo(1.5, 13.5);
        folder.closeSubpath();
        painter.drawPath(folder);
        if (kind == Picture::SubGroup)
            painter.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        break;
    }
    case Picture::Person:
        painter.setBrush(QColor(0x4c, 0x9a, 0x4c));
        painter.drawEllipse(QRectF(5, 1.5, 6, 6));
        painter.drawRoundedRect(QRectF(2.5, 8.5, 11, 6.5), 3, 3);
        break;
    case Picture::Place:
        // A map pin.
        painter.setBrush(QColor(0xc8, 0x3a, 0x3a));
        QPainterPath pin;
        pin.moveTo(8, 15);
        pin.cubicTo(2, 8, 3, 1.5, 8, 1.5);
        pin.cubicTo(13, 1.5, 14, 8, 8, 15);
        painter.drawPath(pin);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(6, 4, 4, 4));
        break;
    }
    // The painter is ended before the pixmap is turned into the icon.
    painter.end();
    return QIcon(pixmap);
}
