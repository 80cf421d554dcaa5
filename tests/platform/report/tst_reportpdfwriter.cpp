/*
 * Runs small layouts through ReportEngine into documents and writes them with ReportPdfWriter. The
 * first test checks the PDF two ways: every in-use cross-reference entry must point at its object,
 * and pdftotext must recover each text line for several font faces. The second test checks that
 * failed writes return false with a message and leave an existing file's bytes unchanged. The
 * failures come from an empty document, a missing folder and a size limit hit part-way.
 */
#include "platform/report/reportengine.h"
#include "platform/report/reportlayoutloader.h"
#include "platform/report/reportpdfwriter.h"
#include "tests/support/filesizelimit.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_ReportPdfWriter : public QObject
{
    Q_OBJECT

private slots:
    void textSurvivesExtraction_data();
    void textSurvivesExtraction();
    void failedWriteKeepsTheOldFile();
};

void tst_ReportPdfWriter::textSurvivesExtraction_data()
{
    QTest::addColumn<QString>("face");
    // The faces the layouts use, each mapped to an installed stand-in.
    QTest::newRow("宋体") << u"宋体"_s;
    QTest::newRow("細明體") << u"細明體"_s;
    QTest::newRow("Arial") << u"Arial"_s;
    QTest::newRow("Times New Roman") << u"Times New Roman"_s;
}

void tst_ReportPdfWriter::textSurvivesExtraction()
{
    QFETCH(QString, face);
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    QVERIFY2(!pdftotext.isEmpty(), "pdftotext (poppler-utils) is required");

    // Digits next to hyphens and colons were the ones lost; 一 页 月 日 大 金 share their glyph
    // with radicals.
    const QStringList lines {
        u"Invoice CV24-0107 2024-03-05 TOTAL: 42"_s,
        u"总计金额 1,234,567.89 第1页 共3页"_s,
        u"一二十日月年大小口金 人入八力又土女子 见贝车长门风马鱼"_s,
        u"打印时间:2024年3月5日 星期二 14:30:15"_s,
    };
    // Only the face changes between rows, through the report's default font, while the text stays
    // the same.
    QString layoutText = u"[report]\nfont = \"%1\" 11.25\n[pageHeader]\nheight = 2000\n"_s.arg(face);
    // Labels at 0, 400, 800 and 1200, plus the bold one at 1700, each 300 high, all fit in the
    // 2000 high page header, so one page is expected.
    for (qsizetype i = 0; i < lines.size(); ++i)
        layoutText += u"label l%1 0 %2 11000 300 text=\"%3\"\n"_s.arg(i).arg(i * 400).arg(lines.at(i));
    layoutText += u"label b 0 1700 11000 300 text=\"Bold 9876543210 粗体\" bold\n"_s;
    ReportLayoutLoader loader;
    const std::optional<ReportLayout> layout = loader.parse(layoutText, u"pdftext.layout"_s);
    QVERIFY2(layout, qPrintable(loader.error().toString()));
    ReportEngine engine;
    const ReportDocument document = engine.run(*layout, nullptr);
    QCOMPARE(document.pages.size(), 1);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"text.pdf"_s);
    QString error;
    QVERIFY2(ReportPdfWriter::write(document, pdf, &error), qPrintable(error));

    // The repaired text maps shift objects: every cross-reference entry must still point at its
    // object, or stricter readers than poppler refuse the file.
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The offset of the xref table follows the startxref keyword, and 9 skips the keyword's nine
    // letters.
    const qsizetype xref = bytes.mid(bytes.lastIndexOf("startxref") + 9).trimmed().split('\n').first().toLongLong();
    QCOMPARE(bytes.mid(xref, 4), QByteArray("xref"));
    const QList<QByteArray> xrefLines = bytes.mid(xref).split('\n');
    // The line after xref reads "0 N", with N entries. Entry lines start at index 2 with the free
    // object 0, so object i is at index 2 + i.
    const int objects = xrefLines.at(1).split(' ').at(1).toInt();
    for (int i = 1; i < objects; ++i) {
        const QByteArray entry = xrefLines.at(2 + i);
        // An entry is a 10-digit offset, a 5-digit generation and n or f at index 17, and only
        // in-use entries are checked. For example, "0000000015 00000 n" for object 1 means byte 15
        // must begin "1 0 obj".
        if (entry.size() > 17 && entry.at(17) == 'n')
            QVERIFY2(bytes.mid(entry.left(10).toLongLong()).startsWith(QByteArray::number(i) + " 0 obj"), entry.constData());
    }

    QProcess process;
    // Writes UTF-8 text to standard output, which is what "-" selects.
    process.start(pdftotext, { u"-layout"_s, u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s });
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    // Spaces are dropped on both sides, so the check does not depend on how pdftotext spaces out
    // the glyphs.
    auto squeeze = [](QString s) { return s.remove(u' '); };
    for (const QString &line : lines)
        QVERIFY2(squeeze(text).contains(squeeze(line)), qPrintable(u"missing \"%1\" in:\n%2"_s.arg(line, text)));
    // The bold label is checked separately because it is not in lines.
    QVERIFY2(squeeze(text).contains(u"Bold9876543210粗体"_s), qPrintable(text));
}

void tst_ReportPdfWriter::failedWriteKeepsTheOldFile()
{
    ReportLayoutLoader loader;
    const std::optional<ReportLayout> layout = loader.parse(u"[pageHeader]\nheight = 300\nlabel a 0 0 1000 283 text=\"x\""_s,
                                                            u"one.layout"_s);
    QVERIFY(layout);
    ReportEngine engine;
    const ReportDocument document = engine.run(*layout, nullptr);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"kept.pdf"_s);
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old content");
    }
    QString error;
    // An empty document is refused, the error is set, and the existing file keeps its old bytes.
    QVERIFY(!ReportPdfWriter::write(ReportDocument {}, path, &error));
    QVERIFY(!error.isEmpty());
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("old content"));

    // A missing folder fails, and the message names the target file.
    QVERIFY(!ReportPdfWriter::write(document, dir.filePath(u"no/such/folder/x.pdf"_s), &error));
    QVERIFY(error.contains(u"x.pdf"_s));
    // A good write to the same path replaces the old content.
    QVERIFY(ReportPdfWriter::write(document, path, &error));
    QVERIFY(QFile(path).size() > 100);

    // A write that fails part-way (a full disk) says why, and leaves the file as it was.
    const QByteArray written = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    bool ok = true;
    {
        // The limit lives only inside this block, so it is gone before the file is read back.
        FileSizeLimit limit(64);
        ok = ReportPdfWriter::write(document, path, &error);
    }
    QVERIFY(!ok);
    // The error must carry the reason text that FileSizeLimit reports.
    QVERIFY2(error.contains(FileSizeLimit::reason()), qPrintable(error));
    QFile same(path);
    QVERIFY(same.open(QIODevice::ReadOnly));
    // The file must equal the last good output byte for byte.
    QCOMPARE(same.readAll(), written);
}

QTEST_MAIN(tst_ReportPdfWriter)
#include "tst_reportpdfwriter.moc"
