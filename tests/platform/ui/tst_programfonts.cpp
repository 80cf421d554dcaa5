// The faces windows and paper are set in are the program's own choice among the fonts its setup
// installs (fonts-noto-cjk, fonts-urw-base35), whatever else a desktop has: run once on a machine
// with the usual desktop fonts (Liberation, DejaVu, LibreOffice's, which the setup installs for the
// tests) and once with fontconfig shown only the setup's own fonts (a bare machine); every text
// must come out in the same faces both times. CORVANE_TEST_FONTS says which of the two machines
// the run stands for, and the test checks that the machine is that one.

#include "platform/report/reportfonts.h"
#include "platform/report/reportfontstyle.h"
#include "platform/ui/screenfonts.h"

#include <QApplication>
#include <QDirIterator>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace {

// A text as operators type it: Chinese, Latin, digits, signs.
const QString s_sample = u"发票编号：№ 04123457 宁波海天 EUROTRADE GMBH 1,234,567.89 Φ75×250MM (CBM) ¥"_s;

// The families the program's setup installs.
bool isProgramFamily(const QString &family)
{
    static const QRegularExpression own(
        u"^(Noto (Sans|Serif|Sans Mono) CJK SC|Nimbus (Sans|Sans Narrow|Roman|Mono PS)|URW (Bookman|Gothic)|P052|Z003|C059|D050000L|Standard Symbols PS)"_s);
    return own.match(family).hasMatch();
}

// The families the glyphs of text set in font come from.
QStringList glyphFamilies(const QFont &font, const QString &text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    const QList<QGlyphRun> runs = layout.glyphRuns();
    for (const QGlyphRun &run : runs)
        families << run.rawFont().familyName();
    families.removeDuplicates();
    return families;
}

} // namespace

class tst_ProgramFonts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ScreenFonts::applyApplicationFont(); }

    // The run stands on the machine it says: the desktop's fonts are there, or only the program's.
    void machineIsAsSaid()
    {
        const QString machine = qEnvironmentVariable("CORVANE_TEST_FONTS", u"desktop"_s);
        const QStringList desktopFaces { u"Liberation Sans"_s, u"Liberation Serif"_s, u"DejaVu Sans"_s,
            u"Carlito"_s };
        for (const QString &face : desktopFaces)
            QCOMPARE(QFontDatabase::hasFamily(face), machine == u"desktop");
    }

    // Every face a window names is drawn in the program's Noto face for it, every character of a
    // real text included.
    void screenFaces_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("family");
        const QString sans = u"Noto Sans CJK SC"_s;
        QTest::newRow("application") << QString() << sans;
        for (const QString &face :
            { u"宋体"_s, u"Arial"_s, u"PMingLiU"_s, u"Tahoma"_s, u"MS Sans Serif"_s, u"黑体"_s })
            QTest::newRow(qPrintable(face)) << face << sans;
        QTest::newRow("华文中宋") << u"华文中宋"_s << u"Noto Serif CJK SC"_s;
        QTest::newRow("Times New Roman") << u"Times New Roman"_s << u"Noto Serif CJK SC"_s;
        QTest::newRow("Courier New") << u"Courier New"_s << u"Noto Sans Mono CJK SC"_s;
    }
    void screenFaces()
    {
        QFETCH(QString, face);
        QFETCH(QString, family);
        const QFont font = face.isEmpty() ? QApplication::font() : QFont(ScreenFonts::family(face), 9);
        QCOMPARE(QFontInfo(font).family(), family);
        QCOMPARE(glyphFamilies(font, s_sample), QStringList { family });
    }

    // Every face a layout names prints in a stand-in the setup installs, and the Chinese characters
    // of a Latin face in the Noto CJK face of its style.
    void printFaces_data()
    {
        QTest::addColumn<QString>("face");
        QSet<QString> faces;
        static const QRegularExpression named(u"font=\"([^\"]+)\""_s);
        QDirIterator files(qEnvironmentVariable("CORVANE_SOURCE_DIR") + u"/layouts"_s, { u"*.layout"_s },
            QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            for (auto match = named.globalMatch(text); match.hasNext();)
                faces.insert(match.next().captured(1));
        }
        QVERIFY(faces.size() > 5);
        QStringList sorted(faces.cbegin(), faces.cend());
        sorted.sort();
        for (const QString &face : std::as_const(sorted))
            QTest::newRow(qPrintable(face)) << face;
    }
    void printFaces()
    {
        QFETCH(QString, face);
        const QString family = ReportFonts::family(face);
        QVERIFY2(isProgramFamily(family), qPrintable(family));
        ReportFontStyle style;
        style.family = face;
        style.pointSize = 10;
        const QStringList used = glyphFamilies(ReportFonts::font(style), s_sample);
        for (const QString &usedFamily : used)
            QVERIFY2(isProgramFamily(usedFamily), qPrintable(used.join(u", "_s)));
        QVERIFY2(!used.contains(u"Noto Sans CJK JP"_s) && !used.contains(u"Noto Serif CJK JP"_s),
            qPrintable(used.join(u", "_s)));
    }
};

QTEST_MAIN(tst_ProgramFonts)
#include "tst_programfonts.moc"
