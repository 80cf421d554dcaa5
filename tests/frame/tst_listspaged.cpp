#include "platform/db/backgroundread.h"
#include "platform/db/recordset.h"
#include "platform/db/sql.h"
#include "platform/ui/windowregistry.h"
#include "forms/recordform.h"
#include "tests/frame/everywindow.h"
#include "tests/settings/settingstestsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace Qt::StringLiterals;

// Every window's lists as it opens them: a list that grows with the years is read a page at a
// time only when its result carries its key once (row_id, or the key its update table is written
// by); without it the recordset reads the result whole. So each list a window opens (not the held
// lines of one document, read whole by design) must carry its key.
class tst_ListsPaged : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompter> m_prompter;

    // The lists of window whose result lacks its key, or has it more than once.
    static QStringList keylessLists(QWidget *window)
    {
        QStringList found;
        for (const Recordset *rs : window->findChildren<Recordset *>()) {
            if (!rs->isOpen() || rs->isHeld())
                continue;
            QSqlQuery query(rs->database().sql());
            QString error;
            if (!Sql::exec(query, u"select * from ("_s + rs->orderedStatement() + u") q limit 0"_s,
                    rs->sourceValues(), &error)) {
                found << rs->orderedStatement() + u": "_s + error;
                continue;
            }
            const QSqlRecord record = query.record();
            int keys = 0;
            for (int i = 0; i < record.count(); ++i)
                keys += record.fieldName(i).compare(rs->keyColumn(), Qt::CaseInsensitive) == 0 ? 1 : 0;
            if (keys != 1)
                found << u"%1 (%2 × %3)"_s.arg(rs->orderedStatement(), rs->keyColumn()).arg(keys);
        }
        return found;
    }

private Q_SLOTS:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void initTestCase()
    {
        SettingsTestSupport::initTestCase();
        EveryWindow::registerAll();
    }
    void init() { SettingsTestSupport::init(m_prompter); }
    void cleanup()
    {
        BackgroundRead::waitForAll();
        WindowRegistry::instance().closeAll();
        m_db.reset();
    }

    void everyListCarriesItsKey_data()
    {
        EveryWindow::addRows();
    }
    void everyListCarriesItsKey()
    {
        QFETCH(QString, name);
        SettingsTestSupport::openDatabase(m_db);
        QPointer<QWidget> window;
        SettingsTestSupport::openWindow(window, name);
        QVERIFY(window);
        BackgroundRead::waitForAll();
        QApplication::processEvents();
        QStringList found = keylessLists(window);
        // A query window's list as its query button reads it, with the conditions it opens with (a
        // record window's find button asks for a value and leaves the list as it is).
        for (const QString &button : { u"CmdFIND"_s, u"Cmd_find"_s }) {
            if (qobject_cast<RecordForm *>(window.data()))
                break;
            auto *find = window->findChild<QAbstractButton *>(button);
            if (!find || !find->isVisible() || !find->isEnabled())
                continue;
            find->click();
            BackgroundRead::waitForAll();
            QApplication::processEvents();
            found += keylessLists(window);
        }
        found.removeDuplicates();
        QVERIFY2(found.isEmpty(), qPrintable(u"\n"_s + found.join(u"\n"_s)));
    }
};

QTEST_MAIN(tst_ListsPaged)
#include "tst_listspaged.moc"
