#include "contracts/yy_wxht.h"
#include "forms/headerlinesform.h"
#include "platform/db/backgroundread.h"
#include "platform/db/sql.h"
#include "tests/forms/headerlinestestsupport.h"
#include "tests/frame/everywindow.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/windowdriver.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;

// Codes, numbers and document numbers refuse the invisible characters a paste can carry (a bell,
// an escape, the right-to-left override and the other bidirectional controls, the zero-width and
// other format characters, the tags beyond the first plane, the line and paragraph separators) as
// every box refuses a NUL: OK is refused with the character named, the window stays in its edit,
// and the stored code is the one it was. After a code, where trimming acts, such a character would
// make a second code that looks like the first.
class tst_ControlCharacters : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    QPointer<RecordForm> m_window;

    int count(const QString &statement, const QVariantList &values = {}) const
    {
        return Sql::scalar(m_db->database(), statement, values).toInt();
    }

    // Pastes text over what a line box (or a combo box's line) shows, as the operator does.
    bool paste(const QString &name, const QString &text) const
    {
        QWidget *widget = WindowDriver::find(m_window, name);
        auto *edit = qobject_cast<QLineEdit *>(widget);
        if (auto *combo = qobject_cast<QComboBox *>(widget))
            edit = combo->lineEdit();
        if (!edit || edit->isReadOnly())
            return false;
        edit->setFocus();
        edit->selectAll();
        QGuiApplication::clipboard()->setText(text);
        edit->paste();
        return edit->text() == text;
    }

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void initTestCase()
    {
        SettingsTestSupport::initTestCase();
        EveryWindow::registerAll();
    }
    void init() { SettingsTestSupport::init(m_prompter); }
    void cleanup() { SettingsTestSupport::cleanup(m_window, m_prompter, m_db); }

    void aCodeRefusesAControlCharacter_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("stored"); // the row the window opens on
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("code"); // as stored
        QTest::addColumn<QString>("box"); // where the code is typed; empty: a line's cell
        QTest::addColumn<int>("lineColumn");
        QTest::addColumn<int>("control"); // a code point
        QTest::addColumn<bool>("after"); // typed after the stored code, not inside a new one

        // Each window over a stored record of real length, and where its code is typed.
        struct Place
        {
            QString window;
            QString stored;
            QString table;
            QString column;
            QString code;
            QString box;
            int lineColumn = -1;
        };
        const QString contract = u"insert into yy_gw_wxht_h (htbh, khmc) values ('X261200417', "
                                 "'NORDIC HOME FURNISHING IMPORTERS AB STOCKHOLM')"_s;
        const Place goods { u"yy_cpbj"_s,
            u"insert into yy_bzdj (cpbh, cpmc) values ('CP-2026-00417', 'GLAZED STONEWARE DINNER SET OF SIXTEEN "
            "PIECES')"_s,
            u"yy_bzdj"_s, u"cpbh"_s, u"CP-2026-00417"_s, u"Text(0)"_s };
        const Place customer { u"YY_GWKH_ZL"_s,
            u"insert into yy_gwkh_zl (khbh, khmc) values ('KDUP', 'KAUFHAUS DUPONT UND SOEHNE GMBH HAMBURG')"_s,
            u"yy_gwkh_zl"_s, u"khbh"_s, u"KDUP"_s, u"Text1(0)"_s };
        const Place supplier { u"yy_GYszl"_s,
            u"insert into yy_gyszl (gfbh, zwmc) values ('S-NB-0001', '宁波北仑远东进出口贸易有限公司第一分公司')"_s,
            u"yy_gyszl"_s, u"gfbh"_s, u"S-NB-0001"_s, u"Text1(0)"_s };
        const Place currency { u"sys_bzsz"_s,
            u"insert into sys_bzsz (bzbh, bizh, bzcode, hl) values ('$0001', 'USD', '美元', 7.1)"_s, u"sys_bzsz"_s,
            u"bzbh"_s, u"$0001"_s, u"Text(0)"_s };
        const Place contractNumber { u"YY_WXHT"_s, contract, u"yy_gw_wxht_h"_s, u"htbh"_s, u"X261200417"_s,
            u"Text1(0)"_s };
        const Place contractLine { u"YY_WXHT"_s, contract, u"yy_gw_wxht_b"_s, u"cpbh"_s, {}, {}, int(YY_WXHT::Cpbh) };
        const Place sheet { u"YY_DZ_MXB"_s,
            u"insert into yy_mxb_h (fpbh, htbh) values ('FP261200417', 'X261200417')"_s, u"yy_mxb_h"_s, u"fpbh"_s,
            u"FP261200417"_s, u"Text1(0)"_s };
        const Place bill { u"cy_HYtD_DjB"_s,
            u"insert into cy_hytd_djb_h (tdhm, cw_tdhm) values ('TD261200001', 'COSU6123456780')"_s,
            u"cy_hytd_djb_h"_s, u"cw_tdhm"_s, u"COSU6123456780"_s, u"Text(11)"_s };
        const Place dispatch { u"CY_Pcd_Djb"_s,
            u"insert into cy_pcd_rpt (pcdh, djrq, fpbh) values ('PC0417', '2026-12-14', '')"_s, u"cy_pcd_rpt"_s,
            u"pcdh"_s, u"PC0417"_s, u"Text(0)"_s };
        const Place registerNumber { u"YY_SsPj_DJB"_s,
            u"insert into yy_ssdj_h (djid, fpbh, zzsfph) values ('R1', 'FP261200417', '04417822')"_s,
            u"yy_ssdj_h"_s, u"zzsfph"_s, u"04417822"_s, u"Text1(0)"_s };
        const auto row = [](const char *name, const Place &at, int control, bool after) {
            QTest::newRow(name) << at.window << at.stored << at.table << at.column << at.code << at.box
                                << at.lineColumn << control << after;
        };

        row("goods code, bell", goods, 0x0007, false);
        row("goods code, right-to-left override", goods, 0x202e, false);
        row("supplier code, left-to-right mark", supplier, 0x200e, false);
        row("currency code, left-to-right isolate", currency, 0x2066, false);
        row("contract number, Arabic letter mark", contractNumber, 0x061c, false);
        row("invoice number of a sheet, escape", sheet, 0x001b, false);
        row("number of a bill of lading, left-to-right embedding", bill, 0x202a, false);
        row("dispatch order number, pop directional isolate", dispatch, 0x2069, false);
        row("VAT invoice number of a register, delete", registerNumber, 0x007f, false);
        row("goods code of a contract line, right-to-left mark", contractLine, 0x200f, false);

        // The format characters, by category, and the separators that trimming would take.
        row("customer code, zero-width space after it", customer, 0x200b, true);
        row("contract number, line separator after it", contractNumber, 0x2028, true);
        row("contract number, paragraph separator after it", contractNumber, 0x2029, true);
        row("goods code, zero-width non-joiner", goods, 0x200c, false);
        row("supplier code, zero-width joiner after it", supplier, 0x200d, true);
        row("currency code, byte order mark", currency, 0xfeff, false);
        row("invoice number of a sheet, word joiner after it", sheet, 0x2060, true);
        row("number of a bill of lading, soft hyphen", bill, 0x00ad, false);
        row("dispatch order number, combining grapheme joiner after it", dispatch, 0x034f, true);
        row("VAT invoice number of a register, Mongolian vowel separator", registerNumber, 0x180e, false);
        row("contract number, invisible plus (a format character of no list)", contractNumber, 0x2064, false);
        row("goods code of a contract line, tag letter beyond the first plane", contractLine, 0xe0041, false);
        row("goods code of a contract line, cancel tag after it", contractLine, 0xe007f, true);
    }

    void aCodeRefusesAControlCharacter()
    {
        QFETCH(QString, window);
        QFETCH(QString, stored);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, code);
        QFETCH(QString, box);
        QFETCH(int, lineColumn);
        QFETCH(int, control);
        QFETCH(bool, after);
        SettingsTestSupport::openDatabase(m_db);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(m_db->exec(stored));
        SettingsTestSupport::openWindow(m_window, window);
        QVERIFY(m_window);
        BackgroundRead::waitForAll();
        QVERIFY(m_window->recordset()->hasCurrent());
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));

        // Pasted from a mail, the character sits inside the code or after it, unseen.
        const QString invisible = QStringView(QChar::fromUcs4(char32_t(control))).toString();
        const QString typed = after ? (code.isEmpty() ? u"CP-2026-00418"_s : code) + invisible
                                    : u"CP-2026-"_s + invisible + u"00418"_s;
        const QString refusal = u"编号中含有看不见的控制字符（U+%1），请删去后再试。"_s.arg(
            QString::number(control, 16).toUpper().rightJustified(4, u'0'));
        m_prompter->clear();
        if (box.isEmpty()) {
            auto *form = qobject_cast<HeaderLinesForm *>(m_window.data());
            QVERIFY(form);
            QVERIFY(!HeaderLinesTestSupport::typeCell(form, -1, lineColumn, typed));
            QCOMPARE(m_prompter->lastMessage(), refusal);
            QCOMPARE(form->lineRecordset()->recordCount(), 0);
        } else {
            QVERIFY(paste(box, typed));
            QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
            QCOMPARE(m_prompter->lastMessage(), refusal);
            QCOMPARE(m_window->state(), RecordForm::State::Editing);
        }
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
        QCOMPARE(count(u"select count(*) from "_s + table + u" where "_s + column + u" = ?"_s, { typed }), 0);
        if (!code.isEmpty())
            QCOMPARE(
                count(u"select count(*) from "_s + table + u" where "_s + column + u" = ?"_s, { code }), 1);
    }
};

QTEST_MAIN(tst_ControlCharacters)
#include "tst_controlcharacters.moc"
