/*
 * Maps a design face name to one of three Noto CJK faces. The name is matched against fixed serif
 * and fixed-pitch sets, and any other name gets the sans face.
 */
#include "platform/ui/screenfonts.h"

#include <QApplication>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

const QString s_sans = u"Noto Sans CJK SC"_s;
const QString s_serif = u"Noto Serif CJK SC"_s;
const QString s_mono = u"Noto Sans Mono CJK SC"_s;

} // namespace

namespace ScreenFonts {

QString family(const QString &designFace)
{
    // Lower-cased with spaces removed, so "Times New Roman" and "times new roman" both match
    // timesnewroman.
    const QString face = designFace.toLower().remove(u' ');
    static const QSet<QString> serif { u"timesnewroman"_s, u"times"_s, u"msserif"_s, u"georgia"_s,
        u"bookmanoldstyle"_s, u"bookantiqua"_s, u"palatinolinotype"_s, u"华文中宋"_s, u"华文行楷"_s,
        u"notoserifcjksc"_s };
    static const QSet<QString> mono { u"couriernew"_s, u"courier"_s, u"notosansmonocjksc"_s };
    if (serif.contains(face))
        return s_serif;
    if (mono.contains(face))
        return s_mono;
    return s_sans;
}

QFont font(QFont font, const QString &designFace)
{
    font.setFamily(family(designFace));
    return font;
}

void applyApplicationFont()
{
    QApplication::setFont(QFont(s_sans, 10));
}

} // namespace ScreenFonts
