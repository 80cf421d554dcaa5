#include "schema/upgradenotes.h"

#include "platform/db/schemainstaller.h"
#include "platform/db/sql.h"

#include <QDateTime>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// The window an operator knows a table by.
QString windowOf(const QString &table)
{
    static const QHash<QString, QString> windows {
        { u"yy_gyszl"_s, u"国内厂商资料登记_表"_s },
        { u"yy_gwkh_zl"_s, u"国外客户录入窗口"_s },
        { u"yy_bzdj"_s, u"商品资料设置"_s },
        { u"yy_gw_wxht_h"_s, u"外销合同录入窗口"_s },
        { u"yy_gn_cght_h"_s, u"国内采购合同（订单）"_s },
        { u"yy_xyz_nh"_s, u"信用证登记窗口"_s },
        { u"yy_mxb_h"_s, u"各类单证明细表"_s },
        { u"cy_pcd_rpt"_s, u"派车单录入表"_s },
        { u"cy_hytd_djb_h"_s, u"海运提单_登记表"_s },
        { u"cy_hxd_gsly"_s, u"核销单回收"_s },
        { u"yy_ssdj_h"_s, u"税收票据登记表"_s },
        { u"cy_dcd_djb_h"_s, u"订舱单录入表"_s },
        { u"yy_gw_wxht_b"_s, u"外销合同录入窗口"_s },
        { u"yy_gn_cght_b"_s, u"国内采购合同（订单）"_s },
        { u"yy_xyz_nb"_s, u"信用证登记窗口"_s },
        { u"yy_mxb_b"_s, u"各类单证明细表"_s },
        { u"cy_hytd_djb_b"_s, u"海运提单_登记表"_s },
        { u"yy_ssdj_b"_s, u"税收票据登记表"_s },
        { u"cy_dcd_djb_b"_s, u"订舱单录入表"_s },
        { u"cy_hxd_wgj_ld"_s, u"外管局领单"_s },
        { u"cy_hxd_gshs"_s, u"核销单领用"_s },
    };
    return windows.value(table, table);
}

// A table of lines and the header each line belongs to: the lines' column that names the header,
// the header's column it names, and the column that says which document a line is from.
struct LinesOfHeader
{
    QString lines;
    QString link;
    QString header;
    QString key;
    QString document;
};

const QList<LinesOfHeader> &linesOfHeaders()
{
    static const QList<LinesOfHeader> tables {
        { u"yy_gw_wxht_b"_s, u"htbh"_s, u"yy_gw_wxht_h"_s, u"htbh"_s, u"htbh"_s },
        { u"yy_gn_cght_b"_s, u"htbh"_s, u"yy_gn_cght_h"_s, u"htbh"_s, u"htbh"_s },
        { u"yy_xyz_nb"_s, u"xyzh"_s, u"yy_xyz_nh"_s, u"xyzh"_s, u"xyzh"_s },
        { u"yy_mxb_b"_s, u"fpbh"_s, u"yy_mxb_h"_s, u"fpbh"_s, u"fpbh"_s },
        { u"cy_dcd_djb_b"_s, u"dcdh"_s, u"cy_dcd_djb_h"_s, u"dcdh"_s, u"coalesce(cw_dcdh, dcdh)"_s },
        { u"cy_hytd_djb_b"_s, u"tdhm"_s, u"cy_hytd_djb_h"_s, u"tdhm"_s, u"tdhm"_s },
        { u"yy_ssdj_b"_s, u"djid"_s, u"yy_ssdj_h"_s, u"djid"_s, u"fpbh"_s },
    };
    return tables;
}

QString shown(const QString &document)
{
    return document.trimmed().isEmpty() ? u"（空编号）"_s : document;
}

} // namespace

namespace UpgradeNotes {

bool note(const Database &database, const QString &window, const QString &document, const QString &detail,
    QString *error)
{
    bool ok = false;
    const int known = Sql::scalar(database,
        u"select count(*) from corvane_upgrade_notes where form_caption = ? and document = ? and detail = ?"_s,
        { window, document, detail }, error, &ok)
                          .toInt();
    if (!ok)
        return false;
    if (known > 0)
        return true;
    const QString now = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
    return Sql::execute(database,
        u"insert into corvane_upgrade_notes (noted, form_caption, document, detail, shown) values (?, ?, ?, ?, 0)"_s,
        { now, window, document, detail }, error);
}

bool record(const Database &database, const SchemaInstaller &installer, QString *error)
{
    Transaction transaction(database);
    if (!transaction.isActive()) {
        if (error)
            *error = transaction.error();
        return false;
    }
    // Notes an upgrade step wrote in SQL carry no time yet.
    if (!Sql::execute(database, u"update corvane_upgrade_notes set noted = ? where noted is null"_s,
            { QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s) }, error))
        return false;
    for (const SchemaInstaller::Collision &collision : installer.collisions()) {
        for (const QStringList &group : collision.groups) {
            QStringList quoted;
            for (const QString &code : group)
                quoted.append(u'“' + code + u'”');
            if (!note(database, windowOf(collision.table), group.constFirst(),
                    u"编号 %1 "
                    u"只差大小写或首尾空格。这些记录照常可以修改保存；新编号和改过的编号不能再与它们相同。"
                    "整理（改成互不相同的编号）之后，重新启动时数据库会启用这个编号的唯一检查。"_s.arg(
                        quoted.join(u"、"_s)),
                    error))
                return false;
        }
    }
    for (const LinesOfHeader &t : linesOfHeaders()) {
        QSqlQuery query(database.sql());
        if (!Sql::exec(query,
                u"select coalesce("_s + t.document + u", ''), count(*) from "_s + t.lines + u" l where l."_s
                    + t.link + u" is null or not exists (select 1 from "_s + t.header + u" h where h."_s
                    + t.key + u" = l."_s + t.link + u") group by coalesce("_s + t.document
                    + u", '') order by 1"_s,
                {}, error))
            return false;
        QList<QPair<QString, int>> stranded;
        while (query.next())
            stranded.append({ query.value(0).toString(), query.value(1).toInt() });
        if (!Sql::readToEnd(query, error))
            return false;
        for (const auto &[document, count] : std::as_const(stranded)) {
            if (!note(database, windowOf(t.header), shown(document),
                    u"有 %1 行明细找不到它们所属的单据（没有这个编号的表头），在窗口和统计中都看不到；"
                    "明细仍保存在数据库表 %2 中，没有删除。"_s.arg(count)
                        .arg(t.lines),
                    error))
                return false;
        }
    }
    if (!transaction.commit()) {
        if (error)
            *error = transaction.error();
        return false;
    }
    return true;
}

bool noteShiftedDates(
    const Database &database, const QString &table, const QStringList &columns, QString *error)
{
    if (database.kind() != Database::Kind::Postgres)
        return true;
    for (const QString &column : columns) {
        QSqlQuery query(database.sql());
        if (!Sql::exec(query,
                u"select to_char("_s + column + u", 'HH24:MI'), count(*) from "_s + table + u" where "_s
                    + column + u" is not null and cast("_s + column
                    + u" as time) <> time '00:00' and extract(minute from "_s + column
                    + u") = 0 and extract(second from "_s + column + u") = 0 group by 1 order by 1"_s,
                {}, error))
            return false;
        QStringList times;
        int count = 0;
        while (query.next()) {
            times.append(query.value(0).toString());
            count += query.value(1).toInt();
        }
        if (!Sql::readToEnd(query, error))
            return false;
        if (count == 0)
            continue;
        if (!note(database, windowOf(table), column,
                u"有 %1 个日期带有整点时刻（%2）。上一版本在与服务器时区不同的工作站上保存的日期会差几个小时"
                "（例如服务器在 UTC、工作站在 UTC+8 时，12 月 14 日存成了 12 月 13 日 "
                "16:00），请核对这些日期；"
                "升级没有改动它们。"_s.arg(count)
                    .arg(times.join(u"、"_s)),
                error))
            return false;
    }
    return true;
}

QStringList takeUnshown(const Database &database, QString *error)
{
    QList<QVariantMap> rows;
    if (!Sql::rows(database,
            u"select row_id, form_caption, document, detail from corvane_upgrade_notes where coalesce(shown, "
            u"0) = 0 "
            "order by row_id"_s,
            {}, &rows, error))
        return {};
    QStringList lines;
    for (const QVariantMap &row : std::as_const(rows)) {
        lines.append(u"【%1】%2：%3"_s.arg(Sql::text(row.value(u"form_caption"_s)),
            Sql::text(row.value(u"document"_s)), Sql::text(row.value(u"detail"_s))));
        if (!Sql::execute(database, u"update corvane_upgrade_notes set shown = 1 where row_id = ?"_s,
                { row.value(u"row_id"_s) }, error))
            return {};
    }
    return lines;
}

} // namespace UpgradeNotes
