#pragma once

#include "docprint/mailingletterhead.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The editor of the document-mailing certificate ("寄单证明编辑器"): the letter's title (Text2),
// body (Text1) and closing line (Text3), filled with the usual wording each time it opens and
// locked until "编辑" (Cmdedit). "打印" (CmdPrn) prints the letter on YY_ZDZM_PRINT with the
// letterhead it was opened with, texts exactly as typed, and stays open for further prints;
// "退出" (CmdExt) or the close box discards the texts. Sizable, centred on the screen, modal.
class YY_JdZm_rpt : public QDialog
{
    Q_OBJECT

public:
    explicit YY_JdZm_rpt(const MailingLetterhead &letterhead, QWidget *parent = nullptr);

    // Opens the editor for one hand-over and returns when it is closed.
    static void run(const MailingLetterhead &letterhead, QWidget *parent);

    // The letter as typed: the labels of YY_ZDZM_PRINT for one print.
    QVariantHash printLabels() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void unlock();
    void print();

    MailingLetterhead m_letterhead;
    QLineEdit *m_title = nullptr;
    QPlainTextEdit *m_body = nullptr;
    QLineEdit *m_closing = nullptr;
    bool m_centred = false;
};

// Installs the editor as the one "寄单证明" opens (setMailingCertificateEditor).
void registerMailingCertificateEditor();
