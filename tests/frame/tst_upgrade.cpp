#include "frame/appglobals.h"
#include "frame/startup.h"
#include "platform/db/schemainstaller.h"
#include "platform/db/sql.h"
#include "schema/schemafiles.h"
#include "schema/upgradenotes.h"
#include "tests/support/scriptedprompter.h"
#include "tests/support/testdatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// A company's database written by the previous release (tests/fixtures/previous-release), opened by
// this one, written again by a workstation still on the previous release, and opened again.
class tst_Upgrade : public QObject
{
    Q_OBJECT

private:
    static QString fixture(const QString &name)
    {
        return qEnvironmentVariable("CORVANE_FIXTURES") + u"/previous-release/"_s + name;
    }

    static QStringList previousSchema()
    {
        QStringList files;
        for (const QString &module : { u"settings"_s, u"masterdata"_s, u"contracts"_s, u"docsheet"_s,
                 u"shipping"_s, u"verification"_s, u"booking"_s })
            files.append(fixture(module + u".sql"_s));
        return files;
    }

    // Runs the statements of a fixture file, each ending with ";" at the end of a line.
    static bool runFile(const Database &database, const QString &name, QString *error)
    {
        QFile file(fixture(name));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            *error = file.fileName() + u": "_s + file.errorString();
            return false;
        }
        QString statement;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
            statement += line + u'\n';
            if (!line.trimmed().endsWith(u';'))
                continue;
            statement = statement.trimmed();
            statement.chop(1);
            if (!Sql::execute(database, statement, {}, error)) {
                *error = statement + u": "_s + *error;
                return false;
            }
            statement.clear();
        }
        return true;
    }

    // What the previous release's start does: its own schema files installed (views recreated, its
    // module versions written back).
    static bool startPrevious(const Database &database, QString *error)
    {
        SchemaInstaller installer(database);
        return installer.install(previousSchema(), error);
    }

    // What this release's start does with the database, without the windows; *progress gets the
    // modules the progress window would show.
    static bool startThis(const Database &database, QString *error, QStringList *progress = nullptr)
    {
        SchemaInstaller installer(database);
        addCorvaneUpgrades(installer);
        installer.setProgress([progress](int done, int total, const QString &module) {
            if (progress)
                progress->append(u"%1/%2 %3"_s.arg(done).arg(total).arg(module));
        });
        return installer.install(corvaneSchemaFiles(), error)
            && UpgradeNotes::record(database, installer, error);
    }

    static QStringList registerLines(const Database &database)
    {
        return Sql::column(database,
            u"select h.fpbh || ':' || b.cpmc from yy_ssdj_b b join yy_ssdj_h h on h.djid = b.djid "
            "order by h.fpbh, b.row_id"_s);
    }

    static void closeLoginWhenUp()
    {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            QTest::keyClick(modal, Qt::Key_Escape);
            return;
        }
        QTimer::singleShot(20, [] { closeLoginWhenUp(); });
    }

    static QString notesText(const QStringList &notes) { return notes.join(u'\n'); }

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendRows(); }

    // Upgraded, written by an old workstation, started again: every register keeps its lines, the
    // versions are this release's, and what the upgrade could not place is told once.
    void oldWorkstationsWriteAfterTheUpgrade()
    {
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        TestDatabase test(backend, false);
        QVERIFY2(test.isValid(), qPrintable(test.error()));
        const Database db = test.database();
        QString error;
        QVERIFY2(startPrevious(db, &error), qPrintable(error));
        QVERIFY2(runFile(db, u"data.sql"_s, &error), qPrintable(error));
        if (backend == TestDatabase::Backend::Postgres)
            QVERIFY2(runFile(db, u"data-postgres.sql"_s, &error), qPrintable(error));
        const QHash<QString, int> versions = SchemaInstaller::fileVersions(corvaneSchemaFiles());
        const auto checkVersions = [&] {
            SchemaInstaller reader(db);
            for (const auto &[module, version] : versions.asKeyValueRange())
                QCOMPARE(reader.installedVersion(module), version);
        };

        QStringList progress;
        QVERIFY2(startThis(db, &error, &progress), qPrintable(error));
        checkVersions();
        QCOMPARE(progress,
            (QStringList { u"0/6 masterdata"_s, u"1/6 contracts"_s, u"2/6 docsheet"_s, u"3/6 shipping"_s,
                u"4/6 verification"_s, u"5/6 booking"_s }));
        QCOMPARE(registerLines(db),
            (QStringList { u"FP2612001:GLASS VASE 30CM"_s, u"FP2612001:GLASS VASE 30CM"_s }));
        const QStringList notes = UpgradeNotes::takeUnshown(db, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QString told = notesText(notes);
        // The lines it could not attach, by window and number; the bill whose note it cleared; the
        // look-alike codes as stored; on the server the dates that may have been written shifted.
        QVERIFY2(told.contains(u"【税收票据登记表】（空编号）：有 2 行明细"_s), qPrintable(told));
        QVERIFY2(told.contains(u"【税收票据登记表】FP2612404：有 1 行明细"_s), qPrintable(told));
        QVERIFY2(told.contains(u"【外销合同录入窗口】X2612999：有 2 行明细"_s), qPrintable(told));
        QVERIFY2(
            told.contains(
                u"【海运提单_登记表】COSU6123456790：订舱单 DC2612-01（内部号 DC2612000001）已在较早的提单 "
                "COSU6123456780 上"_s),
            qPrintable(told));
        QVERIFY2(told.contains(u"【国内厂商资料登记_表】S001：编号 “S001”、“s001 ” 只差大小写或首尾空格"_s),
            qPrintable(told));
        QCOMPARE(told.contains(u"【各类单证明细表】djrq：有 1 个日期带有整点时刻（16:00）"_s),
            backend == TestDatabase::Backend::Postgres);
        QCOMPARE(notes.size(), backend == TestDatabase::Backend::Postgres ? 6 : 5);
        QCOMPARE(
            Sql::scalar(db, u"select dcdh from cy_hytd_djb_h where tdhm = 'COSU6123456790'"_s).toString(),
            QString());
        // Told once: the next start finds the same and tells nothing, but the notes stay.
        QVERIFY2(startThis(db, &error), qPrintable(error));
        QCOMPARE(UpgradeNotes::takeUnshown(db, &error), QStringList());
        QCOMPARE(Sql::scalar(db, u"select count(*) from corvane_upgrade_notes"_s).toInt(), notes.size());

        // A workstation still on the previous release starts and saves.
        QVERIFY2(startPrevious(db, &error), qPrintable(error));
        QCOMPARE(SchemaInstaller(db).installedVersion(u"verification"_s), 3);
        QVERIFY2(runFile(db, u"old-workstation.sql"_s, &error), qPrintable(error));
        // What it saved shows whole here at once, before this release starts again.
        QCOMPARE(registerLines(db),
            (QStringList { u"FP2612001:GLASS VASE 30CM"_s, u"FP2612001:GLASS VASE 30CM"_s,
                u"FP2612001:ADDED TO AN OLD REGISTER"_s, u"FP2612003:NEW REGISTER LINE 1"_s,
                u"FP2612003:NEW REGISTER LINE 2"_s }));

        QVERIFY2(startThis(db, &error), qPrintable(error));
        checkVersions();
        QCOMPARE(Sql::column(db, u"select fpbh || ':' || cpmc from yy_sstjb_rpt order by fpbh, row_id"_s),
            registerLines(db));
        if (backend == TestDatabase::Backend::Sqlite) {
            // The old form of a date the old workstation wrote is brought to the one form again.
            QCOMPARE(Sql::scalar(db, u"select djrq from yy_ssdj_h where fpbh = 'FP2612003'"_s).toString(),
                u"2026-12-17"_s);
        }
        const QStringList later = UpgradeNotes::takeUnshown(db, &error);
        QCOMPARE(later,
            QStringList {
                u"【税收票据登记表】（空编号）：有 3 行明细找不到它们所属的单据（没有这个编号的表头），"
                "在窗口和统计中都看不到；明细仍保存在数据库表 yy_ssdj_b 中，没有删除。"_s });

        // A third start changes nothing and shows no progress.
        const int rows = Sql::scalar(db, u"select count(*) from yy_ssdj_b"_s).toInt();
        progress.clear();
        QVERIFY2(startThis(db, &error, &progress), qPrintable(error));
        QCOMPARE(progress, QStringList());
        checkVersions();
        QCOMPARE(UpgradeNotes::takeUnshown(db, &error), QStringList());
        QCOMPARE(Sql::scalar(db, u"select count(*) from yy_ssdj_b"_s).toInt(), rows);
    }

    // The start path tells the notes once, in plain words, after the splash; the next start is
    // silent.
    void theStartTellsWhatTheUpgradeCouldNotPlaceOnce()
    {
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        if (backend != TestDatabase::Backend::Sqlite)
            return; // the start path is the same on the server; the notes are checked above on both
        QTemporaryDir folder;
        setProgramFolder(folder.path());
        Startup::setSplashPause(0);
        QString error;
        {
            Database db = Database::openSqlite(folder.filePath(u"corvane.db"_s), &error);
            QVERIFY2(db.isOpen(), qPrintable(error));
            QVERIFY2(startPrevious(db, &error), qPrintable(error));
            QVERIFY2(runFile(db, u"data.sql"_s, &error), qPrintable(error));
            QVERIFY(Sql::execute(db, u"insert into qv_pass (name, pass) values ('x', null)"_s));
            db.close();
        }
        for (int start = 0; start < 2; ++start) {
            ScriptedPrompter prompter;
            // The login is cancelled: the program ends after the start has said what it had to.
            QTimer::singleShot(0, [] { closeLoginWhenUp(); });
            QVERIFY(!Startup::Main());
            Database::shared().close();
            const QList<PromptRequest> messages = prompter.messages();
            if (start == 0) {
                QCOMPARE(messages.size(), 1);
                const QString text = messages.constFirst().text;
                QVERIFY2(text.startsWith(
                             u"数据库升级后，以下情况需要您知道（都记在数据库表 corvane_upgrade_notes 中"_s),
                    qPrintable(text));
                QVERIFY2(
                    text.contains(u"【国内厂商资料登记_表】S001：编号 “S001”、“s001 ”"_s), qPrintable(text));
                QVERIFY2(!text.contains(u"yy_gyszl_gfbh_ci"_s), qPrintable(text));
            } else {
                QCOMPARE(messages.size(), 0);
            }
        }
    }

    // The commodity query's view, made by the previous release without a key, carries one of its
    // own after the upgrade: each row a different key, also a commodity without price lines.
    void theCommodityViewGainsItsKey()
    {
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        TestDatabase test(backend, false);
        QVERIFY2(test.isValid(), qPrintable(test.error()));
        const Database db = test.database();
        QString error;
        QVERIFY2(startPrevious(db, &error), qPrintable(error));
        QVERIFY(Sql::execute(db, u"insert into yy_bzdj (cpbh, cpmc) values ('P1', 'ONE'), ('P2', 'TWO')"_s));
        QVERIFY(Sql::execute(db, u"insert into yy_bzdj_b (cpbh, gg) values ('P1', 'A'), ('P1', 'B')"_s));
        QVERIFY2(startThis(db, &error), qPrintable(error));
        const QStringList rows = Sql::column(
            db, u"select cpbh || ':' || coalesce(cpgg, '') from yy_bzdj_rpt order by cpbh, cpgg"_s);
        QCOMPARE(rows, (QStringList { u"P1:A"_s, u"P1:B"_s, u"P2:"_s }));
        QCOMPARE(Sql::scalar(db, u"select count(distinct row_id) from yy_bzdj_rpt where row_id is not null"_s).toInt(), 3);
    }
};

QTEST_MAIN(tst_Upgrade)
#include "tst_upgrade.moc"
