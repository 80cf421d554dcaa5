#include "platform/report/reportfonts.h"

#include "platform/report/reportitem.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QTextLayout>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

QString normalized(const QString &face)
{
    return face.toLower().remove(u' ');
}

QStringList standIns(const QString &face)
{
    const QString f = normalized(face);
    // The Chinese Windows faces set Latin letters half an em wide and Chinese characters a full
    // em: the monospaced CJK face has the same advances.
    static const QStringList halfWidth { u"Noto Sans Mono CJK SC"_s, u"Noto Serif CJK SC"_s, u"Noto Sans CJK SC"_s };
    static const QStringList ming { u"Noto Serif CJK SC"_s, u"Noto Sans CJK SC"_s };
    static const QStringList hei { u"Noto Sans CJK SC"_s, u"Noto Serif CJK SC"_s };
    // The URW faces (fonts-urw-base35, which the setup installs) carry the advances of Arial, Times
    // and Courier; the other metric-compatible faces a desktop may have serve only where they are
    // missing, so that what a desktop has installed besides changes nothing on paper.
    static const QStringList sans { u"Nimbus Sans"_s, u"Liberation Sans"_s, u"DejaVu Sans"_s,
        u"Noto Sans CJK SC"_s };
    static const QStringList serif { u"Nimbus Roman"_s, u"Liberation Serif"_s, u"DejaVu Serif"_s,
        u"Noto Serif CJK SC"_s };
    static const QStringList bookman { u"URW Bookman"_s, u"Nimbus Roman"_s, u"Liberation Serif"_s,
        u"DejaVu Serif"_s };
    static const QStringList palatino { u"P052"_s, u"Nimbus Roman"_s, u"Liberation Serif"_s,
        u"DejaVu Serif"_s };
    static const QStringList mono { u"Nimbus Mono PS"_s, u"Liberation Mono"_s, u"DejaVu Sans Mono"_s,
        u"Noto Sans Mono CJK SC"_s };
    static const QStringList chancery { u"Z003"_s, u"URW Chancery L"_s, u"DejaVu Serif"_s };
    // Nimbus Sans Narrow carries Arial Narrow's advances, as Nimbus Sans carries Arial's.
    static const QStringList narrow { u"Nimbus Sans Narrow"_s, u"Liberation Sans Narrow"_s,
        u"DejaVu Sans Condensed"_s, u"Nimbus Sans"_s, u"DejaVu Sans"_s };
    static const QStringList heavy { u"Nimbus Sans Narrow"_s, u"DejaVu Sans Condensed"_s, u"DejaVu Sans"_s };
    static const QHash<QString, const QStringList *> table {
        { u"宋体"_s, &halfWidth },   { u"simsun"_s, &halfWidth },    { u"新宋体"_s, &halfWidth },
        { u"nsimsun"_s, &halfWidth }, { u"仿宋"_s, &halfWidth },       { u"仿宋_gb2312"_s, &halfWidth },
        { u"楷体"_s, &halfWidth },   { u"楷体_gb2312"_s, &halfWidth }, { u"隶书"_s, &halfWidth },
        { u"华文行楷"_s, &ming },    { u"細明體"_s, &halfWidth },    { u"细明体"_s, &halfWidth },
        { u"mingliu"_s, &halfWidth }, { u"新細明體"_s, &ming },       { u"pmingliu"_s, &ming },
        { u"標楷體"_s, &halfWidth }, { u"黑体"_s, &halfWidth },      { u"simhei"_s, &halfWidth },
        { u"幼圆"_s, &halfWidth },   { u"微软雅黑"_s, &hei },        { u"microsoftyahei"_s, &hei },
        { u"arial"_s, &sans },       { u"helvetica"_s, &sans },  { u"tahoma"_s, &sans },   { u"verdana"_s, &sans },
        { u"mssansserif"_s, &sans }, { u"microsoftsansserif"_s, &sans }, { u"system"_s, &sans },
        { u"arialblack"_s, &sans },  { u"arialnarrow"_s, &narrow },
        { u"timesnewroman"_s, &serif }, { u"times"_s, &serif },  { u"msserif"_s, &serif }, { u"georgia"_s, &serif },
        { u"bookmanoldstyle"_s, &bookman }, { u"bookantiqua"_s, &palatino }, { u"palatinolinotype"_s, &palatino },
        { u"couriernew"_s, &mono },  { u"courier"_s, &mono },
        { u"monotypecorsiva"_s, &chancery }, { u"impact"_s, &heavy },
    };
    if (const QStringList *list = table.value(f))
        return *list;
    return {};
}

// The face that sets the Chinese characters of a text in a Latin face: the Noto CJK face of its
// style (Qt would otherwise take the first that fontconfig offers, the Japanese one on many
// machines, whose forms of some characters are not the Chinese ones).
QString chineseFace(const QString &family)
{
    if (family.startsWith(u"Noto "))
        return {};
    static const QStringList serif { u"Nimbus Roman"_s, u"Liberation Serif"_s, u"DejaVu Serif"_s,
        u"URW Bookman"_s, u"P052"_s, u"Z003"_s, u"URW Chancery L"_s };
    return serif.contains(family) ? u"Noto Serif CJK SC"_s : u"Noto Sans CJK SC"_s;
}

struct DesignMetrics
{
    qreal ascent; // em
    qreal descent;
};

// The vertical metrics of the design faces whose stand-ins differ from them, in em (the
// faces' ascent and descent as Windows sets lines with them).
std::optional<DesignMetrics> designMetrics(const QString &face)
{
    const QString f = normalized(face);
    // The Chinese Windows faces: 220 and 36 of 256 units, a line of one em.
    static const QStringList chinese { u"宋体"_s, u"simsun"_s, u"新宋体"_s, u"nsimsun"_s, u"仿宋"_s, u"仿宋_gb2312"_s,
        u"楷体"_s, u"楷体_gb2312"_s, u"隶书"_s, u"細明體"_s, u"细明体"_s, u"mingliu"_s, u"新細明體"_s, u"pmingliu"_s,
        u"標楷體"_s, u"黑体"_s, u"simhei"_s, u"幼圆"_s };
    if (chinese.contains(f))
        return DesignMetrics { 220.0 / 256, 36.0 / 256 };
    if (f == u"arial" || f == u"helvetica" || f == u"arialnarrow")
        return DesignMetrics { 1854.0 / 2048, 434.0 / 2048 };
    if (f == u"timesnewroman" || f == u"times")
        return DesignMetrics { 1825.0 / 2048, 443.0 / 2048 };
    if (f == u"couriernew" || f == u"courier")
        return DesignMetrics { 1705.0 / 2048, 615.0 / 2048 };
    return std::nullopt;
}

// A face at one pixel size and style, with what setting text in it needs.
struct Face
{
    Face(const QFont &font, const QFontMetricsF &metrics, qreal ascent, qreal lineHeight, qreal tabStop)
        : font(font), metrics(metrics), ascent(ascent), lineHeight(lineHeight), tabStop(tabStop)
    {
    }

    QFont font;
    QFontMetricsF metrics;
    qreal ascent;     // design
    qreal lineHeight; // design
    qreal tabStop;

    // The width of a text of one line: with shaping and kerning off it is the sum of its
    // characters' advances, which are kept once measured (a report measures every text it sets).
    qreal width(const QString &text) const
    {
        qreal sum = 0;
        const QMutexLocker locker(&m_mutex);
        for (const QChar c : text) {
            const char16_t code = c.unicode();
            if (c.isSurrogate())
                return metrics.horizontalAdvance(text);
            if (code < 128) {
                if (m_ascii[code] < 0)
                    m_ascii[code] = metrics.horizontalAdvance(c);
                sum += m_ascii[code];
                continue;
            }
            auto it = m_other.constFind(code);
            if (it == m_other.constEnd())
                it = m_other.insert(code, metrics.horizontalAdvance(c));
            sum += *it;
        }
        return sum;
    }

private:
    mutable QMutex m_mutex;
    mutable std::array<qreal, 128> m_ascii = filled();
    mutable QHash<char16_t, qreal> m_other;

    static std::array<qreal, 128> filled()
    {
        std::array<qreal, 128> a;
        a.fill(-1);
        return a;
    }
};

struct FaceKey
{
    QString face;
    int pixels;
    int flags;
    bool operator==(const FaceKey &other) const = default;
};

size_t qHash(const FaceKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.face, key.pixels, key.flags);
}

QString completeFace(const ReportFontStyle &wanted, const ReportFontStyle &defaults)
{
    return !wanted.family.isEmpty() ? wanted.family : !defaults.family.isEmpty() ? defaults.family : u"宋体"_s;
}

qreal completePoints(const ReportFontStyle &wanted, const ReportFontStyle &defaults)
{
    return wanted.pointSize > 0 ? wanted.pointSize : defaults.pointSize > 0 ? defaults.pointSize : 9;
}

QFont makeFont(const QString &face, int pixels, const ReportFontStyle &style)
{
    const QString family = ReportFonts::family(face);
    QFont font(family);
    if (const QString chinese = chineseFace(family); !chinese.isEmpty())
        font.setFamilies({ family, chinese });
    font.setPixelSize(pixels);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setStrikeOut(style.strikeOut);
    font.setKerning(false);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferNoShaping | QFont::PreferOutline));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

const Face &lookUpFace(const ReportFontStyle &style);

// Consecutive texts mostly share their font: the last one found is kept per thread.
const Face &faceOf(const ReportFontStyle &style)
{
    thread_local ReportFontStyle lastStyle;
    thread_local const Face *lastFace = nullptr;
    if (lastFace && style.pointSize == lastStyle.pointSize && style.bold == lastStyle.bold
        && style.italic == lastStyle.italic && style.underline == lastStyle.underline
        && style.strikeOut == lastStyle.strikeOut && style.family == lastStyle.family)
        return *lastFace;
    lastFace = &lookUpFace(style);
    lastStyle = style;
    return *lastFace;
}

const Face &lookUpFace(const ReportFontStyle &style)
{
    static QMutex mutex;
    static QHash<FaceKey, std::shared_ptr<const Face>> cache;
    const QString face = completeFace(style, {});
    const int pixels = std::max(1, qRound(completePoints(style, {}) * 20));
    const FaceKey key { face, pixels,
        int(style.bold) | int(style.italic) << 1 | int(style.underline) << 2 | int(style.strikeOut) << 3 };
    const QMutexLocker locker(&mutex);
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return **it;
    const QFont font = makeFont(face, pixels, style);
    const QFontMetricsF metrics(font);
    const std::optional<DesignMetrics> design = designMetrics(face);
    const qreal ascent = design ? design->ascent * pixels : metrics.ascent();
    const qreal lineHeight = design ? (design->ascent + design->descent) * pixels : metrics.ascent() + metrics.descent();
    auto entry = std::make_shared<const Face>(font, metrics, ascent, lineHeight, 8 * metrics.horizontalAdvance(u'x'));
    cache.insert(key, entry);
    return *entry; // entries are never removed: the reference stays valid
}

bool isSimple(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r' || u == u'\t' || u == 0x2028 || u == 0x2029)
            return false;
    }
    return true;
}

// The lines of text laid out in face; widths in the face's own advances (no stretch).
struct Lines
{
    qreal widest = 0;
    int count = 0;
};

Lines layOut(QTextLayout &layout, const Face &face, const QString &text, bool wrap, qreal width, bool justify)
{
    QString t = text;
    t.replace(u"\r\n"_s, u"\n"_s);
    t.replace(u'\r', u'\n');
    t.replace(u'\n', QChar::LineSeparator);
    layout.setText(t);
    layout.setFont(face.font);
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
    option.setTabStopDistance(face.tabStop);
    option.setAlignment(justify && wrap ? Qt::AlignJustify : Qt::AlignLeft);
    layout.setTextOption(option);
    Lines lines;
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(wrap ? width : 1e9);
        lines.widest = std::max(lines.widest, line.naturalTextWidth());
        ++lines.count;
    }
    layout.endLayout();
    return lines;
}

Lines measure(const Face &face, const QString &text, bool wrap, qreal width)
{
    if (isSimple(text)) {
        const qreal advance = face.width(text);
        if (!wrap || advance <= width)
            return { advance, 1 };
    }
    QTextLayout layout;
    return layOut(layout, face, text, wrap, width, false);
}

// A text of one line as the blanks it starts and ends with and the letters between them. The
// blanks place the letters in the box ("    )" after a raised figure) but print nothing: a text
// fits when its letters do, and where the box has no room for the blanks as well they give way.
struct Spread
{
    qreal lead = 0;
    qreal letters = 0;
    qreal trail = 0;
};

Spread spreadOf(const Face &face, const QString &text)
{
    qsizetype first = 0;
    while (first < text.size() && text.at(first).isSpace())
        ++first;
    qsizetype last = text.size();
    while (last > first && text.at(last - 1).isSpace())
        --last;
    if (first == 0 && last == text.size())
        return { 0, face.width(text), 0 };
    return { face.width(text.left(first)), face.width(text.mid(first, last - first)),
        face.width(text.mid(last)) };
}

// The lines of text as fitting counts them: measure()'s, but a text of one line only as wide
// as its letters.
Lines measureLetters(const Face &face, const QString &text, bool wrap, qreal width)
{
    if (isSimple(text)) {
        const qreal letters = spreadOf(face, text).letters;
        if (!wrap || letters <= width)
            return { letters, 1 };
    }
    return measure(face, text, wrap, width);
}

int roomFor(const Face &face, qreal height)
{
    // A last line may reach a tenth of a line below the box: its descent stays clear of the next.
    return std::max(1, int(std::floor((height + 0.1 * face.lineHeight) / face.lineHeight)));
}

qreal verticalOffset(Qt::Alignment alignment, qreal boxHeight, qreal textHeight)
{
    if (alignment & Qt::AlignVCenter)
        return (boxHeight - textHeight) / 2;
    if (alignment & Qt::AlignBottom)
        return boxHeight - textHeight;
    return 0;
}

qreal horizontalOffset(Qt::Alignment alignment, qreal boxWidth, qreal lineWidth)
{
    if (alignment & Qt::AlignHCenter)
        return (boxWidth - lineWidth) / 2;
    if (alignment & Qt::AlignRight)
        return boxWidth - lineWidth;
    return 0;
}

// Sets item's text as drawText() does; calls draw for each line it draws with the position the
// line is drawn from in the box's unstretched coordinates (x), its top (y), and where its letters
// lie (from letters, that wide), or with no line (nullptr) for a text of one line without tabs,
// which is drawn at its baseline.
template<typename Draw>
void setLines(const ReportItem &item, const Face &face, Draw draw)
{
    const qreal stretch = item.font.stretch / 100.0;
    const QRect box = item.textBox();
    const qreal width = box.width() / stretch;
    const int room = roomFor(face, box.height());
    if (isSimple(item.text)) {
        const Spread spread = spreadOf(face, item.text);
        if (!item.wrap || spread.letters <= width + 0.5) {
            const qreal top = verticalOffset(item.alignment, box.height(), face.lineHeight);
            qreal letters
                = horizontalOffset(item.alignment, width, spread.lead + spread.letters + spread.trail)
                + spread.lead;
            // Blanks that leave the letters no room in the box give way.
            if (spread.letters <= width)
                letters = std::clamp(letters, 0.0, width - spread.letters);
            draw(nullptr, letters - spread.lead, top, letters, spread.letters);
            return;
        }
    }
    QTextLayout layout;
    const bool justify = (item.alignment & Qt::AlignJustify) && !(item.alignment & (Qt::AlignHCenter | Qt::AlignRight));
    const Lines lines = layOut(layout, face, item.text, item.wrap, width, justify);
    const int shown = std::min(lines.count, room);
    const qreal top = verticalOffset(item.alignment, box.height(), shown * face.lineHeight);
    for (int i = 0; i < shown; ++i) {
        QTextLine line = layout.lineAt(i);
        const bool justified = justify && i + 1 < lines.count;
        const qreal lineWidth = justified ? width : line.naturalTextWidth();
        const qreal x = justify ? 0 : horizontalOffset(item.alignment, width, lineWidth);
        const qreal y = top + i * face.lineHeight;
        line.setPosition(QPointF(x, y + face.ascent - line.ascent()));
        draw(&line, x, y, x, lineWidth);
    }
}

} // namespace

QString ReportFonts::family(const QString &face)
{
    static QMutex mutex;
    static QHash<QString, QString> cache;
    const QMutexLocker locker(&mutex);
    if (const auto it = cache.constFind(face); it != cache.constEnd())
        return *it;
    QString chosen;
    // A design face is always set in the program's stand-in for it, even where the desktop has the
    // face itself: paper looks the same on every machine. A face the program does not know is
    // taken as installed, if it is.
    QStringList candidates = standIns(face);
    if (candidates.isEmpty()) {
        if (!face.isEmpty() && QFontDatabase::hasFamily(face))
            candidates << face;
        candidates << u"Noto Sans CJK SC"_s << u"DejaVu Sans"_s;
    }
    for (const QString &candidate : std::as_const(candidates)) {
        if (QFontDatabase::hasFamily(candidate)) {
            chosen = candidate;
            break;
        }
    }
    if (chosen.isEmpty())
        chosen = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    cache.insert(face, chosen);
    return chosen;
}

QFont ReportFonts::font(const ReportFontStyle &wanted, const ReportFontStyle &defaults)
{
    return makeFont(completeFace(wanted, defaults), std::max(1, qRound(completePoints(wanted, defaults) * 20)), wanted);
}

qreal ReportFonts::lineHeight(const ReportFontStyle &style)
{
    return faceOf(style).lineHeight;
}

qreal ReportFonts::ascent(const ReportFontStyle &style)
{
    return faceOf(style).ascent;
}

int ReportFonts::lineRoom(const ReportFontStyle &style, qreal height)
{
    return roomFor(faceOf(style), height);
}

qreal ReportFonts::textWidth(const QString &text, const ReportFontStyle &style, bool wrap, qreal width, int *lines)
{
    const qreal stretch = style.stretch / 100.0;
    const Lines laid = measure(faceOf(style), text, wrap, width / stretch);
    if (lines)
        *lines = laid.count;
    return laid.widest * stretch;
}

bool ReportFonts::fit(ReportItem *item, bool designedToWrap, bool grow)
{
    item->wrap = designedToWrap || grow;
    if (item->text.isEmpty())
        return true;
    const QRect box = item->textBox();
    const qreal width = box.width();
    const qreal height = box.height();
    ReportFontStyle style = item->font;
    style.stretch = 100;
    // The common case first: one line that fits as designed.
    {
        const Face &face = faceOf(style);
        if (isSimple(item->text) && spreadOf(face, item->text).letters <= width + 0.5
            && (!grow || face.lineHeight <= height + 0.5)) {
            item->font = style;
            return true;
        }
    }
    auto accept = [&](const Face &face, int stretch, bool wrap, int lines) {
        item->font = style;
        item->font.stretch = stretch;
        item->wrap = wrap || designedToWrap;
        if (grow) {
            const int needed = int(std::ceil(lines * face.lineHeight));
            if (needed > item->textBox().height())
                item->rect.setHeight(needed + item->clearance.top() + item->clearance.bottom());
        }
        return true;
    };
    // The stretch that brings a width down to the box's, or 0 below the floor.
    auto stretchFor = [width](qreal natural) {
        if (natural <= width + 0.5)
            return 100;
        const int stretch = int(std::floor(100 * width / natural));
        return stretch >= ReportFonts::s_minimumStretch ? stretch : 0;
    };
    const qreal designed = style.pointSize;
    // Smaller than 6 points a value is no longer read on paper: what does not fit there is told
    // to the operator instead (a text designed smaller keeps its size).
    const qreal smallest = std::max(std::min(designed, s_smallestPoints), designed / 2);
    for (qreal points = designed;; points = std::max(smallest, points - 0.5)) {
        style.pointSize = points;
        const Face &face = faceOf(style);
        const int room = grow ? std::numeric_limits<int>::max() : roomFor(face, height);
        const bool wraps = designedToWrap || grow;
        if (!wraps) {
            const Lines lines = measureLetters(face, item->text, false, 0);
            if (lines.count <= room) {
                if (const int stretch = stretchFor(lines.widest))
                    return accept(face, stretch, false, lines.count);
            }
        }
        if (wraps || room > 1) {
            for (int stretch = 100; stretch >= s_minimumStretch; stretch -= 5) {
                const Lines lines = measureLetters(face, item->text, true, width * 100 / stretch);
                if (lines.count <= room && lines.widest * stretch / 100 <= width + 0.5)
                    return accept(face, stretch, true, lines.count);
            }
        }
        if (points <= smallest) {
            const Lines lines
                = measureLetters(face, item->text, wraps || room > 1, width * 100 / s_minimumStretch);
            accept(face, s_minimumStretch, wraps || room > 1, lines.count);
            return false;
        }
    }
}

QRectF ReportFonts::textRect(const ReportItem &item)
{
    if (item.text.isEmpty())
        return {};
    const qreal stretch = item.font.stretch / 100.0;
    const Face &face = faceOf(item.font);
    QRectF covered;
    const QRect box = item.textBox();
    setLines(item, face, [&](QTextLine *, qreal, qreal y, qreal letters, qreal lettersWidth) {
        if (lettersWidth > 0)
            covered |= QRectF(
                box.left() + letters * stretch, box.top() + y, lettersWidth * stretch, face.lineHeight);
    });
    return covered;
}

bool ReportFonts::fits(const ReportItem &item)
{
    if (item.text.isEmpty())
        return true;
    const Face &face = faceOf(item.font);
    const qreal stretch = item.font.stretch / 100.0;
    const QRect box = item.textBox();
    const Lines lines = measureLetters(face, item.text, item.wrap, box.width() / stretch);
    return lines.widest * stretch <= box.width() + 0.5 && lines.count <= roomFor(face, box.height());
}

void ReportFonts::drawText(QPainter *painter, const ReportItem &item)
{
    if (item.text.isEmpty())
        return;
    const Face &face = faceOf(item.font);
    const qreal stretch = item.font.stretch / 100.0;
    painter->setFont(face.font);
    const bool transformed = stretch != 1.0;
    QPointF origin = item.textBox().topLeft();
    if (transformed) {
        painter->save();
        painter->translate(origin);
        painter->scale(stretch, 1.0);
        origin = QPointF();
    }
    setLines(item, face, [&](QTextLine *line, qreal x, qreal y, qreal, qreal) {
        if (line)
            line->draw(painter, origin);
        else
            painter->drawText(QPointF(origin.x() + x, origin.y() + y + face.ascent), item.text);
    });
    if (transformed)
        painter->restore();
}
