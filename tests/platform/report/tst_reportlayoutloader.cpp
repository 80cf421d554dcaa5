/*
 * Tests ReportLayoutLoader, which turns layout text into a ReportLayout or, on failure, returns
 * nothing and keeps a ReportLayoutError with file, line, column and message. The parse tests pass
 * text directly with a made-up path, whose base name becomes the layout name and whose folder is
 * where relative picture files resolve. The load tests write files into a temporary directory and
 * let the loader find them by name, including a base layout that a derived one builds on. Each
 * case checks either the resulting fields or the exact error position, with lines and columns
 * counted from 1.
 */
#include "platform/report/reportlayoutloader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Truncate makes a rewrite replace the old content. A failing QVERIFY here only returns from this
// helper, so the calling test still goes on and fails later.
void writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

} // namespace

class tst_ReportLayoutLoader : public QObject
{
    Q_OBJECT

private slots:
    void readsEveryPart();
    void readsPreviewProperties();
    void parseErrorsNameLineAndColumn_data();
    void parseErrorsNameLineAndColumn();
    void derivedLayoutStatesOnlyDifferences();
    void baseProblems_data();
    void baseProblems();
};

// One layout that uses every section kind, every statement and every control kind, with the
// sections deliberately written out of printing order.
void tst_ReportLayoutLoader::readsEveryPart()
{
    ReportLayoutLoader loader;
    const std::optional<ReportLayout> layout = loader.parse(uR"(# a comment line
[report]
caption = "标题 # not a comment"   # a trailing comment
paper = Letter
orientation = landscape
printWidth = 14340
margins = 400 600
font = "Times New Roman" 10.5

[groupFooter 2]
height = 200
[detail]
field amount 10 20 300 40 column=je format="#,##0.00" summary=sum over=group1 align=right valign=middle grow
[groupHeader 2]
by = htbh
keepTogether = yes
newPage = before
[groupHeader 1]
label title -5 0 100 50 text="a \"quoted\" \\ text\nsecond\tline" bold italic underline color=#ff0000 background=yellow hidden
line 0 425 10488 425 pen=30
picture 1 2 3 4 file="logo.png" sizing=stretch
)"_s,
                                                            u"/layouts/test/sample.layout"_s);
    // QVERIFY2 prints the loader's formatted error, so a failed parse shows file, line and column.
    QVERIFY2(layout, qPrintable(loader.error().toString()));
    QCOMPARE(layout->name, u"sample"_s);
    // The # inside the quotes stays in the caption, and the # after the closing quote starts a
    // comment.
    QCOMPARE(layout->caption, u"标题 # not a comment"_s);
    // Letter in landscape swaps width and height: 11 by 8.5 inches at 1440 twips per inch gives
    // 15840 by 12240.
    QCOMPARE(layout->page.pageSize(), QSize(15840, 12240));
    // With two numbers, the first is horizontal and the second vertical. So "400 600" gives left
    // and right 400 and top and bottom 600, and QMargins takes left, top, right, bottom.
    QCOMPARE(layout->page.margins, QMargins(400, 600, 400, 600));
    QCOMPARE(layout->page.printWidth, 14340);
    QCOMPARE(layout->defaultFont, (ReportFontStyle { u"Times New Roman"_s, 10.5 }));

    // Sections come out in printing order whatever order the file gives them, missing footers
    // added empty.
    QStringList order;
    for (const ReportSection &section : layout->sections)
        order.append(section.title());
    QCOMPARE(order, (QStringList { u"groupHeader 1"_s, u"groupHeader 2"_s, u"detail"_s, u"groupFooter 2"_s, u"groupFooter 1"_s }));
    const ReportSection *header2 = layout->section(ReportSectionKind::GroupHeader, 2);
    QCOMPARE(header2->groupColumn, u"htbh"_s);
    QVERIFY(header2->keepTogether);
    QCOMPARE(header2->newPage, ReportNewPage::Before);

    // Control lookup ignores case, since the field was declared as amount.
    const ReportControl *amount = layout->control(u"AMOUNT"_s);
    QVERIFY(amount);
    QCOMPARE(amount->rect, QRect(10, 20, 300, 40));
    QCOMPARE(amount->summary, ReportSummary::Sum);
    // over=group1 gives group scope at level 1, even though the field sits in the detail section.
    QCOMPARE(amount->scope, ReportSummaryScope::Group);
    QCOMPARE(amount->summaryLevel, 1);
    // align and valign combine into one alignment value.
    QCOMPARE(amount->alignment, Qt::AlignRight | Qt::AlignVCenter);
    QVERIFY(amount->canGrow);

    const QList<ReportControl> &controls = layout->section(ReportSectionKind::GroupHeader, 1)->controls;
    QCOMPARE(controls.size(), 3);
    const ReportControl &title = controls.at(0);
    // The quote, backslash, newline and tab escapes in the file decode to the real characters.
    QCOMPARE(title.text, u"a \"quoted\" \\ text\nsecond\tline"_s);
    // Negative coordinates are accepted.
    QCOMPARE(title.rect, QRect(-5, 0, 100, 50));
    QVERIFY(title.font.bold && title.font.italic && title.font.underline);
    // Colours are accepted both as #rrggbb and by name.
    QCOMPARE(title.foreground, QColor(Qt::red));
    QCOMPARE(title.background, QColor(Qt::yellow));
    // The bare word hidden clears visible.
    QVERIFY(!title.visible);
    QCOMPARE(controls.at(1).line, QLine(0, 425, 10488, 425));
    QCOMPARE(controls.at(1).penWidth, 30);
    // A line statement takes no name, so the control is marked anonymous.
    QVERIFY(controls.at(1).anonymous);
    // The picture file resolves against the folder of the path given to parse.
    QCOMPARE(controls.at(2).file, u"/layouts/test/logo.png"_s);
    QCOMPARE(controls.at(2).sizing, ReportPictureSizing::Stretch);
}

// Reuses one loader, so the second parse must not carry over maximized or excelToolCaption from
// the first and must show their defaults.
void tst_ReportLayoutLoader::readsPreviewProperties()
{
    ReportLayoutLoader loader;
    std::optional<ReportLayout> layout = loader.parse(u"[report]\nmaximized = yes\nexcelToolCaption = \"转换Exel文档\"\n"_s,
        u"/layouts/test/maximized.layout"_s);
    QVERIFY2(layout, qPrintable(loader.error().toString()));
    QVERIFY(layout->maximized);
    QCOMPARE(layout->excelToolCaption, u"转换Exel文档"_s);
    layout = loader.parse(u"[report]\ncaption = \"x\"\n"_s, u"/layouts/test/plain.layout"_s);
    QVERIFY(layout);
    QVERIFY(!layout->maximized);
    QVERIFY(layout->excelToolCaption.isEmpty());
}

// Each row holds broken text and where the error must be reported. message is only a fragment the
// error text must contain.
void tst_ReportLayoutLoader::parseErrorsNameLineAndColumn_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("message");

    // Column 2 points past the opening bracket, at the section name.
    QTest::newRow("unknown section") << u"[report]\n\n[pageheadr]"_s << 3 << 2 << u"unknown section"_s;
    QTest::newRow("group without level") << u"[groupHeader]"_s << 1 << 1 << u"level"_s;
    QTest::newRow("section twice") << u"[detail]\n[detail]"_s << 2 << 1 << u"twice"_s;
    QTest::newRow("control outside a section") << u"label x 0 0 1 1"_s << 1 << 1 << u"belong in a section"_s;
    // Column 15 is where 12x starts, counting the two leading spaces. The position is that of the
    // bad token, not of the statement.
    QTest::newRow("twips not a number") << u"[detail]\n  field f 0 0 12x 283 column=a"_s << 2 << 15 << u"whole number"_s;
    // Column 13 is the last number given, after which the fourth is missing.
    QTest::newRow("too few numbers") << u"[detail]\nlabel x 0 0 1"_s << 2 << 13 << u"four numbers"_s;
    QTest::newRow("unknown attribute") << u"[detail]\nlabel x 0 0 1 1 colour=red"_s << 2 << 17 << u"unknown attribute"_s;
    QTest::newRow("attribute of another kind") << u"[detail]\nline 0 0 1 1 text=\"a\""_s << 2 << 14 << u"labels only"_s;
    QTest::newRow("caption of a line") << u"[detail]\nline 0 0 1 1 caption=\"a\""_s << 2 << 14 << u"labels and fields"_s;
    // Column 23 lands on the value after =, not on the attribute name at 17.
    QTest::newRow("bad colour") << u"[detail]\nlabel x 0 0 1 1 color=#12"_s << 2 << 23 << u"colour"_s;
    // Column 22 is the opening quote that never closes.
    QTest::newRow("unterminated string") << u"[detail]\nlabel x 0 0 1 1 text=\"abc"_s << 2 << 22 << u"unterminated"_s;
    // Column 24 is the backslash of the unknown escape.
    QTest::newRow("unknown escape") << u"[detail]\nlabel x 0 0 1 1 text=\"a\\qb\""_s << 2 << 24 << u"escape"_s;
    QTest::newRow("duplicate name") << u"[pageHeader]\nlabel x 0 0 1 1\n[detail]\nlabel X 0 0 1 1"_s << 4 << 7
                                    << u"already used"_s;
    QTest::newRow("unknown report property") << u"[report]\npaperSize = A4"_s << 2 << 1 << u"unknown report property"_s;
    // Column 9 is the value, not the property name.
    QTest::newRow("unknown paper") << u"[report]\npaper = A9"_s << 2 << 9 << u"unknown paper"_s;
    QTest::newRow("base not first") << u"[report]\nbase = other"_s << 2 << 1 << u"first statement"_s;
    QTest::newRow("footer without header") << u"[detail]\n[groupFooter 1]\nheight = 10"_s << 2 << 1 << u"no [groupHeader 1]"_s;
    QTest::newRow("group level gap") << u"[groupHeader 2]\nby = a"_s << 2 << 1 << u"[groupHeader 1] is missing"_s;
    QTest::newRow("group summary outside a group") << u"[detail]\nfield s 0 0 1 1 column=a summary=sum over=group"_s << 1
                                                   << 1 << u"needs its level"_s;
    // Column 8 is the name that matches no control.
    QTest::newRow("change of a missing control") << u"[detail]\nchange nosuch bold"_s << 2 << 8 << u"no control"_s;
    QTest::newRow("field without column") << u"[detail]\nfield f 0 0 1 1"_s << 1 << 1 << u"column="_s;
}

// The error must carry the exact path given to parse, and toString must begin with
// path:line:column: followed by a space.
void tst_ReportLayoutLoader::parseErrorsNameLineAndColumn()
{
    QFETCH(QString, text);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, message);
    ReportLayoutLoader loader;
    QVERIFY(!loader.parse(text, u"/tmp/broken.layout"_s));
    const ReportLayoutError &error = loader.error();
    QCOMPARE(error.fileName, u"/tmp/broken.layout"_s);
    QVERIFY2(error.message.contains(message), qPrintable(error.message));
    QCOMPARE(error.line, line);
    QCOMPARE(error.column, column);
    QVERIFY(error.toString().startsWith(u"/tmp/broken.layout:%1:%2: "_s.arg(line).arg(column)));
}

// Writes a base and a derived layout into different subfolders, then loads the derived one by a
// name in another case. The derived file states only what it changes and removes.
void tst_ReportLayoutLoader::derivedLayoutStatesOnlyDifferences()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(u"contracts"_s));
    QVERIFY(QDir(dir.path()).mkpath(u"docprint"_s));
    writeFile(dir.filePath(u"contracts/Base_Rpt.layout"_s), uR"([report]
caption = "by beneficiary"
margins = 300
[groupHeader 1]
by = syr
height = 400
field name 0 0 3000 283 column=syr size=12 bold
line 0 300 9000 300
line 0 350 9000 350
[detail]
height = 300
field je 0 0 1000 283 column=je format="0.00"
label note 1000 0 1000 283 text="base note"
[groupFooter 1]
height = 300
field total 0 0 1000 283 column=je summary=sum
)"_s);
    // Found by name under the search root, in another subsystem's folder.
    writeFile(dir.filePath(u"docprint/derived_rpt.layout"_s), uR"(base = base_rpt
[report]
caption = "by customer"
[groupHeader 1]
by = khmc
change name column=khmc left=100 bold=no
clear
field name2 0 0 3000 283 column=khmc
[detail]
remove note
label extra 2000 0 500 283 text="new"
field je 0 0 1200 283 column=je format="#,##0.00"
)"_s);
    // The loader's only root is the temporary directory, yet it finds files in its subfolders.
    ReportLayoutLoader loader({ dir.path() });
    // Names match regardless of case. name keeps the derived file's own spelling, and base keeps
    // the base file's spelling rather than the text after base =.
    const std::optional<ReportLayout> derived = loader.load(u"DERIVED_RPT"_s);
    QVERIFY2(derived, qPrintable(loader.error().toString()));
    QCOMPARE(derived->name, u"derived_rpt"_s);
    QCOMPARE(derived->base, u"Base_Rpt"_s);
    QCOMPARE(derived->caption, u"by customer"_s);
    // Margins not restated come from the base, where one number sets all four sides.
    QCOMPARE(derived->page.margins, QMargins(300, 300, 300, 300));
    const ReportSection *header = derived->section(ReportSectionKind::GroupHeader, 1);
    QCOMPARE(header->groupColumn, u"khmc"_s);
    // The unchanged height keeps the base's 400. clear empties the header's controls, removing the
    // changed name and both lines, before name2 is added.
    QCOMPARE(header->height, 400);
    QCOMPARE(header->controls.size(), 1);
    QCOMPARE(header->controls.first().name, u"name2"_s);
    const ReportSection *detail = derived->section(ReportSectionKind::Detail);
    QCOMPARE(detail->controls.size(), 2);
    QCOMPARE(detail->controls.at(0).format, u"#,##0.00"_s); // replaced in place, order kept
    QCOMPARE(detail->controls.at(0).rect.width(), 1200);
    QCOMPARE(detail->controls.at(1).name, u"extra"_s);
    // remove deleted note from the detail section.
    QVERIFY(!derived->control(u"note"_s));
    // total sits in groupFooter 1 and gets summary level 1 without any over= attribute.
    QCOMPARE(derived->control(u"total"_s)->summaryLevel, 1);

    // The base itself is untouched by its variant.
    const std::optional<ReportLayout> base = loader.load(u"base_rpt"_s);
    QVERIFY(base);
    // Still three controls with the original name, so merging the variant did not alter what a
    // later load of the base returns.
    QCOMPARE(base->section(ReportSectionKind::GroupHeader, 1)->controls.size(), 3);
    QCOMPARE(base->control(u"name"_s)->rect.left(), 0);
    QVERIFY(base->control(u"name"_s)->font.bold);
}

void tst_ReportLayoutLoader::baseProblems_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("errorFile");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing base") << u"missing"_s << u"missing.layout"_s << 2 << u"no base layout"_s;
    QTest::newRow("error inside the base") << u"uses_broken"_s << u"broken.layout"_s << 3 << u"unknown statement"_s;
    QTest::newRow("circle") << u"loop_a"_s << u"loop_a.layout"_s << 0 << u"circle"_s;
}

void tst_ReportLayoutLoader::baseProblems()
{
    QFETCH(QString, file);
    QFETCH(QString, errorFile);
    QFETCH(int, line);
    QFETCH(QString, message);
    QTemporaryDir dir;
    writeFile(dir.filePath(u"missing.layout"_s), u"# variant\nbase = nowhere\n"_s);
    writeFile(dir.filePath(u"broken.layout"_s), u"[detail]\nheight = 10\nlable x 0 0 1 1\n"_s);
    writeFile(dir.filePath(u"uses_broken.layout"_s), u"base = broken\n"_s);
    writeFile(dir.filePath(u"loop_a.layout"_s), u"base = loop_b\n"_s);
    writeFile(dir.filePath(u"loop_b.layout"_s), u"base = loop_a\n"_s);
    ReportLayoutLoader loader;
    // With no search root given, base names are still found beside the loaded file.
    QVERIFY(!loader.loadFile(dir.filePath(file + u".layout"_s)));
    QVERIFY2(loader.error().fileName.endsWith(errorFile), qPrintable(loader.error().toString()));
    QCOMPARE(loader.error().line, line);
    QVERIFY2(loader.error().message.contains(message), qPrintable(loader.error().toString()));
}

QTEST_MAIN(tst_ReportLayoutLoader)
#include "tst_reportlayoutloader.moc"
