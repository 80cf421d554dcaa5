#include "backup/formmain.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QFont>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Tallisk"_s);
    QApplication::setFont(QFont(u"Noto Sans CJK SC"_s, 10));
    Prompt::setApplicationTitle(u"Tallisk"_s);

    auto *mainWindow = new Formmain;
    mainWindow->setAttribute(Qt::WA_DeleteOnClose);
    mainWindow->show();
    return QApplication::exec();
}
