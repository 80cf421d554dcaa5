#include "platform/db/backgroundread.h"
#include "platform/db/database.h"
#include "platform/db/schemainstaller.h"
#include "platform/db/sql.h"
#include "platform/db/uniquekey.h"
#include "schema/schemafiles.h"
#include "tests/support/testdatabase.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

class tst_Database : public QObject
{
    Q_OBJECT

private:
    static QString writeFile(const QTemporaryDir &dir, const QString &name, const QString &text)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8());
        return path;
    }

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendRows(); }

    // The sheet's print view: one row per line; on the names both tables have the line wins (the
    // company: where the line has one, else the sheet's), the header's description and package
    // unit come as bg_cpmc and bzzl; bzje needs a rate.
    void sheetPrintView()
    {
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        TestDatabase test(backend);
        QVERIFY2(test.isValid(), qPrintable(test.error()));
        QVERIFY(test.exec(u"insert into yy_mxb_h (fpbh, htbh, gsmc, cpmc, dw, b_zdw, hl, khmc) "
                          "values ('FP2612000001', 'X261200001', 'Head Co', 'GLASSWARE', 'PCS', 'CARTONS', 7.5, 'Buyer')"_s));
        QVERIFY(test.exec(u"insert into yy_mxb_h (fpbh) values ('FP2612000002')"_s)); // no lines, no rows
        QVERIFY(test.exec(u"insert into yy_mxb_b (fpbh, xh, cpmc, dw, b_zdw, je) values "
                          "('FP2612000001', 1, 'MIRROR', 'SET', 'BOX', 100), ('FP2612000001', 2, 'FRAME', null, null, null)"_s));
        QVERIFY(test.exec(u"update yy_mxb_b set gsmc = 'Own Co' where xh = 2"_s));
        QVERIFY(!test.exec(u"insert into yy_mxb_h (fpbh) values ('FP2612000001')"_s)); // one sheet per number
        QSqlQuery query(test.database().sql());
        QVERIFY(Sql::exec(query, u"select xh, fpbh, htbh, gsmc, cpmc, dw, b_zdw, bg_cpmc, bzzl, bzje, khmc, "
                                 "coalesce(gs_yzbm, '-') from yy_mxb_rpt order by xh"_s));
        QStringList rows;
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < 12; ++i)
                values.append(query.value(i).isNull() ? u"~"_s : query.value(i).toString());
            rows.append(values.join(u'|'));
        }
        QCOMPARE(rows, (QStringList{u"1|FP2612000001|~|Head Co|MIRROR|SET|BOX|GLASSWARE|CARTONS|750|Buyer|"_s,
                                    u"2|FP2612000001|~|Own Co|FRAME|~|~|GLASSWARE|CARTONS|~|Buyer|"_s}));
    }

    void schemaInstallsEveryTableOnceAndRecordsItsVersion()
    {
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        TestDatabase test(backend);
        QVERIFY2(test.isValid(), qPrintable(test.error()));
        const QStringList tables = test.database().sql().tables();
        for (const QString &t : {u"sys_jldw"_s, u"sys_bzsz"_s, u"sys_fkfs"_s, u"sys_zffs"_s, u"sys_gsmc"_s, u"sys_cwgs"_s,
                                 u"sys_tcgs"_s, u"sys_bmsz"_s, u"sys_gzry"_s, u"sys_qysz"_s, u"sys_ssdz"_s, u"qv_pass"_s,
                                 u"sys_gksz"_s})
            QVERIFY2(tables.contains(t, Qt::CaseInsensitive), qPrintable(t));
        SchemaInstaller installer(test.database());
        QCOMPARE(installer.installedVersion(u"settings"_s), 1);
        QVERIFY(test.exec(u"insert into sys_jldw (jlbh, jldw) values ('J0001', 'PCS')"_s));
        QString error;
        QVERIFY2(installer.install(corvaneSchemaFiles(), &error), qPrintable(error)); // a second run keeps the data
        QCOMPARE(Sql::scalar(test.database(), u"select count(*) from sys_jldw"_s).toInt(), 1);
        // Every table has a hidden key of its own, so keyless rows can be told apart.
        QVERIFY(test.exec(u"insert into qv_pass (name) values ('a')"_s));
        QVERIFY(test.exec(u"insert into qv_pass (name) values ('a')"_s));
        QCOMPARE(Sql::column(test.database(), u"select row_id from qv_pass"_s).size(), 2);
    }

    void schemaAddsMissingColumnsAndFailsAsAWhole()
    {
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        TestDatabase test(backend, false);
        QVERIFY2(test.isValid(), qPrintable(test.error()));
        QTemporaryDir dir;
        const QString v1 = writeFile(dir, u"a1.sql"_s,
                                     u"-- module: sample\n-- version: 1\ncreate table t_a (\n row_id ID,\n name TEXT\n);\n"
                                     "create view v_a as select name from t_a;\n"_s);
        SchemaInstaller installer(test.database());
        QString error;
        QVERIFY2(installer.install({v1}, &error), qPrintable(error));
        QVERIFY(test.exec(u"insert into t_a (name) values ('kept')"_s));

        const QString v2 = writeFile(dir, u"a2.sql"_s,
                                     u"-- module: sample\n-- version: 2\ncreate table t_a (\n row_id ID,\n name TEXT,\n"
                                     " amount MONEY,\n seen DATETIME,\n ok BOOL\n);\n"
                                     "create view v_a as select name, amount from t_a;\n"
                                     "create index t_a_name on t_a (name);\n"_s);
        QVERIFY2(installer.install({v2}, &error), qPrintable(error));
        QCOMPARE(installer.installedVersion(u"sample"_s), 2);
        QVERIFY(test.database().sql().record(u"t_a"_s).indexOf(u"amount"_s) >= 0);
        QVERIFY(test.database().sql().record(u"v_a"_s).indexOf(u"amount"_s) >= 0);
        QVERIFY(Sql::execute(test.database(), u"update t_a set amount = ?, seen = ?, ok = ?"_s,
                             {12.5, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)), true}));
        const QString year = test.database().dialect().yearOf(u"seen"_s);
        QCOMPARE(Sql::scalar(test.database(), u"select "_s + year + u" from t_a"_s).toInt(), 2026);

        // A later statement that fails takes the earlier ones of the same install with it.
        const QString bad = writeFile(dir, u"b.sql"_s,
                                      u"-- module: broken\n-- version: 1\ncreate table t_b (\n row_id ID,\n x TEXT\n);\n"
                                      "create view v_b as select nothing from nowhere;\n"_s);
        QVERIFY(!installer.install({bad}, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!test.database().sql().tables().contains(u"t_b"_s, Qt::CaseInsensitive));
        QCOMPARE(installer.installedVersion(u"broken"_s), 0);
        QCOMPARE(Sql::scalar(test.database(), u"select name from t_a"_s).toString(), u"kept"_s);
    }

    // Data upgrades run once, on a database an earlier version installed, inside the install's
    // transaction: a failing one leaves everything as it was.
    void upgradeStepsRunBelowTheirVersion()
    {
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        TestDatabase test(backend, false);
        QVERIFY2(test.isValid(), qPrintable(test.error()));
        QTemporaryDir dir;
        const auto version = [&](int v) {
            return writeFile(dir, u"s%1.sql"_s.arg(v),
                u"-- module: sample\n-- version: %1\ncreate table t_a (\n row_id ID,\n name TEXT\n);\n"_s.arg(v));
        };
        QStringList ran;
        const auto step = [&ran](const QString &name, bool ok) {
            return [&ran, name, ok](const Database &database, QString *error) {
                ran.append(name);
                if (!ok) {
                    *error = u"cannot convert"_s;
                    return false;
                }
                return Sql::execute(database, u"update t_a set name = ?"_s, { name }, error);
            };
        };
        QString error;
        {
            SchemaInstaller fresh(test.database());
            fresh.addUpgrade(u"sample"_s, 2, step(u"two"_s, true));
            fresh.addUpgrade(u"sample"_s, 9, step(u"nine"_s, true)); // no file declares 9 yet
            QVERIFY2(fresh.install({ version(1) }, &error), qPrintable(error));
            QVERIFY(test.exec(u"insert into t_a (name) values ('old')"_s));
            QVERIFY2(fresh.install({ version(2) }, &error), qPrintable(error)); // below 2: runs
            QVERIFY2(fresh.install({ version(2) }, &error), qPrintable(error)); // installed 2: not again
        }
        QCOMPARE(ran, QStringList { u"two"_s });
        QCOMPARE(Sql::scalar(test.database(), u"select name from t_a"_s).toString(), u"two"_s);

        SchemaInstaller failing(test.database());
        failing.addUpgrade(u"sample"_s, 3, step(u"three"_s, true));
        failing.addUpgrade(u"sample"_s, 3, step(u"refused"_s, false));
        failing.addUpgrade(u"other"_s, 3, step(u"other"_s, true));
        QVERIFY(!failing.install({ version(3) }, &error));
        QVERIFY2(error.contains(u"cannot convert"_s), qPrintable(error));
        QCOMPARE(ran, (QStringList { u"two"_s, u"three"_s, u"refused"_s }));
        QCOMPARE(failing.installedVersion(u"sample"_s), 2);
        QCOMPARE(Sql::scalar(test.database(), u"select name from t_a"_s).toString(), u"two"_s);

        // A new install of a module needs no upgrade.
        SchemaInstaller another(test.database());
        another.addUpgrade(u"sample2"_s, 5, step(u"new"_s, false));
        QVERIFY2(another.install({ writeFile(dir, u"n.sql"_s, u"-- module: sample2\n-- version: 5\ncreate table t_n (\n row_id ID\n);\n"_s) }, &error),
            qPrintable(error));
    }

    // A database of the versions before dates took one text form: the upgrade rewrites what the
    // earlier versions stored in the other form, in every module's date columns.
    void upgradeRewritesDatesOfEarlierVersions()
    {
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        if (backend != TestDatabase::Backend::Sqlite)
            QSKIP("issue 40: the server's date columns hold typed values, never texts of another form");
        TestDatabase test(backend);
        QVERIFY2(test.isValid(), qPrintable(test.error()));
        // A database of the versions before the one date form.
        QVERIFY(test.exec(u"update corvane_schema set version = 1 where module <> 'settings'"_s));
        QVERIFY(test.exec(u"insert into yy_xyz_nh (xyzh, djrq, kzrq) values ('XY1', '2026-12-14T00:00:00.000', '2026-01-02')"_s));
        QVERIFY(test.exec(u"insert into cy_pcd_rpt (pcdh, djrq, zhsj) values ('PC1', '2026-12-14T00:00:00.000', '2026-12-14T08:30:00.000')"_s));
        QVERIFY(test.exec(u"insert into yy_mxb_h (fpbh, djrq) values ('FP1', '2026-12-13 00:00:00')"_s));
        SchemaInstaller installer(test.database());
        addCorvaneUpgrades(installer);
        QString error;
        QVERIFY2(installer.install(corvaneSchemaFiles(), &error), qPrintable(error));
        const auto text = [&](const QString &statement) { return Sql::scalar(test.database(), statement).toString(); };
        QCOMPARE(text(u"select djrq || '|' || kzrq from yy_xyz_nh"_s), u"2026-12-14|2026-01-02"_s);
        QCOMPARE(text(u"select djrq || '|' || zhsj from cy_pcd_rpt"_s), u"2026-12-14|2026-12-14 08:30:00"_s);
        QCOMPARE(text(u"select djrq from yy_mxb_h"_s), u"2026-12-13"_s);
        for (const auto &[module, version] : SchemaInstaller::fileVersions(corvaneSchemaFiles()).asKeyValueRange())
            QCOMPARE(installer.installedVersion(module), version);
    }

    // An upgrade step runs once, on a database of an older version, where it stands in the file
    // (after the column it fills is added, before the key it prepares); never on a new database.
    void schemaUpgradeStepsRunOnceOnOlderDatabases()
    {
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        TestDatabase test(backend, false);
        QVERIFY2(test.isValid(), qPrintable(test.error()));
        QTemporaryDir dir;
        const QString v1 = writeFile(dir, u"u1.sql"_s,
            u"-- module: sample\n-- version: 1\ncreate table t_u (\n row_id ID,\n name TEXT\n);\n"_s);
        const QString v2 = writeFile(dir, u"u2.sql"_s,
            u"-- module: sample\n-- version: 2\ncreate table t_u (\n row_id ID,\n name TEXT,\n code TEXT\n);\n"
            "-- upgrade: 2\n"
            "update t_u set code = 'C' || name where code is null;\n"
            "update t_u set name = '' where name = 'twin' and row_id > (select min(row_id) from t_u where name = 'twin');\n"
            "-- end upgrade\n"
            "create unique index t_u_name on t_u (name) where name <> '';\n"_s);
        SchemaInstaller installer(test.database());
        QString error;
        QVERIFY2(installer.install({ v1 }, &error), qPrintable(error));
        QVERIFY(test.exec(u"insert into t_u (name) values ('a'), ('twin'), ('twin')"_s));
        QVERIFY2(installer.install({ v2 }, &error), qPrintable(error));
        QCOMPARE(Sql::column(test.database(), u"select coalesce(code, '-') || '/' || name from t_u order by row_id"_s),
            (QStringList { u"Ca/a"_s, u"Ctwin/twin"_s, u"Ctwin/"_s }));
        // Installed at version 2: the step does not run again.
        QVERIFY(test.exec(u"insert into t_u (name) values ('b')"_s));
        QVERIFY2(installer.install({ v2 }, &error), qPrintable(error));
        QCOMPARE(Sql::scalar(test.database(), u"select count(*) from t_u where code is null"_s).toInt(), 1);

        // A new database takes the schema without the step.
        TestDatabase fresh(backend, false);
        QVERIFY2(fresh.isValid(), qPrintable(fresh.error()));
        SchemaInstaller newInstaller(fresh.database());
        QVERIFY2(newInstaller.install({ v2 }, &error), qPrintable(error));
        QCOMPARE(newInstaller.installedVersion(u"sample"_s), 2);
    }

    // A drop-down list read on a connection of its own: what the window's connection committed,
    // handed over on the thread that asked; a failed read as its message; nothing for a window
    // closed meanwhile.
    void backgroundReadsDeliverOnTheCallersThread()
    {
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        TestDatabase test(backend);
        QVERIFY2(test.isValid(), qPrintable(test.error()));
        // A port's full name as operators keep it, Chinese and Latin: it comes through the second
        // connection as it was stored.
        const QString longName = u"上海港外高桥港区四期集装箱码头 SHANGHAI WAIGAOQIAO PHASE IV CONTAINER TERMINAL, "
                                 "PUDONG NEW AREA, SHANGHAI 200137, P.R. CHINA"_s;
        QVERIFY(test.exec(u"insert into sys_gksz (gkmc) values ('Hamburg'), ('Antwerp'), ('Hamburg'), (null), (?)"_s,
            { longName }));
        const QString list = u"select distinct gkmc from sys_gksz where gkmc is not null order by gkmc"_s;

        QObject window;
        QStringList names;
        QString error = u"not delivered"_s;
        QThread *deliveredOn = nullptr;
        BackgroundRead::column(test.database(), list, {}, &window,
            [&](const QStringList &values, const QString &message) {
                names = values;
                error = message;
                deliveredOn = QThread::currentThread();
            });
        QVERIFY(!BackgroundRead::idle());
        BackgroundRead::waitForAll();
        QVERIFY(BackgroundRead::idle());
        QCOMPARE(names, (QStringList { u"Antwerp"_s, u"Hamburg"_s, longName }));
        QCOMPARE(error, QString());
        QCOMPARE(deliveredOn, QThread::currentThread());

        BackgroundRead::column(test.database(), u"select gkmc from no_such_table"_s, {}, &window,
            [&](const QStringList &values, const QString &message) {
                names = values;
                error = message;
            });
        BackgroundRead::waitForAll();
        QVERIFY(names.isEmpty());
        QVERIFY(!error.isEmpty());

        // A window's lists one after the other on one connection, each handed over as it comes.
        QStringList order;
        BackgroundRead::columns(test.database(),
            { BackgroundRead::Read { list, {}, &window,
                  [&](const QStringList &values, const QString &) { order << u"ports:"_s + values.value(0) + u","_s + values.value(1); } },
                BackgroundRead::Read { u"select count(*) from sys_gksz where gkmc = ?"_s, { u"Hamburg"_s }, &window,
                    [&](const QStringList &values, const QString &) { order << u"count:"_s + values.join(u','); } } });
        BackgroundRead::waitForAll();
        QCOMPARE(order, (QStringList { u"ports:Antwerp,Hamburg"_s, u"count:2"_s }));

        bool delivered = false;
        auto closed = std::make_unique<QObject>();
        BackgroundRead::column(test.database(), list, {}, closed.get(),
            [&](const QStringList &, const QString &) { delivered = true; });
        closed.reset();
        BackgroundRead::waitForAll();
        QVERIFY(!delivered);
    }

    void containsPatternMatchesLiterally()
    {
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        TestDatabase test(backend);
        QVERIFY2(test.isValid(), qPrintable(test.error()));
        for (const QString &name : {u"100% Cotton"_s, u"1000 Cotton"_s, u"A_B"_s, u"AxB"_s, u"back\\slash"_s})
            QVERIFY(test.exec(u"insert into sys_jldw (jldw) values (?)"_s, {name}));
        const QString where = test.database().dialect().containsCondition(u"jldw"_s);
        auto matches = [&](const QString &text) {
            return Sql::column(test.database(), u"select jldw from sys_jldw where "_s + where + u" order by jldw"_s,
                               {SqlDialect::containsPattern(text)});
        };
        QCOMPARE(matches(u"0%"_s), QStringList{u"100% Cotton"_s});
        QCOMPARE(matches(u"a_b"_s), QStringList{u"A_B"_s});
        QCOMPARE(matches(u"k\\s"_s), QStringList{u"back\\slash"_s});
        QCOMPARE(matches(u"COTTON"_s).size(), 2);
        QCOMPARE(matches(u"' or '1'='1"_s), QStringList());
        // A NUL pasted into a filter stays in the pattern, and the statement refuses it, on both databases.
        QString error;
        QVERIFY(Sql::column(test.database(), u"select jldw from sys_jldw where "_s + where,
            { SqlDialect::containsPattern(u"cot"_s + QChar(0) + u"ton"_s) }, &error).isEmpty());
        QCOMPARE(error, Sql::nulRefusal());
    }

    // A bound text with a NUL is refused on the server before it reaches its driver (which cut the
    // statement at it; the server's texts cannot hold one). The embedded database binds it as it
    // is, so that a text an earlier version stored with one is found, corrected and deleted.
    void aNulInABoundText()
    {
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        TestDatabase test(backend);
        QVERIFY2(test.isValid(), qPrintable(test.error()));
        const QString withNul = u"a"_s + QChar(0) + u"b"_s;
        QString error;
        if (backend == TestDatabase::Backend::Postgres) {
            QVERIFY(!Sql::execute(
                test.database(), u"insert into sys_jldw (jldw) values (?)"_s, { withNul }, &error));
            QCOMPARE(error, Sql::nulRefusal());
            error.clear();
            QVERIFY(Sql::column(
                test.database(), u"select jldw from sys_jldw where jldw = ?"_s, { QString(QChar(0)) }, &error)
                        .isEmpty());
            QCOMPARE(error, Sql::nulRefusal());
            QCOMPARE(Sql::scalar(test.database(), u"select count(*) from sys_jldw"_s).toInt(), 0);
            return;
        }
        QVERIFY(test.exec(u"insert into sys_jldw (jldw) values (?), ('ab')"_s, { withNul }));
        QCOMPARE(Sql::column(test.database(), u"select jldw from sys_jldw where jldw = ?"_s, { withNul }),
            QStringList { withNul });
        int changed = 0;
        QVERIFY(Sql::execute(test.database(), u"update sys_jldw set jldw = ? where jldw = ?"_s,
            { u"a b"_s, withNul }, &error, &changed));
        QCOMPARE(changed, 1);
        QCOMPARE(Sql::column(test.database(), u"select jldw from sys_jldw order by jldw"_s),
            (QStringList { u"a b"_s, u"ab"_s }));
    }

    // Two workstations write at once: the second waits for the first to commit and then goes on
    // with what the first wrote, instead of being refused with "database is locked" (the embedded
    // database refused a transaction that had read before the other's commit).
    void aSecondWriterWaitsForTheFirst()
    {
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        TestDatabase test(backend);
        QVERIFY2(test.isValid(), qPrintable(test.error()));
        const Database db = test.database();
        auto first = std::make_unique<Transaction>(db);
        QVERIFY2(first->isActive(), qPrintable(first->error()));
        QVERIFY(Sql::execute(db, u"insert into sys_jldw (jldw) values (?)"_s, { u"FIRST"_s }));
        QString error;
        int counted = -1;
        bool committed = false;
        std::thread other([&] {
            Database second = db.openAnother(&error);
            if (!second.isValid())
                return;
            {
                Transaction transaction(second);
                if (transaction.isActive()) {
                    counted = Sql::scalar(second, u"select count(*) from sys_jldw"_s, {}, &error).toInt();
                    committed = Sql::execute(second, u"insert into sys_jldw (jldw) values (?)"_s, { u"SECOND"_s },
                                    &error)
                        && transaction.commit();
                    if (!committed && error.isEmpty())
                        error = transaction.error();
                } else {
                    error = transaction.error();
                }
            }
            second.close();
        });
        // The other workstation comes while this one holds the write.
        QThread::msleep(300);
        const bool firstCommitted = first->commit();
        other.join();
        QVERIFY2(firstCommitted, qPrintable(first->error()));
        QVERIFY2(committed, qPrintable(error));
        // The embedded database lets one writer in at a time: the second read after the first's commit.
        if (backend == TestDatabase::Backend::Sqlite)
            QCOMPARE(counted, 1);
        QCOMPARE(Sql::column(db, u"select jldw from sys_jldw order by jldw"_s), (QStringList { u"FIRST"_s, u"SECOND"_s }));
    }

    // Four workstations start at once on an embedded database that is still to be installed (or
    // upgraded): each installation waits for the one before it and then finds the work done,
    // instead of three of them failing with "database is locked".
    void workstationsStartingAtOnceInstallInTurn()
    {
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        if (backend != TestDatabase::Backend::Sqlite)
            return; // the embedded database's write lock; the server's start-up is another matter
        TestDatabase test(backend, false);
        QVERIFY2(test.isValid(), qPrintable(test.error()));
        const Database db = test.database();
        constexpr int Workstations = 4;
        std::array<QString, Workstations> errors;
        std::array<bool, Workstations> installed {};
        std::vector<std::thread> starts;
        for (int i = 0; i < Workstations; ++i) {
            starts.emplace_back([&, i] {
                Database own = db.openAnother(&errors.at(std::size_t(i)));
                if (!own.isValid())
                    return;
                installed.at(std::size_t(i))
                    = SchemaInstaller(own).install(corvaneSchemaFiles(), &errors.at(std::size_t(i)));
                own.close();
            });
        }
        for (std::thread &start : starts)
            start.join();
        for (int i = 0; i < Workstations; ++i)
            QVERIFY2(installed.at(std::size_t(i)), qPrintable(errors.at(std::size_t(i))));
        QCOMPARE(SchemaInstaller(db).installedVersion(u"settings"_s), 1);
    }

    // A workstation starting while another one upgrades the embedded database waits for the upgrade,
    // however much longer it takes than an ordinary write is waited for.
    void aStartWaitsForAnotherWorkstationsUpgrade()
    {
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        if (backend != TestDatabase::Backend::Sqlite)
            return; // the embedded database's write lock
        TestDatabase test(backend, false);
        QVERIFY2(test.isValid(), qPrintable(test.error()));
        const Database db = test.database();
        std::atomic<bool> locked = false;
        QString holderError;
        std::thread upgrading([&] {
            Database own = db.openAnother(&holderError);
            if (!own.isValid()) {
                locked = true;
                return;
            }
            {
                Transaction transaction(own);
                locked = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                transaction.commit();
            }
            own.close();
        });
        while (!locked)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        QVERIFY2(holderError.isEmpty(), qPrintable(holderError));
        // An ordinary write here would give up long before the other workstation is done.
        QVERIFY(Sql::execute(db, u"pragma busy_timeout = 200"_s, {}, nullptr));
        QString error;
        const bool installed = SchemaInstaller(db).install(corvaneSchemaFiles(), &error);
        upgrading.join();
        QVERIFY2(installed, qPrintable(error));
        QCOMPARE(SchemaInstaller(db).installedVersion(u"settings"_s), 1);
    }

    // What a window tells instead of the database's text: another session kept the data busy, or a
    // number too large for its column.
    void refusalsAreRecognised_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("kind");
        using K = Sql::Refusal::Kind;
        QTest::newRow("embedded, locked") << u"database is locked Unable to fetch row"_s << int(K::Busy);
        QTest::newRow("embedded, table locked") << u"database table is locked Unable to fetch row"_s << int(K::Busy);
        QTest::newRow("server, deadlock")
            << u"ERROR:  deadlock detected\nDETAIL:  Process 7 waits for ShareLock.\n(40P01) QPSQL: Unable to create query"_s
            << int(K::Busy);
        QTest::newRow("server, lock not available")
            << u"ERROR:  could not obtain lock on row in relation \"yy_gw_wxht_h\"(55P03)"_s << int(K::Busy);
        QTest::newRow("server, numeric overflow")
            << u"ERROR:  numeric field overflow\nDETAIL:  A field with precision 19, scale 4 must round to an absolute "
               "value less than 10^15.\n(22003) QPSQL: Unable to create query"_s
            << int(K::OutOfRange);
        QTest::newRow("server, integer out of range") << u"ERROR:  integer out of range(22003)"_s << int(K::OutOfRange);
        QTest::newRow("a lost connection is none") << u"server closed the connection unexpectedly"_s << int(K::None);
    }

    void refusalsAreRecognised()
    {
        QFETCH(QString, error);
        QTEST(int(Sql::refusalOf(error).kind), "kind");
    }

    // A money figure beyond its column: the server refuses it, with a text read as out of range.
    void aMoneyFigureBeyondItsColumnIsOutOfRange()
    {
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        TestDatabase test(backend);
        QVERIFY2(test.isValid(), qPrintable(test.error()));
        if (backend == TestDatabase::Backend::Sqlite)
            return; // the embedded database keeps any double: the boxes refuse such a figure first
        QString error;
        QVERIFY(!Sql::execute(test.database(), u"insert into cy_pcd_rpt (pcdh, pcfy) values (?, ?)"_s,
            { u"PC0001"_s, 1e23 }, &error));
        QCOMPARE(int(Sql::refusalOf(error).kind), int(Sql::Refusal::Kind::OutOfRange));
    }

    void startsWithPatternMatchesLiterally()
    {
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        TestDatabase test(backend);
        QVERIFY2(test.isValid(), qPrintable(test.error()));
        for (const QString &code : {u"X2401_0001"_s, u"X2401A0001"_s, u"X2401%"_s, u"X24010001"_s, u"AX2401"_s})
            QVERIFY(test.exec(u"insert into sys_jldw (jlbh) values (?)"_s, {code}));
        const QString where = test.database().dialect().startsWithCondition(u"jlbh"_s);
        auto matches = [&](const QString &text) {
            return Sql::column(test.database(), u"select jlbh from sys_jldw where "_s + where + u" order by jlbh"_s,
                               {SqlDialect::startsWithPattern(text)});
        };
        QCOMPARE(matches(u"X2401_"_s), QStringList{u"X2401_0001"_s});
        QCOMPARE(matches(u"X2401%"_s), QStringList{u"X2401%"_s});
        QCOMPARE(matches(u"X2401"_s).size(), 4);
        QCOMPARE(matches(u"2401"_s), QStringList());
    }
};

QTEST_GUILESS_MAIN(tst_Database)
#include "tst_database.moc"
