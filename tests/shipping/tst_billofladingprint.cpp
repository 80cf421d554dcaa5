/*
 * Tests the bill-of-lading print from the cy_HYtD_DjB window against a real database, once for
 * each backend row. open() stores one bill header whose columns all hold distinct texts, plus
 * three lines inserted out of line order, and then opens the registered window. printed() types a
 * print choice into Combo2, clicks Cmdprint and captures the preview's ReportDocument. The tests
 * then check several things: the chosen layout and its four carrier header labels, which stored
 * values print and which never do, the totals, page numbers, the Excel export read back with
 * workbookCells, and the text of a written PDF. init and cleanup reset the prompter, window and
 * database around every test.
 */
#include "platform/db/sql.h"
#include "platform/report/ui/reportsettings.h"
#include "platform/report/ui/reportwindow.h"
#include "shipping/carrierlayout.h"
#include "shipping/cy_hytd_djb.h"
#include "shipping/shippingwindows.h"
#include "tests/platform/report/reportcasefixture.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/freexlreader.h"
#include "tests/support/reportcapture.h"
#include "tests/support/windowdriver.h"

#include <QComboBox>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The bill's internal key (tdhm), shared by the header row and every line row; the page-model
// tests list it among the texts that must never print.
const QString s_key = u"TD260300001"_s;

// Every text printed on any page.
QSet<QString> printedTexts(const ReportDocument &document)
{
    // A set, so a text printed by several items or pages counts once; callers only test
    // membership.
    QSet<QString> texts;
    for (const ReportPage &page : document.pages) {
        for (const ReportItem &item : page.items) {
            // Items with no text are skipped, so an empty string never counts as printed.
            if (!item.text.isEmpty())
                texts.insert(item.text);
        }
    }
    return texts;
}

// The text of a label on the first page: empty when it prints nothing.
QString firstText(const ReportDocument &document, const QString &name)
{
    const QStringList texts = itemTexts(document, name);
    return texts.isEmpty() ? QString() : texts.first();
}

} // namespace

// The bill-of-lading print from its window: the print choices, the carrier header, the six layouts
// as page models, their Excel export and the generic bill's PDF.
class tst_BillOfLadingPrint : public QObject
{
    Q_OBJECT

private:
    // The database for the current backend row; cleanup() closes it after each test.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // Guarded pointer, so it becomes null if the window is destroyed rather than dangling.
    QPointer<RecordForm> m_window;

    // Null when no window is open or the open form is not a cy_HYtD_DjB.
    cy_HYtD_DjB *window() const { return qobject_cast<cy_HYtD_DjB *>(m_window.data()); }

    // One bill whose columns all hold distinct values, with three lines stored out of line order.
    void open(int extraLines = 0)
    {
        // On failure the test is marked failed and open() returns before any insert runs.
        SettingsTestSupport::openDatabase(m_db);
        if (QTest::currentTestFailed())
            return;
        // Twenty-nine columns bound to twenty-nine placeholders in order. Each value is unique, so
        // a printed text names its column: BL-SHOWN-7 is the shown number cw_tdhm, BOOK-9 the
        // header's dcdh, and 托运公司 the tygs.
        QVERIFY(m_db->exec(u"insert into cy_hytd_djb_h (tdhm, cw_tdhm, djrq, dcdh, tygs, shr, tzr, ship_name, zhgk, "
                           "xhgk, ycys, hyd, mdgk, zyqx, shr_dz, shr_phone, shr_fax, tygs_emc, tygs_edz, tygs_dz, "
                           "tygs_phone, tygs_fax, cygs, cygs_emc, cygs_dz, cygs_phone, cygs_fax, cygs_lxr, shdd) values "
                           "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
            { s_key, u"BL-SHOWN-7"_s, QDate(2026, 3, 5).startOfDay(), u"BOOK-9"_s, u"托运公司"_s,
                u"CONSIGNEE CO"_s, u"NOTIFY CO"_s, u"VESSEL V.8"_s, u"LOAD-PORT"_s, u"DISCH-PORT"_s,
                u"PRE-CARRIAGE"_s, u"ORIGIN-CN"_s, u"DELIVERY-PLACE"_s, u"DEADLINE-X"_s, u"CONS-ADDR"_s,
                u"CONS-TEL"_s, u"CONS-FAX"_s, u"SHIPPER EN"_s, u"SHIPPER ADDR"_s, u"发货地址"_s, u"SHIP-TEL"_s,
                u"SHIP-FAX"_s, u"承运公司"_s, u"CARRIER EN"_s, u"CARRIER-ADDR"_s, u"CARRIER-TEL"_s,
                u"CARRIER-FAX"_s, u"CARRIER-MAN"_s, u"RECEIPT-PLACE"_s }));
        // Fourteen columns; per-line values come from the lines table plus the line number suffix.
        const QString line = u"insert into cy_hytd_djb_b (tdhm, xh, dcdh, fpbh, htbh, madol, gfh, xjh, cpmc, cpgg, "
                             "jianshu, b_zdw, zmz, hjtj) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
        // Each entry is xh, jianshu, b_zdw, zmz, hjtj, inserted in the order 3, 1, 2 so that the
        // print must sort by xh. The totals are jianshu 30.5+10+20 = 60.5, zmz 300+100.25+200 =
        // 600.25 and hjtj 3+1.5+2.25 = 6.75.
        const QList<QVariantList> lines { { 3, 30.5, u"CARTONS"_s, 300, 3 }, { 1, 10, u"BALES"_s, 100.25, 1.5 },
            { 2, 20, u"DRUMS"_s, 200, 2.25 } };
        for (const QVariantList &l : lines) {
            const QString n = l.at(0).toString();
            // Line dcdh is DC-INTERNAL, unlike the header's BOOK-9, so the tests can tell which of
            // the two a layout prints.
            QVERIFY(m_db->exec(line, { s_key, l.at(0), u"DC-INTERNAL"_s, u"FP-"_s + n, u"HT-"_s + n, u"MARK"_s + n,
                                         u"GFH"_s + n, u"XJH"_s + n, u"GOODS"_s + n, u"SIZE"_s + n, l.at(1), l.at(2),
                                         l.at(3), l.at(4) }));
        }
        // Extra lines are numbered from 4 with jianshu 1 each; open(11) gives fourteen lines and a
        // jianshu total of 60.5 + 11 = 71.5.
        for (int i = 0; i < extraLines; ++i)
            QVERIFY(m_db->exec(line, { s_key, 4 + i, u"DC-INTERNAL"_s, u""_s, u""_s, u"M"_s, u"G"_s, u""_s,
                                         u"MORE"_s, u""_s, 1, u"CTNS"_s, 1, 1 }));
        // Opened only after the rows exist, so the window loads this bill.
        SettingsTestSupport::openWindow(m_window, u"cy_HYtD_DjB"_s);
    }

    // Prints with that choice; no value when no preview opened.
    std::optional<ReportDocument> printed(const QString &choice,
        const std::function<void(ReportWindow *)> &inPreview = {})
    {
        // The choice is set as edit text, not picked from the list, so texts with blanks or
        // another case reach the print exactly as typed.
        WindowDriver::get<QComboBox>(m_window, u"Combo2"_s)->setEditText(choice);
        // The click runs inside the capture. inPreview receives the preview window while it is
        // open, which lets excelExport drive its Excel tool.
        return ReportCapture::shown([this] { WindowDriver::click(m_window, u"Cmdprint"_s); }, inPreview);
    }

private Q_SLOTS:
    // Every test runs once for each backend row these add.
    void initTestCase_data() { TestDatabase::addBackendRows(); }

    void initTestCase()
    {
        SettingsTestSupport::initTestCase(SettingsTestSupport::Windows::Unregistered);
        registerShippingWindows();
        // Layouts are read from the source tree's layouts folder, so CORVANE_SOURCE_DIR must point
        // at the sources.
        ReportSettings::setLayoutFolders({ qEnvironmentVariable("CORVANE_SOURCE_DIR") + u"/layouts"_s });
    }

    void init() { SettingsTestSupport::init(m_prompter); }
    void cleanup() { SettingsTestSupport::cleanup(m_window, m_prompter, m_db); }

    // Matching ignores blanks around a choice but not case or character width: YangMing fails
    // where YangMinG prints, and half-width CMA(ANL) fails where full-width prints. A bare 马士基
    // without 提单 also prints nothing.
    void choices_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("layout"); // empty: nothing prints
        // The four header labels in order; each row's expected list is compared by index.
        QTest::addColumn<QStringList>("header"); // L_cwgs, L_yWmC, L_FAx, L_teL
        // All four labels print nothing.
        const QStringList none { QString(), QString(), QString(), QString() };
        QTest::newRow("马士基提单 with blanks") << u"  马士基提单 "_s << u"CY_HYTD_mSj_Rpt"_s << none;
        QTest::newRow("马士基 alone") << u"马士基"_s << QString() << none;
        QTest::newRow("YangMing with a small g") << u"YangMing提单"_s << QString() << none;
        QTest::newRow("YangMinG") << u"YangMinG提单"_s << u"CY_HYTD_WanNe_Rpt"_s
                                  << QStringList { QString(), u"YANG MING LINE"_s, u"Fax:"_s, u"Tel:"_s };
        QTest::newRow("CMA(ANL) half-width") << u"CMA(ANL)提单"_s << QString() << none;
        QTest::newRow("CMA（ANL） full-width")
            << u"CMA（ANL）提单"_s << u"CY_HYTD_WanNe_Rpt"_s
            << QStringList { QString(), u"CMA CGM(CHINA) SHIPPING CO.,LTD SHENZHEN BRANCH"_s, u"Fax:"_s, u"Tel:"_s };
        // An empty choice still prints, with the WanNe layout and a blank header.
        QTest::newRow("empty") << QString() << u"CY_HYTD_WanNe_Rpt"_s << none;
        QTest::newRow("通用提单") << u"通用提单"_s << u"CY_HYTD_RPT"_s << none;
        QTest::newRow("APL提单") << u"APL提单"_s << u"CY_HYTD_RPT"_s << none;
        QTest::newRow("广州海运提单") << u"广州海运提单"_s << u"CY_hytd_GH_rpt"_s << none;
        QTest::newRow("中国外运提单") << u"中国外运提单"_s << u"CY_HYTD_ZgWy_Rpt"_s << none;
        QTest::newRow("HAPAG_LIOYD提单") << u"HAPAG_LIOYD提单"_s << u"Cy_HytD_Hapag_Rpt"_s << none;
        // MSC prints a name on both lines and a Fax: label, but leaves the Tel: label blank.
        QTest::newRow("MSC: no telephone line")
            << u"MSC提单"_s << u"CY_HYTD_WanNe_Rpt"_s
            << QStringList { u"MEDITERRANEAN SHIPPING COMPANY S.A.GENNVA"_s,
                   u"MEDITERRANEAN SHIPPING COMPANY(HONGKONG) LIMITED"_s, u"Fax:"_s, QString() };
        QTest::newRow("川崎: leading blank kept")
            << u"川崎提单"_s << u"CY_HYTD_WanNe_Rpt"_s
            << QStringList { u"川崎汽船（中国）有限公司"_s, u" K LINE（CHINA）CO.,LTD SHENZHEN BRANCH"_s, u"Fax:"_s,
                   u"Tel:"_s };
    }

    void choices()
    {
        QFETCH(QString, choice);
        QFETCH(QString, layout);
        QFETCH(QStringList, header);
        open();
        const std::optional<ReportDocument> document = printed(choice);
        // No row raises a message, even one that prints nothing: an unmatched choice is dropped
        // silently.
        QVERIFY2(m_prompter->messages().isEmpty(), qPrintable(m_prompter->lastMessage()));
        if (layout.isEmpty()) {
            QVERIFY(!document);
            // For each choice that prints nothing, the lookup finds no entry either.
            QVERIFY(!BillOfLading::carrierLayoutFor(choice));
            return;
        }
        QVERIFY(document);
        QCOMPARE(document->layoutName, layout);
        const QStringList labels { u"L_cwgs"_s, u"L_yWmC"_s, u"L_FAx"_s, u"L_teL"_s };
        for (qsizetype i = 0; i < labels.size(); ++i)
            QCOMPARE(firstText(*document, labels.at(i)), header.at(i));
    }

    void everyListEntryPrints()
    {
        // 19 choices in the list and 20 layout entries. Every listed choice resolves to an entry,
        // and 13 of those entries carry a carrier header.
        QCOMPARE(BillOfLading::printChoices().size(), 19);
        QCOMPARE(BillOfLading::carrierLayouts().size(), 20);
        int carriers = 0;
        for (const QString &choice : BillOfLading::printChoices()) {
            const BillOfLading::CarrierLayout *entry = BillOfLading::carrierLayoutFor(choice);
            QVERIFY2(entry, qPrintable(choice));
            carriers += entry->carrierHeader ? 1 : 0;
        }
        QCOMPARE(carriers, 13);
    }

    // Each print writes all four carrier lines: nothing of an earlier carrier shows.
    void carrierHeaderNeverCarriesOver()
    {
        open();
        std::optional<ReportDocument> document = printed(u"韩进提单"_s);
        QVERIFY(document);
        QCOMPARE(firstText(*document, u"L_yWmC"_s), u"AS AGENT HANJIN SHIPPING SHENZHEN OFFICE"_s);
        // 铁行渣华 is matched without the 提单 suffix.
        document = printed(u"铁行渣华"_s);
        QVERIFY(document);
        QCOMPARE(firstText(*document, u"L_cwgs"_s), u"铁行渣华(中国)船务公司深圳分公司"_s);
        // 韩进's second line must be blank now, not left over from the previous print.
        QCOMPARE(firstText(*document, u"L_yWmC"_s), QString());
        QCOMPARE(firstText(*document, u"L_FAx"_s), u"Fax:"_s);
        QCOMPARE(firstText(*document, u"L_teL"_s), u"Tel:"_s);
        // An empty choice clears all four labels.
        document = printed(QString());
        QVERIFY(document);
        for (const QString &label : { u"L_cwgs"_s, u"L_yWmC"_s, u"L_FAx"_s, u"L_teL"_s })
            QCOMPARE(firstText(*document, label), QString());
    }

    void printNeedsABill()
    {
        open();
        // Lines are deleted before headers, then the window requeries so it holds no current
        // record.
        QVERIFY(m_db->exec(u"delete from cy_hytd_djb_b"_s));
        QVERIFY(m_db->exec(u"delete from cy_hytd_djb_h"_s));
        window()->recordset()->requery();
        QVERIFY(!printed(u"通用提单"_s));
        QCOMPARE(m_prompter->lastMessage(), u"没有当前记录，不能打印！"_s);
        QCOMPARE(m_prompter->last()->style, 16);
        // A new bill not saved yet has its key: the layout opens without its rows.
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        // Clear the earlier refusal so the count below covers this print only.
        m_prompter->clear();
        const std::optional<ReportDocument> document = printed(u"通用提单"_s);
        QVERIFY(document);
        QCOMPARE(m_prompter->messages().size(), 0);
        // GOODS1 belonged to the deleted lines; an unsaved new bill has none.
        QVERIFY(!printedTexts(*document).contains(u"GOODS1"_s));
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
    }

    void pageModels_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("prints");
        QTest::addColumn<QStringList>("never");
        // Texts every layout in this table prints, taken from both the header and the lines.
        const QStringList common { u"SHIPPER EN"_s, u"SHIPPER ADDR"_s, u"SHIP-TEL"_s, u"SHIP-FAX"_s, u"CONSIGNEE CO"_s,
            u"CONS-ADDR"_s, u"CONS-TEL"_s, u"CONS-FAX"_s, u"NOTIFY CO"_s, u"VESSEL V.8"_s, u"LOAD-PORT"_s,
            u"DISCH-PORT"_s, u"DELIVERY-PLACE"_s, u"GFH1"_s, u"MARK3"_s, u"GOODS2"_s, u"BALES"_s, u"100.25"_s,
            u"2.25"_s };
        // Texts no layout prints: the Chinese company names and addresses, the deadline, the
        // carrier contact, line invoice and contract numbers, the lines' internal note key and the
        // bill's own key.
        const QStringList stored { u"托运公司"_s, u"DEADLINE-X"_s, u"发货地址"_s, u"承运公司"_s, u"CARRIER-ADDR"_s,
            u"CARRIER-MAN"_s, u"FP-1"_s, u"HT-1"_s, u"DC-INTERNAL"_s, s_key };
        // Empty choice, captioned 通用海运提单; it prints no totals, so 60.5 is in its never list.
        QTest::newRow("generic") << QString() << u"通用海运提单"_s
                                 << common + QStringList { u"BL-SHOWN-7"_s, u"BOOK-9"_s, u"PRE-CARRIAGE"_s,
                                        u"RECEIPT-PLACE"_s, u"OCEAN BILL OF LADING"_s, u"AS AGENT FOR THE CARRIER"_s }
                                 << stored + QStringList { u"CARRIER EN"_s, u"ORIGIN-CN"_s, u"SIZE1"_s, u"XJH1"_s, u"60.5"_s };
        QTest::newRow("general") << u"通用提单"_s << u"海运提单_打印"_s
                                 << common + QStringList { u"BL-SHOWN-7"_s, u"BOOK-9"_s, u"PRE-CARRIAGE"_s,
                                        u"RECEIPT-PLACE"_s, u"ORIGIN-CN"_s, u"CARRIER EN"_s, u"SIZE1"_s, u"XJH1"_s,
                                        u"60.5"_s, u"600.25"_s, u"6.75"_s, u"BOOKING NUBMER"_s, u"L/B NUBMER"_s }
                                 << stored;
        // Guangzhou prints the totals but neither receipt place, origin nor carrier English name.
        QTest::newRow("Guangzhou") << u"广州海运提单"_s << u"广州海运提单"_s
                                   << common + QStringList { u"BL-SHOWN-7"_s, u"BOOK-9"_s, u"PRE-CARRIAGE"_s,
                                          u"60.5"_s, u"600.25"_s, u"6.75"_s, u"OCEANBILL OF LADING"_s,
                                          u"GUANGZHOU MARITIME TRASPORT GROUP INTERNATIONAL"_s }
                                   << stored + QStringList { u"RECEIPT-PLACE"_s, u"ORIGIN-CN"_s, u"SIZE1"_s,
                                          u"XJH1"_s, u"CARRIER EN"_s };
        QTest::newRow("Maersk") << u"马士基提单"_s << u"马士基海运提单"_s
                                << common + QStringList { u"BL-SHOWN-7"_s, u"BOOK-9"_s, u"PRE-CARRIAGE"_s,
                                       u"ORIGIN-CN"_s, u"XJH1"_s, u"MAERSK SEALAND"_s,
                                       u"COMBINED TRANSPORT BILL OF LADING"_s }
                                << stored + QStringList { u"SIZE1"_s, u"60.5"_s, u"RECEIPT-PLACE"_s, u"CARRIER EN"_s };
        // Sinotrans leaves out the booking number BOOK-9.
        QTest::newRow("Sinotrans: no booking number")
            << u"中国外运提单"_s << u"中国外运提单"_s
            << common + QStringList { u"BL-SHOWN-7"_s, u"PRE-CARRIAGE"_s, u"SINOTRANS LIMITED"_s, u"中国外运股份有限公司"_s,
                   u"№ AS AGENT"_s }
            << stored + QStringList { u"BOOK-9"_s, u"RECEIPT-PLACE"_s, u"ORIGIN-CN"_s, u"60.5"_s, u"SIZE1"_s };
        // Hapag prints neither the shown bill number nor the booking number; excelExport checks
        // DELIVERY-PLACE for it instead.
        QTest::newRow("Hapag: no bill-of-lading number")
            << u"HAPAG_LIOYD提单"_s << u"Hapag 订舱单输出"_s
            << common + QStringList { u"PRE-CARRIAGE"_s, u"ORIGIN-CN"_s, u"RECEIPT-PLACE"_s, u"Hapag-lioyd"_s,
                   u"№ AS AGENT"_s, u"Consignee 's Reference:"_s }
            << stored + QStringList { u"BL-SHOWN-7"_s, u"BOOK-9"_s, u"60.5"_s, u"SIZE1"_s, u"XJH1"_s };
    }

    void pageModels()
    {
        QFETCH(QString, choice);
        QFETCH(QString, caption);
        QFETCH(QStringList, prints);
        QFETCH(QStringList, never);
        open();
        const std::optional<ReportDocument> document = printed(choice);
        QVERIFY(document);
        QCOMPARE(document->caption, caption);
        // Three lines fit on one page.
        QCOMPARE(document->pages.size(), 1);
        const QSet<QString> texts = printedTexts(*document);
        for (const QString &text : std::as_const(prints))
            QVERIFY2(texts.contains(text), qPrintable(u"missing: "_s + text));
        for (const QString &text : std::as_const(never))
            QVERIFY2(!texts.contains(text), qPrintable(u"printed: "_s + text));
        // The lines by their line number, one band each.
        QCOMPARE(itemTexts(*document, u"cpmc"_s), (QStringList { u"GOODS1"_s, u"GOODS2"_s, u"GOODS3"_s }));
        // A total stands beside the last line's kind of packages.
        if (texts.contains(u"60.5"_s)) {
            QCOMPARE(itemTexts(*document, u"SumJianshu"_s), QStringList { u"60.5"_s });
            QCOMPARE(itemTexts(*document, u"LastKind"_s), QStringList { u"CARTONS"_s });
            QCOMPARE(itemTexts(*document, u"SumZmz"_s), QStringList { u"600.25"_s });
            QCOMPARE(itemTexts(*document, u"SumHjtj"_s), QStringList { u"6.75"_s });
        }
        // Everything stays on the page.
        for (const ReportItem &item : document->pages.first().items) {
            // A line item's area is the rectangle of its endpoints, normalized so a line drawn
            // right-to-left or bottom-to-top still yields its true right and bottom.
            const QRect area = item.kind == ReportItemKind::Line ? QRect(item.line.p1(), item.line.p2()).normalized()
                                                                 : item.rect;
            // Only the right and bottom edges are held to the page size.
            QVERIFY2(area.right() <= document->pageSize.width() && area.bottom() <= document->pageSize.height(),
                qPrintable(item.name));
        }
    }

    void pageNumbers()
    {
        // Fourteen lines need a second page with the APL layout.
        open(11); // fourteen lines: two pages
        const std::optional<ReportDocument> document = printed(u"APL提单"_s);
        QVERIFY(document);
        QCOMPARE(document->pages.size(), 2);
        // L_Pages prints each page's number once.
        QCOMPARE(itemTexts(*document, u"L_Pages"_s), (QStringList { u"1"_s, u"2"_s }));
        // A single total over both pages: 60.5 + 11 × 1 = 71.5.
        QCOMPARE(itemTexts(*document, u"SumJianshu"_s), QStringList { u"71.5"_s });
    }

    void excelExport_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("number");
        QTest::newRow("generic") << u"韩进提单"_s << u"BL-SHOWN-7"_s;
        QTest::newRow("general") << u"通用提单"_s << u"BL-SHOWN-7"_s;
        QTest::newRow("Guangzhou") << u"广州海运提单"_s << u"BL-SHOWN-7"_s;
        QTest::newRow("Maersk") << u"马士基提单"_s << u"BL-SHOWN-7"_s;
        QTest::newRow("Sinotrans") << u"中国外运提单"_s << u"BL-SHOWN-7"_s;
        QTest::newRow("Hapag") << u"HAPAG_LIOYD提单"_s << u"DELIVERY-PLACE"_s;
    }

    void excelExport()
    {
        QFETCH(QString, choice);
        QFETCH(QString, number);
        open();
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // Both start at failure values, so a preview callback that never runs fails the checks
        // below.
        ReportXlsResult result = ReportXlsResult::Failed;
        bool tool = false;
        const std::optional<ReportDocument> document
            = printed(choice, [this, &folder, &result, &tool](ReportWindow *preview) {
                  // Read inside the callback, since the preview exists only while the capture
                  // runs.
                  tool = preview->hasExcelTool();
                  result = ReportCapture::exportToExcel(preview, *m_prompter, folder.path(), u"bill"_s);
              });
        QVERIFY(document);
        QVERIFY(tool);
        QCOMPARE(result, ReportXlsResult::Written);
        // workbookCells returns an empty list for an unreadable file, so the contains checks then
        // fail.
        const QStringList cells = workbookCells(folder.filePath(u"bill.xls"_s));
        for (const QString &text : { number, u"GOODS3"_s, u"SHIPPER EN"_s })
            QVERIFY2(cells.contains(text), qPrintable(text));
    }

    void genericPdfReadsBack()
    {
        open();
        const std::optional<ReportDocument> document = printed(u"深圳中远提单"_s);
        QVERIFY(document);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString pdf = folder.filePath(u"bill.pdf"_s);
        QString error;
        const QString text = ReportCapture::pdfText(*document, pdf, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Blanks are removed from the extracted text, and the expected strings are written without
        // blanks, so spacing in the PDF text does not matter.
        QString packed = text;
        packed.remove(u' ');
        for (const QString &printed : { u"深圳市中远国际货运有限公司"_s, u"COSCOSHENZHENINTERNATIONALFREIGHTCO.,LTD"_s,
                 u"OCEANBILLOFLADING"_s, u"BL-SHOWN-7"_s, u"100.25"_s, u"300"_s, u"2.25"_s, u"GOODS1"_s })
            QVERIFY2(packed.contains(printed), qPrintable(u"missing \"%1\" in:\n%2"_s.arg(printed, text)));
    }
};

QTEST_MAIN(tst_BillOfLadingPrint)
#include "tst_billofladingprint.moc"
