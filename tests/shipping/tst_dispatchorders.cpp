/*
 * Drives the CY_Pcd_Djb record window through its own buttons, boxes and text fields on a real
 * test database, once per backend row, and checks both what the window shows and what lands in
 * cy_pcd_rpt. open() seeds companies, one trucker and invoices, insertOrder() adds orders that
 * already exist, and show() opens the window, so the window reads whatever was seeded before it. A
 * test then clicks Cmdadd or Cmdedit, fills fields with enter() and pick(), presses CmdOK and
 * reads the row back with stored() and count(), while m_prompter records each message box and its
 * style. Print tests capture the report document through ReportCapture instead of showing it.
 */
#include "frame/mainwindow.h"
#include "frame/tooltable.h"
#include "platform/db/documentnumber.h"
#include "platform/db/sql.h"
#include "platform/report/ui/reportsettings.h"
#include "platform/report/ui/reportwindow.h"
#include "platform/ui/fieldformat.h"
#include "platform/ui/windowregistry.h"
#include "shipping/cy_pcd_djb.h"
#include "shipping/shippingwindows.h"
#include "tests/forms/headerlinestestsupport.h"
#include "tests/platform/report/reportcasefixture.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/freexlreader.h"
#include "tests/support/reportcapture.h"
#include "tests/support/windowdriver.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

// The dispatch-order window as the main window opens it, on a real database.
class tst_DispatchOrders : public QObject
{
    Q_OBJECT

private:
    // Opened by open(), so every test that touches the database or the window calls open() before
    // show().
    std::unique_ptr<TestDatabase> m_db;
    // Stands in for message boxes: tests read the text through lastMessage() and messages() and
    // the box style through last()->style, and answer() sets the reply before a confirming button
    // such as Cmddelete.
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // A QPointer, so it reads null rather than dangling once the window is destroyed.
    QPointer<RecordForm> m_window;

    // Gives null if the open form is not a CY_Pcd_Djb; tests use it only for invoiceList().
    CY_Pcd_Djb *window() const { return qobject_cast<CY_Pcd_Djb *>(m_window.data()); }

    // The seed has three companies, one with an apostrophe in its name, and one trucker. It also
    // has four invoices: F001 and F002 for the first company, F003 for the second and F004 for the
    // third. F001 and F002 carry a container number with a seal after the slash.
    void open()
    {
        SettingsTestSupport::openDatabase(m_db);
        QVERIFY2(m_db->error().isEmpty(), qPrintable(m_db->error()));
        // The apostrophe is bound as a parameter, so the window's own lookups are what the
        // apostrophe tests.
        QVERIFY(m_db->exec(u"insert into sys_gsmc (gsmc, e_gsmc, gsdz, e_gsdz, gs_phone, gs_fax) values "
                           "(?, ?, ?, ?, ?, ?), (?, ?, ?, ?, ?, ?), (?, ?, ?, ?, ?, ?)"_s,
            { u"甲进出口公司"_s, u"JIA TRADING"_s, u"上海路1号"_s, u"1 Shanghai Rd"_s, u"021-1"_s, u"021-2"_s,
                u"乙公司"_s, u"YI CO"_s, u"北京路"_s, u"Beijing Rd"_s, u"010-1"_s, u"010-2"_s, u"O'Hara 公司"_s,
                u"O'HARA"_s, u"x"_s, u"x"_s, u"x"_s, u"x"_s }));
        QVERIFY(m_db->exec(u"insert into sys_tcgs (gsmc, ywmc, dizhi, phone, fax, lxr) values (?, ?, ?, ?, ?, ?)"_s,
            { u"快运拖车"_s, u"FAST TRUCKS"_s, u"港区1号"_s, u"0532-1"_s, u"0532-2"_s, u"张三"_s }));
        QVERIFY(m_db->exec(u"insert into yy_mxb_h (fpbh, gsmc, htbh, jzxh) values (?, ?, ?, ?), (?, ?, ?, ?), "
                           "(?, ?, ?, ?), (?, ?, ?, ?)"_s,
            { u"F001"_s, u"甲进出口公司"_s, u"X0001"_s, u"TGHU1/S1"_s, u"F002"_s, u"甲进出口公司"_s, u"X0002"_s,
                u"TGHU2/S2"_s, u"F003"_s, u"乙公司"_s, u"X0003"_s, u"TGHU3"_s, u"F004"_s, u"O'Hara 公司"_s,
                u"X0004"_s, u"TGHU4"_s }));
    }

    // Each order carries the same fixed company, trucker, escg 2, fee 1500.5, remark and zhdz. The
    // print tests rely on the fee and the remark being absent from the letter and on zhdz reading
    // 仓库A.
    void insertOrder(const QString &number, const QString &invoice = {}, const QDate &date = QDate(2026, 3, 5))
    {
        QVERIFY(m_db->exec(u"insert into cy_pcd_rpt (pcdh, djrq, pcgs, e_gsmc, tcgs, fpbh, escg, pcfy, beizhu, zhdz) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
            { number, date, u"甲进出口公司"_s, u"JIA TRADING"_s, u"快运拖车"_s, invoice.isNull() ? u""_s : invoice, 2, 1500.5, u"备注不打印"_s,
                u"仓库A"_s }));
    }

    // Opens the form by its registered name and stores it in m_window.
    void show() { SettingsTestSupport::openWindow(m_window, u"CY_Pcd_Djb"_s); }

    // Returns false when the field is read-only or the combo is disabled, so QVERIFY(enter(...))
    // also asserts that the field is editable while adding or editing.
    bool enter(const QString &name, const QString &text)
    {
        auto *edit = qobject_cast<QLineEdit *>(WindowDriver::find(m_window, name));
        if (!edit) {
            // With no line edit of that name, the name is taken as a combo and its edit text is
            // set directly.
            auto *box = WindowDriver::get<QComboBox>(m_window, name);
            if (!box || !box->isEnabled())
                return false;
            box->setEditText(text);
            return true;
        }
        if (edit->isReadOnly())
            return false;
        // Focus is given first so that a later focus move, as in leavingChecks, fires the field's
        // leaving check. selectAll plus insert replaces the whole text, and an empty text clears
        // it.
        edit->setFocus();
        edit->selectAll();
        edit->insert(text);
        // True only if the edit ends up holding exactly the typed text.
        return edit->text() == text;
    }

    // Chooses an entry in Combo1(n) as a user would. setCurrentIndex alone does not emit activated
    // in Qt, so the signal is emitted by hand to run the window's pick handling.
    void pick(int combo, const QString &entry)
    {
        auto *box = WindowDriver::get<QComboBox>(m_window, u"Combo1(%1)"_s.arg(combo));
        QVERIFY(box);
        const int index = box->findText(entry);
        // Fails with the entry's name when it is not listed, for example an invoice already
        // dispatched or one of another company.
        QVERIFY2(index >= 0, qPrintable(entry));
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }

    // The column name is joined into the SQL text, so callers pass only the literal column names
    // of cy_pcd_rpt.
    QString stored(const QString &column, const QString &number) const
    {
        return Sql::text(
            Sql::scalar(m_db->database(), u"select "_s + column + u" from cy_pcd_rpt where pcdh = ?"_s, { number }));
    }

    int count() const { return Sql::scalar(m_db->database(), u"select count(*) from cy_pcd_rpt"_s).toInt(); }
    // Whether CmdOK is enabled stands in for "still adding or editing": a refused save leaves it
    // enabled, and a completed one disables it.
    bool editing() const { return WindowDriver::isEnabled(m_window, u"CmdOK"_s); }

    // Clicks Cmdprint and returns the report document the click produced.
    ReportDocument printed() { return ReportCapture::clicked(m_window, u"Cmdprint"_s); }

private Q_SLOTS:
    // One row per backend, so every test runs on each database; twoConnectionsGetDistinctNumbers
    // reads the row through QFETCH_GLOBAL.
    void initTestCase_data() { TestDatabase::addBackendRows(); }

    // Windows start unregistered and only the shipping windows are added. Layouts come from the
    // source tree named by CORVANE_SOURCE_DIR, which the print tests need.
    void initTestCase()
    {
        SettingsTestSupport::initTestCase(SettingsTestSupport::Windows::Unregistered);
        registerShippingWindows();
        ReportSettings::setLayoutFolders({ qEnvironmentVariable("CORVANE_SOURCE_DIR") + u"/layouts"_s });
    }

    void init() { SettingsTestSupport::init(m_prompter); }
    void cleanup() { SettingsTestSupport::cleanup(m_window, m_prompter, m_db); }

    // Permission 12 maps to Tool105, and dispatching that tool from the main window leaves the
    // form in the registry. The form has text boxes Text(0) to Text(16), combos Combo1(0) to
    // Combo1(3) and the grid.
    void toolOpensTheWindow()
    {
        open();
        QCOMPARE(toolForPermission(12), u"Tool105"_s);
        main_FRM mainWindow;
        mainWindow.dispatch(u"Tool105"_s);
        m_window = qobject_cast<RecordForm *>(WindowRegistry::instance().existing(u"CY_Pcd_Djb"_s));
        QVERIFY(m_window);
        QCOMPARE(m_window->windowTitle(), u"派车单录入表"_s);
        for (int i = 0; i <= 16; ++i)
            QVERIFY(WindowDriver::find(m_window, u"Text(%1)"_s.arg(i)));
        for (int i = 0; i <= 3; ++i)
            QVERIFY(WindowDriver::get<QComboBox>(m_window, u"Combo1(%1)"_s.arg(i)));
        QVERIFY(WindowDriver::find(m_window, u"TDBGrid3"_s));
        // Locked with the text boxes while browsing.
        QVERIFY(!WindowDriver::isEnabled(m_window, u"Combo1(0)"_s));
    }

    // The proposal is the largest numeric suffix plus one, padded to four digits and growing past
    // them. After PC9999 comes PC10000, and with both present the next is PC10001, so suffixes
    // compare as numbers rather than as text. PC12AB has no numeric suffix and does not count, so
    // the next number is PC0042.
    void numbering_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("none") << QStringList() << u"PC0001"_s;
        QTest::newRow("PC0041") << QStringList { u"PC0041"_s } << u"PC0042"_s;
        QTest::newRow("PC0999") << QStringList { u"PC0041"_s, u"PC0999"_s } << u"PC1000"_s;
        QTest::newRow("PC9999") << QStringList { u"PC9999"_s } << u"PC10000"_s;
        QTest::newRow("after PC10000") << QStringList { u"PC9999"_s, u"PC10000"_s } << u"PC10001"_s;
        QTest::newRow("typed PC12AB ignored") << QStringList { u"PC0041"_s, u"PC12AB"_s } << u"PC0042"_s;
    }

    // A new order gets the proposed number in Text(0) and today's date in Text(1). It saves with
    // nothing else filled, and its djrq is today.
    void numbering()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, proposed);
        open();
        for (const QString &number : existing)
            insertOrder(number);
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QCOMPARE(WindowDriver::text(m_window, u"Text(0)"_s), proposed);
        QCOMPARE(WindowDriver::text(m_window, u"Text(1)"_s), QDate::currentDate().toString(u"yyyy-MM-dd"_s));
        QVERIFY(WindowDriver::isEnabled(m_window, u"Combo1(0)"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY(!editing());
        QCOMPARE(FieldFormat::toDate(Sql::scalar(m_db->database(), u"select djrq from cy_pcd_rpt where pcdh = ?"_s,
                     { proposed })),
            QDate::currentDate());
        QCOMPARE(stored(u"fpbh"_s, proposed), QString()); // the empty text, never NULL
        // No row at all may hold a null fpbh after the save.
        QCOMPARE(Sql::scalar(m_db->database(), u"select count(*) from cy_pcd_rpt where fpbh is null"_s).toInt(), 0);
    }

    // Before any pick, the invoice list holds every undispatched invoice of every company. Picking
    // a company narrows it to that company's invoices, and picking invoice F002 fills Text(2) with
    // its container number.
    void picksCopy()
    {
        open();
        show();
        QCOMPARE(window()->invoiceList(), (QStringList { u"F001"_s, u"F002"_s, u"F003"_s, u"F004"_s }));
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        // A quote in a name is a name like any other.
        pick(0, u"O'Hara 公司"_s);
        QCOMPARE(window()->invoiceList(), QStringList { u"F004"_s });
        pick(0, u"甲进出口公司"_s);
        QCOMPARE(window()->invoiceList(), (QStringList { u"F001"_s, u"F002"_s }));
        pick(1, u"快运拖车"_s);
        pick(3, u"F002"_s);
        QCOMPARE(WindowDriver::text(m_window, u"Text(2)"_s), u"TGHU2/S2"_s);
        // Text(3) is stored as escg and Text(15) as pcfy. Text(9) takes a date with a time.
        QVERIFY(enter(u"Text(3)"_s, u"2"_s));
        QVERIFY(enter(u"Text(15)"_s, u"1234.5"_s));
        QVERIFY(enter(u"Text(9)"_s, u"2026-03-05 14:30"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY(!editing());
        // The save runs without a single message box.
        QCOMPARE(m_prompter->messages().size(), 0);
        const QString number = u"PC0001"_s;
        // The save copies the company's English name, addresses and fax from sys_gsmc and the
        // trucker's English name and contact from sys_tcgs. It also copies htbh and the container
        // into ghfth from the picked invoice.
        QCOMPARE(stored(u"e_gsmc"_s, number), u"JIA TRADING"_s);
        QCOMPARE(stored(u"gs_dizh"_s, number), u"上海路1号"_s);
        QCOMPARE(stored(u"egs_dz"_s, number), u"1 Shanghai Rd"_s);
        QCOMPARE(stored(u"gs_fax"_s, number), u"021-2"_s);
        QCOMPARE(stored(u"e_tcgs"_s, number), u"FAST TRUCKS"_s);
        QCOMPARE(stored(u"tcgs_lxr"_s, number), u"张三"_s);
        QCOMPARE(stored(u"htbh"_s, number), u"X0002"_s);
        QCOMPARE(stored(u"ghfth"_s, number), u"TGHU2/S2"_s);
        QCOMPARE(stored(u"fpbh"_s, number), u"F002"_s);
        QCOMPARE(Sql::scalar(m_db->database(), u"select pcfy from cy_pcd_rpt"_s).toDouble(), 1234.5);
        QCOMPARE(Sql::scalar(m_db->database(), u"select escg from cy_pcd_rpt"_s).toDouble(), 2.0);
        // The saved order's invoice leaves the list.
        QCOMPARE(window()->invoiceList(), (QStringList { u"F001"_s, u"F003"_s, u"F004"_s }));
    }

    // Names typed rather than picked are looked up as if picked, also those written by a colleague
    // after the lists were read: the order takes what they name, or OK refuses it with the box's
    // message and stores nothing.
    void typedNamesFillOrAreRefused_data()
    {
        using L = HeaderLinesTestSupport::Leave;
        // Each row gives the text typed into the company, invoice and trucker boxes and how
        // typeCombo leaves each box. Enter and Tab leave through the keyboard, and Stay leaves the
        // box only when OK is pressed.
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("invoice");
        QTest::addColumn<QString>("trucker");
        QTest::addColumn<L>("leave");
        QTest::addColumn<QString>("message"); // empty: saved
        // Exact, lower-case and blank-padded rows all save, so the lookups ignore case and
        // surrounding blanks.
        const QString company = u"PACIFIC RIM TRADING AND SHIPPING CO LTD"_s;
        const QString invoice = u"PR-2026-00001"_s;
        const QString trucker = u"BLUE OCEAN HAULAGE AND LOGISTICS CO LTD"_s;
        QTest::newRow("exact, Enter") << company << invoice << trucker << L::Enter << QString();
        QTest::newRow("lower case, Tab")
            << company.toLower() << invoice.toLower() << trucker.toLower() << L::Tab << QString();
        QTest::newRow("blanks, at OK")
            << u" "_s + company + u"  "_s << u"  "_s + invoice << trucker + u" "_s << L::Stay << QString();
        QTest::newRow("unknown company") << u"PACIFIC"_s << invoice << trucker << L::Stay
                                         << u"派车公司 PACIFIC 不存在，请从列表中选择。"_s;
        QTest::newRow("unknown trucker, Enter")
            << company << invoice << u"BLUE"_s << L::Enter << u"拖车公司 BLUE 不存在，请从列表中选择。"_s;
        // The refusal quotes the invoice as typed. f003 exists but belongs to 乙公司, and
        // pr-2026-00002 is the invoice given to PC0001 by the test itself.
        QTest::newRow("unknown invoice")
            << company << u"PR-9"_s << trucker << L::Stay << u"发票 PR-9 不存在或已派车，请从列表中选择。"_s;
        QTest::newRow("another company's invoice")
            << company << u"f003"_s << trucker << L::Tab << u"发票 f003 不存在或已派车，请从列表中选择。"_s;
        QTest::newRow("dispatched invoice") << company << u"pr-2026-00002"_s << trucker << L::Tab
                                            << u"发票 pr-2026-00002 不存在或已派车，请从列表中选择。"_s;
    }

    // The names are written after show(), so the window's lists lack them and only a lookup at OK
    // or on leaving the box can find them.
    void typedNamesFillOrAreRefused()
    {
        using HeaderLinesTestSupport::typeCombo;
        QFETCH(QString, company);
        QFETCH(QString, invoice);
        QFETCH(QString, trucker);
        QFETCH(HeaderLinesTestSupport::Leave, leave);
        QFETCH(QString, message);
        open();
        show();
        // Waits for the window to become active, since focus moves and key presses in the boxes
        // need an active window.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        // Written by a colleague once the window has read its lists.
        QVERIFY(m_db->exec(u"insert into sys_gsmc (gsmc, e_gsmc, gsdz) values (?, ?, ?)"_s,
            { u"PACIFIC RIM TRADING AND SHIPPING CO LTD"_s, u"PACIFIC RIM"_s,
                u"No. 88 Harbour Avenue, Qingdao"_s }));
        QVERIFY(m_db->exec(u"insert into sys_tcgs (gsmc, ywmc, lxr) values (?, ?, ?)"_s,
            { u"BLUE OCEAN HAULAGE AND LOGISTICS CO LTD"_s, u"BLUE OCEAN"_s, u"Li Wei"_s }));
        QVERIFY(
            m_db->exec(u"insert into yy_mxb_h (fpbh, gsmc, htbh, jzxh) values (?, ?, ?, ?), (?, ?, ?, ?)"_s,
                { u"PR-2026-00001"_s, u"PACIFIC RIM TRADING AND SHIPPING CO LTD"_s, u"HP1"_s,
                    u"MSCU1234567/SEAL889"_s, u"PR-2026-00002"_s,
                    u"PACIFIC RIM TRADING AND SHIPPING CO LTD"_s, u"HP2"_s, u"X"_s }));
        // Marks PR-2026-00002 as dispatched and makes the row count 1, which a refused save must
        // leave unchanged.
        insertOrder(u"PC0001"_s, u"PR-2026-00002"_s);
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        // The proposed number is read now, because it is the key the saved row is checked under.
        const QString number = WindowDriver::text(m_window, u"Text(0)"_s);
        const auto box = [this](int index) {
            return WindowDriver::get<QComboBox>(m_window, u"Combo1(%1)"_s.arg(index));
        };
        QVERIFY(typeCombo(box(0), company, leave));
        QVERIFY(typeCombo(box(3), invoice, leave));
        QVERIFY(typeCombo(box(1), trucker, leave));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        // On refusal the order stays open with a style-16 message and nothing new stored, and
        // Cancel ends the edit.
        if (!message.isEmpty()) {
            QVERIFY(editing());
            QCOMPARE(m_prompter->lastMessage(), message);
            QCOMPARE(m_prompter->last()->style, 16);
            QCOMPARE(count(), 1);
            QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
            return;
        }
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        QCOMPARE(stored(u"pcgs"_s, number), u"PACIFIC RIM TRADING AND SHIPPING CO LTD"_s);
        QCOMPARE(stored(u"e_gsmc"_s, number), u"PACIFIC RIM"_s);
        QCOMPARE(stored(u"gs_dizh"_s, number), u"No. 88 Harbour Avenue, Qingdao"_s);
        QCOMPARE(stored(u"fpbh"_s, number), u"PR-2026-00001"_s);
        QCOMPARE(stored(u"htbh"_s, number), u"HP1"_s);
        QCOMPARE(stored(u"ghfth"_s, number), u"MSCU1234567/SEAL889"_s);
        QCOMPARE(stored(u"tcgs"_s, number), u"BLUE OCEAN HAULAGE AND LOGISTICS CO LTD"_s);
        QCOMPARE(stored(u"e_tcgs"_s, number), u"BLUE OCEAN"_s);
        QCOMPARE(stored(u"tcgs_lxr"_s, number), u"Li Wei"_s);
    }

    // F003 is 乙公司's only invoice and PC0001 takes it, so 乙公司 has no new invoices. PC0001 is the
    // only order, so it is the one Cmdedit opens.
    void companyWithoutNewInvoices()
    {
        open();
        insertOrder(u"PC0001"_s, u"F003"_s); // 乙公司's only invoice
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        QVERIFY(enter(u"Text(7)"_s, u"新地址"_s));
        auto *company = WindowDriver::get<QComboBox>(m_window, u"Combo1(0)"_s);
        // The company box gets focus, and the test waits for it, before the pick, as with a user
        // choosing from it.
        company->setFocus();
        QTRY_VERIFY(company->hasFocus());
        pick(0, u"乙公司"_s);
        QCOMPARE(m_prompter->lastMessage(), u"此公司没有要派车的新发票，不能派车！"_s);
        QCOMPARE(m_prompter->last()->style, 16);
        // The box goes back; the order stays as typed, still being edited.
        QCOMPARE(company->currentText(), u"甲进出口公司"_s);
        QVERIFY(editing());
        QCOMPARE(WindowDriver::text(m_window, u"Text(7)"_s), u"新地址"_s);
        // The save keeps the original company and the new zhdz typed before the refused pick.
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QCOMPARE(stored(u"pcgs"_s, u"PC0001"_s), u"甲进出口公司"_s);
        QCOMPARE(stored(u"zhdz"_s, u"PC0001"_s), u"新地址"_s);
    }

    // Entering the invoice box of a new order before any company is chosen brings a style-16
    // message. Focus then moves to the company box, later rather than at once, hence QTRY_COMPARE.
    void invoiceBoxWantsACompany()
    {
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        auto *invoice = WindowDriver::get<QComboBox>(m_window, u"Combo1(3)"_s);
        invoice->setFocus();
        QCOMPARE(m_prompter->lastMessage(), u"请先选择派车公司"_s);
        QCOMPARE(m_prompter->last()->style, 16);
        QTRY_COMPARE(WindowDriver::focusName(), u"Combo1(0)"_s);
    }

    void okWantsNumberAndDate_data()
    {
        // The index of the text box that is emptied: 0 is the number and 1 is the date.
        QTest::addColumn<int>("emptied");
        QTest::newRow("number") << 0;
        QTest::newRow("date") << 1;
    }

    // Either empty box is refused at OK with a style-48 message, the order stays open and no row
    // is written.
    void okWantsNumberAndDate()
    {
        QFETCH(int, emptied);
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QVERIFY(enter(u"Text(%1)"_s.arg(emptied), QString()));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QCOMPARE(m_prompter->lastMessage(), u"编号或名称不能为空"_s);
        QCOMPARE(m_prompter->last()->style, 48);
        QVERIFY(editing());
        QCOMPARE(count(), 0);
    }

    // Text(1), the order date, refuses a time, while Text(9), the loading time, accepts one. An
    // empty box passes all three checks, and Text(15) must read as a number.
    void leavingChecks_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty: accepted
        const QString date = u"日期输入有误，请重新核对！"_s;
        const QString number = u"数值输入有误，请重新核对！"_s;
        QTest::newRow("date empty") << u"Text(1)"_s << QString() << QString();
        QTest::newRow("date abc") << u"Text(1)"_s << u"abc"_s << date;
        QTest::newRow("date with a time") << u"Text(1)"_s << u"2026-03-05 10:00"_s << date;
        QTest::newRow("loading time empty") << u"Text(9)"_s << QString() << QString();
        QTest::newRow("loading time abc") << u"Text(9)"_s << u"abc"_s << date;
        QTest::newRow("loading time with a time") << u"Text(9)"_s << u"2026-03-05 10:00"_s << QString();
        QTest::newRow("fee empty") << u"Text(15)"_s << QString() << QString();
        QTest::newRow("fee abc") << u"Text(15)"_s << u"abc"_s << number;
        QTest::newRow("fee") << u"Text(15)"_s << u"800.25"_s << QString();
    }

    // Moving focus to Text(2) after typing fires the check of the box being left. A refusal sends
    // focus back there, later rather than at once, and keeps the typed text.
    void leavingChecks()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QVERIFY(enter(box, typed));
        QVERIFY(WindowDriver::find(m_window, u"Text(2)"_s));
        WindowDriver::find(m_window, u"Text(2)"_s)->setFocus();
        if (message.isEmpty()) {
            QCOMPARE(m_prompter->messages().size(), 0);
            return;
        }
        QCOMPARE(m_prompter->lastMessage(), message);
        QCOMPARE(m_prompter->last()->style, 16);
        QTRY_COMPARE(WindowDriver::focusName(), box);
        QCOMPARE(WindowDriver::text(m_window, box), typed);
    }

    // A non-numeric Text(4) is refused at OK with exactly one message. The order stays open with
    // "x" still in the box and no row written.
    void containerCountMustBeANumber()
    {
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QVERIFY(enter(u"Text(4)"_s, u"x"_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QCOMPARE(m_prompter->messages().size(), 1);
        QVERIFY(editing());
        QCOMPARE(count(), 0);
        QCOMPARE(WindowDriver::text(m_window, u"Text(4)"_s), u"x"_s);
    }

    // Cancel restores the full list of four invoices. A saved order removes its invoice and leaves
    // its company shown.
    void invoiceListAfterOkCancelDelete()
    {
        open();
        show();
        auto *company = WindowDriver::get<QComboBox>(m_window, u"Combo1(0)"_s);
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        pick(0, u"乙公司"_s);
        QCOMPARE(window()->invoiceList(), QStringList { u"F003"_s });
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
        QCOMPARE(window()->invoiceList().size(), 4);
        QCOMPARE(count(), 0);
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        pick(0, u"乙公司"_s);
        pick(3, u"F003"_s);
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QCOMPARE(window()->invoiceList(), (QStringList { u"F001"_s, u"F002"_s, u"F004"_s }));
        QCOMPARE(company->currentText(), u"乙公司"_s);
        // The reply is set before the click so the delete confirmation is answered Yes. The
        // deleted order's invoice returns to the list.
        m_prompter->answer(PromptAnswer::Yes);
        QVERIFY(WindowDriver::click(m_window, u"Cmddelete"_s));
        QCOMPARE(m_prompter->lastMessage(), u"是否真的删除当前记录 ？"_s);
        QCOMPARE(count(), 0);
        QCOMPARE(window()->invoiceList().size(), 4);
    }

    // Typed numbers are compared and stored trimmed: " PC0001 " is refused as existing, and "
    // PC0100 " is saved as PC0100. The next proposal is then PC0101, one past PC0100.
    void numbersAreUniqueAndTrimmed()
    {
        open();
        insertOrder(u"PC0001"_s);
        show();
        // A typed number that exists is refused, with the order kept as typed.
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QVERIFY(enter(u"Text(0)"_s, u" PC0001 "_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY(m_prompter->lastMessage().contains(u"已经存在"_s));
        QVERIFY(editing());
        QCOMPARE(count(), 1);
        // A typed new number is stored trimmed.
        QVERIFY(enter(u"Text(0)"_s, u" PC0100 "_s));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY(!editing());
        QCOMPARE(stored(u"pcdh"_s, u"PC0100"_s), u"PC0100"_s);
        // The proposed number, taken meanwhile by another operator, moves on and says so.
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QCOMPARE(WindowDriver::text(m_window, u"Text(0)"_s), u"PC0101"_s);
        // PC0101 is taken after it was proposed. OK still saves, moving on to PC0102 and saying so
        // in a style-64 message. The four rows are PC0001, PC0100, PC0101 and PC0102.
        insertOrder(u"PC0101"_s);
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QVERIFY(!editing());
        QCOMPARE(m_prompter->last()->style, 64);
        QVERIFY(m_prompter->lastMessage().contains(u"PC0102"_s));
        QCOMPARE(count(), 4);
        QCOMPARE(stored(u"pcdh"_s, u"PC0102"_s), u"PC0102"_s);
    }

    // Runs only on PostgreSQL, the backend these tests open a second connection on.
    void twoConnectionsGetDistinctNumbers()
    {
        QFETCH_GLOBAL(TestDatabase::Backend, backend);
        if (backend != TestDatabase::Backend::Postgres)
            QSKIP("two connections to one database: the PostgreSQL server");
        open();
        show();
        // A second window on a second connection to the same database.
        Database other = m_db->openAnother();
        QVERIFY(other.isOpen());
        {
            // The shared database is switched only while `second` loads, so that window works on
            // the other connection. It is switched back before m_window acts.
            Database shared = Database::shared();
            Database::setShared(other);
            CY_Pcd_Djb second;
            second.load();
            Database::setShared(shared);
            // Both windows propose PC0001 before either saves. The second saves it, and m_window's
            // OK must then store a different number, so two distinct numbers result.
            QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
            second.addRecord();
            QCOMPARE(second.fieldText(0), u"PC0001"_s);
            QVERIFY(second.saveRecord());
            QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
            QCOMPARE(count(), 2);
            QCOMPARE(Sql::scalar(m_db->database(), u"select count(distinct pcdh) from cy_pcd_rpt"_s).toInt(), 2);
            // A number typed on one that the other has just saved is refused.
            second.addRecord();
            second.setFieldText(0, u"PC0002"_s);
            QVERIFY(!second.saveRecord());
            QVERIFY(m_prompter->lastMessage().contains(u"已经存在"_s));
            second.cancelEdit();
        }
        other.close();
    }

    // Another dispatcher saves the proposed number while this one presses OK: OK waits for them
    // (it takes its number inside its transaction, under the numbering's lock) and saves under
    // the next number, instead of refusing the order.
    void aDispatcherSavingMeanwhileIsWaitedFor()
    {
        // A second thread on its own connection locks the numbering for today and inserts PC0001
        // inside an open transaction. It then holds both for 300 ms before committing.
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QCOMPARE(WindowDriver::text(m_window, u"Text(0)"_s), u"PC0001"_s);
        const DocumentNumbering numbering = CY_Pcd_Djb::numbering();
        // Set once the thread holds the lock with its row written, and also at the very end, even
        // on failure, so the wait loop below always ends.
        std::atomic<bool> holding = false;
        // error and theirsSaved are written by the thread and read only after join().
        QString error;
        bool theirsSaved = false;
        const Database database = m_db->database();
        std::thread other([&] {
            Database second = database.openAnother(&error);
            if (second.isValid()) {
                Transaction transaction(second);
                if (transaction.isActive() && lockDocumentNumbering(numbering, QDate::currentDate(), second, &error)
                    && Sql::execute(second, u"insert into cy_pcd_rpt (pcdh, djrq) values (?, ?)"_s,
                        { u"PC0001"_s, QDate::currentDate() }, &error)) {
                    holding = true;
                    QThread::msleep(300);
                    theirsSaved = transaction.commit();
                }
                // Keeps the first error: the transaction's own error is taken only if nothing
                // earlier set one.
                if (!theirsSaved && error.isEmpty())
                    error = transaction.error();
                second.close();
            }
            holding = true;
        });
        while (!holding)
            QThread::msleep(5);
        // The click happens while the thread holds the lock, so the window's OK has to wait for
        // the commit.
        const bool clicked = WindowDriver::click(m_window, u"CmdOK"_s);
        // Joined before any QVERIFY, because a failed check returns early and a still-joinable
        // std::thread would terminate the program when destroyed.
        other.join();
        QVERIFY2(theirsSaved, qPrintable(error));
        QVERIFY(clicked);
        QVERIFY2(!editing(), qPrintable(m_prompter->lastMessage()));
        QCOMPARE(m_prompter->lastMessage(), u"派车单号“PC0001”已被他人使用，本派车单已存为“PC0002”。"_s);
        QCOMPARE(Sql::column(m_db->database(), u"select pcdh from cy_pcd_rpt order by pcdh"_s),
            (QStringList { u"PC0001"_s, u"PC0002"_s }));
    }

    // A fee beyond what its column holds is refused in its box, as a line grid refuses it, and
    // never reaches the database (the server refused it in its own words, the embedded database
    // kept it rounded).
    void feeOutOfRange_data()
    {
        // Typed fee texts. 23 digits, 10^15 written with separators and minus 10^15 are refused,
        // while 15 nines are saved unchanged.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("saved");
        QTest::newRow("23 digits") << u"99999999999999999999999"_s << false;
        QTest::newRow("10^15 with separators") << u"1,000,000,000,000,000"_s << false;
        QTest::newRow("negative") << u"-1000000000000000"_s << false;
        QTest::newRow("15 digits") << u"999999999999999"_s << true;
    }

    // A refused fee keeps the order open with no row and a style-16 message quoting the text as
    // typed. An accepted fee is stored as the typed text reads as a double.
    void feeOutOfRange()
    {
        QFETCH(QString, typed);
        QFETCH(bool, saved);
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QVERIFY(enter(u"Text(15)"_s, typed));
        QVERIFY(WindowDriver::click(m_window, u"CmdOK"_s));
        QCOMPARE(!editing(), saved);
        QCOMPARE(count(), saved ? 1 : 0);
        if (saved) {
            QCOMPARE(Sql::scalar(m_db->database(), u"select pcfy from cy_pcd_rpt"_s).toDouble(), typed.toDouble());
            return;
        }
        QCOMPARE(m_prompter->lastMessage(), u"“%1”的数值超出范围，请重新输入！"_s.arg(typed));
        QCOMPARE(m_prompter->last()->style, 16);
    }

    // The form opens on PC0007, whose date prints as " 2026 年 3月 5日", with a leading blank and no
    // zero padding. cmdnext moves to PC0008.
    void letter()
    {
        open();
        insertOrder(u"PC0007"_s, u"F001"_s, QDate(2026, 3, 5));
        insertOrder(u"PC0008"_s, u"F002"_s, QDate(2025, 11, 20));
        show();
        ReportDocument document = printed();
        QCOMPARE(document.caption, u"派车单输出_打印"_s);
        QCOMPARE(document.pages.size(), 1);
        QCOMPARE(itemTexts(document, u"L_DcRq"_s), QStringList { u" 2026 年 3月 5日"_s });
        QCOMPARE(itemTexts(document, u"pcgs"_s), QStringList { u"甲进出口公司"_s });
        QCOMPARE(itemTexts(document, u"Title"_s), QStringList { u"派  车  单"_s });
        // The fee and the remarks are not printed.
        for (const ReportItem &item : document.pages.first().items) {
            QVERIFY(!item.text.contains(u"1500"_s));
            QVERIFY(!item.text.contains(u"备注不打印"_s));
        }
        // The second print shows its own date and nothing of the first.
        QVERIFY(WindowDriver::click(m_window, u"cmdnext"_s));
        document = printed();
        QCOMPARE(itemTexts(document, u"L_DcRq"_s), QStringList { u" 2025 年 11月 20日"_s });
        // An order being edited prints as stored.
        QVERIFY(WindowDriver::click(m_window, u"Cmdedit"_s));
        QVERIFY(enter(u"Text(7)"_s, u"改过的地址"_s));
        document = printed();
        QCOMPARE(itemTexts(document, u"zhdz"_s), QStringList { u"仓库A"_s });
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
        // An order not saved yet prints no date.
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        document = printed();
        QCOMPARE(itemTexts(document, u"L_DcRq"_s), QStringList());
        QVERIFY(WindowDriver::click(m_window, u"Cmdcancel"_s));
    }

    // Offsets of named items within their section. The test adds the page margins before
    // comparing.
    void letterPositions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("left");
        QTest::newRow("pcgs") << u"pcgs"_s << 425 << 567;
        QTest::newRow("e_gsmc") << u"e_gsmc"_s << 850 << 567;
        QTest::newRow("title") << u"Title"_s << 1276 << 567;
        QTest::newRow("gs_dizh") << u"gs_dizh"_s << 1984 << 1276;
        QTest::newRow("tcgs") << u"tcgs"_s << 2835 << 992;
        QTest::newRow("escg") << u"escg"_s << 3260 << 1984;
        QTest::newRow("sscgg") << u"sscgg"_s << 3260 << 6661;
        QTest::newRow("zhdz") << u"zhdz"_s << 4819 << 2126;
        QTest::newRow("closing") << u"Closing"_s << 7087 << 567;
        QTest::newRow("date caption") << u"DateCaption"_s << 8929 << 6378;
        QTest::newRow("date") << u"L_DcRq"_s << 8929 << 7370;
    }

    // insertOrder leaves gs_dizh and sscgg unset, so they are filled on every row first.
    void letterPositions()
    {
        QFETCH(QString, name);
        QFETCH(int, top);
        QFETCH(int, left);
        open();
        insertOrder(u"PC0007"_s, u"F001"_s);
        QVERIFY(m_db->exec(u"update cy_pcd_rpt set gs_dizh = ?, sscgg = ?"_s, { u"地址"_s, 1 }));
        show();
        const ReportDocument document = printed();
        bool found = false;
        for (const ReportItem &item : document.pages.first().items) {
            // Item names match without regard to case. Every item with the name must sit at the
            // position, and at least one must exist.
            if (item.name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            found = true;
            // Page positions: the margins (200 left, 400 top) before the section's own.
            QCOMPARE(item.rect.top(), 400 + top);
            QCOMPARE(item.rect.left(), 200 + left);
        }
        QVERIFY2(found, qPrintable(name));
    }

    // The letter as the operator keeps it: printed to PDF, and exported to Excel.
    void letterReadsBack()
    {
        open();
        insertOrder(u"PC0007"_s, u"F001"_s, QDate(2026, 3, 5));
        QVERIFY(m_db->exec(u"update cy_pcd_rpt set sscg = ?, sswcg = ?"_s, { 3, 4 }));
        show();
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        ReportXlsResult result = ReportXlsResult::Failed;
        const ReportDocument document
            = ReportCapture::captured([this] { QVERIFY(WindowDriver::click(m_window, u"Cmdprint"_s)); },
                [this, &folder, &result](ReportWindow *preview) {
                    result = ReportCapture::exportToExcel(preview, *m_prompter, folder.path(), u"letter"_s);
                });
        QCOMPARE(result, ReportXlsResult::Written);
        const QStringList cells = workbookCells(folder.filePath(u"letter.xls"_s));
        QVERIFY(!cells.isEmpty());
        for (const QString &text : { u"甲进出口公司"_s, u"派  车  单"_s, u"快运拖车"_s, u" 2026 年 3月 5日"_s })
            QVERIFY2(cells.contains(text), qPrintable(text));

        const QString pdf = folder.filePath(u"letter.pdf"_s);
        QString error;
        const QString text = ReportCapture::pdfText(document, pdf, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Blanks are removed so the texts match however the PDF text spaces them. The title is
        // accepted spaced or packed.
        QString packed = text;
        packed.remove(u' ');
        for (const QString &printed : { u"甲进出口公司"_s, u"JIATRADING"_s, u"2026年3月5日"_s, u"20'柜"_s, u"45'柜"_s })
            QVERIFY2(packed.contains(printed), qPrintable(u"missing \"%1\" in:\n%2"_s.arg(printed, text)));
        QVERIFY(text.contains(u"派  车  单"_s) || packed.contains(u"派车单"_s));
        // The container counts 2, 3 and 4 stand on the page; the fee does not.
        for (const QString &count : { u"2"_s, u"3"_s, u"4"_s })
            QVERIFY(packed.contains(count));
        QVERIFY(!packed.contains(u"1500"_s));
    }

    // Enter moves focus in the tab order rather than by index: Text(9) goes to Text(11), Text(14)
    // to Text(10) and Text(13) to Text(15).
    void enterFollowsTheTabOrder_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("trucker box") << u"Combo1(1)"_s << u"Combo1(2)"_s;
        QTest::newRow("driver's book box") << u"Combo1(2)"_s << u"Text(2)"_s;
        QTest::newRow("loading time") << u"Text(9)"_s << u"Text(11)"_s;
        QTest::newRow("loading contact") << u"Text(14)"_s << u"Text(10)"_s;
        QTest::newRow("handover contact") << u"Text(13)"_s << u"Text(15)"_s;
    }

    void enterFollowsTheTabOrder()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdadd"_s));
        QVERIFY(WindowDriver::key(m_window, from, Qt::Key_Return));
        QCOMPARE(WindowDriver::focusName(), to);
    }

    // With no orders stored there is no current record, so printing is refused with a style-16
    // message.
    void printNeedsAnOrder()
    {
        open();
        show();
        QVERIFY(WindowDriver::click(m_window, u"Cmdprint"_s));
        QCOMPARE(m_prompter->lastMessage(), u"没有当前记录，不能打印！"_s);
        QCOMPARE(m_prompter->last()->style, 16);
    }
};

// QTEST_MAIN supplies main(), and the moc include is needed because the Q_OBJECT class is declared
// in this source file.
QTEST_MAIN(tst_DispatchOrders)
#include "tst_dispatchorders.moc"
