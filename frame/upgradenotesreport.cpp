#include "frame/upgradenotesreport.h"

#include "platform/db/sql.h"
#include "platform/report/ui/showreport.h"
#include "platform/ui/prompt.h"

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
    return ShowReport({ .layout = layout(),
        .statement
        = u"select noted, form_caption, document, detail from corvane_upgrade_notes order by row_id"_s,
        .database = database,
        .parent = parent });
}

} // namespace UpgradeNotesReport
