#include "schema/upgradenotes.h"

#include "platform/db/schemainstaller.h"
#include "platform/db/sql.h"
#include "platform/db/sqldate.h"
#include "schema/schemafiles.h"

#include <QDateTime>
#include <QSqlQuery>

#include <functional>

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

QString now()
{
    return QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

// The lines of a table of lines that belong to no header: no link, or a link that names none.
QString strandedCondition(const LinesOfHeader &t)
{
    return u"(l."_s + t.link + u" is null or not exists (select 1 from "_s + t.header + u" h where h."_s
        + t.key + u" = l."_s + t.link + u"))"_s;
}

// Notes written before they named their finding (window, document, a detail of the same words
// with other figures: detailPattern, a LIKE pattern) are taken as notes of it; the findings are
// "<prefix><document>". Of one document alone when document is given.
bool adoptEarlierNotes(const Database &database, const QString &prefix, const QString &window,
    const QString &detailPattern, QString *error, const QString &document = {})
{
    QVariantList values { prefix, window, detailPattern };
    if (!document.isEmpty())
        values.append(document);
    return Sql::execute(database,
        u"update corvane_upgrade_notes set finding = cast(? as text) || document "
        "where finding is null and form_caption = ? and detail like ?"_s
            + (document.isEmpty() ? QString() : u" and document = ?"_s),
        values, error);
}

// One note a finding, brought up to date: a finding noted before with other words has its note
// rewritten and shown again; a finding not noted yet is noted.
bool keepNote(const Database &database, const QString &finding, const QString &window, const QString &document,
    const QString &detail, QString *error)
{
    bool ok = false;
    const QVariant noted = Sql::scalar(database,
        u"select max(row_id) from corvane_upgrade_notes where finding = ?"_s, { finding }, error, &ok);
    if (!ok)
        return false;
    if (noted.isNull()) {
        return Sql::execute(database,
            u"insert into corvane_upgrade_notes (noted, form_caption, document, detail, shown, finding) "
            "values (?, ?, ?, ?, 0, ?)"_s,
            { now(), window, document, detail, finding }, error);
    }
    return Sql::execute(database,
        u"update corvane_upgrade_notes set detail = ?, noted = ?, shown = 0 where row_id = ? and detail <> ?"_s,
        { detail, now(), noted, detail }, error);
}

const QString s_noHeader = u"行明细找不到它们所属的单据（没有这个编号的表头），在窗口和统计中都看不到；"
                           "明细仍保存在数据库表 "_s;
const QString s_notDeleted = u" 中，没有删除。"_s;

// Notes every document whose lines are stranded (how many), in a few statements a table however
// many documents there are: a start that finds a million such lines writes its notes at once. A
// document noted before with another count has its note brought up to date (and shown again).
bool noteStrandedLines(
    const Database &database, const LinesOfHeader &t, const QString &except, QString *error)
{
    const QString window = windowOf(t.header);
    const QString finding = u"lines without their document: "_s + t.lines + u": "_s;
    const QString tail = u" "_s + s_noHeader + t.lines + s_notDeleted;
    // Every blank number is one document, the empty number.
    const QString documents = u"(select s.document, cast(? as text) || cast(count(*) as varchar(20)) || "
                              "cast(? as text) as detail, cast(? as text) || s.document as finding "
                              "from (select case when trim(coalesce("_s
        + t.document + u", '')) = '' then cast(? as text) else "_s + t.document + u" end as document from "_s
        + t.lines + u" l where "_s + strandedCondition(t) + except + u") s group by s.document)"_s;
    const QVariantList values { u"有 "_s, tail, finding, u"（空编号）"_s };
    return adoptEarlierNotes(database, finding, window, u"有 %"_s + tail, error)
        && Sql::execute(database,
            u"update corvane_upgrade_notes set detail = d.detail, noted = ?, shown = 0 from "_s + documents
                + u" d where corvane_upgrade_notes.finding = d.finding and corvane_upgrade_notes.detail <> d.detail"_s,
            QVariantList { now() } + values, error)
        && Sql::execute(database,
            u"insert into corvane_upgrade_notes (noted, form_caption, document, detail, shown, finding) "
            "select cast(? as text), cast(? as text), d.document, d.detail, 0, d.finding from "_s
                + documents
                + u" d where not exists (select 1 from corvane_upgrade_notes n where n.finding = d.finding) "
                  "order by d.document"_s,
            QVariantList { now(), window } + values, error);
}

// Register lines hang on their register's key; those that have none stay under the invoice number
// they were imported from. Where registers hold that number (several sharing the empty one, or one
// stored after its lines), the note names them and the lines' contracts, so that the lines can be
// put back into the right one.
const QString s_registerNumber = u"exists (select 1 from yy_ssdj_h r where r.fpbh = coalesce(l.fpbh, ''))"_s;

QString dateOf(const QVariant &value)
{
    const QDate date = SqlDate::date(value);
    return date.isValid() ? date.toString(u"yyyy-MM-dd"_s) : Sql::text(value);
}

const QString s_registerLines = u"register lines under their number: "_s;

bool noteRegisterLinesUnderTheirNumber(const Database &database, const LinesOfHeader &t, QString *error)
{
    if (!adoptEarlierNotes(
            database, s_registerLines, windowOf(t.header), u"有 % 行明细没有挂在登记表上：%"_s, error))
        return false;
    const QString stranded = strandedCondition(t);
    QSqlQuery query(database.sql());
    if (!Sql::exec(query,
            u"select coalesce(l.fpbh, ''), count(*) from yy_ssdj_b l where "_s + stranded + u" and "_s
                + s_registerNumber + u" group by coalesce(l.fpbh, '') order by 1"_s,
            {}, error))
        return false;
    QList<QPair<QString, int>> numbers;
    while (query.next())
        numbers.append({ query.value(0).toString(), query.value(1).toInt() });
    if (!Sql::readToEnd(query, error))
        return false;
    for (const auto &[number, count] : std::as_const(numbers)) {
        QList<QVariantMap> registers;
        QList<QVariantMap> contracts;
        if (!Sql::rows(database,
                u"select djid, djrq, htbh, zzsfph from yy_ssdj_h where fpbh = ? order by row_id"_s,
                { number }, &registers, error)
            || !Sql::rows(database,
                u"select coalesce(l.htbh, '') as htbh, count(*) as line_count from yy_ssdj_b l where "_s
                    + stranded + u" and coalesce(l.fpbh, '') = ? group by coalesce(l.htbh, '') order by 1"_s,
                { number }, &contracts, error))
            return false;
        QStringList named;
        for (const QVariantMap &r : std::as_const(registers)) {
            QStringList parts { u"内部号 "_s + Sql::text(r.value(u"djid"_s)) };
            if (const QString date = dateOf(r.value(u"djrq"_s)); !date.isEmpty())
                parts.append(u"登记日期 "_s + date);
            if (const QString contract = Sql::text(r.value(u"htbh"_s)).trimmed(); !contract.isEmpty())
                parts.append(u"合同 "_s + contract);
            if (const QString invoice = Sql::text(r.value(u"zzsfph"_s)).trimmed(); !invoice.isEmpty())
                parts.append(u"增值税发票 №"_s + invoice);
            named.append(parts.join(u"，"_s));
        }
        QStringList ofContracts;
        for (const QVariantMap &c : std::as_const(contracts)) {
            const QString contract = Sql::text(c.value(u"htbh"_s)).trimmed();
            ofContracts.append(u"%1（%2 行）"_s.arg(contract.isEmpty() ? u"未填合同号"_s : contract)
                                   .arg(c.value(u"line_count"_s).toInt()));
        }
        const QString which = registers.size() > 1
            ? u"这个编号下有 %1 张登记表（%2），升级无法判断这些明细属于哪一张，"_s.arg(registers.size())
                  .arg(named.join(u"；"_s))
            : u"这个编号下的登记表（%1）保存在这些明细之后，明细没有挂在它上面，"_s.arg(named.join(u"；"_s));
        if (!keepNote(database, s_registerLines + shown(number), windowOf(t.header), shown(number),
                u"有 %1 行明细没有挂在登记表上：%2在窗口和统计中都看不到它们。明细的合同：%3。"
                "明细仍保存在数据库表 yy_ssdj_b 中，没有删除；在所属的登记表中照这些明细重新录入，"
                "或把它们的 djid 设为所属登记表的内部号，即可放回。"_s.arg(count)
                    .arg(which, ofContracts.join(u"、"_s)),
                error))
            return false;
    }
    return true;
}

// A value of a date column on the server that holds a whole hour other than midnight.
QString onTheHour(const QString &column)
{
    return column + u" is not null and cast("_s + column + u" as time) <> time '00:00' and extract(minute from "_s
        + column + u") = 0 and extract(second from "_s + column + u") = 0"_s;
}

// Every table of the modules with its date columns, module by module.
QList<QPair<QString, QStringList>> dateColumns()
{
    QList<QPair<QString, QStringList>> tables;
    for (const QString &file : corvaneSchemaFiles())
        tables.append(SchemaInstaller::columnsOfType(file, u"DATETIME"_s));
    return tables;
}

// Looks for a finding once per database: when the marker of the finding is not there yet, runs find
// and leaves the marker, in the caller's transaction.
bool once(const Database &database, const QString &finding, const std::function<bool(QString *)> &find,
    QString *error)
{
    bool ok = false;
    const int checked = Sql::scalar(
        database, u"select count(*) from corvane_upgrade_checks where finding = ?"_s, { finding }, error, &ok)
                            .toInt();
    if (!ok)
        return false;
    if (checked > 0)
        return true;
    return find(error)
        && Sql::execute(database, u"insert into corvane_upgrade_checks (finding, checked) values (?, ?)"_s,
            { finding, now() }, error);
}

// The server's date columns of every module that may hold a date the previous release wrote
// shifted: looked for once per database, so that a company whose database came through a release
// that changed their form without naming them is told as one upgraded directly.
// Where it finds any, a workstation of that release wrote to the server from another zone: it may
// still, and every date table is watched from here on.
bool noteShiftedDatesOfEveryModule(const Database &database, QString *error)
{
    const QList<QPair<QString, QStringList>> tables = dateColumns();
    for (const auto &[table, columns] : tables) {
        if (!UpgradeNotes::noteShiftedDates(database, table, columns, error))
            return false;
    }
    bool ok = false;
    const int found = Sql::scalar(database,
        u"select count(*) from corvane_upgrade_notes where finding like 'shifted dates: %'"_s, {}, error, &ok)
                          .toInt();
    if (!ok)
        return false;
    if (found == 0)
        return true;
    for (const auto &[table, columns] : tables) {
        if (!UpgradeNotes::watchDates(database, table, error))
            return false;
    }
    return true;
}

// The rows of the watched tables written since the last start: a date among them on the hour has
// the notes of its column counted again, and the table's mark moves to its last row.
bool noteDatesWrittenSinceLastStart(const Database &database, QString *error)
{
    if (database.kind() != Database::Kind::Postgres)
        return true;
    QList<QVariantMap> watched;
    if (!Sql::rows(database, u"select table_name, checked_key from corvane_date_watch order by table_name"_s, {},
            &watched, error))
        return false;
    // Most starts watch nothing: the schema files are read only when something is watched.
    if (watched.isEmpty())
        return true;
    QHash<QString, QStringList> tables;
    for (const auto &[table, columns] : dateColumns())
        tables.insert(table, columns);
    for (const QVariantMap &watch : std::as_const(watched)) {
        const QString table = watch.value(u"table_name"_s).toString();
        const QStringList columns = tables.value(table);
        if (columns.isEmpty())
            continue;
        QStringList shifted;
        for (const QString &column : columns)
            shifted.append(u'(' + onTheHour(column) + u')');
        bool ok = false;
        const QVariant found = Sql::scalar(database,
            u"select max(row_id) from "_s + table + u" where row_id > ? and ("_s + shifted.join(u" or "_s)
                + u')',
            { qint64(watch.value(u"checked_key"_s).toDouble()) }, error, &ok);
        if (!ok || (!found.isNull() && !UpgradeNotes::noteShiftedDates(database, table, columns, error))
            || !UpgradeNotes::watchDates(database, table, error))
            return false;
    }
    return true;
}

// A bill whose header names no booking note while its lines name one that an earlier bill holds
// (one note, one bill): the last release cleared such a header without a word, and an operator may
// have emptied one; the data do not tell which, so the note says what they show. Looked for on a
// database whose shipping module was upgraded before this release; where this release's own step
// clears them, it names them itself (schema/shipping.sql) and this is not looked for. A bill noted
// by that step is not noted again.
bool noteBillsThatGaveUpTheirNote(const Database &database, QString *error)
{
    const QString window = windowOf(u"cy_hytd_djb_h"_s);
    const QString earlier
        = u"e.dcdh <> '' and (e.dcdh = l.dcdh or e.dcdh = n.cw_dcdh) and e.row_id < b.row_id"_s;
    QList<QVariantMap> bills;
    if (!Sql::rows(database,
            u"select b.tdhm, l.dcdh, coalesce(n.cw_dcdh, l.dcdh) as shown, (select e.tdhm from cy_hytd_djb_h "
            u"e "
            "where "_s
                + earlier
                + u" order by e.row_id limit 1) as earlier "
                  "from cy_hytd_djb_h b "
                  "join (select distinct tdhm, dcdh from cy_hytd_djb_b where dcdh is not null and dcdh <> "
                  "'') l "
                  "on l.tdhm = b.tdhm "
                  "left join cy_dcd_djb_h n on n.dcdh = l.dcdh "
                  "where b.dcdh = '' and exists (select 1 from cy_hytd_djb_h e where "_s
                + earlier
                + u") and not exists (select 1 from corvane_upgrade_notes u where u.form_caption = ? "
                  "and u.document = b.tdhm and u.detail like '订舱单 %') "
                  "order by b.row_id, l.dcdh"_s,
            { window }, &bills, error))
        return false;
    for (const QVariantMap &bill : std::as_const(bills)) {
        if (!UpgradeNotes::note(database, window, Sql::text(bill.value(u"tdhm"_s)),
                u"本提单表头没有订舱单号，它的明细却指向订舱单 %1（内部号 %2），这张订舱单在较早的提单 %3 上。"
                "明细照旧保留，没有改动；请核对本提单应属哪张订舱单。"_s.arg(Sql::text(bill.value(u"shown"_s)),
                    Sql::text(bill.value(u"dcdh"_s)), Sql::text(bill.value(u"earlier"_s))),
                error))
            return false;
    }
    return true;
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
    return Sql::execute(database,
        u"insert into corvane_upgrade_notes (noted, form_caption, document, detail, shown) values (?, ?, ?, ?, 0)"_s,
        { now(), window, document, detail }, error);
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
    if (!Sql::execute(
            database, u"update corvane_upgrade_notes set noted = ? where noted is null"_s, { now() }, error))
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
        const bool registers = t.lines == u"yy_ssdj_b";
        if (!noteStrandedLines(database, t, registers ? u" and not "_s + s_registerNumber : QString(), error)
            || (registers && !noteRegisterLinesUnderTheirNumber(database, t, error)))
            return false;
    }
    // What an earlier release may have changed without a word, looked for once per database (a new
    // database has these markers from its install: schema/settings.sql).
    if (!once(
            database, u"shifted dates"_s,
            [&](QString *message) { return noteShiftedDatesOfEveryModule(database, message); }, error)
        || !once(
            database, u"bills that gave up their booking note"_s,
            [&](QString *message) { return noteBillsThatGaveUpTheirNote(database, message); }, error)
        || !noteDatesWrittenSinceLastStart(database, error))
        return false;
    // One note a finding: the copies an earlier start left with older figures go, the latest stays.
    if (!Sql::execute(database,
            u"delete from corvane_upgrade_notes where finding is not null and exists (select 1 from "
            "corvane_upgrade_notes m where m.finding = corvane_upgrade_notes.finding "
            "and m.row_id > corvane_upgrade_notes.row_id)"_s,
            {}, error))
        return false;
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
    const QString shiftedDates = u"shifted dates: "_s + table + u'.';
    for (const QString &column : columns) {
        if (!adoptEarlierNotes(
                database, shiftedDates, windowOf(table), u"有 % 个日期带有整点时刻%"_s, error, column))
            return false;
        QSqlQuery query(database.sql());
        if (!Sql::exec(query,
                u"select to_char("_s + column + u", 'HH24:MI'), count(*) from "_s + table + u" where "_s
                    + onTheHour(column) + u" group by 1 order by 1"_s,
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
        if (!keepNote(database, shiftedDates + column, windowOf(table), column,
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

bool watchDates(const Database &database, const QString &table, QString *error)
{
    if (database.kind() != Database::Kind::Postgres)
        return true;
    bool ok = false;
    const qint64 last
        = Sql::scalar(database, u"select coalesce(max(row_id), 0) from "_s + table, {}, error, &ok).toLongLong();
    int updated = 0;
    return ok
        && Sql::execute(database, u"update corvane_date_watch set checked_key = ? where table_name = ?"_s,
            { last, table }, error, &updated)
        && (updated > 0
            || Sql::execute(database,
                u"insert into corvane_date_watch (table_name, checked_key) values (?, ?)"_s, { table, last },
                error));
}

bool stopWatchingDates(const Database &database, QString *error)
{
    return Sql::execute(database, u"delete from corvane_date_watch"_s, {}, error);
}

bool isWatchingDates(const Database &database, QString *error)
{
    return Sql::scalar(database, u"select count(*) from corvane_date_watch"_s, {}, error).toInt() > 0;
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
    if (rows.isEmpty())
        return {};
    QStringList lines;
    for (const QVariantMap &row : std::as_const(rows)) {
        lines.append(u"【%1】%2：%3"_s.arg(Sql::text(row.value(u"form_caption"_s)),
            Sql::text(row.value(u"document"_s)), Sql::text(row.value(u"detail"_s))));
    }
    // In one statement, however many there are; a note written meanwhile by another start stays
    // to be shown.
    if (!Sql::execute(database,
            u"update corvane_upgrade_notes set shown = 1 where coalesce(shown, 0) = 0 and row_id <= ?"_s,
            { rows.constLast().value(u"row_id"_s) }, error))
        return {};
    return lines;
}

} // namespace UpgradeNotes
