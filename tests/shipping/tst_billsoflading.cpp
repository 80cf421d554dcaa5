/*
 * Tests the bill-of-lading window cy_HYtD_DjB on a real database, once for each backend row.
 * open() stores three booking notes and one bill: note A (DC250100001) with the 24 copied header
 * columns, note B (DC250100002), and USED (DC250100003), which stored bill TD250100001 already
 * names. show() then opens the window. Tests drive Cmdadd, Cmdedit, CmdOK, Cmdcancel, Cmddelete
 * and the note combo through WindowDriver and HeaderLinesTestSupport, and check both the window's
 * header and line recordsets and the database through count(). refuse() and allow() make a save or
 * delete fail, and two tests run a second window on another connection. New numbers are TD, then
 * yyMM, then a serial padded to five digits.
 */
#include "frame/mainwindow.h"
#include "frame/tooltable.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/grid/linegrid.h"
#include "platform/ui/windowregistry.h"
#include "shipping/cy_hytd_djb.h"
#include "shipping/shippingwindows.h"
#include "tests/forms/headerlinestestsupport.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/windowdriver.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString thisMonth(qint64 serial)
{
    // Serial 42 gives TD<yyMM>00042. Width 5 is only a minimum, so serial 100000 keeps all six
    // digits.
    return u"TD"_s + QDate::currentDate().toString(u"yyMM"_s) + u"%1"_s.arg(serial, 5, 10, QLatin1Char('0'));
}

// Typed null values, bound so a column receives NULL: s_null for text columns, s_nullNumber for
// numeric ones.
const QVariant s_null = QVariant(QMetaType(QMetaType::QString));
const QVariant s_nullNumber = QVariant(QMetaType(QMetaType::Double));

// The 24 header columns a pick copies and what note A holds in them: blanks around every value
// (kept in the first 13, trimmed in the last 11) and NULLs (kept NULL).
struct Copied
{
    QString column;
    QVariant stored; // in the note
    QVariant copied; // in the bill
};

QList<Copied> noteA()
{
    // The order here is also the order in which open() appends these columns to note A's insert.
    return {
        { u"mdgk"_s, u" HAMBURG "_s, u" HAMBURG "_s },
        { u"ship_name"_s, u"MV SEA V.1 "_s, u"MV SEA V.1 "_s },
        { u"hyd"_s, s_null, s_null },
        { u"zhgk"_s, u" SHANGHAI"_s, u" SHANGHAI"_s },
        { u"zyqx"_s, u"BEFORE MAY"_s, u"BEFORE MAY"_s },
        { u"shr"_s, u" O'NEIL LTD "_s, u" O'NEIL LTD "_s },
        { u"tzr"_s, u"SAME AS\nCONSIGNEE"_s, u"SAME AS\nCONSIGNEE"_s },
        { u"tygs"_s, u"东方公司 "_s, u"东方公司 "_s },
        { u"ycys"_s, s_null, s_null },
        { u"xhgk"_s, u"ROTTERDAM"_s, u"ROTTERDAM"_s },
        { u"shr_dz"_s, u" 1 HIGH ST"_s, u" 1 HIGH ST"_s },
        { u"shr_phone"_s, u"555-1 "_s, u"555-1 "_s },
        { u"shr_fax"_s, s_null, s_null },
        { u"tygs_emc"_s, u" EAST CO "_s, u"EAST CO"_s },
        { u"tygs_edz"_s, u" 1 EAST RD"_s, u"1 EAST RD"_s },
        { u"tygs_dz"_s, u"上海 "_s, u"上海"_s },
        { u"tygs_phone"_s, u" 021-1 "_s, u"021-1"_s },
        { u"tygs_fax"_s, s_null, s_null },
        { u"cygs_emc"_s, u" COSCO "_s, u"COSCO"_s },
        { u"cygs_dz"_s, u" 大连路 "_s, u"大连路"_s },
        { u"cygs_phone"_s, u"1 "_s, u"1"_s },
        { u"cygs_fax"_s, u" 2"_s, u"2"_s },
        { u"cygs_lxr"_s, u" 王 "_s, u"王"_s },
        { u"cygs"_s, u" 中远 "_s, u"中远"_s },
    };
}

} // namespace

// The bill-of-lading window as the main window opens it, on a real database: numbering, the pick
// of a booking note, OK, Cancel and Delete of header and lines together, the keys.
class tst_BillsOfLading : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    QPointer<RecordForm> m_window;

    cy_HYtD_DjB *window() const { return qobject_cast<cy_HYtD_DjB *>(m_window.data()); }
    // The window's line recordset; lineValue and lineColumn read it in its current row order.
    Recordset *lineSet() const { return window()->lineRecordset(); }
    // An enabled CmdOK means the window is editing, so after OK this tells a refused save (still
    // editing) from a stored one.
    bool editing() const { return WindowDriver::isEnabled(m_window, u"CmdOK"_s); }

    // Note A (shown DCN-A, key DC250100001): three lines stored out of order, a quote in a mark,
    // NULL texts and numbers. Note B (DCN-B): two lines. Note U (USED): named by the stored bill
    // TD250100001 (shown TD-OLD) with two lines.
    void open()
    {
        SettingsTestSupport::openDatabase(m_db);
        // Skip all inserts when opening the database already failed the test.
        if (QTest::currentTestFailed())
            return;
        // dcdh is the note's internal key and cw_dcdh its shown number. htbh and cygs_logo are
        // header columns outside the 24 copied ones.
        QStringList columns { u"dcdh"_s, u"cw_dcdh"_s, u"djrq"_s, u"htbh"_s, u"cygs_logo"_s };
        QVariantList values { u"DC250100001"_s, u"DCN-A"_s, QDate(2025, 1, 5).startOfDay(), u"H-NOT"_s,
            u"/logo.png"_s };
        for (const Copied &c : noteA()) {
            columns << c.column;
            values << c.stored;
        }
        insertRow(u"cy_dcd_djb_h"_s, columns, values);
        const QString line = u"insert into cy_dcd_djb_b (dcdh, xh, fpbh, htbh, madol, gfh, xjh, cpmc, cpgg, jianshu, "
                             "b_zdw, zmz, hjtj) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
        QVERIFY(m_db->exec(line, { u"DC250100001"_s, 3, u"FP1"_s, u"H1"_s, u"M3"_s, u"NOTE-GFH"_s, u"X3"_s, u"GOODS3"_s,
                                     u"G3"_s, 3, u"CTNS"_s, 30.5, 3.25 }));
        QVERIFY(m_db->exec(line, { u"DC250100001"_s, 1, u"FP1"_s, u"H1"_s, u"NO'1 MARKS"_s, s_null, s_null,
                                     u"GOODS1"_s, s_null, 1, s_null, s_nullNumber, 1.5 }));
        QVERIFY(m_db->exec(line, { u"DC250100001"_s, 2, u"FP2"_s, s_null, u"M2"_s, s_null, u"X2"_s, u"GOODS2"_s,
                                     u"G2"_s, s_nullNumber, u"BAGS"_s, 20, s_nullNumber }));
        // Note B: a minimal header and two lines, each with zmz 5.
        insertRow(u"cy_dcd_djb_h"_s, { u"dcdh"_s, u"cw_dcdh"_s, u"shr"_s, u"cygs"_s },
            { u"DC250100002"_s, u"DCN-B"_s, u"B-CONSIGNEE"_s, u"B-CARRIER"_s });
        for (int i = 1; i <= 2; ++i)
            QVERIFY(m_db->exec(u"insert into cy_dcd_djb_b (dcdh, xh, fpbh, cpmc, zmz) values (?, ?, ?, ?, ?)"_s,
                { u"DC250100002"_s, i, u"FPB"_s, u"B-GOODS%1"_s.arg(i), 5 }));
        insertRow(u"cy_dcd_djb_h"_s, { u"dcdh"_s, u"cw_dcdh"_s }, { u"DC250100003"_s, u"USED"_s });
        // The stored bill's header dcdh holds the note's shown number USED, while its lines carry
        // the internal key DC250100003.
        insertBill(u"TD250100001"_s, u"TD-OLD"_s, QDate(2025, 1, 6), u"USED"_s, 2);
    }

    void insertRow(const QString &table, const QStringList &columns, const QVariantList &values)
    {
        // One placeholder per column; values must match the columns in count and order.
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << u"?"_s;
        QVERIFY(m_db->exec(u"insert into "_s + table + u" ("_s + columns.join(u", "_s) + u") values ("_s
                + marks.join(u", "_s) + u")"_s,
            values));
    }

    void insertBill(const QString &key, const QString &shown, const QDate &date, const QString &note, int lines)
    {
        // The header's dcdh takes the given note text and shr is always STORED.
        QVERIFY(m_db->exec(u"insert into cy_hytd_djb_h (tdhm, cw_tdhm, djrq, dcdh, shr) values (?, ?, ?, ?, ?)"_s,
            { key, shown, date.startOfDay(), note, u"STORED"_s }));
        // Line rows always use DC250100003 as their note key, whatever note is named; lines = 0
        // stores the header alone.
        for (int i = 1; i <= lines; ++i)
            QVERIFY(m_db->exec(u"insert into cy_hytd_djb_b (tdhm, xh, dcdh, cpmc) values (?, ?, ?, ?)"_s,
                { key, i, u"DC250100003"_s, u"OLD%1"_s.arg(i) }));
    }

    void show() { SettingsTestSupport::openWindow(m_window, u"cy_HYtD_DjB"_s); }

    // The database refuses every insert or delete of the table with "<event> refused", until allow().
    void refuse(const QString &event, const QString &table)
    {
        // Named refuse_<event>, so allow() can drop the trigger by the same name.
        const QString name = u"refuse_"_s + event;
        if (m_db->backend() == TestDatabase::Backend::Postgres) {
            // PostgreSQL raises from a plpgsql trigger function. The other branch uses the SQLite
            // raise(abort) form, so the error text is "<event> refused" on both backends.
            QVERIFY(m_db->exec(u"create function "_s + name + u"() returns trigger language plpgsql as "
                                                               "$$ begin raise exception '"_s
                + event + u" refused'; end $$"_s));
            QVERIFY(m_db->exec(u"create trigger "_s + name + u" before "_s + event + u" on "_s + table
                + u" for each row execute function "_s + name + u"()"_s));
        } else {
            QVERIFY(m_db->exec(u"create trigger "_s + name + u" before "_s + event + u" on "_s + table
                + u" begin select raise(abort, '"_s + event + u" refused'); end"_s));
        }
    }

    void allow(const QString &event, const QString &table)
    {
        const bool postgres = m_db->backend() == TestDatabase::Backend::Postgres;
        // PostgreSQL's drop trigger also needs the table name.
        QVERIFY(m_db->exec(u"drop trigger refuse_"_s + event + (postgres ? u" on "_s + table : QString())));
    }

    int count(const QString &statement, const QVariantList &values = {}) const
    {
        return Sql::scalar(m_db->database(), statement, values).toInt();
    }

    bool pick(const QString &note)
    {
        // The list is read again first, so notes inserted, or taken by a bill since the last read,
        // are reflected before picking.
        window()->refreshNoteList();
        return HeaderLinesTestSupport::pickCombo(window(), cy_HYtD_DjB::NoteCombo, note);
    }

    QVariant lineValue(int row, const QString &column) const
    {
        // Looks up the column by name, so tests do not depend on column positions.
        return lineSet()->valueAt(row, lineSet()->columnIndex(column));
    }

    QStringList lineColumn(const QString &column) const
    {
        QStringList values;
        // Values come in the recordset's row order, which the tests compare as line order.
        for (int row = 0; row < lineSet()->recordCount(); ++row)
            values << Sql::text(lineValue(row, column));
        return values;
    }

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void initTestCase()
    {
        SettingsTestSupport::initTestCase(SettingsTestSupport::Windows::Unregistered);
        registerShippingWindows();
    }
    void init() { SettingsTestSupport::init(m_prompter); }
    void cleanup() { SettingsTestSupport::cleanup(m_window, m_prompter, m_db); }

    void toolOpensTheWindow()
    {
        open();
        // Permission 13 maps to toolbar button Tool8.
        QCOMPARE(toolForPermission(13), u"Tool8"_s);
        main_FRM mainWindow;
        mainWindow.dispatch(u"Tool8"_s);
        // dispatch opens the window through the registry, so the test takes that same instance.
        m_window = qobject_cast<RecordForm *>(WindowRegistry::instance().existing(u"cy_HYtD_DjB"_s));
        QVERIFY(m_window);
        QCOMPARE(m_window->windowTitle(), u"海运提单_登记表"_s);
        // Twelve text boxes, Text(0) to Text(11), of which Text(0) is hidden.
        for (int i = 0; i <= 11; ++i)
            QVERIFY(WindowDriver::find(m_window, u"Text(%1)"_s.arg(i)));
        QVERIFY(WindowDriver::find(m_window, u"Text(0)"_s)->isHidden());
        for (const QString &name : { u"Combo1(0)"_s, u"Combo2"_s, u"TDBGrid1"_s, u"TDBGrid3"_s, u"Cmdprint"_s })
            QVERIFY(WindowDriver::find(m_window, name));
        // The window stands on the newest bill; the note box is locked while browsing.
        QCOMPARE(WindowDriver::text(m_window, u"Text(11)"_s), u"TD-OLD"_s);
        QVERIFY(!WindowDriver::isEnabled(m_window, u"Combo1(0)"_s));
        // The print choice list holds 19 entries.
        QCOMPARE(WindowDriver::get<QComboBox>(m_window, u"Combo2"_s)->count(), 19);
        // TD-OLD's two stored lines, OLD1 and OLD2.
        QCOMPARE(lineSet()->recordCount(), 2);
    }

    void numbering_data()
    {
        // Each entry is key|days before today; the days set the bill's date.
        QTest::addColumn<QStringList>("keys"); // key|days before today
        QTest::addColumn<QString>("expected");
        QTest::newRow("first of the month") << QStringList() << thisMonth(1);
        QTest::newRow("after 00009") << QStringList { thisMonth(9) + u"|0"_s } << thisMonth(10);
        // The serial comes from keys with this month's prefix, not from dates: a key dated 400
        // days back still counts (4 → 5), and another month's key dated today is ignored (→ 1).
        QTest::newRow("dated into another month, counted by its key")
            << QStringList { thisMonth(4) + u"|400"_s } << thisMonth(5);
        QTest::newRow("another month's key dated this month") << QStringList { u"TD000100007|0"_s } << thisMonth(1);
        QTest::newRow("99999 -> 100000") << QStringList { thisMonth(99999) + u"|0"_s } << thisMonth(100000);
    }

    void numbering()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, expected);
        open();
        for (const QString &k : std::as_const(keys)) {
            const QStringList p = k.split(u'|');
            // Bills with no note and no lines.
            insertBill(p.at(0), u"SHOWN"_s, QDate::currentDate().addDays(-p.at(1).toInt()), QString(u""_s), 0);
        }
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QCOMPARE(window()->number(), expected);
        QCOMPARE(WindowDriver::text(m_window, u"Text(11)"_s), expected);
        // A new bill's date box shows today as yyyy.MM.dd.
        QCOMPARE(WindowDriver::text(m_window, u"Text(1)"_s), QDate::currentDate().toString(u"yyyy.MM.dd"_s));
        QCOMPARE(lineSet()->recordCount(), 0);
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        // With no note picked, the stored dcdh is empty text rather than NULL, and both the key
        // and the shown number take the proposed number.
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_h where tdhm = ? and cw_tdhm = ? and dcdh = ''"_s,
                     { expected, expected }),
            1);
    }

    // Note A picked into a new bill: the header with its trims and NULLs, the lines in line order.
    void pickCopiesTheNote()
    {
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        // The note box is unlocked while editing.
        QVERIFY(WindowDriver::isEnabled(m_window, u"Combo1(0)"_s));
        // USED is missing because stored bill TD250100001 names it.
        QCOMPARE(window()->noteList(), (QStringList { u"DCN-A"_s, u"DCN-B"_s }));
        QVERIFY(pick(u"DCN-A"_s));
        QCOMPARE(m_prompter->messages().size(), 0);
        Recordset *header = window()->recordset();
        for (const Copied &c : noteA()) {
            const QVariant value = header->value(c.column);
            // NULL-ness is compared apart from the text, so a NULL copied as empty text fails.
            QVERIFY2(value.isNull() == c.copied.isNull(), qPrintable(c.column));
            QCOMPARE(Sql::text(value), Sql::text(c.copied));
        }
        // The header keeps the note's shown number, while the lines below take its internal key.
        QCOMPARE(Sql::text(header->value(u"dcdh"_s)), u"DCN-A"_s);
        QCOMPARE(WindowDriver::text(m_window, u"Text(2)"_s), u"东方公司 "_s);
        // shdd is not among the copied columns and stays NULL.
        QVERIFY(header->value(u"shdd"_s).isNull());
        // The lines in line order: the bill's key, the note's internal key, gfh empty, '' and 0 for NULL.
        QCOMPARE(lineSet()->recordCount(), 3);
        QCOMPARE(lineColumn(u"xh"_s), (QStringList { u"1"_s, u"2"_s, u"3"_s }));
        // The lines already carry the unsaved bill's proposed number.
        QCOMPARE(lineColumn(u"tdhm"_s), QStringList(3, thisMonth(1)));
        QCOMPARE(lineColumn(u"dcdh"_s), QStringList(3, u"DC250100001"_s));
        QCOMPARE(lineColumn(u"madol"_s), (QStringList { u"NO'1 MARKS"_s, u"M2"_s, u"M3"_s }));
        QCOMPARE(lineColumn(u"gfh"_s), QStringList(3, QString()));
        // A NULL htbh becomes empty text.
        QCOMPARE(lineColumn(u"htbh"_s), (QStringList { u"H1"_s, u""_s, u"H1"_s }));
        // NULL cpgg becomes non-NULL, and NULL zmz becomes the double 0.
        QVERIFY(!lineValue(0, u"cpgg"_s).isNull());
        QCOMPARE(lineValue(0, u"zmz"_s).typeId(), QMetaType::Double);
        QCOMPARE(lineValue(0, u"zmz"_s).toDouble(), 0.0);
        QCOMPARE(lineValue(1, u"jianshu"_s).toDouble(), 0.0);
        QCOMPARE(lineValue(2, u"zmz"_s).toDouble(), 30.5);
        QCOMPARE(lineValue(2, u"hjtj"_s).toDouble(), 3.25);
        // Nothing is stored before OK.
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_b where tdhm = ?"_s, { thisMonth(1) }), 0);
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        // The saved header keeps mdgk's blanks, trims tygs_emc and leaves hyd NULL.
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_h where tdhm = ? and dcdh = 'DCN-A' and tygs_emc = 'EAST CO' "
                       "and mdgk = ' HAMBURG ' and hyd is null"_s,
                     { thisMonth(1) }),
            1);
        // The mark with a quote is bound as a parameter; NULL cpgg and xjh were stored as '' and
        // NULL zmz as 0.
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_b where tdhm = ? and dcdh = 'DC250100001' and cpgg = '' "
                       "and xjh = '' and zmz = 0 and madol = ?"_s,
                     { thisMonth(1), u"NO'1 MARKS"_s }),
            1);
        // Saving also writes one cy_hytd_rpt row per line, three here, each carrying the header's
        // shr.
        QCOMPARE(count(u"select count(*) from cy_hytd_rpt where tdhm = ? and dcdh = 'DCN-A' and shr = ?"_s,
                     { thisMonth(1), u" O'NEIL LTD "_s }),
            3);
        // The note is used now: the next edit's list leaves it out.
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        // Note A is now named by the saved bill and leaves the list.
        QCOMPARE(window()->noteList(), QStringList { u"DCN-B"_s });
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
    }

    // The same note twice copies its header only; another note replaces the lines the first
    // brought; a hand-typed line stays.
    void picksNeverDoubleLines()
    {
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QVERIFY(pick(u"DCN-A"_s));
        // Typing into row -1 adds a line, here after note A's three.
        QVERIFY(HeaderLinesTestSupport::typeCell(window(), -1, cy_HYtD_DjB::Gfh, u"HAND"_s));
        QCOMPARE(lineSet()->recordCount(), 4);
        // The typed line takes the bill's number as its tdhm.
        QCOMPARE(lineValue(3, u"tdhm"_s).toString(), thisMonth(1));
        // A typed line is numbered after the lines before it.
        QCOMPARE(lineColumn(u"xh"_s), (QStringList { u"1"_s, u"2"_s, u"3"_s, u"4"_s }));
        // Picking the same note again copies the header over typed text but adds no lines.
        WindowDriver::type(m_window, u"Text(3)"_s, u"TYPED OVER"_s);
        QVERIFY(pick(u"DCN-A"_s));
        QCOMPARE(lineSet()->recordCount(), 4);
        QCOMPARE(WindowDriver::text(m_window, u"Text(3)"_s), u" O'NEIL LTD "_s);
        QVERIFY(pick(u"DCN-B"_s));
        // Note A's three lines are replaced by B's two, and the typed line comes first with an
        // empty cpmc.
        QCOMPARE(lineColumn(u"cpmc"_s), (QStringList { u""_s, u"B-GOODS1"_s, u"B-GOODS2"_s }));
        QCOMPARE(lineColumn(u"gfh"_s).first(), u"HAND"_s);
        QCOMPARE(Sql::text(window()->recordset()->value(u"shr"_s)), u"B-CONSIGNEE"_s);
        // B's header replaces A's entirely: a column B leaves NULL, such as tygs_emc, becomes
        // NULL.
        QVERIFY(window()->recordset()->value(u"tygs_emc"_s).isNull());
        QVERIFY(pick(u"DCN-A"_s));
        QCOMPARE(lineSet()->recordCount(), 4);
        // Back to A: its three lines replace B's, and the total stays 4 with the typed line.
        QCOMPARE(lineColumn(u"dcdh"_s).count(u"DC250100001"_s), 3);
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_b where tdhm = ?"_s, { thisMonth(1) }), 4);
        // Note B's lines were dropped before the save, so none are stored.
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_b where dcdh = 'DC250100002'"_s), 0);
        // It prints after the note's lines.
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_b where tdhm = ? and gfh = 'HAND' and xh = 4"_s,
                     { thisMonth(1) }),
            1);

        // A stored bill that holds note A's lines: picking it again in an edit copies the header only.
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        // In an edit, the bill's own note A is missing from the list; typing it and picking anyway
        // copies the header only.
        QCOMPARE(window()->noteList(), QStringList { u"DCN-B"_s });
        window()->combo(cy_HYtD_DjB::NoteCombo)->setEditText(u"DCN-A"_s);
        QVERIFY(window()->pickNote());
        QCOMPARE(lineSet()->recordCount(), 4);
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_b where tdhm = ?"_s, { thisMonth(1) }), 4);
    }

    // A stored bill re-pointed at another note holds only that note's lines (and those typed by
    // hand); the note it named before is free again, and a new bill takes its lines once.
    void repointedBillHoldsOnlyTheNewNote()
    {
        open();
        show();
        QVERIFY(window()->recordset()->find(u"tdhm"_s, u"TD250100001"_s));
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        // The hand line is added before the pick; re-pointing keeps it.
        QVERIFY(HeaderLinesTestSupport::typeCell(window(), -1, cy_HYtD_DjB::Gfh, u"HAND"_s));
        QVERIFY(pick(u"DCN-B"_s));
        // USED's stored OLD1 and OLD2 lines are replaced by B's.
        QCOMPARE(lineColumn(u"cpmc"_s), (QStringList { u""_s, u"B-GOODS1"_s, u"B-GOODS2"_s }));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_b where tdhm = 'TD250100001'"_s), 3);
        // The stored lines of the previous note are deleted at OK, not just hidden in the window.
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_b where dcdh = 'DC250100003'"_s), 0);
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_b where tdhm = 'TD250100001' and dcdh = 'DC250100002'"_s),
            2);
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_h where tdhm = 'TD250100001' and dcdh = 'DCN-B'"_s), 1);

        // Note USED is offered again; a new bill made from it has its lines, once.
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        // USED is offered again now that its bill names DCN-B; DCN-B drops out.
        QCOMPARE(window()->noteList(), (QStringList { u"DCN-A"_s, u"USED"_s }));
        QVERIFY(pick(u"DCN-A"_s));
        QCOMPARE(lineSet()->recordCount(), 3);
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        // Note A's lines are stored once, and B's stay with the re-pointed bill.
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_b where dcdh = 'DC250100001'"_s), 3);
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_b where dcdh = 'DC250100002'"_s), 2);
    }

    // Two operators make a bill from one note at once: the first OK saves, the second is refused in
    // its own transaction with a message and writes nothing; the database refuses a second bill
    // naming the note whoever writes it.
    void oneBillPerNote()
    {
        open();
        show();
        Database other = m_db->openAnother();
        QVERIFY(other.isOpen());
        // A second window on another connection, driven through its methods rather than buttons.
        auto *second = new cy_HYtD_DjB;
        second->recordset()->setDatabase(other);
        second->load();
        second->addRecord();
        QVERIFY(HeaderLinesTestSupport::pickCombo(second, cy_HYtD_DjB::NoteCombo, u"DCN-A"_s));
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        // Both windows picked DCN-A before either saved.
        QVERIFY(pick(u"DCN-A"_s)); // both see the note free
        QVERIFY(second->saveRecord());
        m_prompter->clear();
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        // The refused OK keeps this window editing with its pick.
        QVERIFY(editing());
        QCOMPARE(m_prompter->lastMessage(), u"订舱单 DCN-A 已出提单，不能重复使用！"_s);
        QCOMPARE(m_prompter->last()->style, 16);
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_h where dcdh = 'DCN-A'"_s), 1);
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_b where dcdh = 'DC250100001'"_s), 3);
        // TD-OLD plus the second window's bill; this window wrote nothing, lines included.
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_h"_s), 2);
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
        delete second;
        other.close();

        // The database itself rejects a second header naming DCN-A.
        QVERIFY(!m_db->exec(u"insert into cy_hytd_djb_h (tdhm, dcdh) values ('TD-DIRECT', 'DCN-A')"_s));
        // Bills without a note are many.
        QVERIFY(m_db->exec(u"insert into cy_hytd_djb_h (tdhm, dcdh) values ('TD-E1', ''), ('TD-E2', '')"_s));
    }

    // Cancel drops the pick, line edits and deletions, on a new bill and on a stored one.
    void cancelDiscardsEverything()
    {
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QVERIFY(pick(u"DCN-A"_s));
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
        QVERIFY(!editing());
        // Cancel of a new bill leaves the stored counts as they were and returns to TD-OLD.
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_h"_s), 1);
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_b"_s), 2);
        QCOMPARE(WindowDriver::text(m_window, u"Text(11)"_s), u"TD-OLD"_s);

        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        // Re-pointing a stored bill to B shows B's two lines in place of OLD1 and OLD2.
        QVERIFY(pick(u"DCN-B"_s)); // note B's lines in place of the stored note's
        QCOMPARE(lineSet()->recordCount(), 2);
        QVERIFY(HeaderLinesTestSupport::typeCell(window(), 0, cy_HYtD_DjB::Cpmc, u"CHANGED"_s));
        lineSet()->moveFirst();
        // Delete in the grid while editing removes the current line from the window only.
        QVERIFY(WindowDriver::key(m_window, u"TDBGrid1"_s, Qt::Key_Delete));
        QCOMPARE(lineSet()->recordCount(), 1);
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
        // After Cancel the stored lines, header note and shr are unchanged, and the window shows
        // the stored two lines again.
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_b where tdhm = 'TD250100001'"_s), 2);
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_b where cpmc in ('OLD1', 'OLD2')"_s), 2);
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_h where dcdh = 'USED' and shr = 'STORED'"_s), 1);
        QCOMPARE(lineSet()->recordCount(), 2);
        // Browsing: the Delete key deletes nothing.
        lineSet()->moveFirst();
        QVERIFY(WindowDriver::key(m_window, u"TDBGrid1"_s, Qt::Key_Delete));
        QCOMPARE(lineSet()->recordCount(), 2);
    }

    // A note number typed rather than picked is looked up as if picked, also for a note written
    // after the list was read: the bill takes the note's data and lines, or OK refuses it with the
    // box's message and stores nothing. A note another bill names is refused when the box is left
    // and the box names no note again: OK then stores the bill without one.
    void typedNoteFillsOrIsRefused_data()
    {
        using L = HeaderLinesTestSupport::Leave;
        QTest::addColumn<QString>("typed");
        QTest::addColumn<L>("leave");
        QTest::addColumn<QString>("message"); // empty: saved
        QTest::addColumn<bool>("saved");
        // This note is inserted after the window opens, so the list read at open lacks it.
        const QString note = u"DCN-2026-LATE-0001"_s;
        const QString unknown = u"订舱单 DCN-NONE 不存在，请从列表中选择。"_s;
        QTest::newRow("exact, Enter") << note << L::Enter << QString() << true;
        // Typed notes match regardless of case and surrounding blanks, as the lower-case row and
        // the "used " row show.
        QTest::newRow("lower case, Tab") << note.toLower() << L::Tab << QString() << true;
        QTest::newRow("blanks, at OK") << u"  "_s + note + u" "_s << L::Stay << QString() << true;
        QTest::newRow("unknown, Enter") << u"DCN-NONE"_s << L::Enter << unknown << false;
        QTest::newRow("unknown, at OK") << u"DCN-NONE"_s << L::Stay << unknown << false;
        // A note in use is refused when the box is left; the box then names no note, so OK stores
        // the bill without one.
        QTest::newRow("used by a bill, Tab")
            << u"used "_s << L::Tab << u"订舱单 USED 已出提单，不能重复使用！"_s << true;
    }

    void typedNoteFillsOrIsRefused()
    {
        QFETCH(QString, typed);
        QFETCH(HeaderLinesTestSupport::Leave, leave);
        QFETCH(QString, message);
        QFETCH(bool, saved);
        open();
        show();
        // The window must be active so the Enter and Tab keys used to leave the box reach it.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        insertRow(u"cy_dcd_djb_h"_s, { u"dcdh"_s, u"cw_dcdh"_s, u"shr"_s, u"ship_name"_s },
            { u"DC260100009"_s, u"DCN-2026-LATE-0001"_s, u"NORDIC HOME FURNISHINGS IMPORT AB SWEDEN"_s,
                u"MSC BEATRICE V.026W"_s });
        QVERIFY(m_db->exec(u"insert into cy_dcd_djb_b (dcdh, xh, fpbh, cpmc, zmz) values (?, ?, ?, ?, ?)"_s,
            { u"DC260100009"_s, 1, u"PR-2026-00001"_s, u"WOODEN PICTURE FRAMES"_s, 1200 }));
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        // Taken before typing, so the checks find this bill's rows by its key.
        const QString number = window()->number();
        QVERIFY(HeaderLinesTestSupport::typeCombo(window(), cy_HYtD_DjB::NoteCombo, typed, leave));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        if (!message.isEmpty()) {
            QCOMPARE(m_prompter->messages().size(), 1);
            QCOMPARE(m_prompter->lastMessage(), message);
            QCOMPARE(m_prompter->last()->style, 16);
            // No refusal stores lines under this bill.
            QCOMPARE(count(u"select count(*) from cy_hytd_djb_b where tdhm = ?"_s, { number }), 0);
            if (saved) {
                QVERIFY(!editing());
                // Saved with an empty note and a NULL shr: nothing from the refused note was
                // copied.
                QCOMPARE(
                    count(
                        u"select count(*) from cy_hytd_djb_h where tdhm = ? and dcdh = '' and shr is null"_s,
                        { number }),
                    1);
                return;
            }
            QVERIFY(editing());
            // An unknown note keeps the bill unsaved, in editing.
            QCOMPARE(count(u"select count(*) from cy_hytd_djb_h where tdhm = ?"_s, { number }), 0);
            QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
            return;
        }
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        QCOMPARE(
            count(
                u"select count(*) from cy_hytd_djb_h where tdhm = ? and dcdh = 'DCN-2026-LATE-0001' "
                "and shr = 'NORDIC HOME FURNISHINGS IMPORT AB SWEDEN' and ship_name = 'MSC BEATRICE V.026W'"_s,
                { number }),
            1);
        // The late note's line is stored under its internal key.
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_b where tdhm = ? and dcdh = 'DC260100009' "
                       "and cpmc = 'WOODEN PICTURE FRAMES'"_s,
                     { number }),
            1);
    }

    // An empty pick and a note another bill took meanwhile keep the bill as typed; a typed note
    // number that names no note is refused at OK.
    void refusedPicks()
    {
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QVERIFY(WindowDriver::type(m_window, u"Text(4)"_s, u"MV TYPED"_s));
        QComboBox *box = window()->combo(cy_HYtD_DjB::NoteCombo);
        // A blank pick is refused with the no-new-notes message; the typed ship text stays.
        box->setEditText(u"  "_s);
        QVERIFY(!window()->pickNote());
        QCOMPARE(m_prompter->lastMessage(), u"此公司没有新订舱单，不能出提单！"_s);
        QCOMPARE(m_prompter->last()->style, 16);
        QVERIFY(editing());
        QCOMPARE(WindowDriver::text(m_window, u"Text(4)"_s), u"MV TYPED"_s);

        QVERIFY(pick(u"DCN-B"_s));
        // Another bill takes DCN-A after this window read its list.
        insertBill(u"TD250100002"_s, u"OTHER"_s, QDate(2025, 1, 7), u"DCN-A"_s, 0);
        m_prompter->clear();
        box->setEditText(u"DCN-A"_s);
        QVERIFY(!window()->pickNote());
        QCOMPARE(m_prompter->last()->style, 16);
        QVERIFY(m_prompter->lastMessage().contains(u"DCN-A"_s));
        // The refused pick restores DCN-B in the box, re-reads the list without DCN-A, and leaves
        // B's lines in place.
        QCOMPARE(box->currentText(), u"DCN-B"_s);
        QCOMPARE(window()->noteList(), QStringList { u"DCN-B"_s });
        QCOMPARE(lineColumn(u"dcdh"_s), QStringList(2, u"DC250100002"_s));

        // With every note used, opening the list says so and the list stays closed.
        insertBill(u"TD250100003"_s, u"OTHER3"_s, QDate(2025, 1, 7), u"DCN-B"_s, 0);
        m_prompter->clear();
        // With every note used, opening the popup shows the message instead of the list.
        box->showPopup();
        QCOMPARE(m_prompter->lastMessage(), u"此公司没有新订舱单，不能出提单！"_s);
        QVERIFY(!box->view()->isVisible());

        // An emptied note box stores the empty text.
        box->setEditText(QString());
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        // An emptied box stores dcdh as '', while the header B copied earlier (shr B-CONSIGNEE) is
        // kept.
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_h where dcdh = '' and shr = 'B-CONSIGNEE'"_s), 1);
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        // A typed number that names no note copies nothing and is refused at OK.
        box->setEditText(u"NO-SUCH"_s);
        // An unknown typed number copies nothing at once; OK then refuses it.
        QVERIFY(!window()->pickNote());
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY(editing());
        QCOMPARE(m_prompter->lastMessage(), u"订舱单 NO-SUCH 不存在，请从列表中选择。"_s);
        QCOMPARE(m_prompter->last()->style, 16);
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_h where dcdh = 'NO-SUCH'"_s), 0);
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
        // Cancel leaves the bill stored earlier unchanged.
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_h where dcdh = '' and shr = 'B-CONSIGNEE'"_s), 1);
    }

    // A save the database refuses keeps the bill in Editing as typed; the proposed number taken
    // meanwhile moves on, with the shown number, and says so.
    void refusedSaveAndRenumbering()
    {
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QVERIFY(pick(u"DCN-A"_s));
        // Line inserts fail, so the OK below fails after the header would be written.
        refuse(u"insert"_s, u"cy_hytd_djb_b"_s);
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY(editing());
        QVERIFY(m_prompter->lastMessage().contains(u"insert refused"_s));
        // No header was stored either: header and lines are saved together or not at all.
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_h where tdhm = ?"_s, { thisMonth(1) }), 0);
        QCOMPARE(lineSet()->recordCount(), 3);
        // The refused save keeps the lines and the picked note in the box.
        QCOMPARE(WindowDriver::text(m_window, u"Combo1(0)"_s), u"DCN-A"_s);
        allow(u"insert"_s, u"cy_hytd_djb_b"_s);
        // Another bill takes the proposed number while this one waits.
        insertBill(thisMonth(1), thisMonth(1), QDate::currentDate(), QString(u""_s), 0);
        m_prompter->clear();
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        QCOMPARE(m_prompter->last()->style, 64);
        // The retried OK moves to the next serial, stores it as both the key and the shown number,
        // and reports it in its message.
        QVERIFY(m_prompter->lastMessage().contains(thisMonth(2)));
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_h where tdhm = ? and cw_tdhm = ?"_s,
                     { thisMonth(2), thisMonth(2) }),
            1);
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_b where tdhm = ?"_s, { thisMonth(2) }), 3);
    }

    void deleteRemovesBillAndLines()
    {
        open();
        show();
        // The header delete fails, so the lines must survive as well.
        refuse(u"delete"_s, u"cy_hytd_djb_h"_s);
        m_prompter->answer(PromptAnswer::Yes);
        QVERIFY(WindowDriver::click(m_window, u"Cmddelete"_s));
        // The confirmation comes first; its text asks whether to delete the current record.
        QCOMPARE(m_prompter->messages().first().text, u"是否删除当前记录?"_s);
        QCOMPARE(m_prompter->messages().first().style, 68);
        QVERIFY(m_prompter->lastMessage().contains(u"delete refused"_s));
        // The refused delete leaves both lines too.
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_b"_s), 2);
        allow(u"delete"_s, u"cy_hytd_djb_h"_s);
        m_prompter->answer(PromptAnswer::No);
        QVERIFY(WindowDriver::click(m_window, u"Cmddelete"_s));
        // Answering No deletes nothing.
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_h"_s), 1);
        m_prompter->answer(PromptAnswer::Yes);
        QVERIFY(WindowDriver::click(m_window, u"Cmddelete"_s));
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_b"_s), 0);
        // Answering Yes removes the header and both of its lines.
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_h"_s), 0);
        QCOMPARE(lineSet()->recordCount(), 0);
        // The freed note is offered again; OK with no key box is refused.
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QVERIFY(window()->noteList().contains(u"USED"_s));
        // Empties field 0, the hidden key box Text(0); OK then refuses with a message and stays
        // editing.
        window()->setFieldText(0, QString());
        m_prompter->clear();
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QCOMPARE(m_prompter->lastMessage(), u"所有名称不能为空"_s);
        QCOMPARE(m_prompter->last()->style, 48);
        QVERIFY(editing());
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_h"_s), 0);
    }

    void keys_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");
        // Up from the date skips the hidden Text(0) and wraps to Text(11).
        QTest::newRow("Up in the date wraps past the hidden key") << u"Text(1)"_s << int(Qt::Key_Up) << u"Text(11)"_s;
        QTest::newRow("Down in the last box stays") << u"Text(11)"_s << int(Qt::Key_Down) << u"Text(11)"_s;
        QTest::newRow("Down in the date") << u"Text(1)"_s << int(Qt::Key_Down) << u"Text(2)"_s;
        // Enter in the last box wraps to the date box.
        QTest::newRow("Enter in the shown number") << u"Text(11)"_s << int(Qt::Key_Return) << u"Text(1)"_s;
        QTest::newRow("Enter in the note box") << u"Combo1(0)"_s << int(Qt::Key_Return) << u"Text(2)"_s;
    }

    void keys()
    {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        open();
        show();
        // Key handling is checked while editing.
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        QVERIFY(WindowDriver::key(m_window, from, Qt::Key(key)));
        QCOMPARE(WindowDriver::focusName(), to);
    }

    void dateCheck()
    {
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        auto *edit = WindowDriver::get<QLineEdit>(m_window, u"Text(1)"_s);
        edit->setFocus();
        // An unreadable date is refused when focus leaves the box.
        edit->setText(u"MAY"_s);
        WindowDriver::find(m_window, u"Text(2)"_s)->setFocus();
        QCOMPARE(m_prompter->lastMessage(), u"日期输入有误，请重新核对！"_s);
        QCOMPARE(m_prompter->last()->style, 16);
        // Focus returns to the date box later, so the check retries until it does.
        QTRY_COMPARE(WindowDriver::focusName(), u"Text(1)"_s);
        // An emptied date passes and is saved empty.
        m_prompter->clear();
        edit->setText(QString());
        WindowDriver::find(m_window, u"Text(2)"_s)->setFocus();
        QCOMPARE(m_prompter->messages().size(), 0);
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        // An emptied date passes the check and is stored as NULL.
        QCOMPARE(count(u"select count(*) from cy_hytd_djb_h where djrq is null"_s), 1);
    }

    // Two operators on two connections add bills at once: distinct numbers, each with its own lines;
    // a note used on one connection leaves the other's next list.
    void twoConnections()
    {
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        if (backend != TestDatabase::Backend::Postgres)
            QSKIP("two connections to one database: the PostgreSQL server");
        open();
        show();
        Database other = m_db->openAnother();
        QVERIFY(other.isOpen());
        {
            auto *second = new cy_HYtD_DjB;
            second->recordset()->setDatabase(other);
            second->load();
            QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
            second->addRecord();
            // Neither window has saved yet, so both propose the same number.
            QCOMPARE(second->number(), window()->number());
            QVERIFY(pick(u"DCN-A"_s));
            second->refreshNoteList();
            QVERIFY(HeaderLinesTestSupport::pickCombo(second, cy_HYtD_DjB::NoteCombo, u"DCN-B"_s));
            QVERIFY(second->saveRecord());
            // The second window saved first and took thisMonth(1), so this window's OK moves to
            // thisMonth(2).
            QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
            QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
            QCOMPARE(count(u"select count(*) from cy_hytd_djb_b where tdhm = ? and dcdh = 'DC250100002'"_s,
                         { thisMonth(1) }),
                2);
            // Each bill holds only its own note's lines.
            QCOMPARE(count(u"select count(*) from cy_hytd_djb_b where tdhm = ? and dcdh = 'DC250100001'"_s,
                         { thisMonth(2) }),
                3);
            second->addRecord();
            // Both notes are used now, so the second window's next list is empty.
            QCOMPARE(second->noteList(), QStringList());
            // Cancel the open edit before deleting the window.
            second->cancelEdit();
            delete second;
        }
        other.close();
    }
};

QTEST_MAIN(tst_BillsOfLading)
#include "tst_billsoflading.moc"
