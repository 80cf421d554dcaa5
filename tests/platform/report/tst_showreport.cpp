/*
 * Runs ShowReport end to end against a test database made fresh for each backend row and each
 * test. initTestCase writes layout files into a temporary folder that is searched before the
 * fixture cases folder. ShowReport opens the preview modally; whenPreviewOpens registers a
 * callback that copies the shown document and closes the window, which lets ShowReport return.
 * Cases supply rows from a Recordset, a statement with bound values, a ListReportDataSource or
 * WatchedRows. They check the printed item texts, the excel tool's visibility, the messages
 * ScriptedPrompter records, and the partial preview shown while a long print is laid out.
 */
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/report/listreportdatasource.h"
#include "platform/report/ui/reportsettings.h"
#include "platform/report/ui/reportwindow.h"
#include "platform/report/ui/showreport.h"
#include "platform/ui/progressbox.h"
#include "tests/platform/report/reportcasefixture.h"
#include "tests/support/scriptedprompter.h"
#include "tests/support/testdatabase.h"
#include "tests/support/windowdriver.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Runs `action` on the preview once ShowReport has opened it, then closes it.
void whenPreviewOpens(std::function<void(ReportWindow *)> action)
{
    // The action is copied into the callback because whenPreviewOpens returns before the preview
    // opens; closing the window ends its modal loop so ShowReport can return.
    WindowDriver::whenModal<ReportWindow>([action](ReportWindow *window) {
        action(window);
        window->close();
    });
}

// Title and Note have no text of their own, so they show only what a call's labels give them; hl
// is formatted with four decimals.
const char *const s_currencies = R"(# Currency list
[report]
caption = "币种列表"
font = "宋体" 10.5

[pageHeader]
height = 600
label Title    0   0 6000 300 align=center
label HeadCode 0 300 1500 283 text="编号"

[detail]
height = 300
field bzbh    0 0 1500 283 column=bzbh
field bizh 1500 0 1500 283 column=bizh
field hl   3000 0 1500 283 column=hl format="0.0000"

[pageFooter]
height = 300
label Note 0 0 6000 283
)";

// A contract's clauses in boxes of one line: a value of four lines cannot print whole.
const char *const s_clauses = R"(# Clauses
[report]
caption = "采购合同"
font = "宋体" 9

[detail]
height = 700
label StandardCaption 0 0 1200 300 text="验收标准："
field ysbz 1200 0 4200 300 column=ysbz caption="验收标准"
label PackingCaption 0 350 1200 300 text="五、包装标准："
field bzyq 1200 350 4200 300 column=bzyq caption="包装要求"
)";

// The currency list with its page count at the foot of every page.
const char *const s_counted = R"(# Counted currency list
[report]
caption = "币种列表"
font = "宋体" 10.5

[detail]
height = 300
field bzbh    0 0 1500 283 column=bzbh
field bizh 1500 0 1500 283 column=bizh

[pageFooter]
height = 300
label PageCount 0 0 6000 283 text="第 {page} 页，共 {pages} 页"
)";

// Rows made on the fly; at row `at` the engine has laid out several pages and goes on.
class WatchedRows : public ReportDataSource
{
public:
    // Produces count rows and calls watch once, just before row at is produced, while the engine
    // is partway through the report.
    WatchedRows(int count, int at, std::function<void()> watch)
        : m_count(count)
        , m_at(at)
        , m_watch(std::move(watch))
    {
    }
    bool open() override
    {
        // open() restarts at row 0, so the same source can be read again.
        m_next = 0;
        return true;
    }
    QStringList columnNames() const override { return { u"bzbh"_s, u"bizh"_s }; }
    bool next(QVariantList *row) override
    {
        if (m_next >= m_count)
            return false;
        // The watch runs inside next(), so whatever it inspects is the state in the middle of the
        // layout.
        if (m_next == m_at)
            m_watch();
        *row = { u"%1"_s.arg(m_next, 5, 10, QChar(u'0')), u"美元"_s };
        ++m_next;
        return true;
    }
    QString errorString() const override { return {}; }

private:
    int m_count;
    int m_at;
    std::function<void()> m_watch;
    int m_next = 0;
};

// The report preview that is on screen, if any.
ReportWindow *previewOnScreen()
{
    // Returns the first visible ReportWindow among top-level widgets, or null when none is
    // visible.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *preview = qobject_cast<ReportWindow *>(widget); preview && preview->isVisible())
            return preview;
    }
    return nullptr;
}

// Builds on the currencies layout and only turns the excel tool off, which
// excelToolFollowsTheLayout expects for currencies_plain.
const char *const s_withoutTool = R"(base = currencies
[report]
excelTool = no
)";

} // namespace

class tst_ShowReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();
    void printsWhatAWindowsRecordsetShows();
    void printsAStatementWithBoundValues();
    void labelsOfAnEarlierPrintDoNotShow();
    void excelToolFollowsTheLayout_data();
    void excelToolFollowsTheLayout();
    void failuresAreToldAndOpenNoPreview_data();
    void failuresAreToldAndOpenNoPreview();
    void valuesThatDoNotPrintWholeAreTold();
    void aLongPrintShowsItsFirstPageMeanwhile_data();
    void aLongPrintShowsItsFirstPageMeanwhile();

private:
    QTemporaryDir m_layouts;
    // Replaced in init() for every test function and backend row.
    std::unique_ptr<TestDatabase> m_db;
};

void tst_ShowReport::initTestCase_data()
{
    // Adds one global row per database backend, so every test function runs once for each.
    TestDatabase::addBackendRows();
}

void tst_ShowReport::initTestCase()
{
    QLocale::setDefault(QLocale::c());
    QVERIFY(m_layouts.isValid());
    for (const auto &[name, text] :
        { std::pair { "currencies", s_currencies }, std::pair { "currencies_plain", s_withoutTool },
            std::pair { "currencies_counted", s_counted }, std::pair { "clauses", s_clauses } }) {
        // The .layout suffix lets ShowReport find each file by its bare name.
        QFile file(m_layouts.filePath(QString::fromLatin1(name) + u".layout"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // Folders are searched in this order; "invoice" is not written here and is found in the cases
    // folder.
    ReportSettings::setLayoutFolders({ m_layouts.path(), ReportCaseFixture::casesFolder() });
}

void tst_ShowReport::init()
{
    QFETCH_GLOBAL(TestDatabase::Backend, backend);
    m_db = std::make_unique<TestDatabase>(backend);
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    // Made shared so ShowReport and Database::shared() reach this database.
    m_db->makeShared();
    const QString insert = u"insert into sys_bzsz (bzbh, bizh, bzcode, hl) values (?, ?, ?, ?)"_s;
    QVERIFY(m_db->exec(insert, { u"01"_s, u"美元"_s, u"USD"_s, 7.1234 }));
    QVERIFY(m_db->exec(insert, { u"02"_s, u"欧元"_s, u"EUR"_s, 7.8 }));
    // The apostrophe checks that values pass through bound parameters without breaking the
    // statement.
    QVERIFY(m_db->exec(insert, { u"03"_s, u"O'Neil 元"_s, u"ONE"_s, 1.0 }));
}

void tst_ShowReport::printsWhatAWindowsRecordsetShows()
{
    Recordset recordset;
    recordset.setSource(u"select row_id, bzbh, bizh, hl from sys_bzsz order by bzbh"_s);
    recordset.setUpdateTable(u"sys_bzsz"_s);
    QVERIFY2(recordset.open(), qPrintable(recordset.lastError()));
    // Positions are zero-based: position 1 is the second row in bzbh order, code 02.
    QVERIFY(recordset.moveTo(1));
    // An edit the window has not saved yet prints as the window shows it, and stays unsaved.
    QVERIFY2(recordset.setValue(u"bizh"_s, u"欧元(改)"_s), qPrintable(recordset.lastError()));

    ReportDocument printed;
    whenPreviewOpens([&printed](ReportWindow *window) { printed = window->document(); });
    // The recordset is passed as is, so its unsaved edit appears in the printed rows.
    QVERIFY(ShowReport(
        { .layout = u"currencies"_s, .labels = { { u"Title"_s, u"币种"_s } }, .recordset = &recordset }));

    QCOMPARE(itemTexts(printed, u"bizh"_s), (QStringList { u"美元"_s, u"欧元(改)"_s, u"O'Neil 元"_s }));
    // Under the format 0.0000, 7.8 prints as 7.8000 and 1.0 as 1.0000.
    QCOMPARE(itemTexts(printed, u"hl"_s), (QStringList { u"7.1234"_s, u"7.8000"_s, u"1.0000"_s }));
    QCOMPARE(itemTexts(printed, u"Title"_s), QStringList { u"币种"_s });
    // The print leaves the recordset at its position and in its edit mode, and the database still
    // holds the old text.
    QCOMPARE(recordset.position(), 1);
    QCOMPARE(recordset.editMode(), Recordset::EditMode::Editing);
    QCOMPARE(Sql::scalar(Database::shared(), u"select bizh from sys_bzsz where bzbh = ?"_s, { u"02"_s })
                 .toString(),
        u"欧元"_s);
}

void tst_ShowReport::printsAStatementWithBoundValues()
{
    ReportDocument printed;
    whenPreviewOpens([&printed](ReportWindow *window) { printed = window->document(); });
    QVERIFY(ShowReport({ .layout = u"currencies"_s,
        .statement = u"select bzbh, bizh, hl from sys_bzsz where bizh = ? or bzbh = ? order by bzbh"_s,
        .parameters = { u"O'Neil 元"_s, u"01"_s } }));
    QCOMPARE(itemTexts(printed, u"bzbh"_s), (QStringList { u"01"_s, u"03"_s }));
    // The caption comes from the layout's [report] section.
    QCOMPARE(printed.caption, u"币种列表"_s);
}

void tst_ShowReport::labelsOfAnEarlierPrintDoNotShow()
{
    const QString statement = u"select bzbh, bizh, hl from sys_bzsz"_s;
    ReportDocument first;
    whenPreviewOpens([&first](ReportWindow *window) { first = window->document(); });
    QVERIFY(ShowReport({ .layout = u"currencies"_s,
        .labels = { { u"Title"_s, u"第一次"_s }, { u"Note"_s, u"only the first print"_s } },
        .statement = statement }));
    QCOMPARE(itemTexts(first, u"Note"_s), QStringList { u"only the first print"_s });

    ReportDocument second;
    whenPreviewOpens([&second](ReportWindow *window) { second = window->document(); });
    QVERIFY(ShowReport(
        { .layout = u"currencies"_s, .labels = { { u"Title"_s, u"第二次"_s } }, .statement = statement }));
    QCOMPARE(itemTexts(second, u"Title"_s), QStringList { u"第二次"_s });
    // Note got a label only in the first call, so it is absent from the second: labels do not
    // persist between calls.
    QCOMPARE(itemTexts(second, u"Note"_s), QStringList());
}

void tst_ShowReport::excelToolFollowsTheLayout_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("offered");
    QTest::newRow("layout with the tool") << u"currencies"_s << true;
    QTest::newRow("variant that has none") << u"currencies_plain"_s << false;
    QTest::newRow("invoice") << u"invoice"_s << true;
}

void tst_ShowReport::excelToolFollowsTheLayout()
{
    QFETCH(QString, layout);
    QFETCH(bool, offered);
    // shown starts opposite to the expected value, so a callback that never runs makes the case
    // fail.
    bool shown = !offered;
    whenPreviewOpens(
        [&shown](ReportWindow *window) { shown = WindowDriver::find(window, u"ExcelTool"_s)->isVisible(); });
    QVERIFY(ShowReport({ .layout = layout }));
    QCOMPARE(shown, offered);
}

void tst_ShowReport::failuresAreToldAndOpenNoPreview_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("told");
    // told is a piece of text the single error message must contain, compared without regard to
    // case.
    QTest::newRow("no such layout") << u"no_such_layout"_s << QString() << u"no_such_layout"_s;
    QTest::newRow("statement fails") << u"currencies"_s << u"select nothing from nowhere"_s
                                     << u"currencies"_s;
    // The rows lack the bizh column that the layout's field needs, and the message names it.
    QTest::newRow("column missing from the rows")
        << u"currencies"_s << u"select bzbh from sys_bzsz"_s << u"bizh"_s;
}

void tst_ShowReport::failuresAreToldAndOpenNoPreview()
{
    QFETCH(QString, layout);
    QFETCH(QString, statement);
    QFETCH(QString, told);
    ScriptedPrompter prompter;
    bool opened = false;
    // Polls every 10 ms for a ReportWindow as the active modal widget; if one appears it is
    // recorded and closed, so the case fails instead of hanging.
    auto *watch = new QTimer;
    connect(watch, &QTimer::timeout, watch, [&opened] {
        if (auto *window = qobject_cast<ReportWindow *>(QApplication::activeModalWidget())) {
            opened = true;
            window->close();
        }
    });
    watch->start(10);
    QVERIFY(!ShowReport({ .layout = layout, .statement = statement }));
    // Lets a pending timer tick run before the timer is deleted.
    QCoreApplication::processEvents();
    delete watch;
    QVERIFY(!opened);
    QCOMPARE(prompter.messages().size(), 1);
    // A failure is told with one message of style 16 and no preview.
    QCOMPARE(prompter.messages().first().style, 16);
    QVERIFY2(prompter.lastMessage().contains(told, Qt::CaseInsensitive), qPrintable(prompter.lastMessage()));
}

// The print goes on; over the preview, one message names what did not print whole, in the
// words of the window the values are typed in.
void tst_ShowReport::valuesThatDoNotPrintWholeAreTold()
{
    const QString fourLines = u"1. AS PER SAMPLE\n2. NO SCRATCHES\n3. GLASS WHOLE\n4. CARTONS DRY"_s;
    // The ysbz field is one line high and gets four lines, while bzyq fits.
    ListReportDataSource rows({ u"ysbz"_s, u"bzyq"_s }, { { fourLines, u"EXPORT CARTONS"_s } });
    ScriptedPrompter prompter;
    ReportDocument printed;
    whenPreviewOpens([&printed](ReportWindow *window) { printed = window->document(); });
    QVERIFY(ShowReport({ .layout = u"clauses"_s, .rows = &rows }));
    QCOMPARE(printed.pages.size(), 1);
    QCOMPARE(itemTexts(printed, u"ysbz"_s), QStringList { fourLines });
    // unfitted lists the field's caption from the layout, not its column name.
    QCOMPARE(printed.unfitted, QStringList { u"验收标准"_s });
    QCOMPARE(prompter.messages().size(), 1);
    // This message has style 48, unlike the style 16 of failures.
    QCOMPARE(prompter.messages().first().style, 48);
    const QString told = prompter.lastMessage();
    // The message names the report caption, only the caption of the field that did not fit, and
    // the excel tool's label.
    QVERIFY2(told.contains(u"采购合同"_s) && told.contains(u"验收标准"_s) && !told.contains(u"包装要求"_s)
            && told.contains(u"转换EXCEL文档"_s),
        qPrintable(told));

    // Everything prints whole: nothing to tell.
    ListReportDataSource shortRows({ u"ysbz"_s, u"bzyq"_s }, { { u"AS PER SAMPLE"_s, u"EXPORT CARTONS"_s } });
    // Messages of the first run are cleared so the count below concerns only the second.
    prompter.clear();
    whenPreviewOpens([&printed](ReportWindow *window) { printed = window->document(); });
    QVERIFY(ShowReport({ .layout = u"clauses"_s, .rows = &shortRows }));
    QVERIFY(printed.unfitted.isEmpty());
    QCOMPARE(prompter.messages().size(), 0);
}

void tst_ShowReport::aLongPrintShowsItsFirstPageMeanwhile_data()
{
    QTest::addColumn<int>("delay");
    QTest::addColumn<bool>("shownMeanwhile");
    QTest::addColumn<bool>("cancelled");
    // Delay 0 shows the progress box at once; 600000 ms keeps it hidden for the whole run, so no
    // preview appears meanwhile.
    QTest::newRow("long enough for the progress box") << 0 << true << false;
    QTest::newRow("done before the box would show") << 600000 << false << false;
    QTest::newRow("cancelled while the first page shows") << 0 << true << true;
}

void tst_ShowReport::aLongPrintShowsItsFirstPageMeanwhile()
{
    QFETCH(int, delay);
    QFETCH(bool, shownMeanwhile);
    QFETCH(bool, cancelled);
    const int delayBefore = ProgressBox::delay();
    ProgressBox::setDelay(delay);
    // The scope guard restores the global delay even when a failed check returns early.
    const auto restore = qScopeGuard([delayBefore] { ProgressBox::setDelay(delayBefore); });

    // Seen while the engine is well past the first page.
    bool seen = false;
    ReportDocument seenDocument;
    QString seenLabel;
    bool seenPrint = true;
    bool seenExcel = true;
    QString seenOnTop; // the window on top then, by name: the print's own box is gone afterwards
    // 3,000 rows with the check at row 1,500, when many pages are already laid out.
    WatchedRows rows(3000, 1500, [&] {
        ReportWindow *preview = previewOnScreen();
        // seen is true only for a visible preview that is not yet complete.
        seen = preview && !preview->isComplete();
        if (!preview)
            return;
        seenDocument = preview->document();
        seenLabel = preview->findChild<QLabel *>(u"PageLabel"_s)->text();
        seenPrint = preview->findChild<QWidget *>(u"PrintTool"_s)->isEnabled();
        seenExcel = preview->findChild<QWidget *>(u"ExcelTool"_s)->isEnabled();
        // The box stays the window the operator reaches, its 取消 too.
        QWidget *onTop = QApplication::activeModalWidget();
        seenOnTop = onTop ? onTop->objectName() : QString();
        // Cancel is pressed through the box's own button, as an operator would.
        if (cancelled && onTop)
            QTest::mouseClick(onTop->findChild<QPushButton *>(u"cancelButton"_s), Qt::LeftButton);
    });
    ReportDocument printed;
    QString printedLabel;
    // A cancelled print opens no final preview, so no callback is registered for it.
    if (!cancelled) {
        whenPreviewOpens([&](ReportWindow *window) {
            printed = window->document();
            printedLabel = window->findChild<QLabel *>(u"PageLabel"_s)->text();
        });
    }
    // The layout's footer uses the {page} and {pages} placeholders, so the count shows whether all
    // pages were known.
    const bool shown = ShowReport({ .layout = u"currencies_counted"_s, .rows = &rows });

    QCOMPARE(seen, shownMeanwhile);
    if (shownMeanwhile)
        QCOMPARE(seenOnTop, u"progressBox"_s);
    QCOMPARE(shown, !cancelled);
    if (cancelled) {
        // Nothing opens, and the preview shown meanwhile is gone.
        QVERIFY(printed.pages.isEmpty());
        QCOMPARE(previewOnScreen(), nullptr);
        return;
    }
    QVERIFY(printed.pages.size() > 20);
    // In the final document the total page count is filled in, both in the window's label and in
    // every page footer.
    QCOMPARE(printedLabel, u"第 1 页，共 %1 页"_s.arg(printed.pages.size()));
    QCOMPARE(itemTexts(printed, u"PageCount"_s).first(), u"第 1 页，共 %1 页"_s.arg(printed.pages.size()));
    if (!shownMeanwhile)
        return;
    // The first page as it prints but for the count, which is not known yet; nothing to print
    // or export until the rest is there.
    QCOMPARE(seenDocument.pages.size(), 1);
    ReportDocument printedFirst = printed;
    printedFirst.pages.resize(1);
    QCOMPARE(itemTexts(seenDocument, u"bzbh"_s), itemTexts(printedFirst, u"bzbh"_s));
    // The total count is not known yet, so the footer shows a placeholder in its place.
    QCOMPARE(itemTexts(seenDocument, u"PageCount"_s), QStringList { u"第 1 页，共 … 页"_s });
    QCOMPARE(seenLabel, u"第 1 页，正在排版其余各页……"_s);
    // Printing and export stay disabled until all pages are laid out.
    QVERIFY(!seenPrint);
    QVERIFY(!seenExcel);
}

QTEST_MAIN(tst_ShowReport)
#include "tst_showreport.moc"
