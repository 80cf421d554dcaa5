#include "frame/upgradenotesreport.h"

#include "platform/db/sql.h"
#include "platform/report/ui/showreport.h"
#include "platform/ui/prompt.h"
#include "schema/upgradenotes.h"

using namespace Qt::StringLiterals;

namespace UpgradeNotesReport {

QString layout()
{
    return u"Sys_SjkSjJl_Rpt"_s;
}

bool show(QWidget *parent, const Database &given)
{
    const Database database = given.isValid() ? given : Database::shared();
    QString error;
    bool ok = false;
    const int notes
        = Sql::scalar(database, u"select count(*) from corvane_upgrade_notes"_s, {}, &error, &ok).toInt();
    if (!ok) {
        Prompt::message(u"数据库升级记录无法读取：\n%1"_s.arg(error), 16, Prompt::applicationTitle());
        return false;
    }
    // An empty preview would look like a print that lost its rows.
    if (notes == 0) {
        Prompt::message(
            u"没有数据库升级记录：历次升级都没有留下需要您知道的情况。"_s, 64, Prompt::defaultTitle());
        return false;
    }
    if (!ShowReport({ .layout = layout(),
            .statement
            = u"select noted, form_caption, document, detail from corvane_upgrade_notes order by row_id"_s,
            .database = database,
            .parent = parent }))
        return false;
    // Where the operator reads about shifted dates, the operator says when the old workstations
    // that write them are gone; until then (the default answer) every start keeps looking.
    if (UpgradeNotes::isWatchingDates(database)
        && Prompt::ask(u"服务器仍在每次启动时检查旧版本工作站新保存的日期（可能差几个小时）。"
                       "所有工作站都已换用本版本了吗？\n选“是”，以后不再检查；若旧版本工作站再次启动，"
                       "会自动恢复检查。"_s,
            36, Prompt::defaultTitle())) {
        QString error;
        if (!UpgradeNotes::stopWatchingDates(database, &error))
            Prompt::message(error, 16, Prompt::applicationTitle());
    }
    return true;
}

} // namespace UpgradeNotesReport
