#include "platform/ui/captionfit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>
#include <functional>

namespace {

constexpr int s_minimumStretch = 70; // as ReportFonts condenses printed texts
constexpr qreal s_smallest = 0.5; // of the design size
constexpr int s_smallestPixels = 10; // nothing on screen is set lower than this

// The font, derived from font, in which fits(font) holds: condensed first, then smaller, but
// never below half the design size nor below the smallest readable size; the smallest setting
// when none fits.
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
    QFont smaller = font;
    for (qreal factor = 0.95; factor >= s_smallest; factor -= 0.05) {
        smaller.setPointSizeF(design * factor);
        if (QFontInfo(smaller).pixelSize() < s_smallestPixels)
            break;
        font = smaller;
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

// The right edge up to which a widget may reach: the next control on its band, or its container's
// edge, with a small gap as printed texts keep.
int freeRight(const QWidget *widget)
{
    const QWidget *next = nextToTheRight(widget);
    return next ? next->x() - 2 : containerWidth(widget->parentWidget()) - 2;
}

// Widens widget into the free room on its right so that its text, with extra pixels around it,
// shows whole at the design font where it can.
void widenFor(QWidget *widget, int needed)
{
    if (needed <= widget->width())
        return;
    const int reach = freeRight(widget) - widget->x();
    if (reach > widget->width())
        widget->resize(std::min(needed, reach), widget->height());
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
        // The design's box: on one line, or in the lines it has room for; a box of one line too
        // narrow for its caption takes the free room on its right first.
        if (!label->wordWrap())
            widenFor(label, advance(design, text) + extra + label->width() - label->contentsRect().width());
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
    int frame = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    if (qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button)) {
        frame = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button)
            + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
        // A check box or option button takes the free room on its right before its caption shrinks.
        widenFor(button, advance(button->font(), text) + frame + 2);
    }
    const int room = button->width() - frame;
    const QFont font = fitted(button->font(), [&](const QFont &f) { return advance(f, text) <= room; });
    if (font != button->font())
        button->setFont(font);
}

} // namespace

namespace CaptionFit {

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
}

} // namespace CaptionFit
