/*
 * Main window of the tool. The constructor places a picture, a title, four labelled boxes and four
 * buttons in twips, and registers the two work windows under the names that openBackup and
 * openRestore later ask for. Each button action first copies the trimmed box texts into the shared
 * globals through storeValues. The test builds a throwaway engine and passes its connection on.
 * Backup and restore set BackupMode and then show the matching registered window.
 */
#include "backup/formmain.h"

#include "backup/backupengine.h"
#include "backup/serverrestorenote.h"
#include "backup/sj_bf_form.h"
#include "backup/sj_hf_form.h"
#include "backup/talliskglobals.h"
#include "platform/ui/prompt.h"
#include "platform/ui/twips.h"
#include "platform/ui/windowregistry.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace {

const QString &promptTitle()
{
    static const QString title = u"系统提示"_s;
    return title;
}

QPushButton *addButton(QWidget *parent, const QString &name, const QString &caption, int left,
                       QStyle::StandardPixmap icon)
{
    auto *button = new QPushButton(parent->style()->standardIcon(icon), caption, parent);
    button->setObjectName(name);
    // All four buttons share the same top, width and height; only the left edge changes, 1080
    // twips apart (2760, 3840, 4920, 6000).
    button->setGeometry(Twips::toPixels(left, 2760, 1035, 495));
    return button;
}

} // namespace

Formmain::Formmain(QWidget *parent)
    : QWidget(parent,
        Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
            | Qt::WindowCloseButtonHint)
    , m_picture(new QLabel(this))
    , m_title(new QLabel(u"Selvane数据库工具"_s, this))
{
    setObjectName(u"Formmain"_s);
    setWindowTitle(u"数据库备份与恢复工具"_s);
    setFixedSize(Twips::toPixels(7260), Twips::toPixels(3420));
    // Registration has to come before any openBackup or openRestore, which look the windows up by
    // these names.
    registerWorkWindows();

    m_picture->setObjectName(u"Picture1"_s);
    m_picture->setGeometry(Twips::toPixels(120, 120, 2400, 2535));
    m_picture->setFrameShape(QFrame::Panel);
    m_picture->setFrameShadow(QFrame::Sunken);
    m_picture->setAlignment(Qt::AlignCenter);
    // A standard drive icon drawn at the pixel size of 1440 twips, centred in the sunken panel.
    m_picture->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(Twips::toPixels(1440)));
    m_title->setObjectName(u"Label2"_s);
    m_title->setGeometry(Twips::toPixels(120, 2760, 2400, 495));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(u"color: red;"_s);

    // The boxes sit 600 twips apart: tops 240, 840, 1440 and 2040.
    m_server = addBox(u"Text1"_s, u"服务器名称:"_s, 240);
    m_database = addBox(u"Text2"_s, u"数据库名称:"_s, 840);
    m_login = addBox(u"Text3"_s, u"用户名称:"_s, 1440);
    m_password = addBox(u"Text4"_s, u"登录密码:"_s, 2040);
    m_password->setEchoMode(QLineEdit::Password);

    auto *test = addButton(this, u"Command4"_s, u"试连"_s, 2760, QStyle::SP_DialogApplyButton);
    auto *restore = addButton(this, u"Command2"_s, u"恢复"_s, 3840, QStyle::SP_BrowserReload);
    auto *backup = addButton(this, u"Command3"_s, u"备份"_s, 4920, QStyle::SP_DialogSaveButton);
    auto *quit = addButton(this, u"Command1"_s, u"退出"_s, 6000, QStyle::SP_DialogCloseButton);
    connect(test, &QPushButton::clicked, this, &Formmain::testConnection);
    connect(restore, &QPushButton::clicked, this, &Formmain::openRestore);
    connect(backup, &QPushButton::clicked, this, &Formmain::openBackup);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void Formmain::registerWorkWindows()
{
    WindowRegistry &registry = WindowRegistry::instance();
    // The registry is given factories, so each window is built only when it is first shown; the
    // windows have no parent.
    registry.registerWindow(u"SJ_BF_Form"_s, [] { return new SJ_BF_Form; });
    registry.registerWindow(u"SJ_Hf_Form"_s, [] { return new SJ_Hf_Form; });
}

QLineEdit *Formmain::addBox(const QString &name, const QString &caption, int top)
{
    auto *label = new QLabel(caption, this);
    // The label sits 30 twips lower than its box so its text lines up with the box's text.
    label->setGeometry(Twips::toPixels(2760, top + 30, 1200, 315));
    auto *box = new QLineEdit(this);
    box->setObjectName(name);
    box->setGeometry(Twips::toPixels(3960, top, 3075, 375));
    label->setBuddy(box);
    return box;
}

void Formmain::storeValues()
{
    ServerName = m_server->text().trimmed();
    DatabaseName = m_database->text().trimmed();
    LoginName = m_login->text().trimmed();
    // The password is trimmed like the other values, so spaces at either end of a password are
    // dropped.
    LoginPassword = m_password->text().trimmed();
}

void Formmain::testConnection()
{
    storeValues();
    Database connection;
    QString error;
    const ConnectionSettings settings = talliskSettings();
    // The engine lives only for this call; on success the open connection is written into
    // connection.
    const bool ok = BackupEngine::create(settings, toolFolder())->testConnection(&connection, &error);
    // Called even when the test failed, in which case connection is still the default Database, so
    // a failed test also replaces any held connection.
    replaceServerConnection(connection);
    // A restore of this database that was killed while its pg_restore ran: which database is there.
    if (ok && !settings.isEmbedded()) {
        for (const QString &message : ServerRestoreNote::settle(&settings))
            Prompt::message(message, 48, promptTitle());
    }
    if (ok)
        Prompt::message(u"连接成功 ！"_s, 64, promptTitle());
    else
        Prompt::message(u"服务器设置有问题，请重新核对。"_s, 64, promptTitle());
}

QWidget *Formmain::openBackup()
{
    storeValues();
    // BackupMode is set before the window is shown, so the window finds the mode already in place.
    BackupMode = u"备份"_s;
    // Returns whatever the registry's show returns for that name.
    return WindowRegistry::instance().show(u"SJ_BF_Form"_s);
}

QWidget *Formmain::openRestore()
{
    storeValues();
    BackupMode = u"恢复"_s;
    return WindowRegistry::instance().show(u"SJ_Hf_Form"_s);
}
