/*
 * Builds a fixed-size dialog whose four labelled boxes show the connection record read from the
 * settings file in the program folder. The test button opens a throwaway connection from the typed
 * values and reports the result. The confirm button writes the values back and closes the dialog
 * only when writing succeeded. All positions are given in twips and converted to pixels.
 */
#include "frame/serversettingsdialog.h"

#include "frame/appglobals.h"
#include "platform/db/database.h"
#include "platform/ui/prompt.h"
#include "platform/ui/screenfonts.h"
#include "platform/ui/twips.h"
#include "platform/ui/windowborder.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

using namespace Qt::StringLiterals;

frmODBCLogon::frmODBCLogon(QWidget *parent)
    : QDialog(parent, WindowBorder::fixedSingle().flags(Qt::Dialog))
{
    setObjectName(u"frmODBCLogon"_s);
    setWindowTitle(u"服务器连接设置"_s);
    setFixedSize(Twips::toPixels(6135), Twips::toPixels(2805));
    auto *frame = new QFrame(this);
    frame->setObjectName(u"Frame1"_s);
    frame->setGeometry(rect());

    // The three lists run in parallel: index i pairs a caption, an object name and a top in twips.
    // The loop and the m_ assignments below depend on the order server, user, password, database.
    const QStringList labels{u"服务器名称："_s, u"用户名称："_s, u"用户密码："_s, u"数据库名称："_s};
    const QStringList names{u"txtServer"_s, u"txtUID"_s, u"txtPWD"_s, u"txtDatabase"_s};
    const int tops[] = {375, 960, 1530, 2085};
    QList<QLineEdit *> boxes;
    for (int i = 0; i < 4; ++i) {
        auto *label = new QLabel(labels.at(i), frame);
        label->setObjectName(u"Label1("_s + QString::number(i) + u')');
        label->setFont(QFont(ScreenFonts::family(u"宋体"_s), 10.5));
        label->setGeometry(Twips::toPixels(360, tops[i], 1200, 330));
        auto *box = new QLineEdit(frame);
        box->setObjectName(names.at(i));
        box->setFrame(false);
        box->setFont(QFont(ScreenFonts::family(u"PMingLiU"_s), 11.25));
        box->setGeometry(Twips::toPixels(1560, tops[i], 3015, 330));
        boxes.append(box);
    }
    // The boxes were appended in the names' order, so index 2 is txtPWD.
    m_server = boxes.at(0);
    m_user = boxes.at(1);
    m_password = boxes.at(2);
    m_database = boxes.at(3);
    // The password is a secret: it is masked, unlike the box it replaces.
    m_password->setEchoMode(QLineEdit::Password);

    // Each entry makes one icon button in the column at left 5160 twips. The name alone decides
    // which slot a click reaches.
    struct ButtonEntry
    {
        QString name;
        QString tip;
        int top;
        QStyle::StandardPixmap icon;
    };
    const ButtonEntry buttons[] = {{u"Cmdtry"_s, u"试连"_s, 360, QStyle::SP_BrowserReload},
                                  {u"cmdok"_s, u"确认"_s, 1080, QStyle::SP_DialogSaveButton},
                                  {u"cmdCancel"_s, u"返回"_s, 1800, QStyle::SP_DialogCancelButton}};
    for (const ButtonEntry &entry : buttons) {
        auto *button = new QPushButton(frame);
        button->setObjectName(entry.name);
        button->setToolTip(entry.tip);
        button->setIcon(style()->standardIcon(entry.icon));
        button->setIconSize(QSize(28, 28));
        // With auto-default off, Enter typed in a box presses none of these buttons.
        button->setAutoDefault(false);
        button->setGeometry(Twips::toPixels(5160, entry.top, 600, 615));
        // Dispatch is by object name, and any name other than Cmdtry or cmdok, here cmdCancel,
        // rejects.
        if (entry.name == u"Cmdtry")
            connect(button, &QPushButton::clicked, this, [this] { testConnection(); });
        else if (entry.name == u"cmdok")
            connect(button, &QPushButton::clicked, this, [this] {
                // A failed save has already shown its message, so the dialog stays open with the
                // typed values.
                if (save())
                    accept();
            });
        else
            connect(button, &QPushButton::clicked, this, &QDialog::reject);
    }

    // The boxes start from the stored record, so a save rewrites all four fields even if only one
    // was edited.
    const ConnectionSettings stored = SettingsFile::read(SettingsFile::pathIn(programFolder()));
    m_server->setText(stored.dataSource);
    m_user->setText(stored.userId);
    m_password->setText(stored.password);
    m_database->setText(stored.database);

    // The window moves by the gap between the screen's centre and its own. With no primary screen
    // it stays where it is.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

ConnectionSettings frmODBCLogon::typedSettings() const
{
    // The initialiser follows ConnectionSettings' member order (server, database, user, password),
    // not the on-screen order of the boxes.
    return {m_server->text(), m_database->text(), m_user->text(), m_password->text()};
}

bool frmODBCLogon::testConnection()
{
    QString error;
    // A test only looks: it never creates a database file.
    Database test = Database::open(typedSettings(), programFolder(), &error, Database::Create::Never);
    // The result is read before close, because the connection exists only for this test.
    const bool opened = test.isOpen();
    test.close();
    Prompt::message(opened ? u"连接成功 ！"_s : u"服务器设置有问题，请重新核对。"_s, 64, Prompt::defaultTitle());
    return opened;
}

bool frmODBCLogon::save()
{
    QString error;
    // The write's own error text is appended to the message, and false keeps the dialog open.
    if (!SettingsFile::write(SettingsFile::pathIn(programFolder()), typedSettings(), &error)) {
        Prompt::message(u"服务器设置无法保存："_s + error, 16, Prompt::defaultTitle());
        return false;
    }
    return true;
}
