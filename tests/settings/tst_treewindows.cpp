/*
 * Drives the department, staff, region and place settings windows against a test database and a
 * scripted prompter, then compares their trees, shown fields, stored rows, messages and presets
 * with expected text. Each test row fills a fresh database from "table:value|…" fixture rows and
 * opens the named window. It then acts on the window through the window driver or scripted
 * operations, and reads the results back through the helpers. The namespace tables map a window
 * name to its table and shown-field count, and a table to its column order. The insert, the
 * stored-rows query and the expected rows all rely on that order. init and cleanup reset the
 * prompter, window and database around every data row, and each test function also runs once for
 * every global row that TestDatabase::addBackendRows adds.
 */
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "settings/nodetreewidget.h"
#include "forms/recordform.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/windowdriver.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The columns the fixtures fill, in the order their rows give them.
QStringList columnsOf(const QString &table)
{
    // Each list must follow the order of the values in that table's fixture rows, because
    // openDatabase pairs them by index. An unknown table yields an empty list, so any row for it
    // fails openDatabase's size check: splitting even an empty value list gives one text against
    // zero columns.
    static const QHash<QString, QStringList> columns {
        { u"sys_bmsz"_s, { u"bmbh"_s, u"bmmc"_s, u"sjbm"_s } },
        { u"sys_gzry"_s, { u"bmmc"_s, u"name"_s, u"zhwu"_s, u"zgbh"_s, u"bmbh"_s } },
        { u"sys_qysz"_s, { u"sheng"_s, u"shi"_s, u"zheng"_s } },
        { u"sys_ssdz"_s, { u"dzbh"_s, u"sslb"_s, u"ssdz"_s } },
    };
    // QHash::value returns a default-constructed, empty list when the key is missing.
    return columns.value(table);
}

// Pairs a window with the table it edits and with how many of its fields shown() reads.
struct TreeWindow
{
    QString table;
    // Stays 0 for an unknown window name, and then shown() reads no fields and returns an empty
    // string.
    int fields = 0;
};

TreeWindow windowOf(const QString &name)
{
    // Keyed by window name, not by table: the "sys_SSDZ" window edits the lower-case "sys_ssdz"
    // table, so the two must not be interchanged. Staff shows 4 fields of its 5 columns, so bmbh
    // never appears in shown().
    static const QHash<QString, TreeWindow> windows {
        { u"sys_bmsz"_s, { u"sys_bmsz"_s, 3 } },
        { u"sys_gzry"_s, { u"sys_gzry"_s, 4 } },
        { u"sys_qysz"_s, { u"sys_qysz"_s, 3 } },
        { u"sys_SSDZ"_s, { u"sys_ssdz"_s, 3 } },
    };
    // A missing name gives a TreeWindow with an empty table and 0 fields.
    return windows.value(name);
}

// Fixture rows are "table:value|value|…"; an empty value is stored as NULL.
QStringList departments()
{
    // The third value is the parent department's name, not its code; "无" marks a top department,
    // as departmentTree shows for B0001 and B0002.
    return {
        u"sys_bmsz:B0001|出口部|无"_s, u"sys_bmsz:B0002|进口部|无"_s, u"sys_bmsz:B0003|出口一科|出口部"_s,
        u"sys_bmsz:B0004|出口二科|出口部"_s,
        u"sys_bmsz:B0005|外联科|总部"_s, // its parent is no top department: shown nowhere
        u"sys_bmsz:B0006|一组|出口一科"_s, // under a sub-department: shown nowhere
    };
}

QStringList staff()
{
    // The staff fixture carries the department rows too, because the staff tree groups people
    // under them; expectedStored later drops these rows by their "sys_bmsz:" prefix.
    return departments()
        + QStringList {
              u"sys_gzry:出口部|张三|经理|Z0001|B0001"_s, u"sys_gzry:出口一科|李四|文员|Z0002|B0003"_s,
              u"sys_gzry:出口一科|王五|业务员|Z0003|B0003"_s, u"sys_gzry:进口部|赵六|文员|Z0004|B0002"_s,
              u"sys_gzry:临时|钱七|司机|Z0005|"_s, // no department code: shown nowhere
          };
}

// Two countries with a state of one name, one city under two states, and a row twice.
QStringList regions()
{
    // The duplicate JIANGSU/SUZHOU row yields one SUZHOU node in regionTree, while the two stored
    // rows both stay in the table.
    return {
        u"sys_qysz:CHINA|JIANGSU|SUZHOU"_s,
        u"sys_qysz:CHINA|JIANGSU|SUZHOU"_s,
        u"sys_qysz:CHINA|ZHEJIANG|TAIZHOU"_s,
        u"sys_qysz:CHINA|JIANGSU|TAIZHOU"_s,
        u"sys_qysz:ARDEN|NORTH|ALDER"_s,
        u"sys_qysz:BRANT|NORTH|BIRCH"_s,
    };
}

QStringList places()
{
    // WAREHOUSE A is listed under both categories, so the tree shows it twice, once per category.
    return {
        u"sys_ssdz:S0001|送货地址|WAREHOUSE A"_s,
        u"sys_ssdz:S0002|收货地址|WAREHOUSE A"_s,
        u"sys_ssdz:S0003|收货地址|PORT GATE 3"_s,
    };
}

// Any name other than the first three falls back to the places fixture, which is how the
// upper-case "sys_SSDZ" window reaches it.
QStringList fixtureOf(const QString &window)
{
    if (window == u"sys_bmsz"_s)
        return departments();
    if (window == u"sys_gzry"_s)
        return staff();
    if (window == u"sys_qysz"_s)
        return regions();
    return places();
}

// Joins with a bare newline and no trailing one, the same form treeDump returns, so the expected
// trees can be compared as whole strings.
QString lines(const QStringList &lines)
{
    return lines.join(u'\n');
}

// Top departments carry tag sjbm and picture 3, their sub-departments bmmc and 2. B0005 and B0006
// are absent, as their fixture comments say.
const QString departmentTree = lines({
    u"部门结构 [ROOT 1]"_s,
    u"  出口部|B0001 [sjbm 3]"_s,
    u"    出口一科|B0003 [bmmc 2]"_s,
    u"    出口二科|B0004 [bmmc 2]"_s,
    u"  进口部|B0002 [sjbm 3]"_s,
});

// People directly under a top department carry tag c_namef, while those under a sub-department
// carry name. 出口二科 has no people but still appears, and 钱七 is missing because the row has no
// department code.
const QString staffTree = lines({
    u"部门图示 [ROOT 1]"_s,
    u"  出口部|B0001 [bmmc 3]"_s,
    u"    出口一科|B0003 [bmmc 2]"_s,
    u"      李四|Z0002 [name 4]"_s,
    u"      王五|Z0003 [name 4]"_s,
    u"    出口二科|B0004 [bmmc 2]"_s,
    u"    张三|Z0001 [c_namef 4]"_s,
    u"  进口部|B0002 [bmmc 3]"_s,
    u"    赵六|Z0004 [c_namef 4]"_s,
});

// Countries appear sorted (ARDEN, BRANT, CHINA) although the fixture lists CHINA first. TAIZHOU
// appears under both of its states, and NORTH under both countries.
const QString regionTree = lines({
    u"区域图示 [ROOT 1]"_s,
    u"  ARDEN [sheng 3]"_s,
    u"    NORTH [shi 2]"_s,
    u"      ALDER [zheng 4]"_s,
    u"  BRANT [sheng 3]"_s,
    u"    NORTH [shi 2]"_s,
    u"      BIRCH [zheng 4]"_s,
    u"  CHINA [sheng 3]"_s,
    u"    JIANGSU [shi 2]"_s,
    u"      SUZHOU [zheng 4]"_s,
    u"      TAIZHOU [zheng 4]"_s,
    u"    ZHEJIANG [shi 2]"_s,
    u"      TAIZHOU [zheng 4]"_s,
});

// No numbers appear in the brackets because treeDump leaves out a picture of 0 or less. Categories
// come out as 收货地址 before 送货地址, not in fixture order.
const QString placeTree = lines({
    u"收送地址 [ROOT]"_s,
    u"  收货地址 [sslb]"_s,
    u"    PORT GATE 3 [ssdz]"_s,
    u"    WAREHOUSE A [ssdz]"_s,
    u"  送货地址 [sslb]"_s,
    u"    WAREHOUSE A [ssdz]"_s,
});

} // namespace

// The department, staff, region and place windows: their trees built from a small fixture, node
// clicks, Add from the presets, OK's checks, deletes and the rebuilds that follow.
//
// Scenario operations:
//   click:NAME          click a button (it must be enabled)
//   type:NAME=TEXT      type into a box or an editable list
//   pick:NAME=TEXT      pick an entry of a preset list
//   node:A/B/C          click the tree node at that path below the root ("node:" is the root)
//   yes / no            the answer to the next question
class tst_TreeWindows : public QObject
{
    Q_OBJECT

private:
    // Replaced by each openDatabase call and released by cleanup between data rows.
    std::unique_ptr<TestDatabase> m_db;
    // Created in init for every row; records each prompt the window raises and hands out the
    // answers queued by "yes"/"no".
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // A QPointer, so it reads as null once the window object is destroyed rather than dangling.
    QPointer<RecordForm> m_window;
    // Set by openWindow; shown, stored and expectedStored look up the window's table and field
    // count through it.
    QString m_name;

    // Must run before openWindow, because the window builds its tree and presets from whatever the
    // tables hold when it opens (trees checks that result straight after opening).
    void openDatabase(const QStringList &rows)
    {
        SettingsTestSupport::openDatabase(m_db);
        for (const QString &row : rows) {
            // Takes the text before the first colon as the table.
            const QString table = row.section(u':', 0, 0);
            const QStringList columns = columnsOf(table);
            // section(u':', 1) keeps everything after the first colon, including any later colons.
            // For example, "sys_gzry:临时|钱七|司机|Z0005|" splits into five texts, the last one empty.
            const QStringList texts = row.section(u':', 1).split(u'|');
            // Every row must give one value per column of its table, in the order columnsOf lists
            // them.
            QCOMPARE(texts.size(), columns.size());
            QVariantList values;
            for (const QString &text : texts)
                values.append(text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text));
            // One "?" placeholder per column, so the values are bound rather than spliced into the
            // SQL text.
            QStringList marks(columns.size(), u"?"_s);
            // For a department row this builds "insert into sys_bmsz (bmbh, bmmc, sjbm) values (?,
            // ?, ?)" and binds the three values in order.
            QVERIFY(m_db->exec(u"insert into "_s + table + u" ("_s + columns.join(u", "_s) + u") values ("_s
                    + marks.join(u", "_s) + u')',
                values));
        }
    }

    // Records the name first, so that the helpers know which table and field count apply even if
    // opening fails partway.
    void openWindow(const QString &name)
    {
        m_name = name;
        SettingsTestSupport::openWindow(m_window, name);
    }

    // Looks the tree up by object name on every call instead of caching the pointer, so it follows
    // the window's current widget.
    NodeTreeWidget *tree() const { return WindowDriver::get<NodeTreeWidget>(m_window, u"TreeView1"_s); }

    // The tree as indented lines "text [tag picture]" in the order of the tree; a node whose
    // position is not its place in that order is marked.
    QString treeDump() const
    {
        // Walks the tree depth-first, parent before children, and counts nodes in that order from
        // 1. The widget's own positionOf must agree with that count; a disagreement is printed on
        // the line, for example "(position 3)".
        NodeTreeWidget *nodes = tree();
        QStringList dump;
        int position = 0;
        std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *item, int depth) {
            ++position;
            const int picture = NodeTreeWidget::pictureOf(item);
            // Each depth level indents two spaces; for example, a top department prints as "
            // 出口部|B0001 [sjbm 3]". The number is left out when pictureOf gives 0 or less, which is
            // why placeTree shows bare tags.
            QString line = QString(depth * 2, u' ') + item->text(0) + u" ["_s + NodeTreeWidget::tagOf(item)
                + (picture > 0 ? u" "_s + QString::number(picture) : QString()) + u']';
            // positionOf is only reported where it differs, so a tree whose numbering matches
            // prints exactly as the expected constants.
            if (nodes->positionOf(item) != position)
                line += u" (position %1)"_s.arg(nodes->positionOf(item));
            dump.append(line);
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), depth + 1);
        };
        for (int i = 0; i < nodes->topLevelItemCount(); ++i)
            walk(nodes->topLevelItem(i), 0);
        // Adds a line when the widget's own node count differs from the number of nodes actually
        // walked.
        if (position != nodes->nodeCount())
            dump.append(u"(%1 nodes counted)"_s.arg(nodes->nodeCount()));
        return lines(dump);
    }

    // Resolves a "/"-separated path of node texts below the root, which is node(1), the first node
    // in the count treeDump makes. An empty path returns the root itself.
    QTreeWidgetItem *nodeAt(const QString &path) const
    {
        QTreeWidgetItem *item = tree()->node(1);
        if (path.isEmpty())
            return item;
        for (const QString &text : path.split(u'/')) {
            QTreeWidgetItem *found = nullptr;
            // Each segment matches only among the current node's children, so
            // "CHINA/JIANGSU/TAIZHOU" finds the TAIZHOU under JIANGSU and not the one under
            // ZHEJIANG. Among equal siblings the first wins.
            for (int i = 0; item && i < item->childCount() && !found; ++i) {
                if (item->child(i)->text(0) == text)
                    found = item->child(i);
            }
            // Once a segment is not found, item stays null through the remaining segments, because
            // the loop condition tests item first.
            item = found;
        }
        return item;
    }

    // Clicks like a user would, so the window's own click handling runs. The ancestors are
    // expanded because new nodes start collapsed, and a collapsed node has no visible rectangle to
    // click.
    void clickNode(const QString &path)
    {
        QTreeWidgetItem *item = nodeAt(path);
        QVERIFY2(item, qPrintable(u"no node "_s + path));
        for (QTreeWidgetItem *parent = item->parent(); parent; parent = parent->parent())
            parent->setExpanded(true);
        NodeTreeWidget *nodes = tree();
        // Scrolls first so the centre of the item lies inside the viewport when the click lands.
        nodes->scrollToItem(item);
        const QRect rect = nodes->visualItemRect(item);
        // An invalid rectangle means the item is still not laid out visibly, and the click would
        // miss it.
        QVERIFY(rect.isValid());
        QTest::mouseClick(nodes->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Types as the driver does; text the test keyboard cannot type (Chinese) is entered as an
    // input method would commit it.
    bool type(const QString &name, const QString &text)
    {
        // qobject_cast gives null for anything that is not a QLineEdit, such as a combo box; those
        // always go through the driver.
        auto *edit = qobject_cast<QLineEdit *>(WindowDriver::find(m_window, name));
        // A single character at or above U+0080, such as any Chinese text, sends a line edit down
        // the direct-insert path.
        const bool ascii
            = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
        if (!edit || ascii)
            return WindowDriver::type(m_window, name, text);
        // A read-only or disabled box refuses the text, as it would refuse a real user.
        if (edit->isReadOnly() || !edit->isEnabled())
            return false;
        // selectAll before insert makes the inserted text replace the box's content rather than
        // add to it.
        edit->setFocus();
        edit->selectAll();
        edit->insert(text);
        // Succeeds only if the box now holds exactly the requested text.
        return edit->text() == text;
    }

    void run(const QStringList &operations)
    {
        for (const QString &op : operations) {
            // The name lies between the first ':' and the first '=', and the text follows the
            // first '='. For example, "type:Text(1)=出口三科" gives name "Text(1)" and text "出口三科".
            const QString name = op.section(u':', 1).section(u'=', 0, 0);
            const QString text = op.section(u'=', 1);
            if (op.startsWith(u"click:"_s)) {
                // mid(6) skips "click:"; a click on a disabled or missing button fails the row.
                QVERIFY2(WindowDriver::click(m_window, op.mid(6)), qPrintable(op));
            } else if (op.startsWith(u"type:"_s)) {
                QVERIFY2(type(name, text), qPrintable(op));
            } else if (op.startsWith(u"pick:"_s)) {
                // Picking selects an existing entry only; text missing from the list fails the row
                // instead of being typed.
                auto *combo = WindowDriver::get<QComboBox>(m_window, name);
                QVERIFY(combo);
                const int index = combo->findText(text);
                QVERIFY2(index >= 0, qPrintable(op));
                // setCurrentIndex alone does not emit activated, which Qt raises only for user
                // choices, so the signal is emitted by hand to trigger the window's reaction to a
                // pick.
                combo->setCurrentIndex(index);
                Q_EMIT combo->activated(index);
            } else if (op.startsWith(u"node:"_s)) {
                // mid(5) skips "node:", leaving an empty path for the root.
                clickNode(op.mid(5));
            } else if (op == u"yes") {
                // An answer must be queued before the operation that asks, as in "yes" followed by
                // "click:Cmddelete".
                m_prompter->answer(PromptAnswer::Yes);
            } else if (op == u"no") {
                m_prompter->answer(PromptAnswer::No);
            } else {
                QFAIL(qPrintable(u"unknown operation "_s + op));
            }
        }
    }

    // Joins the first `fields` field texts with '|'. An empty record reads "||" for three fields
    // or "|||" for four.
    QString shown() const
    {
        QStringList texts;
        for (int i = 0; i < windowOf(m_name).fields; ++i)
            texts.append(m_window->fieldText(i));
        return texts.join(u'|');
    }

    // Derived only from whether OK is enabled: an enabled OK counts as Editing.
    QString state() const
    {
        return WindowDriver::isEnabled(m_window, u"CmdOK"_s) ? u"Editing"_s : u"Browsing"_s;
    }

    // Reads every row of the window's table as one '|'-joined string in the columnsOf order,
    // ordered by row_id so that rows come out in insertion order. coalesce makes NULL read as an
    // empty value, which matches the fixture convention.
    QStringList stored() const
    {
        const QString table = windowOf(m_name).table;
        QStringList parts;
        for (const QString &column : columnsOf(table))
            parts.append(u"coalesce("_s + column + u", '')"_s);
        // For regions the query is "select coalesce(sheng, '') || '|' || coalesce(shi, '') || '|'
        // || coalesce(zheng, '') from sys_qysz order by row_id".
        return Sql::column(m_db->database(),
            u"select "_s + parts.join(u" || '|' || "_s) + u" from "_s + table + u" order by row_id"_s);
    }

    // The fixture's rows of the window's table with the changes made: "+row" added at the end,
    // "-row" removed.
    QStringList expectedStored(const QStringList &fixture, const QStringList &changes) const
    {
        // The prefix keeps only the rows of the window's own table, so the department rows inside
        // the staff fixture are dropped.
        const QString prefix = windowOf(m_name).table + u':';
        QStringList rows;
        for (const QString &row : fixture) {
            if (row.startsWith(prefix))
                rows.append(row.mid(prefix.size()));
        }
        // Additions go to the end, matching new rows' place in the row_id order. removeOne drops
        // only the first equal row, so removing one of the two SUZHOU rows would leave the other.
        for (const QString &change : changes) {
            if (change.startsWith(u'+'))
                rows.append(change.mid(1));
            else
                rows.removeOne(change.mid(1));
        }
        return rows;
    }

    // Formats each prompt as "style|title|text" and joins them with ';'. No prompts gives an empty
    // string, which equals the QString() expected in the data rows.
    QString messages() const
    {
        QStringList texts;
        for (const PromptRequest &request : m_prompter->messages())
            texts.append(u"%1|%2|%3"_s.arg(request.style).arg(request.title, request.text));
        return texts.join(u';');
    }

    // "NAME=text" compares a preset's text, "NAME[]=a,b" its entries.
    void checkPresets(const QString &expected)
    {
        // A null or empty expectation checks nothing.
        if (expected.isEmpty())
            return;
        // Checks are separated by ';'. Entries may themselves contain '|', as in "出口部|B0001",
        // since only ';', '=' and ',' are split on.
        for (const QString &check : expected.split(u';')) {
            const QString name = check.section(u'=', 0, 0);
            const QString value = check.section(u'=', 1);
            // For "Combo1[]=…", the suffix is chopped to find the combo, and its items are joined
            // with ','. An empty combo gives "", so "Combo1[]=" asserts the list is empty.
            if (name.endsWith(u"[]"_s)) {
                auto *combo = WindowDriver::get<QComboBox>(m_window, name.chopped(2));
                QVERIFY(combo);
                QStringList items;
                for (int i = 0; i < combo->count(); ++i)
                    items.append(combo->itemText(i));
                QCOMPARE(items.join(u','), value);
            } else {
                // Any other name is compared through the driver's text for that widget, so
                // "Combo1=" asserts an empty current text.
                QCOMPARE(WindowDriver::text(m_window, name), value);
            }
        }
    }

private Q_SLOTS:
    // Global data rows: each test function below runs once for each backend row added here.
    void initTestCase_data() { TestDatabase::addBackendRows(); }

    void initTestCase() { SettingsTestSupport::initTestCase(); }

    // A new prompter for every data row, so messages and queued answers never carry over.
    void init() { SettingsTestSupport::init(m_prompter); }

    // Drops the window, prompter and database after each row, so the next openDatabase starts from
    // empty tables.
    void cleanup() { SettingsTestSupport::cleanup(m_window, m_prompter, m_db); }

    void trees_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QString>("presets");

        // The presets column uses checkPresets syntax; here the parent combo lists each top
        // department as "name|code" with nothing selected.
        QTest::newRow("departments") << u"sys_bmsz"_s << departments() << u"部门名称设置"_s << departmentTree
                                     << u"Combo1[]=出口部|B0001,进口部|B0002;Combo1="_s;
        QTest::newRow("staff") << u"sys_gzry"_s << staff() << u"系统操作员设置"_s << staffTree
                               << u"Combo1[]=业务员,司机,文员,经理;Text1="_s;
        QTest::newRow("regions") << u"sys_qysz"_s << regions() << u"区域设置"_s << regionTree
                                 << u"Combo1[]=ARDEN,BRANT,CHINA;Combo2[]=JIANGSU,NORTH,ZHEJIANG"_s;
        // The window name keeps its upper-case spelling, unlike its table.
        QTest::newRow("places") << u"sys_SSDZ"_s << places() << u"收货地点、送货地点设置"_s << placeTree
                                << u"Combo(0)[]=送货地址,收货地址;Combo(0)="_s;
        // An empty table still yields the root node and an empty parent list.
        QTest::newRow("departments, empty") << u"sys_bmsz"_s << QStringList() << u"部门名称设置"_s
                                            << u"部门结构 [ROOT 1]"_s << u"Combo1[]="_s;
        // No department rows exist, so the tree is the root alone, yet the person's row still
        // fills the position list with "经理".
        QTest::newRow("staff without departments")
            << u"sys_gzry"_s << QStringList { u"sys_gzry:出口部|张三|经理|Z0001|B0001"_s }
            << u"系统操作员设置"_s << u"部门图示 [ROOT 1]"_s << u"Combo1[]=经理"_s;
        QTest::newRow("regions, empty") << u"sys_qysz"_s << QStringList() << u"区域设置"_s
                                        << u"区域图示 [ROOT 1]"_s << u"Combo1[]=;Combo2[]="_s;
        // A null presets value makes checkPresets skip the check entirely.
        QTest::newRow("places, empty") << u"sys_SSDZ"_s << QStringList() << u"收货地点、送货地点设置"_s
                                       << u"收送地址 [ROOT]"_s << QString();
    }

    // Only checks what the window shows straight after opening; nothing is clicked.
    void trees()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, rows);
        openDatabase(rows);
        openWindow(window);
        // The window object's class name must equal the window name, including the "sys_SSDZ"
        // spelling.
        QCOMPARE(QString::fromLatin1(m_window->metaObject()->className()), window);
        QTEST(m_window->windowTitle(), "caption");
        QTEST(treeDump(), "tree");
        QFETCH(QString, presets);
        checkPresets(presets);
        // New nodes are not expanded: the tree shows the collapsed root.
        QVERIFY(!tree()->node(1)->isExpanded());
        // A freshly opened window is in Browsing, with OK disabled.
        QCOMPARE(state(), u"Browsing"_s);
    }

    void nodeClicks_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("messages");
        QTest::addColumn<QString>("presets");

        // The path segments are the node texts, "name|code" for departments, as treeDump prints
        // them.
        QTest::newRow("departments: a sub-department")
            << u"sys_bmsz"_s << u"出口部|B0001/出口二科|B0004"_s << u"B0004|出口二科|出口部"_s << QString()
            << QString();
        QTest::newRow("departments: a top department")
            << u"sys_bmsz"_s << u"进口部|B0002"_s << u"B0002|进口部|无"_s << QString() << QString();
        // After cmdmd the record is the last fixture row, B0006. Clicking the root leaves it
        // there.
        QTest::newRow("departments: the root moves nothing")
            << u"sys_bmsz"_s << QString() << u"B0006|一组|出口一科"_s << QString() << QString();
        QTest::newRow("staff: a department shows its first member and becomes the preset")
            << u"sys_gzry"_s << u"出口部|B0001/出口一科|B0003"_s << u"出口一科|李四|文员|Z0002"_s << QString()
            << u"Text1=出口一科|B0003"_s;
        QTest::newRow("staff: a person of a top department")
            << u"sys_gzry"_s << u"出口部|B0001/张三|Z0001"_s << u"出口部|张三|经理|Z0001"_s << QString()
            << u"Text1="_s;
        QTest::newRow("staff: a person of a sub-department")
            << u"sys_gzry"_s << u"出口部|B0001/出口一科|B0003/王五|Z0003"_s << u"出口一科|王五|业务员|Z0003"_s
            << QString() << QString();
        // An empty department shows no record, "|||" over four fields, and raises no prompt, while
        // its name still becomes the Text1 preset.
        QTest::newRow("staff: a department without staff stands past the end, silently")
            << u"sys_gzry"_s << u"出口部|B0001/出口二科|B0004"_s << u"|||"_s << QString()
            << u"Text1=出口二科|B0004"_s;
        QTest::newRow("regions: a city under its own state, not the first of its name")
            << u"sys_qysz"_s << u"CHINA/JIANGSU/TAIZHOU"_s << u"CHINA|JIANGSU|TAIZHOU"_s << QString()
            << QString();
        QTest::newRow("regions: a state under its own country, not the first of its name")
            << u"sys_qysz"_s << u"BRANT/NORTH"_s << u"BRANT|NORTH|BIRCH"_s << QString() << QString();
        QTest::newRow("regions: a city of a state two countries share")
            << u"sys_qysz"_s << u"BRANT/NORTH/BIRCH"_s << u"BRANT|NORTH|BIRCH"_s << QString() << QString();
        QTest::newRow("regions: a country")
            << u"sys_qysz"_s << u"CHINA"_s << u"CHINA|JIANGSU|SUZHOU"_s << QString() << QString();
        // The root click shows BRANT|NORTH|BIRCH, the last fixture row where cmdmd left it.
        QTest::newRow("regions: the root with a record says nothing")
            << u"sys_qysz"_s << QString() << u"BRANT|NORTH|BIRCH"_s << QString() << QString();
        QTest::newRow("places: a place under its own category")
            << u"sys_SSDZ"_s << u"收货地址/WAREHOUSE A"_s << u"S0002|收货地址|WAREHOUSE A"_s << QString()
            << QString();
        QTest::newRow("places: a category")
            << u"sys_SSDZ"_s << u"收货地址"_s << u"S0002|收货地址|WAREHOUSE A"_s << QString() << QString();
    }

    // Every row starts from the window's full fixture and clicks exactly one node.
    void nodeClicks()
    {
        QFETCH(QString, window);
        QFETCH(QString, path);
        // fixtureOf maps "sys_SSDZ" to the places fixture through its fallback.
        openDatabase(fixtureOf(window));
        openWindow(window);
        QVERIFY(WindowDriver::click(m_window, u"cmdmd"_s)); // from elsewhere than the first record
        run({ u"node:"_s + path });
        QTEST(shown(), "shown");
        QTEST(messages(), "messages");
        QFETCH(QString, presets);
        checkPresets(presets);
        // A node click alone never puts the window into Editing.
        QCOMPARE(state(), u"Browsing"_s);
    }

    void scenarios_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("changes"); // "+row" stored at the end, "-row" removed
        QTest::addColumn<QString>("messages");
        QTest::addColumn<QString>("presets");
        QTest::addColumn<QString>("tree"); // empty: not compared

        // The expected state strings must match the two values state() can return.
        const QString browsing = u"Browsing"_s;
        const QString editing = u"Editing"_s;

        // The new code B0007 follows the highest fixture code, B0006. The parent comes from the
        // picked preset and is stored by name as "出口部", and the new node joins that department's
        // children last.
        QTest::newRow("departments: add under the preset parent")
            << u"sys_bmsz"_s << departments()
            << QStringList { u"pick:Combo1=出口部|B0001"_s, u"click:Cmdadd"_s, u"type:Text(1)=出口三科"_s,
                   u"click:CmdOK"_s }
            << u"B0007|出口三科|出口部"_s << browsing << QStringList { u"+B0007|出口三科|出口部"_s }
            << QString() << u"Combo1=出口部|B0001"_s
            << lines({ u"部门结构 [ROOT 1]"_s, u"  出口部|B0001 [sjbm 3]"_s, u"    出口一科|B0003 [bmmc 2]"_s,
                   u"    出口二科|B0004 [bmmc 2]"_s, u"    出口三科|B0007 [bmmc 2]"_s,
                   u"  进口部|B0002 [sjbm 3]"_s });
        // With no preset the stored parent is "无", and the new department is appended both to the
        // parent list and to the tree's top level.
        QTest::newRow("departments: add without a preset makes a top department")
            << u"sys_bmsz"_s << departments()
            << QStringList { u"click:Cmdadd"_s, u"type:Text(1)=财务部"_s, u"click:CmdOK"_s }
            << u"B0007|财务部|无"_s << browsing << QStringList { u"+B0007|财务部|无"_s } << QString()
            << u"Combo1[]=出口部|B0001,进口部|B0002,财务部|B0007"_s
            << departmentTree + u"\n  财务部|B0007 [sjbm 3]"_s;
        // Typing into the combo rather than picking an entry leaves text without a "|code" part.
        // That is reported with style 48, Add still proceeds with an empty parent, and nothing is
        // stored.
        QTest::newRow("departments: a preset that is no department is reported and left out")
            << u"sys_bmsz"_s << departments() << QStringList { u"type:Combo1=出口部"_s, u"click:Cmdadd"_s }
            << u"B0007||"_s << editing << QStringList()
            << u"48|系统提示|预设上级部门不是“名称|编号”形式的部门，上级部门未填写。"_s << QString()
            << departmentTree;
        QTest::newRow("departments: delete asks nothing and rebuilds")
            << u"sys_bmsz"_s << departments()
            << QStringList { u"node:出口部|B0001/出口二科|B0004"_s, u"click:Cmddelete"_s }
            << u"B0006|一组|出口一科"_s << browsing << QStringList { u"-B0004|出口二科|出口部"_s }
            << QString() << QString()
            << lines({ u"部门结构 [ROOT 1]"_s, u"  出口部|B0001 [sjbm 3]"_s, u"    出口一科|B0003 [bmmc 2]"_s,
                   u"  进口部|B0002 [sjbm 3]"_s });
        // The delete acts on the current record, the only one, and the tree keeps its node.
        // Clicking that node afterwards finds nothing and reports it.
        QTest::newRow("departments: the last one deleted stays in the tree, not found")
            << u"sys_bmsz"_s << QStringList { u"sys_bmsz:B0001|出口部|无"_s }
            << QStringList { u"click:Cmddelete"_s, u"node:出口部|B0001"_s } << u"||"_s << browsing
            << QStringList { u"-B0001|出口部|无"_s } << u"48|系统提示|没有查询到相应的记录。"_s
            << u"Combo1[]=出口部|B0001"_s << u"部门结构 [ROOT 1]\n  出口部|B0001 [sjbm 3]"_s;
        // An empty path clicks the root; on an empty table that gives the not-found message.
        QTest::newRow("departments: the root on an empty table")
            << u"sys_bmsz"_s << QStringList() << QStringList { u"node:"_s } << u"||"_s << browsing
            << QStringList() << u"48|系统提示|没有查询到相应的记录。"_s << QString() << QString();
        // On an empty table numbering starts at B0001.
        QTest::newRow("departments: the first of an empty table")
            << u"sys_bmsz"_s << QStringList()
            << QStringList { u"click:Cmdadd"_s, u"type:Text(1)=出口部"_s, u"click:CmdOK"_s }
            << u"B0001|出口部|无"_s << browsing << QStringList { u"+B0001|出口部|无"_s } << QString()
            << u"Combo1[]=出口部|B0001"_s << u"部门结构 [ROOT 1]\n  出口部|B0001 [sjbm 3]"_s;

        // The clicked department becomes the Text1 preset, and its code B0003 is stored as bmbh
        // although shown() stops before that column.
        QTest::newRow("staff: add from a clicked department and a position")
            << u"sys_gzry"_s << staff()
            << QStringList { u"node:出口部|B0001/出口一科|B0003"_s, u"pick:Combo1=文员"_s, u"click:Cmdadd"_s,
                   u"type:Text(1)=孙八"_s, u"type:Text(3)=Z0006"_s, u"click:CmdOK"_s }
            << u"出口一科|孙八|文员|Z0006"_s << browsing
            << QStringList { u"+出口一科|孙八|文员|Z0006|B0003"_s } << QString()
            << u"Text1=出口一科|B0003;Combo1=文员"_s
            << lines({ u"部门图示 [ROOT 1]"_s, u"  出口部|B0001 [bmmc 3]"_s, u"    出口一科|B0003 [bmmc 2]"_s,
                   u"      李四|Z0002 [name 4]"_s, u"      王五|Z0003 [name 4]"_s,
                   u"      孙八|Z0006 [name 4]"_s, u"    出口二科|B0004 [bmmc 2]"_s,
                   u"    张三|Z0001 [c_namef 4]"_s, u"  进口部|B0002 [bmmc 3]"_s,
                   u"    赵六|Z0004 [c_namef 4]"_s });
        // A preset without a "|code" part stores an empty department code, so the new person joins
        // no node and the tree stays as staffTree.
        QTest::newRow("staff: a malformed department preset leaves the department empty")
            << u"sys_gzry"_s << staff()
            << QStringList { u"type:Text1=出口一科"_s, u"pick:Combo1=文员"_s, u"click:Cmdadd"_s,
                   u"type:Text(0)=出口一科"_s, u"type:Text(1)=孙八"_s, u"type:Text(3)=Z0006"_s,
                   u"click:CmdOK"_s }
            << u"出口一科|孙八|文员|Z0006"_s << browsing << QStringList { u"+出口一科|孙八|文员|Z0006|"_s }
            << QString() << u"Text1=出口一科"_s << staffTree;
        // "出口一科|B03" is not taken as a department either: Add leaves the department empty and
        // takes only the position.
        QTest::newRow("staff: a malformed department preset, as added")
            << u"sys_gzry"_s << staff()
            << QStringList { u"type:Text1=出口一科|B03"_s, u"pick:Combo1=文员"_s, u"click:Cmdadd"_s }
            << u"||文员|"_s << editing << QStringList() << QString() << QString() << QString();
        QTest::newRow("staff: an empty department preset keeps the position")
            << u"sys_gzry"_s << staff() << QStringList { u"type:Combo1=经理"_s, u"click:Cmdadd"_s }
            << u"||经理|"_s << editing << QStringList() << QString() << QString() << QString();
        QTest::newRow("staff: both presets empty")
            << u"sys_gzry"_s << staff() << QStringList { u"click:Cmdadd"_s } << u"|||"_s << editing
            << QStringList() << QString() << QString() << QString();
        // 业务员 was held only by the deleted person, so it leaves the position list, and the
        // position preset is emptied.
        QTest::newRow("staff: delete asks nothing, rebuilds and empties the position preset")
            << u"sys_gzry"_s << staff()
            << QStringList { u"pick:Combo1=文员"_s, u"node:出口部|B0001/出口一科|B0003/王五|Z0003"_s,
                   u"click:Cmddelete"_s }
            << u"临时|钱七|司机|Z0005"_s << browsing << QStringList { u"-出口一科|王五|业务员|Z0003|B0003"_s }
            << QString() << u"Combo1=;Combo1[]=司机,文员,经理"_s
            << lines({ u"部门图示 [ROOT 1]"_s, u"  出口部|B0001 [bmmc 3]"_s, u"    出口一科|B0003 [bmmc 2]"_s,
                   u"      李四|Z0002 [name 4]"_s, u"    出口二科|B0004 [bmmc 2]"_s,
                   u"    张三|Z0001 [c_namef 4]"_s, u"  进口部|B0002 [bmmc 3]"_s,
                   u"    赵六|Z0004 [c_namef 4]"_s });

        // Style 20 marks the delete question, while the other prompts in these rows use 48.
        const QString question = u"20|严重警告|是否真的删除此项记录?"_s;
        // "no" is queued before the delete so that the question finds its answer waiting.
        QTest::newRow("regions: delete answered No keeps the record")
            << u"sys_qysz"_s << regions()
            << QStringList { u"node:BRANT/NORTH/BIRCH"_s, u"no"_s, u"click:Cmddelete"_s }
            << u"BRANT|NORTH|BIRCH"_s << browsing << QStringList() << question << QString() << regionTree;
        QTest::newRow("regions: delete answered Yes removes the record and rebuilds")
            << u"sys_qysz"_s << regions()
            << QStringList { u"node:BRANT/NORTH/BIRCH"_s, u"yes"_s, u"click:Cmddelete"_s }
            << u"ARDEN|NORTH|ALDER"_s << browsing << QStringList { u"-BRANT|NORTH|BIRCH"_s } << question
            << u"Combo1[]=ARDEN,CHINA;Combo2[]=JIANGSU,NORTH,ZHEJIANG"_s
            << lines({ u"区域图示 [ROOT 1]"_s, u"  ARDEN [sheng 3]"_s, u"    NORTH [shi 2]"_s,
                   u"      ALDER [zheng 4]"_s, u"  CHINA [sheng 3]"_s, u"    JIANGSU [shi 2]"_s,
                   u"      SUZHOU [zheng 4]"_s, u"      TAIZHOU [zheng 4]"_s, u"    ZHEJIANG [shi 2]"_s,
                   u"      TAIZHOU [zheng 4]"_s });
        QTest::newRow("regions: add from the presets")
            << u"sys_qysz"_s << regions()
            << QStringList { u"pick:Combo1=CHINA"_s, u"pick:Combo2=JIANGSU"_s, u"click:Cmdadd"_s,
                   u"type:Text(2)=NANJING"_s, u"click:CmdOK"_s }
            << u"CHINA|JIANGSU|NANJING"_s << browsing << QStringList { u"+CHINA|JIANGSU|NANJING"_s }
            << QString() << u"Combo1=CHINA;Combo2=JIANGSU;Combo2[]=JIANGSU,NORTH,ZHEJIANG"_s
            << lines({ u"区域图示 [ROOT 1]"_s, u"  ARDEN [sheng 3]"_s, u"    NORTH [shi 2]"_s,
                   u"      ALDER [zheng 4]"_s, u"  BRANT [sheng 3]"_s, u"    NORTH [shi 2]"_s,
                   u"      BIRCH [zheng 4]"_s, u"  CHINA [sheng 3]"_s, u"    JIANGSU [shi 2]"_s,
                   u"      NANJING [zheng 4]"_s, u"      SUZHOU [zheng 4]"_s, u"      TAIZHOU [zheng 4]"_s,
                   u"    ZHEJIANG [shi 2]"_s, u"      TAIZHOU [zheng 4]"_s });
        // Picking a country narrows the state list to that country's states and clears the state
        // text, without saving anything.
        QTest::newRow("regions: picking a country offers its states")
            << u"sys_qysz"_s << regions() << QStringList { u"pick:Combo1=CHINA"_s }
            << u"CHINA|JIANGSU|SUZHOU"_s << browsing << QStringList() << QString()
            << u"Combo2[]=JIANGSU,ZHEJIANG;Combo2="_s << QString();
        QTest::newRow("regions: add with empty presets")
            << u"sys_qysz"_s << regions() << QStringList { u"click:Cmdadd"_s } << u"||"_s << editing
            << QStringList() << QString() << QString() << QString();
        // Two names are empty, but a single message is raised.
        QTest::newRow("regions: OK with the city and the country empty says so once")
            << u"sys_qysz"_s << regions()
            << QStringList { u"click:Cmdadd"_s, u"type:Text(1)=NORTH"_s, u"click:CmdOK"_s } << u"|NORTH|"_s
            << editing << QStringList() << u"48|提示|所有名称不能为空"_s << QString() << regionTree;
        // The question and the not-found message both appear, in that order, joined by ';'. The
        // presets keep the deleted values as well as the tree.
        QTest::newRow("regions: the last one deleted stays in the tree and presets, not found")
            << u"sys_qysz"_s << QStringList { u"sys_qysz:CHINA|JIANGSU|SUZHOU"_s }
            << QStringList { u"yes"_s, u"click:Cmddelete"_s, u"node:CHINA/JIANGSU/SUZHOU"_s } << u"||"_s
            << browsing << QStringList { u"-CHINA|JIANGSU|SUZHOU"_s }
            << question + u";48|查询|没找到符合项目"_s << u"Combo1[]=CHINA;Combo2[]=JIANGSU"_s
            << u"区域图示 [ROOT 1]\n  CHINA [sheng 3]\n    JIANGSU [shi 2]\n      SUZHOU [zheng 4]"_s;
        // The click stores WUXI and shows ARDEN's record, yet the tree is not rebuilt and OK stays
        // enabled.
        QTest::newRow("regions: a click while adding writes the new record and stays editing")
            << u"sys_qysz"_s << regions()
            << QStringList { u"click:Cmdadd"_s, u"type:Text(0)=CHINA"_s, u"type:Text(1)=JIANGSU"_s,
                   u"type:Text(2)=WUXI"_s, u"node:ARDEN"_s }
            << u"ARDEN|NORTH|ALDER"_s << editing << QStringList { u"+CHINA|JIANGSU|WUXI"_s } << QString()
            << QString() << regionTree;
        QTest::newRow("departments: a click while adding an unnamed department is refused")
            << u"sys_bmsz"_s << departments() << QStringList { u"click:Cmdadd"_s, u"node:进口部|B0002"_s }
            << u"B0007||"_s << editing << QStringList() << u"48|系统提示|部门名称不能为空."_s << QString()
            << departmentTree;
        QTest::newRow("regions: the root on an empty table")
            << u"sys_qysz"_s << QStringList() << QStringList { u"node:"_s } << u"||"_s << browsing
            << QStringList() << u"48|查询|没找到符合项目"_s << QString() << QString();

        // The code continues from S0003 to S0004, and the category comes from the picked preset.
        // The tree is not rebuilt, so it stays placeTree.
        QTest::newRow("places: add numbers the code and takes the category; the tree stays")
            << u"sys_SSDZ"_s << places()
            << QStringList { u"pick:Combo(0)=收货地址"_s, u"click:Cmdadd"_s, u"type:Text(2)=DOCK 5"_s,
                   u"click:CmdOK"_s }
            << u"S0004|收货地址|DOCK 5"_s << browsing << QStringList { u"+S0004|收货地址|DOCK 5"_s }
            << QString() << QString() << placeTree;
        QTest::newRow("places: delete asks nothing; the tree stays")
            << u"sys_SSDZ"_s << places()
            << QStringList { u"node:收货地址/PORT GATE 3"_s, u"click:Cmddelete"_s }
            << u"S0002|收货地址|WAREHOUSE A"_s << browsing << QStringList { u"-S0003|收货地址|PORT GATE 3"_s }
            << QString() << QString() << placeTree;
        // The first code on an empty table is S0001, with the category taken from the preset and
        // the address left empty until typed.
        QTest::newRow("places: the first of an empty table")
            << u"sys_SSDZ"_s << QStringList()
            << QStringList { u"pick:Combo(0)=送货地址"_s, u"click:Cmdadd"_s } << u"S0001|送货地址|"_s
            << editing << QStringList() << QString() << QString() << QString();
    }

    // Every row starts from its own rows column, which also serves as the base for the stored-row
    // comparison.
    void scenarios()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, operations);
        QFETCH(QStringList, changes);
        QFETCH(QString, presets);
        QFETCH(QString, tree);
        openDatabase(rows);
        openWindow(window);
        run(operations);
        QTEST(shown(), "shown");
        QTEST(state(), "state");
        // Compares whole tables in row_id order, so an unexpected extra or missing row also fails.
        QCOMPARE(stored(), expectedStored(rows, changes));
        QTEST(messages(), "messages");
        checkPresets(presets);
        // Only rows with a tree text compare the tree; the others leave it unchecked.
        if (!tree.isEmpty())
            QCOMPARE(treeDump(), tree);
    }

    // OK's checks of the department and staff windows, in their order, with where the focus goes.
    void okChecks_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("message"); // empty: saved
        QTest::addColumn<QString>("focus");

        QTest::newRow("departments: code empty")
            << u"sys_bmsz"_s << QStringList { u"Text(0)="_s, u"Text(1)=财务部"_s } << u"部门编号不能为空"_s
            << u"Text(0)"_s;
        // A code that is too long or too short leaves focus on OK, whereas an empty code sends it
        // back to Text(0).
        QTest::newRow("departments: code of four, focus stays")
            << u"sys_bmsz"_s << QStringList { u"Text(0)=B007"_s, u"Text(1)=财务部"_s } << u"部门编号约定5位"_s
            << u"CmdOK"_s;
        QTest::newRow("departments: code of six")
            << u"sys_bmsz"_s << QStringList { u"Text(0)=B00071"_s } << u"部门编号约定5位"_s << u"CmdOK"_s;
        QTest::newRow("departments: code checked before the name")
            << u"sys_bmsz"_s << QStringList { u"Text(0)=B7"_s, u"Text(1)="_s } << u"部门编号约定5位"_s
            << u"CmdOK"_s;
        QTest::newRow("departments: name empty")
            << u"sys_bmsz"_s << QStringList { u"Text(1)="_s } << u"部门名称不能为空."_s << u"Text(0)"_s;
        // Checked after trimming, as every record window checks its required fields.
        QTest::newRow("departments: a code of blanks is empty")
            << u"sys_bmsz"_s << QStringList { u"Text(0)=     "_s, u"Text(1)= "_s } << u"部门编号不能为空"_s
            << u"Text(0)"_s;
        QTest::newRow("departments: a name of blanks is empty")
            << u"sys_bmsz"_s << QStringList { u"Text(0)=B0007"_s, u"Text(1)=  "_s } << u"部门名称不能为空."_s
            << u"Text(0)"_s;
        // Later entries are typed after earlier ones into the same box, so (person << "Text(0)=")
        // types 出口一科 and then clears it again.
        const QStringList person { u"Text(0)=出口一科"_s, u"Text(1)=孙八"_s, u"Text(2)=文员"_s,
            u"Text(3)=Z0006"_s };
        QTest::newRow("staff: department empty")
            << u"sys_gzry"_s << (QStringList(person) << u"Text(0)="_s) << u"部门不能为空"_s << u"Text(0)"_s;
        QTest::newRow("staff: name empty")
            << u"sys_gzry"_s << (QStringList(person) << u"Text(1)="_s) << u"姓名不能为空"_s << u"Text(0)"_s;
        QTest::newRow("staff: name of blanks")
            << u"sys_gzry"_s << (QStringList(person) << u"Text(1)=   "_s) << u"姓名不能为空"_s << u"Text(0)"_s;
        QTest::newRow("staff: position empty")
            << u"sys_gzry"_s << (QStringList(person) << u"Text(2)="_s) << u"职务不能为空"_s << u"Text(0)"_s;
        QTest::newRow("staff: position checked before the code")
            << u"sys_gzry"_s << (QStringList(person) << u"Text(2)="_s << u"Text(3)=Z6"_s) << u"职务不能为空"_s
            << u"Text(0)"_s;
        // Trimmed, " Z006 " is four characters and fails, whereas "Z0006 " below trims to five and
        // passes.
        QTest::newRow("staff: code of four with blanks around")
            << u"sys_gzry"_s << (QStringList(person) << u"Text(3)= Z006 "_s) << u"编号必须是5位,请核对."_s
            << u"Text(3)"_s;
        QTest::newRow("staff: code empty") << u"sys_gzry"_s << (QStringList(person) << u"Text(3)="_s)
                                           << u"编号必须是5位,请核对."_s << u"Text(3)"_s;
        QTest::newRow("staff: five characters and a blank pass")
            << u"sys_gzry"_s << (QStringList(person) << u"Text(3)=Z0006 "_s) << QString() << u"Text(0)"_s;
    }

    // Adds one record to the full fixture, types each entry in order, presses OK once, and checks
    // the single outcome.
    void okChecks()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        openDatabase(fixtureOf(window));
        openWindow(window);
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        for (const QString &entry : typed)
            QVERIFY(type(entry.section(u'=', 0, 0), entry.section(u'=', 1)));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        // Every refusal in these rows is expected with style 48 and title 系统提示; an empty message
        // means no prompt at all.
        QCOMPARE(messages(), message.isEmpty() ? QString() : u"48|系统提示|"_s + message);
        QTEST(WindowDriver::focusName(), "focus");
        QCOMPARE(state(), message.isEmpty() ? u"Browsing"_s : u"Editing"_s);
        // The table gains exactly one row when the save passes and none when a check refuses it.
        QCOMPARE(stored().size(), expectedStored(fixtureOf(window), {}).size() + (message.isEmpty() ? 1 : 0));
    }

    // A record the database refuses is reported, stays as typed in Editing, and leaves the tree
    // as it was; corrected, it is saved and the tree rebuilt.
    void refusedSaveKeepsTheTypedRecord_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QStringList>("typed"); // the refused value is typed into the last box
        QTest::addColumn<QString>("shown");

        // Only the name box is typed; the code B0007 and parent 无 are filled by the window.
        QTest::newRow("departments") << u"sys_bmsz"_s << u"bmmc"_s << QStringList { u"Text(1)"_s }
                                     << u"B0007|BAD|无"_s;
        QTest::newRow("staff") << u"sys_gzry"_s << u"name"_s
                               << QStringList { u"Text(0)=出口一科"_s, u"Text(2)=文员"_s, u"Text(3)=Z0006"_s,
                                      u"Text(1)"_s }
                               << u"出口一科|BAD|文员|Z0006"_s;
        QTest::newRow("regions") << u"sys_qysz"_s << u"zheng"_s
                                 << QStringList { u"Text(0)=CHINA"_s, u"Text(1)=JIANGSU"_s, u"Text(2)"_s }
                                 << u"CHINA|JIANGSU|BAD"_s;
        QTest::newRow("places") << u"sys_SSDZ"_s << u"ssdz"_s
                                << QStringList { u"Text(1)=收货地址"_s, u"Text(2)"_s }
                                << u"S0004|收货地址|BAD"_s;
    }

    // Makes the database itself refuse any row whose chosen column is BAD, so the window's own
    // checks pass and the failure comes from the insert.
    void refusedSaveKeepsTheTypedRecord()
    {
        QFETCH(QString, window);
        QFETCH(QString, column);
        QFETCH(QStringList, typed);
        openDatabase(fixtureOf(window));
        const QString table = windowOf(window).table;
        // SQLite cannot add a constraint to an existing table, so a before-insert trigger aborts
        // instead; other backends get a check constraint.
        if (m_db->backend() == TestDatabase::Backend::Sqlite)
            QVERIFY(m_db->exec(u"create trigger refuse_bad before insert on "_s + table + u" when new."_s
                + column + u" = 'BAD' begin select raise(abort, 'refused'); end"_s));
        else
            QVERIFY(m_db->exec(u"alter table "_s + table + u" add constraint refuse_bad check ("_s + column
                + u" <> 'BAD')"_s));
        openWindow(window);
        const QString treeBefore = treeDump();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        // The last entry is a bare box name without '='; BAD and later GOOD are typed into it.
        const QString last = typed.takeLast();
        for (const QString &entry : std::as_const(typed))
            QVERIFY(type(entry.section(u'=', 0, 0), entry.section(u'=', 1)));
        QVERIFY(type(last, u"BAD"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));

        // Exactly one prompt: the refused insert, with nothing else raised alongside it.
        QCOMPARE(m_prompter->messages().size(), 1);
        // A rule of our own says its words; the server's constraint is told in the window's words.
        if (m_db->backend() == TestDatabase::Backend::Sqlite) {
            QCOMPARE(m_prompter->messages().first().style, 0);
            QCOMPARE(m_prompter->messages().first().title, u"Corvane"_s);
        } else {
            QCOMPARE(m_prompter->messages().first().style, 16);
            QCOMPARE(m_prompter->messages().first().text, u"该记录的内容不符合要求，未能保存，请核对后再确认。"_s);
        }
        QCOMPARE(state(), u"Editing"_s);
        QTEST(shown(), "shown");
        // Nothing from the refused insert reaches the table.
        QCOMPARE(stored(), expectedStored(fixtureOf(window), {}));
        // The tree must match the dump taken before Add.
        QCOMPARE(treeDump(), treeBefore);

        // Only the refused box changes; the other typed values are kept from the first attempt.
        QVERIFY(type(last, u"GOOD"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QCOMPARE(state(), u"Browsing"_s);
        QCOMPARE(stored().size(), expectedStored(fixtureOf(window), {}).size() + 1);
        // The tree is checked for the new value only for departments and regions.
        if (window != u"sys_SSDZ"_s && window != u"sys_gzry"_s)
            QVERIFY(treeDump().contains(u"GOOD"_s));
    }

    // A click on a node with no record while a record is being edited keeps that record: what is
    // typed next is stored by OK, never dropped with a save that wrote nothing.
    void clickWithoutRecordKeepsTheRecordBeingEdited_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("row");
        // The department path names a department without staff; the expected row is the first
        // fixture person with only the name changed.
        QTest::newRow("staff: a department without staff")
            << u"sys_gzry"_s << u"出口部|B0001/出口二科|B0004"_s << u"Text(1)=张三丰"_s << u"出口部|张三丰|经理|Z0001|B0001"_s;
    }

    void clickWithoutRecordKeepsTheRecordBeingEdited()
    {
        QFETCH(QString, window);
        QFETCH(QString, node);
        QFETCH(QString, field);
        QFETCH(QString, row);
        openDatabase(fixtureOf(window));
        openWindow(window);
        // Edit starts on the first record, 张三, which is the record the expected row changes.
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        clickNode(node);
        // After the click there is still a current record, so OK has something to update.
        QVERIFY(m_window->recordset()->hasCurrent());
        QVERIFY(type(field.section(u'=', 0, 0), field.section(u'=', 1)));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QCOMPARE(state(), u"Browsing"_s);
        // Prints all stored rows when the expected row is missing.
        QVERIFY2(stored().contains(row), qPrintable(stored().join(u';')));
    }

    // A failed read after a delete is reported, not passed over.
    void failedReadAfterDeleteIsReported_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("departments") << u"sys_bmsz"_s;
        QTest::newRow("staff") << u"sys_gzry"_s;
        QTest::newRow("regions") << u"sys_qysz"_s;
    }

    // The table is renamed from inside rowRemoved, so the delete itself succeeds but the read that
    // follows it fails.
    void failedReadAfterDeleteIsReported()
    {
        QFETCH(QString, window);
        openDatabase(fixtureOf(window));
        openWindow(window);
        const QString table = windowOf(window).table;
        // Once the row is gone, the table goes too: reading the records again fails.
        connect(m_window->recordset(), &Recordset::rowRemoved, this,
            [&] { QVERIFY(m_db->exec(u"alter table "_s + table + u" rename to gone"_s)); },
            Qt::SingleShotConnection);
        if (window == u"sys_qysz"_s)
            m_prompter->answer(PromptAnswer::Yes); // the only one of the three that asks
        QVERIFY(WindowDriver::click(m_window, u"Cmddelete"_s));
        // Some prompt must follow the failed read; the checks below look at the last one.
        QVERIFY2(!m_prompter->messages().isEmpty(), "the failed read was not reported");
        const PromptRequest last = m_prompter->messages().last();
        QCOMPARE(last.style, 0);
        QCOMPARE(last.title, u"Corvane"_s);
        QVERIFY(!last.text.isEmpty());
        // Renames the table back so that cleanup and later rows find it under its usual name.
        QVERIFY(m_db->exec(u"alter table gone rename to "_s + table));
    }

    // The parent of a department is chosen only when it is added: Add and Edit disable the field
    // until the window closes, and Enter passes over it.
    void departmentParentFieldIsTheProgramsOnceEdited()
    {
        openDatabase(departments());
        openWindow(u"sys_bmsz"_s);
        QVERIFY(WindowDriver::isEnabled(m_window, u"Text(2)"_s));
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        QVERIFY(!WindowDriver::isEnabled(m_window, u"Text(2)"_s));
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
        QVERIFY(!WindowDriver::isEnabled(m_window, u"Text(2)"_s));
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        // Enter from the name box skips the disabled Text(2) and lands on Cmdcancel.
        QVERIFY(WindowDriver::key(m_window, u"Text(1)"_s, Qt::Key_Return));
        QCOMPARE(WindowDriver::focusName(), u"Cmdcancel"_s);
    }

    void enterKeys_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // Each row presses Enter in one box of a browsing window and names the widget that must
        // then hold focus.
        QTest::newRow("staff: position to the last-record button")
            << u"sys_gzry"_s << u"Text(2)"_s << u"cmdmd"_s;
        QTest::newRow("regions: city to the last-record button")
            << u"sys_qysz"_s << u"Text(2)"_s << u"cmdmd"_s;
        QTest::newRow("regions: country to state") << u"sys_qysz"_s << u"Text(0)"_s << u"Text(1)"_s;
        QTest::newRow("places: address to the last-record button")
            << u"sys_SSDZ"_s << u"Text(2)"_s << u"cmdmd"_s;
    }

    // Only the fixture is loaded, so the window is in Browsing when Enter is pressed.
    void enterKeys()
    {
        QFETCH(QString, window);
        QFETCH(QString, from);
        openDatabase(fixtureOf(window));
        openWindow(window);
        QVERIFY(WindowDriver::key(m_window, from, Qt::Key_Return));
        QTEST(WindowDriver::focusName(), "to");
    }
};

// QTEST_MAIN supplies main and the application object; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_TreeWindows)
#include "tst_treewindows.moc"
