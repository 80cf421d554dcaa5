// Every layout of the project printed as a reader sees it, with values of real length (company
// names and addresses of 35 to 50 characters, a bank's name, an L/C number, a vessel and voyage,
// shipping marks and a notify party of three lines, English goods names, a total over a million
// whose words take two lines), with values about twice as long, and with dates of every month.
// Every printed text is measured against its box and the paper, and its ink against every other
// text's ink, the pictures and the rules of the page: nothing cut at real length, nothing printed
// over another text, a logo or a rule, a clear gap between the texts of neighbouring boxes and
// between a text and the rules of its cell, every text in a cell its rules close, nothing below 8
// points that was designed larger (below 7 for fixed captions), nothing off the paper; at twice the
// length a value prints whole or the print names it to the operator. Also the fitting rule itself,
// and the design metrics the texts are set in.

#include "platform/report/listreportdatasource.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportfonts.h"
#include "platform/report/reportlayoutloader.h"
#include "platform/report/reportpdfwriter.h"
#include "tests/platform/report/reportcasefixture.h"

#include <QDirIterator>
#include <QFontMetricsF>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString layoutsFolder()
{
    return qEnvironmentVariable("CORVANE_SOURCE_DIR") + u"/layouts"_s;
}

const QString s_company = u"NINGBO EVERGREEN HOME DECOR IMP. & EXP. CO., LTD."_s;
const QString s_customer = u"HANSEATIC HOME FURNISHING TRADING GMBH"_s;
const QString s_address = u"NO.188 EAST RIVER ROAD, YINZHOU, NINGBO, CHINA"_s;
const QString s_customerAddress = u"SPEICHERSTADT 12, 20457 HAMBURG, GERMANY"_s;
const QString s_bank = u"BANK OF CHINA NINGBO BRANCH"_s;
const QString s_credit = u"LC2402ST8891"_s;
const QString s_vessel = u"HANSA VOYAGER V.0402W"_s;
const QString s_marks = u"E.H.T.\nHAMBURG\nC/NO.1-120"_s;
const QString s_notify = u"HANSEATIC HOME FURNISHING GMBH\nSPEICHERSTADT 12, 20457 HAMBURG\nTEL 0049-40-3012345"_s;
const QString s_goods = u"WOODEN PHOTO FRAMES WITH GLASS"_s;
const QString s_goodsChinese = u"木质相框（带玻璃）"_s;
const QString s_words
    = u"ONE MILLION TWO HUNDRED AND THIRTY FOUR THOUSAND FIVE HUNDRED AND SIXTY SEVEN AND CENTS EIGHTY NINE ONLY"_s;
const QString s_quantities = u" 12000PCS  IN 1200CTNS  N.W: 14200.5KgS  G.W: 15678.5KgS  Volume: 68.75"_s;
const QString s_capitals = u"壹佰贰拾叁万肆仟伍佰陆拾柒圆捌角玖分"_s;

// How long the values of a print are: as real documents hold them, or about twice that (each
// line of a text written twice).
enum class Length { Real, Twice };

QString twice(const QString &text)
{
    QStringList lines = text.split(u'\n');
    for (QString &line : lines)
        line = line.trimmed().isEmpty() ? line : line + u' ' + line.trimmed();
    return lines.join(u'\n');
}

// The date printed in date fields: the 28th of a month (two digits, the longest day every month
// has); September has the longest English name.
const QDate s_printDate(2026, 9, 28);

bool isDateFormat(const QString &format)
{
    return format.contains(u'y', Qt::CaseInsensitive) || format.contains(u'd', Qt::CaseInsensitive);
}

// A realistic value for a column or a run-time label, by its name (lower case, without the
// labels' "l_" prefix); nothing for a name without a known meaning.
QVariant realisticValue(QString name, const QString &format, const QDate &date)
{
    name = name.toLower();
    if (name.startsWith(u"l_"))
        name = name.mid(2);
    if (!format.isEmpty() && isDateFormat(format))
        return date;
    static const QHash<QString, QVariant> known {
        // parties
        { u"gsmc"_s, s_company }, { u"e_gsmc"_s, s_company }, { u"egsmc"_s, s_company }, { u"egsmc2"_s, s_company },
        { u"gsmc2"_s, s_company }, { u"gys_mc"_s, s_company }, { u"cygs"_s, s_company }, { u"tygs_emc"_s, s_company },
        { u"cygs_emc"_s, s_company }, { u"gxgs"_s, s_company }, { u"tygs"_s, s_company }, { u"jfr"_s, s_company },
        { u"khmc"_s, s_customer }, { u"shr"_s, s_customer }, { u"csmc"_s, s_customer }, { u"syr"_s, s_customer },
        { u"fthm"_s, s_customer },
        { u"gsdz"_s, s_address }, { u"e_gsdz"_s, s_address }, { u"egs_dz"_s, s_address }, { u"gs_dizh"_s, s_address },
        { u"dizh"_s, s_address }, { u"ywdz"_s, s_address }, { u"cygs_dz"_s, s_address }, { u"tygs_edz"_s, s_address },
        { u"bgdz"_s, s_address }, { u"jhdz"_s, s_address }, { u"zhdz"_s, s_address }, { u"qydz"_s, u"NINGBO, CHINA"_s },
        { u"khdz"_s, s_customerAddress }, { u"shr_dz"_s, s_customerAddress },
        { u"zwdz"_s, u"浙江省宁波市鄞州区东江路188号"_s },
        { u"tzr"_s, s_notify }, { u"madol"_s, s_marks },
        // banks and credits
        { u"bank_name"_s, s_bank }, { u"khh"_s, s_bank }, { u"kzyh"_s, s_bank }, { u"cs_bank"_s, s_bank },
        { u"yfyh"_s, s_bank }, { u"xyzh"_s, s_credit }, { u"yhzh"_s, u"3815 5820 0188 0912"_s },
        { u"xyzlb"_s, u"AT SIGHT"_s },
        // transport
        { u"ship_name"_s, s_vessel }, { u"zygk"_s, u"NINGBO, CHINA"_s }, { u"zhgk"_s, u"NINGBO, CHINA"_s },
        { u"mdgk"_s, u"HAMBURG, GERMANY"_s }, { u"xhgk"_s, u"HAMBURG, GERMANY"_s }, { u"zhuanchuan"_s, u"ALLOWED"_s },
        { u"fpzy"_s, u"ALLOWED"_s }, { u"ysfs"_s, u"BY SEA"_s },
        // goods
        { u"cpmc"_s, s_goods }, { u"yw_cpmc"_s, s_goods }, { u"ywmc"_s, s_goods }, { u"bg_cpmc"_s, s_goodsChinese },
        { u"zwmc"_s, s_goodsChinese }, { u"cpgg"_s, u"30X40CM"_s }, { u"gg"_s, u"30X40CM"_s },
        { u"cpbh"_s, u"EH-PF3040"_s }, { u"hyd"_s, u"NINGBO, ZHEJIANG, CHINA"_s }, { u"cpbm"_s, u"4414009000"_s }, { u"hgbm"_s, u"4414009000"_s },
        { u"bizh"_s, u"USD"_s }, { u"xh"_s, 12 }, { u"ht_bizh"_s, u"USD"_s }, { u"g_bizh"_s, u"USD"_s },
        { u"ht_dw"_s, u"PCS"_s }, { u"g_dw"_s, u"PCS"_s }, { u"dw"_s, u"PCS"_s }, { u"b_zdw"_s, u"CTNS"_s },
        // numbers
        { u"je"_s, 1234567.89 }, { u"zjje"_s, u"USD 1,234,567.89"_s }, { u"zje"_s, u"USD 1,234,567.89"_s },
        { u"sl"_s, 12000 }, { u"jianshu"_s, 1200 }, { u"zjs"_s, u"1200 CTNS"_s }, { u"dj"_s, 102.88 },
        { u"zmz"_s, 15678.5 }, { u"zjz"_s, 14200.5 }, { u"hjtj"_s, 68.75 }, { u"hl"_s, 7.1234 },
        { u"bzje"_s, 8794302.15 },
        // the figures printed in a caption's blanks: more or less, penalties, commission, months
        { u"ydz"_s, u"5"_s }, { u"wyj"_s, u"5"_s }, { u"wyj2"_s, u"5"_s }, { u"zjsyjl"_s, u"3"_s },
        { u"bxje"_s, u"10"_s }, { u"yyqx"_s, u"3"_s },
        // containers: how many of each size, their numbers and seals
        { u"escg"_s, u"2"_s }, { u"sscg"_s, u"2"_s }, { u"sschg"_s, u"2"_s }, { u"sswcg"_s, u"2"_s },
        { u"gfh"_s, u"TGHU8812345/CN0402318"_s }, { u"zjsb"_s, u"是"_s },
        // the amount in words
        { u"talau"_s, s_quantities }, { u"ywje"_s, u"USD  "_s + s_words }, { u"talam"_s, u"SAY USD  "_s + s_words },
        { u"zwje"_s, s_capitals },
        // references
        { u"htbh"_s, u"ST24-0402018"_s }, { u"fpbh"_s, u"ST24-0402018"_s }, { u"dcdh"_s, u"DC24-0402018"_s },
        { u"hxdh"_s, u"2402318891"_s }, { u"tdhm"_s, u"HLCUNB2402018"_s },
        { u"phone"_s, u"0086-574-87654321"_s }, { u"fax"_s, u"0086-574-87654322"_s },
        { u"gs_phone"_s, u"0086-574-87654321"_s }, { u"gs_fax"_s, u"0086-574-87654322"_s },
        { u"gs_email"_s, u"export@evergreen-decor.com"_s },
        // the notes an upgrade left
        { u"noted"_s, u"2026-12-14 20:03:11"_s }, { u"form_caption"_s, u"国内采购合同（订单）"_s },
        { u"document"_s, u"HANSEATIC-HOME-FURNISHING-2612-000000001"_s },
        { u"detail"_s, u"有 33 个日期带有整点时刻（16:00）。上一版本在与服务器时区不同的工作站上保存的日期会差几个小时"
                        "（例如服务器在 UTC、工作站在 UTC+8 时，12 月 14 日存成了 12 月 13 日 16:00），请核对这些日期；"
                        "升级没有改动它们。"_s },
    };
    if (const auto it = known.constFind(name); it != known.constEnd())
        return *it;
    if (name.endsWith(u"rq"))
        return date;
    return {};
}

QVariant valueAt(const QVariant &value, Length length)
{
    if (length == Length::Real || value.typeId() != QMetaType::QString)
        return value;
    return twice(value.toString());
}

// A picture as wide and high as the box it prints in (a logo fills its box whatever its shape).
QImage pictureFor(const QRect &box)
{
    QImage image(std::max(1, box.width() / 15), std::max(1, box.height() / 15), QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    return image;
}

// What a print looks like: the length of its values, its date, and values of a case that replace
// the realistic ones (column or run-time label -> value).
struct PrintOptions
{
    Length length = Length::Real;
    QDate date = s_printDate;
    QVariantHash values {};
};

struct Printed
{
    ReportDocument document;
    QString error;
    // The controls (lower-case names) that print a fixed caption or a value of known meaning,
    // rather than a stand-in code.
    QSet<QString> known {};
};

// Runs layout over three rows of realistic values; columns without a known meaning hold a
// code of twelve characters (numbers under a number format), run-time labels with a known
// meaning their value.
Printed printRealistic(const ReportLayout &layout, const PrintOptions &options = {})
{
    QSet<QString> known;
    QStringList columns;
    QVariantList row;
    QVariantHash labels;
    auto given = [&options](const QString &name) {
        for (auto it = options.values.cbegin(); it != options.values.cend(); ++it) {
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                return it.value();
        }
        return QVariant();
    };
    for (const ReportSection &section : layout.sections) {
        if (!section.groupColumn.isEmpty() && !columns.contains(section.groupColumn, Qt::CaseInsensitive)) {
            columns << section.groupColumn;
            const QVariant value = realisticValue(section.groupColumn, {}, options.date);
            row << valueAt(value.isValid() ? value : QVariant(u"ST24-0402018"_s), options.length);
        }
        for (const ReportControl &control : section.controls) {
            if (control.kind == ReportControlKind::Picture) {
                labels.insert(control.name, pictureFor(control.rect));
            } else if (control.kind == ReportControlKind::Label && control.text.isEmpty() && !control.anonymous) {
                QVariant value = given(control.name);
                if (!value.isValid())
                    value = valueAt(realisticValue(control.name, {}, options.date), options.length);
                if (value.isValid()) {
                    labels.insert(control.name, value.toString());
                    known.insert(control.name.toLower());
                }
            } else if (control.kind == ReportControlKind::Label) {
                known.insert(control.name.toLower());
            } else if (control.kind == ReportControlKind::Field
                && (given(control.column).isValid() || realisticValue(control.column, control.format, options.date).isValid())) {
                known.insert(control.name.toLower());
            }
            if (control.column.isEmpty() || columns.contains(control.column, Qt::CaseInsensitive))
                continue;
            columns << control.column;
            if (control.kind == ReportControlKind::Picture) {
                row << QVariant();
                continue;
            }
            QVariant value = given(control.column);
            if (!value.isValid()) {
                value = realisticValue(control.column, control.format, options.date);
                const bool numeric = control.format.contains(u'0') || control.format.contains(u'#');
                if (!value.isValid())
                    value = numeric ? QVariant(123456.78) : QVariant(u"ST24-0402018"_s);
                value = valueAt(value, options.length);
            }
            row << value;
        }
    }
    // Labels whose print routine writes something else than their name says: the total in words.
    static const QHash<QString, QVariantHash> writtenByPrint {
        { u"yy_wxht_rpt"_s, { { u"L_ZjjE"_s, u"USD "_s + s_words } } },
        { u"yy_cght_rpt"_s, { { u"L_Zjje"_s, u"CNY  1234567.89  "_s + s_capitals } } },
    };
    const QVariantHash own = writtenByPrint.value(layout.name.toLower());
    for (auto it = own.cbegin(); it != own.cend(); ++it) {
        if (!given(it.key()).isValid())
            labels.insert(it.key(), valueAt(it.value(), options.length));
    }
    ListReportDataSource rows(columns, { row, row, row });
    ReportEngine engine;
    engine.setHandler(nullptr); // the values above, not what a print routine would compute
    engine.setPrintTime(QDateTime(options.date, QTime(9, 30)));
    Printed printed { engine.run(layout, &rows, labels), engine.errorString(), known };
    return printed;
}

// Whether a rule runs through a text's ink: a horizontal rule through the middle of its lines
// (a rule along their top or under their baseline leaves the letters whole), a vertical one
// through its letters.
bool crosses(const QLineF &rule, const QRectF &ink, qreal lineHeight)
{
    const QRectF letters = ink.adjusted(10, 0.2 * lineHeight, -10, -0.2 * lineHeight);
    if (letters.isEmpty())
        return false;
    if (qFuzzyCompare(rule.y1(), rule.y2())) {
        const qreal left = std::min(rule.x1(), rule.x2());
        const qreal right = std::max(rule.x1(), rule.x2());
        return rule.y1() > letters.top() && rule.y1() < letters.bottom() && std::min(right, letters.right()) - std::max(left, letters.left()) > 15;
    }
    if (qFuzzyCompare(rule.x1(), rule.x2())) {
        // Letters standing on a vertical rule read as cut by it.
        const qreal top = std::min(rule.y1(), rule.y2());
        const qreal bottom = std::max(rule.y1(), rule.y2());
        return rule.x1() > letters.left() - 20 && rule.x1() < letters.right() + 20
            && std::min(bottom, letters.bottom()) - std::max(top, letters.top()) > 0.3 * lineHeight;
    }
    return false; // a slanted rule: none of the layouts draws one through text
}

// The smallest gap a reader needs between the texts of two boxes on one line, in twips (a third
// of a millimetre, a fifth of a letter at 9 points).
constexpr qreal s_clearGap = 20;

// The design size of each named text control, for "set smaller than designed".
QHash<QString, qreal> designSizes(const ReportLayout &layout)
{
    QHash<QString, qreal> sizes;
    for (const ReportSection &section : layout.sections) {
        for (const ReportControl &control : section.controls)
            sizes.insert(control.name.toLower(), control.font.pointSize > 0 ? control.font.pointSize : layout.defaultFont.pointSize);
    }
    return sizes;
}

// The faults a reader sees on a printed document: texts cut (at twice the length: cut without
// the print naming them), texts set below 8 points that were designed larger (real length), texts
// over one another, touching the text of a neighbouring box, over a picture or through a rule,
// texts off the paper.
QStringList faultsOf(const Printed &printed, const ReportLayout &layout, Length length)
{
    const ReportDocument &document = printed.document;
    QStringList faults;
    const QRectF paper(QPointF(0, 0), QSizeF(document.pageSize));
    const QHash<QString, qreal> sizes = designSizes(layout);
    for (qsizetype p = 0; p < document.pages.size(); ++p) {
        const ReportPage &page = document.pages.at(p);
        QList<std::pair<const ReportItem *, QList<QRectF>>> texts;
        const QList<QLineF> rules = rulesOf(page);
        QList<const ReportItem *> pictures;
        for (const ReportItem &item : page.items) {
            if (item.kind == ReportItemKind::Picture)
                pictures << &item;
        }
        for (const ReportItem &item : page.items) {
            if (item.kind != ReportItemKind::Text || item.text.trimmed().isEmpty())
                continue;
            if (!ReportFonts::fits(item) && (length == Length::Real || !item.cut || document.unfitted.isEmpty())) {
                int lines = 0;
                const qreal width = ReportFonts::textWidth(item.text, item.font, item.wrap, item.textBox().width(), &lines);
                faults << u"page %1: %2 is cut%7: it needs %3 twips and %4 lines at %5 pt %6 %%"_s.arg(p + 1)
                              .arg(placeOf(item))
                              .arg(qCeil(width))
                              .arg(lines)
                              .arg(item.font.pointSize)
                              .arg(item.font.stretch)
                              .arg(length == Length::Twice ? u" and not named"_s : QString());
            }
            const qreal designed = sizes.value(item.name.toLower(), item.font.pointSize);
            if (length == Length::Real && item.font.pointSize < std::min(8.0, designed) && printed.known.contains(item.name.toLower()))
                faults << u"page %1: %2 is set at %3 pt %4 %% (designed %5 pt)"_s.arg(p + 1)
                              .arg(placeOf(item))
                              .arg(item.font.pointSize)
                              .arg(item.font.stretch)
                              .arg(designed);
            const QList<QRectF> ink = printedInk(item);
            QRectF whole;
            for (const QRectF &run : ink)
                whole |= run;
            if (!paper.contains(whole.adjusted(1, 1, -1, -1)))
                faults << u"page %1: %2 lies off the paper"_s.arg(p + 1).arg(placeOf(item));
            const qreal lineHeight = ReportFonts::lineHeight(item.font);
            for (const ReportItem *picture : std::as_const(pictures)) {
                for (const QRectF &run : ink) {
                    const QRectF overlap = run & QRectF(picture->rect);
                    if (overlap.width() > 15 && overlap.height() > 0.2 * lineHeight) {
                        faults << u"page %1: %2 prints over the picture %3"_s.arg(p + 1).arg(
                            placeOf(item), placeOf(*picture));
                        break;
                    }
                }
            }
            for (const QLineF &rule : rules) {
                if (std::any_of(ink.cbegin(), ink.cend(), [&](const QRectF &run) { return crosses(rule, run, lineHeight); })) {
                    faults << u"page %1: a rule (%3,%4 %5,%6) runs through %2"_s.arg(p + 1)
                                  .arg(placeOf(item))
                                  .arg(rule.x1())
                                  .arg(rule.y1())
                                  .arg(rule.x2())
                                  .arg(rule.y2());
                    break;
                }
            }
            texts.append({ &item, ink });
        }
        for (qsizetype i = 0; i < texts.size(); ++i) {
            for (qsizetype j = i + 1; j < texts.size(); ++j) {
                // Lines that touch, or a descent reaching into the next line's top, print clear.
                const qreal lineHeight = std::min(ReportFonts::lineHeight(texts.at(i).first->font),
                    ReportFonts::lineHeight(texts.at(j).first->font));
                // A raised small figure (the 3 of M3) stands against the letter it qualifies.
                const ReportItem *a = texts.at(i).first;
                const ReportItem *b = texts.at(j).first;
                const ReportItem *smaller = a->font.pointSize < b->font.pointSize ? a : b;
                const ReportItem *larger = smaller == a ? b : a;
                const bool raised = smaller->font.pointSize <= 0.7 * larger->font.pointSize
                    && ReportFonts::textRect(*smaller).top() < ReportFonts::textRect(*larger).top();
                bool over = false;
                bool touching = false;
                for (const QRectF &a : texts.at(i).second) {
                    for (const QRectF &b : texts.at(j).second) {
                        const qreal rows = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
                        if (rows <= 0.2 * lineHeight)
                            continue;
                        const qreal columns = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
                        over = over || columns > 15;
                        touching = touching || (columns > -s_clearGap && !raised);
                    }
                }
                if (over)
                    faults << u"page %1: %2 prints over %3"_s.arg(p + 1).arg(
                        placeOf(*texts.at(i).first), placeOf(*texts.at(j).first));
                else if (touching)
                    faults << u"page %1: %2 runs into %3"_s.arg(p + 1).arg(
                        placeOf(*texts.at(i).first), placeOf(*texts.at(j).first));
            }
        }
    }
    // Every text stands clear of its rules in a cell they close; no fixed caption or value of
    // known meaning is set below 7 points that was designed larger (stand-in codes have no real
    // length).
    if (length == Length::Real)
        faults << ruleFaults(document) << cellFaults(document)
               << smallTextFaults(document, layout, 7, [&printed](const ReportItem &item) {
                      return item.name.isEmpty() || printed.known.contains(item.name.toLower());
                  });
    return faults;
}

bool hasDate(const ReportLayout &layout)
{
    for (const ReportSection &section : layout.sections) {
        for (const ReportControl &control : section.controls) {
            if ((!control.format.isEmpty() && isDateFormat(control.format)) || control.column.endsWith(u"rq", Qt::CaseInsensitive)
                || control.text.contains(u"{month}"_s) || control.text.contains(u"{date}"_s))
                return true;
        }
    }
    return false;
}

std::optional<ReportLayout> loadLayout(const QString &relativePath)
{
    ReportLayoutLoader loader({ layoutsFolder() });
    std::optional<ReportLayout> layout = loader.loadFile(layoutsFolder() + u'/' + relativePath);
    if (!layout)
        qWarning("%s", qPrintable(loader.error().toString()));
    return layout;
}

ReportItem textItem(const QString &text, const QString &face, qreal points, const QSize &box, Qt::Alignment alignment = {})
{
    ReportItem item;
    item.text = text;
    item.font.family = face;
    item.font.pointSize = points;
    item.rect = QRect(QPoint(1000, 1000), box);
    item.alignment = alignment | Qt::AlignTop;
    return item;
}

} // namespace

class tst_LayoutFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What readers of the printed documents found, one row each: printed with the values that
    // showed it, the page holds no fault a reader sees; where a value cannot print whole, the
    // print names it.
    void readerCases_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QVariantHash>("values");
        QTest::addColumn<QStringList>("unfitted");
        QTest::addColumn<bool>("onePage"); // the print of three rows takes one page
        const QString tenor = u"AT 90 DAYS AFTER SIGHT"_s;
        QTest::newRow("1 tenor beside its caption: YY_Hp_rPT")
            << u"docprint/YY_Hp_rPT.layout"_s << QVariantHash { { u"xyzlb"_s, tenor } } << QStringList()
            << false;
        QTest::newRow("1 tenor beside its caption: YY_EnHp_Rpt")
            << u"docprint/YY_EnHp_Rpt.layout"_s << QVariantHash { { u"xyzlb"_s, tenor } } << QStringList()
            << false;
        QTest::newRow("2 remark under the H.S. code: Sys_Cpzlb_rpt")
            << u"masterdata/Sys_Cpzlb_rpt.layout"_s
            << QVariantHash { { u"bacp"_s, u"4414009000"_s },
                   { u"beizhu"_s, u"FRAGILE, KEEP DRY, 6 PER CTN"_s } }
            << QStringList() << false;
        // A booking instruction and the freight term under the code, beside a code of 13
        // characters, a name of 40 and a price over a million: every line of every value prints.
        QTest::newRow("2 remark of two lines under the H.S. code: Sys_Cpzlb_rpt")
            << u"masterdata/Sys_Cpzlb_rpt.layout"_s
            << QVariantHash { { u"cpbh"_s, u"EH-PF3040-WAL"_s },
                   { u"cpmc"_s, u"WOODEN PHOTO FRAMES WITH GLASS AND STAND"_s },
                   { u"bacp"_s, u"4414009000"_s }, { u"gys_dj"_s, 1234567.89 }, { u"gys_bizh"_s, u"USD"_s },
                   { u"beizhu"_s, u"PLEASE BOOK 2X40HQ, CLEAN ON BOARD\nFREIGHT PREPAID"_s } }
            << QStringList() << true;
        for (const char *layout : { "docprint/yy_DjFp_Rpt.layout", "docprint/YY_ENfp_Rpt.layout",
                 "docprint/YY_BzZx_Rpt.layout", "docprint/YY_EnZxD_Rpt.layout" }) {
            QTest::addRow("3 company heading beside the logo: %s", layout)
                << QString::fromLatin1(layout) << QVariantHash { { u"e_gsmc"_s, s_company } } << QStringList()
                << false;
        }
        const QVariantHash goods { { u"cpmc"_s, s_goods }, { u"gg"_s, u"30X40CM"_s }, { u"xh"_s, 12 } };
        for (const char *layout : { "docprint/YY_EnZxD_Rpt.layout", "docprint/YY_sp_CkZy_rptB.layout",
                 "verification/YY_ZsQk_TjB_Rpt.layout", "verification/YY_ZsQk_TjB_RptB.layout",
                 "docprint/YY_Sp_CkZy_Rpt.layout", "docprint/yy_DjFp_Rpt.layout", "docprint/YY_ENfp_Rpt.layout" }) {
            QTest::addRow("4 neighbouring columns apart: %s", layout)
                << QString::fromLatin1(layout) << goods << QStringList() << false;
        }
        for (const char *layout : { "docprint/yy_BgD_rPt.layout", "docprint/YY_BGD_TsZy_RpT.layout", "docprint/YY_MXD_rpt.layout" })
            QTest::addRow("5 no rule through text: %s", layout)
                << QString::fromLatin1(layout) << QVariantHash() << QStringList() << false;
        QTest::newRow("6 four lines in a box of one: yy_CgHt_RPT")
            << u"contracts/yy_CgHt_RPT.layout"_s
            << QVariantHash { { u"ysbz"_s,
                   u"1. AS PER SAMPLE\n2. NO SCRATCHES\n3. GLASS WHOLE\n4. CARTONS DRY"_s } }
            << QStringList { u"验收标准"_s } << false;
        QTest::newRow("6 marks of six lines on a booking form: CY_ty_DCD_Rpt")
            << u"shipping/CY_ty_DCD_Rpt.layout"_s
            << QVariantHash { { u"madol"_s,
                   u"E.H.T.\nHAMBURG\nORDER 2402-018\nMADE IN CHINA\nC/NO.1-120\nGROSS WEIGHT 13 KGS"_s } }
            << QStringList { u"唛头标记"_s } << false;
        for (const char *layout : { "docprint/yy_BgD_rPt.layout", "docprint/YY_BGD_TsZy_RpT.layout", "docprint/YY_FormA_rpt.layout",
                 "docprint/YY_Sp_CkZy_Rpt.layout", "docprint/yy_BjD_rpT.layout", "shipping/CY_DCD_Nyk_Rpt.layout",
                 "shipping/CY_Dcd_WanHai_Rpt.layout" }) {
            QTest::addRow("7 key values at 8 points or more: %s", layout)
                << QString::fromLatin1(layout) << QVariantHash { { u"cpmc"_s, s_goods } } << QStringList()
                << false;
        }
        // The paper of a note with three lines of three-line marks, an inspection application with a
        // place of origin of 15 characters, the cubic-metre heading of three booking forms, and the
        // values of the export invoice, the packing list and the detail list beside their rules.
        QTest::newRow("8 rules grow with the goods row, on one page: CY_DCD_szzy_RPT")
            << u"shipping/CY_DCD_szzy_RPT.layout"_s << QVariantHash { { u"madol"_s, s_marks } }
            << QStringList() << true;
        QTest::newRow("8 place of origin of 15 characters: yy_BjD_rpT")
            << u"docprint/yy_BjD_rpT.layout"_s
            << QVariantHash { { u"hyd"_s, u"浙江省金华市义乌市佛堂镇工业区"_s } } << QStringList() << true;
        for (const char *layout : { "shipping/CY_DCD_Nyk_Rpt.layout", "shipping/CY_DcD_OOcL_Rpt.layout",
                 "shipping/CY_Dcd_WanHai_Rpt.layout" })
            QTest::addRow("8 ( M3 ) heading whole: %s", layout)
                << QString::fromLatin1(layout) << QVariantHash() << QStringList() << true;
        QTest::newRow("8 values clear of rules: YY_Sp_CkZy_Rpt")
            << u"docprint/YY_Sp_CkZy_Rpt.layout"_s
            << QVariantHash { { u"ship_name"_s, u"COSCO SHIPPING CAPRICORN V.0278W"_s },
                   { u"xyzh"_s, u"LC26120FS0001823"_s }, { u"je"_s, 2120.0 } }
            << QStringList() << true;
        QTest::newRow("8 values clear of rules: YY_BzZx_Rpt")
            << u"docprint/YY_BzZx_Rpt.layout"_s << QVariantHash { { u"zjz"_s, 288 }, { u"zmz"_s, 312 } }
            << QStringList() << true;
        QTest::newRow("8 values clear of rules: YY_MXD_rpt")
            << u"docprint/YY_MXD_rpt.layout"_s
            << QVariantHash { { u"fpbh"_s, u"X261200001"_s }, { u"djbh"_s, u"X261200001"_s },
                   { u"je"_s, 6360 } }
            << QStringList() << true;
    }

    void readerCases()
    {
        QFETCH(QString, layout);
        QFETCH(QVariantHash, values);
        QFETCH(QStringList, unfitted);
        QFETCH(bool, onePage);
        const std::optional<ReportLayout> loaded = loadLayout(layout);
        QVERIFY(loaded);
        const Printed printed = printRealistic(*loaded, { .values = values });
        QVERIFY2(printed.error.isEmpty(), qPrintable(printed.error));
        if (const QString folder = qEnvironmentVariable("CORVANE_LAYOUT_PDF"); !folder.isEmpty())
            ReportPdfWriter::write(printed.document,
                u"%1/case %2.pdf"_s.arg(folder, QString::fromUtf8(QTest::currentDataTag()).replace(u'/', u'_')), nullptr);
        // Names of values that cannot print whole are told, not counted as faults.
        const QStringList faults = faultsOf(printed, *loaded, unfitted.isEmpty() ? Length::Real : Length::Twice);
        QVERIFY2(faults.isEmpty(), qPrintable(u"\n"_s + faults.join(u'\n')));
        QCOMPARE(printed.document.unfitted, unfitted);
        if (onePage)
            QCOMPARE(printed.document.pages.size(), 1);
    }

    // The Chinese design faces set Latin letters half an em and Chinese characters a full em
    // wide, lines one em apart; Arial, Times New Roman and Courier New keep their own advances.
    void designMetrics_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("emWidth");
        QTest::addColumn<qreal>("emLineHeight");
        QTest::newRow("宋体, Latin") << u"宋体"_s << u"BATHROOM MIRROR"_s << 7.5 << 1.0;
        QTest::newRow("宋体, Chinese") << u"宋体"_s << u"最终目的国"_s << 5.0 << 1.0;
        QTest::newRow("宋体, digits") << u"宋体"_s << u"1234567.89"_s << 5.0 << 1.0;
        QTest::newRow("新宋体") << u"新宋体"_s << u"LC2402ST8891"_s << 6.0 << 1.0;
        QTest::newRow("黑体") << u"黑体"_s << u"装箱单 PACKING"_s << 3.0 + 4.0 << 1.0;
        // Arial's advances: "HANSA" is 722 + 667 + 722 + 667 + 667 of 1000.
        QTest::newRow("Arial") << u"Arial"_s << u"HANSA"_s << 3.445 << 1.117;
        QTest::newRow("Courier New") << u"Courier New"_s << u"HANSA"_s << 3.0 << 1.133;
        // Arial Narrow's advances are 82 % of Arial's, in its twin Nimbus Sans Narrow; the wide sans
        // stand-in of Arial would set it 3.445 em wide.
        QTest::newRow("Arial Narrow") << u"Arial Narrow"_s << u"HANSA"_s << 2.825 << 1.117;
    }

    void designMetrics()
    {
        QFETCH(QString, face);
        QFETCH(QString, text);
        QFETCH(qreal, emWidth);
        QFETCH(qreal, emLineHeight);
        ReportFontStyle style;
        style.family = face;
        style.pointSize = 10; // an em of 200 twips
        const qreal width = ReportFonts::textWidth(text, style, false, 0);
        QVERIFY2(std::abs(width - emWidth * 200) <= 200 * 0.02,
            qPrintable(u"%1 in %2 (%3): %4 twips, expected %5"_s.arg(text, face, ReportFonts::family(face))
                           .arg(width)
                           .arg(emWidth * 200)));
        QVERIFY2(std::abs(ReportFonts::lineHeight(style) - emLineHeight * 200) <= 2,
            qPrintable(QString::number(ReportFonts::lineHeight(style))));
    }

    // The order of the rule: condensed down to 70 %, then wrapped where the box has room for more
    // lines, then set smaller; a text designed to wrap is wrapped first; every line of a
    // multi-line value prints where the box has room for it.
    void fitting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<bool>("designedToWrap");
        QTest::addColumn<int>("stretch"); // -1: below 100 %
        QTest::addColumn<bool>("wrapped");
        QTest::addColumn<bool>("smaller");
        // 宋体 9 pt: 90 twips a Latin letter, a line of 180.
        QTest::newRow("fits") << u"LC2402ST8891"_s << QSize(1200, 260) << false << 100 << false << false;
        QTest::newRow("condensed") << u"LC2402ST8891"_s << QSize(1000, 260) << false << -1 << false << false;
        QTest::newRow("wrapped where two lines fit")
            << u"BANK OF CHINA NINGBO BRANCH"_s << QSize(1500, 400) << false << 100 << true << false;
        QTest::newRow("smaller in one line") << u"BANK OF CHINA NINGBO BRANCH"_s << QSize(1500, 260) << false << -1
                                             << false << true;
        QTest::newRow("designed to wrap: wrapped first")
            << u"BANK OF CHINA NINGBO BRANCH"_s << QSize(2200, 400) << true << 100 << true << false;
        QTest::newRow("three lines in a box of three") << s_marks << QSize(1500, 560) << false << 100 << false << false;
        QTest::newRow("three lines in a box of two") << s_marks << QSize(1500, 380) << false << -1 << false << true;
        // The blanks that place a bracket after a raised figure print nothing: only ")" must fit.
        QTest::newRow("blanks before a bracket")
            << u"    )"_s << QSize(254, 240) << false << 100 << false << false;
        QTest::newRow("blanks around a value")
            << u"  LC2402ST8891  "_s << QSize(1100, 260) << false << 100 << false << false;
    }

    void fitting()
    {
        QFETCH(QString, text);
        QFETCH(QSize, box);
        QFETCH(bool, designedToWrap);
        QFETCH(int, stretch);
        QFETCH(bool, wrapped);
        QFETCH(bool, smaller);
        ReportItem item = textItem(text, u"宋体"_s, 9, box);
        QVERIFY(ReportFonts::fit(&item, designedToWrap, false));
        QVERIFY(ReportFonts::fits(item));
        if (stretch < 0) {
            QVERIFY2(item.font.stretch < 100 || item.font.pointSize < 9, qPrintable(QString::number(item.font.stretch)));
            QVERIFY(item.font.stretch >= ReportFonts::s_minimumStretch);
        } else {
            QCOMPARE(item.font.stretch, stretch);
        }
        QCOMPARE(item.wrap, wrapped || designedToWrap);
        QCOMPARE(item.font.pointSize < 9, smaller);
        QCOMPARE(item.rect.size(), box);
        // Everything set lies inside the box.
        const QRectF covered = ReportFonts::textRect(item);
        QVERIFY2(QRectF(item.rect).adjusted(-0.5, -0.5, 0.5, 0.5 + 0.1 * ReportFonts::lineHeight(item.font)).contains(covered),
            qPrintable(u"%1,%2 %3x%4"_s.arg(covered.x()).arg(covered.y()).arg(covered.width()).arg(covered.height())));
    }

    // Texts of neighbouring boxes, and a text and the rule along its box, stand apart on paper
    // whatever they hold; a text sharing a cell with a neighbour keeps to the rest of the cell.
    void textsStandApart_data()
    {
        QTest::addColumn<QString>("controls");
        QTest::addColumn<QVariantHash>("values");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRect>("within"); // where the control's text prints
        QTest::newRow("values filling boxes that share an edge")
            << u"field cpmc 0 0 1500 260 column=cpmc\nfield gg 1500 0 1500 260 column=gg"_s
            << QVariantHash { { u"cpmc"_s, s_goods }, { u"gg"_s, u"30X40CM"_s } } << u"cpmc"_s << QRect(0, 0, 1480, 300);
        QTest::newRow("right-aligned value against a left-aligned one")
            << u"field je 0 0 1000 260 column=je align=right\nfield bizh 1000 0 600 260 column=bizh"_s
            << QVariantHash { { u"je"_s, u"1234567.89"_s }, { u"bizh"_s, u"USD"_s } } << u"bizh"_s << QRect(1020, 0, 580, 300);
        QTest::newRow("item number on the rule of its column")
            << u"line 0 0 0 300\nfield xh 0 20 600 260 column=xh"_s << QVariantHash { { u"xh"_s, 12 } } << u"xh"_s
            << QRect(20, 0, 580, 300);
        QTest::newRow("bottom-aligned remark under a code in one cell")
            << u"field bacp 0 45 1910 240 column=bacp\nfield beizhu 0 0 1910 520 column=beizhu valign=bottom"_s
            << QVariantHash { { u"bacp"_s, u"4414009000"_s }, { u"beizhu"_s, u"FRAGILE, KEEP DRY, SIX PIECES A CARTON, NO HOOKS"_s } }
            << u"beizhu"_s << QRect(0, 280, 1910, 245); // a descent may reach a tenth of a line out
        QTest::newRow("centred remark above a code in one cell")
            << u"field bacp 0 280 1910 240 column=bacp\nfield beizhu 0 0 1910 520 column=beizhu valign=middle"_s
            << QVariantHash { { u"bacp"_s, u"4414009000"_s }, { u"beizhu"_s, u"FRAGILE, KEEP DRY, SIX PIECES A CARTON, NO HOOKS"_s } }
            << u"beizhu"_s << QRect(0, 0, 1910, 280);
        QTest::newRow("a background keeps its whole box")
            << u"label Band 0 0 3000 260 text=\"TOTAL\" background=#eeeeee\nfield je 3000 0 1000 260 column=je"_s
            << QVariantHash { { u"je"_s, u"1234567.89"_s } } << u"Band"_s << QRect(0, 0, 3000, 300);
    }

    void textsStandApart()
    {
        QFETCH(QString, controls);
        QFETCH(QVariantHash, values);
        QFETCH(QString, control);
        QFETCH(QRect, within);
        ReportLayoutLoader loader;
        const std::optional<ReportLayout> layout = loader.parse(
            u"[report]\nmargins = 0\nfont = \"宋体\" 9\n[detail]\nheight = 600\n"_s + controls + u'\n', u"inline.layout"_s);
        QVERIFY2(layout, qPrintable(loader.error().toString()));
        PrintOptions options { .length = Length::Twice, .values = values };
        const Printed printed = printRealistic(*layout, options);
        QVERIFY2(printed.error.isEmpty(), qPrintable(printed.error));
        const QStringList faults = faultsOf(printed, *layout, Length::Twice);
        QVERIFY2(faults.isEmpty(), qPrintable(u"\n"_s + faults.join(u'\n')));
        const ReportItem *item = nullptr;
        QVERIFY(!printed.document.pages.isEmpty());
        for (const ReportItem &candidate : printed.document.pages.first().items) {
            if (candidate.name == control && !item)
                item = &candidate; // the first row's
        }
        QVERIFY(item);
        const QRectF ink = ReportFonts::textRect(*item);
        QVERIFY2(QRectF(within).adjusted(-0.5, -0.5, 0.5, 0.5).contains(ink),
            qPrintable(u"%1,%2 %3x%4 in %5"_s.arg(ink.x())
                           .arg(ink.y())
                           .arg(ink.width())
                           .arg(ink.height())
                           .arg(placeOf(*item))));
        if (control == u"Band")
            QCOMPARE(item->textBox(), within.adjusted(0, 0, 0, -40));
    }

    // A value that cannot print whole even at the smallest setting prints as far as its box
    // holds it, is marked cut and named for the operator: by its caption, else by the caption
    // printed beside it, else by its column's heading.
    void valuesThatCannotPrintWholeAreNamed_data()
    {
        QTest::addColumn<QString>("controls");
        QTest::addColumn<QStringList>("unfitted");
        QTest::newRow("its caption") << u"field ysbz 1000 0 3000 260 column=ysbz caption=\"验收标准\""_s
                                     << QStringList { u"验收标准"_s };
        QTest::newRow("the caption beside it")
            << u"label Caption 0 0 1000 260 text=\"验收标准：\"\nfield ysbz 1000 0 3000 260 column=ysbz"_s
            << QStringList { u"验收标准"_s };
        QTest::newRow("its column's heading")
            << u"[pageHeader]\nheight = 300\nlabel Heading 900 0 3200 260 text=\"验收标准\"\n[detail]\nheight = 600\nfield ysbz 1000 0 3000 260 column=ysbz"_s
            << QStringList { u"验收标准"_s };
        QTest::newRow("nothing beside it: its column") << u"field ysbz 1000 0 3000 260 column=ysbz"_s << QStringList { u"ysbz"_s };
    }

    void valuesThatCannotPrintWholeAreNamed()
    {
        QFETCH(QString, controls);
        QFETCH(QStringList, unfitted);
        ReportLayoutLoader loader;
        const QString detail = controls.startsWith(u'[') ? QString() : u"[detail]\nheight = 600\n"_s;
        const std::optional<ReportLayout> layout = loader.parse(
            u"[report]\nmargins = 0\nfont = \"宋体\" 9\n"_s + detail + controls + u'\n', u"inline.layout"_s);
        QVERIFY2(layout, qPrintable(loader.error().toString()));
        const QString fourLines = u"1. AS PER SAMPLE\n2. NO SCRATCHES\n3. GLASS WHOLE\n4. CARTONS DRY"_s;
        const Printed printed = printRealistic(*layout, { .values = { { u"ysbz"_s, fourLines } } });
        QVERIFY2(printed.error.isEmpty(), qPrintable(printed.error));
        QCOMPARE(printed.document.unfitted, unfitted);
        QVERIFY(!printed.document.pages.isEmpty());
        for (const ReportItem &item : printed.document.pages.first().items) {
            if (item.name == u"ysbz") {
                QVERIFY(item.cut);
                QCOMPARE(item.text, fourLines); // whole in the page model, for the .xls
            }
        }
        QVERIFY2(faultsOf(printed, *layout, Length::Twice).isEmpty(), qPrintable(faultsOf(printed, *layout, Length::Twice).join(u'\n')));
    }

    // Below 6 points a value is not read on paper: fitting stops there (a text designed smaller
    // keeps its size) and tells that the text does not fit.
    void smallestSize_data()
    {
        QTest::addColumn<qreal>("designed");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<qreal>("points");
        QTest::newRow("three lines in a box of two at 9 points") << 9.0 << QSize(1500, 380) << true << 6.5;
        QTest::newRow("three lines in a box of one at 9 points") << 9.0 << QSize(1500, 260) << false << 6.0;
        QTest::newRow("three lines at 14 points in a box of one") << 14.0 << QSize(3000, 300) << false << 7.0;
        QTest::newRow("designed at 5 points") << 5.0 << QSize(1500, 100) << false << 5.0;
    }

    void smallestSize()
    {
        QFETCH(qreal, designed);
        QFETCH(QSize, box);
        QFETCH(bool, fits);
        QFETCH(qreal, points);
        ReportItem item = textItem(s_marks, u"宋体"_s, designed, box);
        QCOMPARE(ReportFonts::fit(&item, false, false), fits);
        QCOMPARE(ReportFonts::fits(item), fits);
        QCOMPARE(item.font.pointSize, points);
    }

    // A growing text keeps its size and takes the height of its lines.
    void growingTextTakesItsLines()
    {
        ReportItem item = textItem(s_notify, u"宋体"_s, 9, QSize(3000, 180));
        QVERIFY(ReportFonts::fit(&item, false, true));
        QCOMPARE(item.font.pointSize, 9.0);
        QCOMPARE(item.font.stretch, 100);
        QCOMPARE(item.rect.height(), 540);
    }

    // The text drawn in a PDF is the text of the page model, condensed or not.
    void condensedTextReadsBackWhole()
    {
        ReportDocument document;
        document.pageSize = QSize(11906, 16838);
        ReportPage page;
        ReportItem condensed = textItem(s_credit, u"宋体"_s, 10.5, QSize(1100, 283));
        QVERIFY(ReportFonts::fit(&condensed, false, false));
        QVERIFY(condensed.font.stretch < 100);
        page.items << condensed;
        ReportItem wrapped = textItem(s_bank, u"Arial"_s, 9, QSize(1800, 426));
        wrapped.rect.moveTop(2000);
        QVERIFY(ReportFonts::fit(&wrapped, false, false));
        QVERIFY(wrapped.wrap);
        page.items << wrapped;
        document.pages << page;
        QTemporaryDir folder;
        const QString path = folder.filePath(u"fit.pdf"_s);
        QVERIFY(ReportPdfWriter::write(document, path, nullptr));
        QProcess pdftotext;
        pdftotext.start(u"pdftotext"_s, { path, u"-"_s });
        if (!pdftotext.waitForStarted())
            QSKIP("pdftotext is not installed");
        QVERIFY(pdftotext.waitForFinished());
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
        QVERIFY2(text.contains(s_credit), qPrintable(text));
        QVERIFY2(text.contains(u"BANK OF CHINA"_s) && text.contains(u"NINGBO BRANCH"_s), qPrintable(text));
    }

    void everyLayout_data()
    {
        QTest::addColumn<QString>("path");
        QDirIterator it(layoutsFolder(), { u"*.layout"_s }, QDir::Files, QDirIterator::Subdirectories);
        QStringList paths;
        while (it.hasNext())
            paths << it.next();
        paths.sort();
        QVERIFY(paths.size() > 50);
        for (const QString &path : std::as_const(paths))
            QTest::newRow(qPrintable(path.mid(layoutsFolder().size() + 1))) << path;
    }

    void everyLayout()
    {
        QFETCH(QString, path);
        ReportLayoutLoader loader({ layoutsFolder() });
        const std::optional<ReportLayout> layout = loader.loadFile(path);
        QVERIFY2(layout, qPrintable(loader.error().toString()));
        QStringList faults;
        QSet<QString> atRealLength;
        for (const Length length : { Length::Real, Length::Twice }) {
            const Printed printed = printRealistic(*layout, { .length = length });
            QVERIFY2(printed.error.isEmpty(), qPrintable(printed.error));
            QVERIFY(!printed.document.pages.isEmpty());
            // CORVANE_LAYOUT_PDF=folder leaves each print there as a PDF, to look at.
            if (const QString folder = qEnvironmentVariable("CORVANE_LAYOUT_PDF"); !folder.isEmpty())
                ReportPdfWriter::write(printed.document,
                    u"%1/%2%3.pdf"_s.arg(folder, layout->name, length == Length::Twice ? u"-twice"_s : QString()), nullptr);
            const QString label = length == Length::Real ? u"real length"_s : u"twice the length"_s;
            for (const QString &fault : faultsOf(printed, *layout, length)) {
                faults << label + u": "_s + fault;
                if (length == Length::Real)
                    atRealLength.insert(fault);
            }
        }
        // Dates of every month, where the layout prints a date.
        if (hasDate(*layout)) {
            for (int month = 1; month <= 12; ++month) {
                const QDate date(2026, month, 28);
                const Printed printed = printRealistic(*layout, { .date = date });
                for (const QString &fault : faultsOf(printed, *layout, Length::Real)) {
                    if (!atRealLength.contains(fault))
                        faults << date.toString(u"MMMM d: "_s) + fault;
                }
            }
        }
        faults.removeDuplicates();
        QVERIFY2(faults.isEmpty(), qPrintable(u"\n"_s + faults.join(u'\n')));
    }
};

QTEST_MAIN(tst_LayoutFit)
#include "tst_layoutfit.moc"
