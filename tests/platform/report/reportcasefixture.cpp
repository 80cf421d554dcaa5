/*
 * Builds report test cases from case folders and checks the pages the engine prints. load reads a
 * folder's layout, optional data.csv and values.txt into a fixture, and run passes them to
 * ReportEngine with a fixed print time so repeated runs print the same. The checkers walk each
 * page: rulesOf turns line and box items into rules, and printedInk turns a text item into
 * word-sized ink rectangles. ruleFaults, cellFaults and smallTextFaults compare the two and return
 * readable faults that name the page and the item through placeOf, while itemTexts and
 * pictureItems pick items by name for direct assertions.
 */
#include "tests/platform/report/reportcasefixture.h"

#include "platform/report/reportengine.h"
#include "platform/report/reportfonts.h"
#include "platform/report/reportlayoutloader.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineF>
#include <QTest>
#include <QtMath>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Splits one CSV line into cells, each flagged as quoted or not, so readers can tell a quoted
// empty string from an absent value. Example: a,"b,""c""", gives (a, unquoted), (b,"c", quoted)
// and (empty, unquoted): the comma inside quotes is kept, and each doubled quote becomes one
// quote.
QList<std::pair<QString, bool>> csvCells(const QString &line)
{
    QList<std::pair<QString, bool>> out; // text, quoted
    QString cell;
    bool quoted = false;
    bool inQuotes = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (inQuotes) {
            // A doubled quote inside quotes is one literal quote; skipping the second keeps it
            // from closing the quotes.
            if (c == u'"' && i + 1 < line.size() && line.at(i + 1) == u'"') {
                cell += c;
                ++i;
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            inQuotes = quoted = true;
        } else if (c == u',') {
            out.append({ cell, quoted });
            cell.clear();
            quoted = false;
        } else if (c != u'\r') {
            cell += c;
        }
    }
    // The last cell has no comma after it, so it is added here; an empty line therefore yields one
    // empty unquoted cell.
    out.append({ cell, quoted });
    return out;
}

// How far from a text a column rule still bounds its cell, in twips (a few letters).
constexpr qreal s_cellReach = 600;

// A straight rule as a reader follows it: at x (a column rule) or y (a row rule), from..to along
// it; collinear segments that meet (the rules of consecutive rows) are one rule.
struct Rule
{
    qreal at;
    qreal from;
    qreal to;
};

// Sorts rules by position and then by start, so pieces of one line lie next to each other in
// order, then merges each into the previous rule when it is less than a twip off that line and
// starts at most 15 twips past its end. Example: x 100 from 0 to 300 and x 100.4 from 310 to 600
// become x 100 from 0 to 600. A merged rule keeps the first piece's position, and taking the
// larger end stops a piece lying inside another from shortening it.
QList<Rule> joined(QList<Rule> rules)
{
    std::sort(rules.begin(), rules.end(),
        [](const Rule &a, const Rule &b) { return a.at != b.at ? a.at < b.at : a.from < b.from; });
    QList<Rule> out;
    for (const Rule &rule : std::as_const(rules)) {
        // Segments a pen's width apart still read as one rule.
        if (!out.isEmpty() && std::abs(out.last().at - rule.at) < 1 && rule.from <= out.last().to + 15)
            out.last().to = std::max(out.last().to, rule.to);
        else
            out << rule;
    }
    return out;
}

// Writes a column rule as x,from x,to and a row rule as from,y to,y, the same point order
// ruleFaults prints.
QString ruleText(const Rule &rule, bool column)
{
    return column ? u"%1,%2 %1,%3"_s.arg(rule.at).arg(rule.from).arg(rule.to)
                  : u"%2,%1 %3,%1"_s.arg(rule.at).arg(rule.from).arg(rule.to);
}

// How a text stands in the cell its rules form: the nearest column rule on either side must not
// stop beside it, and where both run the length of the text (it stands in a ruled column), rules
// across the column close the cell above and below it before the column rules end.
void enclosureFaults(const ReportItem &item, const QRectF &text, const QList<Rule> &columns,
    const QList<Rule> &rows, qreal lineHeight, const QString &page, QStringList *faults)
{
    // The slack lets rules and text overlap by under a third of a line; with a line height of 240
    // twips it is 72.
    const qreal slack = 0.3 * lineHeight;
    const Rule *left = nullptr;
    const Rule *right = nullptr;
    // Keeps the nearest column rule at or left of the text and the nearest at or right of it. A
    // rule counts only if it overlaps the text's height by more than the slack and is at least as
    // long as the text is tall.
    for (const Rule &rule : columns) {
        // A mark shorter than the text (a side of a hand-filled square) is no column rule.
        if (std::min(rule.to, text.bottom()) - std::max(rule.from, text.top()) <= slack
            || rule.to - rule.from < text.height())
            continue;
        if (rule.at <= text.left() && (!left || rule.at > left->at))
            left = &rule;
        if (rule.at >= text.right() && (!right || rule.at < right->at))
            right = &rule;
    }
    // The text is in a ruled column only if it has a rule on both sides and neither one starts or
    // ends within its height.
    bool ruledColumn = left && right;
    for (const Rule *side : { left, right }) {
        if (!side)
            continue;
        const bool startsInside = side->from > text.top() + slack;
        const bool endsInside = side->to < text.bottom() - slack;
        // A rule a few letters away bounds the text's cell; one farther off bounds a neighbour's.
        const qreal distance = side == left ? text.left() - side->at : side->at - text.right();
        // Example: a left rule 200 twips away that ends mid-text is a fault, while one 800 twips
        // away is not, since it lies past s_cellReach.
        if ((startsInside || endsInside) && distance <= s_cellReach)
            *faults << u"%1: the rule %2 stops beside %3"_s.arg(page, ruleText(*side, true), placeOf(item));
        ruledColumn = ruledColumn && !startsInside && !endsInside;
    }
    if (!ruledColumn)
        return;
    // A row rule closes the column when it reaches both column rules to within 15 twips.
    auto closes = [&](const Rule &rule) { return rule.from <= left->at + 15 && rule.to >= right->at - 15; };
    // The closing rule above must be at or above the text, within the slack, and no higher than 15
    // twips above where the earlier-starting column rule begins; the rule below mirrors this with
    // the later-ending column rule.
    const bool above = std::any_of(rows.cbegin(), rows.cend(), [&](const Rule &rule) {
        return closes(rule) && rule.at <= text.top() + slack
            && rule.at >= std::min(left->from, right->from) - 15;
    });
    const bool below = std::any_of(rows.cbegin(), rows.cend(), [&](const Rule &rule) {
        return closes(rule) && rule.at >= text.bottom() - slack
            && rule.at <= std::max(left->to, right->to) + 15;
    });
    if (!above)
        *faults << u"%1: no rule closes the cell above %2"_s.arg(page, placeOf(item));
    if (!below)
        *faults << u"%1: no rule closes the cell under %2"_s.arg(page, placeOf(item));
}

} // namespace

// Labels an item by its name, or its section when it has none, then its text and its rectangle.
// Example: an item named total with text 12 at 100,200 sized 300 by 240 reads total "12" (100,200
// 300x240).
QString placeOf(const ReportItem &item)
{
    return u"%1 \"%2\" (%3,%4 %5x%6)"_s.arg(item.name.isEmpty() ? item.section : item.name, item.text)
        .arg(item.rect.left())
        .arg(item.rect.top())
        .arg(item.rect.width())
        .arg(item.rect.height());
}

// Wrapped, multi-line or tabbed text is one run covering its whole text rectangle. Any other text
// gives one run per blank-separated word, so a rule may pass through the gap between two words.
QList<QRectF> printedInk(const ReportItem &item)
{
    const QRectF line = ReportFonts::textRect(item);
    QList<QRectF> runs;
    if (item.wrap || item.text.contains(u'\n') || item.text.contains(u'\t')) {
        runs << line;
    } else {
        static const QString closing = u"：，。、；）」』】"_s;
        static const QString opening = u"（「『【"_s;
        const QString &text = item.text;
        // The line's letters start after its leading blanks.
        qsizetype start = 0;
        while (start < text.size() && text.at(start).isSpace())
            ++start;
        // The text rectangle begins at the first letter, so the width of the leading blanks is
        // taken off to find where the whole string starts. Each word's edges are then that origin
        // plus the width of the text before it, which puts the word where the unbroken line prints
        // it. Example: blanks 50 wide and a rectangle at 1000 give an origin of 950, and a prefix
        // 250 wide puts the next word at 1200.
        const qreal origin = line.left() - ReportFonts::textWidth(text.left(start), item.font, false, 0);
        while (start < text.size()) {
            while (start < text.size() && text.at(start).isSpace())
                ++start;
            qsizetype end = start;
            while (end < text.size() && !text.at(end).isSpace())
                ++end;
            if (end > start) {
                qreal left = origin + ReportFonts::textWidth(text.left(start), item.font, false, 0);
                qreal right = origin + ReportFonts::textWidth(text.left(end), item.font, false, 0);
                // Half the width of a closing mark at a word's end is taken off the run, and half
                // of an opening mark at its start.
                if (closing.contains(text.at(end - 1)))
                    right -= ReportFonts::textWidth(text.at(end - 1), item.font, false, 0) / 2;
                if (opening.contains(text.at(start)))
                    left += ReportFonts::textWidth(text.at(start), item.font, false, 0) / 2;
                runs << QRectF(left, line.top(), right - left, line.height());
            }
            start = end;
        }
    }
    // Clipped text keeps only the ink inside its box, widened by 0.15 of a line above and below; a
    // run wholly outside becomes empty, and the checkers skip empty runs.
    if (item.cut) {
        const qreal descent = 0.15 * ReportFonts::lineHeight(item.font);
        for (QRectF &run : runs)
            run = run & QRectF(item.textBox()).adjusted(0, -descent, 0, descent);
    }
    return runs;
}

// Only line and box items with a pen width above zero give rules; a box gives its top, bottom,
// left and right edges.
QList<QLineF> rulesOf(const ReportPage &page)
{
    QList<QLineF> rules;
    for (const ReportItem &item : page.items) {
        if (item.kind == ReportItemKind::Line && item.penWidth > 0) {
            rules << QLineF(item.line);
        } else if (item.kind == ReportItemKind::Box && item.penWidth > 0) {
            const QRectF r(item.rect);
            rules << QLineF(r.topLeft(), r.topRight()) << QLineF(r.bottomLeft(), r.bottomRight())
                  << QLineF(r.topLeft(), r.bottomLeft()) << QLineF(r.topRight(), r.bottomRight());
        }
    }
    return rules;
}

// For each non-blank text and each rule on its page, finds the smallest distance from the rule to
// any ink run it faces. That distance must reach ruleGap for a column rule and lineGap for a row
// rule. A rule that faces no run leaves the gap at its maximum and the need at zero, so it never
// adds a fault.
QStringList ruleFaults(const ReportDocument &document, qreal ruleGap, qreal lineGap)
{
    QStringList faults;
    for (qsizetype p = 0; p < document.pages.size(); ++p) {
        const ReportPage &page = document.pages.at(p);
        const QList<QLineF> rules = rulesOf(page);
        for (const ReportItem &item : page.items) {
            if (item.kind != ReportItemKind::Text || item.text.trimmed().isEmpty())
                continue;
            const qreal lineHeight = ReportFonts::lineHeight(item.font);
            const QList<QRectF> ink = printedInk(item);
            for (const QLineF &rule : rules) {
                qreal gap = std::numeric_limits<qreal>::max();
                qreal needed = 0;
                for (const QRectF &run : ink) {
                    if (run.isEmpty())
                        continue;
                    if (qFuzzyCompare(rule.x1(), rule.x2())) {
                        // A column rule beside the run (one that ends at its corner is not).
                        const qreal rows = std::min(std::max(rule.y1(), rule.y2()), run.bottom())
                            - std::max(std::min(rule.y1(), rule.y2()), run.top());
                        // A column rule that overlaps the run's height by no more than 0.3 of a
                        // line, such as one ending at its corner, does not face it.
                        if (rows <= 0.3 * lineHeight)
                            continue;
                        // A rule left of the run's centre is measured to its left edge, otherwise
                        // to its right edge, so a rule crossing the ink gives a negative gap.
                        // Example: with ruleGap 60, a run starting at 1000 and a rule at 970 give
                        // a gap of 30, below 59.5, and a fault.
                        gap = std::min(gap,
                            rule.x1() < run.center().x() ? run.left() - rule.x1() : rule.x1() - run.right());
                        needed = ruleGap;
                    } else if (qFuzzyCompare(rule.y1(), rule.y2())) {
                        const qreal columns = std::min(std::max(rule.x1(), rule.x2()), run.right())
                            - std::max(std::min(rule.x1(), rule.x2()), run.left());
                        // A row rule must overlap the run by more than 15 twips to face it.
                        if (columns <= 15)
                            continue;
                        gap = std::min(gap,
                            rule.y1() < run.center().y() ? run.top() - rule.y1() : rule.y1() - run.bottom());
                        needed = lineGap;
                    }
                    // A slanted rule: none of the layouts draws one near a text.
                }
                // Half a twip for the rounding of the positions.
                if (gap < needed - 0.5)
                    faults << u"page %1: %2 stands %3 twips from the rule %4,%5 %6,%7"_s.arg(p + 1)
                                  .arg(placeOf(item))
                                  .arg(qFloor(gap))
                                  .arg(rule.x1())
                                  .arg(rule.y1())
                                  .arg(rule.x2())
                                  .arg(rule.y2());
            }
        }
    }
    return faults;
}

// Turns the page's upright and level rules into column and row rules with from below to, merges
// them, and checks each non-blank text's united ink against them; slanted rules are dropped.
QStringList cellFaults(const ReportDocument &document)
{
    QStringList faults;
    for (qsizetype p = 0; p < document.pages.size(); ++p) {
        const ReportPage &page = document.pages.at(p);
        QList<Rule> columns;
        QList<Rule> rows;
        for (const QLineF &rule : rulesOf(page)) {
            if (qFuzzyCompare(rule.x1(), rule.x2()))
                columns << Rule { rule.x1(), std::min(rule.y1(), rule.y2()), std::max(rule.y1(), rule.y2()) };
            else if (qFuzzyCompare(rule.y1(), rule.y2()))
                rows << Rule { rule.y1(), std::min(rule.x1(), rule.x2()), std::max(rule.x1(), rule.x2()) };
        }
        columns = joined(columns);
        rows = joined(rows);
        for (const ReportItem &item : page.items) {
            if (item.kind != ReportItemKind::Text || item.text.trimmed().isEmpty())
                continue;
            QRectF text;
            for (const QRectF &run : printedInk(item))
                text |= run;
            if (!text.isEmpty())
                enclosureFaults(item, text, columns, rows, ReportFonts::lineHeight(item.font),
                    u"page %1"_s.arg(p + 1), &faults);
        }
    }
    return faults;
}

// Reports text printed below the smaller of points and its design size, so text designed under
// points is flagged only when set smaller still. Example: with points 8 and a design size of 7,
// text at 6.5 is a fault and text at 7 is not. A text with no design size is compared with its own
// size and is never flagged. An empty counts accepts every item.
QStringList smallTextFaults(const ReportDocument &document, const ReportLayout &layout, qreal points,
    const std::function<bool(const ReportItem &)> &counts)
{
    // The design size of each text: named controls by name, fixed captions by their text.
    QHash<QString, qreal> byName;
    QHash<QString, qreal> byText;
    for (const ReportSection &section : layout.sections) {
        for (const ReportControl &control : section.controls) {
            // A control with no size of its own takes the layout's default font size.
            const qreal size
                = control.font.pointSize > 0 ? control.font.pointSize : layout.defaultFont.pointSize;
            // Named controls are keyed by lower-case name; fixed captions by text, keeping the
            // smallest size when a caption appears more than once.
            if (!control.anonymous)
                byName.insert(control.name.toLower(), size);
            else if (!control.text.isEmpty())
                byText.insert(control.text, std::min(size, byText.value(control.text, size)));
        }
    }
    QStringList faults;
    for (qsizetype p = 0; p < document.pages.size(); ++p) {
        for (const ReportItem &item : document.pages.at(p).items) {
            if (item.kind != ReportItemKind::Text || item.text.trimmed().isEmpty()
                || (counts && !counts(item)))
                continue;
            const qreal designed = item.name.isEmpty()
                ? byText.value(item.text, item.font.pointSize)
                : byName.value(item.name.toLower(), item.font.pointSize);
            if (item.font.pointSize < std::min(points, designed))
                faults << u"page %1: %2 is set at %3 pt %4 %% (designed %5 pt)"_s.arg(p + 1)
                              .arg(placeOf(item))
                              .arg(item.font.pointSize)
                              .arg(item.font.stretch)
                              .arg(designed);
        }
    }
    return faults;
}

// Gathers the texts of every item with exactly this name, in page and item order.
QStringList itemTexts(const ReportDocument &document, const QString &name)
{
    QStringList out;
    for (const ReportPage &page : document.pages) {
        for (const ReportItem &item : page.items) {
            if (item.name == name)
                out.append(item.text);
        }
    }
    return out;
}

// The pointers point into document and stay valid only while it lives unchanged; items with no
// image are left out.
QList<const ReportItem *> pictureItems(const ReportDocument &document, const QString &name)
{
    QList<const ReportItem *> out;
    for (const ReportPage &page : document.pages) {
        for (const ReportItem &item : page.items) {
            if (item.name == name && !item.image.isNull())
                out.append(&item);
        }
    }
    return out;
}

// Saves a single-colour picture, with the file format taken from the path, and returns whether
// saving worked.
bool writePicture(const QString &path, const QColor &colour, const QSize &size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return picture.save(path);
}

// The header row holds name:type cells; a cell with no colon gets an empty type and is read as
// text. A file that cannot be opened or holds no lines gives a source without columns. Empty lines
// are skipped, so they never become rows.
ListReportDataSource readReportCsv(const QString &path)
{
    ListReportDataSource source;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return source;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return source;
    QStringList names;
    QStringList types;
    for (const auto &[header, quoted] : csvCells(lines.first())) {
        names.append(header.section(u':', 0, 0));
        types.append(header.section(u':', 1, 1));
    }
    source.setColumns(names);
    for (qsizetype r = 1; r < lines.size(); ++r) {
        QVariantList row;
        const auto cells = csvCells(lines.at(r));
        for (qsizetype c = 0; c < names.size(); ++c) {
            // A missing cell reads as empty and unquoted, so short rows are padded with null
            // values, while a quoted empty cell stays an empty string; cells past the header are
            // ignored.
            const auto [text, quoted] = cells.value(c);
            if (text.isEmpty() && !quoted)
                row.append(QVariant());
            else if (types.at(c) == u"number")
                row.append(text.toDouble());
            else if (types.at(c) == u"date" && text.size() > 10)
                row.append(QDateTime::fromString(text, u"yyyy-MM-dd hh:mm:ss"_s));
            else if (types.at(c) == u"date")
                row.append(QDate::fromString(text, u"yyyy-MM-dd"_s));
            else
                row.append(text);
        }
        source.addRow(row);
    }
    return source;
}

// Each line is key=value, and the value is everything after the first equals sign, so it may
// itself contain one. A line with no equals sign stores the whole line as a key with an empty
// value. Lines starting with # are skipped, and a later line replaces an earlier one with the same
// key. A missing file gives an empty hash.
QVariantHash readReportValues(const QString &path, const std::optional<QDir> &pictures)
{
    QVariantHash values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (line.startsWith(u'#'))
            continue;
        const QString value = line.section(u'=', 1);
        // When a pictures folder is given and the value names a file in it, the file's full path
        // is stored instead.
        values.insert(line.section(u'=', 0, 0),
            pictures && pictures->exists(value) ? pictures->filePath(value) : value);
    }
    return values;
}

QString ReportCaseFixture::casesFolder()
{
    return qEnvironmentVariable("CORVANE_SOURCE_DIR") + u"/tests/platform/report/cases"_s;
}

// Each case is a folder named after it holding a layout file of the same name. A layout that fails
// to load is logged and gives no fixture; without data.csv, rows stays empty and run passes the
// engine no data source.
std::optional<ReportCaseFixture> ReportCaseFixture::load(const QString &name)
{
    const QDir folder(casesFolder() + u'/' + name);
    ReportLayoutLoader loader({ casesFolder() });
    std::optional<ReportLayout> layout = loader.loadFile(folder.filePath(name + u".layout"_s));
    if (!layout) {
        qWarning("%s", qPrintable(loader.error().toString()));
        return std::nullopt;
    }
    ReportCaseFixture fixture;
    fixture.layout = *layout;
    if (folder.exists(u"data.csv"_s))
        fixture.rows = readReportCsv(folder.filePath(u"data.csv"_s));
    fixture.values = readReportValues(folder.filePath(u"values.txt"_s));
    return fixture;
}

ReportDocument ReportCaseFixture::run()
{
    ReportEngine engine;
    // A fixed print time keeps printed date and time fields the same on every run.
    engine.setPrintTime(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)));
    ReportDocument document = engine.run(layout, rows ? &*rows : nullptr, values);
    // Errors are only logged, and the document is returned anyway, so tests can still inspect what
    // was printed.
    if (engine.hasError())
        qWarning("%s", qPrintable(engine.errorString()));
    return document;
}
