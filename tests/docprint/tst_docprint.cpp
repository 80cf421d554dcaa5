/*
 * Tests a sheet's document prints below the window by calling the print functions with a context
 * built from the database, and once through the sheet window itself. SheetContext plays the
 * window's part: it loads a sheet's header row and answers the number, clause and header questions
 * that the print functions ask. Tests call open or openRealSheet to fill a fresh database, then
 * either inspect the report request a document prepares, or capture the preview a print opens
 * through captured and printed and compare its labels, pages and pictures. Some captured documents
 * are also written to .xls or PDF and read back. The real sheet's pages are checked for text
 * outside its cells or rules and for small type.
 */
#include "docprint/invoiceprints.h"
#include "docprint/mailingletterhead.h"
#include "docprint/sheetdocument.h"
#include "docsheet/docsheetwindows.h"
#include "forms/recordform.h"
#include "frame/amountwords.h"
#include "platform/db/sql.h"
#include "platform/report/reportlayoutloader.h"
#include "platform/report/reportpdfwriter.h"
#include "platform/report/reportxlsexporter.h"
#include "platform/report/ui/reportsettings.h"
#include "platform/report/ui/reportwindow.h"
#include "platform/report/ui/showreport.h"
#include "tests/platform/report/reportcasefixture.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/freexlreader.h"
#include "tests/support/reportcapture.h"
#include "tests/support/windowdriver.h"

#include <QComboBox>
#include <QPointer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A window's view of one sheet, as the document prints read it: the number box, the clause and
// its boxes, and the header record read from the database.
class SheetContext : public PrintContext
{
public:
    // Reads the whole header row once, at construction. The number is trimmed for the query, while
    // invoiceNumber returns it as given. Column names become lowercase keys, so headerValue finds
    // a column whatever case it is asked in. If the query fails or finds no row, the header stays
    // empty, the clause is empty and the box is unticked.
    SheetContext(const Database &db, const QString &number)
        : m_db(db)
        , m_number(number)
    {
        QSqlQuery query(db.sql());
        QString error;
        if (Sql::exec(query, u"select * from yy_mxb_h where fpbh = ?"_s, { number.trimmed() }, &error)
            && query.next()) {
            const QSqlRecord record = query.record();
            for (int c = 0; c < record.count(); ++c)
                m_header.insert(record.fieldName(c).toLower(), query.value(c));
        }
        // The clause and the tick come from the tstk and xsfp columns; a missing or NULL column
        // gives an empty clause and false.
        m_clause = m_header.value(u"tstk"_s).toString();
        m_ticked = m_header.value(u"xsfp"_s).toBool();
    }

    QString invoiceNumber() const override { return m_number; }
    QString specialClause() const override { return m_clause; }
    // Only the Invoices box can report ticked; every other box answers false whatever xsfp holds.
    bool isClauseTicked(ClauseBox box) const override { return box == ClauseBox::Invoices && m_ticked; }
    QVariant headerValue(const QString &column) const override { return m_header.value(column.toLower()); }
    Database printDatabase() const override { return m_db; }

    Database m_db;
    QString m_number;
    QString m_clause;
    bool m_ticked = false;
    QVariantHash m_header;
};

// A null value of string type: bound as a parameter it stores SQL NULL.
const QVariant s_null = QVariant(QMetaType(QMetaType::QString));

// Expected English words built through the same two functions the amount passes through, so the
// tests check which amount is spelled rather than how it is spelled.
QString words(double amount)
{
    QString figure = NumberText(amount);
    return AmountInEnglishWords(figure);
}

// Expected Chinese capitals from the library function; the declaration test also compares one of
// them against a fixed text.
QString capitals(double amount)
{
    return AmountInChineseCapitals(amount);
}

} // namespace

// The document prints of a sheet: the choice, the common steps of each document, the captions
// and page models of the invoices, the export invoice and the tax-refund customs declaration,
// their openers, and their output to PDF and .xls.
class tst_DocPrint : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    QPointer<RecordForm> m_window;
    QTemporaryDir m_folder;

    // FP1: lines of categories A, B, A (1000 pieces in 50 cartons, 500 kg net, 550 kg gross,
    // 1000.00 in all), a 5 % commission, units, a logo and a ticked clause. FP2: 1234.50 in two
    // lines, 1250.5 kg gross, no net weight. FP3: a header alone, no logo, units, rate or currency.
    void open()
    {
        // Unlike the bill tests, open only fills the database; a test that needs the window opens
        // it itself.
        SettingsTestSupport::openDatabase(m_db);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(writePicture(m_folder.filePath(u"logo.png"_s), Qt::blue));
        // Thirteen columns, matched in order by each of the three value lists below.
        const QString header = u"insert into yy_mxb_h (fpbh, djrq, khmc, bizh, yjl, logo, dw, b_zdw, tstk, xsfp, "
                               "e_gsmc, gsmc, hgbm) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
        const QDateTime date(QDate(2026, 3, 9), QTime(0, 0));
        // FP1's logo path and its clause both carry blanks on either side; the expected labels
        // show both of them trimmed.
        QVERIFY(m_db->exec(header,
            { u"FP1"_s, date, u"ACME LTD"_s, u"USD"_s, 5, u"  "_s + m_folder.filePath(u"logo.png"_s) + u" "_s,
                u"PCS"_s, u"CTNS"_s, u" CLAUSE ONE "_s, true, u"EAST CO"_s, u"东方公司"_s, u"HG001"_s }));
        QVERIFY(m_db->exec(header,
            { u"FP2"_s, date, u"BETA INC"_s, u"EUR"_s, 0, s_null, u"SETS"_s, u"BALES"_s, s_null, false,
                u"WEST CO"_s, u"西方公司"_s, u"HG002"_s }));
        QVERIFY(m_db->exec(header,
            { u"FP3"_s, date, u"GAMMA"_s, s_null, s_null, s_null, s_null, s_null, u"CLAUSE THREE"_s, false,
                u"NORTH CO"_s, s_null, s_null }));
        const QString line = u"insert into yy_mxb_b (fpbh, xh, cplb, cpbh, cpmc, sl, dw, dj, je, jianshu, zjz, "
                             "zmz, jkdj, jmdj) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
        // FP1: 600 + 100 + 300 = 1000 pieces, 30 + 5 + 15 = 50 cartons, 300 + 50 + 150 = 500 kg
        // net, 330 + 55 + 165 = 550 kg gross. FP2: 10 + 1 = 11 sets, 3 + 4 = 7 bales, 1000 + 234.5
        // = 1234.5, 1000 + 250.5 = 1250.5 kg gross, and a NULL net that prints as 0.
        const QList<QVariantList> lines {
            { u"FP1"_s, 1, u"A"_s, u"A1"_s, u"FRAME"_s, 600, u"PCS"_s, 1.0, 600.0, 30, 300, 330, 0.6, 0.4 },
            { u"FP1"_s, 2, u"B"_s, u"B1"_s, u"MIRROR"_s, 100, u"PCS"_s, 1.0, 100.0, 5, 50, 55, 1.0, 0.0 },
            { u"FP1"_s, 3, u"A"_s, u"A2"_s, u"BOX"_s, 300, u"PCS"_s, 1.0, 300.0, 15, 150, 165, 1.0, 0.0 },
            { u"FP2"_s, 1, u"C"_s, u"C1"_s, u"TABLE"_s, 10, u"SETS"_s, 100.0, 1000.0, 3, s_null, 1000, 1.0, 0.0 },
            { u"FP2"_s, 2, u"C"_s, u"C2"_s, u"CHAIR"_s, 1, u"SETS"_s, 234.5, 234.5, 4, s_null, 250.5, 1.0, 0.0 },
        };
        for (const QVariantList &values : lines)
            QVERIFY(m_db->exec(line, values));
    }

    // X261200001: a sheet as a real one is filled in: names and addresses of 38 to 49 characters,
    // a vessel and voyage, an L/C number of 16 characters, a place of origin of 15 Chinese
    // characters, marks of three lines, and three lines of goods for 6,360.00, 288 kg net.
    void openRealSheet()
    {
        SettingsTestSupport::openDatabase(m_db);
        if (QTest::currentTestFailed())
            return;
        const QDateTime date(QDate(2026, 12, 9), QTime(0, 0));
        // Pairs keep each column name next to its value; the loop below turns them into the column
        // list, one placeholder per column and the bound values, so a column is added or removed
        // in one place.
        const QList<std::pair<QString, QVariant>> header {
            { u"fpbh"_s, u"X261200001"_s },
            { u"djbh"_s, u"X261200001"_s },
            { u"djrq"_s, date },
            { u"khmc"_s, u"HANSEATIC HOME FURNISHING TRADING GMBH"_s },
            { u"khdz"_s, u"SPEICHERSTADT 12, 20457 HAMBURG, GERMANY"_s },
            { u"gsmc"_s, u"宁波常青家居装饰进出口有限公司"_s },
            { u"e_gsmc"_s, u"NINGBO EVERGREEN HOME DECOR IMP. & EXP. CO., LTD."_s },
            { u"e_gsdz"_s, u"NO.188 EAST RIVER ROAD, YINZHOU, NINGBO, CHINA"_s },
            { u"gsdz"_s, u"浙江省宁波市鄞州区东江路188号"_s },
            { u"phone"_s, u"0049-40-3012345"_s },
            { u"fax"_s, u"0049-40-3012346"_s },
            { u"gs_phone"_s, u"0086-574-87654321"_s },
            { u"gs_fax"_s, u"0086-574-87654322"_s },
            { u"bizh"_s, u"USD"_s },
            { u"ship_name"_s, u"COSCO SHIPPING CAPRICORN V.0278W"_s },
            { u"xyzh"_s, u"LC26120FS0001823"_s },
            { u"zygk"_s, u"NINGBO, CHINA"_s },
            { u"mdgk"_s, u"HAMBURG, GERMANY"_s },
            { u"zkg"_s, u"ROTTERDAM"_s },
            { u"htbh"_s, u"ST26-1200018"_s },
            { u"myxz"_s, u"一般贸易"_s },
            { u"fkfs"_s, u"L/C AT SIGHT"_s },
            { u"bank_name"_s, u"BANK OF CHINA NINGBO BRANCH"_s },
            { u"bank_code"_s, u"3815 5820 0188 0912"_s },
            { u"ysfs"_s, u"BY SEA"_s },
            { u"hyd"_s, u"浙江省金华市义乌市佛堂镇工业区"_s },
            { u"madol"_s, u"E.H.T.\nHAMBURG\nC/NO.1-120"_s },
            { u"yjl"_s, 3 },
            { u"dw"_s, u"PCS"_s },
            { u"b_zdw"_s, u"CTNS"_s },
            { u"kzyh"_s, u"DEUTSCHE BANK AG HAMBURG BRANCH"_s },
            { u"kzje"_s, 6360.0 },
            { u"kzrq"_s, date },
            { u"xyzyxq"_s, date.addDays(45) },
            { u"zhuanchuan"_s, u"ALLOWED"_s },
            { u"fpzy"_s, u"ALLOWED"_s },
            { u"mygb"_s, u"GERMANY"_s },
            { u"zyqx"_s, u"LATEST DEC. 31, 2026"_s },
            { u"xfgb"_s, u"德国"_s },
            { u"sjzch"_s, u"3302600123"_s },
            { u"qyrq"_s, date },
            { u"jzxh"_s, u"1X40'HQ"_s },
            { u"fthm"_s, u"TGHU8812345/CN0402318"_s },
            { u"xszxd"_s, false },
        };
        QStringList names;
        QStringList marks;
        QVariantList values;
        for (const auto &[name, value] : header) {
            names << name;
            marks << u"?"_s;
            values << value;
        }
        // Only the values are bound; the names and placeholders are formatted into the statement.
        QVERIFY(m_db->exec(
            u"insert into yy_mxb_h (%1) values (%2)"_s.arg(names.join(u", "_s), marks.join(u", "_s)),
            values));
        // Three lines that differ only in product number and carton range: 1000 pieces at 2.12
        // make 2120.00 each, so the sheet totals 6,360.00 and 3 × 96 = 288 kg net. The range
        // 40n-39 to 40n gives 1-40, 41-80 and 81-120.
        for (int n = 1; n <= 3; ++n)
            QVERIFY(m_db->exec(
                u"insert into yy_mxb_b (fpbh, xh, htbh, cpbh, cpmc, yw_cpmc, gg, sl, dw, dj, je, jianshu, "
                "b_zdw, zjz, zmz, hjtj, jh, bacp) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                { u"X261200001"_s, n, u"ST26-1200018"_s, u"EH-PF3040-%1"_s.arg(n),
                    u"WOODEN PHOTO FRAMES WITH GLASS"_s, u"WOODEN PHOTO FRAMES WITH GLASS"_s, u"30X40CM"_s,
                    1000, u"PCS"_s, 2.12, 2120.0, 40, u"CTNS"_s, 96, 104, 1.25,
                    u"%1-%2"_s.arg(40 * n - 39).arg(40 * n), u"4414009000"_s }));
    }

    // The preview a print opens, as the operator sees it; closed at once.
    ReportDocument captured(const std::function<bool()> &print, bool *shown = nullptr, bool *maximized = nullptr)
    {
        // Runs print while ReportCapture watches for a preview, and the second callback records
        // whether the preview was maximized. shown is true only when print returned true and a
        // document was captured; with no preview the result is an empty document.
        bool result = false;
        bool wide = false;
        const std::optional<ReportDocument> document = ReportCapture::shown([&] { result = print(); },
            [&wide](ReportWindow *preview) { wide = preview->windowState().testFlag(Qt::WindowMaximized); });
        if (shown)
            *shown = result && document;
        if (maximized)
            *maximized = wide;
        return document.value_or(ReportDocument());
    }

    ReportDocument printed(const QString &choice, const QString &number, std::optional<int> layout = std::nullopt,
        bool *maximized = nullptr)
    {
        // A fresh context for each print, so every print reads the sheet's header as it stands in
        // the database at that moment.
        const SheetContext context(m_db->database(), number);
        return captured(
            [&] {
                // An unknown choice leaves document null, so print returns false and the result is
                // an empty document.
                const SheetDocument *document = findSheetDocument(choice);
                return document && printSheetDocument(*document, context, layout);
            },
            nullptr, maximized);
    }

    static int pictures(const ReportDocument &document)
    {
        return int(pictureItems(document, u"Image1"_s).size());
    }

    void addLines(const QString &number, int count)
    {
        for (int i = 0; i < count; ++i)
            QVERIFY(m_db->exec(u"insert into yy_mxb_b (fpbh, xh, cplb, cpbh, sl, je) values (?, ?, ?, ?, ?, ?)"_s,
                { number, 10 + i, u"A"_s, u"L%1"_s.arg(i), 1, 1.0 }));
    }

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        SettingsTestSupport::initTestCase();
        registerDocsheetWindows();
        // Layouts are read from the layouts folder under the source directory that the environment
        // names.
        ReportSettings::setLayoutFolders({ qEnvironmentVariable("CORVANE_SOURCE_DIR") + u"/layouts"_s });
    }
    void init() { SettingsTestSupport::init(m_prompter); }
    void cleanup() { SettingsTestSupport::cleanup(m_window, m_prompter, m_db); }

    // The choice compares the trimmed text exactly, in the list's order.
    void choice_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("layout");
        QTest::newRow("single-price invoice") << u"单价格发票"_s << u"yy_DjFp_Rpt"_s;
        // Blanks around the text are trimmed before it is compared.
        QTest::newRow("blanks around 发票") << u"  发票 "_s << u"YY_ENfp_Rpt"_s;
        QTest::newRow("英文发票: the same print") << u"英文发票"_s << u"YY_ENfp_Rpt"_s;
        QTest::newRow("export invoice") << u"出口专用发票"_s << u"YY_Sp_CkZy_Rpt"_s;
        QTest::newRow("declaration") << u"退税专用报关单"_s << u"YY_BGD_TsZy_RpT"_s;
        // Differs from the listed FormA only in case, and it still matches nothing.
        QTest::newRow("forma in small letters") << u"forma"_s << QString();
        QTest::newRow("unknown") << u"商业发票"_s << QString();
        QTest::newRow("empty") << u"   "_s << QString();
    }

    // Compares the first layout of the document found for the text, which is empty when nothing
    // matches. Only the cases with no layout go on to print, and PrintSheetDocument must then
    // return false without asking or telling anything.
    void choice()
    {
        QFETCH(QString, text);
        QFETCH(QString, layout);
        const SheetDocument *document = findSheetDocument(text);
        QCOMPARE(document ? document->layouts.value(0) : QString(), layout);
        if (!layout.isEmpty())
            return;
        // Nothing to print: no question, no message, no preview.
        open();
        const SheetContext context(m_db->database(), u"FP1"_s);
        QVERIFY(!PrintSheetDocument(context, text));
        QVERIFY(m_prompter->requests().isEmpty());
    }

    // The names must come back in exactly this order, and then each document must have a layout or
    // an open function.
    void listOrderAndEveryDocumentPrints()
    {
        QStringList names;
        for (const SheetDocument &document : sheetDocuments())
            names << document.name;
        QCOMPARE(names,
            (QStringList { u"单价格发票"_s, u"发票"_s, u"装箱单"_s, u"明细单"_s, u"产地证"_s, u"FormA"_s, u"报关单"_s,
                u"报关委托书"_s, u"报检单"_s, u"装船通知"_s, u"汇票"_s, u"产地证申请书"_s, u"FormA申请书"_s,
                u"寄单证明"_s, u"英文发票"_s, u"英文装箱单"_s, u"英文汇票"_s, u"出口专用发票"_s, u"退税专用报关单"_s }));
        // Every document prints a layout or opens its window.
        for (const SheetDocument &document : sheetDocuments())
            QVERIFY2(!document.layouts.isEmpty() || document.open, qPrintable(document.name));
    }

    // The steps of each document: the captions it writes and the rows it reads.
    void steps_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("layout");
        QTest::addColumn<QVariantHash>("labels");
        QTest::addColumn<QString>("order");
        // FP1's sums from its three lines: 1000 pieces in 50 cartons, 500 kg net and 550 kg gross.
        const QString totalLine = u" 1000PCS  IN 50CTNS  N.W: 500KgS  G.W: 550KgS"_s;
        // The words are for 950, which is FP1's 1000 less its 5 % rate; the logo label holds the
        // trimmed path.
        const QVariantHash invoice { { u"L_TsTK"_s, u"CLAUSE ONE"_s }, { u"Image1"_s, m_folder.filePath(u"logo.png"_s) },
            { u"L_TalAu"_s, totalLine }, { u"L_TalAM"_s, u"SAY USD  "_s + words(950) } };
        // Sorts by category, with NULL read as empty, puts lines without xh after numbered ones,
        // then sorts by xh and line_id. The single-price invoice sorts by category and product
        // name instead, and the export invoice and the declaration add no order.
        const QString byCategory = u" order by coalesce(cplb, ''), case when xh is null then 1 else 0 end, xh, line_id"_s;
        QTest::newRow("单价格发票") << u"单价格发票"_s << u"FP1"_s << 0 << invoice << u" order by cplb, cpmc"_s;
        QTest::newRow("发票") << u"发票"_s << u"FP1"_s << 0 << invoice << byCategory;
        QTest::newRow("英文发票") << u"英文发票"_s << u"FP1"_s << 0 << invoice << byCategory;
        QTest::newRow("发票 without lines, logo, units, rate")
            << u"发票"_s << u"FP3"_s << 0
            << QVariantHash { { u"L_TsTK"_s, QString() }, { u"Image1"_s, QString() }, { u"L_TalAu"_s, QString() },
                   { u"L_TalAM"_s, QString() } }
            << byCategory;
        // FP2: rate 0 keeps the full 1234.5 in the words, the NULL clause and logo print nothing,
        // and the NULL net weights sum to 0.
        QTest::newRow("发票, zero rate, NULL clause")
            << u"发票"_s << u"FP2"_s << 0
            << QVariantHash { { u"L_TsTK"_s, QString() }, { u"Image1"_s, QString() },
                   { u"L_TalAu"_s, u" 11SETS  IN 7BALES  N.W: 0KgS  G.W: 1250.5KgS"_s },
                   { u"L_TalAM"_s, u"SAY EUR  "_s + words(1234.5) } }
            << byCategory;
        // Layout 0 is the normal export invoice; layout 1, the overlay, also prints the total
        // figure.
        QTest::newRow("出口专用发票, normal")
            << u"出口专用发票"_s << u"FP2"_s << 0
            << QVariantHash { { u"L_YwJe"_s, words(1234.5) }, { u"L_ZwJe"_s, capitals(1234.5) } } << QString();
        QTest::newRow("出口专用发票, overlay")
            << u"出口专用发票"_s << u"FP2"_s << 1
            << QVariantHash { { u"L_YwJe"_s, words(1234.5) }, { u"L_ZwJe"_s, capitals(1234.5) },
                   { u"L_zjje"_s, u" 1234.5"_s } }
            << QString();
        // On the overlay, a sheet without lines gets a single blank in each total rather than
        // nothing.
        QTest::newRow("出口专用发票, overlay without lines")
            << u"出口专用发票"_s << u"FP3"_s << 1
            << QVariantHash { { u"L_YwJe"_s, u" "_s }, { u"L_ZwJe"_s, u" "_s }, { u"L_zjje"_s, u" "_s } } << QString();
        // FP2 gives 7 packages, 0 net and 1250.5 gross, and the amount in capitals is for 1234.5.
        QTest::newRow("退税专用报关单")
            << u"退税专用报关单"_s << u"FP2"_s << 0
            << QVariantHash { { u"L_Zjs"_s, u"7"_s }, { u"L_ZjZ"_s, u"0"_s }, { u"L_ZMZ"_s, u"1250.5"_s },
                   { u"L_hzje"_s, capitals(1234.5) } }
            << QString();
        QTest::newRow("退税专用报关单 without lines")
            << u"退税专用报关单"_s << u"FP3"_s << 0
            << QVariantHash { { u"L_Zjs"_s, QString() }, { u"L_ZjZ"_s, QString() }, { u"L_ZMZ"_s, QString() },
                   { u"L_hzje"_s, QString() } }
            << QString();
    }

    // Prepares the request without printing, so the test sees exactly what the layout would be
    // filled with: the layout at the given index, every label, the select on yy_mxb_rpt for the
    // sheet plus the document's order, and the sheet number as the only parameter.
    void steps()
    {
        QFETCH(QString, choice);
        QFETCH(QString, number);
        QFETCH(int, layout);
        QFETCH(QVariantHash, labels);
        QFETCH(QString, order);
        open();
        const SheetDocument *document = findSheetDocument(choice);
        QVERIFY(document);
        const SheetContext context(m_db->database(), number);
        const std::optional<ReportRequest> request = prepareSheetDocument(*document, context, layout);
        QVERIFY(request);
        QCOMPARE(request->layout, document->layouts.at(layout));
        QCOMPARE(request->labels, labels);
        QCOMPARE(request->statement, u"select * from yy_mxb_rpt where fpbh = ?"_s + order);
        QCOMPARE(request->parameters, QVariantList { number });
        QVERIFY(m_prompter->requests().isEmpty());
    }

    // The export invoice asks first and refuses a missing sheet after the answer; the declaration
    // refuses it at once. Neither opens a preview then.
    void guard_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("出口专用发票") << u"出口专用发票"_s
                                      << QStringList { u"是否套打？否，则正常打印。"_s, u"没有当前记录，不能打印！"_s };
        QTest::newRow("退税专用报关单") << u"退税专用报关单"_s << QStringList { u"没有当前记录，不能打印！"_s };
    }

    void guard()
    {
        QFETCH(QString, choice);
        QFETCH(QStringList, shown);
        open();
        // The answer is scripted before the print, so the export invoice's question is answered
        // Yes.
        m_prompter->answer(PromptAnswer::Yes);
        // A number of two blanks is trimmed to empty for the query, so no sheet is found.
        const SheetContext context(m_db->database(), u"  "_s);
        QVERIFY(!PrintSheetDocument(context, choice));
        // Every prompt is collected in order and compared whole; the last must have style 16, and
        // where a question came first it must have style 68.
        QStringList texts;
        for (const PromptRequest &request : m_prompter->messages())
            texts << request.text;
        QCOMPARE(texts, shown);
        QCOMPARE(m_prompter->messages().last().style, 16);
        if (shown.size() == 2)
            QCOMPARE(m_prompter->messages().first().style, 68);
    }

    // Categories A, B, A: one group each for A and B under both invoices, each with its subtotal
    // and the whole sheet's total line.
    void invoiceGroups_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("priceItem");
        QTest::addColumn<bool>("maximized");
        QTest::newRow("单价格发票") << u"单价格发票"_s << u"商业发票_打印输出"_s << u"dj"_s << false;
        QTest::newRow("发票") << u"发票"_s << u"英文形式发票_打印"_s << u"JKdj"_s << true;
    }

    void invoiceGroups()
    {
        QFETCH(QString, choice);
        QFETCH(QString, caption);
        QFETCH(QString, priceItem);
        QFETCH(bool, maximized);
        open();
        // wide starts opposite to the expected value, so the comparison passes only if the preview
        // callback actually set it.
        bool wide = !maximized;
        const ReportDocument document = printed(choice, u"FP1"_s, std::nullopt, &wide);
        QCOMPARE(document.caption, caption);
        QCOMPARE(wide, maximized);
        // The group heading sits in a different field on each of the two layouts.
        const QString groupField = choice == u"发票" ? u"Field43"_s : u"Field50"_s;
        QCOMPARE(itemTexts(document, groupField), (QStringList { u"A"_s, u"B"_s }));
        // Group subtotals in category order: A has 600 + 300 = 900 pieces and 900.00, B has 100
        // and 100.00.
        QCOMPARE(itemTexts(document, u"Field18"_s), (QStringList { u"900"_s, u"100"_s }));
        QCOMPARE(itemTexts(document, u"Field19"_s), (QStringList { u"900.00"_s, u"100.00"_s }));
        QCOMPARE(itemTexts(document, u"L_TalAu"_s),
            QStringList(2, u" 1000PCS  IN 50CTNS  N.W: 500KgS  G.W: 550KgS"_s));
        QCOMPARE(itemTexts(document, u"L_TsTK"_s), QStringList(2, u"CLAUSE ONE"_s));
        // One price per line: three lines give three texts.
        QCOMPARE(itemTexts(document, priceItem).size(), 3);
        // The words of the net stay hidden.
        QCOMPARE(itemTexts(document, u"L_TalAM"_s), QStringList());
        // One page: the page number prints as " 1" and the page count as 1.
        QCOMPARE(itemTexts(document, u"p_number"_s), QStringList { u" 1"_s });
        QCOMPARE(itemTexts(document, u"Field35"_s), QStringList { u"1"_s });
        QCOMPARE(pictures(document), 1);
    }

    // Sixty extra lines give FP1 63 lines, which the single-price invoice spreads over three
    // pages; each page prints its own number and the count 3.
    void pageNumbers()
    {
        open();
        addLines(u"FP1"_s, 60);
        const ReportDocument document = printed(u"单价格发票"_s, u"FP1"_s);
        QCOMPARE(document.pages.size(), 3);
        QCOMPARE(itemTexts(document, u"p_number"_s), (QStringList { u" 1"_s, u" 2"_s, u" 3"_s }));
        QCOMPARE(itemTexts(document, u"Field35"_s), QStringList(3, u"3"_s));
    }

    // A print of a sheet without lines, logo, units or rate right after one with all of them
    // shows nothing of the first.
    void nextPrintShowsOnlyItsOwnSheet()
    {
        open();
        // The print of FP1 shows its logo; the print of FP3 that follows, which has no logo, must
        // not keep it.
        QCOMPARE(pictures(printed(u"发票"_s, u"FP1"_s)), 1);
        const ReportDocument document = printed(u"发票"_s, u"FP3"_s);
        QCOMPARE(document.pages.size(), 1);
        QCOMPARE(pictures(document), 0);
        for (const QString &name : { u"L_TalAu"_s, u"L_TsTK"_s, u"Field43"_s, u"cpbh"_s })
            QCOMPARE(itemTexts(document, name), QStringList());
        // The fixed heading still prints, so the page itself is not blank.
        QCOMPARE(itemTexts(document, u"Label6"_s), QStringList { u"COMMERCIAL INVOICE"_s });
    }

    void exportInvoice_data()
    {
        QTest::addColumn<bool>("overlay");
        QTest::addColumn<QString>("caption");
        QTest::newRow("normal") << false << u"出口专用发票"_s;
        QTest::newRow("overlay") << true << u"出口退税专用发票"_s;
    }

    // The openers, called as the tax-refund register calls them.
    void exportInvoice()
    {
        QFETCH(bool, overlay);
        QFETCH(QString, caption);
        open();
        bool shown = false;
        bool maximized = false;
        ReportDocument document = captured(
            [&] { return openExportInvoice(u"FP2"_s, overlay, nullptr, m_db->database()); }, &shown, &maximized);
        QVERIFY(shown);
        QVERIFY(maximized);
        QCOMPARE(document.caption, caption);
        QCOMPARE(itemTexts(document, u"L_YwJe"_s), QStringList { words(1234.5) });
        QCOMPARE(itemTexts(document, u"L_ZwJe"_s), QStringList { capitals(1234.5) });
        // Line amounts print with thousands separators and two decimals, so 1000 becomes 1,000.00.
        QCOMPARE(itemTexts(document, u"je"_s), (QStringList { u"1,000.00"_s, u"234.50"_s }));
        // The overlay splits the sheet date into year, month and day labels, each with a leading
        // blank; the normal form prints the formatted total and the date written out.
        if (overlay) {
            QCOMPARE(itemTexts(document, u"L_zjje"_s), QStringList { u" 1234.5"_s });
            QCOMPARE(itemTexts(document, u"L_Year"_s), QStringList { u" 2026"_s });
            QCOMPARE(itemTexts(document, u"L_month"_s), QStringList { u" 3"_s });
            QCOMPARE(itemTexts(document, u"L_day"_s), QStringList { u" 9"_s });
        } else {
            QCOMPARE(itemTexts(document, u"TotalAmount"_s), QStringList { u"1,234.50"_s });
            QCOMPARE(itemTexts(document, u"djrq"_s), QStringList { u"March 9, 2026"_s });
        }

        // A sheet without lines: blanks in the totals, no group footer on the normal form.
        document = captured([&] { return openExportInvoice(u"FP3"_s, overlay, nullptr, m_db->database()); });
        // Without lines, neither form prints line amounts. The overlay still prints one blank in
        // the words label, while the normal form prints nothing there and no total.
        QCOMPARE(itemTexts(document, u"je"_s), QStringList());
        QCOMPARE(itemTexts(document, u"L_YwJe"_s), overlay ? QStringList { u" "_s } : QStringList());
        QCOMPARE(itemTexts(document, u"TotalAmount"_s), QStringList());
    }

    // The sums for FP2 match those of the steps test, the total prints with separators, the
    // pre-entry number comes from the header's hgbm, and the products print in line order.
    void declaration()
    {
        open();
        bool shown = false;
        const ReportDocument document
            = captured([&] { return openTaxRefundDeclaration(u"FP2"_s, nullptr, m_db->database()); }, &shown);
        QVERIFY(shown);
        QCOMPARE(document.caption, u"出口退税专用报关单"_s);
        QCOMPARE(itemTexts(document, u"L_ZMZ"_s), QStringList { u"1250.5"_s });
        QCOMPARE(itemTexts(document, u"L_ZjZ"_s), QStringList { u"0"_s });
        QCOMPARE(itemTexts(document, u"L_Zjs"_s), QStringList { u"7"_s });
        QCOMPARE(itemTexts(document, u"L_hzje"_s), QStringList { u"壹仟贰佰叁拾肆圆伍角"_s });
        QCOMPARE(itemTexts(document, u"TotalAmount"_s), QStringList { u"1,234.50"_s });
        QCOMPARE(itemTexts(document, u"PreEntryNumber"_s), QStringList { u"HG002"_s });
        QCOMPARE(itemTexts(document, u"cpmc"_s), (QStringList { u"TABLE"_s, u"CHAIR"_s }));
    }

    // Lines taken from a quotation carry no company: the customs papers and the export invoice print
    // the sheet's own (经营单位, 发货单位, 销货单位); a line's own company still wins.
    void companyOfTheSheetWhereALineHasNone()
    {
        open();
        // Collects the company labels of the declaration and of both export invoice forms and
        // drops duplicates, so a one-element list means that every one of them printed the same
        // name.
        const auto printedCompanies = [this](const QString &number) {
            QStringList texts;
            ReportDocument document
                = captured([&] { return openTaxRefundDeclaration(number, nullptr, m_db->database()); });
            texts << itemTexts(document, u"gsmc"_s) << itemTexts(document, u"gsmc2"_s);
            for (const bool overlay : { false, true }) {
                document = captured([&] { return openExportInvoice(number, overlay, nullptr, m_db->database()); });
                texts << itemTexts(document, u"gsmc"_s);
            }
            texts.removeDuplicates();
            return texts;
        };
        QCOMPARE(printedCompanies(u"FP2"_s), QStringList { u"西方公司"_s });
        // Once FP2's lines carry a company of their own, that name must replace the sheet's name
        // in every label.
        QVERIFY(m_db->exec(u"update yy_mxb_b set gsmc = ? where fpbh = ?"_s, { u"南方进出口贸易有限公司"_s, u"FP2"_s }));
        QCOMPARE(printedCompanies(u"FP2"_s), QStringList { u"南方进出口贸易有限公司"_s });
    }

    void openersRefuseAnEmptyNumber()
    {
        open();
        // A blank number and a null one are both refused, each with the same message and style 16.
        QVERIFY(!openTaxRefundDeclaration(u" "_s, nullptr, m_db->database()));
        QVERIFY(!openExportInvoice(QString(), true, nullptr, m_db->database()));
        QCOMPARE(m_prompter->messages().size(), 2);
        for (const PromptRequest &request : m_prompter->messages()) {
            QCOMPARE(request.text, u"没有当前记录，不能打印！"_s);
            QCOMPARE(request.style, 16);
        }
    }

    // The mailing certificate hands the letterhead over as one value.
    void mailingCertificate()
    {
        open();
        std::optional<MailingLetterhead> handed;
        // The editor is replaced by a lambda that keeps the letterhead. It is reset to an empty
        // function right after the print because the lambda refers to a local of this test.
        setMailingCertificateEditor([&handed](const MailingLetterhead &letterhead, QWidget *) { handed = letterhead; });
        const SheetContext context(m_db->database(), u"FP1"_s);
        PrintSheetDocument(context, u"寄单证明"_s);
        setMailingCertificateEditor({});
        QVERIFY(handed);
        // The logo path was stored with blanks around it, and the letterhead receives it trimmed;
        // the date line uses the current locale's short format.
        QCOMPARE(handed->logoPath, m_folder.filePath(u"logo.png"_s));
        QCOMPARE(handed->companyName, u"东方公司"_s);
        QCOMPARE(handed->companyNameEn, u"EAST CO"_s);
        QCOMPARE(handed->invoiceLine, u"Invoice No.FP1"_s);
        QCOMPARE(handed->dateLine, u"Date:"_s + QLocale().toString(QDate(2026, 3, 9), QLocale::ShortFormat));
    }

    // Every layout exports to .xls and reads back.
    void exportsToExcel_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("text");
        // Each row prints FP2 at the given layout index and names one cell text the workbook must
        // contain: fixed wording for most layouts, and the customer's name for the overlay.
        QTest::newRow("yy_DjFp_Rpt") << u"单价格发票"_s << 0 << u"COMMERCIAL INVOICE"_s;
        QTest::newRow("YY_ENfp_Rpt") << u"发票"_s << 0 << u"MIRROR/PICTURE"_s;
        QTest::newRow("YY_Sp_CkZy_Rpt") << u"出口专用发票"_s << 0 << u"GuangDong Province Export Goods Invoice"_s;
        QTest::newRow("YY_Sp_CkZy_Rpt goods heading")
            << u"出口专用发票"_s << 0 << u"Description and Specification of Goods"_s;
        QTest::newRow("YY_sp_CkZy_rptB") << u"出口专用发票"_s << 1 << u"BETA INC"_s;
        QTest::newRow("YY_BGD_TsZy_RpT") << u"退税专用报关单"_s << 0 << u"出口退税专用"_s;
    }

    void exportsToExcel()
    {
        QFETCH(QString, choice);
        QFETCH(int, layout);
        QFETCH(QString, text);
        open();
        const ReportDocument document = printed(choice, u"FP2"_s, layout);
        // An empty page list would mean that no preview was captured.
        QVERIFY(!document.pages.isEmpty());
        const QString path = m_folder.filePath(u"out.xls"_s);
        QString error;
        QCOMPARE(ReportXlsExporter::write(document, path, &error), ReportXlsResult::Written);
        bool readable = false;
        const QStringList cells = workbookCells(path, &readable);
        QVERIFY(readable);
        QVERIFY2(cells.contains(text), qPrintable(cells.join(u" | "_s)));
    }

    void exportInvoicePdfReadsBack()
    {
        open();
        const ReportDocument document = printed(u"出口专用发票"_s, u"FP2"_s, 0);
        const QString path = m_folder.filePath(u"export.pdf"_s);
        QString error;
        // Only spaces are removed and newlines stay, so each expectation must lie within one line
        // of the extracted text.
        QString text = ReportCapture::pdfText(document, path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        text.remove(u' ');
        // The words wrap within their box: look for their beginning and their end.
        for (const QString &expected : { u"广东省出口商品发票"_s, u"合计金额（币种）"_s, u"1,234.50"_s, u"BETAINC"_s,
                 u"壹仟贰佰叁拾肆圆伍角"_s, u"ONETHOUSANDTWOHUNDRED"_s, u"FIFTYONLY"_s })
            QVERIFY2(text.contains(expected), qPrintable(u"missing \"%1\" in:\n%2"_s.arg(expected, text)));
    }

    void paperOfARealSheet_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QStringList>("texts"); // what that control prints
        QTest::newRow("出口专用发票: vessel, L/C number, total")
            << u"出口专用发票"_s << u"TotalAmount"_s << QStringList { u"6,360.00"_s };
        // 96 kg on each of the three lines.
        QTest::newRow("装箱单: net weight") << u"装箱单"_s << u"zjz"_s << QStringList(3, u"96"_s);
        QTest::newRow("明细单: sheet number") << u"明细单"_s << u"fpbh"_s << QStringList { u"X261200001"_s };
        QTest::newRow("报检单: place of origin of 15 characters")
            << u"报检单"_s << u"hyd"_s << QStringList(3, u"浙江省金华市义乌市佛堂镇工业区"_s);
    }

    // The export invoice, the packing list, the detail list and the inspection application of a
    // sheet filled in as a real one is, read from the database: one page, every text whole, in a
    // cell its rules close and clear of them, nothing set below 7 points.
    void paperOfARealSheet()
    {
        QFETCH(QString, choice);
        QFETCH(QString, control);
        QFETCH(QStringList, texts);
        openRealSheet();
        // Prints layout 0 of the chosen document for the real sheet, which must fit on one page.
        const ReportDocument document = printed(choice, u"X261200001"_s, 0);
        QCOMPARE(document.pages.size(), 1);
        // CORVANE_LAYOUT_PDF=folder leaves the print there as a PDF, to look at.
        if (const QString folder = qEnvironmentVariable("CORVANE_LAYOUT_PDF"); !folder.isEmpty())
            ReportPdfWriter::write(document, u"%1/%2.pdf"_s.arg(folder, document.layoutName), nullptr);
        QCOMPARE(itemTexts(document, control), texts);
        // unfitted must be empty, meaning every text fitted whole.
        QCOMPARE(document.unfitted, QStringList());
        // The layout is loaded again by the document's name so that smallTextFaults can compare
        // the page against it. The three fault lists are joined and must be empty, with one fault
        // per line in the failure message.
        ReportLayoutLoader loader({ qEnvironmentVariable("CORVANE_SOURCE_DIR") + u"/layouts"_s });
        const std::optional<ReportLayout> layout = loader.load(document.layoutName);
        QVERIFY2(layout, qPrintable(loader.error().toString()));
        const QStringList faults
            = ruleFaults(document) + cellFaults(document) + smallTextFaults(document, *layout);
        QVERIFY2(faults.isEmpty(), qPrintable(u"\n"_s + faults.join(u'\n')));
    }

    // The sheet window prints the chosen document of its current sheet.
    void sheetWindowPrints()
    {
        open();
        SettingsTestSupport::openWindow(m_window, u"YY_DZ_MXB"_s);
        QVERIFY(m_window);
        // The choice is typed with blanks around it; the caption checked below shows it still
        // reaching the same invoice print as the plain text.
        QVERIFY(WindowDriver::type(m_window, u"Com_Print"_s, u" 发票 "_s));
        // Clicks next until the number box shows FP1; a click that fails returns from the test
        // through QVERIFY.
        while (WindowDriver::text(m_window, u"Text1(0)"_s) != u"FP1")
            QVERIFY(WindowDriver::click(m_window, u"cmdnext"_s));
        const ReportDocument document
            = ReportCapture::captured([this] { QVERIFY(WindowDriver::click(m_window, u"Cmdprint"_s)); });
        QCOMPARE(document.caption, u"英文形式发票_打印"_s);
        QCOMPARE(itemTexts(document, u"L_TsTK"_s), QStringList(2, u"CLAUSE ONE"_s));
        QCOMPARE(itemTexts(document, u"Field6"_s), QStringList { u"ACME LTD"_s });
        QCOMPARE(pictures(document), 1);
    }
};

QTEST_MAIN(tst_DocPrint)
#include "tst_docprint.moc"
