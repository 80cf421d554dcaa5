#include "platform/ui/proportionalresizer.h"

#include "platform/ui/captionfit.h"
#include "platform/ui/fittedtableview.h"
#include "platform/ui/scaledindicatorstyle.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

#include <functional>

namespace {

const char *const s_scaledContainer = "scaledContainer";

// The widgets whose children are placed by design inside a control: the control itself when it
// is a plain container, the pages of a tab control or a stacked widget; none for other controls.
QList<QWidget *> containedBy(QWidget *control)
{
    QList<QWidget *> inner;
    if (auto *tabs = qobject_cast<QTabWidget *>(control)) {
        for (int i = 0; i < tabs->count(); ++i)
            inner << tabs->widget(i);
    } else if (auto *stack = qobject_cast<QStackedWidget *>(control)) {
        for (int i = 0; i < stack->count(); ++i)
            inner << stack->widget(i);
    } else {
        const QMetaObject *meta = control->metaObject();
        if (meta == &QWidget::staticMetaObject || meta == &QFrame::staticMetaObject
            || qobject_cast<QGroupBox *>(control) || control->property(s_scaledContainer).toBool())
            inner << control;
    }
    return inner;
}

} // namespace

ProportionalResizer::ProportionalResizer(QWidget *window, bool scaleFonts)
    : QObject(window)
    , m_window(window)
    , m_scaleFonts(scaleFonts)
{
    window->installEventFilter(this);
}

void ProportionalResizer::setScaledContainer(QWidget *container)
{
    container->setProperty(s_scaledContainer, true);
}

void ProportionalResizer::capture()
{
    m_design.clear();
    m_designSize = m_window->size();
    // Captions fitted at the design size scale with the window from there.
    CaptionFit::fitAll(m_window);
    // The window's own controls and what containers hold; the pages of tab controls and stacked
    // widgets are placed by their owners, the controls on them scale.
    std::function<void(QWidget *)> walk = [&](QWidget *parent) {
        const QList<QWidget *> children = parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (QWidget *child : children) {
            if (child->isWindow() || child->objectName().startsWith(u"qt_"))
                continue;
            m_design.insert(child, {child->geometry(), child->font().pointSizeF()});
            if (m_scaleFonts && (qobject_cast<QCheckBox *>(child) || qobject_cast<QRadioButton *>(child)))
                child->setStyle(ScaledIndicatorStyle::shared());
            for (QWidget *inner : containedBy(child)) {
                if (!inner->layout())
                    walk(inner);
            }
        }
    };
    walk(m_window);
}

void ProportionalResizer::apply()
{
    if (!m_window || m_designSize.isEmpty() || m_applying)
        return;
    m_applying = true;
    const qreal sx = qreal(m_window->width()) / m_designSize.width();
    const qreal sy = qreal(m_window->height()) / m_designSize.height();
    for (auto it = m_design.cbegin(); it != m_design.cend(); ++it) {
        QWidget *child = it.key();
        if (!m_window->isAncestorOf(child))
            continue;
        const QRect &r = it->geometry;
        // Nested widgets are positioned inside their parents, which scale by the same factors.
        child->setGeometry(qRound(r.x() * sx), qRound(r.y() * sy), qRound(r.width() * sx), qRound(r.height() * sy));
        if (m_scaleFonts && it->pointSize > 0) {
            QFont font = child->font();
            font.setPointSizeF(it->pointSize * std::min(sx, sy));
            child->setFont(font);
        }
        // What a list holds scales too: its columns and rows.
        if (auto *view = qobject_cast<FittedTableView *>(child))
            view->setScale(sx, sy);
    }
    m_applying = false;
}

bool ProportionalResizer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        apply();
    return QObject::eventFilter(watched, event);
}
