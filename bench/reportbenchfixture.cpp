/*
 * Builds the report benchmark's input. layoutText returns the layout source, rows generates the
 * list data source that the layout reads, and write saves both into a folder as bench.layout and
 * data.csv. The column names set in rows are the ones the layout's field lines name, so the two
 * must change together. write opens the source before reading it with next. It stops at the first
 * file it cannot create or commit and puts the reason in *error. The same count always yields the
 * same rows.
 */
#include "bench/reportbenchfixture.h"

#include <QDate>
#include <QDir>
#include <QLocale>
#include <QSaveFile>

#include <cmath>

using namespace Qt::StringLiterals;

namespace ReportBenchFixture {

QString layoutText()
{
    // Group level 1 breaks on khmc and level 2 on htbh, so rows must arrive ordered by both.
    // rows() keeps that order because its customer and contract numbers only grow with the row
    // index. Every column= name here must be one that rows() sets on the source.
    return uR"(# Goods lines by customer and contract
[report]
caption = "合同货物统计"
paper = A4
orientation = landscape
margins = 600
font = "宋体" 9

[reportHeader]
height = 600
label Title 0 0 15600 500 text="合同货物统计表" font="黑体" size=16 bold align=center

[pageHeader]
height = 700
label PrintDate 0 0 6000 283 text="打印日期：{year}年{month}月{day}日"
label HCustomer    0 400 3000 283 text="客户" bold
label HContract 3000 400 1800 283 text="合同号" bold
label HGoods    4800 400 2400 283 text="货号" bold
label HName     7200 400 3000 283 text="品名" bold
label HQty     10200 400 1400 283 text="数量" bold align=right
label HPrice   11600 400 1400 283 text="单价" bold align=right
label HAmount  13000 400 2600 283 text="金额" bold align=right
line 0 690 15600 690

[groupHeader 1]
by = khmc
height = 350
field Customer 0 30 7000 283 column=khmc font="黑体" bold

[groupHeader 2]
by = htbh
height = 320
field Contract 3000 20 1800 283 column=htbh
field SignDate 4800 20 2400 283 column=qyrq format="yyyy年m月d日"

[detail]
height = 300
field cpbh   4800 0 2400 283 column=cpbh
field cpmc   7200 0 3000 283 column=cpmc
field sl    10200 0 1400 283 column=sl format="#,##0" align=right
field dj    11600 0 1400 283 column=dj format="0.000" align=right
field je    13000 0 2600 283 column=je format="#,##0.00" align=right

[groupFooter 2]
height = 350
label ContractTotal 3000 30 1800 283 text="合同小计" bold
field ContractLines 4800 30 2400 283 column=cpbh summary=count format="0"
field ContractQty  10200 30 1400 283 column=sl summary=sum format="#,##0" align=right
field ContractAmount 13000 30 2600 283 column=je summary=sum format="#,##0.00" align=right bold
line 3000 340 15600 340

[groupFooter 1]
height = 400
label CustomerTotal 0 50 3000 283 text="客户合计" bold
field CustomerQty  10200 50 1400 283 column=sl summary=sum format="#,##0" align=right bold
field CustomerAmount 13000 50 2600 283 column=je summary=sum format="#,##0.00" align=right bold
line 0 390 15600 390 pen=30

[reportFooter]
height = 400
label GrandTotal 0 50 3000 283 text="总计" bold
field GrandQty  10200 50 1400 283 column=sl summary=sum over=report format="#,##0" align=right bold
field GrandAmount 13000 50 2600 283 column=je summary=sum over=report format="#,##0.00" align=right bold

[pageFooter]
height = 400
field PageAmount 13000 0 2600 283 column=je summary=sum over=page format="#,##0.00" align=right
label PageNumber 6000 100 3600 283 text="第{page}页 共{pages}页" align=center
)"_s;
}

// Each value comes from the row index alone: 20 lines per contract and 25 contracts per customer,
// so the customer changes every 500 rows. For i = 45: contract 2, customer 0, quantity 100 + 1665
// = 1765, price 0.5 + 385 / 100 = 4.35, amount 7677.75. The six customer names repeat, and the
// customer number is appended to keep each group's name distinct.
ListReportDataSource rows(int count)
{
    static const QStringList customers { u"EUROHOME GMBH"_s, u"北欧家居有限公司"_s, u"CASA BELLA S.R.L."_s,
        u"NORDIC LIVING AB"_s, u"大阪インテリア株式会社"_s, u"MAISON ET DECO SA"_s };
    static const QStringList goods { u"相框"_s, u"镜子"_s, u"画框"_s, u"PHOTO FRAME"_s, u"WALL MIRROR"_s,
        u"COLLAGE FRAME"_s, u"木质相框"_s };
    ListReportDataSource source;
    source.setColumns({ u"khmc"_s, u"htbh"_s, u"qyrq"_s, u"cpbh"_s, u"cpmc"_s, u"sl"_s, u"dj"_s, u"je"_s });
    const QDate start(2024, 1, 2);
    for (int i = 0; i < count; ++i) {
        const int contract = i / 20;
        const int customer = contract / 25;
        // Quantities run from 100 to 1999, and prices from 0.50 to 20.49 in steps of 0.01.
        const double quantity = 100 + (i * 37) % 1900;
        const double price = 0.5 + ((i * 53) % 2000) / 100.0;
        // The contract code starts at CV24-0001 and becomes CV25-0001 at contract 1000. The amount
        // is rounded to cents, so the layout's sums and the CSV see the same two-decimal values.
        source.addRow({
            u"%1 #%2"_s.arg(customers.at(customer % customers.size())).arg(customer + 1),
            u"CV%1-%2"_s.arg(24 + contract / 1000).arg(contract % 1000 + 1, 4, 10, QLatin1Char('0')),
            start.addDays(contract % 360),
            u"%1-%2"_s.arg(QChar(u'A' + (i % 7))).arg(100 + i % 900),
            goods.at(i % goods.size()) + u' ' + QString::number(10 + i % 50) + u"x"_s
                + QString::number(15 + i % 40) + u"cm"_s,
            quantity,
            price,
            std::round(quantity * price * 100) / 100,
        });
    }
    return source;
}

bool write(const QString &folder, int count, QString *error)
{
    // *error must point to a string, because every failure writes to it. QSaveFile writes to a
    // temporary file and replaces the target only on commit, so a failed save leaves any existing
    // file as it was.
    auto save = [error](const QString &path, const QByteArray &bytes) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            *error = u"cannot write %1: %2"_s.arg(path, file.errorString());
            return false;
        }
        return true;
    };
    // mkpath also creates missing parent folders, and it succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        *error = u"cannot create %1"_s.arg(folder);
        return false;
    }
    const QDir dir(folder);
    if (!save(dir.filePath(u"bench.layout"_s), layoutText().toUtf8()))
        return false;

    ListReportDataSource source = rows(count);
    source.open();
    // The header names the columns in the order rows() sets them; the suffixes mark the date
    // column and the number columns.
    QString csv = u"khmc,htbh,qyrq:date,cpbh,cpmc,sl:number,dj:number,je:number\n"_s;
    // Only the two free-text columns are quoted. A quote inside the text is doubled, so a"b is
    // written as "a""b". The generated contract and goods numbers contain no commas or quotes.
    auto quoted = [](QString text) { return u'"' + text.replace(u"\""_s, u"\"\""_s) + u'"'; };
    // The shortest text that reads back as the same double: QString::number's default of six
    // significant digits would write 10199.5 for 10,199.51.
    auto number = [](const QVariant &value) {
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    };
    QVariantList row;
    while (source.next(&row)) {
        // Dates are written in ISO form; the first contract's date is 2024-01-02.
        csv += quoted(row.at(0).toString()) + u',' + row.at(1).toString() + u','
            + row.at(2).toDate().toString(Qt::ISODate) + u',' + row.at(3).toString() + u','
            + quoted(row.at(4).toString()) + u',' + number(row.at(5)) + u',' + number(row.at(6)) + u','
            + number(row.at(7)) + u'\n';
    }
    return save(dir.filePath(u"data.csv"_s), csv.toUtf8());
}

} // namespace ReportBenchFixture
