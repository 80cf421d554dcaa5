/*
 * Drives the booking-note print against a test database, running every test once per row that
 * TestDatabase::addBackendRows adds. Each test calls open(), stores notes through storeNote, and
 * then prints in one of two ways: through the booking-note window's Combo2 and Cmdprint, or
 * directly through Booking::printBookingNote via print(). A PreviewRecorder alive during the print
 * keeps each preview's ReportDocument and closes the preview. The assertions then read item texts,
 * sections and pages from those documents. Stub layouts written once into m_stubs show which
 * layout a choice picked, while the order tests use the layouts under CORVANE_SOURCE_DIR; the
 * export tests push the recorded preview to Excel or PDF and read the file back.
 */
#include "booking/bookingnoteprint.h"
#include "booking/bookingwindows.h"
#include "booking/carrierlayout.h"
#include "booking/cy_dcd_rpt.h"
#include "platform/db/sql.h"
#include "platform/report/ui/reportsettings.h"
#include "platform/report/ui/reportwindow.h"
#include "tests/booking/bookinglayoutcheck.h"
#include "tests/booking/previewrecorder.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/freexlreader.h"
#include "tests/support/reportcapture.h"
#include "tests/support/windowdriver.h"

#include <QComboBox>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

using BookingLayoutCheck::texts;

namespace {

// The two layouts the order tests run over; each data-driven order test takes one row for each of
// them.
const QString s_generic = u"CY_ty_DCD_Rpt"_s;
const QString s_apl = u"CY_Dcd_dj_Rpt"_s;

// Collects the distinct section names of all items across all pages, in order of first appearance,
// so a test can tell which sections printed at all.
QStringList sectionsOf(const ReportDocument &document)
{
    QStringList out;
    for (const ReportPage &page : document.pages) {
        for (const ReportItem &item : page.items) {
            if (!out.contains(item.section))
                out << item.section;
        }
    }
    return out;
}

} // namespace

// The booking-note print: the print choice of the booking-note window, the generic and APL booking
// orders over the print view, their export and the layout check.
class tst_BookingPrint : public QObject
{
    Q_OBJECT

private:
    // Recreated by open() in each test and handed back to SettingsTestSupport::cleanup together
    // with the window and the prompter.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // A QPointer, so it reads null once the window is deleted and cleanup can tell whether one is
    // still open.
    QPointer<RecordForm> m_window;
    // Lives as long as the test object; it is filled once in initTestCase and read by every test
    // that points the layout folders at it.
    QTemporaryDir m_stubs;

    Database db() const { return m_db->database(); }

    // Each test calls this first: it opens a fresh database and points the layouts at the source
    // tree, and the stub tests then override that folder with m_stubs.
    void open()
    {
        SettingsTestSupport::openDatabase(m_db);
        ReportSettings::setLayoutFolders({ qEnvironmentVariable("CORVANE_SOURCE_DIR") + u"/layouts"_s });
    }

    // Stores a note with the carrier, consignee and options given and lines (xh, jianshu, b_zdw,
    // zmz, hjtj) in the order given.
    void storeNote(const QString &dcdh, const QList<QVariantList> &lines, const QString &carrier = u"COSCO"_s)
    {
        // Every header column the tests look for gets a distinct text, so a printed value can be
        // traced back to its column; cw_dcdh, for example, becomes "SHOWN-DC260300001".
        QVERIFY(m_db->exec(
            u"insert into cy_dcd_djb_h (dcdh, cw_dcdh, cygs, cygs_emc, cygs_dz, cygs_phone, cygs_fax, "
            "tygs_emc, tygs_edz, shr, shr_dz, shr_phone, shr_fax, sfzt, zjsb, zgxzf) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
            { dcdh, u"SHOWN-"_s + dcdh, carrier, carrier + u" LINES"_s, u"1 HARBOUR RD"_s, u"TEL-C"_s,
                u"FAX-C"_s, u"EAST CO"_s, u"1 EAST RD"_s, u"O'NEIL LTD"_s, u"1 HIGH ST HAMBURG"_s, u"TEL-S"_s,
                u"FAX-S"_s, u"是"_s, u"否"_s, u"是"_s }));
        // Lines are inserted in the order passed, so passing them out of xh order tests the
        // print's own ordering; cpmc is built from xh, so xh 3 gives "GOODS 3".
        for (const QVariantList &line : lines)
            QVERIFY(m_db->exec(u"insert into cy_dcd_djb_b (dcdh, xh, fpbh, cpmc, jianshu, b_zdw, zmz, hjtj) "
                               "values (?, ?, '', ?, ?, ?, ?, ?)"_s,
                { dcdh, line.at(0), u"GOODS %1"_s.arg(line.at(0).toInt()), line.at(1), line.at(2), line.at(3),
                    line.at(4) }));
    }

    // Returns the first recorded document, or a default one with no pages when no preview opened;
    // failuresAreTold relies on that empty result.
    ReportDocument print(const QString &layout, const QString &dcdh, bool *shown = nullptr)
    {
        // Created before the call so it is already watching when the preview opens.
        PreviewRecorder recorder;
        const bool ok = Booking::printBookingNote(layout, dcdh, nullptr, db());
        if (shown)
            *shown = ok;
        return recorder.documents.value(0);
    }

    // One stub layout per layout name of the choice table, showing the printed dcdh, so that the
    // choice is seen whichever layouts the repository holds.
    void writeStubs()
    {
        // One stub file per layout name of the table. Its caption carries the layout name and its
        // single detail field prints dcdh, so each detail row shows the note key.
        for (const Booking::CarrierLayout &row : Booking::CarrierLayout::table()) {
            QFile file(m_stubs.filePath(row.layout + u".layout"_s));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(
                u"[report]\ncaption = \"%1\"\n[detail]\nheight = 300\nfield dcdh 0 0 2000 300 column=dcdh\n"_s
                    .arg(row.layout)
                    .toUtf8());
        }
        // This stub's field line uses colour= where the others use column=; failuresAreTold
        // expects this layout not to load.
        QFile broken(m_stubs.filePath(u"CY_Broken_Rpt.layout"_s));
        QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("[report]\n[detail]\nfield dcdh 0 0 2000 300 colour=dcdh\n");
    }

private Q_SLOTS:
    // Global data rows make Qt Test run every test once per backend.
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void initTestCase()
    {
        QVERIFY(m_stubs.isValid());
        SettingsTestSupport::initTestCase();
        // Registers the booking windows so that openWindow can create CY_Dcd_Rpt.
        registerBookingWindows();
        writeStubs();
    }
    void init() { SettingsTestSupport::init(m_prompter); }
    void cleanup() { SettingsTestSupport::cleanup(m_window, m_prompter, m_db); }

    // The twenty choices are distinct, the 19 listed ones are Combo2's list in its order, and the
    // empty one shares the generic layout with "通用订舱单".
    void choiceTableIsCombo2sList()
    {
        open();
        storeNote(u"DC260300001"_s, {});
        SettingsTestSupport::openWindow(m_window, u"CY_Dcd_Rpt"_s);
        auto *box = WindowDriver::get<QComboBox>(m_window, u"Combo2"_s);
        QVERIFY(box);
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        // Combo2 must list exactly these nineteen texts in this order, and it must start with an
        // empty current text.
        const QStringList expected { u"铁行渣华"_s, u"APL订舱单"_s, u"CMA（ANL）订舱单"_s, u"通用订舱单"_s,
            u"马士基订舱单"_s, u"广州海运"_s, u"深圳中远"_s, u"韩进订舱单"_s, u"川崎订舱单"_s, u"MOL订舱单"_s,
            u"Norasia订舱单"_s, u"YangMing订舱单"_s, u"以星订舱单"_s, u"OOCL订舱单"_s, u"MSC订舱单"_s,
            u"NYK订舱单"_s, u"中国外运订舱单"_s, u"万海订舱单"_s, u"HAPAG_LIOYD订舱单"_s };
        QCOMPARE(items, expected);
        QCOMPARE(box->currentText(), QString());
        const QList<Booking::CarrierLayout> &table = Booking::CarrierLayout::table();
        // There are twenty rows but only nineteen distinct layouts: the extra row is the empty
        // choice, which maps to the same layout as the generic choice, as the last comparison
        // checks.
        QCOMPARE(table.size(), 20);
        QStringList choices;
        QStringList layouts;
        for (const Booking::CarrierLayout &row : table) {
            // A repeated choice would make the lookup ambiguous, so each choice must appear only
            // once; the failure message names the repeated one.
            QVERIFY2(!choices.contains(row.choice), qPrintable(row.choice));
            choices << row.choice;
            if (!layouts.contains(row.layout))
                layouts << row.layout;
        }
        QCOMPARE(layouts.size(), 19);
        QCOMPARE(
            Booking::CarrierLayout::layoutFor(QString()), Booking::CarrierLayout::layoutFor(u"通用订舱单"_s));
    }

    // Pairs each entry of CarrierLayout::choices() with an expected layout by position, so this
    // list must follow the table's order. Edge rows follow: surrounding ASCII blanks still find
    // MOL, while a change of case, a cut, an inner blank, half-width parentheses, full-width
    // blanks or tabs find nothing.
    void choosesTheLayout_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("layout"); // empty: nothing prints
        // The case of these names differs from row to row; choosesTheLayout compares lowercased
        // names, so only the letters matter.
        const QStringList layouts { u"cy_thzH_DCD_Rpt"_s, u"CY_Dcd_dj_Rpt"_s, u"CY_HZ_DCD_Rpt"_s, s_generic,
            u"CY_MSJ_DCD_Rpt"_s, u"CY_GH_dcd_Rpt"_s, u"CY_DCD_szzy_RPT"_s, u"CY_DCd_HanJin_Rpt"_s,
            u"CY_dCd_ChuanQi_Rpt"_s, u"CY_DCD_MOL_RPT"_s, u"CY_DCD_Norasia_Rpt"_s, u"CY_DcD_YANGMING_rpt"_s,
            u"CY_dcd_YIXING_rpt"_s, u"CY_DcD_OOcL_Rpt"_s, u"CY_DcD_MSC_Rpt"_s, u"CY_DCD_Nyk_Rpt"_s,
            u"CY_DcD_ZGWY_Rpt"_s, u"CY_Dcd_WanHai_Rpt"_s, u"Cy_DcD_HaPaG_lioyd"_s };
        const QStringList choices = Booking::CarrierLayout::choices();
        // Guards the positional pairing below against a table that grew or shrank.
        QCOMPARE(choices.size(), layouts.size());
        for (qsizetype i = 0; i < choices.size(); ++i)
            QTest::addRow("%s", qPrintable(choices.at(i))) << choices.at(i) << layouts.at(i);
        QTest::newRow("empty: generic") << QString() << s_generic;
        QTest::newRow("blanks around MOL") << u"  MOL订舱单 "_s << u"CY_DCD_MOL_RPT"_s;
        QTest::newRow("lower case") << u"mol订舱单"_s << QString();
        QTest::newRow("cut short") << u"MOL"_s << QString();
        QTest::newRow("inner blank") << u"MOL 订舱单"_s << QString();
        QTest::newRow("half-width parentheses") << u"CMA(ANL)订舱单"_s << QString();
        QTest::newRow("full-width blank") << u"\u3000MSC订舱单\u3000"_s << QString();
        QTest::newRow("tab") << u"\tMSC订舱单\t"_s << QString();
    }

    // Cmdprint previews the current note in the chosen layout; a choice that names none prints
    // nothing and says nothing.
    void choosesTheLayout()
    {
        QFETCH(QString, choice);
        QFETCH(QString, layout);
        open();
        ReportSettings::setLayoutFolders({ m_stubs.path() });
        storeNote(u"DC260300001"_s, { { 1, 1, u"CTNS"_s, 1, 1 } });
        SettingsTestSupport::openWindow(m_window, u"CY_Dcd_Rpt"_s);
        // Combo2 must be editable so that free text such as the edge rows can be typed into it.
        QVERIFY(WindowDriver::get<QComboBox>(m_window, u"Combo2"_s)->isEditable());
        QVERIFY(WindowDriver::type(m_window, u"Combo2"_s, choice));
        // Created after typing, so it records only what Cmdprint opens.
        PreviewRecorder recorder;
        QVERIFY(WindowDriver::click(m_window, u"Cmdprint"_s));
        // No message may appear in any row, including the rows that print nothing.
        QCOMPARE(m_prompter->messages().size(), 0);
        // An empty layout column means the choice matches no layout, so no preview may open.
        if (layout.isEmpty()) {
            QCOMPARE(recorder.documents.size(), 0);
            return;
        }
        QCOMPARE(recorder.documents.size(), 1);
        QCOMPARE(recorder.documents.first().layoutName.toLower(), layout.toLower());
        // The stub prints dcdh once per line, and this note has one line.
        QCOMPARE(texts(recorder.documents.first(), u"dcdh"_s), QStringList { u"DC260300001"_s });
    }

    // The key is bound: a key with a quote prints its own note; the next note prints under the same
    // choice; a window without a note opens the layout without data.
    void printsTheCurrentNoteByItsKey()
    {
        open();
        ReportSettings::setLayoutFolders({ m_stubs.path() });
        // The quote in the key checks that the note is found by its exact key.
        storeNote(u"DC26'0300001"_s, { { 1, 1, u"CTNS"_s, 1, 1 } });
        storeNote(u"DC260300002"_s, { { 1, 2, u"BAGS"_s, 2, 2 }, { 2, 3, u"BAGS"_s, 3, 3 } });
        SettingsTestSupport::openWindow(m_window, u"CY_Dcd_Rpt"_s);
        QVERIFY(WindowDriver::type(m_window, u"Combo2"_s, u"OOCL订舱单"_s));
        QVERIFY(WindowDriver::click(m_window, u"cmdqd"_s));
        {
            // Scoped to this block so that it stops before print() below creates its own recorder;
            // with both alive, the later preview would be recorded twice.
            PreviewRecorder recorder;
            QVERIFY(WindowDriver::click(m_window, u"Cmdprint"_s));
            // cmdnext moves to the second note. It has two lines, so the stub prints its key
            // twice, and the OOCL choice typed once still applies.
            QVERIFY(WindowDriver::click(m_window, u"cmdnext"_s));
            QVERIFY(WindowDriver::click(m_window, u"Cmdprint"_s));
            QCOMPARE(recorder.documents.size(), 2);
            QCOMPARE(texts(recorder.documents.at(0), u"dcdh"_s), QStringList { u"DC26'0300001"_s });
            QCOMPARE(texts(recorder.documents.at(1), u"dcdh"_s),
                (QStringList { u"DC260300002"_s, u"DC260300002"_s }));
            QCOMPARE(recorder.documents.at(1).layoutName.toLower(), u"cy_dcd_oocl_rpt"_s);
        }

        // An empty key still opens the layout, with one page, no data and no message.
        const ReportDocument none = print(u"CY_DcD_OOcL_Rpt"_s, QString());
        QCOMPARE(none.pages.size(), 1);
        QCOMPARE(texts(none, u"dcdh"_s), QStringList());
        QCOMPARE(m_prompter->messages().size(), 0);
    }

    // The print shows what is stored: a window without notes, and a new note before OK, open the
    // chosen layout without data, as the print routine has no current-note guard.
    void printsWhatIsStored()
    {
        open();
        ReportSettings::setLayoutFolders({ m_stubs.path() });
        SettingsTestSupport::openWindow(m_window, u"CY_Dcd_Rpt"_s);
        // A single recorder covers both prints: the first with no note stored, the second after
        // Cmdadd fills Text(0) but before the note is saved.
        PreviewRecorder recorder;
        QVERIFY(WindowDriver::click(m_window, u"Cmdprint"_s));
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QVERIFY(!WindowDriver::text(m_window, u"Text(0)"_s).isEmpty());
        QVERIFY(WindowDriver::click(m_window, u"Cmdprint"_s));
        QCOMPARE(recorder.documents.size(), 2);
        for (const ReportDocument &document : std::as_const(recorder.documents)) {
            // Both prints use the generic layout, since Combo2 stays empty.
            QCOMPARE(document.layoutName.toLower(), s_generic.toLower());
            QCOMPARE(document.pages.size(), 1);
            QCOMPARE(texts(document, u"dcdh"_s), QStringList());
        }
        QCOMPARE(m_prompter->messages().size(), 0);
    }

    // A missing layout, one that does not load, or a view that cannot be read, is told with the
    // layout's name; no preview opens.
    void failuresAreTold()
    {
        open();
        storeNote(u"DC260300001"_s, { { 1, 1, u"CTNS"_s, 1, 1 } });
        // Starts true so the test can see print() set it to false.
        bool shown = true;
        // Runs first against the source layouts, which hold no layout of this name.
        QCOMPARE(print(u"CY_No_Such_Rpt"_s, u"DC260300001"_s, &shown).pages.size(), 0);
        QVERIFY(!shown);
        QCOMPARE(m_prompter->messages().size(), 1);
        QVERIFY(m_prompter->lastMessage().contains(u"CY_No_Such_Rpt"_s));
        // The stubs folder does hold CY_Broken_Rpt, but that layout must fail to load.
        ReportSettings::setLayoutFolders({ m_stubs.path() });
        QCOMPARE(print(u"CY_Broken_Rpt"_s, u"DC260300001"_s, &shown).pages.size(), 0);
        QVERIFY(!shown);
        QCOMPARE(m_prompter->messages().size(), 2);
        QVERIFY(m_prompter->lastMessage().contains(u"CY_Broken_Rpt"_s));
        // Back to the real layouts; dropping cy_dcddj_rpt must make the generic print fail even
        // though its layout exists.
        ReportSettings::setLayoutFolders({ qEnvironmentVariable("CORVANE_SOURCE_DIR") + u"/layouts"_s });
        QVERIFY(m_db->exec(u"drop view cy_dcddj_rpt"_s));
        QCOMPARE(print(s_generic, u"DC260300001"_s, &shown).pages.size(), 0);
        QVERIFY(!shown);
        // Each failure adds exactly one message, so the count goes 1, 2, 3, and each message names
        // its layout.
        QCOMPARE(m_prompter->messages().size(), 3);
        QVERIFY(m_prompter->lastMessage().contains(s_generic));
    }

    void layoutCheckPasses_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::newRow("generic") << s_generic;
        QTest::newRow("APL") << s_apl;
    }

    void layoutCheckPasses()
    {
        QFETCH(QString, layout);
        open();
        // Returns one text per problem found; they are joined so the failure lists them all.
        const QStringList faults = BookingLayoutCheck::faults(layout, db());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // Reuses the generic and APL rows.
    void printsLinesInOrderWithTotals_data() { layoutCheckPasses_data(); }

    // Three lines stored out of their order print by xh; the totals are SQL's sums and the package
    // unit beside them is the last line's.
    void printsLinesInOrderWithTotals()
    {
        QFETCH(QString, layout);
        open();
        // Stored in xh order 3, 1, 2; the print must list them by xh as GOODS 1, 2, 3, with
        // jianshu 5, 6, 7.
        storeNote(u"DC260300001"_s,
            { { 3, 7, u"PALLETS"_s, 30.25, 0.5 }, { 1, 5, u"CTNS"_s, 10.5, 1.25 },
                { 2, 6, u"BAGS"_s, 20, 2 } });
        const ReportDocument document = print(layout, u"DC260300001"_s);
        QCOMPARE(document.pages.size(), 1);
        QCOMPARE(document.caption, layout == s_generic ? u"通用订舱单格式"_s : u"订舱单打印"_s);
        QCOMPARE(texts(document, u"cpmc"_s), (QStringList { u"GOODS 1"_s, u"GOODS 2"_s, u"GOODS 3"_s }));
        QCOMPARE(texts(document, u"jianshu"_s), (QStringList { u"5"_s, u"6"_s, u"7"_s }));
        QCOMPARE(texts(document, u"b_zdw"_s), (QStringList { u"CTNS"_s, u"BAGS"_s, u"PALLETS"_s }));
        // The unit beside the totals comes from xh 3 (PALLETS), the last printed line, not from
        // the last stored line.
        QCOMPARE(texts(document, u"TotalPackageUnit"_s), QStringList { u"PALLETS"_s });
        // Three sums in one query joined with union all, in jianshu, zmz, hjtj order, each bound
        // to the same note key.
        const QStringList sums = Sql::column(db(),
            u"select sum(jianshu) from cy_dcd_djb_b where dcdh = ? union all "
            "select sum(zmz) from cy_dcd_djb_b where dcdh = ? union all "
            "select sum(hjtj) from cy_dcd_djb_b where dcdh = ?"_s,
            { u"DC260300001"_s, u"DC260300001"_s, u"DC260300001"_s });
        QCOMPARE(sums.size(), 3);
        // QString::number of each SQL sum is the text the report must show. For zmz, 30.25 + 10.5
        // + 20 = 60.75, which is also pinned as a literal below.
        QCOMPARE(texts(document, u"TotalPackages"_s), QStringList { QString::number(sums.at(0).toDouble()) });
        QCOMPARE(texts(document, u"TotalWeight"_s), QStringList { QString::number(sums.at(1).toDouble()) });
        QCOMPARE(texts(document, u"TotalVolume"_s), QStringList { QString::number(sums.at(2).toDouble()) });
        QCOMPARE(texts(document, u"TotalWeight"_s), QStringList { u"60.75"_s });
        QCOMPARE(texts(document, u"cw_dcdh"_s), QStringList { u"SHOWN-DC260300001"_s });
        QCOMPARE(texts(document, u"TotalCaption"_s), QStringList { u"TOTAL WEIGHT & VOLUME"_s });
        QCOMPARE(texts(document, u"ClosingFax"_s), QStringList { u"FAX-C"_s });
        // Number columns and the package total must be right-aligned wherever they appear on the
        // first page.
        for (const QString &name : { u"zmz"_s, u"hjtj"_s, u"jianshu"_s, u"TotalPackages"_s }) {
            for (const ReportItem &item : document.pages.first().items) {
                if (item.name == name)
                    QVERIFY2(item.alignment.testFlag(Qt::AlignRight), qPrintable(name));
            }
        }
    }

    void printsTheCarrier_data() { layoutCheckPasses_data(); }

    // The generic order prints the note's carrier; the APL order its fixed carrier whatever the note
    // names, the shipper's name and address only, the consignee without telephone and fax, and the
    // payer's telephone and fax.
    void printsTheCarrier()
    {
        QFETCH(QString, layout);
        open();
        storeNote(u"DC260300001"_s, { { 1, 1, u"CTNS"_s, 1, 1 } }, u"MAERSK"_s);
        // The update has no where clause, so it sets every stored note; here there is only one.
        QVERIFY(m_db->exec(u"update cy_dcd_djb_h set jfr_phone = ?, jfr_fax = ?, tygs_phone = ?"_s,
            { u"PAYER-TEL"_s, u"PAYER-FAX"_s, u"SHIPPER-TEL"_s }));
        const ReportDocument document = print(layout, u"DC260300001"_s);
        QString all;
        // Joins all item texts with newlines, so a value can be found whichever item holds it.
        for (const ReportItem &item : document.pages.first().items)
            all += item.text + u'\n';
        const bool generic = layout == s_generic;
        QCOMPARE(texts(document, u"Title"_s),
            QStringList { generic ? u"BOOKING ORDER"_s : u"APL SOUTH PRC BOOKING ORDER"_s });
        // Storing MAERSK makes cygs_emc "MAERSK LINES". It must appear only in the generic order,
        // while the APL order prints its own fixed carrier texts instead.
        QCOMPARE(all.contains(u"MAERSK LINES"_s), generic);
        QCOMPARE(all.contains(u"1 HARBOUR RD"_s), generic);
        QCOMPARE(all.contains(u"TEL-C"_s), generic);
        QCOMPARE(all.contains(u"AMERICAN PRESIDENT LINES,LTD"_s), !generic);
        QCOMPARE(all.contains(u"深圳办："_s), !generic);
        QCOMPARE(all.contains(u"广州办："_s), !generic);
        QCOMPARE(texts(document, u"FromName"_s), QStringList { u"EAST CO"_s });
        // Only the generic order prints the shipper's and the consignee's telephone and fax; the
        // APL order prints the payer's instead.
        QCOMPARE(texts(document, u"FromPhone"_s).size(), generic ? 1 : 0);
        QCOMPARE(texts(document, u"shr_phone"_s).size(), generic ? 1 : 0);
        QCOMPARE(texts(document, u"shr_fax"_s).size(), generic ? 1 : 0);
        QCOMPARE(texts(document, u"shr_dz"_s), QStringList { u"1 HIGH ST HAMBURG"_s });
        QCOMPARE(all.contains(u"PAYER-TEL"_s), !generic);
        QCOMPARE(all.contains(u"PAYER-FAX"_s), !generic);
        // The carrier's fax for the bill-of-lading data closes both forms.
        QCOMPARE(texts(document, u"ClosingFax"_s), QStringList { u"FAX-C"_s });
    }

    void noteWithoutLinesOrOptions_data() { layoutCheckPasses_data(); }

    // A note without lines prints one page of the form alone; empty options leave their brackets
    // empty.
    void noteWithoutLinesOrOptions()
    {
        QFETCH(QString, layout);
        open();
        storeNote(u"DC260300001"_s, {});
        const ReportDocument empty = print(layout, u"DC260300001"_s);
        QCOMPARE(empty.pages.size(), 1);
        // With no lines, only the page header prints: no detail section and no footer section.
        QCOMPARE(sectionsOf(empty), QStringList { u"pageHeader"_s });
        QVERIFY(!texts(empty, u"ShipperCaption"_s).isEmpty());
        // cw_dcdh prints nowhere when there are no lines.
        QCOMPARE(texts(empty, u"cw_dcdh"_s), QStringList());

        // Adds one bare line with xh 1, leaving the other line columns unset, and then clears the
        // option columns to null or empty text.
        QVERIFY(m_db->exec(
            u"insert into cy_dcd_djb_b (dcdh, xh, fpbh) values (?, 1, '')"_s, { u"DC260300001"_s }));
        QVERIFY(m_db->exec(u"update cy_dcd_djb_h set sfzt = null, sfzb = null, zjsb = '', zgxzf = null, "
                           "sc_code = null, hyf = null, mtf = null"_s));
        const ReportDocument document = print(layout, u"DC260300001"_s);
        for (const QString &option : { u"sfzt"_s, u"sfzb"_s, u"zjsb"_s, u"zgxzf"_s, u"sc_code"_s })
            QCOMPARE(texts(document, option), QStringList());
        // Each bracket text still prints once even though the option it encloses is empty.
        for (const QString &bracket :
            { u"SelfHaulOpen"_s, u"SelfHaulClose"_s, u"ManifestOpen"_s, u"ScacClose"_s, u"FumigationOpen"_s })
            QCOMPARE(texts(document, bracket).size(), 1);
        // The total shows 0 for a line whose jianshu was never set.
        QCOMPARE(texts(document, u"TotalPackages"_s), QStringList { u"0"_s });
    }

    void longNoteRunsOverPages_data() { layoutCheckPasses_data(); }

    // Sixty lines: the form heads every page, the footer prints once, after the last line.
    void longNoteRunsOverPages()
    {
        QFETCH(QString, layout);
        open();
        QList<QVariantList> lines;
        // Stored from 60 down to 1, each with jianshu 1 and hjtj 0.5, so the totals are 60 and 60
        // × 0.5 = 30.
        for (int n = 60; n >= 1; --n)
            lines.append({ n, 1, u"CTNS"_s, 1, 0.5 });
        storeNote(u"DC260300001"_s, lines);
        const ReportDocument document = print(layout, u"DC260300001"_s);
        const int pages = int(document.pages.size());
        // More than two pages, so that at least one middle page, neither first nor last, is
        // checked too.
        QVERIFY(pages > 2);
        for (int p = 0; p < pages; ++p) {
            QCOMPARE(texts(document, u"Title"_s, p).size(), 1);
            // The page index p limits texts to that page: the title must head every page, and the
            // total caption may print only on the last.
            QCOMPARE(texts(document, u"TotalCaption"_s, p).size(), p == pages - 1 ? 1 : 0);
        }
        QStringList expected;
        for (int n = 1; n <= 60; ++n)
            expected << u"GOODS %1"_s.arg(n);
        QCOMPARE(texts(document, u"cpmc"_s), expected);
        QCOMPARE(texts(document, u"TotalPackages"_s), QStringList { u"60"_s });
        QCOMPARE(texts(document, u"TotalVolume"_s), QStringList { u"30"_s });
    }

    void exportsToExcel_data() { layoutCheckPasses_data(); }

    // Both orders export; the totals come back as numbers.
    void exportsToExcel()
    {
        QFETCH(QString, layout);
        open();
        storeNote(u"DC260300001"_s, { { 1, 5, u"CTNS"_s, 10.5, 1.25 }, { 2, 6, u"BAGS"_s, 20, 2 } });
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        ReportXlsResult result = ReportXlsResult::Failed;
        // Runs on the preview before the recorder closes it and exports to booking.xls in the
        // temporary folder; result stays Failed if the callback never runs.
        PreviewRecorder recorder([this, &folder, &result](ReportWindow *preview) {
            result = ReportCapture::exportToExcel(preview, *m_prompter, folder.path(), u"booking"_s);
        });
        // Called directly rather than through print(), so this recorder with its export callback
        // is the only one alive.
        Booking::printBookingNote(layout, u"DC260300001"_s, nullptr, db());
        QCOMPARE(recorder.excelTools, QList<bool> { true });
        QCOMPARE(result, ReportXlsResult::Written);
        FreeXlReader reader(folder.filePath(u"booking.xls"_s));
        QVERIFY(reader.isOpen());
        QVERIFY(reader.select(0));
        QStringList cells;
        QList<double> numbers;
        // Numeric cells are kept apart from the text cells, so the totals are checked as numbers,
        // not as text.
        for (const QVariantList &row : reader.rowsOfCells()) {
            for (const QVariant &cell : row) {
                if (cell.typeId() == QMetaType::Double)
                    numbers << cell.toDouble();
                else
                    cells << cell.toString();
            }
        }
        // The title is taken from the recorded document because it differs between the two orders.
        for (const QString &text : { texts(recorder.documents.first(), u"Title"_s).value(0), u"GOODS 1"_s,
                 u"TOTAL WEIGHT & VOLUME"_s, u"O'NEIL LTD"_s })
            QVERIFY2(cells.contains(text), qPrintable(text));
        // These are the sums of the two lines: jianshu 5 + 6 = 11, zmz 10.5 + 20 = 30.5, hjtj 1.25
        // + 2 = 3.25.
        for (const double total : { 11.0, 30.5, 3.25 })
            QVERIFY2(numbers.contains(total), qPrintable(QString::number(total)));
    }

    // The generic order's PDF keeps its text.
    void genericPdfReadsBack()
    {
        open();
        storeNote(u"DC260300001"_s, { { 1, 5, u"CTNS"_s, 10.5, 1.25 }, { 2, 6, u"BAGS"_s, 20, 2 } });
        const ReportDocument document = print(s_generic, u"DC260300001"_s);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(u"booking.pdf"_s);
        QString error;
        // Renders the recorded document to the path and returns the text read back; error is set
        // when this fails.
        QString text = ReportCapture::pdfText(document, path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Spaces are removed from the extracted text, and the expected texts are written without
        // them, so spacing in the extraction does not matter.
        text.remove(u' ');
        for (const QString &printed : { u"BOOKINGORDER"_s, u"以下内容由托运人填写："_s, u"特约事项："_s,
                 u"1HIGHSTHAMBURG"_s, u"11"_s, u"30.5"_s, u"3.25"_s, u"TOTALWEIGHT&VOLUME"_s })
            QVERIFY2(text.contains(printed), qPrintable(u"missing \"%1\" in:\n%2"_s.arg(printed, text)));
    }
};

QTEST_MAIN(tst_BookingPrint)
#include "tst_bookingprint.moc"
