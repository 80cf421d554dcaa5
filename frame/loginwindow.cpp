/*
 * Builds and runs the modal login dialog over main_FRM. The constructor lays the widgets out in
 * twips, fills the name box from qv_pass and proposes the system logon name. OK runs login(),
 * which turns to offerFirstOperator() when qv_pass is empty; otherwise it checks the first row for
 * the name with PasswordHash::verify, switches off the main window's tools the operator lacks and
 * calls finish(). finish() sets the global OperatorName and the status text before accepting.
 * m_done decides whether closeEvent lets the window close, and m_offered keeps showEvent from
 * scheduling the first-operator offer again.
 */
#include "frame/loginwindow.h"

#include "frame/appglobals.h"
#include "frame/mainwindow.h"
#include "frame/passwordhash.h"
#include "frame/tooltable.h"
#include "platform/db/sql.h"
#include "platform/ui/prompt.h"
#include "platform/ui/screenfonts.h"
#include "platform/ui/twips.h"
#include "platform/ui/windowborder.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyle>
#include <QTime>
#include <QTimer>

#include <pwd.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Only t1 to t23 are read as tool permissions at login, while a new first operator is written with
// t1 to t28 all true.
constexpr int permissionColumns = 23;
constexpr int storedPermissionColumns = 28;

// Positions a widget from a rectangle given in twips, so every layout number in the constructor is
// in twips, not pixels.
void place(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(Twips::toPixels(left, top, width, height));
}

// A fixed dialog border with a bare caption bar: no minimise, maximise or close box, since Cancel
// is the only way out of the login.
WindowBorder loginBorder()
{
    WindowBorder border = WindowBorder::fixedDialog();
    border.closeBox = false;
    return border;
}

} // namespace

// With no parent given, the dialog is parented to the main window it is modal over.
frmLogin::frmLogin(main_FRM *mainWindow, QWidget *parent)
    : QDialog(parent ? parent : mainWindow, loginBorder().flags(Qt::Dialog))
    , m_main(mainWindow)
{
    setObjectName(u"frmLogin"_s);
    setWindowTitle(u"用户登录"_s);
    setModal(true);
    setFixedSize(Twips::toPixels(4695), Twips::toPixels(1875));

    auto *frame = new QFrame(this);
    frame->setObjectName(u"Frame1"_s);
    frame->setGeometry(rect());

    auto *image = new QLabel(frame);
    image->setObjectName(u"Image1"_s);
    image->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(32, 32));
    place(image, 360, 330, 480, 480);
    auto *nameLabel = new QLabel(u"用户名："_s, frame);
    nameLabel->setObjectName(u"Label2(0)"_s);
    place(nameLabel, 1320, 345, 855, 360);
    auto *passwordLabel = new QLabel(u"密  码："_s, frame);
    passwordLabel->setObjectName(u"Label2(1)"_s);
    place(passwordLabel, 1320, 840, 855, 255);

    QPalette tooltip = palette();
    tooltip.setColor(QPalette::Base, tooltip.color(QPalette::ToolTipBase));

    m_name = new QComboBox(frame);
    m_name->setObjectName(u"C_NA"_s);
    m_name->setEditable(true);
    m_name->setInsertPolicy(QComboBox::NoInsert);
    m_name->setPalette(tooltip);
    m_name->setFont(QFont(ScreenFonts::family(u"宋体"_s), 12));
    place(m_name, 2280, 240, 2325, 360);

    m_password = new QLineEdit(frame);
    m_password->setObjectName(u"txtPassword"_s);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_password->setPalette(tooltip);
    m_password->setFont(QFont(ScreenFonts::family(u"宋体"_s), 11.25));
    place(m_password, 2265, 720, 2325, 375);

    m_ok = new QPushButton(u"确认"_s, frame);
    m_ok->setObjectName(u"cmdOK"_s);
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    place(m_ok, 1350, 1290, 900, 360);

    m_cancel = new QPushButton(u"取消"_s, frame);
    m_cancel->setObjectName(u"cmdCancel"_s);
    m_cancel->setAutoDefault(false);
    place(m_cancel, 3690, 1320, 900, 360);

    // The name box first, then Cancel, OK and the password box.
    setTabOrder(m_name, m_cancel);
    setTabOrder(m_cancel, m_ok);
    setTabOrder(m_ok, m_password);

    connect(m_ok, &QPushButton::clicked, this, [this] { login(); });
    connect(m_cancel, &QPushButton::clicked, this, &frmLogin::reject);

    loadNames();
    // Set after loadNames so the logon name shows even when it is not in the list; NoInsert keeps
    // a typed name from being added to the list.
    m_name->setCurrentText(systemLogonName());
    m_name->setFocus();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

QString frmLogin::systemLogonName()
{
    // USER comes first; the password database entry for the real user id is read only when USER is
    // empty. The result is cut to 255 characters.
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty()) {
        if (const passwd *entry = getpwuid(getuid()))
            name = QString::fromLocal8Bit(entry->pw_name);
    }
    return name.left(255);
}

void frmLogin::loadNames()
{
    QString error;
    // A failed query shows its error and leaves the list empty; the dialog still opens.
    const QStringList names = Sql::column(Database::shared(),
                                          u"select distinct name from qv_pass where name is not null order by name"_s,
                                          {}, &error);
    if (!error.isEmpty())
        Prompt::message(error, 0, Prompt::applicationTitle());
    m_name->addItems(names);
}

bool frmLogin::login()
{
    const QString name = m_name->currentText();
    const Database db = Database::shared();
    bool counted = false;
    // counted covers a failed count query: then the login goes on to the name check instead of
    // offering a first operator.
    if (Sql::scalar(db, u"select count(*) from qv_pass"_s, {}, nullptr, &counted).toInt() == 0 && counted)
        return offerFirstOperator();

    QSqlQuery query(db.sql());
    QString error;
    // When several rows share the name, only the first by row_id is checked.
    if (!Sql::exec(query, u"select * from qv_pass where name = ? order by row_id"_s, {name}, &error)) {
        Prompt::message(error, 0, Prompt::applicationTitle());
        return false;
    }
    if (!query.next()) {
        Prompt::message(u"没有此用户名，请重新选择！"_s, 16, Prompt::defaultTitle());
        m_name->setCurrentText(QString());
        m_name->setFocus();
        return false;
    }
    const QSqlRecord record = query.record();
    const QVariant storedName = record.value(u"name"_s);
    // The name is compared again in the program after the query, and a NULL stored name never
    // matches.
    const bool matches = !storedName.isNull() && storedName.toString() == name
        && PasswordHash::verify(record.value(u"pass"_s), m_password->text());
    if (!matches) {
        Prompt::message(u"密码错误，请重新确认!"_s, 16, Prompt::defaultTitle());
        m_password->clear();
        m_password->setFocus();
        return false;
    }
    // Permissions are applied before finish(), so the tools are already switched off when the
    // dialog returns.
    applyPermissions(record);
    finish(storedName.toString());
    return true;
}

bool frmLogin::offerFirstOperator()
{
    const Database db = Database::shared();
    bool counted = false;
    // Counts again, so a call with operators present, or with a failed count, returns false
    // without any prompt.
    const int operators = Sql::scalar(db, u"select count(*) from qv_pass"_s, {}, nullptr, &counted).toInt();
    if (!counted || operators > 0)
        return false;
    // Set before the first prompt, so a later showEvent does not offer again even when this offer
    // is cancelled.
    m_offered = true;

    Prompt::message(u"系统中还没有操作员。请建立第一个操作员，他将拥有全部权限。"_s, 64, Prompt::defaultTitle());
    bool cancelled = false;
    const QString name
        = Prompt::input(u"操作员名称："_s, u"建立操作员"_s, systemLogonName(), &cancelled).trimmed();
    if (cancelled || name.isEmpty())
        return false;
    const QString first = Prompt::password(u"请输入口令："_s, u"建立操作员"_s, &cancelled);
    if (cancelled)
        return false;
    const QString second = Prompt::password(u"请再输入一次口令："_s, u"建立操作员"_s, &cancelled);
    if (cancelled)
        return false;
    if (first != second) {
        Prompt::message(u"两次输入的口令不一致，请重新建立。"_s, 48, Prompt::defaultTitle());
        return false;
    }
    // An empty hash means hashing failed; nothing is inserted then.
    const QString hashed = PasswordHash::hash(first);
    if (hashed.isEmpty()) {
        Prompt::message(u"口令无法加密保存。"_s, 16, Prompt::defaultTitle());
        return false;
    }
    QStringList columns{u"name"_s, u"pass"_s};
    QStringList marks{u"?"_s, u"?"_s};
    QVariantList values{name, hashed};
    // One placeholder and one true value per permission column: 30 columns in all, name, pass and
    // t1 to t28.
    for (int i = 1; i <= storedPermissionColumns; ++i) {
        columns.append(u"t"_s + QString::number(i));
        marks.append(u"?"_s);
        values.append(true);
    }
    QString error;
    if (!Sql::execute(db, u"insert into qv_pass ("_s + columns.join(u", "_s) + u") values ("_s + marks.join(u", "_s) + u')',
                      values, &error)) {
        Prompt::message(error, 0, Prompt::applicationTitle());
        return false;
    }
    // The name is added to the box by hand, since the list was loaded before the insert.
    m_name->addItem(name);
    m_name->setCurrentText(name);
    finish(name);
    return true;
}

void frmLogin::applyPermissions(const QSqlRecord &record)
{
    for (int i = 1; i <= permissionColumns; ++i) {
        if (!Sql::flag(record.value(u"t"_s + QString::number(i))))
            m_main->switchOffTool(toolForPermission(i));
    }
}

void frmLogin::finish(const QString &operatorName)
{
    OperatorName = operatorName;
    // The status text is the trimmed company name, five blanks, the operator label and name, ten
    // blanks and the login time as hh:mm:ss.
    m_main->setStatusText(CompanyName.trimmed() + u"     操作员 :"_s + OperatorName + u"          操作时间:"_s
                          + QTime::currentTime().toString(u"hh:mm:ss"_s));
    // m_done marks the login as settled for closeEvent and for the offer still waiting in
    // showEvent's timer.
    m_done = true;
    accept();
}

void frmLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A zero timer runs the offer from the event loop, so the dialog is on screen first; m_done
    // skips it if the login ended in between.
    if (!m_offered)
        QTimer::singleShot(0, this, [this] {
            if (!m_done)
                offerFirstOperator();
        });
}

void frmLogin::reject()
{
    // Cancel and Esc end the program: the caller sees Rejected.
    m_done = true;
    QDialog::reject();
}

void frmLogin::closeEvent(QCloseEvent *event)
{
    // A close from the window manager is refused until a login or Cancel has set m_done.
    if (m_done)
        event->accept();
    else
        event->ignore();
}
