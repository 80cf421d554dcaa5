/*
 * Drives a LineGrid bound to a held Recordset over a t_lines table. It uses simulated keys and
 * mouse clicks, and checks how typed text becomes record values, what stays held and what gets
 * stored, and when the owner's hooks are called. init builds fresh tables for each backend row.
 * openLines must run after any rows are inserted, because it opens the recordset and wires up the
 * columns, drop-downs and hooks. Every hook logs into m_events, which the tests compare as ordered
 * lists. The tests read refusal messages from m_prompter, and cleanup removes the window before
 * the recordset and the database.
 */
#include "platform/db/money.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/grid/linegrid.h"
#include "tests/support/scriptedprompter.h"
#include "tests/support/testdatabase.h"
#include "tests/support/windowdriver.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

// The line grid on a held recordset of contract-like lines, driven by keys as an operator types,
// with the owner's hooks of a contract window: amount = (frame price + picture price) × quantity,
// a pre-filled new line, Delete only while editing, a customer drop-down that copies the name.
class tst_LineGrid : public QObject
{
    Q_OBJECT

private:
    // These are column positions in the order that setColumns receives them, so Customer is 6 and
    // Remark is 8; the logged events use these numbers, as in "before:6=K002" and "double:0,8".
    enum Column {
        Code,
        Quantity,
        FramePrice,
        PicturePrice,
        Amount,
        Contract,
        Customer,
        CustomerName,
        Remark
    };

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<Recordset> m_lines;
    std::unique_ptr<QWidget> m_window; // stands for the window that holds the grid
    LineGrid *m_grid = nullptr; // found by its objectName
    // Read by the rowAdding and deleteKey hooks; a test sets it before openLines to act as a
    // window that is only browsing.
    bool m_editing = true;
    // Each hook call in order, as "before:col=text", "after:col", "change:col=text", "adding",
    // "delete", "double:row,col" or "button:col".
    QStringList m_events;

    QString create(const QString &statement)
    {
        // Type words of our schema files, mapped by the connection's dialect.
        QString mapped = statement;
        const SqlDialect &dialect = m_db->database().dialect();
        // Word boundaries stop a type word from matching inside a longer word.
        for (const QString &word : { u"ID"_s, u"TEXT"_s, u"NUMBER"_s, u"MONEY"_s })
            mapped.replace(QRegularExpression(u"\\b"_s + word + u"\\b"_s), dialect.columnType(word));
        return mapped;
    }

    void openLines(const QString &contract = u"H1"_s)
    {
        m_lines = std::make_unique<Recordset>();
        m_lines->setDatabase(m_db->database());
        // Only the given contract's lines are loaded, so rows of 'H2' stay out of the grid but
        // still appear in stored().
        m_lines->setSource(u"select * from t_lines where htbh = ? order by row_id"_s, { contract });
        m_lines->setUpdateTable(u"t_lines"_s);
        // Held: edits stay in memory until commitHeld, and discardHeld drops them; stored() reads
        // the table directly to show which is which.
        m_lines->setHeld(true);
        QVERIFY2(m_lines->open(), qPrintable(m_lines->lastError()));

        m_window = std::make_unique<QWidget>();
        auto *grid = new LineGrid(m_window.get());
        grid->setObjectName(u"TDBGrid1"_s);
        grid->setGeometry(0, 0, 1000, 300);
        // Finds the grid again through WindowDriver by its objectName, the way window tests find
        // their controls.
        m_grid = WindowDriver::get<LineGrid>(m_window.get(), u"TDBGrid1"_s);
        QVERIFY(m_grid);
        m_grid->setRecordset(m_lines.get());
        // The contract column is hidden, so Enter skips over it; the customer name is locked, so
        // it cannot be edited; je is shown with two decimals.
        m_grid->setColumns({
            LineGridColumn::text(u"cpbh"_s, u"商品编号"_s, 1200),
            LineGridColumn::number(u"sl"_s, u"数量"_s, 900),
            LineGridColumn::number(u"jkdj"_s, u"画框单价"_s, 900),
            LineGridColumn::number(u"jmdj"_s, u"镜/画单价"_s, 900),
            LineGridColumn::number(u"je"_s, u"金额"_s, 1200, u"#,##0.00"_s),
            LineGridColumn::text(u"htbh"_s, u"合同编号"_s).hide(),
            LineGridColumn::text(u"khbh"_s, u"客户编号"_s, 900),
            LineGridColumn::text(u"khmc"_s, u"客户名称"_s, 1500).lock(),
            LineGridColumn::text(u"beizhu"_s, u"备注"_s, 1500),
        });
        LineGridDropDown customers;
        customers.statement = u"select khbh, khmc from t_customers where khbh is not null order by khbh"_s;
        // The picked row's khmc is copied into CustomerName, so picking K002 fills in BETA GMBH.
        customers.copies = { { u"khmc"_s, CustomerName } };
        QString error;
        QVERIFY2(m_grid->setDropDown(Customer, customers, &error), qPrintable(error));
        m_grid->setEditable(m_editing);

        // Runs before a cell's value is kept; returning false with a message refuses the text. A
        // frame price above 10000 is refused with the message "单价太高".
        m_grid->beforeColumnUpdate = [this](int column, QString *message) {
            m_events << u"before:"_s + QString::number(column) + u'=' + m_grid->text(column);
            if (column == FramePrice && m_grid->number(FramePrice) > 10000) {
                *message = u"单价太高"_s;
                return false;
            }
            // Any of the four number columns recomputes the amount: quantity 3 with prices 12.5
            // and 7.5 gives (12.5 + 7.5) × 3 = 60.00. Because Amount is in this list too, a typed
            // amount is replaced by the computed one.
            if (column == Quantity || column == FramePrice || column == PicturePrice || column == Amount) {
                const double amount
                    = (m_grid->number(FramePrice) + m_grid->number(PicturePrice)) * m_grid->number(Quantity);
                // Returning setValue's result lets an amount that is out of range refuse the edit
                // that caused it.
                return m_grid->setValue(Amount, Money::roundToCents(amount));
            }
            return true;
        };
        m_grid->afterColumnUpdate = [this](int column) { m_events << u"after:"_s + QString::number(column); };
        // Pre-fills a new line with the contract and zero numbers, but only while editing.
        m_grid->rowAdding = [this] {
            m_events << u"adding"_s;
            if (!m_editing)
                return;
            m_grid->setValue(Contract, u"H1"_s);
            for (const int column : { FramePrice, Amount, Quantity, PicturePrice })
                m_grid->setValue(column, 0);
        };
        // The grid leaves deleting to this hook, so a browsing window can decline.
        m_grid->deleteKey = [this] {
            m_events << u"delete"_s;
            if (m_editing)
                m_grid->deleteCurrentRow();
        };
        m_grid->cellTextChanged = [this](int column, const QString &text) {
            m_events << u"change:"_s + QString::number(column) + u'=' + text;
        };
        m_grid->doubleClicked = [this](int row, int column) {
            m_events << u"double:"_s + QString::number(row) + u',' + QString::number(column);
        };
        m_grid->buttonClicked = [this](int column) { m_events << u"button:"_s + QString::number(column); };

        // The window must be shown and active so that key clicks reach the focused widget.
        m_window->resize(1000, 300);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_grid->setFocus();
    }

    // Falls back to the grid when no widget has the focus.
    QWidget *focused() const { return QApplication::focusWidget() ? QApplication::focusWidget() : m_grid; }

    // Keys as the operator presses them, into whatever has the focus (the grid or its cell editor).
    void typeText(const QString &text)
    {
        for (const QChar c : text) {
            // ASCII goes through a normal key click on its character.
            if (c.unicode() < 0x80) {
                QTest::keyClick(focused(), c.toLatin1());
                continue;
            }
            // Full-width digits come from an input method: a key without a code, carrying its text.
            QTest::sendKeyEvent(QTest::Press, focused(), Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, focused(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(focused(), key, modifiers);
    }
    // Types a cell's text and ends it with Enter.
    void enterCell(const QString &text)
    {
        typeText(text);
        press(Qt::Key_Return);
    }
    void goTo(int row, int column)
    {
        // Moves without keys, so no Enter or Tab handling runs; the focus goes back to the grid
        // for the next keys.
        m_grid->setCurrentIndex(m_grid->model()->index(row, column));
        m_grid->setFocus();
    }

    QString cell(int row, int column) const { return m_grid->model()->index(row, column).data().toString(); }
    // One "code|customer|name" per stored row, joined by commas, with NULLs shown as empty: a line
    // holding only the code A1 reads "A1||".
    QString stored() const
    {
        return Sql::column(m_db->database(),
            u"select coalesce(cpbh, '') || '|' || coalesce(khbh, '') || '|' || coalesce(khmc, '') from "
            u"t_lines "
            "order by row_id"_s)
            .join(u',');
    }
    double storedNumber(const QString &column, const QString &code) const
    {
        return Sql::scalar(
            m_db->database(), u"select "_s + column + u" from t_lines where cpbh = ?"_s, { code })
            .toDouble();
    }
    // The drop-down editor open in the grid (closed ones linger until deleted).
    QComboBox *openDropDown() const
    {
        // Cell editors are named "cellEditor"; only the visible one is the open editor.
        const QList<QComboBox *> editors = m_grid->viewport()->findChildren<QComboBox *>(u"cellEditor"_s);
        for (QComboBox *editor : editors) {
            if (editor->isVisible())
                return editor;
        }
        return nullptr;
    }
    // Reads the focused line edit or combo box; "<no editor>" means no cell editor has the focus.
    QString editorText() const
    {
        if (auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
            return edit->text();
        if (auto *combo = qobject_cast<QComboBox *>(QApplication::focusWidget()))
            return combo->currentText();
        return u"<no editor>"_s;
    }

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    // The C locale makes ',' the group separator and '.' the decimal point, which the number rows
    // depend on.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void init()
    {
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        m_db = std::make_unique<TestDatabase>(backend, false);
        QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
        // Fresh tables for each test, with type words mapped by create for the current backend.
        QVERIFY(m_db->exec(
            create(u"create table t_lines (row_id ID, htbh TEXT, cpbh TEXT, sl NUMBER, jkdj NUMBER, "
                   "jmdj NUMBER, je MONEY, khbh TEXT, khmc TEXT, beizhu TEXT)"_s)));
        QVERIFY(m_db->exec(create(u"create table t_customers (row_id ID, khbh TEXT, khmc TEXT)"_s)));
        QVERIFY(m_db->exec(
            u"insert into t_customers (khbh, khmc) values ('K001', 'ACME LTD'), ('K002', 'BETA GMBH')"_s));
        m_prompter = std::make_unique<ScriptedPrompter>();
        m_editing = true;
        m_events.clear();
    }

    void cleanup()
    {
        m_window.reset();
        m_grid = nullptr;
        m_lines.reset();
        m_prompter.reset();
        m_db.reset();
    }

    void typedLinesAreHeldUntilCommittedOrDiscarded()
    {
        openLines();
        // An empty contract shows nothing but the new-line row.
        QCOMPARE(m_grid->model()->rowCount(), 1); // the new-line row only
        goTo(0, Code);
        // Typing into the new-line row adds a record, which rowAdding pre-fills, and Enter moves
        // on to Quantity.
        enterCell(u"A1"_s);
        QCOMPARE(m_lines->recordCount(), 1);
        QCOMPARE(Sql::text(m_lines->value(u"htbh"_s)), u"H1"_s); // pre-filled
        QCOMPARE(m_grid->currentIndex().column(), int(Quantity));
        enterCell(u"3"_s);
        enterCell(u"12.5"_s);
        // Tab also ends the cell, and the amount becomes (12.5 + 7.5) × 3.
        typeText(u"7.5"_s);
        press(Qt::Key_Tab);
        QCOMPARE(cell(0, Amount), u"60.00"_s);
        // A typed amount is replaced by the computed one.
        enterCell(u"100"_s);
        QCOMPARE(cell(0, Amount), u"60.00"_s);
        // Enter passed the hidden contract number.
        QCOMPARE(m_grid->currentIndex().column(), int(Customer));
        // The line is held only, so the table is still empty.
        QCOMPARE(stored(), QString()); // held in memory

        QVERIFY2(m_lines->commitHeld(), qPrintable(m_lines->lastError()));
        // khbh and khmc are NULL and show as empty.
        QCOMPARE(stored(), u"A1||"_s);
        QCOMPARE(storedNumber(u"je"_s, u"A1"_s), 60.0);
        QCOMPARE(storedNumber(u"sl"_s, u"A1"_s), 3.0);

        // A second line typed and then discarded leaves the stored lines as they were.
        goTo(1, Code);
        // Row 1 is now the new-line row under the stored A1.
        enterCell(u"B2"_s);
        enterCell(u"4"_s);
        QCOMPARE(m_lines->recordCount(), 2);
        m_lines->discardHeld();
        QCOMPARE(m_lines->recordCount(), 1);
        // The grid keeps the A1 line and the new-line row.
        QCOMPARE(m_grid->model()->rowCount(), 2);
        QCOMPARE(stored(), u"A1||"_s);
        QCOMPARE(m_prompter->messages().size(), 0);
    }

    void enterMovesOnAndIntoTheNewLineRow()
    {
        QVERIFY(m_db->exec(u"insert into t_lines (htbh, cpbh, sl) values ('H1', 'A1', 1)"_s));
        openLines();
        goTo(0, Customer);
        enterCell(u"K002"_s);
        QCOMPARE(m_grid->currentIndex().column(), int(Remark));
        // Enter on the last cell of the last line moves to the code of the new-line row.
        press(Qt::Key_Return); // the last cell of the last line
        QCOMPARE(m_grid->currentIndex(), m_grid->model()->index(1, Code));
        QVERIFY(m_grid->isOnNewRow());
        // Passing through the new-line row adds nothing.
        press(Qt::Key_Return);
        // Entering and leaving the new-line row adds no record and calls no rowAdding.
        QCOMPARE(m_lines->recordCount(), 1);
        QVERIFY(!m_events.contains(u"adding"_s));
        // Shift+Tab goes back.
        goTo(0, Quantity);
        press(Qt::Key_Backtab);
        QCOMPARE(m_grid->currentIndex(), m_grid->model()->index(0, Code));

        // Without adding, the last cell stays where it is and no new-line row is shown.
        m_grid->setAddAllowed(false);
        // With adding off, the new-line row goes away.
        QCOMPARE(m_grid->model()->rowCount(), 1);
        goTo(0, Remark);
        press(Qt::Key_Return);
        QCOMPARE(m_grid->currentIndex(), m_grid->model()->index(0, Remark));
    }

    void numbersAreReadOrRefused_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: taken
        QTest::addColumn<QVariant>("stored");

        // With the C locale a comma is taken only between groups of three digits, so "1,200" is
        // read as 1200 while "1,20" and "7,5" are refused. A refused row expects the inserted
        // value to stay: 5 for sl, 2 for jkdj and 3 for jmdj.
        QTest::newRow("1,200 is twelve hundred") << int(Quantity) << u"1,200"_s << QString() << QVariant(1200.0);
        QTest::newRow("grouped with decimals") << int(Quantity) << u"1,234.5"_s << QString() << QVariant(1234.5);
        QTest::newRow("full-width digits") << int(Quantity) << u"１２．５"_s << QString() << QVariant(12.5);
        QTest::newRow("negative") << int(Quantity) << u"-3"_s << QString() << QVariant(-3.0);
        QTest::newRow("blanks around") << int(Quantity) << u"  7 "_s << QString() << QVariant(7.0);
        // Blank text stores NULL rather than zero.
        QTest::newRow("empty is no value") << int(Quantity) << u" "_s << QString() << QVariant();
        // Trailing text after the number is refused as a whole, not cut off.
        QTest::newRow("a unit after the number refused")
            << int(Quantity) << u"12 kg"_s << u"数量必须是数字，请重新输入！"_s << QVariant(5.0);
        QTest::newRow("letters refused") << int(Quantity) << u"abc"_s << u"数量必须是数字，请重新输入！"_s << QVariant(5.0);
        QTest::newRow("separator out of place")
            << int(Quantity) << u"1,20"_s << u"数量必须是数字，请重新输入！"_s << QVariant(5.0);
        QTest::newRow("decimal comma") << int(Quantity) << u"7,5"_s << u"数量必须是数字，请重新输入！"_s << QVariant(5.0);
        QTest::newRow("two points") << int(Quantity) << u"1.2.3"_s << u"数量必须是数字，请重新输入！"_s << QVariant(5.0);
        QTest::newRow("exponent refused") << int(Quantity) << u"1e3"_s << u"数量必须是数字，请重新输入！"_s << QVariant(5.0);
        // Ten to the sixteenth is refused with the out-of-range message rather than the
        // not-a-number one.
        QTest::newRow("beyond an amount refused")
            << int(Quantity) << u"10,000,000,000,000,000"_s << u"数量的数值超出范围，请重新输入！"_s << QVariant(5.0);
        QTest::newRow("a price") << int(FramePrice) << u"12.5"_s << QString() << QVariant(12.5);
        QTest::newRow("text refused")
            << int(FramePrice) << u"12abc"_s << u"画框单价必须是数字，请重新输入！"_s << QVariant(2.0);
        QTest::newRow("inf refused") << int(FramePrice) << u"inf"_s << u"画框单价必须是数字，请重新输入！"_s << QVariant(2.0);
        QTest::newRow("nan refused") << int(FramePrice) << u"nan"_s << u"画框单价必须是数字，请重新输入！"_s << QVariant(2.0);
        QTest::newRow("hook refuses") << int(FramePrice) << u"20000"_s << u"单价太高"_s << QVariant(2.0);
        // The picture price itself is taken, but the hook's amount (2 + 9×10^14) × 5 is out of
        // range, so setValue on Amount refuses it and jmdj stays 3.
        QTest::newRow("amount overflow refused by the hook's setValue")
            << int(PicturePrice) << u"900,000,000,000,000"_s << u"金额的数值超出范围，请重新输入！"_s << QVariant(3.0);
    }

    void numbersAreReadOrRefused()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QVariant, stored);
        QVERIFY(m_db->exec(
            u"insert into t_lines (htbh, cpbh, sl, jkdj, jmdj, je) values ('H1', 'A1', 5, 2, 3, 25)"_s));
        openLines();
        goTo(0, column);
        typeText(typed);
        press(Qt::Key_Return);
        if (message.isEmpty()) {
            QCOMPARE(m_prompter->messages().size(), 0);
            QVERIFY(!m_grid->isEditingCell());
        } else {
            QCOMPARE(m_prompter->lastMessage(), message);
            QCOMPARE(m_prompter->messages().constLast().style, 16);
            // The cell stays open with what was typed; Escape drops it.
            QVERIFY(m_grid->isEditingCell());
            // A refused cell keeps exactly what was typed.
            QCOMPARE(editorText(), typed);
            QCOMPARE(m_grid->currentIndex(), m_grid->model()->index(0, column));
            press(Qt::Key_Escape);
            QVERIFY(!m_grid->isEditingCell());
        }
        // Reads the held record through the column's field name.
        const QVariant value = m_lines->value(m_grid->column(column).field);
        QCOMPARE(value.isNull(), stored.isNull());
        if (!stored.isNull())
            QCOMPARE(value.toDouble(), stored.toDouble());
        // The commit succeeds in both cases, so a refused text leaves the record committable.
        QVERIFY2(m_lines->commitHeld(), qPrintable(m_lines->lastError()));
    }

    void commitEditTakesTheOpenCellOrRefusesIt()
    {
        QVERIFY(
            m_db->exec(u"insert into t_lines (htbh, cpbh, sl, jkdj, jmdj) values ('H1', 'A1', 2, 1, 1)"_s));
        openLines();
        goTo(0, Quantity);
        typeText(u"4"_s);
        QVERIFY(m_grid->isEditingCell());
        // commitEdit stores the open text, so the amount becomes 4 × (1 + 1) = 8.
        QVERIFY(m_grid->commitEdit()); // as OK does before saving
        QVERIFY(!m_grid->isEditingCell());
        QVERIFY(m_lines->commitHeld());
        QCOMPARE(storedNumber(u"je"_s, u"A1"_s), 8.0);

        // Down commits a plain cell and moves a line down, here into the new-line row.
        goTo(0, Quantity);
        typeText(u"6"_s);
        // Down commits the cell in the same way, giving 6 × (1 + 1) = 12 in the held record.
        press(Qt::Key_Down);
        QVERIFY(!m_grid->isEditingCell());
        QCOMPARE(m_grid->currentIndex(), m_grid->model()->index(1, Quantity));
        QCOMPARE(m_lines->value(u"je"_s).toDouble(), 12.0);

        goTo(0, FramePrice);
        typeText(u"x"_s);
        // A refused text makes commitEdit return false and leaves the cell open with the message
        // shown.
        QVERIFY(!m_grid->commitEdit());
        QVERIFY(m_grid->isEditingCell());
        QCOMPARE(m_prompter->lastMessage(), u"画框单价必须是数字，请重新输入！"_s);

        // Switching the grid read-only closes the cell without storing it.
        press(Qt::Key_Backspace);
        // Backspace removes the x, and 9 is typed in its place.
        typeText(u"9"_s);
        // Making the grid read-only drops the open 9, so jkdj stays 1.
        m_grid->setEditable(false);
        QVERIFY(!m_grid->isEditingCell());
        QCOMPARE(m_lines->value(u"jkdj"_s).toDouble(), 1.0);
    }

    void focusLeavingTheGridCommitsTheCell()
    {
        QVERIFY(
            m_db->exec(u"insert into t_lines (htbh, cpbh, sl, jkdj, jmdj) values ('H1', 'A1', 2, 1, 1)"_s));
        openLines();
        // A second focus target inside the same window, found again by its name.
        auto *other = new QLineEdit(m_window.get());
        other->setObjectName(u"Text1(0)"_s);
        other->setGeometry(0, 310, 100, 20);
        other->show();

        goTo(0, Quantity);
        typeText(u"5"_s);
        // Moving the focus away commits the cell: 5 × (1 + 1) = 10.
        WindowDriver::find(m_window.get(), u"Text1(0)"_s)->setFocus();
        QVERIFY(!m_grid->isEditingCell());
        QCOMPARE(m_lines->value(u"je"_s).toDouble(), 10.0);

        // A refused text keeps its cell; a click on another cell then drops it without a second message.
        goTo(0, FramePrice);
        typeText(u"x"_s);
        other->setFocus();
        // The refusal is shown once, and the cell stays open.
        QCOMPARE(m_prompter->messages().size(), 1);
        QVERIFY(m_grid->isEditingCell());
        const QRect code = m_grid->visualRect(m_grid->model()->index(0, Code));
        // A click on another cell drops the refused text without a second message, and jkdj keeps
        // 1.
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, code.center());
        QVERIFY(!m_grid->isEditingCell());
        QCOMPARE(m_prompter->messages().size(), 1);
        QCOMPARE(m_lines->value(u"jkdj"_s).toDouble(), 1.0);
    }

    void deleteKeyIsTheOwnersChoice()
    {
        QVERIFY(m_db->exec(
            u"insert into t_lines (htbh, cpbh) values ('H1', 'A1'), ('H1', 'B2'), ('H2', 'C3')"_s));
        // Browsing: the deleteKey hook is called but declines.
        m_editing = false;
        openLines();
        goTo(0, Code);
        press(Qt::Key_Delete);
        QCOMPARE(m_events, QStringList { u"delete"_s });
        // Only the two H1 lines are loaded, and both remain.
        QCOMPARE(m_lines->recordCount(), 2); // browsing: the owner declined

        m_editing = true;
        m_grid->setEditable(true);
        goTo(1, Code);
        // While editing, the hook deletes B2, which stays held until the commit.
        press(Qt::Key_Delete);
        QCOMPARE(m_lines->recordCount(), 1);
        // Delete inside a cell edits the text, not the line.
        goTo(0, Code);
        // Typing Z opens the cell; Home and Delete then remove the Z inside the editor, and the
        // line is left alone.
        typeText(u"Z"_s);
        press(Qt::Key_Home);
        press(Qt::Key_Delete);
        QCOMPARE(editorText(), QString());
        press(Qt::Key_Escape);
        QCOMPARE(m_lines->recordCount(), 1);
        // The table still holds B2 and the other contract's C3 until the commit.
        QCOMPARE(stored(), u"A1||,B2||,C3||"_s); // held
        QVERIFY(m_lines->commitHeld());
        QCOMPARE(stored(), u"A1||,C3||"_s);
    }

    void permissionsFollowTheWindowState()
    {
        QVERIFY(m_db->exec(u"insert into t_lines (htbh, cpbh) values ('H1', 'A1')"_s));
        m_editing = false;
        openLines();
        m_grid->setEditable(false);
        // Read-only with adding off shows no new-line row.
        QCOMPARE(m_grid->model()->rowCount(), 1);
        QVERIFY(!(m_grid->model()->flags(m_grid->model()->index(0, Code)) & Qt::ItemIsEditable));
        goTo(0, Code);
        typeText(u"Q"_s);
        QVERIFY(!m_grid->isEditingCell());
        // Adding and deleting a row both refuse while the grid is read-only.
        QVERIFY(!m_grid->addRow());
        QVERIFY(!m_grid->deleteCurrentRow());

        // New lines only (as a window allows while adding): existing lines stay as they are.
        m_grid->setAddAllowed(true);
        // With adding allowed, the new-line row comes back.
        QCOMPARE(m_grid->model()->rowCount(), 2);
        QVERIFY(!(m_grid->model()->flags(m_grid->model()->index(0, Code)) & Qt::ItemIsEditable));
        // Only the new-line row is editable, and even there the locked name column is not.
        QVERIFY(m_grid->model()->flags(m_grid->model()->index(1, Code)) & Qt::ItemIsEditable);
        QVERIFY(!(m_grid->model()->flags(m_grid->model()->index(1, CustomerName)) & Qt::ItemIsEditable));
        QVERIFY(m_grid->isColumnHidden(Contract));
    }

    void dropDownPickFillsTheLine()
    {
        QVERIFY(m_db->exec(u"insert into t_lines (htbh, cpbh) values ('H1', 'A1')"_s));
        openLines();
        // The entries are the khbh codes in the order the statement returns them.
        QCOMPARE(m_grid->dropDownEntries(Customer), (QStringList { u"K001"_s, u"K002"_s }));
        goTo(0, Customer);
        press(Qt::Key_F2);
        QVERIFY(m_grid->isEditingCell());
        QComboBox *combo = openDropDown();
        QVERIFY(combo);
        combo->setCurrentIndex(1);
        // Emitting activated stands in for the operator's pick; it closes the editor and copies
        // the name.
        Q_EMIT combo->activated(1);
        QVERIFY(!m_grid->isEditingCell());
        QCOMPARE(cell(0, Customer), u"K002"_s);
        QCOMPARE(cell(0, CustomerName), u"BETA GMBH"_s);
        // The before hook saw the picked code.
        QVERIFY(m_events.contains(u"before:6=K002"_s));
        // A code typed rather than picked is a plain edit: nothing copied.
        typeText(u"K9"_s);
        // The typed K9 is not in the list, so the name keeps BETA GMBH.
        press(Qt::Key_Return);
        QCOMPARE(cell(0, Customer), u"K9"_s);
        QCOMPARE(cell(0, CustomerName), u"BETA GMBH"_s);
        QVERIFY(m_lines->commitHeld());
        QCOMPARE(stored(), u"A1|K9|BETA GMBH"_s);

        // Rows stored later show after a refresh.
        QVERIFY(m_db->exec(u"insert into t_customers (khbh, khmc) values ('K003', 'GAMMA')"_s));
        QVERIFY(m_grid->refreshDropDown(Customer));
        QCOMPARE(m_grid->dropDownEntries(Customer).size(), 3);
        QString error;
        // A statement that fails is refused, with an error text.
        QVERIFY(
            !m_grid->setDropDown(CustomerName, { u"select nothing from nowhere"_s, {}, {}, {}, {} }, &error));
        QVERIFY(!error.isEmpty());

        // A fixed list.
        LineGridDropDown remarks;
        // A fixed list instead of a statement.
        remarks.list = { u"是"_s, u"否"_s };
        QVERIFY(m_grid->setDropDown(Remark, remarks));
        goTo(0, Remark);
        press(Qt::Key_F2);
        combo = openDropDown();
        QVERIFY(combo);
        QCOMPARE(combo->count(), 2);
        Q_EMIT combo->activated(1);
        QCOMPARE(cell(0, Remark), u"否"_s);
    }

    void cellEventsReachTheOwner()
    {
        QVERIFY(m_db->exec(u"insert into t_lines (htbh, cpbh) values ('H1', 'A1')"_s));
        openLines();
        goTo(0, Code);
        typeText(u"B7"_s);
        // The change hook fires on each key with the text so far.
        QCOMPARE(m_events, (QStringList { u"change:0=B"_s, u"change:0=B7"_s }));
        press(Qt::Key_Return);
        // Skips the two change entries; Enter then gives before followed by after.
        QCOMPARE(m_events.mid(2), (QStringList { u"before:0=B7"_s, u"after:0"_s }));
        // Leaving a cell unchanged raises no update.
        m_events.clear();
        goTo(0, Code);
        press(Qt::Key_F2);
        // Opening and closing a cell without a change calls no hook.
        press(Qt::Key_Return);
        QCOMPARE(m_events, QStringList());

        const QRect rect = m_grid->visualRect(m_grid->model()->index(0, Remark));
        QTest::mouseDClick(m_grid->viewport(), Qt::LeftButton, {}, rect.center());
        // A double click on row 0 of Remark reaches the owner as "double:0,8".
        QVERIFY(m_events.contains(u"double:0,8"_s));
    }

    void footerRowUnderTheColumns()
    {
        QVERIFY(m_db->exec(u"insert into t_lines (htbh, cpbh, je) values ('H1', 'A1', 5)"_s));
        openLines();
        auto *footer = m_window->findChild<QWidget *>(u"footer"_s);
        // There is no visible footer until some text is set.
        QVERIFY(!footer || !footer->isVisible());
        m_grid->setFooterText(Code, u"总计"_s);
        m_grid->setFooterText(Amount, u"5.00"_s);
        footer = m_window->findChild<QWidget *>(u"footer"_s);
        QVERIFY(footer && footer->isVisible());
        // The footer labels are named footer(n) after their column's position.
        auto *total = WindowDriver::get<QLabel>(m_window.get(), u"footer(0)"_s);
        auto *amount = WindowDriver::get<QLabel>(m_window.get(), u"footer(4)"_s);
        QCOMPARE(total->text(), u"总计"_s);
        QCOMPARE(m_grid->footerText(Amount), u"5.00"_s);
        // Each text stands under its column, below the rows.
        const QPoint amountAt = amount->mapTo(m_grid, QPoint(0, 0));
        // The label's left edge must match the column's left edge in grid coordinates.
        const QPoint columnAt
            = m_grid->viewport()->mapTo(m_grid, QPoint(m_grid->columnViewportPosition(Amount), 0));
        QCOMPARE(amountAt.x(), columnAt.x());
        QVERIFY(footer->geometry().top() > m_grid->viewport()->geometry().bottom());
    }

    // The footer scrolls with the columns: a total the viewport's right edge cuts stands whole in
    // the part of its column that shows, or is left out when that part is too narrow.
    void footerTotalCutAtTheEdge_data()
    {
        QTest::addColumn<bool>("room");
        QTest::newRow("room for the total") << true;
        QTest::newRow("too little room") << false;
    }
    void footerTotalCutAtTheEdge()
    {
        QFETCH(bool, room);
        QVERIFY(m_db->exec(u"insert into t_lines (htbh, cpbh, je) values ('H1', 'A1', 5)"_s));
        openLines();
        m_grid->setFooterText(Code, u"总计"_s);
        m_grid->setFooterText(Amount, u"12,345.00"_s);
        auto *amount = WindowDriver::get<QLabel>(m_window.get(), u"footer(4)"_s);
        // need is the width in pixels that the text and its indent take; part is the width of the
        // Amount column that will stay visible, 8 pixels more than need or half of it.
        const int need = amount->fontMetrics().horizontalAdvance(u"12,345.00"_s) + amount->indent();
        const int part = room ? need + 8 : need / 2;
        // part must be narrower than the column, so that the viewport's edge really cuts into it.
        QVERIFY(part < m_grid->columnWidth(Amount));
        // A grid 400 pixels wide has to scroll sideways.
        m_grid->resize(400, m_grid->height()); // a grid that scrolls sideways
        // Events are processed so that the scroll bars and column positions settle before they are
        // measured. The next resize adds (Amount's left edge + part − viewport width): with Amount
        // at 300, part 90 and a viewport of 380, the grid grows by 10 and the edge lands at 390.
        QApplication::processEvents();
        // Narrowed so that the viewport's right edge leaves the column the part wanted.
        m_grid->resize(
            m_grid->width() + m_grid->columnViewportPosition(Amount) + part - m_grid->viewport()->width(),
            m_grid->height());
        QApplication::processEvents();
        QVERIFY(!m_grid->fitsWidth());
        // left is where Amount starts in grid coordinates; edge is the first pixel past the
        // viewport.
        const int left = m_grid->viewport()->mapTo(m_grid, QPoint(m_grid->columnViewportPosition(Amount), 0)).x();
        const int edge = m_grid->viewport()->geometry().right() + 1;
        QCOMPARE(edge - left, part);
        QCOMPARE(m_grid->footerText(Amount), u"12,345.00"_s);
        const QRect shown(amount->mapTo(m_grid, QPoint()), amount->size());
        // With enough room, the label fills the shown part of the column exactly, from its left
        // edge to the viewport's edge.
        if (room) {
            QCOMPARE(amount->text(), u"12,345.00"_s);
            QCOMPARE(shown.left(), left);
            QCOMPARE(shown.right() + 1, edge);
        } else {
            // With too little room, the label is empty or shows only an ellipsis, while footerText
            // still returns the whole total.
            QVERIFY2(amount->text().isEmpty() || amount->text() == QString(QChar(0x2026)), qPrintable(amount->text()));
        }
    }

    void buttonColumnRaisesItsHook()
    {
        openLines();
        // Copies the current columns, so that only Remark's button flag changes when they are set
        // again.
        QList<LineGridColumn> columns;
        for (int i = 0; i < m_grid->columnCount(); ++i)
            columns << m_grid->column(i);
        columns[Remark].button = true;
        m_grid->setColumns(columns);
        goTo(0, Remark);
        press(Qt::Key_F2);
        auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(edit);
        // The button is an action named "cellButton" on the cell's line edit; triggering it
        // reports the column, 8.
        QAction *button = edit->findChild<QAction *>(u"cellButton"_s);
        QVERIFY(button);
        button->trigger();
        QCOMPARE(m_events.constLast(), u"button:8"_s);
    }
};

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(tst_LineGrid)
#include "tst_linegrid.moc"
