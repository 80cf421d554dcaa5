#pragma once

// A print as the operator clicks it, for the window benchmarks: from the click to its preview open.

#include "bench/benchsupport.h"
#include "platform/report/ui/reportwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace BenchSupport {

struct Preview
{
    double ms = -1; // from the click to the preview open; -1 when none opened
    qsizetype pages = 0;
};

// Clicks button and times the modal preview (ReportWindow) the click opens, closing it at once.
inline Preview clickToPreview(QAbstractButton *button)
{
    Preview preview;
    if (!button || !button->isEnabled())
        return preview;
    QElapsedTimer timer;
    QTimer watch;
    watch.setInterval(2);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto *window = qobject_cast<ReportWindow *>(QApplication::activeModalWidget())) {
            preview.ms = ms(timer);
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
