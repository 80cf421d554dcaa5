#pragma once

// The generators of the large databases that several benchmarks share: the tax-refund register
// with the returned and issued verification forms, the export document sheets, and the export
// contracts. Each writes its rows into the tables of an installed schema; false (the reason
// printed) when a statement fails.

#include "bench/benchsupport.h"
#include "platform/db/database.h"
#include "platform/db/sql.h"

#include <cstdio>

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace BenchData {

inline const QDate &firstDay()
{
    static const QDate day(2025, 1, 1); // the verification data run over 730 days from here
    return day;
}

inline QString serial(const QString &prefix, qint64 n, int digits)
{
    return prefix + QStringLiteral("%1").arg(n, digits, 10, QChar(u'0'));
}

// A form number: a 3-digit prefix of 50 and a 6-digit serial, unique for each n.
inline QString formNumber(qint64 n, int perForm = 1)
{
    return serial(QStringLiteral("%1").arg(n % 50, 3, 10, QChar(u'0')), (n / 50) * perForm + 1, 6);
}

struct VerificationSize
{
    int registers = 100000;
    int linesEach = 10;
    int returns = 500000;
    int ranges = 50000;
};

// Registers spread evenly over two years, three invoices a contract (every 20th register has none),
// six signing companies by contract, 40 factories, two currencies; linesEach goods lines each in
// base currency. Returned forms: spread over the same days, five a contract (every 25th without
// one, every 100th without a form number), every trade mode and settlement method, two currencies.
// Issued ranges of 20 forms, every 20th without a contract and every 40th without a start number.
// One transaction; analyzed afterwards.
inline bool generateVerification(const Database &db, const VerificationSize &size)
{
    using BenchSupport::insertRows;
    const QStringList companies { QStringLiteral("东方进出口公司"), QStringLiteral("西方贸易公司"),
        QStringLiteral("南方实业公司"), QStringLiteral("北方工艺品公司"), QStringLiteral("O'Brien Trading"),
        QStringLiteral("中山分公司") };
    const QStringList tradeModes { QStringLiteral("正常贸易（退税）"), QStringLiteral("正常贸易（不退税）"),
        QStringLiteral("作废"), QStringLiteral("来料加工"), QStringLiteral("进料加工（退税）"),
        QStringLiteral("进料加工（不退税）") };
    const QStringList settlements { QStringLiteral("信用证"), QStringLiteral("托收"), QStringLiteral("自寄单据"),
        QStringLiteral("其他") };
    const QStringList clerks { QStringLiteral("王丽"), QStringLiteral("李强"), QStringLiteral("张敏"),
        QStringLiteral("陈刚"), QStringLiteral("赵燕") };
    constexpr int factories = 40;
    const QDate first = firstDay();

    if (!db.sql().transaction())
        return false;
    const auto contract
        = [](qint64 group, bool none) { return none ? QString() : serial(QStringLiteral("HT"), group, 6); };
    const bool ok = insertRows(db,
                        QStringLiteral("insert into yy_ssdj_h (djid, fpbh, djrq, fprq, htbh, hl, zzsfph, gsmc, csmc, "
                                       "hxdh, bgdbh, bizh, jshj_xx, sj_sjjexx) values "),
                        14, size.registers,
                        [&](qint64 i, QVariantList *v) {
                            const QDate day = first.addDays(int(i % 730));
                            const bool eur = (i / 3) % 4 == 0;
                            *v << serial(QStringLiteral("FP"), i + 1, 7) << serial(QStringLiteral("FP"), i + 1, 7)
                               << day << day.addDays(-2) << contract(i / 3, i % 20 == 19) << (eur ? 7.8 : 7.1)
                               << serial(QStringLiteral("V"), i + 1, 8) << companies.at((i / 3) % 6)
                               << QStringLiteral("宁波第%1工艺品厂").arg((i * 7) % factories + 1) << formNumber(i)
                               << serial(QStringLiteral("BG"), i / 2, 9)
                               << (eur ? QStringLiteral("EUR") : QStringLiteral("USD")) << 11700.0 << 1300.0;
                        })
        && insertRows(db,
            QStringLiteral("insert into yy_ssdj_b (djid, fpbh, xh, htbh, cpmc, gg, yanse, dw, sl, dj, je, zzs, zsl, "
                           "suie, sjje, sjze) values "),
            16, qint64(size.registers) * size.linesEach,
            [&](qint64 k, QVariantList *v) {
                const qint64 i = k / size.linesEach;
                const int sl = int(k % 97) + 3;
                const double dj = 12.5 + double(k % 13);
                const double je = sl * dj;
                *v << serial(QStringLiteral("FP"), i + 1, 7) << serial(QStringLiteral("FP"), i + 1, 7)
                   << int(k % size.linesEach) + 1 << contract(i / 3, i % 20 == 19)
                   << QStringLiteral("画框 frame %1").arg(k % 200) << QStringLiteral("30x40")
                   << (k % 2 ? QStringLiteral("红") : QStringLiteral("原木"))
                   << (k % 3 ? QStringLiteral("PC") : QStringLiteral("SET")) << sl << dj << je << 17 << 13
                   << je * 0.17 << je * 0.13 << je * 1.17;
            })
        && insertRows(db,
            QStringLiteral("insert into cy_hxd_gsly (hxdh, djrq, fpbh, htbh, bizh, hxje, gsmc, ldy, bgdh, cpmc, "
                           "jianshu, b_zdw, myfs, shfs, shje, tpke, dklz, jglz, ybf, qtfy, yjhk, chae) values "),
            22, size.returns,
            [&](qint64 n, QVariantList *v) {
                const double hxje = 1000 + double(n % 997) * 3.5;
                *v << (n % 100 == 99 ? QString() : formNumber(n)) << first.addDays(int(n % 730))
                   << serial(QStringLiteral("FR"), n + 1, 7) << contract(n / 5, n % 25 == 24)
                   << ((n / 11) % 4 == 0 ? QStringLiteral("EUR") : QStringLiteral("USD")) << hxje
                   << companies.at((n / 5) % 6) << clerks.at(n % 5) << serial(QStringLiteral("BG"), n / 2, 9)
                   << QStringLiteral("画框") << int(n % 40) + 1 << QStringLiteral("CTNS") << tradeModes.at((n / 7) % 6)
                   << settlements.at((n / 3) % 4) << hxje - 20 << 0.0 << (n % 9 == 0 ? 35.0 : 0.0)
                   << (n % 6 == 3 ? hxje * 0.4 : 0.0) << 12.5 << 7.5 << 0.0 << 20.0;
            })
        && insertRows(db,
            QStringLiteral("insert into cy_hxd_gshs (djrq, hxdh_st, hxdh_en, gsmc, hxy, htbh, ly_fenshu) values "), 7,
            size.ranges, [&](qint64 m, QVariantList *v) {
                const bool numbered = m % 40 != 39;
                *v << first.addDays(int(m % 730)) << (numbered ? formNumber(m, 20) : QString())
                   << (numbered ? serial(formNumber(m, 20).left(3), (m / 50) * 20 + 20, 6) : QString())
                   << companies.at(m % 6) << clerks.at(m % 5) << contract(m, m % 20 == 19) << 20;
            });
    if (!ok || !db.sql().commit()) {
        db.sql().rollback();
        return false;
    }
    Sql::execute(db, QStringLiteral("analyze"));
    return true;
}

// Export document sheets S0 .. S<sheets - 1> dated over 2025 and 2026, 12 companies, 300 customers,
// 5,000 contract numbers, two currencies; linesEach goods lines each.
inline bool generateSheets(const Database &db, int sheets, int linesEach = 10)
{
    const bool sqlite = db.kind() == Database::Kind::Sqlite;
    const QString series = sqlite
        ? QStringLiteral("with recursive s(i) as (select 0 union all select i + 1 from s where i < ?) ")
        : QString();
    const QString from = sqlite ? QStringLiteral(" from s") : QStringLiteral(" from generate_series(0, ?) as s(i)");
    // Dates over 2025 and 2026, as each database computes them.
    const QString date = sqlite ? QStringLiteral("date('2025-01-01', '+' || (i % 730) || ' days')")
                                : QStringLiteral("date '2025-01-01' + (i % 730)");
    const QString each = QString::number(linesEach);
    const QString headers = series
        + QStringLiteral("insert into yy_mxb_h (fpbh, djrq, gsmc, khmc, htbh, bizh, hl, dw, b_zdw, yjl) "
                         "select 'S' || i, ")
        + date
        + QStringLiteral(", '销售公司' || (i % 12), 'CUSTOMER ' || (i % 300), 'H' || (i % 5000), "
                         "case when i % 3 = 0 then 'EUR' else 'USD' end, 7.1, 'PCS', 'CTNS', 0")
        + from;
    const QString lines = series
        + QStringLiteral("insert into yy_mxb_b (fpbh, xh, cpbh, cpmc, gg, dw, dj, sl, je, jianshu, gsmc, htbh) "
                         "select 'S' || (i / %1), i % %1 + 1, 'A' || (i % 2000), '画框 frame ' || (i % 2000), "
                         "'30x40', 'PCS', 12.5, i % 97, (i % 97) * 12.5, i % 13, '销售公司' || ((i / %1) % 12), "
                         "'H' || ((i / %1) % 5000)")
              .arg(each)
        + from;
    QString error;
    if (!Sql::execute(db, headers, { sheets - 1 }, &error)
        || !Sql::execute(db, lines, { qint64(sheets) * linesEach - 1 }, &error)) {
        std::fprintf(stderr, "sheets: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

// Export contracts X1 .. X<contracts> signed over two years (one a day, the same every run), 10
// companies, 500 customers, two currencies in turn, valid for 90 days; linesEach lines each in two
// units.
inline bool generateContracts(const Database &db, int contracts, int linesEach = 10)
{
    const bool sqlite = db.kind() == Database::Kind::Sqlite;
    const QString series = sqlite
        ? QStringLiteral("with recursive s(i) as (select 1 union all select i + 1 from s where i < ?) ")
        : QString();
    const QString from = sqlite ? QStringLiteral(" from s") : QStringLiteral(" from generate_series(1, ?) as s(i)");
    const QString day = sqlite ? QStringLiteral("date('2025-01-01', '+' || (i % 730) || ' days')")
                               : QStringLiteral("date '2025-01-01' + (i % 730)");
    const QString validTo = sqlite ? QStringLiteral("date('2025-01-01', '+' || (i % 730 + 90) || ' days')")
                                   : QStringLiteral("date '2025-01-01' + (i % 730 + 90)");
    const QString each = QString::number(linesEach);
    const QString headers = series
        + QStringLiteral("insert into yy_gw_wxht_h (htbh, djrq, khbh, khmc, gsmc, bizh, hl, qydz, yxqsrq, yxjzrq) "
                         "select 'X' || i, ")
        + day
        + QStringLiteral(", 'K' || (i % 500), 'CUSTOMER ' || (i % 500), '东方公司 ' || (i % 10), "
                         "case when i % 4 = 0 then 'EUR' else 'USD' end, case when i % 4 = 0 then 7.8 else 7.1 end, "
                         "'宁波', ")
        + day + QStringLiteral(", ") + validTo + from;
    const QString lines = series
        + QStringLiteral("insert into yy_gw_wxht_b (htbh, xc, cpbh, cpmc, gg, yanse, dw, sl, dj, je) select "
                         "'X' || (i / %1 + 1), i % %1 + 1, 'A' || (i % 2000), '画框 frame ' || (i % 2000), '30x40', "
                         "'红', case when i % 3 = 0 then 'SET' else 'PC' end, i % 97, 20, (i % 97) * 20")
              .arg(each)
        + from;
    QString error;
    if (!Sql::execute(db, headers, { contracts }, &error)
        || !Sql::execute(db, lines, { qint64(contracts) * linesEach - 1 }, &error)) {
        std::fprintf(stderr, "contracts: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

} // namespace BenchData
