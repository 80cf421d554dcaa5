#include "platform/report/reportfonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QMutex>

using namespace Qt::StringLiterals;

namespace {

QStringList standIns(const QString &face)
{
    const QString f = face.toLower().remove(u' ');
    static const QStringList song { u"Noto Serif CJK SC"_s, u"Noto Sans CJK SC"_s };
    static const QStringList hei { u"Noto Sans CJK SC"_s, u"Noto Serif CJK SC"_s };
    static const QStringList sans { u"Liberation Sans"_s, u"DejaVu Sans"_s, u"Noto Sans CJK SC"_s };
    static const QStringList serif { u"Liberation Serif"_s, u"DejaVu Serif"_s, u"Noto Serif CJK SC"_s };
    static const QStringList bookman { u"URW Bookman"_s, u"Liberation Serif"_s, u"DejaVu Serif"_s };
    static const QStringList palatino { u"P052"_s, u"Liberation Serif"_s, u"DejaVu Serif"_s };
    static const QStringList mono { u"Liberation Mono"_s, u"DejaVu Sans Mono"_s, u"Noto Sans Mono CJK SC"_s };
    static const QStringList chancery { u"Z003"_s, u"URW Chancery L"_s, u"DejaVu Serif"_s };
    static const QStringList heavy { u"Nimbus Sans Narrow"_s, u"DejaVu Sans Condensed"_s, u"DejaVu Sans"_s };
    static const QHash<QString, const QStringList *> table {
        { u"宋体"_s, &song },        { u"simsun"_s, &song },     { u"新宋体"_s, &song },   { u"nsimsun"_s, &song },
        { u"仿宋"_s, &song },        { u"仿宋_gb2312"_s, &song }, { u"楷体"_s, &song },     { u"楷体_gb2312"_s, &song },
        { u"隶书"_s, &song },        { u"华文行楷"_s, &song },    { u"細明體"_s, &song },   { u"细明体"_s, &song },
        { u"新細明體"_s, &song },    { u"mingliu"_s, &song },    { u"pmingliu"_s, &song }, { u"標楷體"_s, &song },
        { u"黑体"_s, &hei },         { u"simhei"_s, &hei },      { u"幼圆"_s, &hei },      { u"微软雅黑"_s, &hei },
        { u"microsoftyahei"_s, &hei },
        { u"arial"_s, &sans },       { u"helvetica"_s, &sans },  { u"tahoma"_s, &sans },   { u"verdana"_s, &sans },
        { u"mssansserif"_s, &sans }, { u"microsoftsansserif"_s, &sans }, { u"system"_s, &sans },
        { u"arialblack"_s, &sans },  { u"arialnarrow"_s, &sans },
        { u"timesnewroman"_s, &serif }, { u"times"_s, &serif },  { u"msserif"_s, &serif }, { u"georgia"_s, &serif },
        { u"bookmanoldstyle"_s, &bookman }, { u"bookantiqua"_s, &palatino }, { u"palatinolinotype"_s, &palatino },
        { u"couriernew"_s, &mono },  { u"courier"_s, &mono },
        { u"monotypecorsiva"_s, &chancery }, { u"impact"_s, &heavy },
    };
    if (const QStringList *list = table.value(f))
        return *list;
    return { u"Noto Sans CJK SC"_s, u"DejaVu Sans"_s };
}

} // namespace

QString ReportFonts::family(const QString &face)
{
    static QMutex mutex;
    static QHash<QString, QString> cache;
    const QMutexLocker locker(&mutex);
    if (const auto it = cache.constFind(face); it != cache.constEnd())
        return *it;
    QString chosen;
    // "System" is a Windows bitmap face; fontconfig would "find" it as an alias of anything.
    if (!face.isEmpty() && face.compare(u"System"_s, Qt::CaseInsensitive) != 0 && QFontDatabase::hasFamily(face))
        chosen = face;
    if (chosen.isEmpty()) {
        const QStringList candidates = standIns(face);
        for (const QString &candidate : candidates) {
            if (QFontDatabase::hasFamily(candidate)) {
                chosen = candidate;
                break;
            }
        }
    }
    if (chosen.isEmpty())
        chosen = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    cache.insert(face, chosen);
    return chosen;
}

QFont ReportFonts::font(const ReportFontStyle &wanted, const ReportFontStyle &defaults)
{
    const QString face = !wanted.family.isEmpty() ? wanted.family : !defaults.family.isEmpty() ? defaults.family : u"宋体"_s;
    const qreal points = wanted.pointSize > 0 ? wanted.pointSize : defaults.pointSize > 0 ? defaults.pointSize : 9;
    QFont font(family(face));
    font.setPixelSize(std::max(1, qRound(points * 20)));
    font.setBold(wanted.bold);
    font.setItalic(wanted.italic);
    font.setUnderline(wanted.underline);
    font.setStrikeOut(wanted.strikeOut);
    font.setKerning(false);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferNoShaping | QFont::PreferOutline));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}
