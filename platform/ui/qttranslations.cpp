#include "platform/ui/qttranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace QtTranslations {

QString chineseFile()
{
    return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(u"qtbase_zh_CN.qm"_s);
}

bool installChinese(QString *error)
{
    // Owned by the application, so that it lives as long as the texts it gives.
    auto *translator = new QTranslator(QCoreApplication::instance());
    const QString file = chineseFile();
    if (!translator->load(file) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        if (error)
            *error = u"cannot read Qt's Chinese translations from %1"_s.arg(file);
        return false;
    }
    return true;
}

} // namespace QtTranslations
