/*
 * Checks the letter-of-credit side of the sheet window against a seeded database. open() adds
 * contracts H1 and H2 and two letters of credit linked to H1, one full and one with only its
 * number, plus a link to some other contract. It then opens the window and presses Cmdadd. Picks
 * go through HeaderLinesTestSupport::pickCombo. Results are read from the header recordset and the
 * text boxes, and after CmdOK from yy_mxb_h under the number thisMonth(1). The prompter's message
 * count shows whether a failure was reported.
 */
#include "docsheet/docsheetwindows.h"
#include "docsheet/yy_dz_mxb.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/ui/fieldformat.h"
#include "tests/forms/headerlinestestsupport.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/windowdriver.h"

#include <QComboBox>
#include <QDate>
#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The number the window proposes for a new sheet: "FP", today's yyMM, then the serial padded to
// five digits. In March 2025, serial 1 gives FP250300001.
QString thisMonth(int serial)
{
    return u"FP"_s + QDate::currentDate().toString(u"yyMM"_s) + u"%1"_s.arg(serial, 5, 10, QLatin1Char('0'));
}

} // namespace

// The sheet window's letter-of-credit side on a real database: the contract pick offers the
// contract's letters of credit in the L/C box, and an L/C pick copies the letter's terms.
class tst_LetterOfCreditFill : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    QPointer<RecordForm> m_window;

    // Null if the open window is not a YY_DZ_MXB.
    YY_DZ_MXB *window() const { return qobject_cast<YY_DZ_MXB *>(m_window.data()); }
    QComboBox *letterBox() const { return window()->combo(YY_DZ_MXB::LetterOfCreditCombo); }
    // Reads a column of the current header record, which is where the fills write.
    QVariant value(const QString &column) const { return window()->recordset()->value(column); }

    void open()
    {
        SettingsTestSupport::openDatabase(m_db);
        if (QTest::currentTestFailed())
            return;
        // H1 on two letters of credit, H2 on none.
        for (const QString &contract : { u"H1"_s, u"H2"_s }) {
            // Both contracts have the same customer and currency and one line of 10 × 2.5 = 25;
            // that amount is the kzje the tests expect after a contract pick.
            QVERIFY(m_db->exec(u"insert into yy_gw_wxht_h (htbh, khmc, bizh) values (?, ?, ?)"_s,
                { contract, u"ACME LTD"_s, u"USD"_s }));
            QVERIFY(m_db->exec(u"insert into yy_gw_wxht_b (htbh, cpbh, cpmc, sl, dj, je) values (?, ?, ?, ?, ?, ?)"_s,
                { contract, u"A100"_s, u"FRAME"_s, 10, 2.5, 25.0 }));
        }
        // The full letter: padded bank names, one with an embedded newline, EUR and 500.5, so the
        // tests can tell copied values from the contract's.
        QVERIFY(m_db->exec(u"insert into yy_xyz_nh (xyzh, kzrq, kzyh, tzyh, yfyh, bizh, xyzlb, fpzy, zhuanchuan, "
                           "xyzyxq, kzhbm, kzje) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
            { u"XY250300002"_s, QDate(2025, 3, 5).startOfDay(), u"  O'BRIEN BANK  "_s, u" ADVISING\nBANK "_s,
                u" NEGOTIATING "_s, u"EUR"_s, u"30 Days"_s, u"Not-Allowed"_s, u"Allowed"_s,
                QDate(2025, 9, 30).startOfDay(), u" B-7 "_s, 500.5 }));
        // This letter gives only its number, every other term NULL; laterPickWinsAndEmptyList
        // picks it to copy NULLs.
        QVERIFY(m_db->exec(u"insert into yy_xyz_nh (xyzh) values (?)"_s, { u"XY250300001"_s }));
        // H1 is linked to two letters, and XY250300009 to another contract, so the H1 list must
        // not offer it.
        QVERIFY(m_db->exec(u"insert into yy_xyz_nb (xyzh, htbh) values (?, ?), (?, ?), (?, ?)"_s,
            { u"XY250300002"_s, u"H1"_s, u"XY250300001"_s, u"H1"_s, u"XY250300009"_s, u"OTHER"_s }));
        SettingsTestSupport::openWindow(m_window, u"YY_DZ_MXB"_s);
        // A new sheet is started, so the picks fill an unsaved header.
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
    }

    void pickCombo(int index, const QString &text)
    {
        QVERIFY2(HeaderLinesTestSupport::pickCombo(window(), index, text), qPrintable(text));
    }

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void initTestCase()
    {
        SettingsTestSupport::initTestCase();
        registerDocsheetWindows();
    }
    void init() { SettingsTestSupport::init(m_prompter); }
    void cleanup() { SettingsTestSupport::cleanup(m_window, m_prompter, m_db); }

    void contractThenLetterOfCredit()
    {
        open();
        // The L/C box stays empty until a contract is picked.
        QCOMPARE(letterBox()->count(), 0);
        // Text typed before the contract pick survives the list being filled, but trimmed (the
        // check below expects "TYPED").
        letterBox()->setEditText(u" TYPED "_s);
        pickCombo(YY_DZ_MXB::ContractCombo, u"H1"_s);
        QCOMPARE(m_prompter->messages().size(), 0);
        QCOMPARE(letterBox()->count(), 2);
        // Entries come in ascending number order, although the full letter was inserted first.
        QCOMPARE(letterBox()->itemText(0), u"XY250300001"_s);
        QCOMPARE(letterBox()->itemText(1), u"XY250300002"_s);
        QCOMPARE(letterBox()->currentText(), u"TYPED"_s);
        QCOMPARE(value(u"bizh"_s).toString(), u"USD"_s);
        QCOMPARE(value(u"kzje"_s).toDouble(), 25.0);

        pickCombo(YY_DZ_MXB::LetterOfCreditCombo, u"XY250300002"_s);
        QCOMPARE(m_prompter->messages().size(), 0);
        // The issuing bank is shown without its padding.
        QCOMPARE(WindowDriver::text(m_window, u"Text1(13)"_s), u"O'BRIEN BANK"_s);
        QCOMPARE(WindowDriver::text(m_window, u"Text1(4)"_s), u"EUR"_s);
        QCOMPARE(value(u"kzje"_s).toDouble(), 500.5);

        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        // CmdOK turning disabled shows the save was accepted; if not, the prompter's last message
        // is reported.
        QVERIFY2(!WindowDriver::isEnabled(m_window, u"CmdOK"_s), qPrintable(m_prompter->lastMessage()));
        const Database db = m_db->database();
        auto stored = [&db](const QString &column) {
            return Sql::scalar(db, u"select "_s + column + u" from yy_mxb_h where fpbh = ?"_s, { thisMonth(1) });
        };
        // kzyh and tzyh are expected trimmed (inner newline kept), while yfyh and kzhbm keep their
        // blanks as stored.
        const QList<std::pair<QString, QString>> expected { { u"xyzh"_s, u"XY250300002"_s },
            { u"kzyh"_s, u"O'BRIEN BANK"_s }, { u"tzyh"_s, u"ADVISING\nBANK"_s }, { u"yfyh"_s, u" NEGOTIATING "_s },
            { u"bizh"_s, u"EUR"_s }, { u"xyzlb"_s, u"30 Days"_s }, { u"fpzy"_s, u"Not-Allowed"_s },
            { u"zhuanchuan"_s, u"Allowed"_s }, { u"kzhbm"_s, u" B-7 "_s } };
        for (const auto &[column, text] : expected)
            QCOMPARE(stored(column).toString(), text);
        QCOMPARE(stored(u"kzje"_s).toDouble(), 500.5);
        QCOMPARE(FieldFormat::toDate(stored(u"kzrq"_s)), QDate(2025, 3, 5));
        QCOMPARE(FieldFormat::toDate(stored(u"xyzyxq"_s)), QDate(2025, 9, 30));
    }

    // NULL terms are copied as NULL over what the sheet held; a contract picked afterwards takes
    // back the currency and the amount; a contract without letters of credit empties the box.
    void laterPickWinsAndEmptyList()
    {
        open();
        pickCombo(YY_DZ_MXB::ContractCombo, u"H1"_s);
        pickCombo(YY_DZ_MXB::LetterOfCreditCombo, u"XY250300002"_s);
        // Picking the bare letter after the full one overwrites its terms with NULLs.
        pickCombo(YY_DZ_MXB::LetterOfCreditCombo, u"XY250300001"_s);
        QVERIFY(value(u"kzyh"_s).isNull());
        QVERIFY(value(u"kzje"_s).isNull());
        QVERIFY(value(u"kzrq"_s).isNull());
        // Picking H2 restores the currency and amount from that contract, empties the box and
        // clears the letter number.
        pickCombo(YY_DZ_MXB::ContractCombo, u"H2"_s);
        QCOMPARE(value(u"bizh"_s).toString(), u"USD"_s);
        QCOMPARE(value(u"kzje"_s).toDouble(), 25.0);
        QCOMPARE(letterBox()->count(), 0);
        QCOMPARE(letterBox()->currentText(), QString());
        QVERIFY(Sql::text(value(u"xyzh"_s)).isEmpty());
    }

    // The number is looked up without the blanks around it, as a padded entry of the list gives it.
    void numberLookedUpTrimmed()
    {
        open();
        // A padded entry is added by hand, since the lists read from the database carry none.
        letterBox()->addItem(u" XY250300002  "_s);
        pickCombo(YY_DZ_MXB::LetterOfCreditCombo, u" XY250300002  "_s);
        QCOMPARE(m_prompter->messages().size(), 0);
        QCOMPARE(value(u"bizh"_s).toString(), u"EUR"_s);
        QCOMPARE(value(u"kzje"_s).toDouble(), 500.5);
        QCOMPARE(WindowDriver::text(m_window, u"Text1(13)"_s), u"O'BRIEN BANK"_s);
    }

    void failedReadChangesNothing()
    {
        open();
        pickCombo(YY_DZ_MXB::ContractCombo, u"H2"_s);
        letterBox()->addItem(u"XY250300002"_s);
        // Dropping the letters table makes the lookup fail. It must report one message and leave
        // H2's currency and amount in place.
        QVERIFY(m_db->exec(u"drop table yy_xyz_nh"_s));
        pickCombo(YY_DZ_MXB::LetterOfCreditCombo, u"XY250300002"_s);
        QCOMPARE(m_prompter->messages().size(), 1);
        QCOMPARE(value(u"bizh"_s).toString(), u"USD"_s);
        QCOMPARE(value(u"kzje"_s).toDouble(), 25.0);

        // With the link table gone and H1's currency changed to GBP, picking H1 must fail as a
        // whole. The messages reach two, the currency stays USD, the lines stay as they were and
        // the box keeps its one entry.
        QVERIFY(m_db->exec(u"drop table yy_xyz_nb"_s));
        QVERIFY(m_db->exec(u"update yy_gw_wxht_h set bizh = ? where htbh = ?"_s, { u"GBP"_s, u"H1"_s }));
        const int lines = window()->lineRecordset()->recordCount();
        pickCombo(YY_DZ_MXB::ContractCombo, u"H1"_s);
        QCOMPARE(m_prompter->messages().size(), 2);
        QCOMPARE(value(u"bizh"_s).toString(), u"USD"_s);
        QCOMPARE(window()->lineRecordset()->recordCount(), lines);
        QCOMPARE(letterBox()->count(), 1);
    }
};

QTEST_MAIN(tst_LetterOfCreditFill)
#include "tst_letterofcreditfill.moc"
