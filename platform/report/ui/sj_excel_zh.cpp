/*
 * Runs a modal dialog that picks a folder and a file name for an Excel export. The drive, folder
 * and file lists are chained through FolderList::follow, and both buttons act on the folder list's
 * current path. The answer goes into two file-scope strings that outlive the dialog. The
 * m_refuseClose flag is set at the end of construction; from then on done() and closeEvent()
 * swallow every close until exportFile() clears it.
 */
#include "platform/report/ui/sj_excel_zh.h"

#include "platform/ui/drivelist.h"
#include "platform/ui/filelist.h"
#include "platform/ui/folderlist.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"
#include "platform/ui/windowborder.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace {

// Process-wide answer of the last export prompt, read through the static accessors; every new
// prompt overwrites the name, and a successful one the path.
QString s_excelFileName;
QString s_excelFilePath;

const QString &promptTitle()
{
    static const QString title = u"系统提示"_s;
    return title;
}

} // namespace

SJ_EXCEL_ZH::SJ_EXCEL_ZH(const QString &startFolder, QWidget *parent)
    : QDialog(parent, WindowBorder::fixedSingle().flags(Qt::Dialog))
    , m_drives(new DriveList(this))
    , m_folders(new FolderList(this))
    , m_files(new FileList(this))
    , m_new(new QPushButton(u"新建文件夹"_s, this))
    , m_export(new QPushButton(u"转ExceL"_s, this))
{
    setObjectName(u"SJ_EXCEL_ZH"_s);
    setWindowTitle(u"转为EXCEL文档"_s);
    setModal(true);
    // Sizes and positions are given in twips and turned into pixels by Twips::toPixels; the fixed
    // size keeps the layout from being resized.
    setFixedSize(Twips::toPixels(7185), Twips::toPixels(4560));

    m_drives->setObjectName(u"Drive1"_s);
    m_drives->setGeometry(Twips::toPixels(120, 120, 3360, 315));
    m_folders->setObjectName(u"Dir1"_s);
    m_folders->setGeometry(Twips::toPixels(120, 540, 3360, 3135));
    m_files->setObjectName(u"File1"_s);
    m_files->setGeometry(Twips::toPixels(3600, 120, 3465, 3555));
    m_new->setObjectName(u"Cmd_new"_s);
    m_new->setGeometry(Twips::toPixels(120, 3855, 1695, 495));
    // Neither button becomes the default on focus, so Enter alone presses neither Cmd_new nor
    // Cmd_export.
    m_new->setAutoDefault(false);
    m_export->setObjectName(u"Cmd_export"_s);
    m_export->setGeometry(Twips::toPixels(5370, 3855, 1695, 495));
    m_export->setAutoDefault(false);

    m_folders->follow(m_drives, m_files);
    connect(m_new, &QPushButton::clicked, this, &SJ_EXCEL_ZH::newFolder);
    connect(m_export, &QPushButton::clicked, this, &SJ_EXCEL_ZH::exportFile);

    // A start folder that cannot be read leaves the list unchanged, so the file system root is
    // tried instead; a failure there is ignored.
    if (!setFolder(startFolder))
        setFolder(QDir::rootPath());
    // Set last: from here until exportFile() succeeds, done() and closeEvent() refuse every close.
    m_refuseClose = true;

    // Centres the dialog on the parent's screen, or on the primary screen when there is no parent;
    // the move is skipped when no screen is found.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

SJ_EXCEL_ZH::~SJ_EXCEL_ZH() = default;

QString SJ_EXCEL_ZH::excelFileName()
{
    return s_excelFileName;
}

QString SJ_EXCEL_ZH::excelFilePath()
{
    return s_excelFilePath;
}

QString SJ_EXCEL_ZH::targetPath(const QString &folder, const QString &name)
{
    return FolderList::childPath(folder, name);
}

QString SJ_EXCEL_ZH::exportPath(const QString &folder, const QString &name)
{
    // The extension is always added, e.g. folder "/home/u" and name "sales" give
    // "/home/u/sales.xls", while a typed "sales.xls" gives "sales.xls.xls".
    return targetPath(folder, name) + u".xls"_s;
}

QString SJ_EXCEL_ZH::folder() const
{
    return m_folders->folder();
}

bool SJ_EXCEL_ZH::setFolder(const QString &path)
{
    return m_folders->setFolder(path);
}

bool SJ_EXCEL_ZH::setDrive(const QString &rootPath)
{
    return m_folders->setDrive(rootPath);
}

void SJ_EXCEL_ZH::newFolder()
{
    bool cancelled = false;
    // Cancel and an empty name both leave the folder list as it was.
    const QString name = Prompt::input(u"输入新文件夹名"_s, promptTitle(), QString(), &cancelled);
    if (cancelled || name.isEmpty())
        return;
    m_folders->createFolder(name);
}

bool SJ_EXCEL_ZH::exportFile()
{
    bool cancelled = false;
    const QString name = Prompt::input(u"请输入文件名(默认.xls)"_s, promptTitle(), QString(), &cancelled);
    // The name is stored before the check, so a cancelled or empty prompt still replaces
    // excelFileName(), while excelFilePath() keeps its earlier value.
    s_excelFileName = name;
    if (cancelled || name.isEmpty())
        return false;
    s_excelFilePath = exportPath(folder(), name);
    // Cleared before accept(), because accept() goes through the overridden done(), which would
    // otherwise refuse the close.
    m_refuseClose = false;
    accept();
    return true;
}

void SJ_EXCEL_ZH::done(int result)
{
    // Escape, reject() and the close box all end here; only Cmd_export may close the dialog.
    if (m_refuseClose)
        return;
    QDialog::done(result);
}

void SJ_EXCEL_ZH::closeEvent(QCloseEvent *event)
{
    // The close box arrives as a close event; ignoring it keeps the window open and shows no
    // message.
    if (m_refuseClose) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
