#include "platform/report/ui/sj_excel_zh.h"

#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStorageInfo>
#include <QStyle>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

QString s_excelFileName;
QString s_excelFilePath;

const QString &promptTitle()
{
    static const QString title = u"系统提示"_s;
    return title;
}

constexpr int PathRole = Qt::UserRole;

} // namespace

SJ_EXCEL_ZH::SJ_EXCEL_ZH(const QString &startFolder, QWidget *parent)
    : QDialog(parent,
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
            | Qt::WindowCloseButtonHint)
    , m_drives(new QComboBox(this))
    , m_folders(new QTreeWidget(this))
    , m_files(new QListWidget(this))
    , m_new(new QPushButton(u"新建文件夹"_s, this))
    , m_export(new QPushButton(u"转ExceL"_s, this))
{
    setObjectName(u"SJ_EXCEL_ZH"_s);
    setWindowTitle(u"转为EXCEL文档"_s);
    setModal(true);
    setFixedSize(Twips::toPixels(7185), Twips::toPixels(4560));

    m_drives->setObjectName(u"Drive1"_s);
    m_drives->setGeometry(Twips::toPixels(120, 120, 3360, 315));
    m_folders->setObjectName(u"Dir1"_s);
    m_folders->setGeometry(Twips::toPixels(120, 540, 3360, 3135));
    m_folders->setHeaderHidden(true);
    m_folders->setRootIsDecorated(false);
    m_folders->setIndentation(Twips::toPixels(180));
    m_files->setObjectName(u"File1"_s);
    m_files->setGeometry(Twips::toPixels(3600, 120, 3465, 3555));
    m_new->setObjectName(u"Cmd_new"_s);
    m_new->setGeometry(Twips::toPixels(120, 3855, 1695, 495));
    m_new->setAutoDefault(false);
    m_export->setObjectName(u"Cmd_export"_s);
    m_export->setGeometry(Twips::toPixels(5370, 3855, 1695, 495));
    m_export->setAutoDefault(false);

    connect(m_drives, &QComboBox::activated, this, [this](int index) {
        // A drive that cannot be read is ignored: the lists stay where they were.
        if (!setDrive(m_drives->itemData(index).toString()))
            selectDriveOf(m_folder);
    });
    connect(m_folders, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        if (item)
            setFolder(item->data(0, PathRole).toString());
    });
    connect(m_new, &QPushButton::clicked, this, &SJ_EXCEL_ZH::newFolder);
    connect(m_export, &QPushButton::clicked, this, &SJ_EXCEL_ZH::exportFile);

    fillDrives();
    if (!setFolder(startFolder))
        setFolder(QDir::rootPath());
    m_refuseClose = true;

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
    if (folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

QString SJ_EXCEL_ZH::exportPath(const QString &folder, const QString &name)
{
    return targetPath(folder, name) + u".xls"_s;
}

QString SJ_EXCEL_ZH::folder() const
{
    return m_folder;
}

bool SJ_EXCEL_ZH::setFolder(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir() || !info.isReadable() || !info.isExecutable())
        return false;
    m_folder = QDir::cleanPath(info.absoluteFilePath());
    fillFolders();
    fillFiles();
    selectDriveOf(m_folder);
    return true;
}

bool SJ_EXCEL_ZH::setDrive(const QString &rootPath)
{
    const QStorageInfo volume(rootPath);
    if (!volume.isValid() || !volume.isReady())
        return false;
    return setFolder(volume.rootPath());
}

void SJ_EXCEL_ZH::newFolder()
{
    bool cancelled = false;
    const QString name = Prompt::input(u"输入新文件夹名"_s, promptTitle(), QString(), &cancelled);
    if (cancelled || name.isEmpty())
        return;
    const QString target = targetPath(m_folder, name);
    if (QFileInfo::exists(target)) {
        Prompt::message(u"已有同名的文件或文件夹：%1"_s.arg(target), 48, promptTitle());
        return;
    }
    if (!QDir().mkdir(target)) {
        Prompt::message(u"无法创建文件夹：%1"_s.arg(target), 48, promptTitle());
        return;
    }
    fillFolders();
    fillFiles();
}

bool SJ_EXCEL_ZH::exportFile()
{
    bool cancelled = false;
    const QString name = Prompt::input(u"请输入文件名(默认.xls)"_s, promptTitle(), QString(), &cancelled);
    s_excelFileName = name;
    if (cancelled || name.isEmpty())
        return false;
    s_excelFilePath = exportPath(m_folder, name);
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
    if (m_refuseClose) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void SJ_EXCEL_ZH::fillDrives()
{
    m_drives->clear();
    QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    std::sort(volumes.begin(), volumes.end(),
        [](const QStorageInfo &a, const QStorageInfo &b) { return a.rootPath() < b.rootPath(); });
    for (const QStorageInfo &volume : std::as_const(volumes)) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        const QString root = volume.rootPath();
        const QString name = volume.displayName();
        m_drives->addItem(name.isEmpty() || name == root ? root : u"%1 [%2]"_s.arg(root, name), root);
    }
}

void SJ_EXCEL_ZH::selectDriveOf(const QString &path)
{
    const QString root = QStorageInfo(path).rootPath();
    int index = m_drives->findData(root);
    if (index < 0) {
        m_drives->addItem(root, root);
        index = m_drives->count() - 1;
    }
    m_drives->setCurrentIndex(index);
}

void SJ_EXCEL_ZH::fillFolders()
{
    m_folders->clear();
    // The path from the file system's root down to the current folder, one level per row.
    const QString root = QDir::cleanPath(QStorageInfo(m_folder).rootPath());
    QStringList chain;
    for (QString path = m_folder;;) {
        chain.prepend(path);
        QDir dir(path);
        if (path == root || dir.isRoot() || !dir.cdUp())
            break;
        path = dir.absolutePath();
    }
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    QTreeWidgetItem *parent = nullptr;
    for (const QString &path : std::as_const(chain)) {
        const QString name = QDir(path).isRoot() || path == root ? path : QFileInfo(path).fileName();
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_folders);
        item->setText(0, name);
        item->setIcon(0, open);
        item->setData(0, PathRole, path);
        item->setExpanded(true);
        parent = item;
    }
    const QStringList children
        = QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString &child : children) {
        auto *item = new QTreeWidgetItem(parent);
        item->setText(0, child);
        item->setIcon(0, closed);
        item->setData(0, PathRole, targetPath(m_folder, child));
    }
    if (parent) {
        parent->setExpanded(true);
        m_folders->setCurrentItem(parent);
    }
}

void SJ_EXCEL_ZH::fillFiles()
{
    m_files->clear();
    m_files->addItems(QDir(m_folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
}
