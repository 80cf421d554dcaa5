/*
 * The backup window adds a new-folder button to the shared work window. act turns the typed name
 * into a path in the shown folder, refuses unfit targets, asks before overwriting, and hands
 * startBackup to runJob with its success and failure texts.
 */
#include "backup/sj_bf_form.h"

#include "backup/backupengine.h"
#include "backup/backupfile.h"
#include "backup/backupname.h"
#include "backup/talliskglobals.h"
#include "platform/ui/folderlist.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

SJ_BF_Form::SJ_BF_Form(QWidget *parent)
    : BackupWorkWindow(u"SJ_BF_Form"_s, u"数据备份"_s, u"输入文件名称(扩展名默认*.DAT):"_s, u"备份"_s, parent)
    , m_new(new QPushButton(u"新建文件夹"_s, m_frame))
{
    m_new->setObjectName(u"Cmd_new"_s);
    m_new->setToolTip(u"新建文件夹"_s);
    // The position and size are given in twips and converted to pixels here.
    m_new->setGeometry(Twips::toPixels(3360, 420, 1095, 495));
    connect(m_new, &QPushButton::clicked, this, &SJ_BF_Form::newFolder);
}

void SJ_BF_Form::act()
{
    // Ignored unless the mode is backup and no job runs, so a second click during a backup does
    // nothing.
    if (BackupMode != u"备份" || isBusy())
        return;
    const QString name = BackupName::fromTyped(m_name->text());
    if (name.isEmpty()) {
        Prompt::message(u"请输入文件名"_s, 32, promptTitle());
        return;
    }
    const QString file = BackupName::filePath(folder(), name);
    // A pipe, a device or a link of the name would be replaced by the backup: it is refused before
    // anything is asked or written.
    if (const QString refusal = BackupFile::targetRefusal(file); !refusal.isEmpty()) {
        Prompt::message(refusal, 48, promptTitle());
        return;
    }
    // Answering no to the overwrite question ends the action with nothing written.
    if (QFileInfo::exists(file)
        && !Prompt::ask(u"文件 %1 已存在，要覆盖它吗？"_s.arg(file), 36, promptTitle()))
        return;
    // The path is captured by value; runJob supplies the engine and shows the matching text when
    // the job ends.
    runJob([file](BackupEngine &engine) { engine.startBackup(file); }, u"备份完毕!"_s, u"备份失败：\n"_s);
}

void SJ_BF_Form::newFolder()
{
    bool cancelled = false;
    const QString name = Prompt::input(u"请输入新文件夹名"_s, u"系统输入提示"_s, QString(), &cancelled);
    // Cancelling or giving an empty name creates nothing.
    if (cancelled || name.isEmpty())
        return;
    m_folders->createFolder(name);
}
