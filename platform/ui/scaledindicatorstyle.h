#pragma once

#include <QProxyStyle>

// The application's style, except that the square of a check box and the circle of an option
// button grow with the widget's font: a window scaled up to the screen shows its boxes beside
// their captions at the same proportion as at design size. Widgets with the usual font or a
// smaller one keep the style's own size.
class ScaledIndicatorStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // The instance the widgets share, owned by the application; a QApplication must exist.
    static ScaledIndicatorStyle *shared();

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
        const QWidget *widget = nullptr) const override;

private:
    explicit ScaledIndicatorStyle(QStyle *base);
};
