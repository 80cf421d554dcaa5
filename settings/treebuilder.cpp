/*
 * Builds the settings trees and reads the rows they are built from. start clears the tree and adds
 * the root. addFirstLevel then hangs a node under the root and remembers it, addSecondLevel hangs
 * one under that and remembers it with its text, and the addUnder… methods add children of the
 * remembered nodes. A build therefore runs start first, then each first-level node followed by its
 * own children. readRows runs a statement with bound values and returns every value as text, so
 * one failure yields no rows and does not stop the build.
 */
#include "settings/treebuilder.h"

#include "platform/db/sql.h"
#include "settings/nodetreewidget.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace {

// The position addFirstLevel uses for the root, rather than the value addNode returned in start.
constexpr int s_rootPosition = 1;

// A node whose parent was never made is left out rather than put at the top.
int addChild(NodeTreeWidget *tree, int parent, const QString &text, const QString &tag, int picture)
{
    // A parent of 0 means the parent was never made. start and failed adds leave that value.
    return parent > 0 ? tree->addNode(parent, text, tag, picture) : 0;
}

} // namespace

TreeBuilder::TreeBuilder(NodeTreeWidget *tree, const Database &database)
    : m_tree(tree)
    , m_database(database)
{
}

void TreeBuilder::start(const QString &rootText, int picture)
{
    m_tree->removeAllNodes();
    m_tree->addNode(0, rootText, u"ROOT"_s, picture);
    // Resets the remembered nodes, so anything added under a level before its first node exists is
    // dropped.
    m_parentIndex = 0;
    m_parentIndex2 = 0;
    m_levelName.clear();
}

QList<QStringList> TreeBuilder::rows(const QString &statement, const QVariantList &values) const
{
    return readRows(m_database, statement, values);
}

QList<QStringList> TreeBuilder::readRows(
    const Database &database, const QString &statement, const QVariantList &values)
{
    QList<QStringList> result;
    QSqlQuery query(database.sql());
    // A statement that fails to run yields an empty list rather than a partial one.
    if (!Sql::exec(query, statement, values))
        return result;
    while (query.next()) {
        QStringList row;
        // Every column of the row is taken, in select order.
        const int count = query.record().count();
        for (int i = 0; i < count; ++i)
            row.append(Sql::text(query.value(i)));
        result.append(row);
    }
    return result;
}

QStringList TreeBuilder::readColumn(
    const Database &database, const QString &statement, const QVariantList &values)
{
    QStringList result;
    for (const QStringList &row : readRows(database, statement, values))
        result.append(row.at(0));
    return result;
}

int TreeBuilder::addFirstLevel(const QString &text, const QString &tag, int picture)
{
    m_parentIndex = m_tree->addNode(s_rootPosition, text, tag, picture);
    return m_parentIndex;
}

int TreeBuilder::addSecondLevel(const QString &text, const QString &tag, int picture)
{
    // If the current first-level node is missing, this node is 0 too, so its own children are
    // dropped as well.
    m_parentIndex2 = addChild(m_tree, m_parentIndex, text, tag, picture);
    // Kept so the caller can filter the level below by this node's text, as tree_load does with
    // the state.
    m_levelName = text;
    return m_parentIndex2;
}

int TreeBuilder::addUnderFirstLevel(const QString &text, const QString &tag, int picture)
{
    return addChild(m_tree, m_parentIndex, text, tag, picture);
}

int TreeBuilder::addUnderSecondLevel(const QString &text, const QString &tag, int picture)
{
    return addChild(m_tree, m_parentIndex2, text, tag, picture);
}
