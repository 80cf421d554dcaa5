// The list windows on a large database: how long each takes from the start of its load (and from
// the click that makes it) to the first rows in its list, and to its footers, until its list is
// counted, to reach its first, middle and last page, and the peak memory of a process that opens
// it; beside it the statement it reads its list with, run by the database's own client (sqlite3,
// psql): its first 60 rows in the window's order and its count, and the other statements its load
// runs (the filter and choice lists). Each window opens in a process of its own (this program run again with
// --one), so that the peaks do not mix. SQLite always, PostgreSQL when CORVANE_TEST_PG is set.
//
//   bench_listwindows [--scale 100k|1M] [--data DIR] [--runs N] [--windows a,b,...] [--settle MS]
//                     [--print-days N] [--no-postgres]
//
// A query window then runs 查询 for --print-days days from 2025-03-01 (31 by default; 0: none) and
// its 查询统计表 (查询列印) as the operator clicks it, grouped each way: from the click to its
// preview open, every page laid out, and the longest the window went without its events meanwhile
// (the longest gap: how long it stopped answering the operator).
//
// --scale 1M: 100,000 tax-refund registers of 10 lines (1,000,000 lines), 500,000 returned and 50,000
// issued verification forms, 100,000 document sheets of 10 lines, 100,000 contracts of 10 lines;
// 100k (the default): a tenth of each. The data are kept between runs, in DIR/listwindows-<scale>.db
// and the database bench_listwindows_<scale> of the test server, and made again only when missing,
// of another size or of another schema.

#include "bench/benchdata.h"
#include "bench/benchpreview.h"
#include "bench/benchsupport.h"
#include "contracts/yy_wxht.h"
#include "contracts/yy_wxht_cxtjb.h"
#include "docsheet/yy_dz_mxb.h"
#include "docsheet/yy_mxd_cxtj.h"
#include "forms/queryform.h"
#include "frame/workarea.h"
#include "platform/db/backgroundread.h"
#include "platform/db/localtimezone.h"
#include "platform/db/recordset.h"
#include "platform/db/schemainstaller.h"
#include "platform/db/sql.h"
#include "platform/grid/linegrid.h"
#include "platform/report/ui/reportsettings.h"
#include "platform/ui/prompt.h"
#include "schema/schemafiles.h"
#include "tests/support/testdatabase.h"
#include "verification/yy_hxd_lyhs_tjb.h"
#include "verification/yy_zsqk_tjb.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QCommandLineParser>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using BenchSupport::median;
using BenchSupport::ms;

struct Volume
{
    QString scale;
    BenchData::VerificationSize verification;
    int sheets = 0;
    int contracts = 0;
};

Volume volume(bool large)
{
    if (large)
        return { u"1M"_s, { 100000, 10, 500000, 50000 }, 100000, 100000 };
    return { u"100k"_s, { 10000, 10, 50000, 5000 }, 10000, 10000 };
}

// A window as the benchmark opens it: what its load reads into its list, and what else.
struct WindowInfo
{
    QString key; // --one and --windows
    QString name;
    QString caption;
    QStringList lists; // the statements of its lists, in the order load reads them
    QStringList others; // the further statements of its load: the filter and choice lists
};

QList<WindowInfo> windowInfos()
{
    const auto distinct = [](const QString &table, const QStringList &columns, const QString &also = {}) {
        QStringList statements;
        for (const QString &column : columns)
            statements << u"select distinct %1 from %2 where %1 is not null%3 order by %1"_s.arg(column, table, also);
        return statements;
    };
    return {
        { u"zsqk"_s, u"YY_ZsQk_TJB"_s, u"外销合同缴税情况统计"_s,
            { u"select * from yy_sstjb_rpt order by htbh, djrq"_s },
            distinct(u"yy_sstjb_rpt"_s, { u"gsmc"_s, u"csmc"_s, u"htbh"_s, u"bgdbh"_s, u"hxdh"_s }) },
        { u"hxd"_s, u"YY_HxD_LyHs_TJB"_s, u"核销领用及回收情况查询统计"_s,
            { u"select * from cy_hxd_gsly order by hxdh, djrq"_s,
                u"select * from cy_hxd_gshs order by hxdh_st, hxdh_en, djrq"_s },
            distinct(u"yy_sstjb_rpt"_s, { u"gsmc"_s, u"htbh"_s, u"bgdbh"_s, u"fpbh"_s, u"hxdh"_s }) },
        { u"dzmxb"_s, u"YY_DZ_MXB"_s, u"制单明细表"_s, { u"select * from yy_mxb_h order by fpbh, row_id"_s },
            distinct(u"yy_gw_wxht_b"_s, { u"htbh"_s }, u" and (wanch is null or wanch = '未完成')"_s)
                + distinct(u"yy_mxb_h"_s, { u"hgmc"_s, u"bxlb"_s, u"xfgb"_s }) },
        { u"mxd"_s, u"YY_mxd_CxTj"_s, u"明细单查询统计"_s, { u"select * from yy_mxb_h order by fpbh, djrq"_s },
            distinct(u"yy_mxb_h"_s, { u"gsmc"_s, u"khmc"_s, u"htbh"_s, u"fpbh"_s }) },
        { u"wxht"_s, u"YY_WXHT"_s, u"外销合同"_s, { u"select * from yy_gw_wxht_h"_s }, {} },
        { u"wxhtcx"_s, u"YY_WXHt_cxTjB"_s, u"销售合同查询统计"_s, { u"select * from yy_gw_wxht_h order by htbh, djrq"_s },
            distinct(u"yy_gw_wxht_h"_s, { u"gsmc"_s, u"khmc"_s }) },
    };
}

// ----- the data, kept between runs

QString pgName(const QString &scale)
{
    return u"bench_listwindows_"_s + scale.toLower();
}

QString sqlitePath(const QString &folder, const QString &scale)
{
    return folder + u"/listwindows-"_s + scale + u".db"_s;
}

// The schema files' fingerprint: data made under another schema are made again.
QString schemaPrint()
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString &file : corvaneSchemaFiles()) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            hash.addData(f.readAll());
    }
    return QString::fromLatin1(hash.result().toHex().left(16));
}

Database openData(bool postgres, const QString &folder, const QString &scale, QString *error)
{
    if (postgres)
        return Database::open(TestDatabase::postgresSettings(pgName(scale)), QString(), error);
    return Database::openSqlite(sqlitePath(folder, scale), error);
}

// Whether the database holds the complete data of that scale. Data made under an older schema are
// brought to the current one as the program upgrades a company's database (SchemaInstaller with
// the data upgrades), rather than made again.
bool dataComplete(const Database &db, const Volume &size)
{
    QString error;
    const QVariant print = Sql::scalar(
        db, u"select schema_print from bench_listwindows_data where scale = ?"_s, { size.scale }, &error);
    if (!error.isEmpty() || print.isNull())
        return false;
    if (print.toString() == schemaPrint())
        return true;
    std::printf("upgrading the kept data to the current schema ...\n");
    SchemaInstaller installer(db);
    addCorvaneUpgrades(installer);
    if (!installer.install(corvaneSchemaFiles(), &error)
        || !Sql::execute(db, u"analyze"_s, {}, &error)
        || !Sql::execute(db, u"update bench_listwindows_data set schema_print = ?"_s, { schemaPrint() }, &error)) {
        std::printf("the upgrade failed (%s): the data are made again\n", qPrintable(error));
        return false;
    }
    return true;
}

// Opens the data of that scale, made first when they are missing or not the ones wanted.
Database ensureData(bool postgres, const QString &folder, const Volume &size, QString *error)
{
    const char *name = postgres ? "PostgreSQL" : "SQLite";
    Database db = openData(postgres, folder, size.scale, error);
    if (db.isValid() && dataComplete(db, size)) {
        std::printf("%s: data of %s lines kept from an earlier run\n", name, qPrintable(size.scale));
        return db;
    }
    db.close();
    if (postgres) {
        Database admin = Database::open(TestDatabase::postgresSettings(u"postgres"_s), QString(), error);
        if (!admin.isValid())
            return {};
        Sql::execute(admin, u"drop database if exists "_s + pgName(size.scale) + u" with (force)"_s);
        const bool created = Sql::execute(admin, u"create database "_s + pgName(size.scale), {}, error);
        admin.close();
        if (!created)
            return {};
    } else {
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::remove(sqlitePath(folder, size.scale));
    }
    db = openData(postgres, folder, size.scale, error);
    if (!db.isValid())
        return {};
    if (!postgres)
        QFile::setPermissions(sqlitePath(folder, size.scale), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    std::printf("%s: making the data of %s lines ...\n", name, qPrintable(size.scale));
    QElapsedTimer timer;
    timer.start();
    SchemaInstaller installer(db);
    if (!installer.install(corvaneSchemaFiles(), error))
        return {};
    if (!BenchData::generateVerification(db, size.verification) || !BenchData::generateSheets(db, size.sheets)
        || !BenchData::generateContracts(db, size.contracts)
        || !Sql::execute(db, u"analyze"_s, {}, error)
        || !Sql::execute(db, u"create table bench_listwindows_data (scale varchar(10), schema_print varchar(40))"_s,
            {}, error)
        || !Sql::execute(db, u"insert into bench_listwindows_data (scale, schema_print) values (?, ?)"_s,
            { size.scale, schemaPrint() }, error)) {
        if (error->isEmpty())
            *error = u"the data could not be made"_s;
        return {};
    }
    std::printf("%s: made in %.0f s\n", name, double(timer.elapsed()) / 1000);
    return db;
}

// ----- one window, in a process of its own

double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

const QDate s_printFrom(2025, 3, 1);

// The window as opened: its list, the grid showing it, and the grids whose footers it fills.
struct Opened
{
    std::unique_ptr<QWidget> window;
    Recordset *list = nullptr;
    QAbstractItemView *grid = nullptr;
    QList<LineGrid *> footerGrids;
    LineGrid *countGrid = nullptr; // a footer that load writes the count into, or null
    int countColumn = -1;
};

Opened makeWindow(const QString &key)
{
    Opened o;
    const auto query = [&o](QueryForm *form) {
        o.window.reset(form);
        o.list = form->list();
        o.grid = form->grid();
        o.footerGrids << form->grid();
        if (form->linesGrid())
            o.footerGrids << form->linesGrid();
    };
    const auto record = [&o](HeaderLinesForm *form) {
        o.window.reset(form);
        o.list = form->recordset();
        o.grid = qobject_cast<QAbstractItemView *>(form->control(u"TDBGrid3"_s));
        o.footerGrids << form->lines();
    };
    if (key == u"zsqk")
        query(new YY_ZsQk_TJB);
    else if (key == u"hxd")
        query(new YY_HxD_LyHs_TJB);
    else if (key == u"mxd")
        query(new YY_mxd_CxTj);
    else if (key == u"wxhtcx") {
        auto *form = new YY_WXHt_cxTjB;
        query(form);
        o.countGrid = form->grid(); // 合同总数 N份
        o.countColumn = 1;
    } else if (key == u"dzmxb")
        record(new YY_DZ_MXB);
    else if (key == u"wxht")
        record(new YY_WXHT);
    return o;
}

QString footerTexts(const Opened &o)
{
    QStringList texts;
    for (LineGrid *grid : o.footerGrids) {
        const int columns = grid->model() ? grid->model()->columnCount() : 0;
        for (int c = 0; c < columns; ++c) {
            const QString text = grid->footerText(c);
            if (!text.isEmpty())
                texts << grid->objectName() + u"["_s + QString::number(c) + u"] "_s + text.simplified();
        }
    }
    return texts.isEmpty() ? u"(none)"_s : texts.join(u"; "_s);
}

// Opens the window and prints one line of figures for the parent: "figures<TAB>key=value...".
int runOne(
    const QString &key, bool postgres, const QString &folder, const QString &scale, int settle, int printDays)
{
    QString error;
    const Database db = openData(postgres, folder, scale, &error);
    if (!db.isValid()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    Database::setShared(db);
    WorkArea::setCurrent(WorkArea {});
    ReportSettings::setLayoutFolders({ QStringLiteral(CORVANE_SOURCE_DIR) + u"/layouts"_s });
    BenchSupport::QuietPrompter prompter;
    Prompt::setResponder(&prompter);
    const double base = peakMegabytes();

    // From the click: the window is made as the main window makes it, then shown.
    QElapsedTimer click;
    click.start();
    Opened o = makeWindow(key);
    if (!o.window || !o.list || !o.grid) {
        std::fprintf(stderr, "no window %s\n", qPrintable(key));
        return 1;
    }
    QElapsedTimer timer;
    double firstRecordset = -1;
    double firstModel = -1;
    const auto checkRecordset = [&] {
        if (firstRecordset < 0 && o.list->shownCount() > 0)
            firstRecordset = ms(timer);
    };
    double fromClick = -1;
    double counted = -1;
    const auto checkModel = [&] {
        if (firstModel < 0 && o.grid->model() && o.grid->model()->rowCount() > 0) {
            firstModel = ms(timer);
            fromClick = ms(click);
        }
        if (counted < 0 && o.list->isOpen() && o.list->isCounted())
            counted = ms(timer);
    };
    QObject::connect(o.list, &Recordset::reset, o.window.get(), checkRecordset);
    QObject::connect(o.list, &Recordset::rowInserted, o.window.get(), checkRecordset);
    QAbstractItemModel *model = o.grid->model();
    QObject::connect(model, &QAbstractItemModel::modelReset, o.window.get(), checkModel);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, o.window.get(), checkModel);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, o.window.get(), checkModel);

    timer.start();
    o.window->setVisible(true); // runs load()
    const double loaded = ms(timer);
    checkRecordset();
    checkModel();
    // A list read in pages may bring its rows or its count after load has returned.
    const auto countShown = [&] { return !o.countGrid || !o.countGrid->footerText(o.countColumn).isEmpty(); };
    while ((firstModel < 0 || !countShown()) && timer.elapsed() < 600000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
        checkRecordset();
        checkModel();
    }
    const double footers = std::max(loaded, ms(timer));
    const double footersAt = countShown() ? footers : -1;
    // Work the window leaves to the event loop (lists filled once the rows show, pages read ahead):
    // idle is the end of the last step of more than 50 ms, once settle ms have passed without one.
    // lists: every list read apart from the window has been delivered; stall: the longest step
    // (the longest the window did not answer) after load.
    double idle = footers;
    double lists = BackgroundRead::idle() ? footers : -1;
    double stall = 0;
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < settle || !BackgroundRead::idle()) {
        const double before = ms(timer);
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        const double after = ms(timer);
        checkModel();
        stall = std::max(stall, after - before);
        if (after - before > 50) {
            idle = after;
            quiet.restart();
        }
        if (!BackgroundRead::idle())
            lists = -1;
        else if (lists < 0)
            lists = after;
        QThread::msleep(1);
    }

    checkModel();
    const double peakOpened = peakMegabytes();

    // Pages as the operator reaches them once the list shows: Ctrl+End, the scroll bar dragged to
    // the middle, Ctrl+Home; each the move and the rows a grid shows around it (30), with the
    // events that follow (the grid painting them).
    const int rows = o.list->recordCount();
    const auto page = [&](int target) {
        QElapsedTimer t;
        t.start();
        o.list->moveTo(std::clamp(target, 0, std::max(rows - 1, 0)));
        const int from = std::clamp(target - 15, 0, std::max(rows - 30, 0));
        for (int r = from; r < std::min(rows, from + 30); ++r) {
            for (int c = 0; c < o.list->columnCount(); ++c)
                o.list->valueAt(r, c);
        }
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        return ms(t);
    };
    const double pageLast = page(rows - 1);
    const double pageMiddle = page(rows / 2);
    const double pageFirst = page(0);
    // Walking with Next, 500 records from 600 before the end (each a move and its record).
    QElapsedTimer walk;
    o.list->moveTo(std::max(0, rows - 600));
    walk.start();
    for (int i = 0; i < 500 && !o.list->isEof(); ++i) {
        o.list->moveNext();
        o.list->value(0);
    }
    const double walked = ms(walk);
    const double peakPages = peakMegabytes();

    // 查询 of the period, then 查询统计表 grouped each way, from the click to the preview open.
    QString prints;
    if (auto *form = qobject_cast<QueryForm *>(o.window.get()); form && printDays > 0) {
        const auto click = [&form](const QString &name) {
            if (auto *button = form->findChild<QPushButton *>(name); button && button->isEnabled())
                button->click();
        };
        form->setPeriod(s_printFrom, s_printFrom.addDays(printDays - 1));
        QElapsedTimer t;
        t.start();
        click(u"CmdFIND"_s);
        while (!o.list->isCounted() || !BackgroundRead::idle())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        prints = u"\tfound=%1\tlisted=%2"_s.arg(ms(t), 0, 'f', 1).arg(o.list->recordCount());
        for (const bool yes : { true, false }) {
            prompter.yes = yes;
            const BenchSupport::Preview shown
                = BenchSupport::clickToPreview(form->findChild<QPushButton *>(u"Cmdprint"_s));
            const QString way = yes ? u"Yes"_s : u"No"_s;
            prints += u"\tprint%1=%2\tpages%1=%3\tgap%1=%4"_s.arg(way)
                          .arg(shown.ms, 0, 'f', 1)
                          .arg(shown.pages)
                          .arg(shown.longestGapMs, 0, 'f', 1);
        }
        prints += u"\tpeakPrints=%1"_s.arg(peakMegabytes(), 0, 'f', 1);
    }

    std::printf(
        "figures\tfirst=%.1f\tfirstRecordset=%.1f\tloaded=%.1f\tfooters=%.1f\tidle=%.1f\tlists=%.1f\t"
        "stall=%.1f\trows=%d\tshown=%d\tpeak=%.1f\tbase=%.1f\tclick=%.1f\tcounted=%.1f\tpageFirst=%.1f\t"
        "pageMiddle=%.1f\tpageLast=%.1f\twalk=%.1f\tpeakPages=%.1f%s\tfooter=%s\tmessage=%s\n",
        firstModel, firstRecordset, loaded, footersAt, idle, lists, stall, rows, model->rowCount(),
        peakOpened, base, fromClick, counted, pageFirst, pageMiddle, pageLast, walked, peakPages,
        qPrintable(prints), qPrintable(footerTexts(o)), qPrintable(prompter.last.simplified()));
    std::fflush(stdout);
    Prompt::setResponder(nullptr);
    return 0;
}

// ----- the parent: every window in turn, the client beside it

struct Row
{
    QList<double> first, loaded, footers, idle, lists, stall, peak, base, clientFirst, clientCount, clientOthers;
    QList<double> click, counted, pageFirst, pageMiddle, pageLast, walk, peakPages;
    QList<double> found, printYes, printNo, gapYes, gapNo, peakPrints;
    int listed = -1;
    int pagesYes = 0;
    int pagesNo = 0;
    int rows = -1;
    int shown = -1;
    QString footer;
    QString message;
};

QHash<QString, QString> runChild(
    const QString &key, bool postgres, const QString &folder, const QString &scale, int settle, int printDays)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
        { u"--one"_s, key, u"--backend"_s, postgres ? u"postgres"_s : u"sqlite"_s, u"--data"_s, folder,
            u"--scale"_s, scale, u"--settle"_s, QString::number(settle), u"--print-days"_s,
            QString::number(printDays) });
    QHash<QString, QString> figures;
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::printf("%s", child.readAllStandardError().constData());
        return figures;
    }
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n');
    for (const QString &line : lines) {
        if (!line.startsWith(u"figures\t"_s))
            continue;
        for (const QString &field : line.split(u'\t').mid(1))
            figures.insert(field.section(u'=', 0, 0), field.section(u'=', 1));
    }
    return figures;
}

QString withoutOrder(const QString &statement)
{
    const qsizetype order = statement.lastIndexOf(u" order by "_s);
    return order < 0 ? statement : statement.left(order);
}

// The text padded with blanks to width columns of a terminal, Chinese characters taking two.
QByteArray padded(const QString &text, int width)
{
    int used = 0;
    for (const QChar c : text)
        used += c.unicode() >= 0x2e80 ? 2 : 1;
    return (text + QString(std::max(0, width - used), u' ')).toUtf8();
}

void runBackend(bool postgres, const QString &folder, const Volume &size, const QList<WindowInfo> &windows,
    int runs, int settle, int printDays)
{
    const char *name = postgres ? "PostgreSQL" : "SQLite";
    QString error;
    const Database db = ensureData(postgres, folder, size, &error);
    if (!db.isValid()) {
        std::printf("%s: %s\n", name, qPrintable(error));
        return;
    }
    const char *client = postgres ? "psql" : "sqlite3";
    std::printf("\n%s, %s lines: medians of %d runs, ms (peak and base memory in MB)\n", name,
        qPrintable(size.scale), runs);
    std::printf("%s %8s %10s %10s %10s %10s %8s %8s %7s %6s | %-7s %9s %9s %11s\n", padded(u"window"_s, 44).constData(),
        "rows", "first rows", "load done", "footers", "idle", "lists", "stall", "peak", "base", client, "first 60", "count(*)",
        "other reads");
    for (const WindowInfo &window : windows) {
        Row row;
        for (int run = 0; run < runs; ++run) {
            const QHash<QString, QString> figures
                = runChild(window.key, postgres, folder, size.scale, settle, printDays);
            if (figures.isEmpty()) {
                std::printf("%s: the window failed\n", qPrintable(window.name));
                break;
            }
            row.first << figures.value(u"first"_s).toDouble();
            row.loaded << figures.value(u"loaded"_s).toDouble();
            row.footers << figures.value(u"footers"_s).toDouble();
            row.idle << figures.value(u"idle"_s).toDouble();
            row.lists << figures.value(u"lists"_s).toDouble();
            row.stall << figures.value(u"stall"_s).toDouble();
            row.peak << figures.value(u"peak"_s).toDouble();
            row.base << figures.value(u"base"_s).toDouble();
            row.click << figures.value(u"click"_s).toDouble();
            row.counted << figures.value(u"counted"_s).toDouble();
            row.pageFirst << figures.value(u"pageFirst"_s).toDouble();
            row.pageMiddle << figures.value(u"pageMiddle"_s).toDouble();
            row.pageLast << figures.value(u"pageLast"_s).toDouble();
            row.walk << figures.value(u"walk"_s).toDouble();
            row.peakPages << figures.value(u"peakPages"_s).toDouble();
            if (figures.contains(u"found"_s)) {
                row.found << figures.value(u"found"_s).toDouble();
                row.printYes << figures.value(u"printYes"_s).toDouble();
                row.printNo << figures.value(u"printNo"_s).toDouble();
                row.gapYes << figures.value(u"gapYes"_s).toDouble();
                row.gapNo << figures.value(u"gapNo"_s).toDouble();
                row.peakPrints << figures.value(u"peakPrints"_s).toDouble();
                row.listed = figures.value(u"listed"_s).toInt();
                row.pagesYes = figures.value(u"pagesYes"_s).toInt();
                row.pagesNo = figures.value(u"pagesNo"_s).toInt();
            }
            row.rows = figures.value(u"rows"_s).toInt();
            row.shown = figures.value(u"shown"_s).toInt();
            row.footer = figures.value(u"footer"_s);
            row.message = figures.value(u"message"_s);
            double first = 0;
            double count = 0;
            double others = 0;
            for (const QString &statement : window.lists) {
                first += BenchSupport::inClient(db, statement + u" limit 60"_s, {});
                count += BenchSupport::inClient(
                    db, u"select count(*) from ("_s + withoutOrder(statement) + u") as c"_s, {});
            }
            for (const QString &statement : window.others)
                others += BenchSupport::inClient(db, statement, {});
            row.clientFirst << first;
            row.clientCount << count;
            row.clientOthers << others;
        }
        if (row.first.isEmpty())
            continue;
        std::printf("%s %8d %10.1f %10.1f %10.1f %10.1f %8.1f %8.1f %7.0f %6.0f | %7s %9.1f %9.1f %11.1f\n",
            padded(window.name + u" "_s + window.caption, 44).constData(), row.rows, median(row.first),
            median(row.loaded), median(row.footers), median(row.idle), median(row.lists), median(row.stall),
            median(row.peak), median(row.base), "", median(row.clientFirst), median(row.clientCount),
            median(row.clientOthers));
        std::printf(
            "    first rows from the click %.1f; counted %.1f; pages first %.1f, middle %.1f, last %.1f; "
            "500 x Next near the end %.1f; peak after the pages %.0f MB\n",
            median(row.click), median(row.counted), median(row.pageFirst), median(row.pageMiddle),
            median(row.pageLast), median(row.walk), median(row.peakPages));
        if (!row.found.isEmpty()) {
            std::printf(
                "    查询 of %d days %.1f (%d rows); 查询统计表 from the click to the preview: grouped (yes) "
                "%.1f, %d pages, longest gap %.1f; (no) %.1f, %d pages, longest gap %.1f; peak after the prints "
                "%.0f MB\n",
                printDays, median(row.found), row.listed, median(row.printYes), row.pagesYes, median(row.gapYes),
                median(row.printNo), row.pagesNo, median(row.gapNo), median(row.peakPrints));
        }
        std::printf("    rows in the grid %d; footers: %s%s%s\n", row.shown, qPrintable(row.footer),
            row.message.isEmpty() ? "" : "; message: ", qPrintable(row.message));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    LocalTimeZone::nameZoneFile(); // as the program does
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as it comes, also into a file
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption scale(u"scale"_s, u"100k or 1M lines (default 100k)."_s, u"S"_s, u"100k"_s);
    const QCommandLineOption data(u"data"_s, u"Folder of the kept SQLite data (default: the temporary folder's "
                                              "corvane-bench-listwindows)."_s,
        u"DIR"_s, QDir::tempPath() + u"/corvane-bench-listwindows"_s);
    const QCommandLineOption runs(u"runs"_s, u"Runs to take the median of (default 3)."_s, u"N"_s, u"3"_s);
    const QCommandLineOption only(u"windows"_s,
        u"The windows to open, comma-separated (zsqk, hxd, dzmxb, mxd, wxht, wxhtcx; default all)."_s,
        u"LIST"_s);
    const QCommandLineOption settle(u"settle"_s,
        u"Milliseconds without a step of more than 50 ms that end a window's run (default 300)."_s, u"MS"_s,
        u"300"_s);
    const QCommandLineOption printDays(u"print-days"_s,
        u"Days from 2025-03-01 that the query windows' 查询 asks for before 查询统计表 (default 31; 0: none)."_s,
        u"N"_s, u"31"_s);
    const QCommandLineOption noPostgres(
        u"no-postgres"_s, u"SQLite only, even when CORVANE_TEST_PG is set."_s);
    const QCommandLineOption one(
        u"one"_s, u"(internal) Opens one window and prints its figures."_s, u"KEY"_s);
    const QCommandLineOption backend(u"backend"_s, u"(internal) sqlite or postgres, with --one."_s, u"DB"_s);
    parser.addOptions({ scale, data, runs, only, settle, printDays, noPostgres, one, backend });
    parser.process(app);

    const bool large = parser.value(scale).compare(u"1M"_s, Qt::CaseInsensitive) == 0;
    if (!large && parser.value(scale).compare(u"100k"_s, Qt::CaseInsensitive) != 0) {
        std::fprintf(stderr, "--scale takes 100k or 1M\n");
        return 2;
    }
    const Volume size = volume(large);
    const QString folder = parser.value(data);
    const int settleMs = std::max(0, parser.value(settle).toInt());
    const int days = std::max(0, parser.value(printDays).toInt());
    if (parser.isSet(one))
        return runOne(
            parser.value(one), parser.value(backend) == u"postgres"_s, folder, size.scale, settleMs, days);

    QList<WindowInfo> windows = windowInfos();
    if (parser.isSet(only)) {
        const QStringList keys = parser.value(only).split(u',', Qt::SkipEmptyParts);
        windows.removeIf([&](const WindowInfo &w) { return !keys.contains(w.key); });
    }
    const int runCount = std::max(1, parser.value(runs).toInt());
    std::printf(
        "%s lines: %d tax-refund registers of %d lines, %d returned and %d issued verification forms, "
        "%d sheets and %d contracts of 10 lines\n",
        qPrintable(size.scale), size.verification.registers, size.verification.linesEach,
        size.verification.returns, size.verification.ranges, size.sheets, size.contracts);
    runBackend(false, folder, size, windows, runCount, settleMs, days);
    if (!parser.isSet(noPostgres) && TestDatabase::postgresAvailable())
        runBackend(true, folder, size, windows, runCount, settleMs, days);
    return 0;
}
