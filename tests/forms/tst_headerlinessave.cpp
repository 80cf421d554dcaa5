#include "booking/cy_dcd_rpt.h"
#include "contracts/yy_cght.h"
#include "contracts/yy_wxht.h"
#include "contracts/yy_xyz_new_rpt.h"
#include "docsheet/yy_dz_mxb.h"
#include "masterdata/yy_gyszl.h"
#include "platform/db/backgroundread.h"
#include "platform/db/sql.h"
#include "platform/grid/linegrid.h"
#include "shipping/cy_hytd_djb.h"
#include "tests/forms/headerlinestestsupport.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/windowdriver.h"
#include "verification/yy_sspj_djb.h"

#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// A header-and-lines window as the tests below use it: how to make one, its tables, and the line
// its operator types into a stored document (row -1: a new line).
struct Subject
{
    std::function<HeaderLinesForm *()> make;
    QString header;
    QString key; // the header's number column
    QString lines;
    QString link;
    QString lineColumn; // a text column of the lines, for the stored line
    int row = -1;
    int column = 0;
    QString typed;
    QString numberBox; // where the number is typed; empty: not renumbered by its operator
    QString required = {}; // a further header column the window requires, stored as "R-1"
};

template<typename Window>
std::function<HeaderLinesForm *()> maker()
{
    return [] { return new Window; };
}

const QMap<QString, Subject> &subjects()
{
    static const QMap<QString, Subject> all {
        { u"export contract"_s,
            { maker<YY_WXHT>(), u"yy_gw_wxht_h"_s, u"htbh"_s, u"yy_gw_wxht_b"_s, u"htbh"_s, u"cpbh"_s, -1,
                YY_WXHT::Cpbh, u"B-LINE"_s, u"Text1(0)"_s } },
        { u"purchase contract"_s,
            { maker<YY_CGHT>(), u"yy_gn_cght_h"_s, u"htbh"_s, u"yy_gn_cght_b"_s, u"htbh"_s, u"cpbh"_s, -1,
                YY_CGHT::Cpmc, u"B-LINE"_s, u"Text1(0)"_s } },
        { u"letter of credit"_s,
            { maker<YY_XyZ_New_Rpt>(), u"yy_xyz_nh"_s, u"xyzh"_s, u"yy_xyz_nb"_s, u"xyzh"_s, u"htbh"_s, -1,
                YY_XyZ_New_Rpt::Htbh, u"X-TWO"_s, u"Text1(0)"_s } },
        { u"document sheet"_s,
            { maker<YY_DZ_MXB>(), u"yy_mxb_h"_s, u"fpbh"_s, u"yy_mxb_b"_s, u"fpbh"_s, u"cpbh"_s, -1,
                YY_DZ_MXB::Cpbh, u"B-LINE"_s, u"Text1(0)"_s } },
        { u"booking note"_s,
            { maker<CY_Dcd_Rpt>(), u"cy_dcd_djb_h"_s, u"dcdh"_s, u"cy_dcd_djb_b"_s, u"dcdh"_s, u"cpmc"_s, -1,
                CY_Dcd_Rpt::Cpmc, u"B-LINE"_s, {} } },
        { u"bill of lading"_s,
            { maker<cy_HYtD_DjB>(), u"cy_hytd_djb_h"_s, u"tdhm"_s, u"cy_hytd_djb_b"_s, u"tdhm"_s, u"cpmc"_s, -1,
                cy_HYtD_DjB::Cpmc, u"B-LINE"_s, {} } },
        // Its lines come only from an invoice: the operator changes a stored one.
        { u"tax-refund register"_s,
            { maker<YY_SsPj_DJB>(), u"yy_ssdj_h"_s, u"djid"_s, u"yy_ssdj_b"_s, u"djid"_s, u"cpmc"_s, 0,
                YY_SsPj_DJB::VatSl, u"3"_s, {}, u"zzsfph"_s } },
    };
    return all;
}

const QString s_number = u"DOC-2025-0001"_s;
const QString s_renumbered = u"DOC-2025-0002"_s;

enum class Move { Delete, Renumber, RenumberAfterSave };

// What a colleague did to the record this operator is editing, where the window used to blame the
// operator instead: deleted it from under a list read page by page (it shows empty), or renumbered
// the contract this operator's letter of credit names.
enum class Colleague { DeletedUnderAPagedList, RenumberedTheContract };

const QString s_conflict = u"记录已被其他用户修改或删除，请重新打开窗口后再试。"_s;

} // namespace

Q_DECLARE_METATYPE(Move)
Q_DECLARE_METATYPE(Colleague)

// What another operator does to a document while this window changes its lines: the save checks,
// in its transaction, that the document is still stored under the number it was read by, so that
// no line is ever written under a number without its header.
class tst_HeaderLinesSave : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    QPointer<RecordForm> m_window;

    HeaderLinesForm *window() const { return qobject_cast<HeaderLinesForm *>(m_window.data()); }

    int count(const QString &statement, const QVariantList &values = {}) const
    {
        return Sql::scalar(m_db->database(), statement, values).toInt();
    }

    // Lines whose number names no header.
    int stranded(const Subject &s) const
    {
        return count(u"select count(*) from "_s + s.lines + u" l where not exists (select 1 from "_s + s.header
            + u" h where h."_s + s.key + u" = l."_s + s.link + u")"_s);
    }

    void store(const Subject &s)
    {
        if (s.required.isEmpty())
            QVERIFY(m_db->exec(u"insert into "_s + s.header + u" ("_s + s.key + u") values (?)"_s, { s_number }));
        else
            QVERIFY(m_db->exec(u"insert into "_s + s.header + u" ("_s + s.key + u", "_s + s.required
                    + u") values (?, ?)"_s,
                { s_number, u"R-1"_s }));
        QVERIFY(m_db->exec(u"insert into "_s + s.lines + u" ("_s + s.link + u", "_s + s.lineColumn
                + u") values (?, ?)"_s,
            { s_number, u"X-ONE"_s }));
        // Contracts for the letter of credit's lines.
        QVERIFY(m_db->exec(
            u"insert into yy_gw_wxht_h (htbh) values (?), (?)"_s, { u"X-ONE"_s, u"X-TWO"_s }));
    }

    HeaderLinesForm *open(const Subject &s, const Database &database)
    {
        HeaderLinesForm *form = s.make();
        form->recordset()->setDatabase(database);
        form->show();
        BackgroundRead::waitForAll();
        return form;
    }

    bool changeLine(const Subject &s)
    {
        return HeaderLinesTestSupport::typeCell(window(), s.row, s.column, s.typed);
    }

    // The other operator's window deletes the document, or types a new number over it and saves.
    void move(HeaderLinesForm *other, const Subject &s, Move move)
    {
        QVERIFY(other->recordset()->hasCurrent());
        if (move == Move::Delete) {
            m_prompter->answer(PromptAnswer::Yes);
            other->deleteRecord();
            QCOMPARE(count(u"select count(*) from "_s + s.header + u" where "_s + s.key + u" = ?"_s, { s_number }), 0);
            return;
        }
        other->editRecord();
        QVERIFY(WindowDriver::type(other, s.numberBox, s_renumbered));
        QVERIFY2(other->saveRecord(), qPrintable(m_prompter->lastMessage()));
    }

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void initTestCase() { SettingsTestSupport::initTestCase(SettingsTestSupport::Windows::Unregistered); }
    void init() { SettingsTestSupport::init(m_prompter); }
    void cleanup() { SettingsTestSupport::cleanup(m_window, m_prompter, m_db); }

    void anotherOperatorMovesTheDocument_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<Move>("move");
        for (auto it = subjects().cbegin(); it != subjects().cend(); ++it) {
            QTest::addRow("%s, deleted", qPrintable(it.key())) << it.key() << Move::Delete;
            if (it.value().numberBox.isEmpty())
                continue;
            QTest::addRow("%s, renumbered", qPrintable(it.key())) << it.key() << Move::Renumber;
            QTest::addRow("%s, renumbered after this save", qPrintable(it.key()))
                << it.key() << Move::RenumberAfterSave;
        }
    }

    // This operator (B) edits a stored document and changes its lines, header untouched; another
    // operator (A, on a connection of their own) deletes or renumbers it before B's OK. B is
    // refused with the conflict message and nothing of B's is written. When A renumbers after B's
    // save, B's line follows the document. Never a line without its header.
    void anotherOperatorMovesTheDocument()
    {
        QFETCH(QString, subject);
        QFETCH(Move, move);
        const Subject s = subjects().value(subject);
        SettingsTestSupport::openDatabase(m_db);
        if (QTest::currentTestFailed())
            return;
        store(s);
        QString error;
        Database second = m_db->openAnother(&error);
        QVERIFY2(second.isValid(), qPrintable(error));
        std::unique_ptr<HeaderLinesForm> other(open(s, second));
        m_window = open(s, m_db->database());
        QCOMPARE(window()->lineRecordset()->recordCount(), 1);

        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        QVERIFY2(changeLine(s), qPrintable(m_prompter->lastMessage()));
        const int before = count(u"select count(*) from "_s + s.lines);
        if (move == Move::RenumberAfterSave) {
            QVERIFY2(window()->saveRecord(), qPrintable(m_prompter->lastMessage()));
            this->move(other.get(), s, move);
            QCOMPARE(count(u"select count(*) from "_s + s.lines + u" where "_s + s.link + u" = ?"_s, { s_renumbered }),
                2);
        } else {
            this->move(other.get(), s, move);
            QVERIFY(QTest::currentTestFailed() == false);
            const int after = count(u"select count(*) from "_s + s.lines);
            m_prompter->clear();
            QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
            QVERIFY(window()->isEditing());
            QCOMPARE(m_prompter->lastMessage(), u"记录已被其他用户修改或删除，请重新打开窗口后再试。"_s);
            QCOMPARE(count(u"select count(*) from "_s + s.lines), after);
            QVERIFY(after <= before);
            QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
        }
        QCOMPARE(stranded(s), 0);
        QCOMPARE(count(u"select count(*) from "_s + s.lines + u" where "_s + s.link + u" = ?"_s, { s_number }), 0);
        other.reset();
        second.close();
    }

    void aColleagueChangedTheRecordOnScreen_data()
    {
        QTest::addColumn<Colleague>("colleague");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("message");
        QTest::newRow("export contract deleted under a paged list")
            << Colleague::DeletedUnderAPagedList << u"export contract"_s << s_conflict;
        QTest::newRow("document sheet deleted under a paged list")
            << Colleague::DeletedUnderAPagedList << u"document sheet"_s << s_conflict;
        QTest::newRow("supplier deleted under a paged list")
            << Colleague::DeletedUnderAPagedList << u"supplier"_s << s_conflict;
        QTest::newRow("contract renumbered under its letter of credit")
            << Colleague::RenumberedTheContract << u"letter of credit"_s
            << u"合同编号 X261200417 已被其他用户改为 X261200999，请取消后重新打开本信用证再修改！"_s;
    }

    // A colleague deleted the record this operator edits, after the list's keys were read (the
    // list shows it empty), or renumbered the contract this operator's letter of credit names: OK
    // says so, in the window's words, instead of a required field or a contract that does not
    // exist; nothing is written.
    void aColleagueChangedTheRecordOnScreen()
    {
        QFETCH(Colleague, colleague);
        QFETCH(QString, subject);
        QFETCH(QString, message);
        SettingsTestSupport::openDatabase(m_db);
        if (QTest::currentTestFailed())
            return;
        QString error;
        Database second = m_db->openAnother(&error);
        QVERIFY2(second.isValid(), qPrintable(error));
        const auto closeSecond = qScopeGuard([&second] { second.close(); });

        if (colleague == Colleague::RenumberedTheContract) {
            QVERIFY(m_db->exec(u"insert into yy_gw_wxht_h (htbh, khmc) values (?, ?)"_s,
                { u"X261200417"_s, u"NORDIC HOME FURNISHING IMPORTERS AB STOCKHOLM"_s }));
            QVERIFY(m_db->exec(u"insert into yy_gw_wxht_b (htbh, cpmc, sl, je) values (?, ?, ?, ?)"_s,
                { u"X261200417"_s, u"GLAZED STONEWARE DINNER SET OF SIXTEEN PIECES"_s, 1200, 1250000.5 }));
            QVERIFY(m_db->exec(u"insert into yy_xyz_nh (xyzh, khmc) values (?, ?)"_s,
                { u"XY261200001"_s, u"NORDIC HOME FURNISHING IMPORTERS AB STOCKHOLM"_s }));
            QVERIFY(m_db->exec(u"insert into yy_xyz_nb (xyzh, htbh, sl, je) values (?, ?, ?, ?)"_s,
                { u"XY261200001"_s, u"X261200417"_s, 1200, 1250000.5 }));
            std::unique_ptr<HeaderLinesForm> contracts(open(subjects().value(u"export contract"_s), second));
            QVERIFY(contracts->recordset()->find(u"htbh"_s, u"X261200417"_s));
            m_window = open(subjects().value(u"letter of credit"_s), m_db->database());
            QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
            QVERIFY2(HeaderLinesTestSupport::typeCell(
                         window(), 0, YY_XyZ_New_Rpt::Beizhu, u"DOCUMENTS BY COURIER"_s),
                qPrintable(m_prompter->lastMessage()));

            contracts->editRecord();
            QVERIFY(WindowDriver::type(contracts.get(), u"Text1(0)"_s, u"X261200999"_s));
            QVERIFY2(contracts->saveRecord(), qPrintable(m_prompter->lastMessage()));
            QCOMPARE(count(u"select count(*) from yy_xyz_nb where htbh = ?"_s, { u"X261200999"_s }), 1);

            m_prompter->clear();
            QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
            QCOMPARE(m_prompter->lastMessage(), message);
            QVERIFY(window()->isEditing());
            QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
            QCOMPARE(count(u"select count(*) from yy_xyz_nb where beizhu is not null"_s), 0);
            return;
        }

        // Sixty records, read five a page; after the keys are read, the colleague deletes one far down
        // the list, on a page not read yet.
        const int pageSize = Recordset::defaultPageSize();
        Recordset::setDefaultPageSize(5);
        const auto restore = qScopeGuard([pageSize] { Recordset::setDefaultPageSize(pageSize); });
        QString table;
        QString key;
        std::function<RecordForm *()> make;
        std::function<bool(RecordForm *)> change;
        QString lines;
        if (subject == u"supplier") {
            table = u"yy_gyszl"_s;
            key = u"gfbh"_s;
            make = [] { return new yy_GYszl; };
            change = [](RecordForm *form) {
                return WindowDriver::type(
                    form, u"Text1(1)"_s, u"NINGBO BEILUN FAR EAST IMPORT AND EXPORT BRANCH 3"_s);
            };
        } else {
            const Subject s = subjects().value(subject);
            table = s.header;
            key = s.key;
            lines = s.lines;
            make = [s] { return s.make(); };
            change = [s](RecordForm *form) {
                return HeaderLinesTestSupport::typeCell(
                    qobject_cast<HeaderLinesForm *>(form), -1, s.column, s.typed);
            };
        }
        for (int i = 1; i <= 60; ++i) {
            QVERIFY(m_db->exec(u"insert into "_s + table + u" ("_s + key + u") values (?)"_s,
                { u"K-2026-%1"_s.arg(i, 4, 10, QChar(u'0')) }));
        }
        m_window = make();
        m_window->recordset()->setDatabase(m_db->database());
        m_window->show();
        BackgroundRead::waitForAll();
        QVERIFY(m_window->recordset()->isPaged());
        QCOMPARE(m_window->recordset()->recordCount(), 60);
        QVERIFY(Sql::execute(second, u"delete from "_s + table + u" where "_s + key + u" = ?"_s,
            { u"K-2026-0051"_s }, &error));
        QVERIFY(m_window->recordset()->moveTo(50));
        QVERIFY(m_window->recordset()->isGone(50));
        QCOMPARE(Sql::text(m_window->recordset()->value(key)), QString());

        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        QVERIFY2(change(m_window), qPrintable(m_prompter->lastMessage()));
        m_prompter->clear();
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QCOMPARE(m_prompter->lastMessage(), message);
        QCOMPARE(m_window->state(), RecordForm::State::Editing);
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
        QCOMPARE(count(u"select count(*) from "_s + table), 59);
        if (!lines.isEmpty())
            QCOMPARE(count(u"select count(*) from "_s + lines), 0);
    }

    void aDeleteUnderWayIsWaitedFor_data()
    {
        QTest::addColumn<QString>("subject");
        for (auto it = subjects().cbegin(); it != subjects().cend(); ++it)
            QTest::addRow("%s", qPrintable(it.key())) << it.key();
    }

    // Another workstation is deleting the document (header locked, lines gone, the header next)
    // at the moment this operator presses OK: the save waits for that delete, then finds the
    // document gone and is refused; it never writes its line between the two deletes.
    void aDeleteUnderWayIsWaitedFor()
    {
        QFETCH(QString, subject);
        const Subject s = subjects().value(subject);
        SettingsTestSupport::openDatabase(m_db);
        if (QTest::currentTestFailed())
            return;
        store(s);
        m_window = open(s, m_db->database());
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        QVERIFY2(changeLine(s), qPrintable(m_prompter->lastMessage()));

        const Database database = m_db->database();
        const QString lock = database.kind() == Database::Kind::Postgres ? u" for update"_s : QString();
        std::atomic<bool> deleting = false;
        QString error;
        bool deleted = false;
        std::thread other([&] {
            Database second = database.openAnother(&error);
            if (second.isValid()) {
                Transaction transaction(second);
                if (transaction.isActive()
                    && Sql::column(second,
                           u"select row_id from "_s + s.header + u" where "_s + s.key + u" = ?"_s + lock,
                           { s_number }, &error)
                           .size() == 1
                    && Sql::execute(second, u"delete from "_s + s.lines + u" where "_s + s.link + u" = ?"_s,
                        { s_number }, &error)) {
                    deleting = true;
                    QThread::msleep(300);
                    deleted = Sql::execute(second, u"delete from "_s + s.header + u" where "_s + s.key + u" = ?"_s,
                                  { s_number }, &error)
                        && transaction.commit();
                }
                second.close();
            }
            deleting = true;
        });
        while (!deleting)
            QThread::msleep(5);
        m_prompter->clear();
        const bool clicked = WindowDriver::click(m_window, u"CmdOK"_s);
        other.join();
        QVERIFY2(deleted, qPrintable(error));
        QVERIFY(clicked);
        QVERIFY(window()->isEditing());
        QCOMPARE(m_prompter->lastMessage(), u"记录已被其他用户修改或删除，请重新打开窗口后再试。"_s);
        QCOMPARE(count(u"select count(*) from "_s + s.lines), 0);
        QCOMPARE(stranded(s), 0);
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
    }
};

QTEST_MAIN(tst_HeaderLinesSave)
#include "tst_headerlinessave.moc"
