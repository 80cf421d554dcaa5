#include "frame/appglobals.h"
#include "frame/mainwindow.h"
#include "frame/startup.h"
#include "platform/db/schemainstaller.h"
#include "platform/db/sql.h"
#include "platform/db/sqldate.h"
#include "platform/report/ui/reportsettings.h"
#include "platform/report/ui/reportwindow.h"
#include "schema/schemafiles.h"
#include "schema/upgradenotes.h"
#include "tests/support/freexlreader.h"
#include "tests/support/reportcapture.h"
#include "tests/support/scriptedprompter.h"
#include "tests/support/testdatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// How a company's database written by the previous release comes to this one: opened by this
// release at once, or by the last release first (which upgraded it without a word) and then by
// this one.
enum class Route { Direct, ThroughTheLastRelease };

} // namespace

Q_DECLARE_METATYPE(Route)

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

    static QString lastFixture(const QString &name)
    {
        return qEnvironmentVariable("CORVANE_FIXTURES") + u"/last-release/"_s + name;
    }

    // What the last release's start does: its schema files installed, with the dates of the earlier
    // text form rewritten as its upgrade steps did; nothing noted.
    static bool startLast(const Database &database, QString *error)
    {
        SchemaInstaller installer(database);
        const QList<QPair<QString, int>> oneDateForm { { u"masterdata"_s, 3 }, { u"contracts"_s, 4 },
            { u"docsheet"_s, 3 }, { u"shipping"_s, 3 }, { u"verification"_s, 4 }, { u"booking"_s, 2 } };
        QStringList files;
        for (const QString &module : { u"settings"_s, u"masterdata"_s, u"contracts"_s, u"docsheet"_s,
                 u"shipping"_s, u"verification"_s, u"booking"_s })
            files.append(lastFixture(module + u".sql"_s));
        for (const auto &[module, version] : oneDateForm) {
            const QString file = lastFixture(module + u".sql"_s);
            installer.addUpgrade(module, version, [file](const Database &db, QString *message) {
                for (const auto &[table, columns] : SchemaInstaller::columnsOfType(file, u"DATETIME"_s)) {
                    if (!SqlDate::rewriteTexts(db, table, columns, message))
                        return false;
                }
                return true;
            });
        }
        return installer.install(files, error);
    }

    static bool hasIndex(const Database &database, const QString &name)
    {
        const QString statement = database.kind() == Database::Kind::Postgres
            ? u"select count(*) from pg_indexes where indexname = ?"_s
            : u"select count(*) from sqlite_master where type = 'index' and name = ?"_s;
        return Sql::scalar(database, statement, { name }).toInt() == 1;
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

    // The previous release's fixture: its schema and its rows (on the server also the date it wrote
    // shifted).
    static bool previousFixture(const Database &db, TestDatabase::Backend backend, QString *error)
    {
        return startPrevious(db, error) && runFile(db, u"data.sql"_s, error)
            && (backend != TestDatabase::Backend::Postgres || runFile(db, u"data-postgres.sql"_s, error));
    }

    // The previous release's fixture, upgraded by this release.
    static bool upgradedFixture(const Database &db, TestDatabase::Backend backend, QString *error)
    {
        return previousFixture(db, backend, error) && startThis(db, error);
    }

    // The note of a bill whose header names no booking note while its lines name the one that the
    // first bill of the fixture holds.
    static QString billAsTheDataShowIt(const QString &bill)
    {
        return u"【海运提单_登记表】%1：本提单表头没有订舱单号，它的明细却指向订舱单 DC2612-01（内部号 "
               "DC2612000001），这张订舱单在较早的提单 COSU6123456780 上。明细照旧保留，没有改动；"
               "请核对本提单应属哪张订舱单。"_s.arg(bill);
    }

    // Runs a statement as the previous release ran it: values bound by the driver as they are (a
    // date as the workstation's local date-time), not as this release binds them.
    static bool runAsPrevious(const Database &database, const QString &statement, const QVariantList &values,
        QString *error)
    {
        QSqlQuery query(database.sql());
        query.prepare(statement);
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (query.exec())
            return true;
        *error = query.lastError().text();
        return false;
    }

    // The command of the main window's help menu, found by its caption as the operator finds it.
    static QAction *helpCommand(const main_FRM &window, const QString &caption)
    {
        for (const QAction *menuAction : window.menuBar()->actions()) {
            if (menuAction->text() != u"【系统帮助信息】"_s || !menuAction->menu())
                continue;
            for (QAction *action : menuAction->menu()->actions()) {
                if (action->text() == caption)
                    return action;
            }
        }
        return nullptr;
    }

    // The texts a field of the detail band printed, by the field's name, page after page.
    static QStringList printed(const ReportDocument &document, const QString &field)
    {
        QStringList texts;
        for (const ReportPage &page : document.pages) {
            for (const ReportItem &item : page.items) {
                if (item.section == u"detail"_s && item.name.compare(field, Qt::CaseInsensitive) == 0)
                    texts.append(item.text);
            }
        }
        return texts;
    }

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
        QVERIFY2(previousFixture(db, backend, &error), qPrintable(error));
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
                u"【税收票据登记表】（空编号）：有 3 行明细没有挂在登记表上：这个编号下有 2 张登记表"
                "（内部号 R2，登记日期 2026-12-15；内部号 R3，登记日期 2026-12-16，合同 X2612001），"
                "升级无法判断这些明细属于哪一张，在窗口和统计中都看不到它们。"
                "明细的合同：未填合同号（2 行）、X2612001（1 行）。明细仍保存在数据库表 yy_ssdj_b 中，"
                "没有删除；在所属的登记表中照这些明细重新录入，或把它们的 djid 设为所属登记表的内部号，"
                "即可放回。"_s });

        // A third start changes nothing and shows no progress.
        const int rows = Sql::scalar(db, u"select count(*) from yy_ssdj_b"_s).toInt();
        progress.clear();
        QVERIFY2(startThis(db, &error, &progress), qPrintable(error));
        QCOMPARE(progress, QStringList());
        checkVersions();
        QCOMPARE(UpgradeNotes::takeUnshown(db, &error), QStringList());
        QCOMPARE(Sql::scalar(db, u"select count(*) from yy_ssdj_b"_s).toInt(), rows);
    }

    void eachFindingIsToldWhicheverWayTheDatabaseCame_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("serverOnly"); // a finding only the server's database can hold
        QTest::addColumn<int>("gone"); // contracts of three lines each added under numbers no contract holds
        const QString bill
            = u"【海运提单_登记表】COSU6123456790：订舱单 DC2612-01（内部号 DC2612000001）已在较早的提单 "
              "COSU6123456780 上，本提单不再指向这张订舱单；它的明细照旧保留"_s;
        const QList<std::tuple<QString, QString, bool, int>> findings {
            { u"contract lines of a contract gone"_s,
                u"【外销合同录入窗口】X2612999：有 2 行明细找不到它们所属的单据（没有这个编号的表头）"_s,
                false, 0 },
            { u"register lines of a register gone"_s,
                u"【税收票据登记表】FP2612404：有 1 行明细找不到它们所属的单据（没有这个编号的表头）"_s,
                false, 0 },
            { u"register lines under the number two registers share"_s,
                u"【税收票据登记表】（空编号）：有 2 行明细没有挂在登记表上：这个编号下有 2 张登记表（内部号 "
                u"R2，"
                "登记日期 2026-12-15；内部号 R3，登记日期 2026-12-16，合同 "
                "X2612001），升级无法判断这些明细属于"
                "哪一张，在窗口和统计中都看不到它们。明细的合同：未填合同号（1 行）、X2612001（1 行）。"_s,
                false, 0 },
            { u"codes that differ only in case"_s,
                u"【国内厂商资料登记_表】S001：编号 “S001”、“s001 ” 只差大小写或首尾空格"_s, false, 0 },
            { u"dates that may have been written shifted"_s,
                u"【各类单证明细表】djrq：有 1 个日期带有整点时刻（16:00）"_s, true, 0 },
            { u"lines of 400 contracts gone, noted in one statement"_s,
                u"【外销合同录入窗口】X2612-GONE-0400：有 3 行明细找不到它们所属的单据（没有这个编号的表头）"_s,
                false, 400 },
        };
        for (const auto &[name, told, serverOnly, gone] : findings) {
            QTest::addRow("direct: %s", qPrintable(name)) << Route::Direct << told << serverOnly << gone;
            QTest::addRow("through the last release: %s", qPrintable(name))
                << Route::ThroughTheLastRelease << told << serverOnly << gone;
        }
        QTest::addRow("direct: a bill that gave up its booking note") << Route::Direct << bill << false << 0;
        // The last release cleared the bill's note without a word: told what the data show.
        QTest::addRow("through the last release: a bill that gave up its booking note")
            << Route::ThroughTheLastRelease << billAsTheDataShowIt(u"COSU6123456790"_s) << false << 0;
    }

    // Whether the database comes straight from the previous release or through the last one, the
    // operator is told the same findings, each once, and as many: what the last release changed
    // without a word is looked for once per database, not by the upgrade steps it already ran.
    void eachFindingIsToldWhicheverWayTheDatabaseCame()
    {
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        QFETCH(Route, route);
        QFETCH(QString, told);
        QFETCH(bool, serverOnly);
        QFETCH(int, gone);
        TestDatabase test(backend, false);
        QVERIFY2(test.isValid(), qPrintable(test.error()));
        const Database db = test.database();
        QString error;
        QVERIFY2(previousFixture(db, backend, &error), qPrintable(error));
        const bool server = backend == TestDatabase::Backend::Postgres;
        if (gone > 0) {
            QStringList rows;
            QVariantList values;
            for (int i = 1; i <= gone; ++i) {
                for (int line = 1; line <= 3; ++line) {
                    rows << u"(?, ?, ?, ?)"_s;
                    values << u"X2612-GONE-%1"_s.arg(i, 4, 10, QChar(u'0')) << line
                           << u"HAND-PAINTED PORCELAIN TEA SET WITH GOLD RIM"_s << 1250000.75;
                }
            }
            QVERIFY2(Sql::execute(db,
                         u"insert into yy_gw_wxht_b (htbh, sxh, cpmc, je) values "_s + rows.join(u", "_s),
                         values, &error),
                qPrintable(error));
        }
        if (route == Route::ThroughTheLastRelease)
            QVERIFY2(startLast(db, &error), qPrintable(error));
        QVERIFY2(startThis(db, &error), qPrintable(error));

        const QStringList notes = UpgradeNotes::takeUnshown(db, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QStringList found = notes.filter(told);
        QCOMPARE(found.size(), serverOnly && !server ? 0 : 1);
        if (!found.isEmpty())
            QVERIFY2(found.constFirst().startsWith(told), qPrintable(found.constFirst()));
        QCOMPARE(notes.size(), (server ? 6 : 5) + gone);
        QVERIFY(hasIndex(db, u"corvane_upgrade_notes_document"_s));

        // The next start finds all of it noted: nothing is told again, nothing is noted twice.
        QVERIFY2(startThis(db, &error), qPrintable(error));
        QCOMPARE(UpgradeNotes::takeUnshown(db, &error), QStringList());
        QCOMPARE(Sql::scalar(db, u"select count(*) from corvane_upgrade_notes"_s).toInt(), notes.size());
    }

    void theNotesSayWhatTheDataShowAndStayCurrent_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addColumn<QString>("before"); // what the operator saved on the previous release
        QTest::addColumn<QString>("after"); // what an old workstation saves after this release's start
        QTest::addColumn<QVariantList>("values"); // bound to it as the old workstation bound them
        QTest::addColumn<bool>("gone"); // the operator says no old workstation is left before it saves
        QTest::addColumn<QStringList>("told"); // notes the last start tells
        QTest::addColumn<QString>("untold"); // in no note
        QTest::addColumn<bool>("serverOnly");
        QTest::addColumn<int>("added"); // notes the last start adds

        const QString emptied
            = u"insert into cy_hytd_djb_h (tdhm, djrq, dcdh) values ('COSU6123456800', '2026-12-16T00:00:00.000', '');"
              "insert into cy_hytd_djb_b (tdhm, xh, dcdh, cpmc) values ('COSU6123456800', 1, 'DC2612000001', "
              "'HAND-PAINTED PORCELAIN TEA SET WITH GOLD RIM')"_s;
        QTest::newRow("direct: a bill whose note its operator emptied is not said cleared by an upgrade")
            << Route::Direct << emptied << QString() << QVariantList() << false
            << QStringList { u"【海运提单_登记表】COSU6123456790：订舱单 DC2612-01（内部号 DC2612000001）"
                             "已在较早的提单 COSU6123456780 上"_s }
            << u"COSU6123456800"_s << false << 0;
        QTest::newRow("through the last release: bills without a note on their header, as the data show them")
            << Route::ThroughTheLastRelease << emptied << QString() << QVariantList() << false
            << QStringList { billAsTheDataShowIt(u"COSU6123456790"_s), billAsTheDataShowIt(u"COSU6123456800"_s) }
            << u"升级中清除"_s << false << 0;

        const QString sharedNumber
            = u"insert into yy_ssdj_b (fpbh, xh, cpmc, sl, je) values ('', 3, 'SHARED NUMBER LINE C', 30, 300)"_s;
        const QString registerNote = u"【税收票据登记表】（空编号）：有 3 行明细没有挂在登记表上"_s;
        QTest::newRow("direct: register lines under the shared number, one note brought up to date")
            << Route::Direct << QString() << sharedNumber << QVariantList() << false
            << QStringList { registerNote } << QString() << false << 0;
        QTest::newRow("through the last release: register lines under the shared number, one note")
            << Route::ThroughTheLastRelease << QString() << sharedNumber << QVariantList() << false
            << QStringList { registerNote } << QString() << false << 0;
        QTest::newRow("direct: contract lines of a contract gone, one note brought up to date")
            << Route::Direct << QString()
            << u"insert into yy_gw_wxht_b (htbh, sxh, cpmc) values ('X2612999', 3, 'GLASS VASE 30CM')"_s
            << QVariantList() << false
            << QStringList { u"【外销合同录入窗口】X2612999：有 3 行明细找不到它们所属的单据"_s } << QString()
            << false << 0;

        // Saved at midnight of 20 December at UTC+8, stored as 16:00 of the 19th at the server's UTC.
        const QString sheet = u"insert into yy_mxb_h (fpbh, htbh, djrq) values (?, ?, ?)"_s;
        const QVariantList shifted { u"FP2612009"_s, u"X2612001"_s, QDateTime(QDate(2026, 12, 20), QTime(0, 0)) };
        const QString dateNote = u"【各类单证明细表】djrq：有 2 个日期带有整点时刻（16:00）"_s;
        QTest::newRow("direct: a date an old workstation saves after the start, one note brought up to date")
            << Route::Direct << QString() << sheet << shifted << false << QStringList { dateNote } << QString()
            << true << 0;
        QTest::newRow("through the last release: a date an old workstation saves after the start")
            << Route::ThroughTheLastRelease << QString() << sheet << shifted << false << QStringList { dateNote }
            << QString() << true << 0;
        QTest::newRow("direct: a date saved once the operator said the old workstations are gone")
            << Route::Direct << QString() << sheet << shifted << true << QStringList() << QString() << true
            << 0;
        QTest::newRow("direct: a date in a table with no note yet, a note of its own")
            << Route::Direct << QString()
            << u"insert into yy_gwkh_zl (khbh, khmc, djrq) values (?, ?, ?)"_s
            << QVariantList { u"K0417"_s, u"NORDIC HOME FURNISHING IMPORTERS AB"_s,
                   QDateTime(QDate(2026, 12, 20), QTime(0, 0)) }
            << false << QStringList { u"【国外客户录入窗口】djrq：有 1 个日期带有整点时刻（16:00）"_s }
            << QString() << true << 1;
    }

    // What the notes say is what the data show, whichever way the database came; what an old
    // workstation writes after the start is looked at again at the next one, and a finding found
    // again with other figures keeps its one note, brought up to date and told again.
    void theNotesSayWhatTheDataShowAndStayCurrent()
    {
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        QFETCH(Route, route);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QVariantList, values);
        QFETCH(bool, gone);
        QFETCH(QStringList, told);
        QFETCH(QString, untold);
        QFETCH(bool, serverOnly);
        QFETCH(int, added);
        TestDatabase test(backend, false);
        QVERIFY2(test.isValid(), qPrintable(test.error()));
        const Database db = test.database();
        QString error;
        QVERIFY2(previousFixture(db, backend, &error), qPrintable(error));
        for (const QString &statement : before.split(u';', Qt::SkipEmptyParts))
            QVERIFY2(Sql::execute(db, statement, {}, &error), qPrintable(error));
        if (route == Route::ThroughTheLastRelease)
            QVERIFY2(startLast(db, &error), qPrintable(error));
        QVERIFY2(startThis(db, &error), qPrintable(error));
        QStringList notes = UpgradeNotes::takeUnshown(db, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const int noted = Sql::scalar(db, u"select count(*) from corvane_upgrade_notes"_s).toInt();
        if (!after.isEmpty()) {
            if (gone)
                QVERIFY2(UpgradeNotes::stopWatchingDates(db, &error), qPrintable(error));
            QVERIFY2(runAsPrevious(db, after, values, &error), qPrintable(error));
            QVERIFY2(startThis(db, &error), qPrintable(error));
            notes = UpgradeNotes::takeUnshown(db, &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
        }
        const bool server = backend == TestDatabase::Backend::Postgres;
        for (const QString &note : std::as_const(told)) {
            const QStringList found = notes.filter(note);
            QCOMPARE(found.size(), serverOnly && !server ? 0 : 1);
            if (!found.isEmpty())
                QVERIFY2(found.constFirst().startsWith(note), qPrintable(found.constFirst()));
        }
        if (!after.isEmpty())
            QCOMPARE(notes.size(), serverOnly && !server ? 0 : told.size());
        if (!untold.isEmpty()) {
            const QStringList all = Sql::column(db, u"select document || ' ' || detail from corvane_upgrade_notes"_s);
            QVERIFY2(all.filter(untold).isEmpty(), qPrintable(all.filter(untold).join(u'\n')));
        }
        QCOMPARE(Sql::scalar(db, u"select count(*) from corvane_upgrade_notes"_s).toInt(),
            noted + (serverOnly && !server ? 0 : added));
    }

    // The help menu's 数据库升级记录 prints every note (not only those the start showed), each with
    // when, window, document and detail whole; with no notes it says so instead of an empty print.
    void theHelpMenuPrintsEveryNote()
    {
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        TestDatabase test(backend, false);
        QVERIFY2(test.isValid(), qPrintable(test.error()));
        const Database db = test.database();
        QString error;
        QVERIFY2(upgradedFixture(db, backend, &error), qPrintable(error));
        // More than the start shows, with a document number of 40 characters and a long detail.
        const QString longDocument = u"HANSEATIC-HOME-FURNISHING-2612-0000000"_s;
        for (int i = 1; i <= 35; ++i) {
            QVERIFY2(UpgradeNotes::note(db, u"国内采购合同（订单）"_s,
                         longDocument + u"%1"_s.arg(i, 2, 10, QChar(u'0')),
                         u"有 %1 行明细找不到它们所属的单据（没有这个编号的表头），在窗口和统计中都看不到；"
                         "明细仍保存在数据库表 yy_gn_cght_b 中，没有删除。"_s.arg(i),
                         &error),
                qPrintable(error));
        }
        QList<QVariantMap> notes;
        QVERIFY2(
            Sql::rows(db,
                u"select noted, form_caption, document, detail from corvane_upgrade_notes order by row_id"_s,
                {}, &notes, &error),
            qPrintable(error));
        QCOMPARE(notes.size(), (backend == TestDatabase::Backend::Postgres ? 6 : 5) + 35);
        test.makeShared();
        ReportSettings::setLayoutFolders({ qEnvironmentVariable("CORVANE_SOURCE_DIR") + u"/layouts"_s });

        ScriptedPrompter prompter;
        main_FRM window;
        window.setExitHandler([] {});
        QAction *command = helpCommand(window, u"数据库升级记录"_s);
        QVERIFY(command);
        const ReportDocument document = ReportCapture::captured([command] { command->trigger(); });
        QCOMPARE(document.caption, u"数据库升级记录"_s);
        QVERIFY(document.pages.size() > 1);
        QCOMPARE(document.unfitted, QStringList());
        QStringList noted, windows, documents, details;
        for (const QVariantMap &note : std::as_const(notes)) {
            noted.append(Sql::text(note.value(u"noted"_s)));
            windows.append(Sql::text(note.value(u"form_caption"_s)));
            documents.append(Sql::text(note.value(u"document"_s)));
            details.append(Sql::text(note.value(u"detail"_s)));
        }
        QVERIFY(!noted.contains(QString()));
        QCOMPARE(printed(document, u"noted"_s), noted);
        QCOMPARE(printed(document, u"form_caption"_s), windows);
        QCOMPARE(printed(document, u"document"_s), documents);
        QCOMPARE(printed(document, u"detail"_s), details);
        for (const ReportPage &page : document.pages) {
            for (const ReportItem &item : page.items)
                QVERIFY2(!item.cut, qPrintable(item.name + u": "_s + item.text));
        }
        // On the server the dates old workstations save are watched: once the preview is closed
        // the operator is asked whether they are gone, and the default answer keeps the watch.
        const bool server = backend == TestDatabase::Backend::Postgres;
        QCOMPARE(prompter.requests().size(), server ? 1 : 0);
        if (server)
            QVERIFY2(prompter.lastMessage().contains(u"所有工作站都已换用本版本了吗？"_s),
                qPrintable(prompter.lastMessage()));
        QCOMPARE(UpgradeNotes::isWatchingDates(db), server);
        if (server) {
            prompter.clear();
            prompter.answer(PromptAnswer::Yes);
            ReportCapture::captured([command] { command->trigger(); });
            QCOMPARE(prompter.messages().size(), 1);
            QVERIFY(!UpgradeNotes::isWatchingDates(db));
        }

        // The preview turns it into an Excel file with every detail whole.
        QTemporaryDir folder;
        ReportXlsResult exported = ReportXlsResult::Failed;
        ReportCapture::captured([command] { command->trigger(); },
            [&](ReportWindow *preview) {
                exported = ReportCapture::exportToExcel(preview, prompter, folder.path(), u"升级记录"_s);
            });
        QCOMPARE(exported, ReportXlsResult::Written);
        bool readable = false;
        const QStringList cells = workbookCells(folder.filePath(u"升级记录.xls"_s), &readable);
        QVERIFY(readable);
        for (const QString &detail : std::as_const(details))
            QVERIFY2(cells.contains(detail), qPrintable(detail));

        // No notes: said so, and no empty preview.
        QVERIFY(Sql::execute(db, u"delete from corvane_upgrade_notes"_s));
        ScriptedPrompter empty;
        QVERIFY(!ReportCapture::shown([command] { command->trigger(); }));
        QCOMPARE(empty.messages().size(), 1);
        QCOMPARE(empty.lastMessage(), u"没有数据库升级记录：历次升级都没有留下需要您知道的情况。"_s);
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
                QVERIFY2(
                    text.startsWith(
                        u"数据库升级后，以下情况需要您知道（都记在【系统帮助信息】菜单的“数据库升级记录”中"_s),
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
