/*
 * Tests ReportXlsExporter::write by writing report documents to .xls files in a temporary folder
 * and reading them back with FreeXlReader. Small helpers build text items one line high and
 * one-page documents. describe() turns a value into "n:" or "t:" text so number cells and text
 * cells can be compared as sorted lists. The cases cover which items become number cells, how
 * items side by side share a row, the move to a second sheet past 65,536 rows, clipped text
 * written whole, and the NoPage and Failed results.
 */
#include "platform/report/reportfonts.h"
#include "platform/report/reportxlsexporter.h"
#include "tests/platform/report/reportcasefixture.h"
#include "tests/support/freexlreader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

ReportItem textItem(const QString &text, int left, int top, int width = 1000, const QVariant &value = {})
{
    // A text item 283 units high at the given position; an empty value makes it plain text, a
    // value makes it eligible for a number cell.
    ReportItem item;
    item.kind = ReportItemKind::Text;
    item.rect = QRect(left, top, width, 283);
    item.text = text;
    item.value = value;
    item.font = ReportFontStyle { u"宋体"_s, 10.5 };
    return item;
}

ReportDocument onePage(const QList<ReportItem> &items)
{
    // One page of the given items, with a fixed page size and layout name.
    ReportDocument document;
    document.layoutName = u"inline"_s;
    document.pageSize = QSize(11906, 16838);
    document.pages.append(ReportPage { items });
    return document;
}

QString describe(const QVariant &value)
{
    // Doubles are written with up to 15 significant digits, so 1.675 becomes "n:1.675"; anything
    // else becomes "t:" plus its text, so a number kept as text never equals a number cell.
    return value.typeId() == QMetaType::Double ? u"n:%1"_s.arg(value.toDouble(), 0, 'g', 15)
                                               : u"t:"_s + value.toString();
}

// The row of cells that starts with `first`, or an empty list.
QVariantList rowStartingWith(const QList<QVariantList> &rows, const QString &first, int occurrence = 0)
{
    for (const QVariantList &row : rows) {
        // && short-circuits, so occurrence counts down only on matching rows: with occurrence 1
        // the first match makes it 0 and the second match is returned.
        if (!row.isEmpty() && row.first() == QVariant(first) && occurrence-- == 0)
            return row;
    }
    return {};
}

QVariant firstValueOf(const ReportDocument &document, const QString &name)
{
    // Pages and items are searched in order and the first item with the name wins; an empty
    // QVariant means no such item.
    for (const ReportPage &page : document.pages) {
        for (const ReportItem &item : page.items) {
            if (item.name == name)
                return item.value;
        }
    }
    return {};
}

} // namespace

class tst_ReportXlsExporter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void invoiceReadsBackAsPrinted();
    void numbersStayNumbersOnlyWhenPrintedSo_data();
    void numbersStayNumbersOnlyWhenPrintedSo();
    void rowsPastTheSheetLimitContinueOnASecondSheet();
    void textThatDoesNotPrintWholeIsWhole();
    void noPageWritesNothing();
    void failedWriteIsReported();

private:
    QTemporaryDir m_dir;
};

void tst_ReportXlsExporter::initTestCase()
{
    // The C locale keeps formatted numbers the same on every machine.
    QLocale::setDefault(QLocale::c());
    QVERIFY(m_dir.isValid());
}

void tst_ReportXlsExporter::invoiceReadsBackAsPrinted()
{
    std::optional<ReportCaseFixture> invoice = ReportCaseFixture::load(u"invoice"_s);
    QVERIFY(invoice);
    const ReportDocument document = invoice->run();
    QCOMPARE(document.pages.size(), 2);

    const QString path = m_dir.filePath(u"invoice.xls"_s);
    QString error;
    QCOMPARE(ReportXlsExporter::write(document, path, &error), ReportXlsResult::Written);
    FreeXlReader reader(path);
    QVERIFY(reader.isOpen());
    // Both invoice pages fit on one sheet.
    QCOMPARE(reader.sheetCount(), 1);
    QVERIFY(reader.select(0));
    const QList<QVariantList> rows = reader.rowsOfCells();

    // Every printed text is a cell, every printed number a number cell, nothing else.
    QStringList expected;
    for (const ReportPage &page : document.pages) {
        for (const ReportItem &item : page.items) {
            // Items that are not text, or print as empty text, produce no cell.
            if (item.kind != ReportItemKind::Text || item.text.isEmpty())
                continue;
            expected.append(
                item.value.typeId() == QMetaType::Double ? describe(item.value) : u"t:"_s + item.text);
        }
    }
    QStringList actual;
    for (const QVariantList &row : rows) {
        for (const QVariant &cell : row)
            actual.append(describe(cell));
    }
    // Both lists are sorted so this check ignores cell order; the row order is checked below.
    expected.sort();
    actual.sort();
    QCOMPARE(actual, expected);

    // Items printed side by side share a row, left to right; pages follow each other.
    QCOMPARE(rows.first(), QVariantList { u"HANGZHOU CORVANE TRADING CO."_s });
    // Items printed side by side share one row, ordered by their left edge.
    QCOMPARE(rowStartingWith(rows, u"TO:"_s),
        (QVariantList { u"TO:"_s, u"EUROHOME GMBH"_s, u"INVOICE №."_s, u"CV24-0107"_s }));
    QCOMPARE(rowStartingWith(rows, u"PF-101"_s),
        (QVariantList { u"PF-101"_s, u"10x15cm"_s, 1200.0, u"PCS"_s, 1.25, 1500.0 }));
    QCOMPARE(rowStartingWith(rows, u"WM-204"_s),
        (QVariantList { u"WM-204"_s, u"ROUND 50cm"_s, 120.0, u"PCS"_s, 7.333, 879.96 }));
    // The totals are read from the laid-out document, so the check holds whatever values the
    // engine computed.
    QCOMPARE(rowStartingWith(rows, u"TOTAL:"_s),
        (QVariantList { u"TOTAL:"_s, firstValueOf(document, u"Field18"_s), u"PCS"_s, u"USD"_s,
            firstValueOf(document, u"Field19"_s) }));
    QCOMPARE(rowStartingWith(rows, u"Page"_s, 0), (QVariantList { u"Page"_s, u"1"_s, u"Of"_s, u"2"_s }));
    QCOMPARE(rowStartingWith(rows, u"Page"_s, 1), (QVariantList { u"Page"_s, u"2"_s, u"Of"_s, u"2"_s }));
    // The second page's footer is the last row, so the rows of page 2 follow page 1.
    QCOMPARE(rowStartingWith(rows, u"Page"_s, 1), rows.last());
    // The header's second occurrence shows page 2 repeats its header rather than merging with page
    // 1.
    QCOMPARE(rowStartingWith(rows, u"HANGZHOU CORVANE TRADING CO."_s, 1),
        QVariantList { u"HANGZHOU CORVANE TRADING CO."_s });
}

void tst_ReportXlsExporter::numbersStayNumbersOnlyWhenPrintedSo_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QVariant>("cell");

    // Each row holds the item's value, the text it printed, and the cell expected when read back.
    QTest::newRow("whole number") << QVariant(1200.0) << u"1200"_s << QVariant(1200.0);
    // An integer value is written as a double cell.
    QTest::newRow("integer column") << QVariant(qlonglong(42)) << u"42"_s << QVariant(42.0);
    // The cell keeps the full value although the page shows it rounded to 1.68.
    QTest::newRow("rounded for print keeps the value") << QVariant(1.675) << u"1.68"_s << QVariant(1.675);
    QTest::newRow("thousands separators") << QVariant(17000.5) << u"17,000.50"_s << QVariant(17000.5);
    QTest::newRow("negative") << QVariant(-1234.5) << u"-1,234.50"_s << QVariant(-1234.5);
    QTest::newRow("percent") << QVariant(0.125) << u"12.5%"_s << QVariant(0.125);
    // When the printed text no longer matches the value, as when code sets text over it, the cell
    // holds the printed text.
    QTest::newRow("text set by code over a number")
        << QVariant(1500.0) << u"see note"_s << QVariant(u"see note"_s);
    QTest::newRow("another number set by code") << QVariant(1500.0) << u"1600"_s << QVariant(u"1600"_s);
    // A value held as text stays text, so its leading zeros survive.
    QTest::newRow("code with leading zeros stays text")
        << QVariant(u"0012"_s) << u"0012"_s << QVariant(u"0012"_s);
    QTest::newRow("chinese text") << QVariant(u"相框"_s) << u"相框"_s << QVariant(u"相框"_s);
    QTest::newRow("label without value") << QVariant() << u"TOTAL:"_s << QVariant(u"TOTAL:"_s);
}

void tst_ReportXlsExporter::numbersStayNumbersOnlyWhenPrintedSo()
{
    QFETCH(QVariant, value);
    QFETCH(QString, printed);
    QFETCH(QVariant, cell);

    const QString path = m_dir.filePath(u"number.xls"_s);
    QString error;
    // The single item at left 142 and top 0 lands in cell (0, 0).
    QCOMPARE(ReportXlsExporter::write(onePage({ textItem(printed, 142, 0, 1500, value) }), path, &error),
        ReportXlsResult::Written);
    FreeXlReader reader(path);
    QVERIFY(reader.isOpen());
    QVERIFY(reader.select(0));
    QCOMPARE(reader.cell(0, 0), cell);
}

void tst_ReportXlsExporter::rowsPastTheSheetLimitContinueOnASecondSheet()
{
    // 700 pages of 100 lines: 70,000 rows, past the 65,536 a sheet holds.
    ReportDocument document;
    document.pageSize = QSize(11906, 16838);
    int line = 0;
    // 700 pages of 100 lines make 70,000 lines, numbered from 1, so line N should land on row N -
    // 1 counted across both sheets.
    for (int p = 0; p < 700; ++p) {
        ReportPage page;
        for (int r = 0; r < 100; ++r) {
            ++line;
            // Both items of a line share a top, so they form one row: text in column 0, number in
            // column 1.
            page.items.append(textItem(u"第%1行 出口发票"_s.arg(line), 142, 300 + r * 150, 3000));
            page.items.append(textItem(QString::number(line), 3500, 300 + r * 150, 1000, double(line)));
        }
        document.pages.append(page);
    }
    const QString path = m_dir.filePath(u"long.xls"_s);
    QString error;
    QCOMPARE(ReportXlsExporter::write(document, path, &error), ReportXlsResult::Written);

    FreeXlReader reader(path);
    QVERIFY(reader.isOpen());
    QCOMPARE(reader.sheetCount(), 2);
    QVERIFY(reader.select(0));
    // The first sheet is filled to its limit of 65,536 rows before the second is started.
    QCOMPARE(reader.rows(), 65536);
    QCOMPARE(reader.cell(0, 0), QVariant(u"第1行 出口发票"_s));
    QCOMPARE(reader.cell(0, 1), QVariant(1.0));
    QCOMPARE(reader.cell(65535, 0), QVariant(u"第65536行 出口发票"_s));
    QCOMPARE(reader.cell(65535, 1), QVariant(65536.0));
    QVERIFY(reader.select(1));
    QCOMPARE(reader.rows(), 70000 - 65536);
    QCOMPARE(reader.cell(0, 0), QVariant(u"第65537行 出口发票"_s));
    QCOMPARE(reader.cell(0, 1), QVariant(65537.0));
    QCOMPARE(reader.cell(70000 - 65536 - 1, 1), QVariant(70000.0));
}

// A value the paper cannot hold (marked cut, clipped at its box) reaches the workbook whole.
void tst_ReportXlsExporter::textThatDoesNotPrintWholeIsWhole()
{
    const QString fourLines = u"1. AS PER SAMPLE\n2. NO SCRATCHES\n3. GLASS WHOLE\n4. CARTONS DRY"_s;
    ReportItem item = textItem(fourLines, 142, 0, 1500, {});
    // A height of 150 is below one line of this 283 unit item, so four lines cannot fit.
    item.rect.setHeight(150);
    QVERIFY(!ReportFonts::fit(&item, false, false));
    // The item is marked cut, as clipped on paper; the cell must still hold all four lines.
    item.cut = true;
    const QString path = m_dir.filePath(u"cut.xls"_s);
    QString error;
    QCOMPARE(ReportXlsExporter::write(onePage({ item }), path, &error), ReportXlsResult::Written);
    FreeXlReader reader(path);
    QVERIFY(reader.isOpen());
    QVERIFY(reader.select(0));
    // Line breaks come back as CR LF and are turned into LF before the comparison.
    QCOMPARE(reader.cell(0, 0).toString().replace(u"\r\n"_s, u"\n"_s), fourLines);
}

void tst_ReportXlsExporter::noPageWritesNothing()
{
    const QString fresh = m_dir.filePath(u"fresh.xls"_s);
    QString error;
    // With no pages the result is NoPage and no file is created.
    QCOMPARE(ReportXlsExporter::write(ReportDocument {}, fresh, &error), ReportXlsResult::NoPage);
    QVERIFY(!QFile::exists(fresh));

    const QString kept = m_dir.filePath(u"kept.xls"_s);
    {
        QFile old(kept);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The inner block closes the file before write() runs.
        old.write("an earlier export");
    }
    QCOMPARE(ReportXlsExporter::write(ReportDocument {}, kept, &error), ReportXlsResult::NoPage);
    QFile file(kept);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A NoPage result leaves an existing file at the path untouched.
    QCOMPARE(file.readAll(), QByteArray("an earlier export"));
}

void tst_ReportXlsExporter::failedWriteIsReported()
{
    const ReportDocument document = onePage({ textItem(u"x"_s, 0, 0) });
    QString error;
    // A missing folder gives Failed together with an error text.
    QCOMPARE(ReportXlsExporter::write(document, m_dir.filePath(u"no/such/folder/x.xls"_s), &error),
        ReportXlsResult::Failed);
    QVERIFY(!error.isEmpty());
}

QTEST_MAIN(tst_ReportXlsExporter)
#include "tst_reportxlsexporter.moc"
