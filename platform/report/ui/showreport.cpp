#include "platform/report/ui/showreport.h"

#include "platform/db/backgroundread.h"
#include "platform/db/sql.h"
#include "platform/report/listreportdatasource.h"
#include "platform/report/recordsetreportdatasource.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportlayoutloader.h"
#include "platform/report/sqlreportdatasource.h"
#include "platform/report/ui/reportsettings.h"
#include "platform/report/ui/reportwindow.h"
#include "platform/ui/modalloop.h"
#include "platform/ui/progressbox.h"
#include "platform/ui/prompt.h"

#include <QHash>
#include <QMutex>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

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

// What a print reads of its statement on a connection of its own: shared with the reading thread,
// which may still be reading when the operator cancels.
struct StatementRead
{
    QStringList columns;
    QList<QVariantList> rows;
    QVariantList labelValues;
    QString error;
};

// Reads the statement's rows and the label reads whole, while the progress box shows and the
// window answers. False when the operator cancelled; a failure is in read->error.
// The rows only where they are the print's rows (withRows), the label reads always.
bool readStatement(
    const ReportRequest &request, bool withRows, ProgressBox *progress, const std::shared_ptr<StatementRead> &read)
{
    const Database database = request.database.isValid() ? request.database : Database::shared();
    QList<std::pair<QString, QVariantList>> labelStatements;
    for (const ReportRequest::LabelRead &label : request.labelReads)
        labelStatements.append({ label.statement, label.parameters });
    const QString statement = withRows ? request.statement : QString();
    const QVariantList parameters = request.parameters;
    return BackgroundRead::runAndWait(
        database,
        [read, labelStatements, statement, parameters](const Database &db, const BackgroundRead::Poll &poll) {
            for (const auto &[labelStatement, values] : labelStatements) {
                bool ok = false;
                read->labelValues.append(Sql::scalar(db, labelStatement, values, &read->error, &ok));
                if (!ok || !poll())
                    return;
            }
            if (statement.isEmpty())
                return;
            SqlReportDataSource source(db.sql(), statement, parameters);
            if (!source.open()) {
                read->error = source.errorString();
                return;
            }
            read->columns = source.columnNames();
            QVariantList row;
            while (source.next(&row)) {
                read->rows.append(row);
                if (read->rows.size() % 256 == 0 && !poll())
                    return;
            }
            read->error = source.errorString();
        },
        [progress] { return progress->setValue(0, 0); });
}

// The rows of a print as the engine lays them out, telling the progress box how far it has come
// and stopping when the operator cancels; tick runs each time the box has been told.
class ProgressSource : public ReportDataSource
{
public:
    ProgressSource(ReportDataSource *rows, ProgressBox *progress, std::function<void()> tick)
        : m_rows(rows)
        , m_progress(progress)
        , m_tick(std::move(tick))
    {
    }

    bool open() override
    {
        m_next = 0;
        if (!m_rows->open())
            return false;
        // Rows held in memory tell their number.
        m_total = int(std::max<qsizetype>(0, m_rows->rowCount()));
        return going();
    }
    QStringList columnNames() const override { return m_rows->columnNames(); }
    bool next(QVariantList *row) override { return (++m_next % 64 != 0 || going()) && m_rows->next(row); }
    QString errorString() const override
    {
        return m_progress->wasCancelled() ? u"cancelled"_s : m_rows->errorString();
    }

private:
    bool going()
    {
        const bool going = m_progress->setValue(m_next, m_total);
        m_tick();
        return going;
    }

    ReportDataSource *m_rows;
    ProgressBox *m_progress;
    std::function<void()> m_tick;
    int m_total = 0;
    int m_next = 0;
};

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

    std::unique_ptr<ProgressBox> ownProgress;
    ProgressBox *progress = request.progress;
    if (!progress) {
        ownProgress = std::make_unique<ProgressBox>(request.parent, u"正在准备报表，请稍候……"_s);
        progress = ownProgress.get();
    }
    std::unique_ptr<ReportDataSource> owned;
    ReportDataSource *rows = request.rows;
    QVariantHash labels = request.labels;
    const bool statementRows = !rows && !request.recordset && !request.statement.isEmpty();
    if (statementRows || !request.labelReads.isEmpty()) {
        const auto read = std::make_shared<StatementRead>();
        if (!readStatement(request, statementRows, progress, read)) {
            progress->finish();
            return false;
        }
        if (!read->error.isEmpty()) {
            progress->finish();
            return failed(read->error);
        }
        for (qsizetype i = 0; i < request.labelReads.size(); ++i) {
            const ReportRequest::LabelRead &label = request.labelReads.at(i);
            const QVariant value = read->labelValues.value(i);
            labels.insert(label.label, label.text ? label.text(value) : value.toString());
        }
        if (statementRows) {
            owned = std::make_unique<ListReportDataSource>(read->columns, std::exchange(read->rows, {}));
            rows = owned.get();
        }
    }
    if (!rows && request.recordset) {
        auto recordset = std::make_unique<RecordsetReportDataSource>(request.recordset);
        recordset->setProgress([progress](int read, int total) { return progress->setValue(read, total); });
        owned = std::move(recordset);
        rows = owned.get();
    }

    ReportWindow window(request.parent);
    window.setExcelTool(layout->excelTool);
    window.setExcelToolCaption(layout->excelToolCaption);
    if (layout->maximized)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);

    // A print long enough for the progress box shows its first page as soon as it is laid out,
    // under the box, while the rest is laid out.
    std::optional<ReportDocument> firstPage;
    const auto showFirstPage = [&] {
        if (!firstPage || !progress->isVisible())
            return;
        window.setFirstPage(*std::exchange(firstPage, std::nullopt));
        // Not modal yet: the box over it, and its 取消, stay within reach.
        window.setWindowModality(Qt::NonModal);
        window.show();
        progress->raise();
        progress->activateWindow();
    };
    std::optional<ProgressSource> reported;
    if (rows)
        rows = &reported.emplace(rows, progress, showFirstPage);

    ReportEngine engine;
    if (request.handler)
        engine.setHandler(request.handler);
    engine.setFirstPageCallback([&](const ReportDocument &first) {
        firstPage = first;
        showFirstPage();
    });
    const ReportDocument document = engine.run(*layout, rows, labels);
    progress->finish();
    // Shown again below as the modal preview of the whole document.
    window.hide();
    window.setWindowModality(Qt::ApplicationModal);
    if (progress->wasCancelled())
        return false;
    if (engine.hasError())
        return failed(engine.errorString());

    window.setDocument(document);
    // The window that prints waits for its preview: it is not closed under it.
    const ModalLoop loop;
    // The print goes on; over the open preview the operator learns which values lost lines or
    // letters on paper.
    if (!document.unfitted.isEmpty()) {
        window.show();
        window.tellUnfitted();
    }
    window.exec();
    return true;
}
