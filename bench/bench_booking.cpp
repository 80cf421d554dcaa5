// Times the generic booking order over one long note: the print view read for the note, the page
// model to the first page and to the last, the PDF and the .xls, each beside the same statement
// run bare through the driver and in the database's own command-line client (sqlite3 or psql,
// whose own timer is read) in the same run.
//
//   bench_booking [--lines N] [--notes N] [--runs N] [--postgres]
//
// The data are generated into a throwaway database: SQLite by default, the PostgreSQL test server
// (CORVANE_TEST_PG) with --postgres. Besides the long note, other notes of 20 lines each fill the
// tables, so that the view is read by its key.

#include "booking/bookingnoteprint.h"
#include "platform/db/database.h"
#include "platform/db/sql.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportheap.h"
#include "platform/report/reportlayoutloader.h"
#include "platform/report/reportpdfwriter.h"
#include "platform/report/reportxlsexporter.h"
#include "platform/report/sqlreportdatasource.h"
#include "tests/support/testdatabase.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include "bench/benchsupport.h"

using namespace Qt::StringLiterals;

namespace {

// The key of the long note. generate gives it to note 0, and main binds it, or writes it in, for
// the statement's placeholder.
const QString s_key = u"DC260300001"_s;

void print(const char *what, const QList<double> &milliseconds)
{
    // An empty list, for example when the client is missing in every run, prints "(not measured)"
    // instead of a median.
    if (milliseconds.isEmpty()) {
        std::printf("%-34s (not measured)\n", what);
        return;
    }
    std::printf("%-34s median %9.1f ms   (min %.1f, max %.1f)\n", what, BenchSupport::median(milliseconds),
        *std::min_element(milliseconds.cbegin(), milliseconds.cend()),
        *std::max_element(milliseconds.cbegin(), milliseconds.cend()));
}

bool generate(const Database &db, int lines, int notes)
{
    // Every insert runs in one transaction that is committed at the end; any failed exec returns
    // false before the commit.
    if (!db.sql().transaction())
        return false;
    // Both statements are prepared once and reused for every note; each exec takes the values
    // added since the last one, in column order.
    QSqlQuery header(db.sql());
    header.prepare(
        u"insert into cy_dcd_djb_h (dcdh, cw_dcdh, djrq, tygs, tygs_emc, tygs_edz, tygs_phone, tygs_fax, "
        "cygs, cygs_emc, cygs_dz, cygs_phone, cygs_fax, shr, shr_dz, shr_phone, shr_fax, tzr, ship_name, "
        "zhgk, xhgk, mdgk, sfzt, sfzb, hyf, mtf, zgxxdd, gxgs, escg, sscg) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    QSqlQuery line(db.sql());
    line.prepare(
        u"insert into cy_dcd_djb_b (dcdh, xh, fpbh, htbh, madol, gfh, xjh, cpmc, jianshu, b_zdw, zmz, hjtj) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    // The loop runs to notes inclusive, so there are notes + 1 headers. Note 0 is s_key with lines
    // lines; note 7, for example, becomes DC260400007 with 20 lines.
    for (int note = 0; note <= notes; ++note) {
        const QString key = note == 0 ? s_key : u"DC2604%1"_s.arg(note, 5, 10, QChar(u'0'));
        // Thirty values, in the order of the thirty columns above.
        const QVariantList values { key, key, QDate(2026, 3, 5).startOfDay(), u"东方进出口公司"_s,
            u"EAST IMPORT & EXPORT CO., LTD."_s, u"18 EAST ROAD, NINGBO, CHINA"_s, u"0574-8888 1234"_s,
            u"0574-8888 1235"_s, u"中远"_s, u"COSCO CONTAINER LINES"_s, u"158 HARBOUR ROAD, SHANGHAI"_s,
            u"021-6596 6666"_s, u"021-6596 6667"_s, u"O'NEIL TRADING LTD"_s,
            u"1 HIGH STREET, HAMBURG, GERMANY"_s, u"+49 40 123456"_s, u"+49 40 123457"_s,
            u"SAME AS CONSIGNEE"_s, u"MV SEA STAR V.026E"_s, u"NINGBO"_s, u"HAMBURG"_s, u"HAMBURG"_s, u"是"_s,
            u"否"_s, u"预付"_s, u"到付"_s, u"3月8日 宁波北仑仓库"_s, u"40'HQ"_s, u"2"_s, u"1"_s };
        for (const QVariant &value : values)
            header.addBindValue(value);
        if (!header.exec())
            return false;
        const int count = note == 0 ? lines : 20;
        // Stored in the reverse of their numbers: the print orders them.
        for (int n = count; n >= 1; --n) {
            // Worked example for n = 3: X26033, CCLU1000003/SEAL3 and 30-39. fpbh is F followed by
            // the note's number in six digits, so F000000 for the long note.
            const QVariantList lineValues { key, n, u"F%1"_s.arg(note, 6, 10, QChar(u'0')),
                u"X2603%1"_s.arg(n), u"N/M"_s, u"CCLU%1/SEAL%2"_s.arg(1000000 + n).arg(n),
                u"%1-%2"_s.arg(n * 10).arg(n * 10 + 9), u"PICTURE FRAMES 画框 %1"_s.arg(n % 40), 10 + n % 17,
                u"CTNS"_s, 120.5 + n % 13, 1.25 + (n % 7) * 0.5 };
            for (const QVariant &value : lineValues)
                line.addBindValue(value);
            if (!line.exec())
                return false;
        }
    }
    return db.sql().commit();
}

// Steps forward through every row and fetches every column, so the time covers fetching and
// converting as well as executing. It returns the row count.
int readAll(const Database &db, const QString &statement, const QVariantList &values)
{
    QSqlQuery query(db.sql());
    query.setForwardOnly(true);
    Sql::exec(query, statement, values);
    int rows = 0;
    const int columns = query.record().count();
    while (query.next()) {
        for (int c = 0; c < columns; ++c)
            query.value(c);
        ++rows;
    }
    return rows;
}

// The statement in the database's own client, timed by the client: its "Run Time: real" (sqlite3,
// seconds) or "Time:" (psql, milliseconds); negative when the client is missing or fails.
double clientTime(const Database &db, bool postgres, const QString &statement)
{
    QProcess process;
    if (postgres) {
        const QString psql = QStandardPaths::findExecutable(u"psql"_s);
        if (psql.isEmpty())
            return -1;
        const QString conninfo
            = qEnvironmentVariable("CORVANE_TEST_PG") + u" dbname="_s + db.sql().databaseName();
        // -X skips the user's startup file, -q keeps psql quiet, and -A -t print unaligned rows
        // only. The first -c turns timing on, so psql prints a Time line after the second -c's
        // statement.
        process.start(psql,
            { u"-X"_s, u"-q"_s, u"-A"_s, u"-t"_s, conninfo, u"-c"_s, u"\\timing on"_s, u"-c"_s, statement });
    } else {
        const QString sqlite = QStandardPaths::findExecutable(u"sqlite3"_s);
        if (sqlite.isEmpty())
            return -1;
        // sqlite3 reads its commands from stdin; .timer on makes it print a Run Time line after
        // the statement.
        process.start(sqlite, { db.sql().databaseName() });
        process.write((u".timer on\n"_s + statement + u";\n"_s).toUtf8());
        // Closing stdin ends sqlite3's input, so it exits and waitForFinished can return.
        process.closeWriteChannel();
    }
    // The client gets two minutes. A missing program, a timeout or a non-zero exit each give -1.
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return -1;
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    if (postgres) {
        const QRegularExpressionMatch m = QRegularExpression(u"Time: ([0-9.]+) ms"_s).match(output);
        return m.hasMatch() ? m.captured(1).toDouble() : -1;
    }
    const QRegularExpressionMatch m = QRegularExpression(u"Run Time: real ([0-9.]+)"_s).match(output);
    // sqlite3 reports seconds; for example, "Run Time: real 0.042" gives 42 ms.
    return m.hasMatch() ? m.captured(1).toDouble() * 1000 : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    // The heap as the program sets it (see bench_report).
    ReportHeap::fixThresholds();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({ u"lines"_s, u"lines of the printed note (default 2000)"_s, u"N"_s, u"2000"_s });
    parser.addOption({ u"notes"_s, u"other notes of 20 lines (default 5000)"_s, u"N"_s, u"5000"_s });
    parser.addOption({ u"runs"_s, u"runs to take the median of (default 5)"_s, u"N"_s, u"5"_s });
    parser.addOption({ u"postgres"_s, u"use the PostgreSQL test server (CORVANE_TEST_PG)"_s });
    parser.process(app);
    const int lines = std::max(1, parser.value(u"lines"_s).toInt());
    // notes may be 0, which leaves the long note alone in the tables.
    const int notes = std::max(0, parser.value(u"notes"_s).toInt());
    const int runs = std::max(1, parser.value(u"runs"_s).toInt());
    const bool postgres = parser.isSet(u"postgres"_s);

    TestDatabase test(postgres ? TestDatabase::Backend::Postgres : TestDatabase::Backend::Sqlite);
    // The test database is rejected when it is invalid or when it reports any error.
    if (!test.isValid() || !test.error().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(test.error()));
        return 1;
    }
    const Database db = test.database();
    if (!generate(db, lines, notes)) {
        std::fprintf(stderr, "could not generate the data\n");
        return 1;
    }
    ReportLayoutLoader loader({ QStringLiteral(CORVANE_SOURCE_DIR) + u"/layouts"_s });
    const std::optional<ReportLayout> layout = loader.load(u"CY_ty_DCD_Rpt"_s);
    if (!layout) {
        std::fprintf(stderr, "%s\n", qPrintable(loader.error().toString()));
        return 1;
    }

    const QString statement = Booking::bookingNoteStatement();
    // The same statement as the clients take it, with the key written in.
    const QString literal = QString(statement).replace(u"?"_s, u"'"_s + s_key + u"'"_s);
    QTemporaryDir folder;
    QList<double> bare, client, firstPage, allPages, pdf, xls;
    qsizetype pages = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        readAll(db, statement, { s_key });
        bare.append(timer.nsecsElapsed() / 1e6);
        // A client time is kept only when the client ran and its timer was read, so the client
        // list can be shorter than runs.
        if (const double ms = clientTime(db, postgres, literal); ms >= 0)
            client.append(ms);

        SqlReportDataSource rows(db.sql(), statement, { s_key });
        ReportEngine engine;
        double firstPageAt = -1;
        // The callback captures timer by reference, and the timer is restarted just below, so page
        // 1's time counts from the start of engine.run. It stays -1 if no page 1 is reported.
        engine.setPageFinishedCallback([&](int page) {
            if (page == 1)
                firstPageAt = timer.nsecsElapsed() / 1e6;
        });
        timer.start();
        const ReportDocument document = engine.run(*layout, &rows);
        allPages.append(timer.nsecsElapsed() / 1e6);
        firstPage.append(firstPageAt);
        if (engine.hasError()) {
            std::fprintf(stderr, "%s\n", qPrintable(engine.errorString()));
            return 1;
        }
        // The page count printed in the summary is the one from the last run.
        pages = document.pages.size();

        QString error;
        timer.start();
        if (!ReportPdfWriter::write(document, folder.filePath(u"booking.pdf"_s), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        pdf.append(timer.nsecsElapsed() / 1e6);
        timer.start();
        // Only the Written result counts as success; any other result stops the bench with the
        // error.
        if (ReportXlsExporter::write(document, folder.filePath(u"booking.xls"_s), &error)
            != ReportXlsResult::Written) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        xls.append(timer.nsecsElapsed() / 1e6);
    }
    std::printf("%s: a note of %d lines among %d notes of 20 lines; %lld pages; %d runs\n",
        postgres ? "PostgreSQL" : "SQLite", lines, notes, static_cast<long long>(pages), runs);
    print("note's rows, bare driver", bare);
    print(postgres ? "same SQL in psql (\\timing)" : "same SQL in sqlite3 (.timer)", client);
    print("CY_ty_DCD_Rpt: first page", firstPage);
    print("CY_ty_DCD_Rpt: all pages", allPages);
    print("PDF written", pdf);
    print(".xls written", xls);
    return 0;
}
