/*
 * Fills every table that the schema files describe, except the program's own bookkeeping tables,
 * with two rows of sample values. fill asks SchemaInstaller for each table's columns, one type
 * word at a time, and builds one parameterised insert per table. It then asks value for each cell
 * of row 0 and row 1. value chooses by the type word and hands text and numeric columns to text
 * and number, which choose by the column's name (text also looks at the table for htbh). Where a
 * Pair, a row formula or a row offset applies, the two rows differ, so a test can tell them apart.
 */
#include "tests/support/realvalues.h"

#include "platform/db/database.h"
#include "platform/db/schemainstaller.h"
#include "platform/db/sql.h"
#include "platform/db/sqldate.h"
#include "schema/schemafiles.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Two values of a text column, for rows 0 and 1.
struct Pair
{
    // text returns first only for row 0 and second for any other row, so fill's rows 0 and 1 get
    // first and second.
    QString first;
    QString second;
};

// These constants are shared so that columns with different names get the same text. For example,
// khmc, tzr and ywmc all read the same customer name for a given row, as cross-table joins and
// prints expect.
const QString s_companyCn = u"宁波海天国际贸易进出口有限公司"_s;
const QString s_companyCn2 = u"浙江永兴五金制品进出口股份有限公司"_s;
const QString s_companyEn = u"NINGBO HAITIAN INTERNATIONAL TRADING CO., LTD."_s;
const QString s_customer = u"EUROTRADE HANDELSGESELLSCHAFT MBH & CO. KG"_s;
const QString s_customer2 = u"NORDIC HOUSEWARE DISTRIBUTION AB STOCKHOLM"_s;
const QString s_factory = u"宁波市鄞州区永兴五金制品有限公司"_s;
const QString s_addressCn = u"浙江省宁波市鄞州区天童南路588号宁波商会国贸中心A座18楼"_s;
const QString s_addressEn = u"18/F, TOWER A, NINGBO CHAMBER OF COMMERCE, 588 TIANTONG ROAD"_s;
const QString s_customerAddress = u"HAMMERBROOKSTRASSE 90, 20097 HAMBURG, GERMANY"_s;
const QString s_carrierCn = u"中远海运集装箱运输有限公司宁波分公司"_s;
const QString s_carrierEn = u"COSCO SHIPPING LINES CO., LTD. NINGBO BRANCH"_s;
const QString s_truckerCn = u"宁波北仑港集装箱汽车运输有限公司"_s;
const QString s_bankCn = u"中国银行股份有限公司宁波市分行营业部"_s;
const QString s_bankEn = u"BANK OF CHINA NINGBO BRANCH, 139 YAOHANG STREET"_s;
const QString s_foreignBank = u"DEUTSCHE BANK AG HAMBURG BRANCH, GERMANY"_s;
const QString s_goodsCn = u"不锈钢真空保温杯 500ML 双层"_s;
const QString s_goodsEn = u"STAINLESS STEEL VACUUM FLASK 500ML DOUBLE WALL"_s;
const QString s_person = u"王晓明"_s;
const QString s_phone = u"+86-574-87365218"_s;
const QString s_email = u"export.dept@haitian-trading.com.cn"_s;
const QString s_note = u"请于装运前十天通知我方船名及开航日期，唛头见附件"_s;

// Document numbers: the prefix, the year and month, the row's serial.
QString documentNumber(const QString &prefix, int row)
{
    // A plain concatenation with nothing padded: prefix "FP" and row 0 give "FP" + "26120000" +
    // "1", that is "FP261200001". Row 1 ends in "2".
    return prefix + u"26120000"_s + QString::number(row + 1);
}

// Checks run in a fixed order: columns built from document numbers first, then the exact-name
// table, then name patterns, and finally the note. An earlier match wins, so a column listed in
// the table never reaches the pattern rules. table is consulted only for htbh.
QString text(const QString &table, const QString &column, int row)
{
    // Numbers a company's documents carry.
    if (column == u"fpbh")
        return documentNumber(u"FP"_s, row);
    // The same column gets prefix "C" in tables whose names start with "yy_gn_cght" and "X"
    // everywhere else.
    if (column == u"htbh")
        return documentNumber(table.startsWith(u"yy_gn_cght") ? u"C"_s : u"X"_s, row);
    if (column == u"wxht")
        return documentNumber(u"X"_s, row);
    if (column == u"xyzh")
        return documentNumber(u"XY"_s, row);
    if (column == u"dcdh")
        return documentNumber(u"DC"_s, row);
    if (column == u"tdhm")
        return documentNumber(u"TD"_s, row);
    if (column == u"djid")
        return documentNumber(u"SS"_s, row);
    // No serial part here: row 0 gives "PC0001" and row 1 gives "PC0002".
    if (column == u"pcdh")
        return u"PC000"_s + QString::number(row + 1);
    // Built once, on the first call, and looked up by exact column name whatever the table. The
    // same name therefore reads the same in every table.
    static const QHash<QString, Pair> fixed {
        // Codes.
        { u"cw_dcdh"_s, { u"COSU6312458790"_s, u"COSU6312458791"_s } },
        { u"cw_tdhm"_s, { u"COSU6312458790"_s, u"COSU6312458791"_s } },
        { u"thdh"_s, { u"COSU6312458790"_s, u"COSU6312458791"_s } },
        { u"hxdh"_s, { u"326123451"_s, u"326123452"_s } },
        { u"hxdh_st"_s, { u"326123401"_s, u"326123501"_s } },
        { u"hxdh_en"_s, { u"326123450"_s, u"326123550"_s } },
        { u"start"_s, { u"326123401"_s, u"326123501"_s } },
        { u"endh"_s, { u"326123450"_s, u"326123550"_s } },
        { u"bgdh"_s, { u"310420261000012345"_s, u"310420261000012346"_s } },
        { u"bgdbh"_s, { u"310420261000012345"_s, u"310420261000012346"_s } },
        { u"zzsfph"_s, { u"04123457"_s, u"04123458"_s } },
        { u"djbh"_s, { u"DJ2612000123"_s, u"DJ2612000124"_s } },
        { u"bizh"_s, { u"USD"_s, u"EUR"_s } },
        { u"gys_bizh"_s, { u"RMB"_s, u"RMB"_s } },
        { u"bzcode"_s, { u"502"_s, u"300"_s } },
        { u"dw"_s, { u"PCS"_s, u"SETS"_s } },
        { u"jldw"_s, { u"PCS"_s, u"SETS"_s } },
        { u"b_zdw"_s, { u"CARTONS"_s, u"PALLETS"_s } },
        { u"jh"_s, { u"1-120"_s, u"121-240"_s } },
        { u"xjh"_s, { u"1-120"_s, u"121-240"_s } },
        { u"khbh"_s, { u"K0016"_s, u"K0017"_s } },
        { u"csbh"_s, { u"G0016"_s, u"G0017"_s } },
        { u"gfbh"_s, { u"G0016"_s, u"G0017"_s } },
        { u"gysbh"_s, { u"G0016"_s, u"G0017"_s } },
        { u"cg_csbh"_s, { u"G0016"_s, u"G0017"_s } },
        { u"cpbh"_s, { u"HT-2040-BLK"_s, u"HT-2041-WHT"_s } },
        { u"bacp"_s, { u"HT-2040-BLK"_s, u"HT-2041-WHT"_s } },
        { u"cpbm"_s, { u"HT-2040-BLK"_s, u"HT-2041-WHT"_s } },
        { u"khlh"_s, { u"ET-40217"_s, u"ET-40218"_s } },
        { u"cslh"_s, { u"YX-500-B"_s, u"YX-500-W"_s } },
        { u"gys_lh"_s, { u"YX-500-B"_s, u"YX-500-W"_s } },
        { u"gsbh"_s, { u"P0001"_s, u"P0002"_s } },
        { u"bzbh"_s, { u"$0001"_s, u"$0002"_s } },
        { u"fkbh"_s, { u"F0001"_s, u"F0002"_s } },
        { u"gkbh"_s, { u"P0001"_s, u"P0002"_s } },
        { u"jlbh"_s, { u"J0001"_s, u"J0002"_s } },
        { u"bmbh"_s, { u"B0001"_s, u"B0002"_s } },
        { u"zgbh"_s, { u"E0016"_s, u"E0017"_s } },
        { u"dzbh"_s, { u"D0001"_s, u"D0002"_s } },
        { u"hsbm"_s, { u"9617001900"_s, u"9617001100"_s } },
        { u"sj_jksh"_s, { u"3302261200012345"_s, u"3302261200012346"_s } },
        { u"swift_code"_s, { u"BKCHCNBJ92A"_s, u"BKCHCNBJ92A"_s } },
        { u"tysh"_s, { u"91330200MA2H4KX73B"_s, u"91330200MA2H4KX73C"_s } },
        { u"swdjh"_s, { u"91330200MA2H4KX73B"_s, u"91330200MA2H4KX73C"_s } },
        { u"gs_swdjh"_s, { u"91330200MA2H4KX73B"_s, u"91330200MA2H4KX73C"_s } },
        { u"cs_swdjh"_s, { u"91330212MA2AH7QX5E"_s, u"91330212MA2AH7QX5F"_s } },
        { u"yhzh"_s, { u"3901 0400 0123 4567 890"_s, u"3901 0400 0123 4567 891"_s } },
        { u"yzbm"_s, { u"315100"_s, u"315101"_s } },
        { u"phone"_s, { s_phone, s_phone } },
        { u"fax"_s, { s_phone, s_phone } },
        // Names.
        { u"gsmc"_s, { s_companyCn, s_companyCn2 } },
        { u"e_gsmc"_s, { s_companyEn, s_companyEn } },
        { u"khmc"_s, { s_customer, s_customer2 } },
        { u"csmc"_s, { s_factory, s_factory } },
        { u"zwmc"_s, { s_factory, s_factory } },
        { u"gys_mc"_s, { s_factory, s_factory } },
        { u"cg_csmc"_s, { s_factory, s_factory } },
        { u"cpmc"_s, { s_goodsCn, u"不锈钢真空保温杯 750ML 双层"_s } },
        { u"spmc"_s, { s_goodsCn, s_goodsCn } },
        { u"yw_cpmc"_s, { s_goodsEn, s_goodsEn } },
        { u"cplb"_s, { u"不锈钢制品"_s, u"不锈钢制品"_s } },
        { u"gg"_s, { u"500ML Φ75×250MM"_s, u"750ML Φ80×290MM"_s } },
        { u"cpgg"_s, { u"500ML Φ75×250MM"_s, u"750ML Φ80×290MM"_s } },
        { u"yanse"_s, { u"BLACK"_s, u"WHITE"_s } },
        { u"bmmc"_s, { u"出口业务一部"_s, u"出口业务二部"_s } },
        { u"sjbm"_s, { u"出口业务部"_s, u"出口业务部"_s } },
        { u"zhwu"_s, { u"外销员"_s, u"单证员"_s } },
        { u"cygs"_s, { s_carrierCn, s_carrierCn } },
        { u"cygs_emc"_s, { s_carrierEn, s_carrierEn } },
        { u"tcgs"_s, { s_truckerCn, s_truckerCn } },
        { u"pcgs"_s, { s_companyCn, s_companyCn } },
        { u"tygs"_s, { s_companyCn, s_companyCn } },
        { u"tygs_emc"_s, { s_companyEn, s_companyEn } },
        { u"shr"_s, { u"TO ORDER OF DEUTSCHE BANK AG HAMBURG"_s, u"TO ORDER"_s } },
        { u"tzr"_s, { s_customer, s_customer2 } },
        { u"bank_name"_s, { s_bankCn, s_bankCn } },
        { u"bank_en"_s, { s_bankEn, s_bankEn } },
        { u"kzyh"_s, { s_foreignBank, s_foreignBank } },
        { u"tzyh"_s, { s_bankEn, s_bankEn } },
        { u"yfyh"_s, { s_foreignBank, s_foreignBank } },
        { u"khh"_s, { s_bankCn, s_bankCn } },
        { u"cs_khh"_s, { s_bankCn, s_bankCn } },
        { u"gs_khh"_s, { s_bankCn, s_bankCn } },
        { u"ywmc"_s, { s_customer, s_customer2 } },
        { u"gb"_s, { u"GERMANY"_s, u"SWEDEN"_s } },
        { u"mygb"_s, { u"德国"_s, u"瑞典"_s } },
        { u"xfgb"_s, { u"德国"_s, u"瑞典"_s } },
        { u"sheng"_s, { u"浙江省"_s, u"江苏省"_s } },
        { u"shi"_s, { u"宁波市"_s, u"苏州市"_s } },
        { u"zheng"_s, { u"鄞州区"_s, u"吴江区"_s } },
        { u"zygk"_s, { u"NINGBO, CHINA"_s, u"SHANGHAI, CHINA"_s } },
        { u"zhgk"_s, { u"NINGBO, CHINA"_s, u"SHANGHAI, CHINA"_s } },
        { u"mdgk"_s, { u"HAMBURG, GERMANY"_s, u"GOTHENBURG, SWEDEN"_s } },
        { u"xhgk"_s, { u"HAMBURG, GERMANY"_s, u"GOTHENBURG, SWEDEN"_s } },
        { u"gkmc"_s, { u"宁波"_s, u"上海"_s } },
        { u"gkmc_en"_s, { u"NINGBO"_s, u"SHANGHAI"_s } },
        { u"gkxz"_s, { u"装运港"_s, u"目的港"_s } },
        { u"ship_name"_s, { u"COSCO SHIPPING ARIES V.026W"_s, u"MSC GULSUN V.FA248W"_s } },
        { u"fkfs"_s, { u"L/C AT SIGHT"_s, u"T/T 30 DAYS"_s } },
        { u"jsfs"_s, { u"L/C AT SIGHT"_s, u"T/T 30 DAYS"_s } },
        { u"zffs"_s, { u"FREIGHT PREPAID"_s, u"FREIGHT COLLECT"_s } },
        { u"yfzffs"_s, { u"FREIGHT PREPAID"_s, u"FREIGHT COLLECT"_s } },
        { u"jgtk"_s, { u"FOB NINGBO"_s, u"CIF GOTHENBURG"_s } },
        { u"xyzlb"_s, { u"IRREVOCABLE"_s, u"IRREVOCABLE"_s } },
        { u"myxz"_s, { u"一般贸易"_s, u"一般贸易"_s } },
        { u"zmxz"_s, { u"一般征税"_s, u"一般征税"_s } },
        { u"ysfs"_s, { u"江海运输"_s, u"江海运输"_s } },
        { u"madol"_s, { u"EUROTRADE\nHAMBURG\nC/NO.1-120"_s, u"N.H.D.\nGOTHENBURG\nC/NO.1-240"_s } },
        { u"sslb"_s, { u"外销合同"_s, u"采购合同"_s } },
    };
    // A hit ends the search, so "phone" and "fax" come from here and not from the suffix rule
    // below.
    if (const auto it = fixed.constFind(column); it != fixed.constEnd())
        return row == 0 ? it->first : it->second;
    // By what the column's name says it holds.
    if (column.endsWith(u"phone") || column.endsWith(u"fax"))
        return s_phone;
    // contains matches "mail" anywhere in the name, not just at the end.
    if (column.contains(u"mail") || column == u"dzyx")
        return s_email;
    // This runs before the generic "dz" rule at the next-but-one check. Without that order, a name
    // such as one ending in "edz" would get s_addressCn instead of s_addressEn.
    if (column.endsWith(u"edz") || (column.startsWith(u"e_") && column.endsWith(u"dz")) || column == u"ywdz")
        return s_addressEn;
    // These three names end in "dz" too, so they must be tested before the generic rule to get the
    // customer's address.
    if (column == u"khdz" || column == u"shr_dz" || column == u"yfdz")
        return s_customerAddress;
    if (column.endsWith(u"dz") || column.endsWith(u"dizh") || column.endsWith(u"dizhi") || column == u"ssdz")
        return s_addressCn;
    if (column.endsWith(u"lxr") || column == u"lqr" || column == u"ldy" || column == u"hxy"
        || column == u"skr" || column == u"fhr" || column == u"kpr" || column == u"qyr" || column == u"djy"
        || column == u"frdb" || column == u"kzr" || column == u"syr" || column == u"name")
        return s_person;
    // This returns a null QString, which value turns into an invalid QVariant rather than an empty
    // text.
    if (column == u"logo" || column == u"pass" || column == u"cygs_logo")
        return {};
    // Every text column that no rule above names gets this note, the same for both rows.
    return s_note;
}

// The same lookup order as text applies: row-numbered names, then the "fenshu" suffix, then the
// fixed table, then a row-dependent fallback.
double number(const QString &column, int row)
{
    // The values are the same for both rows. A column found here does not differ between row 0 and
    // row 1.
    static const QHash<QString, double> fixed {
        { u"sl"_s, 1200 },
        { u"jianshu"_s, 120 },
        { u"dj"_s, 3.7 },
        { u"jkdj"_s, 3.7 },
        { u"jmdj"_s, 3.7 },
        { u"gys_dj"_s, 21.5 },
        { u"hl"_s, 7.1268 },
        { u"zzs"_s, 13 },
        { u"zsl"_s, 13 },
        { u"djz"_s, 10.5 },
        { u"dmz"_s, 12 },
        { u"zjz"_s, 1260 },
        { u"zmz"_s, 1440 },
        { u"djtj"_s, 0.056 },
        { u"hjtj"_s, 6.72 },
        { u"yjl"_s, 3 },
        { u"zjsyjl"_s, 2.5 },
        { u"bxje"_s, 110 },
        { u"escg"_s, 1 },
        { u"sscg"_s, 2 },
        { u"sscgg"_s, 1 },
        { u"sswcg"_s, 0 },
    };
    // These columns get 1 for row 0 and 2 for row 1.
    if (column == u"xh" || column == u"xc" || column == u"sxh")
        return row + 1;
    // Row 0 gives 500 and row 1 gives 450.
    if (column.endsWith(u"fenshu"))
        return 500 - 50 * row;
    // An unknown column gives 1234567.89 for row 0 and 1234568.89 for row 1.
    return fixed.value(column, 1234567.89 + row);
}

} // namespace

namespace RealValues {

// typeWord must be one of fill's six words. Any other word falls through to text like TEXT does.
QVariant value(const QString &table, const QString &column, const QString &typeWord, int row)
{
    // Both rows get the same date, and it follows the day the test runs.
    if (typeWord == u"DATETIME")
        return SqlDate::bindable(QDate::currentDate());
    if (typeWord == u"BOOL")
        return true;
    // MONEY ignores the column name: every money column reads 1234567.89 in row 0 and 1234568.89
    // in row 1.
    if (typeWord == u"MONEY")
        return 1234567.89 + row;
    if (typeWord == u"NUMBER" || typeWord == u"INT") {
        const double n = number(column, row);
        // The conversion to qint64 truncates toward zero. dj's 3.7 becomes 3, and the fallback
        // 1234568.89 becomes 1234568.
        return typeWord == u"INT" ? QVariant(qint64(n)) : QVariant(n);
    }
    const QString t = text(table, column, row);
    // A null text, from logo, pass or cygs_logo, becomes an invalid QVariant.
    return t.isNull() ? QVariant() : QVariant(t);
}

bool fill(const Database &database, QString *error)
{
    // The type words are queried in this order, so each table's columns are grouped by type in
    // this order. Within a type they keep the order columnsOfType gives.
    static const QStringList types { u"TEXT"_s, u"NUMBER"_s, u"MONEY"_s, u"INT"_s, u"DATETIME"_s, u"BOOL"_s };
    for (const QString &file : corvaneSchemaFiles()) {
        // table → its columns and their types, in the file's order.
        QHash<QString, QList<QPair<QString, QString>>> tables;
        // This records tables in first-seen order, so inserts run in a repeatable order; iterating
        // the QHash would not give one. A table first met through a TEXT column comes before one
        // met only through NUMBER.
        QStringList order;
        for (const QString &type : types) {
            for (const auto &[table, columns] : SchemaInstaller::columnsOfType(file, type)) {
                // The program's own bookkeeping holds no business values.
                if (table.endsWith(u"_tm") || table.startsWith(u"corvane_"))
                    continue;
                // A table with columns of several types is met once per type. This check keeps it
                // from being listed twice in order.
                if (!tables.contains(table))
                    order << table;
                for (const QString &column : columns)
                    tables[table].append({ column, type });
            }
        }
        for (const QString &table : std::as_const(order)) {
            // The order of names here matches the order value is called in below, which keeps each
            // bound value under its own column.
            const auto &columns = tables.value(table);
            QStringList names;
            QStringList marks;
            for (const auto &column : columns) {
                names << column.first;
                marks << u"?"_s;
            }
            // A table with columns a of TEXT and b of INT gives "insert into t (a, b) values (?,
            // ?)".
            const QString statement
                = u"insert into %1 (%2) values (%3)"_s.arg(table, names.join(u", "_s), marks.join(u", "_s));
            // Exactly two rows go into each table, matching the two sides of each Pair.
            for (int row = 0; row < 2; ++row) {
                QVariantList values;
                for (const auto &[column, type] : columns)
                    values << value(table, column, type, row);
                // fill stops at the first failing insert. The rest of that table, the remaining
                // tables and the later schema files stay unfilled.
                if (!Sql::execute(database, statement, values, error)) {
                    if (error)
                        *error = table + u": "_s + *error;
                    return false;
                }
            }
        }
    }
    return true;
}

} // namespace RealValues
