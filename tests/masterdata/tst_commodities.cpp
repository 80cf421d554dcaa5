#include "frame/mainwindow.h"
#include "frame/workarea.h"
#include "masterdata/masterdatawindows.h"
#include "masterdata/yy_cpbj.h"
#include "masterdata/yy_spzl_cxtjb.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/grid/linegrid.h"
#include "platform/report/ui/reportsettings.h"
#include "platform/ui/twips.h"
#include "platform/ui/windowregistry.h"
#include "tests/platform/report/reportcasefixture.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/reportcapture.h"
#include "tests/support/windowdriver.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

// The commodity window and the commodity query as the main window opens them, on a real database.
class tst_Commodities : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    QPointer<RecordForm> m_window;
    QPointer<YY_spZl_CXTjB> m_query;

    yy_cpbj *window() const { return qobject_cast<yy_cpbj *>(m_window.data()); }
    LineGrid *grid() const { return WindowDriver::get<LineGrid>(m_window, u"TDBGrid1"_s); }

    void open()
    {
        SettingsTestSupport::openDatabase(m_db);
        QVERIFY(m_db->exec(u"insert into yy_gwkh_zl (khbh, khmc) values (?, ?), (?, ?)"_s,
            { u"K001"_s, u"ACME LTD"_s, u"K002"_s, u"BETA GMBH"_s }));
        QVERIFY(m_db->exec(u"insert into sys_jldw (jlbh, jldw) values (?, ?), (?, ?)"_s,
            { u"J0001"_s, u"PCS"_s, u"J0002"_s, u"SET"_s }));
    }

    void commodity(const QString &code, const QString &name, const QString &category = u"FRAMES"_s)
    {
        QVERIFY(m_db->exec(u"insert into yy_bzdj (cpbh, cpmc, cplb, dw, bacp, beizhu) values (?, ?, ?, ?, ?, ?)"_s,
            { code, name, category, u"PCS"_s, u"4414"_s, u"R-"_s + code }));
    }

    void line(const QString &code, const QString &size, double frame, double picture,
        const QString &customer = u"K001"_s, const QString &supplier = QString())
    {
        QVERIFY(m_db->exec(u"insert into yy_bzdj_b (cpbh, gg, gys_bizh, jkdj, jmdj, gys_dj, khbh, khmc, gysbh, gys_mc) "
                           u"values (?, ?, 'USD', ?, ?, ?, ?, ?, ?, ?)"_s,
            { code, size, frame, picture, frame + picture, customer, u"ACME LTD"_s,
                supplier.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(supplier),
                supplier.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(u"厂"_s + supplier) }));
    }

    // C1 with the lines S1 and S2, C2 with T1.
    void twoCommodities()
    {
        open();
        commodity(u"C1"_s, u"甲"_s);
        commodity(u"C2"_s, u"乙"_s);
        line(u"C1"_s, u"S1"_s, 1, 2);
        line(u"C1"_s, u"S2"_s, 3, 4);
        line(u"C2"_s, u"T1"_s, 5, 6);
    }

    void show() { SettingsTestSupport::openWindow(m_window, u"yy_cpbj"_s); }

    bool enter(const QString &name, const QString &text)
    {
        QWidget *widget = WindowDriver::find(m_window, name);
        if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            if (edit->isReadOnly() || !edit->isEnabled())
                return false;
            edit->setFocus();
            edit->selectAll();
            edit->insert(text);
            return edit->text() == text;
        }
        return WindowDriver::type(m_window, name, text);
    }

    // Keys as the operator presses them, into the grid or its cell editor.
    QWidget *focused() const { return QApplication::focusWidget() ? QApplication::focusWidget() : grid(); }
    void typeText(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(focused(), c.toLatin1());
    }
    void press(Qt::Key key) { QTest::keyClick(focused(), key); }
    // Types a line into the new-line row: each value followed by Enter (an empty one skips the cell).
    void typeLine(const QStringList &values)
    {
        LineGrid *lines = grid();
        lines->setCurrentIndex(lines->model()->index(lines->model()->rowCount() - 1, 0));
        lines->setFocus();
        for (const QString &value : values) {
            typeText(value);
            press(Qt::Key_Return);
        }
    }

    // The stored lines of a code: size|currency|frame|picture|goods price|customer|name.
    QStringList stored(const QVariant &code) const
    {
        QSqlQuery query(m_db->database().sql());
        QString error;
        const QString where = code.isNull() ? u"cpbh is null"_s : u"cpbh = ?"_s;
        Sql::exec(query,
            u"select gg, gys_bizh, jkdj, jmdj, gys_dj, khbh, khmc from yy_bzdj_b where "_s + where + u" order by row_id"_s,
            code.isNull() ? QVariantList() : QVariantList { code }, &error);
        QStringList lines;
        while (query.next()) {
            QStringList parts;
            for (int i = 0; i < 7; ++i) {
                const QVariant v = query.value(i);
                parts << (v.isNull() ? QString() : (i >= 2 && i <= 4) ? QString::number(v.toDouble()) : v.toString());
            }
            lines << parts.join(u'|');
        }
        return lines;
    }
    int count(const QString &table) const
    {
        return Sql::scalar(m_db->database(), u"select count(*) from "_s + table).toInt();
    }
    QString storedName(const QString &code) const
    {
        return Sql::text(Sql::scalar(m_db->database(), u"select cpmc from yy_bzdj where cpbh = ?"_s, { code }));
    }
    bool editing() const { return WindowDriver::isEnabled(m_window, u"CmdOK"_s); }

    ReportDocument printed(QWidget *from, const QString &button)
    {
        return ReportCapture::clicked(from, button);
    }

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendRows(); }

    void initTestCase()
    {
        SettingsTestSupport::initTestCase(SettingsTestSupport::Windows::Unregistered);
        registerMasterdataWindows();
        ReportSettings::setLayoutFolders({ qEnvironmentVariable("CORVANE_SOURCE_DIR") + u"/layouts"_s });
    }

    void init() { SettingsTestSupport::init(m_prompter); }

    void cleanup()
    {
        delete m_query;
        SettingsTestSupport::cleanup(m_window, m_prompter, m_db);
    }

    void toolsOpenTheWindows_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("below"); // twips below the work area's top
        QTest::newRow("商品资料") << u"Tool94"_s << u"yy_cpbj"_s << u"商品资料设置"_s << 320;
        QTest::newRow("商品资料查询统计") << u"Tool109"_s << u"YY_spZl_CXTjB"_s << u"商品资料查询统计表"_s << 300;
    }

    void toolsOpenTheWindows()
    {
        QFETCH(QString, tool);
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(int, below);
        open();
        main_FRM mainWindow;
        mainWindow.dispatch(tool);
        QPointer<QWidget> shown = WindowRegistry::instance().existing(name);
        QVERIFY(shown);
        QCOMPARE(QString::fromLatin1(shown->metaObject()->className()), name);
        QCOMPARE(shown->windowTitle(), title);
        QVERIFY(shown->isVisible());
        const WorkArea area = WorkArea::current();
        QCOMPARE(shown->pos(), QPoint(0, Twips::toPixels(area.top + below)));
        QCOMPARE(shown->width(), Twips::toPixels(area.screenWidth));
        // A fixed border without minimise or maximise box; a move by the operator is undone.
        QVERIFY(!(shown->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(shown->minimumSize(), shown->maximumSize());
        const QPoint placed = shown->pos();
        shown->move(placed + QPoint(40, 30));
        QTRY_COMPARE(shown->pos(), placed);
        delete shown;
    }

    // A new commodity with three lines: the lines are held until OK writes all of it at once;
    // Cancel leaves nothing. Prices that are no numbers are refused; the currency defaults to
    // USD on a new line only; the customer's code fills the name.
    void addWithLines_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK stores all") << true;
        QTest::newRow("Cancel leaves nothing") << false;
    }

    void addWithLines()
    {
        QFETCH(bool, ok);
        open();
        show();
        // Browsing: the lists are locked and the grid read-only.
        QVERIFY(!WindowDriver::isEnabled(m_window, u"Combo(0)"_s));
        QVERIFY(!grid()->isAddAllowed());
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QVERIFY(editing());
        QVERIFY(window()->isAdding());
        for (const QString &control : { u"TDBGrid3"_s, u"Text1"_s, u"CMd_LC"_s, u"Cmdprint"_s, u"cmdnext"_s })
            QVERIFY2(!WindowDriver::isEnabled(m_window, control), qPrintable(control));
        QVERIFY(enter(u"Text(0)"_s, u"C-01"_s));
        QVERIFY(enter(u"Text(2)"_s, u"Mirror frame"_s));
        QVERIFY(enter(u"Combo(0)"_s, u"MIRRORS"_s));
        QVERIFY(enter(u"Combo(1)"_s, u"SET"_s));

        typeLine({ u"A4"_s, QString(), u"12.5"_s, u"3"_s, u"K001"_s });
        // A currency typed on a new line is kept.
        typeLine({ u"A3"_s, u"EUR"_s, u"10"_s, QString(), u"K9"_s });
        // A price that is no number is refused and never stored; Escape drops it.
        typeLine({ u"B5"_s, QString(), u"12abc"_s });
        QCOMPARE(m_prompter->lastMessage(), u"画框单价必须是数字，请重新输入！"_s);
        QCOMPARE(m_prompter->last()->style, 16);
        press(Qt::Key_Escape);
        typeText(u"7"_s);
        press(Qt::Key_Return);
        QCOMPARE(window()->lines()->recordCount(), 3);
        QCOMPARE(count(u"yy_bzdj_b"_s), 0); // held
        QCOMPARE(m_prompter->messages().size(), 1);

        if (!ok) {
            QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
            QVERIFY(!editing());
            QVERIFY(!window()->isAdding());
            QCOMPARE(count(u"yy_bzdj"_s), 0);
            QCOMPARE(count(u"yy_bzdj_b"_s), 0);
            QCOMPARE(window()->lines()->recordCount(), 0);
            return;
        }
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QCOMPARE(m_prompter->messages().size(), 1);
        QVERIFY(!editing());
        QCOMPARE(storedName(u"C-01"_s), u"Mirror frame"_s);
        QCOMPARE(stored(u"C-01"_s),
            (QStringList { u"A4|USD|12.5|3|15.5|K001|ACME LTD"_s, u"A3|EUR|10|0|10|K9|"_s,
                u"B5|USD|7|0|7||"_s }));
        QCOMPARE(count(u"yy_bzdj_b"_s), 3);
        QCOMPARE(window()->lines()->recordCount(), 3);
        // The new category is offered from now on.
        QVERIFY(WindowDriver::get<QComboBox>(m_window, u"Combo(0)"_s)->findText(u"MIRRORS"_s) >= 0);
    }

    // Editing an existing line: its currency stays; clearing a price leaves the other alone.
    void editingALine()
    {
        open();
        commodity(u"C1"_s, u"甲"_s);
        line(u"C1"_s, u"S1"_s, 12.5, 3);
        QVERIFY(m_db->exec(u"update yy_bzdj_b set gys_bizh = 'HKD'"_s));
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        LineGrid *lines = grid();
        lines->setCurrentIndex(lines->model()->index(0, yy_cpbj::Gg));
        lines->setFocus();
        typeText(u"S2"_s);
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        press(Qt::Key_Delete); // in no cell editor: the line goes
        QCOMPARE(window()->lines()->recordCount(), 0);
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
        QCOMPARE(stored(u"C1"_s), QStringList { u"S1|HKD|12.5|3|15.5|K001|ACME LTD"_s });
        QCOMPARE(window()->lines()->recordCount(), 1);

        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        lines->setCurrentIndex(lines->model()->index(0, yy_cpbj::Gg));
        lines->setFocus();
        typeText(u"S2"_s);
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        typeText(u" "_s); // the frame price cleared
        press(Qt::Key_Return);
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QCOMPARE(m_prompter->messages().size(), 0);
        QCOMPARE(stored(u"C1"_s), QStringList { u"S2|HKD||3|3|K001|ACME LTD"_s });
    }

    // 另存 copies the current commodity with its lines into a new one that OK saves under its own
    // code; nothing else changes. Abandoned, it leaves nothing behind.
    void copyAsNew_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("saved") << u"saved"_s;
        QTest::newRow("cancelled before a code") << u"cancelled"_s;
        QTest::newRow("cancelled after a code") << u"cancelled after a code"_s;
    }

    void copyAsNew()
    {
        QFETCH(QString, how);
        open();
        commodity(u"C1"_s, u"甲"_s);
        commodity(u"C2"_s, u"乙"_s);
        line(u"C1"_s, u"S1"_s, 1, 2);
        line(u"C1"_s, u"S2"_s, 3, 4, u"K002"_s);
        line(u"C2"_s, u"T1"_s, 5, 6);
        // A stray line of an empty code (as an older program left them) is no business of a copy.
        line(QString(u""_s), u"STRAY"_s, 9, 9);
        const QStringList before = stored(u"C1"_s) + stored(u"C2"_s) + stored(u""_s);
        show();
        QCOMPARE(WindowDriver::text(m_window, u"Text(0)"_s), u"C1"_s);
        QVERIFY(WindowDriver::click(m_window, u"CMd_LC"_s));
        QVERIFY(editing());
        QVERIFY(window()->isAdding());
        QCOMPARE(WindowDriver::text(m_window, u"Text(0)"_s), QString());
        QCOMPARE(WindowDriver::text(m_window, u"Text(2)"_s), u"甲"_s);
        QCOMPARE(WindowDriver::text(m_window, u"Text(3)"_s), u"R-C1"_s);
        QCOMPARE(WindowDriver::text(m_window, u"Combo(0)"_s), u"FRAMES"_s);
        QCOMPARE(WindowDriver::text(m_window, u"Combo(1)"_s), u"PCS"_s);
        QCOMPARE(window()->lines()->recordCount(), 2);
        QCOMPARE(count(u"yy_bzdj_b"_s), 4); // nothing parked in the table

        if (how == u"cancelled") {
            QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
        } else {
            QVERIFY(enter(u"Text(0)"_s, u"C3"_s));
            if (how == u"saved")
                QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
            else
                QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
        }
        QCOMPARE(m_prompter->messages().size(), 0);
        QVERIFY(!editing());
        QCOMPARE(stored(u"C1"_s) + stored(u"C2"_s) + stored(u""_s), before);
        if (how != u"saved") {
            QCOMPARE(count(u"yy_bzdj"_s), 2);
            QCOMPARE(count(u"yy_bzdj_b"_s), 4);
            return;
        }
        QCOMPARE(storedName(u"C3"_s), u"甲"_s);
        QCOMPARE(Sql::text(Sql::scalar(m_db->database(), u"select beizhu from yy_bzdj where cpbh = 'C3'"_s)), u"R-C1"_s);
        // Gg, currency and prices; not the customer.
        QCOMPARE(stored(u"C3"_s), (QStringList { u"S1|USD|1|2|3||"_s, u"S2|USD|3|4|7||"_s }));
        QCOMPARE(count(u"yy_bzdj_b"_s), 6);
    }

    // A code changed while editing takes the commodity's lines with it; a code another commodity
    // holds is refused, on leaving the key box while adding and on OK.
    void renameMovesTheLines()
    {
        twoCommodities();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        // Codes are one without regard to case and surrounding blanks.
        for (const QString &lookAlike : { u"C2"_s, u"c2"_s, u"C2 "_s }) {
            QVERIFY(enter(u"Text(0)"_s, lookAlike));
            QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
            QCOMPARE(m_prompter->lastMessage(), u"商品编码，不能重复，请核对！"_s);
            QVERIFY(editing());
        }
        QCOMPARE(stored(u"C2"_s).size(), 1);
        // The lines on screen stay those of the commodity being edited.
        QCOMPARE(window()->lines()->recordCount(), 2);

        QVERIFY(enter(u"Text(0)"_s, u"C9"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY(!editing());
        QCOMPARE(stored(u"C1"_s), QStringList());
        QCOMPARE(stored(u"C9"_s), (QStringList { u"S1|USD|1|2|3|K001|ACME LTD"_s, u"S2|USD|3|4|7|K001|ACME LTD"_s }));
        QCOMPARE(stored(u"C2"_s).size(), 1);

        // Adding: a code that exists is refused on leaving the key box.
        m_prompter->clear();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QVERIFY(enter(u"Text(0)"_s, u"C2"_s));
        QVERIFY(enter(u"Text(2)"_s, u"丙"_s));
        QCOMPARE(m_prompter->lastMessage(), u"商品编码，不能重复，请核对！"_s);
        QCOMPARE(m_prompter->last()->style, 16);
        QCOMPARE(WindowDriver::text(m_window, u"Text(0)"_s), QString());
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QCOMPARE(m_prompter->lastMessage(), u"编号不能为空"_s);
        QCOMPARE(m_prompter->last()->style, 48);
        QCOMPARE(m_prompter->last()->title, u"提示"_s);
        QVERIFY(editing());
    }

    // Delete removes the lines and the commodity together; when the database refuses any of it,
    // nothing is removed and the operator is told.
    void deleteTakesTheLines()
    {
        twoCommodities();
        show();
        // Another operator changed a line since it was read: nothing goes.
        QVERIFY(m_db->exec(u"update yy_bzdj_b set gg = 'S2X' where gg = 'S2'"_s));
        m_prompter->answer(PromptAnswer::Yes);
        QVERIFY(WindowDriver::click(m_window, u"Cmddelete"_s));
        QCOMPARE(m_prompter->messages().size(), 2);
        QCOMPARE(m_prompter->messages().first().text, u"是否真的删除当前记录 ？"_s);
        QCOMPARE(count(u"yy_bzdj"_s), 2);
        QCOMPARE(count(u"yy_bzdj_b"_s), 3);
        QCOMPARE(WindowDriver::text(m_window, u"Text(0)"_s), u"C1"_s);
        QCOMPARE(window()->lines()->recordCount(), 2);

        m_prompter->clear();
        m_prompter->answer(PromptAnswer::Yes);
        QVERIFY(WindowDriver::click(m_window, u"Cmddelete"_s));
        QCOMPARE(m_prompter->messages().size(), 1);
        QCOMPARE(count(u"yy_bzdj"_s), 1);
        QCOMPARE(stored(u"C1"_s), QStringList());
        QCOMPARE(stored(u"C2"_s).size(), 1);
        QCOMPARE(WindowDriver::text(m_window, u"Text(0)"_s), u"C2"_s);
        QCOMPARE(window()->lines()->recordCount(), 1);
    }

    // The commodity window prints every commodity, grouped by category as the rows arrive by
    // supplier code; without a current commodity it says so.
    void commodityWindowPrints()
    {
        open();
        commodity(u"C1"_s, u"甲"_s, u"FRAMES"_s);
        commodity(u"C2"_s, u"乙"_s, u"MIRRORS"_s);
        commodity(u"C3"_s, u"丙"_s, u"FRAMES"_s);
        line(u"C1"_s, u"S1"_s, 1, 2, u"K001"_s, u"G1"_s);
        line(u"C2"_s, u"T1"_s, 5, 6, u"K001"_s, u"G1"_s);
        line(u"C3"_s, u"U1"_s, 2, 2.25, u"K001"_s, u"G2"_s);
        show();
        const ReportDocument document = printed(m_window, u"Cmdprint"_s);
        QCOMPARE(document.caption, u"产品资料明细表"_s);
        QCOMPARE(itemTexts(document, u"Title"_s), QStringList { u"商 品 资 料 明 细 表"_s });
        QCOMPARE(itemTexts(document, u"lbl_dATE"_s), QStringList { QDate::currentDate().toString(u"MM-dd-yyyy"_s) });
        QCOMPARE(itemTexts(document, u"cpbh"_s), (QStringList { u"C1"_s, u"C2"_s, u"C3"_s }));
        QCOMPARE(itemTexts(document, u"cplb"_s), (QStringList { u"FRAMES"_s, u"MIRRORS"_s, u"FRAMES"_s }));
        QCOMPARE(itemTexts(document, u"gys_dj"_s), (QStringList { u"3.00"_s, u"11.00"_s, u"4.25"_s }));
        QCOMPARE(itemTexts(document, u"cpgg"_s), (QStringList { u"S1"_s, u"T1"_s, u"U1"_s }));
        QCOMPARE(itemTexts(document, u"p_number"_s), QStringList { u"1"_s });
        QCOMPARE(itemTexts(document, u"PageCount"_s), QStringList { u"1"_s });
        QCOMPARE(m_prompter->messages().size(), 0);

        QVERIFY(enter(u"Text1"_s, u"zz"_s));
        QVERIFY(WindowDriver::click(m_window, u"Cmdprint"_s));
        QCOMPARE(m_prompter->lastMessage(), u"没有记录，不能打印！"_s);
        QCOMPARE(m_prompter->last()->style, 16);
    }

    void queryFilters_data()
    {
        QTest::addColumn<QStringList>("filters"); // Combo1..Combo5
        QTest::addColumn<QStringList>("listed"); // code/size
        QTest::newRow("no filter: every row by category, code, supplier")
            << QStringList(5) << QStringList { u"C4/"_s, u"AB-3/U1"_s, u"C1/S2"_s, u"C1/S1"_s, u"C2/T1"_s };
        QTest::newRow("blanks are no filter")
            << QStringList { u"  "_s, u" "_s, {}, {}, {} }
            << QStringList { u"C4/"_s, u"AB-3/U1"_s, u"C1/S2"_s, u"C1/S1"_s, u"C2/T1"_s };
        QTest::newRow("code contains, any case")
            << QStringList { u"b-"_s, {}, {}, {}, {} } << QStringList { u"AB-3/U1"_s };
        QTest::newRow("name contains") << QStringList { {}, u"mirror"_s, {}, {}, {} }
                                       << QStringList { u"C2/T1"_s };
        QTest::newRow("category exactly") << QStringList { {}, {}, u"FRAME"_s, {}, {} } << QStringList();
        QTest::newRow("category") << QStringList { {}, {}, u" FRAMES "_s, {}, {} }
                                  << QStringList { u"AB-3/U1"_s, u"C1/S2"_s, u"C1/S1"_s };
        QTest::newRow("supplier code exactly") << QStringList { {}, {}, {}, u"G1"_s, {} }
                                               << QStringList { u"C1/S1"_s, u"C2/T1"_s };
        QTest::newRow("supplier name contains") << QStringList { {}, {}, {}, {}, u"G2"_s }
                                                << QStringList { u"AB-3/U1"_s };
        QTest::newRow("filters together") << QStringList { u"C"_s, {}, u"FRAMES"_s, u"G1"_s, {} }
                                          << QStringList { u"C1/S1"_s };
        QTest::newRow("a quote is a character") << QStringList { u"'"_s, {}, {}, {}, {} } << QStringList();
    }

    // The query's five filters, and its print: the rows listed, in their order, also after 清空.
    void queryFilters()
    {
        QFETCH(QStringList, filters);
        QFETCH(QStringList, listed);
        open();
        commodity(u"C1"_s, u"Glass 甲"_s, u"FRAMES"_s);
        commodity(u"C2"_s, u"Mirror 乙"_s, u"MIRRORS"_s);
        commodity(u"AB-3"_s, u"丙"_s, u"FRAMES"_s);
        commodity(u"C4"_s, u"丁"_s, QString());
        line(u"C1"_s, u"S1"_s, 1, 2, u"K001"_s, u"G1"_s);
        line(u"C1"_s, u"S2"_s, 1, 2);
        line(u"C2"_s, u"T1"_s, 5, 6, u"K001"_s, u"G1"_s);
        line(u"AB-3"_s, u"U1"_s, 2, 2, u"K001"_s, u"G2"_s);
        QVERIFY(m_db->exec(u"insert into yy_gyszl (gfbh, zwmc) values ('G1', '厂G1'), ('G2', '厂G2')"_s));
        QVERIFY(m_db->exec(u"update yy_bzdj set cplb = null where cpbh = 'C4'"_s));
        m_query = qobject_cast<YY_spZl_CXTjB *>(WindowRegistry::instance().show(u"YY_spZl_CXTjB"_s));
        QVERIFY(m_query);
        // Before any query: every row, by code and name.
        QCOMPARE(m_query->rows()->recordCount(), 5);
        QCOMPARE(Sql::text(m_query->rows()->value(u"cpbh"_s)), u"AB-3"_s);
        QCOMPARE(m_query->filter(YY_spZl_CXTjB::SupplierCode)->count(), 2);
        QCOMPARE(m_query->filter(YY_spZl_CXTjB::Category)->count(), 2);

        for (int i = 0; i < 5; ++i)
            QVERIFY(WindowDriver::type(m_query, u"Combo%1"_s.arg(i + 1), filters.value(i)));
        QVERIFY(WindowDriver::click(m_query, u"CmdFIND"_s));
        const Recordset *rows = m_query->rows();
        QStringList shown;
        for (int row = 0; row < rows->recordCount(); ++row)
            shown << Sql::text(rows->valueAt(row, rows->columnIndex(u"cpbh"_s))) + u'/'
                    + Sql::text(rows->valueAt(row, rows->columnIndex(u"cpgg"_s)));
        QCOMPARE(shown, listed);
        QCOMPARE(m_prompter->messages().size(), 0);

        // 清空 empties the filters and keeps the list; the print shows what is listed.
        QVERIFY(WindowDriver::click(m_query, u"Command1"_s));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(WindowDriver::text(m_query, u"Combo%1"_s.arg(i + 1)), QString());
        QCOMPARE(rows->recordCount(), listed.size());
        const ReportDocument document = printed(m_query, u"Cmdprint"_s);
        QStringList printedCodes;
        for (const QString &row : listed)
            printedCodes << row.section(u'/', 0, 0);
        QCOMPARE(itemTexts(document, u"cpbh"_s), printedCodes);
    }

    // A list longer than a page is read page by page, a commodity without price lines included (its
    // row has a key of its own too), and stays the list it was while a colleague adds one.
    void queryPagesALongList()
    {
        open();
        for (const QString &code : { u"C1"_s, u"C2"_s, u"C3"_s, u"C4"_s, u"C5"_s, u"C6"_s })
            commodity(code, u"GLASS PHOTO FRAME WITH A LONG NAME "_s + code);
        line(u"C1"_s, u"S1"_s, 1, 2);
        line(u"C1"_s, u"S2"_s, 3, 4);
        line(u"C2"_s, u"T1"_s, 5, 6);
        line(u"C5"_s, u"U1"_s, 7, 8);
        m_query = qobject_cast<YY_spZl_CXTjB *>(WindowRegistry::instance().show(u"YY_spZl_CXTjB"_s));
        QVERIFY(m_query);
        Recordset *rows = m_query->rows();
        rows->setPageSize(3);
        QVERIFY(WindowDriver::click(m_query, u"CmdFIND"_s));
        QVERIFY(rows->isPaged());
        QCOMPARE(rows->recordCount(), 7);
        // A colleague adds a commodity that sorts first, once the list was read.
        commodity(u"C0"_s, u"NEW"_s);
        const auto listed = [rows] {
            QStringList shown;
            for (bool more = rows->moveFirst(); more && !rows->isEof(); more = rows->moveNext())
                shown << Sql::text(rows->value(u"cpbh"_s)) + u'/' + Sql::text(rows->value(u"cpgg"_s));
            return shown;
        };
        const QStringList expected { u"C1/S1"_s, u"C1/S2"_s, u"C2/T1"_s, u"C3/"_s, u"C4/"_s, u"C5/U1"_s, u"C6/"_s };
        QCOMPARE(listed(), expected);
        QVERIFY(rows->find(u"cpbh"_s, u"C4"_s));
        QCOMPARE(rows->position(), 4);
        QCOMPARE(Sql::text(rows->value(u"cpmc"_s)), u"GLASS PHOTO FRAME WITH A LONG NAME C4"_s);
        QStringList codes;
        for (const QString &row : expected)
            codes << row.section(u'/', 0, 0);
        QCOMPARE(itemTexts(printed(m_query, u"Cmdprint"_s), u"cpbh"_s), codes);
        // The query run again takes the colleague's commodity.
        QVERIFY(WindowDriver::click(m_query, u"CmdFIND"_s));
        QCOMPARE(listed(), QStringList { u"C0/"_s } + expected);
        QCOMPARE(m_prompter->messages().size(), 0);
    }
};

QTEST_MAIN(tst_Commodities)
#include "tst_commodities.moc"
