/*
 * Builds a fixed-size About dialog holding a title label, an OK button that closes it and a button
 * that starts a desktop system-information program. StartSysInfo tries the names from
 * systemInformationPrograms in order and starts the first one it can, or tells the operator that
 * none is available.
 */
#include "frame/aboutwindow.h"

#include "platform/ui/prompt.h"
#include "platform/ui/screenfonts.h"
#include "platform/ui/twips.h"
#include "platform/ui/windowborder.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent, WindowBorder::fixedDialog().flags(Qt::Dialog))
{
    setObjectName(u"frmAbout"_s);
    setWindowTitle(u"关于.... "_s);
    // Sizes are design twips converted to pixels, so the layout keeps its proportions at any
    // screen density.
    setFixedSize(Twips::toPixels(7110), Twips::toPixels(4200));
    setStyleSheet(u"frmAbout { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e8f0fa, stop:1 #b9cde6); }"_s);

    auto *title = new QLabel(u"Corvane"_s, this);
    title->setObjectName(u"Label2"_s);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(QFont(ScreenFonts::family(u"华文中宋"_s), 18));
    title->setStyleSheet(u"color: #000080; background: transparent;"_s);
    title->setGeometry(Twips::toPixels(2040, 510, 4755, 465));

    auto *ok = new QPushButton(u"确定"_s, this);
    ok->setObjectName(u"cmdOK"_s);
    ok->setDefault(true);
    ok->setGeometry(Twips::toPixels(6090, 3270, 975, 345));
    connect(ok, &QPushButton::clicked, this, &QDialog::close);

    auto *info = new QPushButton(u"系统信息"_s, this);
    info->setObjectName(u"cmdSysInfo"_s);
    // With auto-default off, focusing this button does not take the default, so Enter still runs
    // OK.
    info->setAutoDefault(false);
    info->setGeometry(Twips::toPixels(6090, 3720, 945, 345));
    connect(info, &QPushButton::clicked, this, [] { StartSysInfo(); });

    // Moves the dialog so its centre sits on the primary screen's centre; with no primary screen
    // it keeps its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

QStringList &frmAbout::systemInformationPrograms()
{
    // A function-local static, returned by reference, so a replaced list persists for every later
    // call.
    static QStringList programs{u"hardinfo"_s, u"hardinfo2"_s, u"kinfocenter"_s, u"gnome-system-monitor"_s};
    return programs;
}

bool frmAbout::StartSysInfo()
{
    for (const QString &program : std::as_const(systemInformationPrograms())) {
        const QString path = QStandardPaths::findExecutable(program);
        // A program that is found but fails to start falls through to the next name.
        if (!path.isEmpty() && QProcess::startDetached(path, {}))
            return true;
    }
    // Reached when no name starts, including when the list is empty.
    Prompt::message(u"此时系统信息不可用"_s, 0, Prompt::applicationTitle());
    return false;
}
