// Times a long report end to end: laying it out, writing it as PDF and as an .xls workbook.
//
//   bench_report [--rows N] [--runs N] [--keep FOLDER] [--write-fixture FOLDER] [--default-heap]
//
// Prints the median of each step over the runs with its first and last run, and the process's
// peak memory. --keep leaves the last run's PDF and .xls in FOLDER; --write-fixture writes the
// layout and its rows as a case folder and exits.

#include "bench/reportbenchfixture.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportheap.h"
#include "platform/report/reportlayoutloader.h"
#include "platform/report/reportpdfwriter.h"
#include "platform/report/reportxlsexporter.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

// The median, spread and the first and last runs apart: a step that slows down within one
// process (something kept from one run to the next) shows as a last run well above the first.
void print(const char *what, const QList<double> &milliseconds)
{
    std::printf("%-22s median %9.1f ms   (min %.1f, max %.1f; first %.1f, last %.1f)\n", what,
        median(milliseconds), *std::min_element(milliseconds.cbegin(), milliseconds.cend()),
        *std::max_element(milliseconds.cbegin(), milliseconds.cend()), milliseconds.first(),
        milliseconds.last());
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({ u"rows"_s, u"rows of the report (default 10000)"_s, u"N"_s, u"10000"_s });
    parser.addOption({ u"runs"_s, u"runs to take the median of (default 5)"_s, u"N"_s, u"5"_s });
    parser.addOption({ u"keep"_s, u"leave the last run's PDF and .xls in FOLDER"_s, u"FOLDER"_s });
    parser.addOption(
        { u"write-fixture"_s, u"write the layout and its rows to FOLDER and exit"_s, u"FOLDER"_s });
    parser.addOption({ u"default-heap"_s,
        u"leave the C library's heap thresholds as they are, instead of fixing them as the program does"_s });
    parser.process(app);
    // As the program does at its start, so that the runs measure what an operator's session sees.
    if (!parser.isSet(u"default-heap"_s))
        ReportHeap::fixThresholds();
    const int rowCount = std::max(1, parser.value(u"rows"_s).toInt());
    const int runs = std::max(1, parser.value(u"runs"_s).toInt());

    if (parser.isSet(u"write-fixture"_s)) {
        QString error;
        if (!ReportBenchFixture::write(parser.value(u"write-fixture"_s), rowCount, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }

    ReportLayoutLoader loader;
    const std::optional<ReportLayout> layout
        = loader.parse(ReportBenchFixture::layoutText(), u"bench.layout"_s);
    if (!layout) {
        std::fprintf(stderr, "%s\n", qPrintable(loader.error().toString()));
        return 1;
    }
    QTemporaryDir temporary;
    const QString folder = parser.isSet(u"keep"_s) ? parser.value(u"keep"_s) : temporary.path();
    const QString pdfPath = folder + u"/bench.pdf"_s;
    const QString xlsPath = folder + u"/bench.xls"_s;

    QList<double> firstPage, allPages, pdf, xls;
    qsizetype pages = 0;
    for (int run = 0; run < runs; ++run) {
        ListReportDataSource rows = ReportBenchFixture::rows(rowCount);
        ReportEngine engine;
        QElapsedTimer timer;
        double firstPageAt = -1;
        engine.setPageFinishedCallback([&](int page) {
            if (page == 1)
                firstPageAt = timer.nsecsElapsed() / 1e6;
        });
        timer.start();
        const ReportDocument document = engine.run(*layout, &rows);
        allPages.append(timer.nsecsElapsed() / 1e6);
        if (engine.hasError()) {
            std::fprintf(stderr, "%s\n", qPrintable(engine.errorString()));
            return 1;
        }
        firstPage.append(firstPageAt);
        pages = document.pages.size();

        QString error;
        timer.start();
        if (!ReportPdfWriter::write(document, pdfPath, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        pdf.append(timer.nsecsElapsed() / 1e6);

        timer.start();
        if (ReportXlsExporter::write(document, xlsPath, &error) != ReportXlsResult::Written) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        xls.append(timer.nsecsElapsed() / 1e6);
    }

    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("report of %d rows, two group levels: %lld pages; %d runs; %d cores\n", rowCount,
        static_cast<long long>(pages), runs, QThread::idealThreadCount());
    print("first page ready", firstPage);
    print("all pages laid out", allPages);
    print("PDF written", pdf);
    print(".xls written", xls);
    std::printf("%-22s %9.1f MB\n", "peak memory (RSS)", usage.ru_maxrss / 1024.0);
    std::printf("%-22s %9.1f MB PDF, %.1f MB .xls\n", "file sizes", QFileInfo(pdfPath).size() / 1048576.0,
        QFileInfo(xlsPath).size() / 1048576.0);
    return 0;
}
