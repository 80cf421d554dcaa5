#include "platform/db/recordset.h"
#include "platform/db/recordsetmodel.h"
#include "platform/db/sql.h"
#include "platform/ui/fieldbinder.h"
#include "platform/ui/fitteditemdelegate.h"
#include "platform/ui/fittedtableview.h"
#include "platform/ui/proportionalresizer.h"
#include "platform/ui/recordsetgrid.h"
#include "platform/ui/twips.h"
#include "platform/ui/windowregistry.h"
#include "tests/support/scriptedprompter.h"
#include "tests/support/testdatabase.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

class tst_UiHelpers : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;

    void openUnits(Recordset &rs)
    {
        rs.setDatabase(m_db->database());
        rs.setSource(u"select * from sys_jldw order by jlbh"_s);
        rs.setUpdateTable(u"sys_jldw"_s);
        QVERIFY(rs.open());
    }

private Q_SLOTS:
    void init()
    {
        m_db = std::make_unique<TestDatabase>();
        QVERIFY(m_db->isValid());
        QVERIFY(m_db->exec(u"insert into sys_jldw (jlbh, jldw) values ('J0001', 'PCS'), ('J0002', 'KG')"_s));
        QVERIFY(m_db->exec(u"insert into qv_pass (name, t1) values ('a', ?)"_s, {true}));
    }
    void cleanup() { m_db.reset(); }

    void twipsConvert_data()
    {
        QTest::addColumn<int>("twips");
        QTest::addColumn<int>("pixels");
        QTest::newRow("zero") << 0 << 0;
        QTest::newRow("one pixel") << 15 << 1;
        QTest::newRow("rounds half up") << 8 << 1;
        QTest::newRow("rounds down") << 7 << 0;
        QTest::newRow("window width") << 9975 << 665;
        QTest::newRow("negative") << -75 << -5;
    }
    void twipsConvert()
    {
        QFETCH(int, twips);
        QFETCH(int, pixels);
        QCOMPARE(Twips::toPixels(twips), pixels);
    }

    void binderFollowsAndFeedsTheRecord()
    {
        Recordset rs;
        openUnits(rs);
        QLineEdit code;
        QLineEdit unit;
        FieldBinder binder(&rs);
        binder.bind(&code, u"JLBH"_s);
        binder.bind(&unit, u"jldw"_s);
        QCOMPARE(code.text(), u"J0001"_s);
        QVERIFY(rs.moveNext());
        QCOMPARE(unit.text(), u"KG"_s);

        // Text set by code reaches the record just as typed text does; empty text is NULL.
        code.setText(u"J0007"_s);
        QCOMPARE(rs.editMode(), Recordset::EditMode::Editing);
        unit.clear();
        QVERIFY(rs.value(u"jldw"_s).isNull());
        QVERIFY(rs.moveFirst());
        QCOMPARE(Sql::scalar(m_db->database(), u"select count(*) from sys_jldw where jlbh = 'J0007' and jldw is null"_s).toInt(), 1);

        // A value set on the record shows in its box.
        rs.setValue(u"jldw"_s, u"SET"_s);
        QCOMPARE(unit.text(), u"SET"_s);
        rs.cancelUpdate();
        QCOMPARE(unit.text(), u"PCS"_s);
    }

    void binderTicksCheckBoxes()
    {
        Recordset rs;
        rs.setDatabase(m_db->database());
        rs.setSource(u"select * from qv_pass"_s);
        rs.setUpdateTable(u"qv_pass"_s);
        QVERIFY(rs.open());
        QCheckBox box;
        FieldBinder binder(&rs);
        binder.bind(&box, u"t1"_s);
        QVERIFY(box.isChecked());
        box.setChecked(false);
        QVERIFY(rs.update());
        QVERIFY(!Sql::scalar(m_db->database(), u"select t1 from qv_pass"_s).toBool());
    }

    void gridMovesTheRecordset()
    {
        Recordset rs;
        openUnits(rs);
        rs.setWriteCheck([](Recordset &r, QString *message) {
            *message = u"refused"_s;
            return !Sql::text(r.value(u"jldw"_s)).isEmpty();
        });
        RecordsetModel model(&rs);
        RecordsetGrid grid;
        grid.setRecordset(&rs, &model);
        QSignalSpy failures(&grid, &RecordsetGrid::moveFailed);

        grid.setCurrentIndex(model.index(1, 0));
        QCOMPARE(rs.position(), 1);
        rs.moveFirst();
        QCOMPARE(grid.currentIndex().row(), 0);

        // A move the write check refuses leaves the recordset and the list where they were.
        rs.setValue(u"jldw"_s, QVariant());
        grid.setCurrentIndex(model.index(1, 0));
        QCOMPARE(rs.position(), 0);
        QCOMPARE(grid.currentIndex().row(), 0);
        QCOMPARE(failures.count(), 1);
        QCOMPARE(failures.first().first().toString(), u"refused"_s);
    }

    void resizerScalesControls()
    {
        QWidget window;
        window.resize(400, 200);
        auto *edit = new QLineEdit(&window);
        edit->setGeometry(40, 20, 100, 20);
        auto *list = new QListWidget(&window);
        list->setGeometry(200, 100, 100, 80);
        auto *resizer = new ProportionalResizer(&window);
        resizer->capture();
        window.resize(800, 400);
        resizer->apply();
        QCOMPARE(edit->geometry(), QRect(80, 40, 200, 40));
        QCOMPARE(list->geometry(), QRect(400, 200, 200, 160));
        // The list's own parts follow the list, not the window's scale.
        window.show();
        QVERIFY(list->rect().contains(list->viewport()->geometry()));
    }

    // A list's columns and rows scale with the window as its font does; a column is widened for a
    // code or number it shows and for its heading (broken onto two lines first), never for free
    // text.
    void listScalesWithTheWindow()
    {
        QWidget window;
        window.resize(400, 200);
        QStandardItemModel model(2, 4);
        model.setHorizontalHeaderLabels({ u"编号"_s, u"名称"_s, u"单件体积（CBM）"_s, u"金额"_s });
        const QStringList first { u"FP261200001"_s, u"EUROTRADE HANDELSGESELLSCHAFT MBH & CO. KG"_s,
            u"0.056"_s, u"1,234,567.89"_s };
        for (int column = 0; column < 4; ++column) {
            model.setItem(0, column, new QStandardItem(first.at(column)));
            model.setItem(1, column, new QStandardItem(u"1"_s));
        }
        auto *list = new FittedTableView(&window);
        list->setModel(&model);
        list->setGeometry(0, 0, 380, 180);
        list->setDesignColumnWidths({ 60, 60, 40, 60 });
        auto *resizer = new ProportionalResizer(&window, true);
        resizer->capture();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
        const QFontMetrics design(list->font());
        const int margin
            = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) + 1;
        // At the design size: the code and the amount widen their columns; the name keeps its width.
        QCOMPARE(list->columnWidth(0), std::max(60, design.horizontalAdvance(first.at(0)) + margin));
        QCOMPARE(list->columnWidth(1), 60);
        QVERIFY(list->columnWidth(3) >= design.horizontalAdvance(first.at(3)) + margin);
        // The heading too long for its column is broken onto two lines, and the headings' row is
        // as high as two.
        QCOMPARE(list->headingText(2), u"单件体积\n（CBM）"_s);
        QVERIFY(list->horizontalHeader()->height() >= 2 * design.lineSpacing());
        QCOMPARE(list->headingText(0), u"编号"_s);

        window.resize(800, 400);
        QApplication::processEvents();
        QCOMPARE(list->font().pointSizeF(), 2 * window.font().pointSizeF());
        const QFontMetrics placed(list->font());
        QCOMPARE(list->columnWidth(1), 120);
        QVERIFY(list->columnWidth(0) >= std::max(120, placed.horizontalAdvance(first.at(0)) + margin));
        QVERIFY(list->columnWidth(3) >= placed.horizontalAdvance(first.at(3)) + margin);
        QVERIFY(list->rowHeight(0) >= 40);
        QVERIFY(list->rowHeight(0) > placed.height());
    }

    // A grid whose design fills its width keeps its columns inside the viewport (the frame, the
    // row headings and the vertical scroll bar take the rest): the name column gives the room the
    // code and the amount widen by. A design far wider than the grid scrolls, the name kept whole.
    void columnsMeantToFitStayInside_data()
    {
        QTest::addColumn<QList<int>>("design");
        QTest::addColumn<bool>("fillLast");
        QTest::addColumn<bool>("fits");
        QTest::newRow("design as wide as the grid") << QList<int> { 70, 160, 70 } << false << true;
        QTest::newRow("design a little wider than the grid") << QList<int> { 70, 170, 70 } << false << true;
        QTest::newRow("last column fills") << QList<int> { 70, 160, 40 } << true << true;
        QTest::newRow("design far wider than the grid") << QList<int> { 70, 300, 70 } << false << false;
    }
    void columnsMeantToFitStayInside()
    {
        QFETCH(QList<int>, design);
        QFETCH(bool, fillLast);
        QFETCH(bool, fits);
        QStandardItemModel model(30, 3);
        model.setHorizontalHeaderLabels({ u"编号"_s, u"名称"_s, u"金额"_s });
        const QStringList values { u"FP261200001"_s, u"EUROTRADE HANDELSGESELLSCHAFT MBH & CO. KG"_s,
            u"1,234,567.89"_s };
        for (int row = 0; row < model.rowCount(); ++row) {
            for (int column = 0; column < 3; ++column)
                model.setItem(row, column, new QStandardItem(values.at(column)));
        }
        FittedTableView list;
        list.verticalHeader()->setFixedWidth(14);
        list.horizontalHeader()->setStretchLastSection(fillLast);
        list.setModel(&model);
        list.setDesignColumnWidths(design);
        list.resize(300, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QApplication::processEvents();
        QVERIFY(list.verticalScrollBar()->isVisible());
        QCOMPARE(list.fitsWidth(), fits);
        const QFontMetrics metrics(list.font());
        const int margin = 2 * (list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1);
        QVERIFY(list.columnWidth(0) >= metrics.horizontalAdvance(values.at(0)) + margin);
        QVERIFY(list.columnWidth(2) >= metrics.horizontalAdvance(values.at(2)) + margin);
        const int right = list.columnViewportPosition(2) + list.columnWidth(2);
        if (fits) {
            QVERIFY2(right <= list.viewport()->width(),
                qPrintable(u"%1 past %2"_s.arg(right).arg(list.viewport()->width())));
            QVERIFY(list.columnWidth(1) < design.at(1));
            QVERIFY(!list.horizontalScrollBar()->isVisible());
        } else {
            QCOMPARE(list.columnWidth(1), design.at(1));
            QVERIFY(list.horizontalScrollBar()->isVisible());
        }
    }

    // In a grid that scrolls sideways, a number, date or code cut by the viewport's edge is painted
    // whole in the part of its cell that shows, or not at all when that part is too narrow; shown
    // whole, it stands in its cell. Free text is cut as before.
    void scrollingGridPaintsNoValueInPart_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("rightEdge"); // cut at the right edge, else at the left
        QTest::addColumn<int>("shownExtra"); // pixels of the cell shown beyond the value's need; <0: half the need
        QTest::addColumn<QString>("painted"); // "cell", "part shown" or "nothing"
        QTest::newRow("amount cut at the right, room for it") << 2 << true << 6 << u"part shown"_s;
        QTest::newRow("amount cut at the right, too little room") << 2 << true << -1 << u"nothing"_s;
        QTest::newRow("code cut at the left, room for it") << 0 << false << 4 << u"part shown"_s;
        QTest::newRow("code cut at the left, too little room") << 0 << false << -1 << u"nothing"_s;
        QTest::newRow("amount scrolled into view") << 2 << true << 1000 << u"cell"_s;
        QTest::newRow("free text cut at the right") << 1 << true << -1 << u"cell"_s;
    }
    void scrollingGridPaintsNoValueInPart()
    {
        QFETCH(int, column);
        QFETCH(bool, rightEdge);
        QFETCH(int, shownExtra);
        QFETCH(QString, painted);
        QStandardItemModel model(3, 3);
        model.setHorizontalHeaderLabels({ u"编号"_s, u"名称"_s, u"金额"_s });
        const QStringList values { u"FP261200001"_s, u"EUROTRADE HANDELSGESELLSCHAFT MBH & CO. KG"_s,
            u"1,234,567.89"_s };
        for (int row = 0; row < model.rowCount(); ++row) {
            for (int i = 0; i < 3; ++i)
                model.setItem(row, i, new QStandardItem(values.at(i)));
            model.item(row, 2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        FittedTableView list;
        list.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        list.setModel(&model);
        list.setDesignColumnWidths({ 150, 400, 150 });
        list.resize(200, 150);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QApplication::processEvents();
        QVERIFY(!list.fitsWidth());
        QVERIFY(qobject_cast<FittedItemDelegate *>(list.itemDelegate()));
        const QFontMetrics metrics(list.font());
        const int margin = 2 * (list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1);
        const int need = metrics.horizontalAdvance(values.at(column)) + margin;
        const int wanted = shownExtra < 0 ? need / 2 : need + shownExtra;
        // Scrolled so that the edge leaves the cell the part wanted.
        const int start = list.columnViewportPosition(column) + list.horizontalScrollBar()->value();
        const int width = list.columnWidth(column);
        QVERIFY(wanted < width || painted == u"cell");
        const int viewportWidth = list.viewport()->width();
        const int scroll = rightEdge ? start + wanted - viewportWidth : start + width - wanted;
        list.horizontalScrollBar()->setValue(
            std::clamp(scroll, 0, list.horizontalScrollBar()->maximum()));
        QVERIFY(shownExtra > 100 || list.horizontalScrollBar()->value() == scroll);

        const QModelIndex index = model.index(1, column);
        const QRect cell = list.visualRect(index);
        const FittedTableView::ShownText shown = list.shownText(index);
        if (painted == u"cell") {
            QCOMPARE(shown.text, values.at(column));
            QCOMPARE(shown.rect, cell);
            return;
        }
        const QRect part = cell.intersected(list.viewport()->rect());
        QVERIFY(part.width() < cell.width());
        QCOMPARE(shown.rect, part);
        if (painted == u"part shown") {
            QCOMPARE(shown.text, values.at(column));
            QVERIFY(need <= shown.rect.width());
        } else {
            QVERIFY2(shown.text.isEmpty() || shown.text == QString(QChar(0x2026)), qPrintable(shown.text));
        }
    }

    // Controls inside containers scale with the window: on tab pages (also those not shown), on
    // the pages of a stacked widget, in a marked widget of a class of its own; a box whose children
    // a layout places is left to its layout.
    void resizerReachesIntoContainers()
    {
        QWidget window;
        window.resize(400, 200);
        auto *tabs = new QTabWidget(&window);
        tabs->setGeometry(0, 0, 200, 100);
        auto *first = new QWidget;
        auto *second = new QWidget;
        tabs->addTab(first, u"one"_s);
        tabs->addTab(second, u"two"_s);
        auto *onFirst = new QLineEdit(first);
        onFirst->setGeometry(10, 10, 50, 20);
        auto *onSecond = new QLineEdit(second);
        onSecond->setGeometry(20, 30, 60, 20);
        auto *stack = new QStackedWidget(&window);
        stack->setGeometry(200, 0, 200, 100);
        auto *page = new QWidget;
        stack->addWidget(page);
        auto *onPage = new QLineEdit(page);
        onPage->setGeometry(5, 5, 40, 20);
        auto *panel = new QLabel(&window); // a control of its own kind, marked as a container
        panel->setGeometry(0, 100, 200, 100);
        ProportionalResizer::setScaledContainer(panel);
        auto *inPanel = new QLineEdit(panel);
        inPanel->setGeometry(10, 20, 30, 20);
        auto *unmarked = new QLabel(&window);
        unmarked->setGeometry(200, 100, 100, 50);
        auto *inUnmarked = new QLineEdit(unmarked);
        inUnmarked->setGeometry(10, 10, 30, 20);
        auto *laidOut = new QGroupBox(&window);
        laidOut->setGeometry(300, 100, 100, 100);
        auto *inLayout = new QLineEdit;
        (new QVBoxLayout(laidOut))->addWidget(inLayout);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect laidOutBefore = inLayout->geometry();

        auto *resizer = new ProportionalResizer(&window);
        resizer->capture();
        window.resize(800, 400);
        resizer->apply();
        QCOMPARE(tabs->geometry(), QRect(0, 0, 400, 200));
        QCOMPARE(onFirst->geometry(), QRect(20, 20, 100, 40));
        QCOMPARE(onSecond->geometry(), QRect(40, 60, 120, 40));
        QCOMPARE(onPage->geometry(), QRect(10, 10, 80, 40));
        QCOMPARE(inPanel->geometry(), QRect(20, 40, 60, 40));
        QCOMPARE(inUnmarked->geometry(), QRect(10, 10, 30, 20));
        QCOMPARE(unmarked->geometry(), QRect(400, 200, 200, 100));
        // The layout places its box in the larger frame, as it would without the resizer.
        QCOMPARE(laidOut->geometry(), QRect(600, 200, 200, 200));
        QVERIFY(inLayout->width() > laidOutBefore.width());
        QVERIFY(laidOut->rect().contains(inLayout->geometry()));
        // The pages themselves stay where their owners put them.
        tabs->setCurrentIndex(1);
        QVERIFY(tabs->rect().contains(second->geometry()));
    }

    void registryKeepsOneInstance()
    {
        int created = 0;
        WindowRegistry::instance().registerWindow(u"probe"_s, [&created] {
            ++created;
            return new QWidget;
        });
        QWidget *first = WindowRegistry::instance().show(u"probe"_s);
        QCOMPARE(WindowRegistry::instance().show(u"probe"_s), first);
        QCOMPARE(created, 1);
        first->close();
        QTRY_VERIFY(!WindowRegistry::instance().existing(u"probe"_s));
        QVERIFY(WindowRegistry::instance().show(u"probe"_s));
        QCOMPARE(created, 2);
        QVERIFY(!WindowRegistry::instance().show(u"nothing registered"_s));
        WindowRegistry::instance().closeAll();
    }

    void promptGivesTheDefaultTitleAndScriptedAnswers()
    {
        ScriptedPrompter prompter;
        QCOMPARE(Prompt::message(u"a"_s, 48), PromptAnswer::Ok);
        QCOMPARE(prompter.last()->title, u"系统提示"_s);
        QVERIFY(!Prompt::ask(u"b"_s, 36, u"t"_s)); // unscripted questions answer No
        prompter.answer(PromptAnswer::Yes);
        QVERIFY(Prompt::ask(u"c"_s, 20, u"严重警告"_s));
        bool cancelled = false;
        QCOMPARE(Prompt::input(u"d"_s, u"t"_s, u"x"_s, &cancelled), QString());
        QVERIFY(cancelled);
        prompter.answerPath(u"/tmp/file.jpg"_s);
        QCOMPARE(Prompt::openFile(u"t"_s, u"Pictures (*.jpg)"_s), u"/tmp/file.jpg"_s);
        Prompt::beep();
        QCOMPARE(prompter.beeps(), 1);
    }
};

QTEST_MAIN(tst_UiHelpers)
#include "tst_uihelpers.moc"
