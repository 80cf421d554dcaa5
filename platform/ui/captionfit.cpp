#include "platform/ui/captionfit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStackedWidget>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

#include <QDebug>
#include <algorithm>
#include <functional>

namespace {

constexpr int s_minimumStretch = 70; // as ReportFonts condenses printed texts
constexpr qreal s_smallest = 0.5; // of the design size

// The font, derived from font, in which fits(font) holds: condensed first, then smaller; the
// smallest setting when none fits.
QFont fitted(QFont font, const std::function<bool(const QFont &)> &fits)
{
    if (fits(font))
        return font;
    for (int stretch = 95; stretch >= s_minimumStretch; stretch -= 5) {
        font.setStretch(stretch);
        if (fits(font))
            return font;
    }
    const qreal design = font.pointSizeF();
    for (qreal factor = 0.95; factor >= s_smallest; factor -= 0.05) {
        font.setPointSizeF(design * factor);
        if (fits(font))
            return font;
    }
    return font;
}

// Whether text set in font within width takes no more than height when broken into lines.
bool fitsWrapped(const QFont &font, const QString &text, int width, int height)
{
    const QRect needed = QFontMetrics(font).boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text);
    return needed.width() <= width && needed.height() <= height;
}

int advance(const QFont &font, const QString &text)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

// The width of a container as shown: a page of a tab control that has not been shown yet is
// not laid out, so its width is that of the tab control's page area.
int containerWidth(const QWidget *container)
{
    const auto *stack = qobject_cast<const QStackedWidget *>(container->parentWidget());
    const auto *tabs = stack ? qobject_cast<const QTabWidget *>(stack->parentWidget()) : nullptr;
    if (!tabs || tabs->isVisible())
        return container->width();
    QStyleOptionTabWidgetFrame option;
    option.initFrom(tabs);
    option.rect = tabs->rect();
    option.shape = tabs->tabBar()->shape();
    option.tabBarSize = tabs->tabBar()->sizeHint();
    option.lineWidth = tabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tabs);
    return tabs->style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, tabs).width();
}

// The control nearest to the right of widget in its container on the same band (the box a
// caption names), or none.
const QWidget *nextToTheRight(const QWidget *widget)
{
    const QRect own = widget->geometry();
    const QWidget *next = nullptr;
    for (const QWidget *sibling : widget->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (sibling == widget || sibling->isHidden() || sibling->isWindow())
            continue;
        const QRect other = sibling->geometry();
        if (other.left() > own.left() && other.top() < own.bottom() && other.bottom() > own.top()
            && (!next || other.left() < next->x()))
            next = sibling;
    }
    return next;
}

void fitLabel(QLabel *label, bool sized)
{
    const QString text = label->text();
    if (text.isEmpty() || label->textFormat() == Qt::RichText || !label->pixmap().isNull()
        || !label->parentWidget())
        return;
    const QMargins margins = label->contentsMargins();
    const int extra = margins.left() + margins.right() + 2 * label->margin() + std::max(0, label->indent());
    const QFont design = label->font();
    if (sized) {
        // The design's box: on one line, or in the lines it has room for.
        const QRect box = label->contentsRect();
        const int width = box.width() - 2 * label->margin();
        const int height = box.height() - 2 * label->margin();
        const QFont font = fitted(design, [&](const QFont &f) {
            return label->wordWrap() ? fitsWrapped(f, text, width, height) : advance(f, text) <= width;
        });
        if (font != design)
            label->setFont(font);
        return;
    }
    // Sized to its text: it may reach as far as the next control or its container's edge, with a
    // small gap as printed texts keep, and take lines down to the foot of the box beside it.
    const QWidget *next = nextToTheRight(label);
    const int right = next ? next->x() - 2 : containerWidth(label->parentWidget()) - 2;
    const int room = std::max(1, right - label->x() - extra);
    const int tall = next ? std::max(label->height(), next->geometry().bottom() + 1 - label->y()) : label->height();
    const auto oneLine = [&](const QFont &f) { return advance(f, text) <= room; };
    QFont font = design;
    for (int stretch = 95; !oneLine(font) && stretch >= s_minimumStretch; stretch -= 5)
        font.setStretch(stretch);
    if (!oneLine(font) && tall >= 2 * QFontMetrics(design).lineSpacing()) {
        font = fitted(design, [&](const QFont &f) { return fitsWrapped(f, text, room, tall); });
        label->setWordWrap(true);
        label->setFont(font);
        label->setGeometry(label->x(), label->y(), room + extra, tall);
        return;
    }
    if (!oneLine(font))
        font = fitted(design, oneLine);
    if (font != design) {
        label->setFont(font);
        label->resize(std::min(advance(font, text) + extra + 2, room + extra), label->height());
    }
}


void fitButton(QAbstractButton *button)
{
    const QString text = QString(button->text()).remove(u'&');
    if (text.isEmpty() || qobject_cast<QTabBar *>(button->parentWidget()))
        return;
    QStyle *style = button->style();
    int room = button->width();
    if (qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button))
        room -= style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button)
            + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
    else
        room -= style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    const QFont font = fitted(button->font(), [&](const QFont &f) { return advance(f, text) <= room; });
    if (font != button->font())
        button->setFont(font);
}

} // namespace

namespace CaptionFit {

void fitHeadings(QWidget *widget)
{
    auto *grid = qobject_cast<QTableView *>(widget);
    if (!grid || !grid->model())
        return;
    QAbstractItemModel *model = grid->model();
    QHeaderView *header = grid->horizontalHeader();
    const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const QFont design = header->font();
    const auto fitsSection = [&](int section, const QFont &f) {
        return advance(f, model->headerData(section, Qt::Horizontal).toString()) + margin
            <= header->sectionSize(section);
    };
    // Each heading its own font where the model takes one; else one font for all, fitted to the
    // narrowest room.
    bool eachOwn = true;
    for (int section = 0; section < header->count() && eachOwn; ++section) {
        if (header->isSectionHidden(section))
            continue;
        const QFont font = fitted(design, [&](const QFont &f) { return fitsSection(section, f); });
        if (font != design || model->headerData(section, Qt::Horizontal, Qt::FontRole).isValid())
            eachOwn = model->setHeaderData(section, Qt::Horizontal, font == design ? QVariant() : QVariant(font),
                Qt::FontRole);
    }
    if (eachOwn)
        return;
    const QFont font = fitted(design, [&](const QFont &f) {
        for (int section = 0; section < header->count(); ++section) {
            if (!header->isSectionHidden(section) && !fitsSection(section, f))
                return false;
        }
        return true;
    });
    if (font != design)
        header->setFont(font);
}

void fitAll(QWidget *window)
{
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (label->objectName().startsWith(u"qt_") || qobject_cast<QTableView *>(label->parentWidget())
            || !label->parentWidget() || qobject_cast<QTableView *>(label->parentWidget()->parentWidget()))
            continue;
        // A label the design sized keeps its box; one sized to its text has no design width.
        fitLabel(label, label->wordWrap() || label->property("designSized").toBool());
    }
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (!button->objectName().startsWith(u"qt_"))
            fitButton(button);
    }
    for (QTableView *grid : window->findChildren<QTableView *>())
        fitHeadings(grid);
}

} // namespace CaptionFit
