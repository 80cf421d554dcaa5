#include "platform/report/reportengine.h"

#include "platform/report/reportdatasource.h"
#include "platform/report/reportfonts.h"
#include "platform/report/reporthandlerregistry.h"
#include "platform/report/reportvalueformatter.h"

#include <QHash>
#include <QImageReader>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr int s_twipsPerPixel = 15; // pictures' pixels at 96 dpi
// Box edges within this distance of each other count as one edge two neighbours share.
constexpr int s_sharedEdge = 60;
// How far a text is set from an edge it shares with a neighbour (twice this apart from the
// neighbour's text): a third of a millimetre.
constexpr int s_textClearance = 20;
// How much paper a text leaves between its letters and a rule beside it, so that no value reads
// as standing on the rule: a millimetre; and between its lines and a rule above or below it,
// where its box has room to spare: 0.7 mm.
constexpr int s_ruleClearance = 60;
constexpr int s_rowRuleClearance = 40;

QString longTimeText(const QTime &time)
{
    // The locale's long time format carries a time-zone part ("t") that a printed footer does
    // not want.
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(u't');
    return QLocale().toString(time, format.trimmed());
}

// pages for a page count not known yet: "{pages}" (and the doubled braces) are left as they stand,
// to be expanded once it is known.
constexpr int s_pagesLater = -1;
// pages for a page the operator sees before the count is known: "…" stands for it.
constexpr int s_pagesNotYet = -2;

// Expands the tokens of a design text.
QString expandTokens(const QString &text, int page, int pages, const QDateTime &now, bool *needsPages)
{
    if (!text.contains(u'{'))
        return text;
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == u'{' && i + 1 < text.size() && text.at(i + 1) == u'{') {
            out += pages == s_pagesLater ? u"{{"_s : u"{"_s;
            i += 2;
            continue;
        }
        if (c == u'}' && i + 1 < text.size() && text.at(i + 1) == u'}') {
            out += pages == s_pagesLater ? u"}}"_s : u"}"_s;
            i += 2;
            continue;
        }
        const qsizetype close = c == u'{' ? text.indexOf(u'}', i) : -1;
        if (close < 0) {
            out += c;
            ++i;
            continue;
        }
        const QString token = text.mid(i + 1, close - i - 1).toLower();
        QString value;
        if (token == u"page") {
            value = QString::number(page);
        } else if (token == u"pages") {
            if (pages == s_pagesLater) {
                value = u"{pages}"_s;
                if (needsPages)
                    *needsPages = true;
            } else if (pages == s_pagesNotYet) {
                value = u"…"_s;
            } else {
                value = QString::number(pages);
            }
        } else if (token == u"year") {
            value = QString::number(now.date().year());
        } else if (token == u"month") {
            value = QString::number(now.date().month());
        } else if (token == u"day") {
            value = QString::number(now.date().day());
        } else if (token == u"weekday") {
            value = QLocale().dayName(now.date().dayOfWeek(), QLocale::LongFormat);
        } else if (token == u"time") {
            value = longTimeText(now.time());
        } else if (token == u"date") {
            value = QLocale().toString(now.date(), QLocale::ShortFormat);
        } else {
            value = text.mid(i, close - i + 1); // not a token: printed as written
        }
        out += value;
        i = close + 1;
    }
    return out;
}

struct RunControl
{
    const ReportControl *control = nullptr;
    int column = -1;
    QString text;              // label text or picture path as currently set
    bool textFromDesign = true; // design texts expand tokens; texts set at run time print as given
    QImage image;              // picture given as an image
    QRect setIn;               // label, field: the part of its box its text is set in
    bool visible = true;
    double sum = 0;
    qint64 count = 0;
};

// A label that shows {pages}: filled in, and fitted to its box again, once the last page is known.
struct PendingLabel
{
    qsizetype index; // among the section's items
    QString text;    // the design text
    const ReportControl *control;
};

struct Deferred
{
    qsizetype page;
    qsizetype item;
    QString text; // the design text
    const ReportControl *control;
};

class Run;

class RunContext : public ReportFormatContext
{
public:
    explicit RunContext(Run &run) : m_run(run) { }

    QString layoutName() const override;
    ReportSectionKind sectionKind() const override { return m_section->kind; }
    int groupLevel() const override { return m_section->level; }
    bool hasRow() const override { return m_row != nullptr; }
    QVariant value(const QString &column) const override;
    int pageNumber() const override;
    QDateTime printTime() const override;
    QString text(const QString &control) const override;
    void setText(const QString &control, const QString &text) override;
    void setControlVisible(const QString &control, bool visible) override;
    void setSectionVisible(bool visible) override;

    const ReportSection *m_section = nullptr;
    const QVariantList *m_row = nullptr;

private:
    Run &m_run;
};

class Run
{
public:
    Run(const ReportLayout &layout, ReportFormatHandler *handler, const QDateTime &now,
        const std::function<void(int)> &pageFinished,
        const std::function<void(const ReportDocument &)> &firstPage)
        : m_layout(layout)
        , m_handler(handler)
        , m_now(now)
        , m_pageFinished(pageFinished)
        , m_firstPage(firstPage)
        , m_context(*this)
    {
    }

    bool execute(ReportDataSource *source, const QVariantHash &values);

    ReportDocument m_document;
    QString m_error;

private:
    friend class RunContext;

    bool prepare(ReportDataSource *source, const QVariantHash &values);
    void setTextsApart(const ReportSection &section);
    QVariant groupKey(int level, const QVariantList &row) const;
    void placeSection(const ReportSection *section, const QVariantList *row);
    QList<ReportItem> buildItems(const ReportSection &section, const QVariantList *row, int *height,
                                 QList<PendingLabel> *deferred);
    static void stretchRulesToFoot(int designed, int height, QList<ReportItem> *items);
    void startPage(const QVariantList *row, bool first);
    void finishPage();
    void tellFirstPage() const;
    void breakPage(const QVariantList *row);
    void accumulate(const QVariantList &row, bool pageScope);
    int controlIndex(const QString &name) const { return m_controlIndex.value(name.toLower(), -1); }
    QImage loadImage(const QString &path);
    void markUnfitted(const ReportControl &control);

    const ReportLayout &m_layout;
    ReportFormatHandler *m_handler;
    QDateTime m_now;
    const std::function<void(int)> &m_pageFinished;
    const std::function<void(const ReportDocument &)> &m_firstPage;
    RunContext m_context;

    QHash<QString, int> m_columns;
    QList<int> m_groupColumns; // per level from 1; -1: a group without a column
    QList<RunControl> m_controls;
    QHash<QString, int> m_controlIndex;
    QHash<const ReportControl *, int> m_controlOf;
    QHash<int, QString> m_transientText; // field texts a handler set for this formatting
    QHash<QString, QImage> m_images;
    bool m_sectionVisible = true;

    QList<Deferred> m_deferred;
    QHash<const ReportControl *, const ReportSection *> m_sectionOf;
    int m_pageNumber = 0;
    int m_y = 0;
    int m_footerTop = 0;
    bool m_pageHasBody = false;
    bool m_pendingBreak = false;
    const QVariantList *m_lastPlacedRow = nullptr;
    QVariantList m_lastRow;
};

QString RunContext::layoutName() const
{
    return m_run.m_layout.name;
}

QVariant RunContext::value(const QString &column) const
{
    if (!m_row)
        return {};
    const int index = m_run.m_columns.value(column.toLower(), -1);
    return index >= 0 ? m_row->value(index) : QVariant();
}

int RunContext::pageNumber() const
{
    return m_run.m_pageNumber;
}

QDateTime RunContext::printTime() const
{
    return m_run.m_now;
}

QString RunContext::text(const QString &control) const
{
    const int index = m_run.controlIndex(control);
    if (index < 0)
        return {};
    if (const auto it = m_run.m_transientText.constFind(index); it != m_run.m_transientText.constEnd())
        return *it;
    return m_run.m_controls.at(index).text;
}

void RunContext::setText(const QString &control, const QString &text)
{
    const int index = m_run.controlIndex(control);
    if (index < 0)
        return;
    RunControl &state = m_run.m_controls[index];
    if (state.control->kind == ReportControlKind::Field) {
        m_run.m_transientText.insert(index, text);
    } else {
        state.text = text;
        state.textFromDesign = false;
        state.image = QImage();
    }
}

void RunContext::setControlVisible(const QString &control, bool visible)
{
    const int index = m_run.controlIndex(control);
    if (index >= 0)
        m_run.m_controls[index].visible = visible;
}

void RunContext::setSectionVisible(bool visible)
{
    m_run.m_sectionVisible = visible;
}

bool Run::prepare(ReportDataSource *source, const QVariantHash &values)
{
    if (source) {
        const QStringList names = source->columnNames();
        for (qsizetype i = 0; i < names.size(); ++i)
            m_columns.insert(names.at(i).toLower(), int(i));
    }
    auto columnIndex = [&](const QString &column, const QString &what) -> std::optional<int> {
        if (column.isEmpty())
            return -1;
        const int index = m_columns.value(column.toLower(), -1);
        if (index < 0 && source) {
            m_error = u"%1: %2 names the column \"%3\", which the data does not have"_s.arg(m_layout.name, what, column);
            return std::nullopt;
        }
        return index;
    };

    m_groupColumns.fill(-1, m_layout.groupCount() + 1);
    for (const ReportSection &section : m_layout.sections) {
        if (section.kind == ReportSectionKind::GroupHeader) {
            const auto index = columnIndex(section.groupColumn, u"[%1]"_s.arg(section.title()));
            if (!index)
                return false;
            m_groupColumns[section.level] = *index;
        }
        for (const ReportControl &control : section.controls) {
            RunControl state;
            state.control = &control;
            state.visible = control.visible;
            state.text = control.kind == ReportControlKind::Picture ? QString() : control.text;
            if (control.kind == ReportControlKind::Field || control.kind == ReportControlKind::Picture) {
                const auto index = columnIndex(control.column, control.name);
                if (!index)
                    return false;
                state.column = *index;
            }
            state.setIn = control.rect;
            m_sectionOf.insert(&control, &section);
            m_controlOf.insert(&control, int(m_controls.size()));
            if (!control.anonymous)
                m_controlIndex.insert(control.name.toLower(), int(m_controls.size()));
            m_controls.append(state);
        }
    }
    for (const ReportSection &section : m_layout.sections)
        setTextsApart(section);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int index = controlIndex(it.key());
        if (index < 0)
            continue; // a print routine may set labels that only some variants of a layout carry
        RunControl &state = m_controls[index];
        if (it.value().typeId() == QMetaType::QImage)
            state.image = it.value().value<QImage>();
        else
            state.text = it.value().toString();
        state.textFromDesign = false;
    }
    return true;
}

// Texts of neighbouring boxes stay apart on paper whatever they hold. Where two boxes of a row
// share an edge (they meet, or overlap or leave a gap of a few twips), each text is set a
// small clearance away from it, so that two values filling their boxes never run together.
// A text keeps clear of the rules of its cell: of a rule beside it (a line or a box side that runs
// along, or close to, the left or right edge of its box) by a wider clearance, and of a rule along
// the top or the bottom of its box by as much where the box has room to spare (as many lines fit
// in the rest as in the whole box).
// Where a neighbour's box lies in the top or bottom part of a text's box (a remark under a code
// in one cell), the text is set in the rest of its box only, so that a value broken into lines
// never climbs over the neighbour's text. Texts with a background keep their whole box (the fill
// is the box).
void Run::setTextsApart(const ReportSection &section)
{
    QList<int> texts;
    QList<QLine> columnRules; // the vertical rules of the section: its lines and the sides of its boxes
    QList<QLine> rowRules; // and the horizontal ones
    for (const ReportControl &control : section.controls) {
        if (control.kind == ReportControlKind::Label || control.kind == ReportControlKind::Field) {
            texts << m_controlOf.value(&control);
        } else if (control.kind == ReportControlKind::Line && control.penWidth > 0) {
            if (control.line.x1() == control.line.x2())
                columnRules << control.line;
            else if (control.line.y1() == control.line.y2())
                rowRules << control.line;
        } else if (control.kind == ReportControlKind::Box && control.penWidth > 0) {
            const QRect &r = control.rect;
            const int right = r.left() + r.width();
            const int bottom = r.top() + r.height();
            columnRules << QLine(r.left(), r.top(), r.left(), bottom) << QLine(right, r.top(), right, bottom);
            rowRules << QLine(r.left(), r.top(), right, r.top()) << QLine(r.left(), bottom, right, bottom);
        }
    }
    auto overlap = [](int a1, int a2, int b1, int b2) { return std::min(a2, b2) - std::max(a1, b1); };
    // Moves the span [*low, *high) of a box from start to end in, clear of a rule at `at` that lies
    // closer than the clearance to either end.
    auto keepClear = [](int at, int start, int end, int clearance, int *low, int *high) {
        if (std::abs(at - start) < clearance)
            *low = std::max(*low, at + clearance);
        if (std::abs(at - end) < clearance)
            *high = std::min(*high, at - clearance);
    };
    for (const int a : std::as_const(texts)) {
        RunControl &state = m_controls[a];
        const ReportControl &control = *state.control;
        if (control.background.isValid())
            continue;
        // A growing text takes the height of its lines: only its sides are set in.
        const bool grows = control.canGrow;
        const QRect box = control.rect;
        int left = box.left();
        int right = box.left() + box.width();
        int top = box.top();
        int bottom = box.top() + box.height();
        for (const int b : std::as_const(texts)) {
            if (b == a)
                continue;
            const QRect other = m_controls.at(b).control->rect;
            const int otherRight = other.left() + other.width();
            const int otherBottom = other.top() + other.height();
            const int rows = overlap(box.top(), box.top() + box.height(), other.top(), otherBottom);
            const int columns = overlap(box.left(), box.left() + box.width(), other.left(), otherRight);
            const bool stacked = columns * 2 >= std::min(box.width(), other.width());
            if (!stacked && rows * 2 > std::min(box.height(), other.height())) {
                // A shared edge: the middle between the two edges, the clearance either side.
                if (std::abs(otherRight - box.left()) <= s_sharedEdge)
                    left = std::max(left, (otherRight + box.left()) / 2 + s_textClearance);
                if (std::abs(other.left() - (box.left() + box.width())) <= s_sharedEdge)
                    right = std::min(right, (other.left() + box.left() + box.width()) / 2 - s_textClearance);
                continue;
            }
            // A neighbour across most of the text's width in its top or bottom part.
            if (!stacked || grows)
                continue;
            if (other.top() <= box.top() + s_sharedEdge && otherBottom > box.top() && otherBottom < bottom
                && !(control.alignment & Qt::AlignTop))
                top = std::max(top, otherBottom);
            if (otherBottom >= bottom - s_sharedEdge && other.top() > box.top() && other.top() < bottom
                && !(control.alignment & Qt::AlignBottom))
                bottom = std::min(bottom, other.top());
        }
        // A rule beside the box: the text stands clear of it.
        for (const QLine &rule : std::as_const(columnRules)) {
            const int rows = overlap(box.top(), box.top() + box.height(), std::min(rule.y1(), rule.y2()),
                std::max(rule.y1(), rule.y2()));
            if (rows * 2 > box.height())
                keepClear(rule.x1(), box.left(), box.left() + box.width(), s_ruleClearance, &left, &right);
        }
        // A rule along the top or the bottom of the box: clear of it where the box has room.
        int clearTop = top;
        int clearBottom = bottom;
        for (const QLine &rule : grows ? QList<QLine>() : rowRules) {
            const int columns = overlap(box.left(), box.left() + box.width(), std::min(rule.x1(), rule.x2()),
                std::max(rule.x1(), rule.x2()));
            if (columns > s_sharedEdge)
                keepClear(rule.y1(), box.top(), box.top() + box.height(), s_rowRuleClearance, &clearTop,
                    &clearBottom);
        }
        if (clearTop != top || clearBottom != bottom) {
            ReportFontStyle style = control.font;
            if (style.family.isEmpty())
                style.family = m_layout.defaultFont.family;
            if (style.pointSize <= 0)
                style.pointSize = m_layout.defaultFont.pointSize;
            const int room = ReportFonts::lineRoom(style, bottom - top);
            const int lines = int(std::ceil(room * ReportFonts::lineHeight(style)));
            if (clearBottom - clearTop >= lines) {
                top = clearTop;
                bottom = clearBottom;
            } else if (const int spare = bottom - top - lines; spare > 0) {
                // As much of the clearance as the lines leave, shared between the two rules.
                const int wantTop = clearTop - top;
                const int wantBottom = bottom - clearBottom;
                const int down = std::min(wantTop, wantBottom > 0 ? spare / 2 : spare);
                top += down;
                bottom -= std::min(wantBottom, spare - down);
            }
        }
        // Never less than a sliver: a design whose boxes lie over one another is the layout
        // check's to find, not this one's to hide.
        if (right - left >= box.width() / 2 && bottom - top >= box.height() / 3)
            state.setIn = QRect(left, top, right - left, bottom - top);
    }
}

QVariant Run::groupKey(int level, const QVariantList &row) const
{
    const int column = m_groupColumns.value(level, -1);
    if (column < 0)
        return {};
    const QVariant value = row.value(column);
    // Null and missing compare equal to each other; everything else by value and type.
    return value.isNull() ? QVariant() : value;
}

void Run::accumulate(const QVariantList &row, bool pageScope)
{
    for (RunControl &state : m_controls) {
        const ReportControl &control = *state.control;
        if (control.summary == ReportSummary::None || (control.scope == ReportSummaryScope::Page) != pageScope)
            continue;
        if (state.column < 0) {
            ++state.count;
            continue;
        }
        const QVariant value = row.value(state.column);
        if (value.isNull())
            continue;
        ++state.count;
        if (const std::optional<double> number = ReportValueFormatter::toNumber(value))
            state.sum += *number;
    }
}

// Names the value for the operator: the control's caption, else the caption the page prints
// beside it (the nearest fixed label to its left on its row, else above it), else its column.
void Run::markUnfitted(const ReportControl &control)
{
    QString name = control.caption;
    const ReportSection *section = m_sectionOf.value(&control);
    if (name.isEmpty() && section) {
        int best = std::numeric_limits<int>::max();
        const QRect box = control.rect;
        for (const ReportControl &label : section->controls) {
            if (label.kind != ReportControlKind::Label || label.text.trimmed().isEmpty() || label.text.contains(u'{'))
                continue;
            const QRect other = label.rect;
            const bool sameRow = other.top() < box.bottom() && other.bottom() > box.top();
            const bool sameColumn = other.left() < box.right() && other.right() > box.left();
            int distance = std::numeric_limits<int>::max();
            if (sameRow && other.left() < box.left())
                distance = std::max(0, box.left() - other.right());
            else if (sameColumn && other.top() < box.top())
                distance = std::max(0, box.top() - other.bottom()) * 2; // a row's caption first
            if (distance < best && distance < 1500) {
                best = distance;
                name = label.text;
            }
        }
    }
    // A value of a table: the heading of its column in the headers, the lowest (a group
    // header's before the page header's).
    if (name.isEmpty() && section && section->kind != ReportSectionKind::PageHeader) {
        const int middle = control.rect.center().x();
        std::pair<int, int> best { -1, 0 };
        for (const ReportSection &heading : m_layout.sections) {
            if (&heading == section
                || (heading.kind != ReportSectionKind::PageHeader && heading.kind != ReportSectionKind::GroupHeader))
                continue;
            for (const ReportControl &label : heading.controls) {
                if (label.kind != ReportControlKind::Label || label.text.trimmed().isEmpty() || label.text.contains(u'{')
                    || label.rect.left() > middle || label.rect.right() < middle)
                    continue;
                const std::pair<int, int> rank { heading.kind == ReportSectionKind::GroupHeader ? 1 : 0, label.rect.top() };
                if (rank > best) {
                    best = rank;
                    name = label.text;
                }
            }
        }
    }
    if (name.isEmpty())
        name = !control.column.isEmpty() ? control.column : control.name;
    static const QRegularExpression trailing(u"[\\s:：]+$"_s);
    name = name.simplified().remove(trailing);
    if (!name.isEmpty() && !m_document.unfitted.contains(name))
        m_document.unfitted << name;
}

QImage Run::loadImage(const QString &path)
{
    if (path.isEmpty())
        return {};
    const auto it = m_images.constFind(path);
    if (it != m_images.constEnd())
        return *it;
    // A missing or unreadable picture prints nothing; the rest of the page does not depend on it.
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    m_images.insert(path, image);
    return image;
}

QList<ReportItem> Run::buildItems(const ReportSection &section, const QVariantList *row, int *height,
                                  QList<PendingLabel> *deferred)
{
    QList<ReportItem> items;
    *height = section.height;
    const QString sectionName = section.title().remove(u' ');
    for (const ReportControl &control : section.controls) {
        const int index = m_controlOf.value(&control);
        const RunControl &state = m_controls.at(index);
        if (!state.visible)
            continue;
        ReportItem item;
        item.section = sectionName;
        item.name = control.anonymous ? QString() : control.name;
        item.rect = control.rect;
        item.foreground = control.foreground;
        item.background = control.background;
        item.penWidth = control.penWidth;
        switch (control.kind) {
        case ReportControlKind::Line:
            item.kind = ReportItemKind::Line;
            item.line = control.line;
            break;
        case ReportControlKind::Box:
            item.kind = ReportItemKind::Box;
            break;
        case ReportControlKind::Picture: {
            item.kind = ReportItemKind::Picture;
            QImage image = state.image;
            if (image.isNull()) {
                QString path = state.text;
                if (path.isEmpty() && state.column >= 0 && row)
                    path = row->value(state.column).toString().trimmed();
                if (path.isEmpty())
                    path = control.file;
                item.source = path;
                image = loadImage(path);
            }
            if (image.isNull())
                continue;
            const QSize natural = image.size() * s_twipsPerPixel;
            if (control.sizing == ReportPictureSizing::Zoom) {
                const QSize fitted = natural.scaled(control.rect.size(), Qt::KeepAspectRatio);
                item.rect = QRect(QPoint(control.rect.left() + (control.rect.width() - fitted.width()) / 2,
                                         control.rect.top() + (control.rect.height() - fitted.height()) / 2),
                                  fitted);
            } else if (control.sizing == ReportPictureSizing::Clip) {
                const QSize visible = natural.boundedTo(control.rect.size());
                image = image.copy(QRect(QPoint(0, 0), visible / s_twipsPerPixel));
                item.rect = QRect(control.rect.topLeft(), visible);
            }
            item.image = image;
            break;
        }
        case ReportControlKind::Label:
        case ReportControlKind::Field: {
            item.kind = ReportItemKind::Text;
            item.clearance = QMargins(state.setIn.left() - control.rect.left(), state.setIn.top() - control.rect.top(),
                control.rect.left() + control.rect.width() - state.setIn.left() - state.setIn.width(),
                control.rect.top() + control.rect.height() - state.setIn.top() - state.setIn.height());
            item.alignment = control.alignment;
            item.wrap = control.wrap || control.canGrow;
            item.font = control.font;
            if (item.font.family.isEmpty())
                item.font.family = m_layout.defaultFont.family;
            if (item.font.pointSize <= 0)
                item.font.pointSize = m_layout.defaultFont.pointSize;
            bool needsPages = false;
            if (const auto it = m_transientText.constFind(index); it != m_transientText.constEnd()) {
                item.text = *it;
            } else if (control.kind == ReportControlKind::Label) {
                item.text = state.textFromDesign
                    ? expandTokens(state.text, m_pageNumber, s_pagesLater, m_now, &needsPages)
                    : state.text;
            } else if (control.summary == ReportSummary::Sum) {
                item.value = ReportValueFormatter::rounded(state.sum);
                item.text = ReportValueFormatter::format(item.value, control.format);
            } else if (control.summary == ReportSummary::Count) {
                item.value = state.count;
                item.text = ReportValueFormatter::format(item.value, control.format);
            } else if (row && state.column >= 0) {
                item.value = row->value(state.column);
                item.text = ReportValueFormatter::format(item.value, control.format);
            }
            if (item.text.isEmpty() && !item.background.isValid())
                continue;
            if (needsPages)
                deferred->append({ items.size(), state.text, &control });
            // A text that does not fit its box is condensed, wrapped or set smaller; a growing
            // one takes the height of its lines.
            item.cut = !ReportFonts::fit(&item, control.wrap, control.canGrow);
            if (item.cut)
                markUnfitted(control);
            // The section grows by as much as its text, keeping the paper the design leaves
            // under it.
            if (control.canGrow)
                *height = std::max(*height,
                    item.rect.bottom() + 1
                        + std::max(0, section.height - control.rect.top() - control.rect.height()));
            break;
        }
        }
        items.append(item);
    }
    stretchRulesToFoot(section.height, *height, &items);
    return items;
}

// A section that a growing text made taller keeps its rules whole: a rule that reaches the foot
// of the section as designed (a column rule of a table row) runs down to its new foot, a rule
// along the foot moves down with it, and a box whose bottom is the foot grows with it.
void Run::stretchRulesToFoot(int designed, int height, QList<ReportItem> *items)
{
    if (height <= designed)
        return;
    auto moved = [designed, height](int y) { return y == designed ? height : y; };
    for (ReportItem &item : *items) {
        if (item.kind == ReportItemKind::Line)
            item.line = QLine(item.line.x1(), moved(item.line.y1()), item.line.x2(), moved(item.line.y2()));
        else if (item.kind == ReportItemKind::Box && item.rect.top() + item.rect.height() == designed)
            item.rect.setHeight(height - item.rect.top());
    }
}

void Run::placeSection(const ReportSection *section, const QVariantList *row)
{
    if (!section)
        return;
    const bool pageBand = section->kind == ReportSectionKind::PageHeader || section->kind == ReportSectionKind::PageFooter;
    m_transientText.clear();
    m_sectionVisible = section->visible;
    if (m_handler) {
        m_context.m_section = section;
        m_context.m_row = row;
        m_handler->format(m_context);
    }
    // The row counts on the page it prints on: if it moves to the next page, the page it
    // leaves must not have counted it.
    QList<std::pair<double, qint64>> pageTotalsBefore;
    const bool countsOnPage = section->kind == ReportSectionKind::Detail && row;
    if (countsOnPage) {
        for (const RunControl &state : std::as_const(m_controls))
            pageTotalsBefore.append({ state.sum, state.count });
        accumulate(*row, true);
    }
    auto breakBeforeThisSection = [&] {
        if (countsOnPage) {
            for (qsizetype i = 0; i < m_controls.size(); ++i) {
                if (m_controls.at(i).control->scope == ReportSummaryScope::Page) {
                    m_controls[i].sum = pageTotalsBefore.at(i).first;
                    m_controls[i].count = pageTotalsBefore.at(i).second;
                }
            }
        }
        breakPage(row);
        if (countsOnPage)
            accumulate(*row, true);
    };
    if (!m_sectionVisible) {
        m_transientText.clear();
        return;
    }
    if (!pageBand && m_pageHasBody
        && (m_pendingBreak || section->newPage == ReportNewPage::Before || section->newPage == ReportNewPage::BeforeAndAfter)) {
        breakBeforeThisSection();
    }
    if (!pageBand)
        m_pendingBreak = false;

    int height = 0;
    QList<PendingLabel> deferred;
    QList<ReportItem> items = buildItems(*section, row, &height, &deferred);
    if (!pageBand) {
        int needed = height;
        if (section->keepTogether) {
            if (const ReportSection *detail = m_layout.section(ReportSectionKind::Detail))
                needed += detail->height;
        }
        if (m_y + needed > m_footerTop && m_pageHasBody) {
            breakBeforeThisSection();
            deferred.clear();
            items = buildItems(*section, row, &height, &deferred);
        }
    }
    const int top = section->kind == ReportSectionKind::PageFooter ? m_footerTop : m_y;
    const QPoint offset(m_layout.page.margins.left(), top);
    QList<ReportItem> &pageItems = m_document.pages.last().items;
    for (const PendingLabel &pending : std::as_const(deferred))
        m_deferred.append({ m_document.pages.size() - 1, pageItems.size() + pending.index, pending.text, pending.control });
    for (ReportItem &item : items) {
        item.rect.translate(offset);
        item.line.translate(offset);
        pageItems.append(std::move(item));
    }
    if (section->kind != ReportSectionKind::PageFooter)
        m_y += height;
    if (!pageBand) {
        m_pageHasBody = true;
        m_lastPlacedRow = row;
        if (section->newPage == ReportNewPage::After || section->newPage == ReportNewPage::BeforeAndAfter)
            m_pendingBreak = true;
    }
    m_transientText.clear();
}

void Run::breakPage(const QVariantList *row)
{
    // The page footer and header run their own handlers; the section being placed keeps what
    // its handler set.
    const QHash<int, QString> transient = m_transientText;
    finishPage();
    startPage(row, false);
    m_transientText = transient;
}

void Run::startPage(const QVariantList *row, bool first)
{
    m_document.pages.append(ReportPage {});
    ++m_pageNumber;
    m_y = m_layout.page.margins.top();
    m_pageHasBody = false;
    for (RunControl &state : m_controls) {
        if (state.control->summary != ReportSummary::None && state.control->scope == ReportSummaryScope::Page) {
            state.sum = 0;
            state.count = 0;
        }
    }
    if (first)
        placeSection(m_layout.section(ReportSectionKind::ReportHeader), row);
    placeSection(m_layout.section(ReportSectionKind::PageHeader), row);
}

void Run::finishPage()
{
    placeSection(m_layout.section(ReportSectionKind::PageFooter), m_lastPlacedRow);
    if (m_pageFinished)
        m_pageFinished(m_pageNumber);
    if (m_pageNumber == 1 && m_firstPage)
        tellFirstPage();
}

void Run::tellFirstPage() const
{
    ReportDocument first = m_document;
    first.pages.resize(1);
    first.unfitted.clear();
    for (const Deferred &deferred : m_deferred) {
        if (deferred.page == 0)
            first.pages[0].items[deferred.item].text
                = expandTokens(deferred.text, 1, s_pagesNotYet, m_now, nullptr);
    }
    m_firstPage(first);
}

bool Run::execute(ReportDataSource *source, const QVariantHash &values)
{
    if (source && !source->open()) {
        m_error = u"%1: the data could not be read: %2"_s.arg(m_layout.name, source->errorString());
        return false;
    }
    if (!prepare(source, values))
        return false;

    const QSize pageSize = m_layout.page.pageSize();
    m_document.layoutName = m_layout.name;
    m_document.caption = m_layout.caption;
    m_document.pageSize = pageSize;
    m_document.margins = m_layout.page.margins;
    m_document.printWidth = m_layout.page.effectivePrintWidth();
    const ReportSection *pageFooter = m_layout.section(ReportSectionKind::PageFooter);
    m_footerTop = pageSize.height() - m_layout.page.margins.bottom()
        - (pageFooter && pageFooter->visible ? pageFooter->height : 0);

    const int groups = m_layout.groupCount();
    QVariantList rows[2];
    int current = 0;
    bool haveCurrent = source && source->next(&rows[current]);
    if (source && !haveCurrent && !source->errorString().isEmpty()) {
        m_error = u"%1: the data could not be read: %2"_s.arg(m_layout.name, source->errorString());
        return false;
    }
    startPage(haveCurrent ? &rows[current] : nullptr, true);
    bool havePrevious = false;
    while (haveCurrent) {
        const QVariantList &row = rows[current];
        const QVariantList &previous = rows[1 - current];
        int breakLevel = 0;
        if (!havePrevious) {
            breakLevel = groups > 0 ? 1 : 0;
        } else {
            for (int level = 1; level <= groups; ++level) {
                if (groupKey(level, row) != groupKey(level, previous)) {
                    breakLevel = level;
                    break;
                }
            }
        }
        if (breakLevel > 0) {
            if (havePrevious) {
                for (int level = groups; level >= breakLevel; --level)
                    placeSection(m_layout.section(ReportSectionKind::GroupFooter, level), &previous);
            }
            for (int level = breakLevel; level <= groups; ++level) {
                for (RunControl &state : m_controls) {
                    if (state.control->summary != ReportSummary::None && state.control->scope == ReportSummaryScope::Group
                        && state.control->summaryLevel >= level) {
                        state.sum = 0;
                        state.count = 0;
                    }
                }
            }
            for (int level = breakLevel; level <= groups; ++level)
                placeSection(m_layout.section(ReportSectionKind::GroupHeader, level), &row);
        }
        accumulate(row, false);
        placeSection(m_layout.section(ReportSectionKind::Detail), &row);
        havePrevious = true;
        current = 1 - current;
        haveCurrent = source->next(&rows[current]);
        if (!haveCurrent && !source->errorString().isEmpty()) {
            m_error = u"%1: the data could not be read: %2"_s.arg(m_layout.name, source->errorString());
            return false;
        }
    }
    const QVariantList *last = havePrevious ? &rows[1 - current] : nullptr;
    if (havePrevious) {
        for (int level = groups; level >= 1; --level)
            placeSection(m_layout.section(ReportSectionKind::GroupFooter, level), last);
    }
    // The footers read the last row; keep it alive past the loop's buffers.
    if (last)
        m_lastRow = *last;
    placeSection(m_layout.section(ReportSectionKind::ReportFooter), last ? &m_lastRow : nullptr);
    if (last)
        m_lastPlacedRow = &m_lastRow;
    finishPage();

    const int pages = int(m_document.pages.size());
    for (const Deferred &deferred : std::as_const(m_deferred)) {
        ReportItem &item = m_document.pages[deferred.page].items[deferred.item];
        item.text = expandTokens(deferred.text, int(deferred.page) + 1, pages, m_now, nullptr);
        // Fitted again to the text with its page count, at the design font.
        const ReportFontStyle fitted = item.font;
        item.font = deferred.control->font;
        item.font.family = fitted.family;
        item.font.pointSize = deferred.control->font.pointSize > 0 ? deferred.control->font.pointSize : m_layout.defaultFont.pointSize;
        item.cut = !ReportFonts::fit(&item, deferred.control->wrap, false);
        if (item.cut)
            markUnfitted(*deferred.control);
    }
    return true;
}

} // namespace

struct ReportEngine::Private
{
    QDateTime printTime;
    std::shared_ptr<ReportFormatHandler> handler;
    bool handlerSet = false;
    std::function<void(int)> pageFinished;
    std::function<void(const ReportDocument &)> firstPage;
    QString error;
};

ReportEngine::ReportEngine() : d(std::make_unique<Private>()) { }

ReportEngine::~ReportEngine() = default;

void ReportEngine::setPrintTime(const QDateTime &time)
{
    d->printTime = time;
}

void ReportEngine::setHandler(std::shared_ptr<ReportFormatHandler> handler)
{
    d->handler = std::move(handler);
    d->handlerSet = true;
}

void ReportEngine::setPageFinishedCallback(std::function<void(int)> callback)
{
    d->pageFinished = std::move(callback);
}

void ReportEngine::setFirstPageCallback(std::function<void(const ReportDocument &)> callback)
{
    d->firstPage = std::move(callback);
}

ReportDocument ReportEngine::run(const ReportLayout &layout, ReportDataSource *source, const QVariantHash &values)
{
    d->error.clear();
    const std::shared_ptr<ReportFormatHandler> handler = d->handlerSet ? d->handler : ReportHandlerRegistry::handler(layout.name);
    const QDateTime now = d->printTime.isValid() ? d->printTime : QDateTime::currentDateTime();
    Run run(layout, handler.get(), now, d->pageFinished, d->firstPage);
    if (!run.execute(source, values)) {
        d->error = run.m_error;
        return {};
    }
    return std::move(run.m_document);
}

bool ReportEngine::hasError() const
{
    return !d->error.isEmpty();
}

QString ReportEngine::errorString() const
{
    return d->error;
}
