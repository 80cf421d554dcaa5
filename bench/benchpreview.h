#pragma once

// A print as the operator clicks it, for the window benchmarks: from the click to its preview open.

#include "bench/benchsupport.h"
#include "platform/report/ui/reportwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace BenchSupport {

struct Preview
{
    double ms = -1; // from the click to the preview open; -1 when none opened
    // From the click to its first page on screen: the preview open, or a long print's first page
    // shown while the rest is laid out.
    double firstPageMs = -1;
    qsizetype pages = 0;
    // The longest the window went without its events from the click to the preview open: how long
    // it stopped answering the operator.
    double longestGapMs = -1;
};

// Clicks button and times the modal preview (ReportWindow) the click opens, closing it at once.
inline Preview clickToPreview(QAbstractButton *button)
{
    Preview preview;
    if (!button || !button->isEnabled())
        return preview;
    QElapsedTimer timer;
    double lastTick = 0;
    QTimer watch;
    watch.setInterval(2);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const double now = ms(timer);
        if (preview.ms < 0)
            preview.longestGapMs = std::max(preview.longestGapMs, now - lastTick);
        lastTick = now;
        if (preview.firstPageMs < 0) {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (qobject_cast<ReportWindow *>(widget) && widget->isVisible())
                    preview.firstPageMs = ms(timer);
            }
        }
        if (auto *window = qobject_cast<ReportWindow *>(QApplication::activeModalWidget())) {
            preview.ms = now;
            preview.pages = window->document().pages.size();
            window->close();
        }
    });
    watch.start();
    timer.start();
    button->click();
    return preview;
}

} // namespace BenchSupport
