#include "booking/cy_dcd_rpt.h"
#include "contracts/yy_cght.h"
#include "contracts/yy_wxht.h"
#include "contracts/yy_xyz_new_rpt.h"
#include "docsheet/yy_dz_mxb.h"
#include "platform/db/backgroundread.h"
#include "platform/db/sql.h"
#include "platform/grid/linegrid.h"
#include "shipping/cy_hytd_djb.h"
#include "tests/forms/headerlinestestsupport.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/windowdriver.h"
#include "verification/yy_sspj_djb.h"

#include <QPointer>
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

} // namespace

Q_DECLARE_METATYPE(Move)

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
