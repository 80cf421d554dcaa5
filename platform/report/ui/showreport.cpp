#include "platform/report/ui/showreport.h"

#include "platform/report/recordsetreportdatasource.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportlayoutloader.h"
#include "platform/report/sqlreportdatasource.h"
#include "platform/report/ui/reportsettings.h"
#include "platform/report/ui/reportwindow.h"
#include "platform/ui/modalloop.h"
#include "platform/ui/prompt.h"

#include <QHash>
#include <QMutex>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Layouts read so far, by folder list and name: a layout is read from its file once per run.
std::optional<ReportLayout> layoutNamed(const QString &name, QString *error)
{
    static QMutex mutex;
    static QHash<QString, ReportLayout> layouts;
    const QStringList folders = ReportSettings::layoutFolders();
    const QString key = folders.join(u'\n') + u'\n' + name.toLower();
    const QMutexLocker locker(&mutex);
    if (const auto it = layouts.constFind(key); it != layouts.constEnd())
        return *it;
    ReportLayoutLoader loader(folders);
    std::optional<ReportLayout> layout = loader.load(name);
    if (!layout) {
        *error = loader.error().line > 0 ? loader.error().toString() : loader.error().message;
        return std::nullopt;
    }
    layouts.insert(key, *layout);
    return layout;
}

} // namespace

bool ShowReport(const ReportRequest &request)
{
    auto failed = [&request](const QString &error) {
        Prompt::message(
            u"报表 %1 无法打印：\n%2"_s.arg(request.layout, error), 16, Prompt::applicationTitle());
        return false;
    };

    QString error;
    const std::optional<ReportLayout> layout = layoutNamed(request.layout, &error);
    if (!layout)
        return failed(error);

    std::unique_ptr<ReportDataSource> owned;
    ReportDataSource *rows = request.rows;
    if (!rows && request.recordset) {
        owned = std::make_unique<RecordsetReportDataSource>(request.recordset);
        rows = owned.get();
    } else if (!rows && !request.statement.isEmpty()) {
        const Database database = request.database.isValid() ? request.database : Database::shared();
        owned = std::make_unique<SqlReportDataSource>(database.sql(), request.statement, request.parameters);
        rows = owned.get();
    }

    ReportEngine engine;
    if (request.handler)
        engine.setHandler(request.handler);
    const ReportDocument document = engine.run(*layout, rows, request.labels);
    if (engine.hasError())
        return failed(engine.errorString());

    ReportWindow window(request.parent);
    window.setDocument(document);
    window.setExcelTool(layout->excelTool);
    window.setExcelToolCaption(layout->excelToolCaption);
    if (layout->maximized)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    // The window that prints waits for its preview: it is not closed under it.
    const ModalLoop loop;
    // The print goes on; over the open preview the operator learns which values lost lines or
    // letters on paper.
    if (!document.unfitted.isEmpty()) {
        window.setWindowModality(Qt::ApplicationModal);
        window.show();
        window.tellUnfitted();
    }
    window.exec();
    return true;
}
