/*
 * Ties a company window's hidden path box to a picture box and two buttons. controls() declares
 * the four controls for the window's table, and the constructor, which must run after the window
 * is built, looks them up by the same names, hides the path and wires the buttons. Every change of
 * the path text reloads the picture through showPicture, so record moves and setPath both refresh
 * it. setLogo and clearLogo act only while the form is editing, and both write through setPath.
 */
#include "settings/companylogo.h"

#include "platform/ui/prompt.h"

#include <QAbstractButton>
#include <QEvent>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

using namespace Qt::StringLiterals;

namespace {

// These names tie controls() to the constructor's lookups; renaming one side leaves the
// constructor's pointers null.
const QString s_pathName = u"Text1"_s;
const QString s_pictureName = u"Image1"_s;
const QString s_setName = u"Command1"_s;
const QString s_clearName = u"Command2"_s;

RecordForm::Control logoButton(
    const QString &name, const QRect &twips, const QString &container, const QString &caption)
{
    RecordForm::Control control;
    control.name = name;
    control.kind = RecordForm::Control::Kind::Button;
    control.twips = twips;
    control.container = container;
    control.caption = caption;
    return control;
}

} // namespace

CompanyLogo::CompanyLogo(RecordForm *form, const Options &options)
    : QObject(form)
    , m_form(form)
    , m_path(qobject_cast<QLineEdit *>(form->control(s_pathName)))
    , m_picture(qobject_cast<QLabel *>(form->control(s_pictureName)))
    , m_options(options)
{
    // Both pointers are used below without further checks; the buttons may be missing, and then
    // they simply stay unconnected.
    Q_ASSERT_X(m_path && m_picture, "CompanyLogo", "the window must declare CompanyLogo::controls()");
    // The path lies behind a frame in the design and is never seen; hidden, it cannot take the
    // focus either, so nothing typed blind can change the logo.
    m_path->hide();
    connect(m_path, &QLineEdit::textChanged, this, &CompanyLogo::showPicture);
    if (auto *set = qobject_cast<QAbstractButton *>(form->control(s_setName)))
        connect(set, &QAbstractButton::clicked, this, &CompanyLogo::setLogo);
    if (auto *clear = qobject_cast<QAbstractButton *>(form->control(s_clearName)))
        connect(clear, &QAbstractButton::clicked, this, &CompanyLogo::clearLogo);
    // The picture watches its mouse events only when this option is on, so eventFilter sees
    // nothing from it otherwise.
    if (m_options.pictureClickSets)
        m_picture->installEventFilter(this);
    // The form may already hold a path from which no textChanged signal was sent, so its picture
    // is loaded here.
    showPicture();
}

QList<RecordForm::Control> CompanyLogo::controls(const Layout &layout)
{
    RecordForm::Control path = RecordForm::Control::textBox(s_pathName, layout.path, u"logo"_s)
                                   .in(layout.pathContainer)
                                   .neverLocked();
    RecordForm::Control picture
        = RecordForm::Control::custom(s_pictureName, layout.picture, [](QWidget *parent) -> QWidget * {
              auto *label = new QLabel(parent);
              label->setFrameShape(QFrame::Box);
              label->setLineWidth(1);
              label->setScaledContents(true);
              return label;
          }).in(layout.container);
    return { path, picture, logoButton(s_setName, layout.setButton, layout.container, u"设置徽标"_s),
        logoButton(s_clearName, layout.clearButton, layout.container, u"删除徽标"_s) };
}

QString CompanyLogo::dialogTitle()
{
    return u"选取图标对话框"_s;
}

QString CompanyLogo::dialogFilter()
{
    return u"图形格式(*.jpg);;所有文件(*.*);;(*.bmp)"_s;
}

QString CompanyLogo::dialogSelectedFilter()
{
    return u"图形格式(*.jpg)"_s;
}

void CompanyLogo::setLogo()
{
    if (!editing())
        return;
    const QString chosen
        = Prompt::openFile(dialogTitle(), dialogFilter(), dialogSelectedFilter(), m_lastChosen);
    // A cancelled dialog chooses nothing; the company keeps the logo it has.
    if (chosen.isEmpty())
        return;
    // Kept only after a real choice, so a cancelled dialog leaves the next one starting where it
    // did.
    m_lastChosen = chosen;
    setPath(chosen);
}

void CompanyLogo::clearLogo()
{
    if (editing())
        setPath(m_options.clearedPath);
}

void CompanyLogo::setPath(const QString &path)
{
    // setText with unchanged text sends no textChanged, so the picture is reloaded directly.
    if (m_path->text() == path)
        showPicture(); // the same name may hold a new picture by now
    else
        m_path->setText(path);
}

QString CompanyLogo::path() const
{
    return m_path->text();
}

bool CompanyLogo::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release inside the label counts, so a press dragged off the picture does
    // nothing; a matching event is consumed.
    if (watched == m_picture && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
        && m_picture->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
        setLogo();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void CompanyLogo::showPicture()
{
    // A path of only blanks trims to empty and clears the box.
    const QString file = m_path->text().trimmed();
    QImage image;
    if (!file.isEmpty()) {
        QImageReader reader(file);
        // The name's extension need not match the content ("all files" may be chosen).
        reader.setDecideFormatFromContent(true);
        image = reader.read();
    }
    // A failed read gives a null image, which clears any earlier picture rather than leaving it
    // shown.
    if (image.isNull())
        m_picture->clear();
    else
        m_picture->setPixmap(QPixmap::fromImage(image));
}

bool CompanyLogo::editing() const
{
    return m_form->state() == RecordForm::State::Editing;
}
