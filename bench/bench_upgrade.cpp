// The upgrade of a large embedded database written by the previous release: the company's years of
// registers, verification forms, sheets and contracts, with dates in the earlier text form
// ("2025-03-02T00:00:00.000"), register lines hung on the invoice number and the module versions
// of that release. Timed twice on copies of one file: with the dates rewritten one distinct value at
// a time (as the upgrade first did) and as the program upgrades now (one statement per column), each
// the whole install with the notes of what it could not place.
//
// Then a start that finds many lines whose document is gone (contract lines under numbers no contract
// holds, ten a number): their notes written as the start first wrote them (one look-up of the notes
// a document, without an index) and as it writes them now (one statement a table, indexed); and
// the start after it, which finds them noted already.
//
//   bench_upgrade [registers] [--stranded lines]     (defaults 12000: about 70 MB; 200000 lines)

#include "bench/benchdata.h"
#include "platform/db/database.h"
#include "platform/db/schemainstaller.h"
#include "platform/db/sql.h"
#include "platform/db/sqldate.h"
#include "schema/schemafiles.h"
#include "schema/upgradenotes.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// The modules' versions in the previous release.
const QList<QPair<QString, int>> &previousVersions()
{
    static const QList<QPair<QString, int>> versions { { u"masterdata"_s, 2 }, { u"contracts"_s, 3 },
        { u"docsheet"_s, 2 }, { u"shipping"_s, 2 }, { u"verification"_s, 3 }, { u"booking"_s, 1 } };
    return versions;
}

// The date rewrite as the upgrade first ran it: every distinct text of a column read, and each
// rewritten by an update of its own.
bool rewriteOneByOne(
    const Database &database, const QString &table, const QStringList &columns, QString *error)
{
    for (const QString &column : columns) {
        QSqlQuery query(database.sql());
        if (!Sql::exec(query,
                u"select distinct "_s + column + u" from "_s + table + u" where typeof("_s + column
                    + u") = 'text' and length("_s + column + u") > 10"_s,
                {}, error))
            return false;
        QStringList texts;
        while (query.next())
            texts.append(query.value(0).toString());
        query.finish();
        for (const QString &text : std::as_const(texts)) {
            const QString one = SqlDate::normalized(text);
            if (one != text
                && !Sql::execute(database,
                    u"update "_s + table + u" set "_s + column + u" = ? where "_s + column + u" = ?"_s,
                    { one, text }, error))
                return false;
        }
    }
    return true;
}

bool makePrevious(const QString &path, int registers)
{
    QString error;
    Database db = Database::openSqlite(path, &error);
    SchemaInstaller installer(db);
    if (!db.isValid() || !installer.install(corvaneSchemaFiles(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    BenchData::VerificationSize size;
    size.registers = registers;
    size.returns = registers * 5;
    size.ranges = registers / 2;
    if (!BenchData::generateVerification(db, size) || !BenchData::generateSheets(db, registers)
        || !BenchData::generateContracts(db, registers / 2))
        return false;
    // As the previous release wrote them: dates with a clock time and milliseconds, register lines
    // without the register's key, that release's versions.
    Transaction transaction(db);
    for (const QString &file : corvaneSchemaFiles()) {
        for (const auto &[table, columns] : SchemaInstaller::columnsOfType(file, u"DATETIME"_s)) {
            for (const QString &c : columns) {
                if (!Sql::execute(db,
                        u"update "_s + table + u" set "_s + c + u" = substr("_s + c
                            + u", 1, 10) || 'T' || "
                              "coalesce(nullif(substr("_s
                            + c + u", 12, 8), ''), '00:00:00') || '.000' where "_s + c + u" is not null"_s,
                        {}, &error)) {
                    std::fprintf(stderr, "%s\n", qPrintable(error));
                    return false;
                }
            }
        }
    }
    // The returned forms' registration date as a moment (a clock time a form), so that one column
    // holds as many distinct texts as rows, as a company's stamped dates do.
    bool ok = Sql::execute(db,
                  u"update cy_hxd_gsly set djrq = substr(djrq, 1, 10) || 'T' || printf('%02d:%02d:%02d', "
                  u"(row_id / 3600) % 24, "
                  "(row_id / 60) % 60, row_id % 60) || '.000'"_s,
                  {}, &error)
        && Sql::execute(db, u"update yy_ssdj_h set djid = null"_s, {}, &error)
        && Sql::execute(db, u"update yy_ssdj_b set djid = null"_s, {}, &error);
    for (const auto &[module, version] : previousVersions())
        ok = ok
            && Sql::execute(
                db, u"update corvane_schema set version = ? where module = ?"_s, { version, module }, &error);
    ok = ok && transaction.commit() && Sql::execute(db, u"vacuum"_s, {}, &error);
    if (!ok)
        std::fprintf(stderr, "%s\n", qPrintable(error));
    db.close();
    return ok;
}

double upgrade(const QString &path, bool oneByOne)
{
    QString error;
    Database db = Database::openSqlite(path, &error);
    SchemaInstaller installer(db);
    if (oneByOne) {
        for (const auto &[module, version] : previousVersions()) {
            const QString file = u":/schema/"_s + module + u".sql"_s;
            installer.addUpgrade(module, version + 1, [file](const Database &database, QString *message) {
                for (const auto &[table, columns] : SchemaInstaller::columnsOfType(file, u"DATETIME"_s)) {
                    if (!rewriteOneByOne(database, table, columns, message))
                        return false;
                }
                return true;
            });
        }
    } else {
        addCorvaneUpgrades(installer);
    }
    QElapsedTimer timer;
    QElapsedTimer step;
    QStringList steps;
    QString module;
    installer.setProgress([&](int, int, const QString &next) {
        if (!module.isEmpty())
            steps.append(u"%1 %2 s"_s.arg(module).arg(double(step.elapsed()) / 1000, 0, 'f', 2));
        module = next;
        step.restart();
    });
    timer.start();
    step.start();
    const bool ok
        = installer.install(corvaneSchemaFiles(), &error) && UpgradeNotes::record(db, installer, &error);
    const double seconds = double(timer.elapsed()) / 1000;
    const QString sample
        = Sql::scalar(db, u"select djrq from yy_ssdj_h order by row_id limit 1"_s).toString();
    const int keyed = Sql::scalar(db, u"select count(*) from yy_ssdj_b where djid is not null"_s).toInt();
    if (!ok) {
        std::fprintf(stderr, "upgrade: %s\n", qPrintable(error));
        return -1;
    }
    // The start after it: nothing to upgrade, the look for lines without their document again.
    SchemaInstaller again(db);
    addCorvaneUpgrades(again);
    timer.restart();
    if (!again.install(corvaneSchemaFiles(), &error) || !UpgradeNotes::record(db, again, &error)) {
        std::fprintf(stderr, "next start: %s\n", qPrintable(error));
        return -1;
    }
    const double next = double(timer.elapsed()) / 1000;
    db.close();
    std::printf("    by module (each to the start of the next): %s\n", qPrintable(steps.join(u", "_s)));
    std::printf(
        "  %-28s %7.2f s   (a register's date now %s; %d register lines keyed); the next start %.2f s\n",
        oneByOne ? "dates one value at a time" : "dates one statement a column", seconds, qPrintable(sample),
        keyed, next);
    return seconds;
}

// A database of this release whose contract lines number `lines`, ten a contract number, and name
// no contract.
bool makeStranded(const QString &path, int lines)
{
    QString error;
    Database db = Database::openSqlite(path, &error);
    SchemaInstaller installer(db);
    bool ok = db.isValid() && installer.install(corvaneSchemaFiles(), &error);
    ok = ok
        && Sql::execute(db,
            u"insert into yy_gw_wxht_b (htbh, sxh, cpmc, sl, je) select 'X' || printf('%08d', (i - 1) / 10), "
            "(i - 1) % 10 + 1, 'CERAMIC BOWL WITH A LONG DESCRIPTION OF ITS GLAZE', 500, 600 "
            "from (with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) select i from n)"_s,
            { lines }, &error);
    if (!ok)
        std::fprintf(stderr, "%s\n", qPrintable(error));
    db.close();
    return ok;
}

// The notes of the stranded contract lines as the start first wrote them: the documents read, and
// for each one a count of the notes like it (no index) and an insert.
bool noteOneByOne(const Database &db, QString *error)
{
    if (!Sql::execute(db, u"drop index corvane_upgrade_notes_document"_s, {}, error))
        return false;
    Transaction transaction(db);
    QSqlQuery query(db.sql());
    if (!Sql::exec(query,
            u"select coalesce(htbh, ''), count(*) from yy_gw_wxht_b l where l.htbh is null or not exists "
            "(select 1 from yy_gw_wxht_h h where h.htbh = l.htbh) group by coalesce(htbh, '') order by 1"_s,
            {}, error))
        return false;
    QList<QPair<QString, int>> stranded;
    while (query.next())
        stranded.append({ query.value(0).toString(), query.value(1).toInt() });
    query.finish();
    const QString window = u"外销合同录入窗口"_s;
    for (const auto &[document, count] : std::as_const(stranded)) {
        const QString detail
            = u"有 %1 行明细找不到它们所属的单据（没有这个编号的表头），在窗口和统计中都看不到；"
              "明细仍保存在数据库表 yy_gw_wxht_b 中，没有删除。"_s.arg(count);
        bool read = false;
        const int known = Sql::scalar(db,
            u"select count(*) from corvane_upgrade_notes where form_caption = ? and document = ? and detail = ?"_s,
            { window, document, detail }, error, &read)
                              .toInt();
        if (!read)
            return false;
        if (known == 0
            && !Sql::execute(db,
                u"insert into corvane_upgrade_notes (noted, form_caption, document, detail, shown) "
                "values (?, ?, ?, ?, 0)"_s,
                { QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s), window, document, detail },
                error))
            return false;
    }
    return transaction.commit();
}

bool strandedStart(const QString &path, bool oneByOne)
{
    QString error;
    Database db = Database::openSqlite(path, &error);
    SchemaInstaller installer(db);
    QElapsedTimer timer;
    timer.start();
    const bool ok = oneByOne ? noteOneByOne(db, &error) : UpgradeNotes::record(db, installer, &error);
    const double seconds = double(timer.elapsed()) / 1000;
    if (!ok) {
        std::fprintf(stderr, "notes: %s\n", qPrintable(error));
        return false;
    }
    const int notes = Sql::scalar(db, u"select count(*) from corvane_upgrade_notes"_s).toInt();
    double next = -1;
    if (!oneByOne) {
        timer.restart();
        if (!UpgradeNotes::record(db, installer, &error)) {
            std::fprintf(stderr, "next start: %s\n", qPrintable(error));
            return false;
        }
        next = double(timer.elapsed()) / 1000;
    }
    db.close();
    if (oneByOne)
        std::printf("  %-34s %8.2f s   (%d notes)\n", "a look-up of the notes a document", seconds, notes);
    else
        std::printf("  %-34s %8.2f s   (%d notes); the next start %.2f s\n", "one statement a table", seconds,
            notes, next);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as it comes, also into a pipe
    QStringList arguments = app.arguments().mid(1);
    int strandedLines = 200000;
    if (const qsizetype at = arguments.indexOf(u"--stranded"_s); at >= 0 && at + 1 < arguments.size()) {
        strandedLines = arguments.at(at + 1).toInt();
        arguments.remove(at, 2);
    }
    const int registers = arguments.isEmpty() ? 12000 : arguments.constFirst().toInt();
    QTemporaryDir dir;
    const QString previous = dir.filePath(u"previous.db"_s);
    std::printf("making a database of the previous release (%d registers) ...\n", registers);
    if (!makePrevious(previous, registers))
        return 1;
    std::printf("  %.1f MB\n", double(QFileInfo(previous).size()) / 1e6);
    for (const bool oneByOne : { true, false }) {
        const QString copy = dir.filePath(oneByOne ? u"before.db"_s : u"after.db"_s);
        if (!QFile::copy(previous, copy) || upgrade(copy, oneByOne) < 0)
            return 1;
    }

    const QString stranded = dir.filePath(u"stranded.db"_s);
    std::printf("a start that finds %d contract lines whose contract is gone (%d numbers) ...\n",
        strandedLines, (strandedLines + 9) / 10);
    if (!makeStranded(stranded, strandedLines))
        return 1;
    // As the start writes them now first: the first way takes minutes past a few hundred thousand.
    for (const bool oneByOne : { false, true }) {
        const QString copy = dir.filePath(oneByOne ? u"stranded-before.db"_s : u"stranded-after.db"_s);
        if (!QFile::copy(stranded, copy) || !strandedStart(copy, oneByOne))
            return 1;
    }
    return 0;
}
