#pragma once

#include <QIcon>
#include <QList>
#include <QTreeWidget>

// A tree of nodes addressed by position, as the settings windows' trees use it: positions count
// from 1 in the order in which nodes were added (the first node added, the root, is 1); nodes
// have no keys. Each node carries a text, a tag string and a picture number into the tree's image
// list (1 is the list's first picture; 0 shows none). New nodes are added collapsed.
class NodeTreeWidget : public QTreeWidget
{
    Q_OBJECT

public:
    // Pictures drawn for the trees' image lists, 16 x 16 pixels.
    enum class Picture { Root, Group, SubGroup, Person, Place };

    explicit NodeTreeWidget(QWidget *parent = nullptr);

    void setImageList(const QList<QIcon> &pictures);
    // The image list drawn from these kinds, in this order (the first kind is picture 1).
    void setImageList(const QList<Picture> &kinds);
    static QIcon picture(Picture kind);

    // Whether the operator may edit a node's text in place (nothing stores such an edit).
    void setLabelEditing(bool enabled);

    void removeAllNodes();
    // Adds a node as the last child of the node at parentPosition, or at the top when
    // parentPosition is 0. Returns its position, or 0 when parentPosition names no node.
    int addNode(int parentPosition, const QString &text, const QString &tag, int picture = 0);

    int nodeCount() const;
    QTreeWidgetItem *node(int position) const; // nullptr when out of range
    int positionOf(const QTreeWidgetItem *node) const; // 0 when not a node of this tree

    static QString tagOf(const QTreeWidgetItem *node);
    static int pictureOf(const QTreeWidgetItem *node);
    // The texts from the first-level node under the root down to the node itself.
    static QStringList pathOf(const QTreeWidgetItem *node);

Q_SIGNALS:
    void nodeClicked(QTreeWidgetItem *node);

private:
    QList<QIcon> m_pictures;
    QList<QTreeWidgetItem *> m_nodes;
    bool m_labelEditing = false;
};
