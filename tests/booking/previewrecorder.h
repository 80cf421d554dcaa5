#pragma once

#include "platform/report/reportdocument.h"
#include "platform/report/ui/reportwindow.h"

#include <QApplication>
#include <QList>
#include <QTimer>

#include <functional>

// Records the report previews that open while it lives, each closed as soon as it is seen (after
// `more` has run on it).
class PreviewRecorder
{
public:
    explicit PreviewRecorder(std::function<void(ReportWindow *)> more = {})
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, more] {
            if (auto *preview = qobject_cast<ReportWindow *>(QApplication::activeModalWidget())) {
                documents.append(preview->document());
                excelTools.append(preview->hasExcelTool());
                if (more)
                    more(preview);
                preview->close();
            }
        });
        m_timer.start();
    }

    QList<ReportDocument> documents;
    QList<bool> excelTools;

private:
    QTimer m_timer;
};
