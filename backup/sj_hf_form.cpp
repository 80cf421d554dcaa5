/*
 * The restore window fills the name field from a file clicked in the list. act resolves the typed
 * text to a path, refuses anything that is not a usable backup file, and confirms with a question
 * naming the file and the database. It puts a warning first when the file carries no seal, then
 * hands startRestore to runJob.
 */
#include "backup/sj_hf_form.h"

#include "backup/backupengine.h"
#include "backup/backupfile.h"
#include "backup/backupname.h"
#include "backup/talliskglobals.h"
#include "platform/ui/filelist.h"
#include "platform/ui/folderlist.h"
#include "platform/ui/prompt.h"

#include <QFileInfo>
#include <QLineEdit>

using namespace Qt::StringLiterals;

SJ_Hf_Form::SJ_Hf_Form(QWidget *parent)
    : BackupWorkWindow(u"SJ_Hf_Form"_s, u"数据库恢复"_s, u"恢复文件名称"_s, u"恢复"_s, parent)
{
    // The clicked name is trimmed, so stray spaces never reach chosenFile.
    connect(m_files, &FileList::fileClicked, this, [this](const QString &name) { m_name->setText(name.trimmed()); });
}

QString SJ_Hf_Form::chosenFile(const QString &folder, const QString &typed)
{
    const QString byRule = BackupName::filePath(folder, BackupName::fromTyped(typed));
    if (QFileInfo(byRule).isFile())
        return byRule;
    const QString asTyped = FolderList::childPath(folder, typed.trimmed());
    if (QFileInfo(asTyped).isFile())
        return asTyped;
    // A folder, a pipe or a device of the name is taken, to be refused as not a file.
    if (!QFileInfo::exists(byRule) && QFileInfo::exists(asTyped))
        return asTyped;
    return byRule;
}

void SJ_Hf_Form::act()
{
    if (BackupMode != u"恢复" || isBusy())
        return;
    // This normalized name is only checked for emptiness; chosenFile is given the raw text, so a
    // name picked from the list can still match as typed.
    const QString name = BackupName::fromTyped(m_name->text());
    if (name.isEmpty()) {
        Prompt::message(u"请输入文件名"_s, 32, promptTitle());
        return;
    }
    const QString file = chosenFile(folder(), m_name->text());
    if (const QString refusal = BackupFile::fileRefusal(file); !refusal.isEmpty()) {
        Prompt::message(refusal, 48, promptTitle());
        return;
    }
    // A separate engine is built from the current settings only to name the database in the
    // question.
    const QString database = BackupEngine::create(talliskSettings(), toolFolder())->databaseLabel();
    QString question = u"将用备份文件 %1 恢复数据库 %2，数据库中现有的数据将被备份中的数据替换。要继续吗？"_s.arg(file, database);
    // A backup of an earlier version cannot be verified: the operator hears it before deciding.
    if (BackupFile::sealOf(file) == BackupFile::Seal::Missing)
        question = BackupFile::unverifiedWarning() + u'\n' + question;
    if (!Prompt::ask(question, 36, promptTitle()))
        return;
    runJob([file](BackupEngine &engine) { engine.startRestore(file); }, u"恢复完毕!"_s, u"恢复失败：\n"_s);
}
