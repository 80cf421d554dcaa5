#include "platform/ui/scaledindicatorstyle.h"

#include <QApplication>
#include <QPointer>
#include <QStyleFactory>
#include <QWidget>

ScaledIndicatorStyle::ScaledIndicatorStyle(QStyle *base)
    : QProxyStyle(base)
{
}

ScaledIndicatorStyle *ScaledIndicatorStyle::shared()
{
    static QPointer<ScaledIndicatorStyle> s_shared;
    if (!s_shared) {
        // A fresh instance of the application's style as the base: the proxy owns its base.
        s_shared = new ScaledIndicatorStyle(QStyleFactory::create(QApplication::style()->name()));
        s_shared->setParent(QCoreApplication::instance());
    }
    return s_shared;
}

int ScaledIndicatorStyle::pixelMetric(
    PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    const int size = QProxyStyle::pixelMetric(metric, option, widget);
    switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        break;
    default:
        return size;
    }
    if (!widget)
        return size;
    // The style's size suits the usual font of such a widget; a larger font scales it.
    const int usual = QFontMetrics(QApplication::font(widget)).height();
    const int own = widget->fontMetrics().height();
    if (usual <= 0 || own <= usual)
        return size;
    return qRound(size * qreal(own) / usual);
}
