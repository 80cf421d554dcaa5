/*
 * Qt Test case for the YY_SsPj_DJB register window, run once per database backend. open() writes
 * export invoice sheets (yy_mxb_h/b) and one register (yy_ssdj_h/b) by SQL. show() then opens the
 * window, which reads its invoice chooser at that time; a sheet written later is reached only by a
 * database lookup. pick() plays a user's choice in the chooser. t() names the numbered text boxes,
 * and lineSet()/lineValue() read the lines of the current register. After each step the tests
 * compare the window's state, the prompter's messages and styles, and what count() and scalar()
 * read straight from the tables.
 */
#include "docprint/invoiceprints.h"
#include "frame/amountwords.h"
#include "platform/db/decimalnumber.h"
#include "platform/db/recordset.h"
#include "platform/db/schemainstaller.h"
#include "platform/db/sql.h"
#include "platform/grid/linegrid.h"
#include "platform/grid/linegridmodel.h"
#include "platform/report/ui/reportsettings.h"
#include "platform/report/ui/reportwindow.h"
#include "schema/schemafiles.h"
#include "tests/forms/headerlinestestsupport.h"
#include "tests/platform/report/reportcasefixture.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/reportcapture.h"
#include "tests/support/windowdriver.h"
#include "verification/verificationwindows.h"
#include "verification/yy_sspj_djb.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Null QVariants of string and double type; bound as parameters, they store SQL NULL in text and
// number columns.
const QVariant s_null = QVariant(QMetaType(QMetaType::QString));
const QVariant s_nullNumber = QVariant(QMetaType(QMetaType::Double));

// Builds the object name of a numbered text box, for example t(36) gives "Text1(36)".
QString t(int i)
{
    return u"Text1("_s + QString::number(i) + u')';
}

// The text the capital-amount fields are expected to show for an amount.
QString capitals(double amount)
{
    return AmountInChineseCapitals(amount);
}

} // namespace

// The tax-refund register driven by objectName on a real database: the import of an export
// invoice, OK, Cancel and Delete of header and lines together, the grid arithmetic, the lists,
// the quick search, the keys and the print guard.
class tst_YY_SsPj_DJB : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // A QPointer, so it reads null once the window has been deleted.
    QPointer<RecordForm> m_window;

    YY_SsPj_DJB *window() const { return qobject_cast<YY_SsPj_DJB *>(m_window.data()); }
    Recordset *lineSet() const { return window()->lineRecordset(); }
    // OK is enabled only while a record is being added or edited, so this stands for the Editing
    // state.
    bool editing() const { return WindowDriver::isEnabled(m_window, u"CmdOK"_s); }

    int count(const QString &statement, const QVariantList &values = {}) const
    {
        return Sql::scalar(m_db->database(), statement, values).toInt();
    }
    QVariant scalar(const QString &statement, const QVariantList &values = {}) const
    {
        return Sql::scalar(m_db->database(), statement, values);
    }

    // Sheets: FP1 (rate 8) with a full line and a line of NULLs and a quote in a goods name; FP2
    // without a rate; FP3 without lines; FP4 registered already (register R4 with one line).
    void open()
    {
        // Sheets and register are written before show(), so the chooser lists FP1 to FP3 and the
        // register list holds FP4.
        SettingsTestSupport::openDatabase(m_db);
        // A failed open has already recorded the failure; returning keeps the inserts from running
        // on no database.
        if (QTest::currentTestFailed())
            return;
        const QString sheet = u"insert into yy_mxb_h (fpbh, htbh, djbh, gsmc, babm, gsdz, bank_name, bank_code, "
                              "gs_phone, swdjh, djrq, cg_csmc, cg_csdz, cg_cskhh, cg_csyhzh, cg_csswdjh, cg_csphone, "
                              "bizh, hl, hgbm, hxdh, cpmc, cpbm, b_zdw) values "
                              "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
        QVERIFY(m_db->exec(sheet,
            { u"FP1"_s, u"H1"_s, u"DJ1"_s, u"东方公司"_s, u"BA1"_s, u"上海路1号"_s, u"中国银行"_s, u"6222"_s,
                u"021-1"_s, u"SW1"_s, QDate(2026, 3, 4).startOfDay(), u"宁波工厂"_s, u"宁波路2号"_s, u"工商银行"_s,
                u"9555"_s, u"CS1"_s, u"0574-1"_s, u"USD"_s, 8.0, u"HG1"_s, u"HX0000001"_s, u"画框"_s,
                u"4414"_s, u"CTNS"_s }));
        // FP2 has a NULL rate, and FP3 and FP4 a rate of 7. Their form numbers are HX- plus the
        // invoice.
        for (const QString &invoice : { u"FP2"_s, u"FP3"_s, u"FP4"_s }) {
            QVERIFY(m_db->exec(u"insert into yy_mxb_h (fpbh, htbh, hl, hxdh) values (?, ?, ?, ?)"_s,
                { invoice, u"H"_s + invoice, invoice == u"FP2" ? s_nullNumber : QVariant(7.0),
                    u"HX-"_s + invoice }));
        }
        const QString line = u"insert into yy_mxb_b (fpbh, xh, htbh, cpmc, gg, dw, yanse, b_zdw, dj, sl, je, "
                             "zzs, zsl, jianshu) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
        QVERIFY(m_db->exec(line, { u"FP1"_s, 2, u"H1"_s, u"画框"_s, s_null, s_null, s_null, s_null, s_nullNumber,
                                     s_nullNumber, s_nullNumber, s_nullNumber, s_nullNumber, s_nullNumber }));
        QVERIFY(m_db->exec(line, { u"FP1"_s, 1, u"H1"_s, u"O'BRIEN FRAME"_s, u"30x40"_s, u"PCS"_s, u"RED"_s,
                                     u"CTNS"_s, 10.0, 100.0, 1000.0, 17.0, 13.0, 5.0 }));
        QVERIFY(m_db->exec(line, { u"FP2"_s, 1, u"H2"_s, u"镜子"_s, s_null, s_null, s_null, s_null, 10.0, 5.0,
                                     50.0, 17.0, 13.0, 1.0 }));
        QVERIFY(m_db->exec(line, { u"FP4"_s, 1, u"H4"_s, u"旧货"_s, s_null, s_null, s_null, s_null, 1.0, 1.0,
                                     1.0, 17.0, 13.0, 1.0 }));
        insertRegister(u"FP4"_s, u"R4"_s, u"HX-FP4"_s);
    }

    // The register line is sl 10, dj 2, je 20, zzs 17, zsl 13, with suie 3.4 (17% of 20), sjje 2.6
    // (13% of 20) and sjze 23.4 (20 + 3.4). gridArithmetic starts from this line. The header's
    // jshj_xx of 7 does not agree with its line.
    void insertRegister(const QString &invoice, const QString &vatNumber, const QString &form)
    {
        QVERIFY(m_db->exec(
            u"insert into yy_ssdj_h (djid, fpbh, zzsfph, hxdh, sj_zclx, jshj_xx) values (?, ?, ?, ?, ?, ?)"_s,
            { u"R-"_s + invoice, invoice, vatNumber, form, u"国有企业"_s, 7.0 }));
        QVERIFY(m_db->exec(u"insert into yy_ssdj_b (djid, fpbh, xh, cpmc, sl, dj, je, zzs, zsl, suie, sjje, sjze) "
                           "values (?, ?, 1, ?, 10, 2, 20, 17, 13, 3.4, 2.6, 23.4)"_s,
            { u"R-"_s + invoice, invoice, u"STORED"_s }));
    }

    void show() { SettingsTestSupport::openWindow(m_window, u"YY_SsPj_DJB"_s); }

    void pick(const QString &invoice)
    {
        // Selecting an index does not emit activated, so the signal is emitted by hand as a user's
        // choice would. An invoice not in the list fails the test.
        QComboBox *box = window()->combo(YY_SsPj_DJB::InvoiceCombo);
        const int at = box->findText(invoice);
        QVERIFY2(at >= 0, qPrintable(invoice));
        box->setCurrentIndex(at);
        Q_EMIT box->activated(at);
    }

    QStringList items(const QString &name) const
    {
        QStringList list;
        auto *box = WindowDriver::get<QComboBox>(m_window, name);
        // A missing box gives an empty list.
        for (int i = 0; box && i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    }

    QVariant lineValue(int row, const QString &column) const
    {
        return lineSet()->valueAt(row, lineSet()->columnIndex(column));
    }

    QStringList listed() const
    {
        QStringList numbers;
        // Invoice numbers of the registers in the recordset's current order.
        Recordset *rs = window()->recordset();
        for (int row = 0; row < rs->recordCount(); ++row)
            numbers << rs->valueAt(row, rs->columnIndex(u"fpbh"_s)).toString();
        return numbers;
    }

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void initTestCase()
    {
        SettingsTestSupport::initTestCase();
        registerVerificationWindows();
        ReportSettings::setLayoutFolders({ qEnvironmentVariable("CORVANE_SOURCE_DIR") + u"/layouts"_s });
    }
    void init() { SettingsTestSupport::init(m_prompter); }
    void cleanup() { SettingsTestSupport::cleanup(m_window, m_prompter, m_db); }

    // Add, pick, OK: the header copy, the lines in base currency, the totals and their capitals.
    void importAndOk()
    {
        // FP4 is the only register, so it shows first. The chooser lists only sheets not yet
        // registered.
        open();
        show();
        QCOMPARE(WindowDriver::text(m_window, u"Combo1(0)"_s), u"FP4"_s); // the newest register
        QCOMPARE(items(u"Combo1(0)"_s), (QStringList { u"FP1"_s, u"FP2"_s, u"FP3"_s }));
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        // Add puts the cursor in the VAT invoice number box.
        QCOMPARE(WindowDriver::focusName(), t(0));
        pick(u"FP1"_s);
        QCOMPARE(m_prompter->messages().size(), 0);
        const QList<QPair<QString, QString>> copies { { u"fpbh"_s, u"fpbh"_s }, { u"htbh"_s, u"htbh"_s },
            { u"djbh"_s, u"djbh"_s }, { u"gsmc"_s, u"gsmc"_s }, { u"gs_babm"_s, u"babm"_s },
            { u"gs_dz"_s, u"gsdz"_s }, { u"gs_khh"_s, u"bank_name"_s }, { u"gs_yhzh"_s, u"bank_code"_s },
            { u"gs_phone"_s, u"gs_phone"_s }, { u"gs_swdjh"_s, u"swdjh"_s }, { u"fprq"_s, u"djrq"_s },
            { u"csmc"_s, u"cg_csmc"_s }, { u"cs_dz"_s, u"cg_csdz"_s }, { u"cs_khh"_s, u"cg_cskhh"_s },
            { u"cs_yhzh"_s, u"cg_csyhzh"_s }, { u"cs_swdjh"_s, u"cg_csswdjh"_s },
            { u"cs_phone"_s, u"cg_csphone"_s }, { u"bizh"_s, u"bizh"_s }, { u"hl"_s, u"hl"_s },
            { u"bgdbh"_s, u"hgbm"_s }, { u"hxdh"_s, u"hxdh"_s }, { u"spmc"_s, u"cpmc"_s }, { u"hsbm"_s, u"cpbm"_s },
            { u"bzlx"_s, u"b_zdw"_s } };
        Recordset *header = window()->recordset();
        // Each pair is (register column, sheet column). Values match either as text or as
        // QVariant, so dates compare whatever type the backend returns.
        for (const auto &[to, from] : copies) {
            const QVariant sheet = scalar(u"select "_s + from + u" from yy_mxb_h where fpbh = 'FP1'"_s);
            QVERIFY2(Sql::text(header->value(to)) == Sql::text(sheet) || header->value(to) == sheet,
                qPrintable(to));
        }
        // The header total is the sheet's amount, 1000 + NULL as 0, in the sheet currency and not
        // multiplied by the rate.
        QCOMPARE(header->value(u"hx_zjje"_s).toDouble(), 1000.0);
        QCOMPARE(header->value(u"jianshu"_s).toDouble(), 5.0);
        QCOMPARE(WindowDriver::text(m_window, t(36)), u"FP1"_s); // the number shows on the second tab too
        // Lines in fpbh, xh order, in base currency; NULLs count 0 but the quantity stays NULL.
        QCOMPARE(lineSet()->recordCount(), 2);
        QCOMPARE(lineValue(0, u"cpmc"_s).toString(), u"O'BRIEN FRAME"_s);
        // With rate 8 the first line becomes dj 10 × 8 = 80 and je 1000 × 8 = 8000, suie 8000 ×
        // 17% = 1360, sjje 8000 × 13% = 1040, and sjze 8000 + 1360 = 9360.
        const QList<QPair<QString, double>> first { { u"dj"_s, 80 }, { u"je"_s, 8000 }, { u"suie"_s, 1360 },
            { u"sjje"_s, 1040 }, { u"sjze"_s, 9360 }, { u"sl"_s, 100 }, { u"zzs"_s, 17 }, { u"zsl"_s, 13 },
            { u"jianshu"_s, 5 } };
        for (const auto &[column, value] : first)
            QVERIFY2(lineValue(0, column).toDouble() == value, qPrintable(column));
        QCOMPARE(lineValue(0, u"gg"_s).toString(), u"30x40"_s);
        QCOMPARE(lineValue(0, u"b_zdw"_s).toString(), u"CTNS"_s);
        QCOMPARE(lineValue(1, u"xh"_s).toInt(), 2);
        QVERIFY(lineValue(1, u"sl"_s).isNull());
        QCOMPARE(lineValue(1, u"je"_s).toDouble(), 0.0);
        // Nothing is stored before OK; OK refuses an empty VAT invoice number and stays as it was.
        QCOMPARE(count(u"select count(*) from yy_ssdj_b where fpbh = 'FP1'"_s), 0);
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        // An empty VAT number is refused with style 48; the form stays in Editing with the lines
        // editable and both lines kept.
        QCOMPARE(m_prompter->lastMessage(), u"所有名称不能为空"_s);
        QCOMPARE(m_prompter->last()->style, 48);
        QVERIFY(editing());
        QVERIFY(window()->lines()->isUpdateAllowed());
        QCOMPARE(lineSet()->recordCount(), 2);
        QVERIFY(WindowDriver::type(m_window, t(0), u"VAT-1"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        QCOMPARE(count(u"select count(*) from yy_ssdj_b where fpbh = 'FP1'"_s), 2);
        // The NULL quantity is stored as NULL, not 0.
        QCOMPARE(count(u"select count(*) from yy_ssdj_b where fpbh = 'FP1' and sl is null"_s), 1);
        QCOMPARE(count(u"select count(*) from yy_ssdj_b where cpmc = ? and je = 8000 and sjze = 9360"_s,
                     { u"O'BRIEN FRAME"_s }),
            1);
        // The header totals are the sums of the lines: sjze gives 9360 and sjje 1040, each also
        // stored in capitals. The date is set to today.
        QCOMPARE(scalar(u"select jshj_xx from yy_ssdj_h where fpbh = 'FP1'"_s).toDouble(), 9360.0);
        QCOMPARE(scalar(u"select sj_sjjexx from yy_ssdj_h where fpbh = 'FP1'"_s).toDouble(), 1040.0);
        QCOMPARE(scalar(u"select jshj_dx from yy_ssdj_h where fpbh = 'FP1'"_s).toString(), capitals(9360));
        QCOMPARE(scalar(u"select sj_sjjedx from yy_ssdj_h where fpbh = 'FP1'"_s).toString(), capitals(1040));
        QCOMPARE(scalar(u"select djrq from yy_ssdj_h where fpbh = 'FP1'"_s).toDate(), QDate::currentDate());
        // The statistics view lists both new lines under FP1 and H1.
        QCOMPARE(count(u"select count(*) from yy_sstjb_rpt where fpbh = 'FP1' and htbh = 'H1'"_s), 2);
        QCOMPARE(WindowDriver::text(m_window, t(11)), u"9360"_s);
        QCOMPARE(WindowDriver::text(m_window, t(10)), capitals(9360));
        // The invoice left the chooser; the register stays current with its lines.
        QCOMPARE(items(u"Combo1(0)"_s), (QStringList { u"FP2"_s, u"FP3"_s }));
        QCOMPARE(WindowDriver::text(m_window, u"Combo1(0)"_s), u"FP1"_s);
        QCOMPARE(lineSet()->recordCount(), 2);
    }

    // A sheet without a rate gives zero figures; one without lines zero sums and no lines; a
    // sheet deleted meanwhile changes nothing.
    void importEdges()
    {
        // With a NULL rate every base-currency figure is 0, while the header total still takes the
        // sheet's 50.
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        pick(u"FP2"_s);
        QCOMPARE(lineSet()->recordCount(), 1);
        for (const QString &column : { u"dj"_s, u"je"_s, u"suie"_s, u"sjje"_s, u"sjze"_s })
            QVERIFY2(lineValue(0, column).toDouble() == 0.0, qPrintable(column));
        QCOMPARE(window()->recordset()->value(u"hx_zjje"_s).toDouble(), 50.0);
        // A sheet without lines gives no lines and zero totals, yet its header fields, such as
        // htbh, are copied.
        pick(u"FP3"_s);
        QCOMPARE(lineSet()->recordCount(), 0);
        QCOMPARE(window()->recordset()->value(u"hx_zjje"_s).toDouble(), 0.0);
        QCOMPARE(window()->recordset()->value(u"jianshu"_s).toDouble(), 0.0);
        QCOMPARE(window()->recordset()->value(u"htbh"_s).toString(), u"HFP3"_s);
        pick(u"FP2"_s);
        // A sheet deleted after the chooser was read is refused by a style-48 message naming it,
        // and FP2's data and line stay.
        QVERIFY(m_db->exec(u"delete from yy_mxb_h where fpbh = 'FP1'"_s));
        pick(u"FP1"_s);
        QCOMPARE(m_prompter->last()->style, 48);
        QVERIFY(m_prompter->lastMessage().contains(u"FP1"_s));
        QCOMPARE(window()->recordset()->value(u"fpbh"_s).toString(), u"FP2"_s);
        QCOMPARE(lineSet()->recordCount(), 1);
        QCOMPARE(lineValue(0, u"cpmc"_s).toString(), u"镜子"_s);
        // A read that fails takes nothing and is reported.
        QVERIFY(m_db->exec(u"drop view yy_mxb_rpt"_s));
        pick(u"FP3"_s);
        QCOMPARE(m_prompter->last()->style, 0);
        QCOMPARE(window()->recordset()->value(u"fpbh"_s).toString(), u"FP2"_s);
        QCOMPARE(window()->recordset()->value(u"htbh"_s).toString(), u"HFP2"_s);
        QCOMPARE(lineSet()->recordCount(), 1);
    }

    // Lines are held until OK: picking A then B leaves nothing under A; Cancel undoes everything.
    void heldUntilOk()
    {
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        pick(u"FP1"_s);
        // The second pick replaces the first pick's lines, so OK stores only FP2's one line and
        // nothing under FP1.
        pick(u"FP2"_s);
        QVERIFY(WindowDriver::type(m_window, t(0), u"VAT-2"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        QCOMPARE(count(u"select count(*) from yy_ssdj_b where fpbh = 'FP1'"_s), 0);
        QCOMPARE(count(u"select count(*) from yy_ssdj_b where fpbh = 'FP2'"_s), 1);

        // Add, pick, Cancel: nothing stored; the first register becomes current.
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        pick(u"FP1"_s);
        QVERIFY(WindowDriver::type(m_window, t(0), u"VAT-3"_s));
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
        QVERIFY(!editing());
        // Cancel stores nothing: only FP4's and FP2's registers exist. The first register, FP4,
        // becomes current again with its one line.
        QCOMPARE(count(u"select count(*) from yy_ssdj_h"_s), 2);
        QCOMPARE(count(u"select count(*) from yy_ssdj_b where fpbh = 'FP1'"_s), 0);
        QCOMPARE(WindowDriver::text(m_window, u"Combo1(0)"_s), u"FP4"_s);
        QCOMPARE(lineSet()->recordCount(), 1);

        // Edit, pick, a grid change, the Delete key, Cancel: as stored.
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        QVERIFY(window()->certificateLines()->isUpdateAllowed());
        // The grid change and the new pick stay unsaved. Cancel must restore FP4's stored line
        // with quantity 10, and leave two lines in all.
        QVERIFY(window()->lines()->commitText(0, YY_SsPj_DJB::VatSl, u"3"_s));
        pick(u"FP1"_s);
        QCOMPARE(lineSet()->recordCount(), 2);
        lineSet()->moveFirst();
        // The Delete key removes the current line of the grid.
        QVERIFY(WindowDriver::key(m_window, u"TDBGrid1"_s, Qt::Key_Delete));
        QCOMPARE(lineSet()->recordCount(), 1);
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
        QCOMPARE(count(u"select count(*) from yy_ssdj_b where fpbh = 'FP4' and cpmc = 'STORED' and sl = 10"_s), 1);
        QCOMPARE(count(u"select count(*) from yy_ssdj_b"_s), 2);
        QCOMPARE(count(u"select count(*) from yy_ssdj_h where fpbh = 'FP4'"_s), 1);

        // Edit and pick another invoice: the register and its lines move to the new number.
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        pick(u"FP1"_s);
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        // OK after a new pick moves the register, with its VAT number R4, and its lines to FP1.
        // FP4 then returns to the chooser.
        QCOMPARE(count(u"select count(*) from yy_ssdj_b where fpbh = 'FP4'"_s), 0);
        QCOMPARE(count(u"select count(*) from yy_ssdj_b where fpbh = 'FP1'"_s), 2);
        QCOMPARE(count(u"select count(*) from yy_ssdj_h where fpbh = 'FP1' and zzsfph = 'R4'"_s), 1);
        QCOMPARE(items(u"Combo1(0)"_s), (QStringList { u"FP3"_s, u"FP4"_s }));
    }

    // One line, one set of figures, whichever grid and figure changes.
    void gridArithmetic_data()
    {
        QTest::addColumn<bool>("vatGrid");
        QTest::addColumn<QString>("quantity"); // typed first, when not empty
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<double>>("expected"); // je, suie, sjje, sjze
        // The line starts as: sl 10, dj 2, zzs 17, zsl 13.
        QTest::newRow("VAT 100 at 12.5") << true << u"100"_s << u"dj"_s << u"12.5"_s
                                         << QList<double> { 1250, 212.5, 162.5, 1462.5 };
        // A price of 0 leaves the amount at 20.
        QTest::newRow("VAT price 0 keeps the amount")
            << true << QString() << u"dj"_s << u"0"_s << QList<double> { 20, 3.4, 2.6, 23.4 };
        // Group separators are accepted: "1,000" × 2 gives 2000, and with it 340, 260 and 2340.
        QTest::newRow("VAT quantity 1,000") << true << QString() << u"sl"_s << u"1,000"_s
                                            << QList<double> { 2000, 340, 260, 2340 };
        // With quantity 0 the amount stays 20, and the new rate gives 20 × 13% = 2.6.
        QTest::newRow("VAT rate on a line without quantity")
            << true << u"0"_s << u"zzs"_s << u"13"_s << QList<double> { 20, 2.6, 2.6, 22.6 };
        // Typed amounts and taxes are overwritten by the values derived from quantity, price and
        // rates.
        QTest::newRow("VAT typed amount gives way") << true << QString() << u"je"_s << u"5"_s
                                                    << QList<double> { 20, 3.4, 2.6, 23.4 };
        QTest::newRow("VAT typed tax gives way") << true << QString() << u"suie"_s << u"99"_s
                                                 << QList<double> { 20, 3.4, 2.6, 23.4 };
        QTest::newRow("VAT rate 0") << true << QString() << u"zzs"_s << u"0"_s << QList<double> { 20, 0, 2.6, 20 };
        // The certificate grid derives the same way: 3 × 2 gives 6, then 1.02 (17%), 0.78 (13%)
        // and 7.02.
        QTest::newRow("certificate quantity") << false << QString() << u"sl"_s << u"3"_s
                                              << QList<double> { 6, 1.02, 0.78, 7.02 };
        QTest::newRow("certificate levy rate") << false << QString() << u"zsl"_s << u"9"_s
                                               << QList<double> { 20, 3.4, 1.8, 23.4 };
        QTest::newRow("certificate legal rate") << false << QString() << u"zzs"_s << u"13"_s
                                                << QList<double> { 20, 2.6, 2.6, 22.6 };
        QTest::newRow("certificate tax paid gives way") << false << QString() << u"sjje"_s << u"7"_s
                                                        << QList<double> { 20, 3.4, 2.6, 23.4 };
        // The price stays 0.333, and the amount is 10 × 0.333 = 3.33. The derived figures are
        // rounded to cents: 3.33 × 17% = 0.5661 gives 0.57, 3.33 × 13% = 0.4329 gives 0.43, and
        // 3.33 + 0.57 gives 3.9.
        QTest::newRow("cents rounded, price keeps its digits") << true << QString() << u"dj"_s << u"0.333"_s
                                                               << QList<double> { 3.33, 0.57, 0.43, 3.9 };
    }

    void gridArithmetic()
    {
        QFETCH(bool, vatGrid);
        QFETCH(QString, quantity);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QList<double>, expected);
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        // The edit goes into one grid, and the other grid must show the same line.
        LineGrid *grid = vatGrid ? window()->lines() : window()->certificateLines();
        LineGrid *other = vatGrid ? window()->certificateLines() : window()->lines();
        // The quantity, when given, is committed first, so the figure under test is derived from
        // it.
        if (!quantity.isEmpty())
            QVERIFY(grid->commitText(0, grid->columnOf(u"sl"_s), quantity));
        const int column = grid->columnOf(field);
        QVERIFY(column >= 0);
        QVERIFY2(grid->commitText(0, column, typed), qPrintable(m_prompter->lastMessage()));
        const QStringList columns { u"je"_s, u"suie"_s, u"sjje"_s, u"sjze"_s };
        // The figures are compared as exact doubles, so they must come out rounded to cents.
        for (int i = 0; i < columns.size(); ++i)
            QVERIFY2(lineValue(0, columns.at(i)).toDouble() == expected.at(i), qPrintable(columns.at(i)));
        if (field == u"dj")
            QCOMPARE(lineValue(0, u"dj"_s).toDouble(), LeadingNumber(typed));
        // The other grid shows the same line.
        const int amount = other->columnOf(u"je"_s);
        QCOMPARE(other->lineModel()->data(other->lineModel()->index(0, amount), Qt::EditRole).toDouble(),
            expected.at(0));
        QCOMPARE(m_prompter->messages().size(), 0);
        // OK stores the figures and totals that agree with them.
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        // FP4's register has a single line, so its totals equal that line's sjze and sjje.
        QCOMPARE(scalar(u"select jshj_xx from yy_ssdj_h where fpbh = 'FP4'"_s).toDouble(), expected.at(3));
        QCOMPARE(scalar(u"select sj_sjjexx from yy_ssdj_h where fpbh = 'FP4'"_s).toDouble(), expected.at(2));
        QCOMPARE(scalar(u"select je from yy_ssdj_b where fpbh = 'FP4'"_s).toDouble(), expected.at(0));
    }

    // An invoice number typed into the chooser, not picked, is looked up as a pick is (without regard
    // to case and blanks) and imported; one no sheet has is refused with a message, never stored as
    // an empty number.
    void typedInvoiceTakenOrRefused()
    {
        open();
        show();
        // Clears the chooser's edit and types key by key, so the number is typed and never picked.
        const auto typeInvoice = [this](const QString &text) {
            QLineEdit *edit = window()->combo(YY_SsPj_DJB::InvoiceCombo)->lineEdit();
            edit->setFocus();
            edit->selectAll();
            edit->del();
            QTest::keyClicks(edit, text);
        };
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QVERIFY(WindowDriver::type(m_window, t(0), u"VAT-9"_s));
        typeInvoice(u"FP9"_s);
        // An unknown number refuses OK with a message; the typed text stays, the form stays in
        // Editing, and a second OK is refused the same way.
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY(editing());
        QCOMPARE(m_prompter->lastMessage(), u"销货发票 FP9 的制单明细已不存在，没有导入任何资料！"_s);
        QCOMPARE(WindowDriver::text(m_window, u"Combo1(0)"_s), u"FP9"_s);
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY(editing());
        QCOMPARE(count(u"select count(*) from yy_ssdj_h where zzsfph = 'VAT-9'"_s), 0);

        // A leading blank and lower case still find FP2, and the register stores the sheet's
        // number FP2, never the typed text or an empty number.
        typeInvoice(u" fp2"_s);
        QVERIFY(WindowDriver::type(m_window, t(0), u"VAT-2"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        QCOMPARE(scalar(u"select fpbh from yy_ssdj_h where zzsfph = 'VAT-2'"_s).toString(), u"FP2"_s);
        QCOMPARE(count(u"select count(*) from yy_ssdj_b where fpbh = 'FP2'"_s), 1);
        QCOMPARE(count(u"select count(*) from yy_ssdj_h where fpbh = ''"_s), 0);
    }

    // Left with Enter or Tab or confirmed by OK, a typed invoice number is looked up in the database
    // as a pick is, also one whose sheet was written after the chooser's list was read.
    void typedInvoiceLeftOrConfirmed_data()
    {
        using L = HeaderLinesTestSupport::Leave;
        QTest::addColumn<QString>("typed");
        QTest::addColumn<L>("leave");
        QTest::addColumn<bool>("found");
        const QString invoice = u"PR-2026-00001"_s;
        QTest::newRow("exact, Enter") << invoice << L::Enter << true;
        QTest::newRow("lower case, Tab") << invoice.toLower() << L::Tab << true;
        QTest::newRow("blanks, at OK") << u"  "_s + invoice + u" "_s << L::Stay << true;
        QTest::newRow("unknown, Enter") << u"PR-9"_s << L::Enter << false;
        QTest::newRow("unknown, at OK") << u"PR-9"_s << L::Stay << false;
    }

    void typedInvoiceLeftOrConfirmed()
    {
        QFETCH(QString, typed);
        QFETCH(HeaderLinesTestSupport::Leave, leave);
        QFETCH(bool, found);
        open();
        show();
        // The window must be active for the typed keys and the Enter and Tab focus moves to reach
        // it.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        // Written by a colleague once the window has read its lists.
        QVERIFY(m_db->exec(u"insert into yy_mxb_h (fpbh, htbh, hl, hxdh) values (?, ?, ?, ?)"_s,
            { u"PR-2026-00001"_s, u"HP1"_s, 7.1, u"HX-PR1"_s }));
        QVERIFY(m_db->exec(u"insert into yy_mxb_b (fpbh, xh, htbh, cpmc, dj, sl, je, zzs, zsl, jianshu) "
                           "values (?, 1, ?, ?, 12.5, 96, 1200, 17, 13, 8)"_s,
            { u"PR-2026-00001"_s, u"HP1"_s, u"WOODEN PICTURE FRAMES WITH GLASS 30X40CM"_s }));
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QVERIFY(WindowDriver::type(m_window, t(0), u"VAT-PR1"_s));
        QVERIFY(HeaderLinesTestSupport::typeCombo(window(), YY_SsPj_DJB::InvoiceCombo, typed, leave));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        // When not found, nothing is stored. Cancel leaves Editing before cleanup().
        if (!found) {
            QVERIFY(editing());
            QCOMPARE(m_prompter->lastMessage(), u"销货发票 PR-9 的制单明细已不存在，没有导入任何资料！"_s);
            QCOMPARE(count(u"select count(*) from yy_ssdj_h where zzsfph = 'VAT-PR1'"_s), 0);
            QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
            return;
        }
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        // The register is stored under the sheet's exact number, whatever case and blanks were
        // typed.
        QCOMPARE(
            scalar(u"select fpbh from yy_ssdj_h where zzsfph = 'VAT-PR1'"_s).toString(), u"PR-2026-00001"_s);
        QCOMPARE(count(u"select count(*) from yy_ssdj_b where fpbh = 'PR-2026-00001' "
                       "and cpmc = 'WOODEN PICTURE FRAMES WITH GLASS 30X40CM'"_s),
            1);
    }

    // Registers stored under invoice numbers that differ only in case and blanks (their unique key
    // left out at the upgrade) are saved as they are; a changed number is still checked.
    void registersUnderLookAlikeInvoicesStayEditable()
    {
        open();
        // Without this index, two registers whose numbers differ only in case and blanks can both
        // exist.
        QVERIFY(m_db->exec(u"drop index yy_ssdj_h_fpbh_ci"_s));
        insertRegister(u"FP7"_s, u"V7"_s, u"HX-FP7"_s);
        insertRegister(u"fp7 "_s, u"V8"_s, u"HX-FP8"_s);
        show();
        // Each register is saved with its number unchanged, and no message is shown.
        for (const QString &invoice : { u"FP7"_s, u"fp7 "_s }) {
            QVERIFY(window()->recordset()->find(u"fpbh"_s, invoice));
            QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
            QVERIFY(WindowDriver::type(m_window, t(0), u"VAT-NEW"_s));
            QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
            QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        }
        QCOMPARE(count(u"select count(*) from yy_ssdj_h where zzsfph = 'VAT-NEW'"_s), 2);
        QCOMPARE(m_prompter->messages().size(), 0);
    }

    // A figure too large is refused with a message; the line keeps its figures.
    void gridRefusesOverflow()
    {
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        // The commit returns false with a style-16 message, and the line keeps je 20 and sl 10.
        QVERIFY(!window()->lines()->commitText(0, YY_SsPj_DJB::VatSl, u"600,000,000,000,000"_s));
        QCOMPARE(m_prompter->last()->style, 16);
        QCOMPARE(m_prompter->lastMessage(), u"数量的数值超出范围，请重新输入！"_s);
        QCOMPARE(lineValue(0, u"je"_s).toDouble(), 20.0);
        QCOMPARE(lineValue(0, u"sl"_s).toDouble(), 10.0);
        // After Add the certificate grid takes no changes; neither grid takes new lines.
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
        // After Add only the VAT grid accepts edits; neither grid accepts new lines, and Cancel
        // locks the VAT grid again.
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QVERIFY(window()->lines()->isUpdateAllowed());
        QVERIFY(!window()->lines()->isAddAllowed());
        QVERIFY(!window()->certificateLines()->isUpdateAllowed());
        QVERIFY(!window()->certificateLines()->isAddAllowed());
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
        QVERIFY(!window()->lines()->isUpdateAllowed());
    }

    // The quick search narrows the list by part of a number, whole numbers by a pick.
    void quickSearch_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        // Combo4 matches part of the invoice number without regard to case.
        QTest::newRow("part of an invoice") << u"Combo4"_s << u"fp-a"_s << QStringList { u"FP-A1"_s, u"FP-A2"_s };
        QTest::newRow("percent is a character") << u"Combo4"_s << u"%"_s << QStringList { u"FP%9"_s };
        QTest::newRow("underscore is a character") << u"Combo4"_s << u"_"_s << QStringList { u"FP_8"_s };
        QTest::newRow("quote") << u"Combo4"_s << u"O'"_s << QStringList { u"O'7"_s };
        // Combo5 matches part of the form number, so "hx-b" finds FP-A2's HX-B.
        QTest::newRow("form number, any case") << u"Combo5"_s << u"hx-b"_s << QStringList { u"FP-A2"_s };
        // Blanks alone leave every register listed, in the recordset's order.
        QTest::newRow("blanks only change nothing") << u"Combo4"_s << u"  "_s
                                                    << QStringList { u"FP4"_s, u"FP-A1"_s, u"FP-A2"_s, u"FP%9"_s,
                                                           u"FP_8"_s, u"O'7"_s };
    }

    void quickSearch()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        open();
        insertRegister(u"FP-A1"_s, u"V1"_s, u"HX-A"_s);
        insertRegister(u"FP-A2"_s, u"V2"_s, u"HX-B"_s);
        insertRegister(u"FP%9"_s, u"V3"_s, u"HX-C"_s);
        insertRegister(u"FP_8"_s, u"V4"_s, u"HX-D"_s);
        insertRegister(u"O'7"_s, u"V5"_s, u"HX-E"_s);
        show();
        // The five added registers plus FP4 give six form numbers.
        QCOMPARE(items(u"Combo5"_s).size(), 6);
        auto *combo = WindowDriver::get<QComboBox>(m_window, box);
        combo->setFocus();
        // Typing key by key runs the search as the text changes.
        QTest::keyClicks(combo, typed);
        QCOMPARE(m_prompter->messages().size(), 0);
        QCOMPARE(listed(), expected);
    }

    void quickSearchPickAndEditing()
    {
        open();
        insertRegister(u"FP-A1"_s, u"V1"_s, u"HX-A"_s);
        insertRegister(u"FP-A11"_s, u"V2"_s, u"HX-B"_s);
        show();
        auto *invoices = WindowDriver::get<QComboBox>(m_window, u"Combo4"_s);
        auto *forms = WindowDriver::get<QComboBox>(m_window, u"Combo5"_s);
        // Picking from Combo4 matches the whole number: FP-A1 is kept without FP-A11, which a part
        // match would include, and Combo5's text is cleared.
        forms->setEditText(u"HX"_s);
        const int at = invoices->findText(u"FP-A1"_s);
        QVERIFY(at >= 0);
        invoices->setCurrentIndex(at);
        Q_EMIT invoices->activated(at);
        QCOMPARE(listed(), QStringList { u"FP-A1"_s });
        QCOMPARE(forms->currentText(), QString());
        QCOMPARE(lineSet()->recordCount(), 1);
        // While Editing the search is closed: it would drop the record being edited.
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        // During Add the search box is disabled, and search() returns false.
        QVERIFY(!invoices->isEnabled());
        QVERIFY(!window()->search(u"fpbh"_s, u"FP"_s, false));
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
        QVERIFY(invoices->isEnabled());
    }

    // Registers saved without an invoice each keep their own lines: Add shows none and takes none
    // over, OK keeps them, Delete takes only the current register's.
    void registersWithoutInvoiceKeepTheirLines()
    {
        open();
        show();
        // Counts lines joined to their register by djid, the key that lines follow.
        auto linesOf = [this](const QString &vat) {
            return count(u"select count(*) from yy_ssdj_b b inner join yy_ssdj_h h on h.djid = b.djid "
                         "where h.zzsfph = ?"_s,
                { vat });
        };
        // An invoice is picked and then removed from the box, so the register is saved with an
        // empty number but with the picked lines.
        auto addRegister = [this](const QString &invoice, const QString &vat) {
            QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
            QCOMPARE(lineSet()->recordCount(), 0);
            if (!invoice.isEmpty()) {
                pick(invoice);
                window()->combo(YY_SsPj_DJB::InvoiceCombo)->setEditText(QString()); // the invoice taken off
            }
            QVERIFY(WindowDriver::type(m_window, t(0), vat));
            QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
            QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        };
        addRegister(u"FP1"_s, u"VAT-A"_s);
        addRegister(u"FP2"_s, u"VAT-B"_s);
        addRegister(QString(), u"VAT-C"_s);
        // Three registers share the empty number, yet each keeps its own lines: 2, 1 and 0.
        QCOMPARE(count(u"select count(*) from yy_ssdj_h where fpbh = ''"_s), 3);
        QCOMPARE(linesOf(u"VAT-A"_s), 2);
        QCOMPARE(linesOf(u"VAT-B"_s), 1);
        QCOMPARE(linesOf(u"VAT-C"_s), 0);
        QCOMPARE(lineSet()->recordCount(), 0);

        QVERIFY(window()->recordset()->find(u"zzsfph"_s, u"VAT-A"_s));
        QCOMPARE(lineSet()->recordCount(), 2);
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        // Editing a header field and pressing OK must not move lines between registers that share
        // the empty number.
        QVERIFY(WindowDriver::type(m_window, t(2), u"EDITED"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        QCOMPARE(linesOf(u"VAT-A"_s), 2);
        QCOMPARE(linesOf(u"VAT-B"_s), 1);

        // The delete question is answered Yes, so Delete goes ahead.
        m_prompter->answer(PromptAnswer::Yes);
        QVERIFY(WindowDriver::click(m_window, u"Cmddelete"_s));
        QCOMPARE(count(u"select count(*) from yy_ssdj_h where zzsfph = 'VAT-A'"_s), 0);
        QCOMPARE(linesOf(u"VAT-B"_s), 1);
        // Delete removes VAT-A with its two lines only. VAT-B's line and FP4's line remain.
        QCOMPARE(count(u"select count(*) from yy_ssdj_b"_s), 2); // VAT-B's and FP4's
        QVERIFY(window()->recordset()->find(u"zzsfph"_s, u"VAT-B"_s));
        QCOMPARE(lineSet()->recordCount(), 1);
        // The statistics view follows the key: VAT-B's line under its register's empty invoice.
        QCOMPARE(count(u"select count(*) from yy_sstjb_rpt where fpbh = ''"_s), 1);
    }

    // A database of the release that linked lines by invoice number: on upgrade every register gets
    // a key, and its lines follow it where the number names one register; lines under a number
    // that two registers share stay unassigned rather than go to the wrong one.
    void upgradeGivesLinesTheirRegister()
    {
        open();
        // Old-style rows without djid: FP5 names one register, while '' is shared by E1 and E2.
        QVERIFY(m_db->exec(u"insert into yy_ssdj_h (fpbh, zzsfph) values ('FP5', 'OLD5'), ('', 'E1'), ('', 'E2')"_s));
        QVERIFY(m_db->exec(
            u"insert into yy_ssdj_b (fpbh, cpmc) values ('FP5', 'L5'), ('FP5', 'L5B'), ('', 'LE'), ('FP9', 'STRAY')"_s));
        // Setting the module back to version 3 makes the installer run the upgrade steps up to
        // version 5.
        QVERIFY(m_db->exec(u"update corvane_schema set version = 3 where module = 'verification'"_s));
        SchemaInstaller installer(m_db->database());
        QString error;
        QVERIFY2(installer.install(corvaneSchemaFiles(), &error), qPrintable(error));
        QCOMPARE(installer.installedVersion(u"verification"_s), 5);
        QCOMPARE(count(u"select count(*) from yy_ssdj_h where djid is null"_s), 0);
        // Four keys: R-FP4 is kept as written, and FP5, E1 and E2 each get a new one.
        QCOMPARE(count(u"select count(distinct djid) from yy_ssdj_h"_s), 4);
        QCOMPARE(scalar(u"select djid from yy_ssdj_h where fpbh = 'FP4'"_s).toString(), u"R-FP4"_s);
        QCOMPARE(count(u"select count(*) from yy_ssdj_b b inner join yy_ssdj_h h on h.djid = b.djid "
                       "where h.zzsfph = 'OLD5'"_s),
            2);
        // LE is under a number two registers share, and STRAY under a number with no register, so
        // both stay unassigned.
        QCOMPARE(count(u"select count(*) from yy_ssdj_b where djid is null"_s), 2); // LE and STRAY
        show();
        QVERIFY(window()->recordset()->find(u"zzsfph"_s, u"OLD5"_s));
        QCOMPARE(lineSet()->recordCount(), 2);
        QVERIFY(window()->recordset()->find(u"zzsfph"_s, u"E1"_s));
        QCOMPARE(lineSet()->recordCount(), 0);
    }

    // Registering the last invoice empties the chooser; Delete removes header and lines.
    void chooserAndDelete()
    {
        open();
        // With FP1 and FP2 removed, FP3 is the only sheet left to register.
        QVERIFY(m_db->exec(u"delete from yy_mxb_h where fpbh in ('FP1', 'FP2')"_s));
        show();
        QCOMPARE(items(u"Combo1(0)"_s), QStringList { u"FP3"_s });
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        pick(u"FP3"_s);
        QVERIFY(WindowDriver::type(m_window, t(0), u"VAT-9"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        QCOMPARE(items(u"Combo1(0)"_s), QStringList());
        // A register without lines keeps its totals as they are.
        QVERIFY(scalar(u"select jshj_xx from yy_ssdj_h where fpbh = 'FP3'"_s).isNull());
        // The view shows lines with a header only: neither this register nor stray lines appear.
        QVERIFY(m_db->exec(u"insert into yy_ssdj_b (fpbh, xh, cpmc) values ('FP9', 1, 'STRAY')"_s));
        QCOMPARE(count(u"select count(*) from yy_sstjb_rpt where fpbh in ('FP3', 'FP9')"_s), 0);
        QCOMPARE(count(u"select count(*) from yy_sstjb_rpt where fpbh = 'FP4' and cpmc = 'STORED'"_s), 1);
        window()->recordset()->moveFirst();
        QCOMPARE(WindowDriver::text(m_window, u"Combo1(0)"_s), u"FP4"_s);
        m_prompter->answer(PromptAnswer::Yes);
        QVERIFY(WindowDriver::click(m_window, u"Cmddelete"_s));
        // The first message is the delete question, answered Yes by the prompter.
        QCOMPARE(m_prompter->messages().first().text, u"是否真的删除当前记录 ？"_s);
        QCOMPARE(count(u"select count(*) from yy_ssdj_h where fpbh = 'FP4'"_s), 0);
        QCOMPARE(count(u"select count(*) from yy_ssdj_b where fpbh = 'FP4'"_s), 0);
        // After the delete, the remaining register FP3 becomes current.
        QCOMPARE(WindowDriver::text(m_window, u"Combo1(0)"_s), u"FP3"_s);
    }

    // Up and Down wrap across the tabs, the tab following the focus; date boxes are checked; no
    // close while Editing; the print guard.
    void keysDatesCloseAndPrintGuard()
    {
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        WindowDriver::find(m_window, t(0))->setFocus();
        // Up from the first box wraps to Text1(53) on the third tab; Down wraps back to the first
        // tab.
        QVERIFY(WindowDriver::key(m_window, t(0), Qt::Key_Up));
        QCOMPARE(WindowDriver::focusName(), t(53));
        QCOMPARE(WindowDriver::get<QTabWidget>(m_window, u"SSTab1"_s)->currentIndex(), 2);
        QVERIFY(WindowDriver::key(m_window, t(53), Qt::Key_Down));
        QCOMPARE(WindowDriver::focusName(), t(0));
        QCOMPARE(WindowDriver::get<QTabWidget>(m_window, u"SSTab1"_s)->currentIndex(), 0);
        // A month 13 is refused when the cursor leaves the box.
        auto *date = WindowDriver::get<QLineEdit>(m_window, t(1));
        date->setFocus();
        date->setText(u"2026.13.01"_s);
        WindowDriver::find(m_window, t(2))->setFocus();
        QCOMPARE(m_prompter->lastMessage(), u"日期输入有误，请重新核对！"_s);
        QCOMPARE(m_prompter->last()->style, 16);
        QTRY_COMPARE(WindowDriver::focusName(), t(1));
        date->setText(QString());
        // The window refuses to close while in Editing.
        QVERIFY(!m_window->close());
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
        // Printing without an invoice in the chooser: the message only.
        m_prompter->clear();
        // With every register's number emptied, each print button shows the message and prints
        // nothing, two messages in all.
        QVERIFY(m_db->exec(u"update yy_ssdj_h set fpbh = ''"_s));
        QVERIFY(window()->recordset()->requery());
        QVERIFY(WindowDriver::click(m_window, u"Bgd_rpt"_s));
        QVERIFY(WindowDriver::click(m_window, u"Fp_Rpt"_s));
        QCOMPARE(m_prompter->messages().size(), 2);
        QCOMPARE(m_prompter->lastMessage(), u"没有当前记录，不能打印！"_s);
        QCOMPARE(m_prompter->last()->style, 16);
    }

    // Each button prints what its opener prints for the register's invoice, read afresh from the
    // sheet; an invoice without lines shows nothing of the one printed before.
    void printing()
    {
        open();
        // zjz is set on FP1's first line, so the declaration shows 12.5.
        QVERIFY(m_db->exec(u"update yy_mxb_b set zjz = 12.5, zmz = 14 where fpbh = 'FP1' and xh = 1"_s));
        insertRegister(u"FP1"_s, u"R1"_s, u"HX1"_s);
        insertRegister(u"FP3"_s, u"R3"_s, u"HX3"_s);
        show();
        const auto moveTo = [this](const QString &invoice) {
            Recordset *rs = window()->recordset();
            QVERIFY(rs->find(u"fpbh"_s, invoice));
            QCOMPARE(WindowDriver::text(m_window, u"Combo1(0)"_s), invoice);
        };
        moveTo(u"FP1"_s);
        const ReportDocument declaration
            = ReportCapture::captured([this] { QVERIFY(WindowDriver::click(m_window, u"Bgd_rpt"_s)); });
        QCOMPARE(declaration.caption, u"出口退税专用报关单"_s);
        // Each print must equal, item for item, what the matching opener prints for the same
        // invoice on the same database.
        QCOMPARE(declaration.dump(), ReportCapture::captured([this] {
            openTaxRefundDeclaration(u"FP1"_s, nullptr, m_db->database());
        }).dump());
        // The amount in capitals is the sheet's 1000, not the base-currency 8000.
        QCOMPARE(itemTexts(declaration, u"L_hzje"_s), QStringList { capitals(1000) });
        QCOMPARE(itemTexts(declaration, u"L_ZjZ"_s), QStringList { u"12.5"_s });
        QCOMPARE(itemTexts(declaration, u"L_Zjs"_s), QStringList { u"5"_s });
        const ReportDocument invoice
            = ReportCapture::captured([this] { QVERIFY(WindowDriver::click(m_window, u"Fp_Rpt"_s)); });
        QCOMPARE(invoice.caption, u"出口专用发票"_s);
        QCOMPARE(invoice.dump(), ReportCapture::captured([this] {
            openExportInvoice(u"FP1"_s, false, nullptr, m_db->database());
        }).dump());
        QCOMPARE(itemTexts(invoice, u"L_ZwJe"_s), QStringList { capitals(1000) });
        QCOMPARE(m_prompter->messages().size(), 0); // no question which form

        // The declaration reads back from its PDF: the totals and their capitals.
        QTemporaryDir folder;
        const QString path = folder.filePath(u"declaration.pdf"_s);
        QString error;
        QString text = ReportCapture::pdfText(declaration, path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Blanks are removed from the PDF text, so the goods name is sought as "O'BRIENFRAME".
        text.remove(u' ');
        for (const QString &expected : { capitals(1000), u"O'BRIENFRAME"_s, u"12.5"_s })
            QVERIFY2(text.contains(expected), qPrintable(u"missing \"%1\" in:\n%2"_s.arg(expected, text)));

        // An invoice without goods lines after one with lines.
        moveTo(u"FP3"_s);
        // FP3 has no lines, so neither print may carry FP1's amount or goods.
        for (const QString &button : { u"Bgd_rpt"_s, u"Fp_Rpt"_s }) {
            const ReportDocument empty = ReportCapture::captured(
                [this, &button] { QVERIFY(WindowDriver::click(m_window, button)); });
            QVERIFY2(!empty.dump().contains(capitals(1000)), qPrintable(button));
            QVERIFY2(!empty.dump().contains(u"O'BRIEN"_s), qPrintable(button));
        }
        QVERIFY(!editing());
        // After printing, the form still enters and leaves Editing.
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
    }

    // The window asked to close while a print's preview runs over it (its 返回 pressed through the
    // accessibility bus, as a screen reader does, or closed from outside) stays under the preview and
    // closes once the preview has closed. While a register is being edited the close comes then too
    // and is refused as always: the typed values stay, and OK saves them.
    void closeWaitsForThePreview_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("whileEditing");
        QTest::newRow("返回, declaration") << u"return"_s << u"Bgd_rpt"_s << false;
        QTest::newRow("返回, invoice") << u"return"_s << u"Fp_Rpt"_s << false;
        QTest::newRow("close, declaration") << u"close"_s << u"Bgd_rpt"_s << false;
        QTest::newRow("close while editing") << u"close"_s << u"Bgd_rpt"_s << true;
    }
    void closeWaitsForThePreview()
    {
        QFETCH(QString, how);
        QFETCH(QString, button);
        QFETCH(bool, whileEditing);
        open();
        insertRegister(u"FP1"_s, u"R1"_s, u"HX1"_s);
        show();
        QVERIFY(window()->recordset()->find(u"fpbh"_s, u"FP1"_s));
        const QString vatNumber = u"VAT-2026-SH-PUDONG-0003000012345-A"_s;
        if (whileEditing) {
            QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
            QVERIFY(WindowDriver::type(m_window, t(0), vatNumber));
        }
        // Holds the window apart from m_window, to see whether it was deleted.
        const QPointer<RecordForm> held = m_window;
        bool stayed = false;
        const ReportDocument shown = ReportCapture::clicked(m_window, button, [&](ReportWindow *preview) {
            if (how == u"return")
                QVERIFY(WindowDriver::press(held, u"Cmdreturn"_s));
            else
                held->close();
            // The short wait lets the close request be handled while the preview is still up; the
            // window and preview must both still be visible.
            QTest::qWait(20);
            stayed = held && held->isVisible() && preview->isVisible();
        });
        QVERIFY(!shown.pages.isEmpty());
        QVERIFY(stayed);
        if (!whileEditing) {
            // Outside Editing the deferred close deletes the window once the preview has closed.
            QTRY_VERIFY(held.isNull());
            return;
        }
        // In Editing the deferred close is refused, and the typed VAT number survives for OK to
        // save.
        QTest::qWait(50);
        QVERIFY(held && held->isVisible());
        QVERIFY(editing());
        QCOMPARE(WindowDriver::text(m_window, t(0)), vatNumber);
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        QCOMPARE(
            count(u"select count(*) from yy_ssdj_h where fpbh = 'FP1' and zzsfph = ?"_s, { vatNumber }), 1);
    }

    // Two windows on two connections register one invoice: the second OK is refused and stays
    // in Editing; the first keeps its lines.
    void twoConnectionsRegisterOneInvoice()
    {
        open();
        QString error;
        Database second = m_db->openAnother(&error);
        QVERIFY2(second.isValid(), qPrintable(error));
        // A second window on a second connection is created and loaded directly, so two sessions
        // work on the same tables.
        auto *other = new YY_SsPj_DJB;
        other->recordset()->setDatabase(second);
        other->load();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        pick(u"FP1"_s);
        QVERIFY(WindowDriver::type(m_window, t(0), u"MINE"_s));
        other->addRecord();
        QVERIFY(other->importInvoice(u"FP1"_s));
        other->setFieldText(0, u"THEIRS"_s);
        // The first OK stores FP1. The second save is refused while the first is stored, so it
        // stays in Editing with a message naming FP1 and its two lines kept.
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        m_prompter->clear();
        QVERIFY(!other->saveRecord());
        QCOMPARE(other->state(), RecordForm::State::Editing);
        QVERIFY(m_prompter->lastMessage().contains(u"FP1"_s));
        QCOMPARE(other->lineRecordset()->recordCount(), 2);
        // One FP1 register, the first window's MINE, with its two lines.
        QCOMPARE(count(u"select count(*) from yy_ssdj_h where fpbh = 'FP1'"_s), 1);
        QCOMPARE(count(u"select count(*) from yy_ssdj_h where fpbh = 'FP1' and zzsfph = 'MINE'"_s), 1);
        QCOMPARE(count(u"select count(*) from yy_ssdj_b where fpbh = 'FP1'"_s), 2);
        // The second window leaves Editing before it is deleted, and its connection is closed
        // after that.
        other->cancelEdit();
        delete other;
        second.close();
    }
};

QTEST_MAIN(tst_YY_SsPj_DJB)
#include "tst_yy_sspj_djb.moc"
