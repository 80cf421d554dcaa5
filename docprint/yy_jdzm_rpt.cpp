/*
 * Shows a modal editor for the mailing certificate letter and prints it. Its three fields start
 * with fixed wording and stay read-only until 编辑 is pressed. 打印 shows the YY_ZDZM_PRINT layout
 * with the letterhead's fields and the fields' current text. Geometry is given in twips and
 * converted to pixels, and a ProportionalResizer captures the finished layout.
 * registerMailingCertificateEditor installs run() as the editor the 寄单证明 entry opens.
 */
#include "docprint/yy_jdzm_rpt.h"

#include "platform/report/listreportdatasource.h"
#include "platform/report/ui/showreport.h"
#include "platform/ui/proportionalresizer.h"
#include "platform/ui/screenfonts.h"
#include "platform/ui/twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace {

const QString s_title = u"CERTIFICATE"_s;
// The usual wording of the certificate, letter for letter as the company has always sent it.
const QString s_body = u"WE HEREBY CERTIFY THAT ONE SET OF ORIGINAL SHIPPING DUCUMENTS INCLUDING 1/3 ORIGINAL B/L "
                       "HAS BEEN AIRMAILED TP APPLICANT BY EMS WITHIN TWO DAYS AFTER B/L DATE ADN SHIPPING ADVICE "
                       "HAS BEEN PREFORMED BY FACSIMILE TO APPLICATE WITHIN TWO DAYS AFTER B/L DATE."_s;
const QString s_closing = u"THANKS FOR YOUR KIND COOPERATION ,REGARDS."_s;

QFont songFont(qreal points, bool bold)
{
    // The family goes through ScreenFonts, so another family may stand in when 宋体 is not
    // available.
    QFont font(ScreenFonts::family(u"宋体"_s));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

template<typename T>
T *place(QWidget *parent, const QString &name, int left, int top, int width, int height)
{
    // The widget is a child of parent, which owns and deletes it.
    auto *widget = new T(parent);
    widget->setObjectName(name);
    widget->setGeometry(Twips::toPixels(left, top, width, height));
    return widget;
}

} // namespace

YY_JdZm_rpt::YY_JdZm_rpt(const MailingLetterhead &letterhead, QWidget *parent)
    : QDialog(parent)
    , m_letterhead(letterhead)
{
    setObjectName(u"YY_JdZm_rpt"_s);
    setWindowTitle(u"寄单证明编辑器"_s);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setModal(true);
    // 9000 × 6300 twips, converted to pixels like every position below.
    resize(Twips::toPixels(0, 0, 9000, 6300).size());

    const QStringList captions { u"证明标题："_s, u"证明正文："_s, u"证明祝语："_s };
    const int tops[] { 300, 960, 4560 };
    // The three tops line each label up with its field: 240, 900 and 4500.
    for (int i = 0; i < 3; ++i) {
        auto *label = place<QLabel>(this, u"Label1(%1)"_s.arg(i), 240, tops[i], 1300, 360);
        label->setText(captions.at(i));
    }
    m_title = place<QLineEdit>(this, u"Text2"_s, 1560, 240, 7200, 480);
    m_title->setFont(songFont(15, true));
    m_body = place<QPlainTextEdit>(this, u"Text1"_s, 1560, 900, 7200, 3420);
    m_body->setFont(songFont(10.5, false));
    m_body->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_closing = place<QLineEdit>(this, u"Text3"_s, 1560, 4500, 7200, 420);
    m_closing->setFont(songFont(10.5, false));

    auto *edit = place<QPushButton>(this, u"Cmdedit"_s, 1560, 5280, 1500, 540);
    edit->setText(u"编辑"_s);
    auto *print = place<QPushButton>(this, u"CmdPrn"_s, 4410, 5280, 1500, 540);
    print->setText(u"打印"_s);
    auto *exit = place<QPushButton>(this, u"CmdExt"_s, 7260, 5280, 1500, 540);
    exit->setText(u"退出"_s);
    // With autoDefault off none of the buttons becomes the dialog's default, so Enter in the title
    // or closing field clicks nothing.
    for (QPushButton *button : { edit, print, exit })
        button->setAutoDefault(false);
    connect(edit, &QPushButton::clicked, this, &YY_JdZm_rpt::unlock);
    connect(print, &QPushButton::clicked, this, &YY_JdZm_rpt::print);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    // The chain starts at the body, the field that gets focus below.
    QWidget::setTabOrder(m_body, m_title);
    QWidget::setTabOrder(m_title, m_closing);
    QWidget::setTabOrder(m_closing, edit);
    QWidget::setTabOrder(edit, print);
    QWidget::setTabOrder(print, exit);

    m_title->setText(s_title);
    m_body->setPlainText(s_body);
    m_closing->setText(s_closing);
    m_title->setReadOnly(true);
    m_body->setReadOnly(true);
    m_closing->setReadOnly(true);
    m_body->setFocus();

    // Captured after every child is placed, so the proportions kept on resizing are those of the
    // built dialog. The resizer is parented to the dialog.
    auto *resizer = new ProportionalResizer(this, true);
    resizer->capture();
}

void YY_JdZm_rpt::run(const MailingLetterhead &letterhead, QWidget *parent)
{
    // The dialog lives on the stack: exec() blocks until it closes, and any edits are dropped with
    // it.
    YY_JdZm_rpt editor(letterhead, parent);
    editor.exec();
}

void YY_JdZm_rpt::showEvent(QShowEvent *event)
{
    // Centred once, on the first show only; later shows keep wherever the operator moved it. It
    // falls back to the primary screen when the dialog has none yet.
    if (!m_centred) {
        m_centred = true;
        if (const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QDialog::showEvent(event);
}

void YY_JdZm_rpt::unlock()
{
    m_title->setReadOnly(false);
    m_body->setReadOnly(false);
    m_closing->setReadOnly(false);
}

// The three fields are read at the moment of printing, so edits made after 编辑 appear on the
// letter.
QVariantHash YY_JdZm_rpt::printLabels() const
{
    // In the signature the Chinese name stands above the English one, as in the letterhead.
    return { { u"Image1"_s, m_letterhead.logoPath.trimmed() }, { u"LzM_GsMc"_s, m_letterhead.companyName },
        { u"LzM_eGSMC"_s, m_letterhead.companyNameEn }, { u"L_FpBh"_s, m_letterhead.invoiceLine },
        { u"L_DjRq"_s, m_letterhead.dateLine }, { u"L_EGSMC2"_s, m_letterhead.companyName },
        { u"L_gSMC2"_s, m_letterhead.companyNameEn }, { u"L_TItLE"_s, m_title->text() },
        { u"L_nR"_s, m_body->toPlainText() }, { u"L_LUOKUAN"_s, m_closing->text() } };
}

void YY_JdZm_rpt::print()
{
    // The letter has no rows of its own; one empty row makes the detail (the closing line and the
    // signature) print once.
    ListReportDataSource row({ u"letter"_s }, { { QVariant() } });
    // The row lives on the stack and is passed by pointer, so it must outlive this ShowReport
    // call.
    ShowReport({ .layout = u"YY_ZDZM_PRINT"_s, .labels = printLabels(), .rows = &row, .parent = this });
}

void registerMailingCertificateEditor()
{
    // run matches the editor signature the 寄单证明 entry calls with a letterhead and a parent.
    setMailingCertificateEditor(&YY_JdZm_rpt::run);
}
