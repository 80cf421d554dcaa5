#include "tests/platform/report/reportcasefixture.h"

#include "platform/report/reportengine.h"
#include "platform/report/reportlayoutloader.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QList<std::pair<QString, bool>> csvCells(const QString &line)
{
    QList<std::pair<QString, bool>> out; // text, quoted
    QString cell;
    bool quoted = false;
    bool inQuotes = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (inQuotes) {
            if (c == u'"' && i + 1 < line.size() && line.at(i + 1) == u'"') {
                cell += c;
                ++i;
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            inQuotes = quoted = true;
        } else if (c == u',') {
            out.append({ cell, quoted });
            cell.clear();
            quoted = false;
        } else if (c != u'\r') {
            cell += c;
        }
    }
    out.append({ cell, quoted });
    return out;
}

} // namespace

QStringList itemTexts(const ReportDocument &document, const QString &name)
{
    QStringList out;
    for (const ReportPage &page : document.pages) {
        for (const ReportItem &item : page.items) {
            if (item.name == name)
                out.append(item.text);
        }
    }
    return out;
}

QList<const ReportItem *> pictureItems(const ReportDocument &document, const QString &name)
{
    QList<const ReportItem *> out;
    for (const ReportPage &page : document.pages) {
        for (const ReportItem &item : page.items) {
            if (item.name == name && !item.image.isNull())
                out.append(&item);
        }
    }
    return out;
}

bool writePicture(const QString &path, const QColor &colour, const QSize &size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return picture.save(path);
}

ListReportDataSource readReportCsv(const QString &path)
{
    ListReportDataSource source;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return source;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return source;
    QStringList names;
    QStringList types;
    for (const auto &[header, quoted] : csvCells(lines.first())) {
        names.append(header.section(u':', 0, 0));
        types.append(header.section(u':', 1, 1));
    }
    source.setColumns(names);
    for (qsizetype r = 1; r < lines.size(); ++r) {
        QVariantList row;
        const auto cells = csvCells(lines.at(r));
        for (qsizetype c = 0; c < names.size(); ++c) {
            const auto [text, quoted] = cells.value(c);
            if (text.isEmpty() && !quoted)
                row.append(QVariant());
            else if (types.at(c) == u"number")
                row.append(text.toDouble());
            else if (types.at(c) == u"date" && text.size() > 10)
                row.append(QDateTime::fromString(text, u"yyyy-MM-dd hh:mm:ss"_s));
            else if (types.at(c) == u"date")
                row.append(QDate::fromString(text, u"yyyy-MM-dd"_s));
            else
                row.append(text);
        }
        source.addRow(row);
    }
    return source;
}

QVariantHash readReportValues(const QString &path, const std::optional<QDir> &pictures)
{
    QVariantHash values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (line.startsWith(u'#'))
            continue;
        const QString value = line.section(u'=', 1);
        values.insert(line.section(u'=', 0, 0),
            pictures && pictures->exists(value) ? pictures->filePath(value) : value);
    }
    return values;
}

QString ReportCaseFixture::casesFolder()
{
    return qEnvironmentVariable("CORVANE_SOURCE_DIR") + u"/tests/platform/report/cases"_s;
}

std::optional<ReportCaseFixture> ReportCaseFixture::load(const QString &name)
{
    const QDir folder(casesFolder() + u'/' + name);
    ReportLayoutLoader loader({ casesFolder() });
    std::optional<ReportLayout> layout = loader.loadFile(folder.filePath(name + u".layout"_s));
    if (!layout) {
        qWarning("%s", qPrintable(loader.error().toString()));
        return std::nullopt;
    }
    ReportCaseFixture fixture;
    fixture.layout = *layout;
    if (folder.exists(u"data.csv"_s))
        fixture.rows = readReportCsv(folder.filePath(u"data.csv"_s));
    fixture.values = readReportValues(folder.filePath(u"values.txt"_s));
    return fixture;
}

ReportDocument ReportCaseFixture::run()
{
    ReportEngine engine;
    engine.setPrintTime(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)));
    ReportDocument document = engine.run(layout, rows ? &*rows : nullptr, values);
    if (engine.hasError())
        qWarning("%s", qPrintable(engine.errorString()));
    return document;
}
