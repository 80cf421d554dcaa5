/*
 * Exercises XlsWorkbook end to end: each test builds a workbook in memory through addSheet,
 * setCell, setNumber, addFormat and the layout calls, saves it into a per-run temporary folder,
 * then reopens the file with the FreeXL-based reader and compares what comes back. Failures are
 * checked on both sides. A refused call must return false and leave a non-empty errorString
 * without disturbing cells already set. A failed save must report why and leave no file behind.
 * XlsSheetWriter is covered where rows overflow one sheet into the next.
 */
#include "platform/xls/xlssheetwriter.h"
#include "platform/xls/xlsworkbook.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/freexlreader.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
// Reads the first size bytes of a saved file for raw header checks; an unreadable file yields an
// empty array, which then fails the comparison instead of reading from nothing.
QByteArray fileHeader(const QString &path, int size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(size);
}

// The compound file signature every OLE2 document starts with; a save that did not produce a
// compound document fails on this before the reader is tried.
const QByteArray Ole2Signature = QByteArray::fromHex("D0CF11E0A1B11AE1");
}

class TestXlsWorkbook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cellValues_data();
    void cellValues();
    void severalSheets();
    void stringTableSpanningContinueRecords();
    void formattedCellsKeepTheirValues();
    void rowsContinueOnNextSheet();
    void refusedCells_data();
    void refusedCells();
    void sheetNames_data();
    void sheetNames();
    void saveFailureLeavesNoFile();
    void failedWriteSaysWhy();

private:
    // Every saved file lives in m_dir, which QTemporaryDir removes with the test object; the data
    // rows of one test overwrite the same name.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

void TestXlsWorkbook::initTestCase()
{
    // Fixes the default locale to C so that locale-dependent conversion behaves alike whatever the
    // machine's locale.
    QLocale::setDefault(QLocale::c());
    QVERIFY(m_dir.isValid());
}

void TestXlsWorkbook::cellValues_data()
{
    // Strings and doubles share one QVariant column; cellValues routes a QString to setCell and
    // anything else to setNumber.
    QTest::addColumn<QVariant>("value");
    QTest::newRow("ascii text") << QVariant(u"Invoice No. A-001"_s);
    QTest::newRow("chinese text") << QVariant(u"出口合同 总金额"_s);
    QTest::newRow("latin-1 accents") << QVariant(u"Café crème, 12½ kg"_s);
    QTest::newRow("mixed scripts") << QVariant(u"Total 合计: 1,234.56 USD"_s);
    QTest::newRow("text with line break") << QVariant(u"第一行\n second line"_s);
    QTest::newRow("integer") << QVariant(42.0);
    QTest::newRow("negative integer") << QVariant(-17.0);
    QTest::newRow("zero") << QVariant(0.0);
    QTest::newRow("decimal") << QVariant(1234.56);
    QTest::newRow("negative decimal") << QVariant(-0.015);
    QTest::newRow("exact binary fraction") << QVariant(0.5);
    QTest::newRow("integer past the compact range") << QVariant(1e12);
    QTest::newRow("large amount with cents") << QVariant(9876543210.25);
    QTest::newRow("tiny") << QVariant(1.5e-300);
}

void TestXlsWorkbook::cellValues()
{
    QFETCH(QVariant, value);
    XlsWorkbook book;
    const int sheet = book.addSheet(u"Data"_s);
    QCOMPARE(sheet, 0);
    // A second cell at (0,0) keeps the sheet from holding only the tested value, and the empty
    // neighbours (2,2) and (1,3) checked below show the value landed on row 2, column 3 and
    // nowhere next to it.
    QVERIFY(book.setCell(sheet, 0, 0, u"header"_s));
    if (value.typeId() == QMetaType::QString)
        QVERIFY(book.setCell(sheet, 2, 3, value.toString()));
    else
        QVERIFY(book.setNumber(sheet, 2, 3, value.toDouble()));

    const QString file = path(u"value.xls"_s);
    QString error;
    QVERIFY2(book.save(file, &error), qPrintable(error));
    QCOMPARE(fileHeader(file, 8), Ole2Signature);

    FreeXlReader reader(file);
    QVERIFY(reader.isOpen());
    // The reader must identify the saved stream as BIFF8.
    QCOMPARE(reader.info(FREEXL_BIFF_VERSION), unsigned(FREEXL_BIFF_VER_8));
    QVERIFY(reader.select(0));
    QCOMPARE(reader.cell(2, 3), value);
    QCOMPARE(reader.cell(0, 0), QVariant(u"header"_s));
    QCOMPARE(reader.cell(2, 2), QVariant());
    QCOMPARE(reader.cell(1, 3), QVariant());
}

void TestXlsWorkbook::severalSheets()
{
    XlsWorkbook book;
    QCOMPARE(book.addSheet(u"Contracts"_s), 0);
    QCOMPARE(book.addSheet(u"空白"_s), 1);
    QCOMPARE(book.addSheet(u"合同明细"_s), 2);
    QVERIFY(book.setCell(0, 0, 0, u"CT-2024-001"_s));
    QVERIFY(book.setNumber(0, 0, 1, 15800.5));
    QVERIFY(book.setCell(2, 4, 2, u"棉质T恤"_s));
    QVERIFY(book.setNumber(2, 9, 5, -3));
    // Replacing a cell keeps only the last value.
    QVERIFY(book.setCell(2, 9, 5, u"改"_s));
    // (2,9,5) is set to -3, then to text, then to an empty string; the dimensions checked below, 5
    // rows by 3 columns from the cell at row 4, column 2 alone, show the empty text leaves no cell
    // at row 9, column 5.
    QVERIFY(book.setCell(2, 9, 5, QString()));

    const QString file = path(u"sheets.xls"_s);
    QString error;
    QVERIFY2(book.save(file, &error), qPrintable(error));

    FreeXlReader reader(file);
    QVERIFY(reader.isOpen());
    QCOMPARE(reader.info(FREEXL_BIFF_SHEET_COUNT), 3u);
    QCOMPARE(reader.sheetName(0), u"Contracts"_s);
    QCOMPARE(reader.sheetName(1), u"空白"_s);
    QCOMPARE(reader.sheetName(2), u"合同明细"_s);

    QVERIFY(reader.select(0));
    // dimensions() reads as rows then columns: sheet 0 has cells in row 0, columns 0 and 1, so 1
    // by 2; the untouched middle sheet is 0 by 0.
    QCOMPARE(reader.dimensions(), qMakePair(1u, 2u));
    QCOMPARE(reader.cell(0, 0), QVariant(u"CT-2024-001"_s));
    QCOMPARE(reader.cell(0, 1), QVariant(15800.5));

    QVERIFY(reader.select(1));
    QCOMPARE(reader.dimensions(), qMakePair(0u, 0u));

    QVERIFY(reader.select(2));
    QCOMPARE(reader.dimensions(), qMakePair(5u, 3u));
    QCOMPARE(reader.cell(4, 2), QVariant(u"棉质T恤"_s));
    QCOMPARE(reader.cell(0, 0), QVariant());
}

void TestXlsWorkbook::stringTableSpanningContinueRecords()
{
    // Far more than one 8224-byte record: strings of every length so that record boundaries fall
    // at string headers and inside one-byte and two-byte characters, and strings of nearly a whole
    // record in both encodings. (libfreexl reads a string split over two records but not over
    // three, so none here is longer than a record.)
    QStringList texts;
    // Builds 3007 texts: 3000 numbered ones alternating Latin and CJK stems, each padded with i %
    // 41 copies of a Latin or CJK character so lengths keep shifting the record boundaries, plus
    // six long strings and a final "end".
    for (int i = 0; i < 3000; ++i) {
        const QString stem = i % 2 ? u"货物描述%1-"_s.arg(i) : u"Goods description %1-"_s.arg(i);
        texts.append(stem + QString(i % 41, i % 2 ? QChar(u'箱') : QChar(u'x')));
        // Six insertions, at i = 250, 750, 1250, 1750, 2250 and 2750: the three with i % 1000 ==
        // 250 hold 4002, 4012 and 4022 CJK characters, the others 8007, 8017 and 8027 accented
        // Latin ones.
        if (i % 500 == 250)
            texts.append(i % 1000 == 250 ? QString(4000 + i / 100, u'长') : QString(8000 + i / 100, u'é'));
    }
    texts.append(u"end"_s);

    XlsWorkbook book;
    const int sheet = book.addSheet(u"Strings"_s);
    // Text i goes to row i, column i % 3, so consecutive strings spread over three columns and
    // each row holds one cell.
    for (int i = 0; i < texts.size(); ++i)
        QVERIFY(book.setCell(sheet, i, i % 3, texts.at(i)));
    // A repeated text is stored once.
    QVERIFY(book.setCell(sheet, int(texts.size()), 0, texts.at(7)));

    const QString file = path(u"strings.xls"_s);
    QString error;
    QVERIFY2(book.save(file, &error), qPrintable(error));

    FreeXlReader reader(file);
    QVERIFY(reader.isOpen());
    // The count equals texts.size(), not one more: the extra cell reuses text 7 rather than adding
    // an entry, and all 3007 texts differ because each carries its index.
    QCOMPARE(reader.info(FREEXL_BIFF_STRING_COUNT), unsigned(texts.size()));
    QVERIFY(reader.select(0));
    for (int i = 0; i < texts.size(); ++i)
        QCOMPARE(reader.cell(i, i % 3), QVariant(texts.at(i)));
    QCOMPARE(reader.cell(int(texts.size()), 0), QVariant(texts.at(7)));
}

void TestXlsWorkbook::formattedCellsKeepTheirValues()
{
    XlsWorkbook book;
    // Three distinct formats covering font, alignment, number format, border, colours and wrap;
    // the read-back below checks values and the XF count, not the formatting itself.
    XlsCellFormat title;
    title.fontName = u"宋体"_s;
    title.fontHeightPoints = 16;
    title.bold = true;
    title.horizontalAlignment = XlsHorizontalAlignment::Center;
    XlsCellFormat amount;
    amount.numberFormat = u"#,##0.00"_s;
    amount.horizontalAlignment = XlsHorizontalAlignment::Right;
    amount.borderBottom = true;
    XlsCellFormat weight;
    weight.numberFormat = u"0.000 \"KGS\""_s;
    weight.fontColour = 0x1F4E79;
    weight.fillColour = 0xFFF2CC;
    weight.wrap = true;

    const int titleFormat = book.addFormat(title);
    const int amountFormat = book.addFormat(amount);
    const int weightFormat = book.addFormat(weight);
    // Format indexes start at 1 in registration order; registering an identical format returns its
    // existing index, and a default-constructed format returns 0, the default.
    QCOMPARE(titleFormat, 1);
    QCOMPARE(amountFormat, 2);
    QCOMPARE(weightFormat, 3);
    QCOMPARE(book.addFormat(amount), amountFormat);
    QCOMPARE(book.addFormat(XlsCellFormat()), 0);

    const int sheet = book.addSheet(u"发票"_s);
    QVERIFY(book.setCell(sheet, 0, 0, u"商业发票 COMMERCIAL INVOICE"_s, titleFormat));
    QVERIFY(book.mergeCells(sheet, 0, 0, 0, 4));
    // Column 4 of the title row gets the title format as a blank cell, which reads back as an
    // empty QVariant.
    QVERIFY(book.setBlank(sheet, 0, 4, titleFormat));
    QVERIFY(book.setRowHeight(sheet, 0, 480));
    QVERIFY(book.setNumber(sheet, 2, 3, 1234567.891, amountFormat));
    QVERIFY(book.setNumber(sheet, 2, 4, 12.5, weightFormat));
    QVERIFY(book.setColumnWidth(sheet, 0, 20));
    QVERIFY(book.setColumnWidthTwips(sheet, 3, 1800));
    // Of the two later merges the first must be refused and the second accepted; both are checked
    // only by their return value.
    QVERIFY(!book.mergeCells(sheet, 0, 3, 1, 3));
    QVERIFY(book.mergeCells(sheet, 1, 0, 1, 2));

    const QString file = path(u"formats.xls"_s);
    QString error;
    QVERIFY2(book.save(file, &error), qPrintable(error));

    FreeXlReader reader(file);
    QVERIFY(reader.isOpen());
    // 15 style XFs, the default cell XF and one per registered format.
    QCOMPARE(reader.info(FREEXL_BIFF_XF_COUNT), 16u + 3u);
    QVERIFY(reader.select(0));
    QCOMPARE(reader.cell(0, 0), QVariant(u"商业发票 COMMERCIAL INVOICE"_s));
    QCOMPARE(reader.cell(0, 4), QVariant());
    // The formatted numbers come back exactly; a number format changes how a value is displayed,
    // not the stored double.
    QCOMPARE(reader.cell(2, 3), QVariant(1234567.891));
    QCOMPARE(reader.cell(2, 4), QVariant(12.5));
}

void TestXlsWorkbook::rowsContinueOnNextSheet()
{
    // 70,000 rows of eight columns: more rows than one sheet holds, and a Workbook stream of more
    // than 7 MB, whose FAT no longer fits the header's 109 slots.
    constexpr int rowCount = 70000;
    constexpr int columnCount = 8;
    XlsWorkbook book;
    // The writer puts the header on row 0 of each sheet it starts and opens a new sheet when one
    // is full; the checks below expect them named Sheet1 and Sheet2, each starting with the
    // header.
    XlsSheetWriter writer(book);
    writer.setHeader({ u"序号"_s, u"Item"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s, u"G"_s, u"H"_s });
    for (int r = 0; r < rowCount; ++r) {
        // Column 0 is the int r, read back as a double; columns 2 to 7 are r + c / 7.0, so the
        // last column checked is r + 1.
        QVariantList values { r, u"行 %1"_s.arg(r) };
        for (int c = 2; c < columnCount; ++c)
            values.append(r + c / 7.0);
        QVERIFY2(writer.appendRow(values), qPrintable(writer.errorString()));
    }
    QCOMPARE(writer.rowsWritten(), qint64(rowCount));
    QCOMPARE(book.sheetCount(), 2);
    // A full sheet refuses more rows; the writer went on past that.
    QVERIFY(!book.setCell(0, XlsWorkbook::MaxRows, 0, u"x"_s));
    QVERIFY(!book.errorString().isEmpty());

    const QString file = path(u"long.xls"_s);
    QString error;
    QVERIFY2(book.save(file, &error), qPrintable(error));
    const QByteArray header = fileHeader(file, 512);
    QCOMPARE(header.left(8), Ole2Signature);
    // Reads the 32-bit little-endian field at header offset 0x48 as the DIFAT sector count, which
    // must be non-zero once the FAT outgrows the header's slots.
    QVERIFY2(qFromLittleEndian<quint32>(header.constData() + 0x48) > 0, "no DIFAT sector");

    FreeXlReader reader(file);
    QVERIFY(reader.isOpen());
    QCOMPARE(reader.info(FREEXL_BIFF_SHEET_COUNT), 2u);
    QCOMPARE(reader.sheetName(0), u"Sheet1"_s);
    QCOMPARE(reader.sheetName(1), u"Sheet2"_s);

    // Sheet 1 holds the header plus data rows r = 0 to MaxRows - 2, so r = MaxRows - 1 is the
    // first data row on sheet 2, at its row 1.
    constexpr int firstSheetRows = XlsWorkbook::MaxRows - 1; // below the header
    auto checkRow = [&reader](int sheetRow, int r) {
        QCOMPARE(reader.cell(sheetRow, 0), QVariant(double(r)));
        QCOMPARE(reader.cell(sheetRow, 1), QVariant(u"行 %1"_s.arg(r)));
        QCOMPARE(reader.cell(sheetRow, columnCount - 1), QVariant(r + (columnCount - 1) / 7.0));
    };
    QVERIFY(reader.select(0));
    QCOMPARE(reader.dimensions(), qMakePair(unsigned(XlsWorkbook::MaxRows), unsigned(columnCount)));
    QCOMPARE(reader.cell(0, 0), QVariant(u"序号"_s));
    checkRow(1, 0);
    checkRow(XlsWorkbook::MaxRows - 1, firstSheetRows - 1);

    QVERIFY(reader.select(1));
    QCOMPARE(reader.dimensions(), qMakePair(unsigned(rowCount - firstSheetRows + 1), unsigned(columnCount)));
    QCOMPARE(reader.cell(0, 1), QVariant(u"Item"_s));
    checkRow(1, firstSheetRows);
    // The last data row, r = rowCount - 1, sits at sheet row rowCount - firstSheetRows, which the
    // dimensions above make the last row of sheet 2.
    checkRow(rowCount - firstSheetRows, rowCount - 1);
}

void TestXlsWorkbook::refusedCells_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("format");
    // Each row breaks one rule: row or column one past the limit, a negative row, text one
    // character too long, a NaN or infinite number, or format 1 when only the default format 0
    // exists.
    QTest::newRow("row past the sheet") << XlsWorkbook::MaxRows << 0 << QVariant(u"x"_s) << 0;
    QTest::newRow("column past the sheet") << 0 << XlsWorkbook::MaxColumns << QVariant(1.0) << 0;
    QTest::newRow("negative row") << -1 << 0 << QVariant(u"x"_s) << 0;
    QTest::newRow("text longer than a cell holds")
        << 0 << 0 << QVariant(QString(XlsWorkbook::MaxTextLength + 1, u'a')) << 0;
    QTest::newRow("not a number") << 0 << 0 << QVariant(std::numeric_limits<double>::quiet_NaN()) << 0;
    QTest::newRow("infinity") << 0 << 0 << QVariant(std::numeric_limits<double>::infinity()) << 0;
    QTest::newRow("unknown format") << 0 << 0 << QVariant(u"x"_s) << 1;
}

void TestXlsWorkbook::refusedCells()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QVariant, value);
    QFETCH(int, format);
    XlsWorkbook book;
    const int sheet = book.addSheet(u"Sheet1"_s);
    // The cell set first must survive the refused call: the saved sheet is still 1 by 1 and holds
    // it.
    QVERIFY(book.setCell(sheet, 0, 0, u"kept"_s));
    const bool accepted = value.typeId() == QMetaType::QString
        ? book.setCell(sheet, row, column, value.toString(), format)
        : book.setNumber(sheet, row, column, value.toDouble(), format);
    QVERIFY(!accepted);
    QVERIFY(!book.errorString().isEmpty());

    const QString file = path(u"refused.xls"_s);
    QString error;
    QVERIFY2(book.save(file, &error), qPrintable(error));
    FreeXlReader reader(file);
    QVERIFY(reader.isOpen());
    QVERIFY(reader.select(0));
    QCOMPARE(reader.dimensions(), qMakePair(1u, 1u));
    QCOMPARE(reader.cell(0, 0), QVariant(u"kept"_s));
}

void TestXlsWorkbook::sheetNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << u"Sheet1"_s << true;
    QTest::newRow("chinese") << u"出运明细 2024"_s << true;
    QTest::newRow("31 characters") << QString(31, u'x') << true;
    QTest::newRow("apostrophe inside") << u"Buyer's"_s << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("32 characters") << QString(32, u'x') << false;
    QTest::newRow("colon") << u"a:b"_s << false;
    QTest::newRow("slash") << u"2024/05"_s << false;
    QTest::newRow("backslash") << u"a\\b"_s << false;
    QTest::newRow("question mark") << u"why?"_s << false;
    QTest::newRow("asterisk") << u"a*"_s << false;
    QTest::newRow("brackets") << u"[1]"_s << false;
    QTest::newRow("leading apostrophe") << u"'quoted"_s << false;
    QTest::newRow("same name in other case") << u"EXISTING"_s << false;
}

void TestXlsWorkbook::sheetNames()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    XlsWorkbook book;
    QCOMPARE(book.addSheet(u"Existing"_s), 0);
    QCOMPARE(book.addSheet(name) >= 0, valid);
    QCOMPARE(book.sheetCount(), valid ? 2 : 1);
    // A successful addSheet on a fresh book leaves errorString empty and a refused one sets it, so
    // this check pairs with valid both ways.
    QCOMPARE(book.errorString().isEmpty(), valid);
}

void TestXlsWorkbook::saveFailureLeavesNoFile()
{
    XlsWorkbook book;
    const QString inMissingFolder = path(u"no-such-folder/out.xls"_s);
    QString error;
    // A workbook without sheets cannot be saved, and that failure creates no file at the target.
    QVERIFY(!book.save(path(u"empty.xls"_s), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(path(u"empty.xls"_s)));

    book.addSheet(u"Sheet1"_s);
    QVERIFY(book.setCell(0, 0, 0, u"x"_s));
    error.clear();
    // The missing folder is not created for the save: the error names the file, and neither the
    // file nor the folder exists afterwards.
    QVERIFY(!book.save(inMissingFolder, &error));
    QVERIFY2(error.contains(u"out.xls"_s), qPrintable(error));
    QVERIFY(!QFile::exists(inMissingFolder));
    QVERIFY(!QFileInfo::exists(path(u"no-such-folder"_s)));
}

// A write that fails part-way (a full disk) reports the system's reason, not "Unknown error".
void TestXlsWorkbook::failedWriteSaysWhy()
{
    XlsWorkbook book;
    book.addSheet(u"Sheet1"_s);
    for (int row = 0; row < 2000; ++row)
        QVERIFY(book.setCell(0, row, 0, u"row %1 of a workbook too large for the disk"_s.arg(row)));
    const QString target = path(u"full.xls"_s);
    QString error;
    bool saved = true;
    {
        // Caps the size of files this process writes at 16 KiB; 2000 rows of about 45 characters
        // need more, so the save fails part-way. The scope lifts the cap before the checks and
        // before any later test.
        FileSizeLimit limit(16 * 1024);
        saved = book.save(target, &error);
    }
    QVERIFY(!saved);
    QVERIFY2(error.contains(FileSizeLimit::reason()), qPrintable(error));
    // The partly written file is removed, as after the other failed saves.
    QVERIFY(!QFile::exists(target));
}

QTEST_GUILESS_MAIN(TestXlsWorkbook)
#include "tst_xlsworkbook.moc"
