/*
 * Runs the report engine against golden reference dumps and against small inline layouts, checking
 * one behaviour at a time. Each test builds a ReportLayout (loaded from the cases folder or parsed
 * from text), pairs it with a list or SQL data source and label values, calls ReportEngine::run,
 * and then inspects the returned ReportDocument's pages and items. Handlers can be attached to the
 * engine directly or through the registry, and they receive a callback per section. Errors are
 * read from the engine after run returns, not thrown.
 */
#include "platform/report/listreportdatasource.h"
#include "platform/report/reportengine.h"
#include "platform/report/reporthandlerregistry.h"
#include "platform/report/reportlayoutloader.h"
#include "platform/report/sqlreportdatasource.h"
#include "tests/platform/report/reportcasefixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Parses layout text written inside a test; a layout that fails to parse aborts the whole test run
// with the loader's error, so later checks never see a missing layout.
ReportLayout parseLayout(const QString &text)
{
    ReportLayoutLoader loader;
    // The second argument is the source name the loader records for this text.
    const std::optional<ReportLayout> layout = loader.parse(text, u"inline.layout"_s);
    if (!layout)
        qFatal("%s", qPrintable(loader.error().toString()));
    return *layout;
}

// Sets labels from the current row and page, the way the layouts' own code does.
class RecordingHandler : public ReportFormatHandler
{
public:
    void format(ReportFormatContext &context) override
    {
        calls.append(context.sectionKind());
        // The footer label gets the engine's current page number, so each page's footer shows its
        // own number.
        if (context.sectionKind() == ReportSectionKind::PageFooter)
            context.setText(u"p_number"_s, QString::number(context.pageNumber()));
        if (context.sectionKind() == ReportSectionKind::Detail) {
            // A row with no amount hides its whole line; a negative one hides the amount only.
            const QVariant amount = context.value(u"AMOUNT"_s);
            if (amount.isNull())
                context.setSectionVisible(false);
            context.setControlVisible(u"amount"_s, amount.toDouble() >= 0);
            context.setText(u"note"_s, context.value(u"name"_s).toString() + u" checked"_s);
        }
    }
    // Filled in call order across a whole run; it is never cleared, so reuse across runs
    // accumulates.
    QList<ReportSectionKind> calls;
};

} // namespace

class tst_ReportEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void goldenCases_data();
    void goldenCases();
    void emptyDataPrintsPageBandsOnly();
    void labelsDoNotLeakBetweenRuns();
    void handlerSetsLabelsAndHides();
    void groupsBreakInArrivalOrder_data();
    void groupsBreakInArrivalOrder();
    void sqlSourceBindsParameters();
    void errorsComeBackAsValues_data();
    void errorsComeBackAsValues();
    void rulesGrowWithTheirSection_data();
    void rulesGrowWithTheirSection();

private:
    // Holds the logo picture written in initTestCase; goldenCases passes its path to
    // readReportValues as the folder for pictures.
    QTemporaryDir m_pictures;
    // A fixed print time, set on the engine in goldenCases, keeps time-dependent output the same
    // on every run so dumps can be compared.
    const QDateTime m_printTime { QDate(2024, 3, 5), QTime(14, 30, 15) };
};

void tst_ReportEngine::initTestCase()
{
    // Every test runs under this default locale, and the reference dumps and expected texts are
    // checked against output produced under it.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QVERIFY(m_pictures.isValid());
    // An 85 by 76 solid-colour image, saved as logo.png for cases whose values refer to a picture.
    QImage logo(85, 76, QImage::Format_RGB32);
    logo.fill(QColor(0x20, 0x60, 0xa0));
    QVERIFY(logo.save(m_pictures.filePath(u"logo.png"_s)));
}

void tst_ReportEngine::goldenCases_data()
{
    QTest::addColumn<QString>("name");
    const QStringList cases
        = QDir(ReportCaseFixture::casesFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // An empty cases folder fails here rather than passing with no rows.
    QVERIFY(!cases.isEmpty());
    for (const QString &name : cases)
        QTest::newRow(qPrintable(name)) << name;
}

void tst_ReportEngine::goldenCases()
{
    QFETCH(QString, name);
    const QDir folder(ReportCaseFixture::casesFolder() + u'/' + name);
    // The cases folder is given as a search folder, so a layout can refer to other layouts stored
    // there.
    ReportLayoutLoader loader({ ReportCaseFixture::casesFolder() });
    const std::optional<ReportLayout> layout = loader.loadFile(folder.filePath(name + u".layout"_s));
    QVERIFY2(layout, qPrintable(loader.error().toString()));

    ReportEngine engine;
    engine.setPrintTime(m_printTime);
    std::optional<ListReportDataSource> data;
    // A case without data.csv runs with no data source (a null pointer), not with an empty one.
    if (folder.exists(u"data.csv"_s))
        data = readReportCsv(folder.filePath(u"data.csv"_s));
    const ReportDocument document = engine.run(*layout, data ? &*data : nullptr,
                                               readReportValues(folder.filePath(u"values.txt"_s), QDir(m_pictures.path())));
    QVERIFY2(!engine.hasError(), qPrintable(engine.errorString()));
    const QString actual = document.dump();

    QFile expectedFile(folder.filePath(u"expected.txt"_s));
    // With the variable set to 1, the test writes the current dump as the new reference and
    // returns without comparing, so the written file must be checked by hand.
    if (qEnvironmentVariable("CORVANE_UPDATE_GOLDEN") == u"1") {
        QVERIFY(expectedFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        expectedFile.write(actual.toUtf8());
        qInfo("rewrote %s: review it before keeping it", qPrintable(expectedFile.fileName()));
        return;
    }
    QVERIFY2(expectedFile.open(QIODevice::ReadOnly),
             qPrintable(u"no reference %1; write it with CORVANE_UPDATE_GOLDEN=1 and review it"_s.arg(expectedFile.fileName())));
    const QStringList expectedLines = QString::fromUtf8(expectedFile.readAll()).split(u'\n');
    const QStringList actualLines = actual.split(u'\n');
    // Compares only the lines both texts share, so the first differing line is reported with both
    // versions.
    for (qsizetype i = 0; i < std::min(expectedLines.size(), actualLines.size()); ++i) {
        if (expectedLines.at(i) != actualLines.at(i))
            QFAIL(qPrintable(u"line %1 differs:\n  expected: %2\n  actual:   %3"_s.arg(i + 1).arg(expectedLines.at(i), actualLines.at(i))));
    }
    // Catches the case where one text is a prefix of the other, which the loop above cannot
    // detect.
    QCOMPARE(actualLines.size(), expectedLines.size());
}

void tst_ReportEngine::emptyDataPrintsPageBandsOnly()
{
    // An invoice without goods lines: one page with its header and footer, and none of the
    // labels that only the group footer carries.
    ReportLayoutLoader loader({ ReportCaseFixture::casesFolder() });
    const std::optional<ReportLayout> layout = loader.load(u"invoice"_s);
    QVERIFY2(layout, qPrintable(loader.error().toString()));
    // The empty source keeps the invoice data's column names, because a field or group on a
    // missing column makes run fail (see errorsComeBackAsValues).
    ListReportDataSource empty(
        readReportCsv(ReportCaseFixture::casesFolder() + u"/invoice/data.csv"_s).columnNames(), {});
    ReportEngine engine;
    const ReportDocument document = engine.run(*layout, &empty, { { u"L_TalAu"_s, u"1000PCS"_s } });
    QVERIFY2(!engine.hasError(), qPrintable(engine.errorString()));
    // No rows still gives exactly one page.
    QCOMPARE(document.pages.size(), 1);
    QCOMPARE(itemTexts(document, u"Label6"_s), QStringList { u"COMMERCIAL INVOICE"_s });
    QCOMPARE(itemTexts(document, u"Field35"_s), QStringList { u"1"_s });
    // The value passed for L_TalAu never shows, because no group footer prints without rows.
    QCOMPARE(itemTexts(document, u"L_TalAu"_s), QStringList());
    QCOMPARE(itemTexts(document, u"Field2"_s), QStringList());
}

void tst_ReportEngine::labelsDoNotLeakBetweenRuns()
{
    const ReportLayout layout = parseLayout(uR"(
        [pageHeader]
        height = 300
        label L_QsRq 0 0 1000 283
        label L_Title 1000 0 3000 283 text="design title"
    )"_s);
    // The same handler and engine serve both runs, so any state the engine keeps between runs
    // would show up in the second run.
    auto handler = std::make_shared<RecordingHandler>();
    ReportEngine engine;
    engine.setHandler(handler);

    const ReportDocument first = engine.run(layout, nullptr, { { u"L_QsRq"_s, u"2024-01-01"_s }, { u"L_Title"_s, u"first"_s } });
    QCOMPARE(itemTexts(first, u"L_QsRq"_s), QStringList { u"2024-01-01"_s });
    QCOMPARE(itemTexts(first, u"L_Title"_s), QStringList { u"first"_s });

    // The second print sets fewer labels: the others show their design state, not the first
    // print's values.
    const ReportDocument second = engine.run(layout, nullptr, {});
    // L_QsRq has no design text, so after a run that does not set it, it contributes no text.
    QCOMPARE(itemTexts(second, u"L_QsRq"_s), QStringList());
    QCOMPARE(itemTexts(second, u"L_Title"_s), QStringList { u"design title"_s });
}

void tst_ReportEngine::handlerSetsLabelsAndHides()
{
    // The page is 3000 twips tall with no margins; after the 300-twip page footer, 2700 are left
    // for detail lines.
    const ReportLayout layout = parseLayout(uR"(
        [report]
        paper = 11906 3000
        margins = 0
        [detail]
        height = 700
        field name 0 0 2000 283 column=NAME
        field amount 2000 0 2000 283 column=amount format="0.00"
        label note 4000 0 3000 283 text="unchecked"
        [pageFooter]
        height = 300
        label p_number 0 0 500 283
        label total 500 0 1500 283 text="{page}/{pages}"
    )"_s);
    // Row b has a null amount and row c a negative one; the handler hides b entirely and hides
    // only c's amount.
    ListReportDataSource rows({ u"name"_s, u"amount"_s },
                              { { u"a"_s, 1.5 }, { u"b"_s, QVariant() }, { u"c"_s, -2.0 }, { u"d"_s, 4.0 }, { u"e"_s, 5.0 } });
    auto handler = std::make_shared<RecordingHandler>();
    // Registered under a name the run must find for this parsed layout; the calls counted below
    // show that the handler ran.
    ReportHandlerRegistry::setHandler(u"INLINE"_s, handler);
    ReportEngine engine;
    const ReportDocument document = engine.run(layout, &rows);
    ReportHandlerRegistry::removeHandler(u"inline"_s);

    // b is missing: its hidden section produces no items.
    QCOMPARE(itemTexts(document, u"name"_s), (QStringList { u"a"_s, u"c"_s, u"d"_s, u"e"_s }));
    // Traced: 1.5 gives "1.50"; c's -2.0 is hidden; 4.0 and 5.0 give "4.00" and "5.00", using the
    // field's "0.00" format.
    QCOMPARE(itemTexts(document, u"amount"_s), (QStringList { u"1.50"_s, u"4.00"_s, u"5.00"_s }));
    QCOMPARE(itemTexts(document, u"note"_s), (QStringList { u"a checked"_s, u"c checked"_s, u"d checked"_s, u"e checked"_s }));
    // 2700 twips of body hold three 700-twip lines: pages of 3 and 1 visible lines.
    QCOMPARE(itemTexts(document, u"p_number"_s), (QStringList { u"1"_s, u"2"_s }));
    QCOMPARE(itemTexts(document, u"total"_s), (QStringList { u"1/2"_s, u"2/2"_s }));
    // Five detail calls, one per row including hidden b, while only four lines print.
    QCOMPARE(handler->calls.count(ReportSectionKind::Detail), 5);
    QCOMPARE(handler->calls.count(ReportSectionKind::PageFooter), 2);
}

void tst_ReportEngine::groupsBreakInArrivalOrder_data()
{
    // keys are the group values in arrival order; each row's tag is its key followed by its
    // 1-based row number.
    QTest::addColumn<QVariantList>("keys");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QStringList>("counts");

    QTest::newRow("a category that comes back forms a new group")
        << QVariantList { u"A"_s, u"A"_s, u"B"_s, u"A"_s } << QStringList { u"A"_s, u"B"_s, u"A"_s }
        << QStringList { u"2 A2"_s, u"1 B3"_s, u"1 A4"_s };
    QTest::newRow("nulls group together and print empty")
        << QVariantList { QVariant(), QVariant(), u"X"_s } << QStringList { u""_s, u"X"_s }
        << QStringList { u"2 2"_s, u"1 X3"_s };
    QTest::newRow("one row") << QVariantList { u"A"_s } << QStringList { u"A"_s } << QStringList { u"1 A1"_s };
}

void tst_ReportEngine::groupsBreakInArrivalOrder()
{
    QFETCH(QVariantList, keys);
    QFETCH(QStringList, headers);
    QFETCH(QStringList, counts);
    // The footer's unsummed field shows the group's last row.
    const ReportLayout layout = parseLayout(uR"(
        [groupHeader 1]
        by = cat
        height = 300
        label caption 0 0 500 283 text="hdr"
        field head 500 0 1000 283 column=cat
        [detail]
        height = 300
        [groupFooter 1]
        height = 300
        field n 0 0 500 283 summary=count
        field last 500 0 1000 283 column=tag
    )"_s);
    ListReportDataSource rows;
    rows.setColumns({ u"cat"_s, u"tag"_s });
    for (qsizetype i = 0; i < keys.size(); ++i)
        rows.addRow({ keys.at(i), keys.at(i).toString() + QString::number(i + 1) });
    ReportEngine engine;
    const ReportDocument document = engine.run(layout, &rows);
    QCOMPARE(itemTexts(document, u"caption"_s).size(), headers.size());
    QStringList headerTexts;
    QStringList footerTexts;
    // All rows fit on the first page, so only that page is scanned. A caption opens a header entry
    // that the following head item fills in, and each n opens a footer entry that the following
    // last item completes; the pairing relies on each group's items appearing in that order.
    for (const ReportItem &item : document.pages.first().items) {
        if (item.name == u"caption")
            headerTexts.append(QString());
        if (item.name == u"head")
            headerTexts.last() = item.text;
        if (item.name == u"n")
            footerTexts.append(item.text);
        if (item.name == u"last")
            footerTexts.last() += u' ' + item.text;
    }
    QCOMPARE(headerTexts, headers);
    QCOMPARE(footerTexts, counts);
}

void tst_ReportEngine::sqlSourceBindsParameters()
{
    // A named in-memory SQLite connection, separate from the default one, lives only as long as
    // the test holds it open.
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"reportengine"_s);
    db.setDatabaseName(u":memory:"_s);
    QVERIFY(db.open());
    QSqlQuery query(db);
    QVERIFY(query.exec(u"create table lines (fpbh text, je real)"_s));
    // The last key is stored as the literal text x' or '1'='1, because each doubled quote in an
    // SQL literal stands for one quote.
    QVERIFY(query.exec(u"insert into lines values ('A1', 10.5), ('A1', 2), ('B2', 99), ('x'' or ''1''=''1', 1000)"_s));
    const ReportLayout layout = parseLayout(uR"(
        [detail]
        height = 300
        field je 0 0 1000 283 column=JE format="0.00"
        [reportFooter]
        height = 300
        field total 0 0 1000 283 column=je summary=sum format="#,##0.00"
    )"_s);
    ReportEngine engine;
    SqlReportDataSource bound(db, u"select fpbh, je from lines where fpbh = ? order by je"_s, { u"A1"_s });
    // Only the two A1 rows are bound: 10.5 + 2 = 12.5, formatted as "12.50".
    QCOMPARE(itemTexts(engine.run(layout, &bound), u"total"_s), QStringList { u"12.50"_s });
    // A value is a value: quotes in it never become SQL.
    SqlReportDataSource injected(db, u"select fpbh, je from lines where fpbh = :no"_s,
                                 QVariantMap { { u"no"_s, u"x' or '1'='1"_s } });
    // The named parameter matches only the row whose key is that literal text, so exactly one
    // line, 1000, prints.
    QCOMPARE(itemTexts(engine.run(layout, &injected), u"je"_s), QStringList { u"1000.00"_s });
}

void tst_ReportEngine::errorsComeBackAsValues_data()
{
    QTest::addColumn<QString>("layoutText");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("message");
    // Each row gives a layout, a statement and text that the engine's error string must contain.
    QTest::newRow("field on a missing column") << u"[detail]\nfield f 0 0 100 100 column=nosuch"_s
                                               << u"select 1 as a"_s << u"\"nosuch\""_s;
    QTest::newRow("group on a missing column") << u"[groupHeader 1]\nby = nosuch"_s << u"select 1 as a"_s
                                               << u"[groupHeader 1]"_s;
    QTest::newRow("statement fails") << u"[detail]\nheight = 10"_s << u"select * from missing_table"_s
                                     << u"missing_table"_s;
}

void tst_ReportEngine::errorsComeBackAsValues()
{
    QFETCH(QString, layoutText);
    QFETCH(QString, statement);
    QFETCH(QString, message);
    // Each data row adds a connection under this same name, replacing the previous one.
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"reporterrors"_s);
    db.setDatabaseName(u":memory:"_s);
    QVERIFY(db.open());
    SqlReportDataSource source(db, statement);
    ReportEngine engine;
    const ReportDocument document = engine.run(parseLayout(layoutText), &source);
    QVERIFY(engine.hasError());
    QVERIFY2(engine.errorString().contains(message), qPrintable(engine.errorString()));
    // A failed run returns a document with no pages, alongside the error.
    QCOMPARE(document.pages.size(), 0);
}

void tst_ReportEngine::rulesGrowWithTheirSection_data()
{
    QTest::addColumn<QString>("marks");
    QTest::addColumn<int>("foot"); // where the row ends and the next one starts
    // 580 is the detail height as designed.
    QTest::newRow("marks of one line: the row as designed") << u"E.H.T."_s << 580;
    // 290 down to the marks, three lines of 180, and the 30 the design leaves under them.
    QTest::newRow("marks of three lines: the row grows") << u"E.H.T.\nHAMBURG\nC/NO.1-120"_s << 860;
}

// A row that its marks make taller keeps its rules whole: the column rules and a box that reach
// its foot run down to the new foot, the rule along the foot moves with it, and the next row
// starts under it; rules that stop short of the foot, or start at the top, stay as designed.
void tst_ReportEngine::rulesGrowWithTheirSection()
{
    // marks fills the growing madol field, and foot is where the first row is expected to end.
    QFETCH(QString, marks);
    QFETCH(int, foot);
    const ReportLayout layout = parseLayout(uR"(
        [report]
        margins = 0
        font = "宋体" 9
        [detail]
        height = 580
        field gfh 40 30 2520 260 column=gfh
        field madol 40 290 2520 260 column=madol grow
        line Left 0 0 0 580
        line Column 2600 0 2600 580
        line Top 0 0 10000 0
        line Foot 0 580 10000 580
        line Short 5000 0 5000 300
        box Frame 6000 100 1000 480
        box Square 7000 100 140 140
    )"_s);
    // Two rows, so the second row's start can be checked against the first row's foot.
    ListReportDataSource rows({ u"gfh"_s, u"madol"_s },
        { { u"TGHU8812345/CN0402318"_s, marks }, { u"TGHU8812346/CN0402319"_s, marks } });
    ReportEngine engine;
    const ReportDocument document = engine.run(layout, &rows);
    QVERIFY2(!engine.hasError(), qPrintable(engine.errorString()));
    QCOMPARE(document.pages.size(), 1);
    // Keeps the first item of each name, which belongs to the first row; items of later rows with
    // the same name are skipped.
    QHash<QString, const ReportItem *> first;
    QList<const ReportItem *> containers;
    for (const ReportItem &item : document.pages.first().items) {
        if (!first.contains(item.name))
            first.insert(item.name, &item);
        if (item.name == u"gfh")
            containers << &item;
    }
    QCOMPARE(first.value(u"Left"_s)->line, QLine(0, 0, 0, foot));
    QCOMPARE(first.value(u"Column"_s)->line, QLine(2600, 0, 2600, foot));
    QCOMPARE(first.value(u"Top"_s)->line, QLine(0, 0, 10000, 0));
    QCOMPARE(first.value(u"Foot"_s)->line, QLine(0, foot, 10000, foot));
    QCOMPARE(first.value(u"Short"_s)->line, QLine(5000, 0, 5000, 300));
    // Frame keeps its top at 100 and stretches its bottom to the foot: height foot − 100, that is
    // 480 or 760.
    QCOMPARE(first.value(u"Frame"_s)->rect, QRect(6000, 100, 1000, foot - 100));
    QCOMPARE(first.value(u"Square"_s)->rect, QRect(7000, 100, 140, 140));
    QCOMPARE(containers.size(), 2);
    // gfh sits 30 twips into its row, so the second row starts exactly at foot.
    QCOMPARE(containers.at(1)->rect.top(), foot + 30);
    // The marks print whole, at their size.
    QCOMPARE(first.value(u"madol"_s)->rect.bottom() + 1 + 30, foot);
    // Growing the field changes its height only; the report's 9-point font is kept, not shrunk to
    // fit.
    QCOMPARE(first.value(u"madol"_s)->font.pointSize, 9.0);
}

QTEST_MAIN(tst_ReportEngine)
#include "tst_reportengine.moc"
