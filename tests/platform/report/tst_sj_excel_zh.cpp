/*
 * Checks the SJ_EXCEL_ZH export-name dialog against a fresh temporary folder in each test. init
 * fills that folder with one sub-folder, "data", and an empty "readme.txt", and each test opens
 * the dialog there. The static path helpers are checked through table rows. The widget tests find
 * controls by object name through WindowDriver, and ScriptedPrompter answers the dialog's
 * questions and records what was asked and shown. Answers are queued before the clicks that need
 * them, and each click takes the next queued answer in order.
 */
#include "platform/report/ui/sj_excel_zh.h"
#include "tests/support/scriptedprompter.h"
#include "tests/support/windowdriver.h"

#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Gathers the text of each row in display order, so a comparison with the whole expected list
// fails on any extra or missing entry.
QStringList listed(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Every path the folder list offers, in the order shown.
QStringList folderPaths(const QTreeWidget *tree)
{
    QStringList out;
    // QTreeWidgetItemIterator needs a non-const tree and visits every item, children included. The
    // path is read from the UserRole data, not from the shown label.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it)
        out << (*it)->data(0, Qt::UserRole).toString();
    return out;
}

} // namespace

class tst_SJ_EXCEL_ZH : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void pathRule_data();
    void pathRule();
    void startsInTheGivenFolder();
    void onlyAGivenNameCloses();
    void newFolderIsCreatedInsideAndNotEntered();
    void newFolderFailureIsTold_data();
    void newFolderFailureIsTold();
    void foldersAndDrivesMoveTheLists();

private:
    // The temporary directory's path is the folder every dialog here is opened in.
    QString program() const { return m_folder->path(); }

    // Replaced in each init, so every test starts from the same contents; replacing it removes the
    // previous directory.
    std::unique_ptr<QTemporaryDir> m_folder;
};

void tst_SJ_EXCEL_ZH::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    // "data" is the only sub-folder the tree should offer, and the name used by the "folder
    // exists" failure row.
    QVERIFY(QDir(program()).mkdir(u"data"_s));
    // Opening for writing creates an empty file. It is the only entry the file list should show,
    // and the clash for the "file of that name" row.
    QFile file(m_folder->filePath(u"readme.txt"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
}

void tst_SJ_EXCEL_ZH::pathRule_data()
{
    // Both buttons place the typed name by the same rule; the export adds ".xls" always.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("exportFile");

    // No second separator is added to the root: "/" with "abc" gives "/abc", not "//abc".
    QTest::newRow("root folder already ends in the separator")
        << u"/"_s << u"abc"_s << u"/abc"_s << u"/abc.xls"_s;
    QTest::newRow("folder takes a separator")
        << u"/data"_s << u"abc"_s << u"/data/abc"_s << u"/data/abc.xls"_s;
    // A two-character folder is still not treated as a root: "/a" with "abc" gives "/a/abc".
    QTest::newRow("short folder is no root") << u"/a"_s << u"abc"_s << u"/a/abc"_s << u"/a/abc.xls"_s;
    // ".xls" is appended without looking at the typed name, so "abc.xls" exports as "abc.xls.xls".
    QTest::newRow("typed extension gets another")
        << u"/data"_s << u"abc.xls"_s << u"/data/abc.xls"_s << u"/data/abc.xls.xls"_s;
    QTest::newRow("chinese name") << u"/home/王"_s << u"发票"_s << u"/home/王/发票"_s
                                  << u"/home/王/发票.xls"_s;
}

void tst_SJ_EXCEL_ZH::pathRule()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, target);
    QFETCH(QString, exportFile);
    // Both helpers are static and take the folder and name directly, so the rule is tested without
    // building a dialog.
    QCOMPARE(SJ_EXCEL_ZH::targetPath(folder, name), target);
    QCOMPARE(SJ_EXCEL_ZH::exportPath(folder, name), exportFile);
}

void tst_SJ_EXCEL_ZH::startsInTheGivenFolder()
{
    SJ_EXCEL_ZH dialog(program());
    QCOMPARE(dialog.windowTitle(), u"转为EXCEL文档"_s);
    QCOMPARE(WindowDriver::text(&dialog, u"Cmd_new"_s), u"新建文件夹"_s);
    QCOMPARE(WindowDriver::text(&dialog, u"Cmd_export"_s), u"转ExceL"_s);
    QCOMPARE(dialog.folder(), program());

    auto *folders = WindowDriver::get<QTreeWidget>(&dialog, u"Dir1"_s);
    QVERIFY(folders);
    // The current tree item must hold the start folder itself, compared by its stored path.
    QCOMPARE(folders->currentItem()->data(0, Qt::UserRole).toString(), program());
    // The walk must end at "data", the only sub-folder, after the start folder.
    QCOMPARE(folderPaths(folders).last(), m_folder->filePath(u"data"_s));
    auto *files = WindowDriver::get<QListWidget>(&dialog, u"File1"_s);
    QVERIFY(files);
    // Only files are listed; the "data" folder is absent.
    QCOMPARE(listed(files), QStringList { u"readme.txt"_s });
    auto *drives = WindowDriver::get<QComboBox>(&dialog, u"Drive1"_s);
    QVERIFY(drives);
    // The drive box selects the root of the file system that holds the start folder, as
    // QStorageInfo reports it.
    QCOMPARE(drives->currentData().toString(), QStorageInfo(program()).rootPath());
    // "/" must be offered, because foldersAndDrivesMoveTheLists selects it.
    QVERIFY(drives->findData(u"/"_s) >= 0);

    // A start folder that is gone leaves the dialog usable at the root.
    SJ_EXCEL_ZH lost(m_folder->filePath(u"gone"_s));
    // The missing folder is not created, and folder() falls back to "/".
    QCOMPARE(lost.folder(), u"/"_s);
}

void tst_SJ_EXCEL_ZH::onlyAGivenNameCloses()
{
    // Created before any click, so the dialog's questions are answered from its script and
    // recorded.
    ScriptedPrompter prompter;
    SJ_EXCEL_ZH dialog(program());
    dialog.show();

    // The close box, Escape and reject() are refused silently.
    QVERIFY(!dialog.close());
    QVERIFY(dialog.isVisible());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    dialog.reject();
    QVERIFY(dialog.isVisible());

    // Cancel and an empty name keep it open.
    prompter.cancelNext();
    // Queued after cancelNext: the first click below is cancelled and the second gets an empty
    // answer.
    prompter.answerInput(QString());
    QVERIFY(WindowDriver::click(&dialog, u"Cmd_export"_s));
    QVERIFY(WindowDriver::click(&dialog, u"Cmd_export"_s));
    QVERIFY(dialog.isVisible());
    // Neither a cancel nor an empty name leads to a message.
    QCOMPARE(prompter.messages().size(), 0);
    const QList<PromptRequest> asked = prompter.requests();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(int(asked.first().kind), int(PromptRequest::Kind::Input));
    QCOMPARE(asked.first().text, u"请输入文件名(默认.xls)"_s);
    QCOMPARE(asked.first().title, u"系统提示"_s);
    // The input prompt offers no default name.
    QCOMPARE(asked.first().defaultText, QString());

    prompter.answerInput(u"abc"_s);
    QVERIFY(WindowDriver::click(&dialog, u"Cmd_export"_s));
    // A non-empty name accepts the dialog, so it hides with Accepted as its result.
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The name and full path are read through static calls after the dialog has closed; the path
    // is the start folder joined with the name plus ".xls".
    QCOMPARE(SJ_EXCEL_ZH::excelFileName(), u"abc"_s);
    QCOMPARE(SJ_EXCEL_ZH::excelFilePath(), program() + u"/abc.xls"_s);
    // The dialog only names the file; writing it is the export's business.
    QVERIFY(!QFile::exists(program() + u"/abc.xls"_s));
}

void tst_SJ_EXCEL_ZH::newFolderIsCreatedInsideAndNotEntered()
{
    ScriptedPrompter prompter;
    SJ_EXCEL_ZH dialog(program());
    auto *folders = WindowDriver::get<QTreeWidget>(&dialog, u"Dir1"_s);
    QVERIFY(folders);

    // A cancel and then an empty answer; neither may create a folder, so only "data" remains.
    prompter.cancelNext();
    prompter.answerInput(QString());
    QVERIFY(WindowDriver::click(&dialog, u"Cmd_new"_s));
    QVERIFY(WindowDriver::click(&dialog, u"Cmd_new"_s));
    QCOMPARE(QDir(program()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList { u"data"_s });
    QCOMPARE(prompter.requests().first().text, u"输入新文件夹名"_s);
    QCOMPARE(prompter.requests().first().title, u"系统提示"_s);

    // A name with a blank and non-ASCII letters must be made as one folder.
    prompter.answerInput(u"报表 2024"_s);
    QVERIFY(WindowDriver::click(&dialog, u"Cmd_new"_s));
    QVERIFY(QFileInfo(m_folder->filePath(u"报表 2024"_s)).isDir());
    // The new folder is not entered: folder() and the current tree item stay at the start folder
    // while the tree gains the new path.
    QCOMPARE(dialog.folder(), program());
    QVERIFY(folderPaths(folders).contains(m_folder->filePath(u"报表 2024"_s)));
    QCOMPARE(folders->currentItem()->data(0, Qt::UserRole).toString(), program());
    QCOMPARE(prompter.messages().size(), 0);
}

void tst_SJ_EXCEL_ZH::newFolderFailureIsTold_data()
{
    QTest::addColumn<QString>("name");
    // Each row must fail: an existing folder, an existing file of that name, and a nested name
    // whose first part does not exist.
    QTest::newRow("folder exists") << u"data"_s;
    QTest::newRow("file of that name") << u"readme.txt"_s;
    QTest::newRow("parent missing") << u"no/such"_s;
}

void tst_SJ_EXCEL_ZH::newFolderFailureIsTold()
{
    QFETCH(QString, name);
    ScriptedPrompter prompter;
    SJ_EXCEL_ZH dialog(program());
    // One answer is scripted for the single click below.
    prompter.answerInput(name);
    QVERIFY(WindowDriver::click(&dialog, u"Cmd_new"_s));
    QCOMPARE(prompter.messages().size(), 1);
    QCOMPARE(prompter.messages().first().style, 48);
    QCOMPARE(prompter.messages().first().title, u"系统提示"_s);
    // The message must quote the full path that could not be made: the start folder joined with
    // the typed name.
    QVERIFY(prompter.lastMessage().contains(m_folder->filePath(name)));
    // A failed creation leaves the current folder where it was.
    QCOMPARE(dialog.folder(), program());
}

void tst_SJ_EXCEL_ZH::foldersAndDrivesMoveTheLists()
{
    SJ_EXCEL_ZH dialog(program());
    auto *folders = WindowDriver::get<QTreeWidget>(&dialog, u"Dir1"_s);
    auto *files = WindowDriver::get<QListWidget>(&dialog, u"File1"_s);
    QVERIFY(folders && files);

    // Entering a sub-folder from the list shows its files; the path down to it stays listed.
    QFile report(m_folder->filePath(u"data/old.xls"_s));
    QVERIFY(report.open(QIODevice::WriteOnly));
    report.close();
    // MatchRecursive also searches child items, so "data" is found even if it is not a top-level
    // item.
    const QList<QTreeWidgetItem *> found
        = folders->findItems(u"data"_s, Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(found.size(), 1);
    // Emitting the signal directly takes the same path as an activation by the user, without
    // showing the widget.
    emit folders->itemActivated(found.first(), 0);
    QCOMPARE(dialog.folder(), m_folder->filePath(u"data"_s));
    QCOMPARE(listed(files), QStringList { u"old.xls"_s });
    QVERIFY(folderPaths(folders).contains(program()));

    // Choosing a file does nothing.
    files->setCurrentRow(0);
    QCOMPARE(dialog.folder(), m_folder->filePath(u"data"_s));

    // A folder that cannot be read is ignored.
    QVERIFY(!dialog.setFolder(m_folder->filePath(u"missing"_s)));
    QCOMPARE(dialog.folder(), m_folder->filePath(u"data"_s));

    // The drive list moves the folder list to the chosen file system's root.
    auto *drives = WindowDriver::get<QComboBox>(&dialog, u"Drive1"_s);
    const int root = drives->findData(u"/"_s);
    QVERIFY(root >= 0);
    // The index is set and activated is emitted by hand, because setCurrentIndex alone does not
    // emit activated.
    drives->setCurrentIndex(root);
    emit drives->activated(root);
    QCOMPARE(dialog.folder(), u"/"_s);
    // setDrive refuses a missing path and leaves the folder at "/".
    QVERIFY(!dialog.setDrive(m_folder->filePath(u"missing"_s)));
    QCOMPARE(dialog.folder(), u"/"_s);
}

QTEST_MAIN(tst_SJ_EXCEL_ZH)
#include "tst_sj_excel_zh.moc"
