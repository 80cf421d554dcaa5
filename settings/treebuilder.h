#pragma once

#include "platform/db/database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class NodeTreeWidget;

// Builds one of the settings windows' trees, level by level from the rows of the shared
// connection. It keeps its place while it builds: the position of the most recently added
// first-level node, and of the most recently added second-level node with that node's text, so
// that the levels below can be added under them.
//
// A build goes on past whatever fails: a query that cannot run gives no rows, and a node whose
// parent is missing is left out.
class TreeBuilder
{
public:
    explicit TreeBuilder(NodeTreeWidget *tree, const Database &database = Database::shared());

    // Removes all nodes and adds the root, tagged "ROOT".
    void start(const QString &rootText, int picture = 0);

    // The rows of a statement, each value read as text (NULL as empty); none when it fails.
    QList<QStringList> rows(const QString &statement, const QVariantList &values = {}) const;
    static QList<QStringList> readRows(
        const Database &database, const QString &statement, const QVariantList &values = {});
    // The first value of each of those rows, as the preset lists take them.
    static QStringList readColumn(
        const Database &database, const QString &statement, const QVariantList &values = {});

    // A child of the root; it becomes the current first-level node.
    int addFirstLevel(const QString &text, const QString &tag, int picture = 0);
    // A child of the current first-level node; it becomes the current second-level node.
    int addSecondLevel(const QString &text, const QString &tag, int picture = 0);
    // A child of the current first-level node that does not become the second-level node.
    int addUnderFirstLevel(const QString &text, const QString &tag, int picture = 0);
    // A child of the current second-level node.
    int addUnderSecondLevel(const QString &text, const QString &tag, int picture = 0);

    int parentIndex() const { return m_parentIndex; }
    int parentIndex2() const { return m_parentIndex2; }
    QString levelName() const { return m_levelName; }

private:
    NodeTreeWidget *m_tree;
    Database m_database;
    int m_parentIndex = 0;
    int m_parentIndex2 = 0;
    QString m_levelName;
};
