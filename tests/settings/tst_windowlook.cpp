#include "frame/aboutwindow.h"
#include "frame/loginwindow.h"
#include "frame/serversettingsdialog.h"
#include "frame/workarea.h"
#include "platform/report/ui/sj_excel_zh.h"
#include "platform/ui/prompt.h"
#include "forms/recordform.h"
#include "tests/settings/settingstestsupport.h"
#include "tests/support/windowdriver.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QMessageBox>
#include <QStyle>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The window manager's view of a window's flags, as Qt's X11 platform tells it (the Motif hints):
// which of the minimise, maximise and close functions it offers. A plain window without
// CustomizeWindowHint gets all three; a window that names none of them gets every function, unless
// it asks for a bare caption bar (CustomizeWindowHint and WindowTitleHint alone).
struct Offered
{
    bool minimise = false;
    bool maximise = false;
    bool close = false;
};

Offered offeredBy(Qt::WindowFlags flags)
{
    const bool customize = flags.testFlag(Qt::CustomizeWindowHint);
    const bool frameless = flags.testFlag(Qt::FramelessWindowHint);
    if ((flags & Qt::WindowType_Mask) == Qt::Window && !customize)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    Offered offered;
    if (!frameless && !(customize && !flags.testFlag(Qt::WindowTitleHint))) {
        offered.minimise = flags.testFlag(Qt::WindowMinimizeButtonHint);
        offered.maximise = flags.testFlag(Qt::WindowMaximizeButtonHint);
        offered.close = flags.testFlag(Qt::WindowCloseButtonHint);
    }
    const bool bareCaption = !frameless && customize && flags.testFlag(Qt::WindowTitleHint);
    if (!offered.minimise && !offered.maximise && !offered.close && !bareCaption)
        offered = { true, true, true };
    return offered;
}

// The work area of the main window maximised on a 1920 x 1080 screen, as the record windows are
// placed in use.
WorkArea fullHdWorkArea()
{
    WorkArea area;
    area.left = 0;
    area.top = 1650;
    area.width = 28800;
    area.height = 13500;
    area.toolbarBandHeight = 540;
    area.screenWidth = 28800;
    return area;
}

} // namespace

// How the settings windows and the frame's dialogs look to the operator under a window manager:
// their borders and caption-bar boxes, their list headings and check boxes, and who owns their
// message boxes.
class tst_WindowLook : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    QPointer<RecordForm> m_window;

    void openWindow(const QString &name)
    {
        SettingsTestSupport::openDatabase(m_db);
        if (QTest::currentTestFailed())
            return;
        SettingsTestSupport::openWindow(m_window, name);
    }

    static void checkFixedWithoutBoxes(QWidget *window, bool closeBox = true)
    {
        const Offered offered = offeredBy(window->windowFlags());
        QVERIFY2(!offered.minimise, "the window manager offers to minimise it");
        QVERIFY2(!offered.maximise, "the window manager offers to maximise it");
        QCOMPARE(offered.close, closeBox);
        QVERIFY2(window->minimumSize() == window->maximumSize(), "the operator can resize it");
    }

    static QStringList recordWindows()
    {
        return { u"sys_JLDW"_s, u"sys_bzsz"_s, u"sys_fkfs"_s, u"sys_zffs"_s, u"Sys_GKSZ"_s, u"sys_gssz"_s,
            u"Sys_CwGs_ZL"_s, u"Sys_TcGs_Set"_s, u"sys_QXSZ"_s, u"sys_bmsz"_s, u"sys_gzry"_s, u"sys_qysz"_s,
            u"sys_SSDZ"_s };
    }

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void initTestCase() { SettingsTestSupport::initTestCase(); }
    void init()
    {
        SettingsTestSupport::init(m_prompter);
        WorkArea::setCurrent(fullHdWorkArea());
    }
    void cleanup() { SettingsTestSupport::cleanup(m_window, m_prompter, m_db); }

    // Every record window has a fixed single border without minimise or maximise box.
    void recordWindowsHaveAFixedBorder_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &name : recordWindows())
            QTest::newRow(qPrintable(name)) << name;
    }
    void recordWindowsHaveAFixedBorder()
    {
        QFETCH(QString, name);
        openWindow(name);
        QVERIFY(m_window);
        checkFixedWithoutBoxes(m_window);
    }

    // The login, the server settings, the about box and the Excel export dialog: fixed borders
    // without minimise or maximise box. The login has no close box either: Cancel is the only way
    // out of it.
    void dialogsHaveAFixedBorder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("frmLogin") << u"frmLogin"_s << false;
        for (const QString &name : { u"frmODBCLogon"_s, u"frmAbout"_s, u"SJ_EXCEL_ZH"_s })
            QTest::newRow(qPrintable(name)) << name << true;
    }
    void dialogsHaveAFixedBorder()
    {
        QFETCH(QString, name);
        QFETCH(bool, closeBox);
        SettingsTestSupport::openDatabase(m_db);
        std::unique_ptr<QWidget> dialog;
        if (name == u"frmLogin")
            dialog = std::make_unique<frmLogin>(nullptr);
        else if (name == u"frmODBCLogon")
            dialog = std::make_unique<frmODBCLogon>();
        else if (name == u"frmAbout")
            dialog = std::make_unique<frmAbout>();
        else
            dialog = std::make_unique<SJ_EXCEL_ZH>(QDir::tempPath());
        checkFixedWithoutBoxes(dialog.get(), closeBox);
    }

    // The list headings of the company windows fit their columns at the placed size ("公司编号"
    // was shown as "司编号", "船公司编号" as "船公司编").
    void companyListHeadingsFit_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &name : { u"sys_gssz"_s, u"Sys_CwGs_ZL"_s, u"Sys_TcGs_Set"_s })
            QTest::newRow(qPrintable(name)) << name;
    }
    void companyListHeadingsFit()
    {
        QFETCH(QString, name);
        openWindow(name);
        QVERIFY(m_window);
        auto *grid = WindowDriver::get<QTableView>(m_window, u"TDBGrid3"_s);
        QVERIFY(grid);
        QHeaderView *header = grid->horizontalHeader();
        for (int column = 0; column < header->count(); ++column) {
            const QString heading = grid->model()->headerData(column, Qt::Horizontal).toString();
            QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column),
                qPrintable(u"\"%1\" needs %2 px, has %3"_s.arg(heading)
                               .arg(header->sectionSizeHint(column))
                               .arg(header->sectionSize(column))));
        }
    }

    // The permission boxes' squares grow with their captions when the window is placed larger
    // than its design.
    void permissionBoxesScaleWithTheirCaptions()
    {
        openWindow(u"sys_QXSZ"_s);
        QVERIFY(m_window);
        auto *box = WindowDriver::get<QCheckBox>(m_window, u"Check1(0)"_s);
        QVERIFY(box);
        // A check box of the application's font, as the style draws it at its own size.
        QCheckBox plain(u"国外客户"_s);
        const int plainSquare = plain.style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &plain);
        const qreal captionScale = qreal(box->fontMetrics().height()) / plain.fontMetrics().height();
        QVERIFY2(captionScale > 1.2, "the window was not placed larger than its design");
        const int square = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box);
        QVERIFY2(square >= qFloor(plainSquare * captionScale),
            qPrintable(
                u"a %1 px square beside a caption %2 times the usual size"_s.arg(square).arg(captionScale)));
        QCOMPARE(box->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, box), square);
    }

    // A record window's delete question belongs to the record window, not to the main window
    // that owns the prompts when nothing else is active.
    void deleteQuestionBelongsToTheRecordWindow()
    {
        openWindow(u"sys_JLDW"_s);
        QVERIFY(m_window);
        QVERIFY(m_db->exec(u"insert into sys_jldw (jlbh, jldw) values ('J0001', 'PCS')"_s));
        QVERIFY(m_window->recordset()->requery());
        QWidget main;
        Prompt::setDialogParent(&main);
        m_prompter.reset(); // the production boxes, seen through the observer
        QPointer<QWidget> owner;
        QString text;
        Prompt::setDialogObserver([&](QDialog *dialog) {
            owner = dialog->parentWidget();
            if (auto *box = qobject_cast<QMessageBox *>(dialog))
                text = box->text();
            QMetaObject::invokeMethod(
                dialog, [dialog] { dialog->done(QMessageBox::No); }, Qt::QueuedConnection);
        });
        QVERIFY(WindowDriver::click(m_window, u"Cmddelete"_s));
        Prompt::setDialogObserver({});
        Prompt::setDialogParent(nullptr);
        QCOMPARE(text, u"是否真的删除当前记录 ？"_s);
        QCOMPARE(owner.data(), static_cast<QWidget *>(m_window.data()));
    }
};

QTEST_MAIN(tst_WindowLook)
#include "tst_windowlook.moc"
