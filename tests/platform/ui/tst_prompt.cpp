#include "platform/ui/prompt.h"
#include "platform/ui/qttranslations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

// The production dialogs of the prompt layer, seen through its dialog observer: which window
// owns them, and what their standard buttons say.
class TestPrompt : public QObject
{
    Q_OBJECT

    // Raises the dialog of that kind through the production path; look runs once the dialog is
    // up (inside its modal loop), and the dialog is then cancelled.
    static void raise(const QString &kind, const std::function<void(QDialog *)> &look)
    {
        Prompt::setDialogObserver([look](QDialog *dialog) {
            QMetaObject::invokeMethod(
                dialog,
                [dialog, look] {
                    look(dialog);
                    dialog->reject();
                },
                Qt::QueuedConnection);
        });
        if (kind == u"message")
            Prompt::message(u"编号或名称不能为空"_s, 48, u"提示"_s);
        else if (kind == u"question")
            Prompt::ask(u"是否真的删除当前记录 ？"_s, 36, u"系统提示"_s);
        else
            Prompt::input(u"请输入"_s, u"系统提示"_s);
        Prompt::setDialogObserver({});
    }

    static QWidget *raisedOwner(const QString &kind)
    {
        QPointer<QWidget> owner;
        bool raised = false;
        raise(kind, [&](QDialog *dialog) {
            raised = true;
            owner = dialog->parentWidget();
        });
        return raised ? owner.data() : reinterpret_cast<QWidget *>(-1);
    }

    static QStringList kinds() { return { u"message"_s, u"question"_s, u"input"_s }; }

private Q_SLOTS:
    void init() { QCOMPARE(Prompt::responder(), nullptr); }

    void dialogBelongsToTheAskingWindow_data()
    {
        QTest::addColumn<QString>("kind");
        for (const QString &kind : kinds())
            QTest::newRow(qPrintable(kind)) << kind;
    }
    void dialogBelongsToTheAskingWindow()
    {
        QFETCH(QString, kind);
        // The main window is the fallback owner, as the start-up sets it.
        QWidget main;
        main.setWindowTitle(u"main_FRM"_s);
        Prompt::setDialogParent(&main);

        // No window of the program active: the fallback.
        QCOMPARE(raisedOwner(kind), &main);

        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QWidget record;
        record.setWindowTitle(u"sys_JLDW"_s);
        record.show();
        record.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&record));
        // The record window asks (its delete question, its required-field message): its box.
        QCOMPARE(raisedOwner(kind), &record);

        // A modal dialog up: it is the asking window, whatever else is active.
        QDialog dialog(&record);
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(raisedOwner(kind), &dialog);
        dialog.hide();

        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QCOMPARE(raisedOwner(kind), &main);
        Prompt::setDialogParent(nullptr);
    }

    // Qt's standard buttons read Chinese once the program has installed Qt's translations.
    void standardButtonsReadChinese()
    {
        if (!QFile::exists(QtTranslations::chineseFile()))
            QSKIP("Qt's Chinese translations are not installed (qt6-translations-l10n, issue 12)");
        QString error;
        QVERIFY2(QtTranslations::installChinese(&error), qPrintable(error));

        // The text a button shows, without its keyboard mnemonic ("是(&Y)" shows as 是(Y)).
        auto shown = [](const QAbstractButton *button) {
            if (!button)
                return u"(no button)"_s;
            QString text = button->text();
            text.remove(u'&');
            const qsizetype open = text.indexOf(u'(');
            return open > 0 ? text.left(open) : text;
        };
        QStringList texts;
        raise(u"question"_s, [&](QDialog *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            QVERIFY(box);
            texts << shown(box->button(QMessageBox::Yes)) << shown(box->button(QMessageBox::No));
        });
        raise(u"message"_s, [&](QDialog *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            QVERIFY(box);
            texts << shown(box->button(QMessageBox::Ok));
        });
        raise(u"input"_s, [&](QDialog *dialog) {
            auto *buttons = dialog->findChild<QDialogButtonBox *>();
            QVERIFY(buttons);
            texts << shown(buttons->button(QDialogButtonBox::Ok))
                  << shown(buttons->button(QDialogButtonBox::Cancel));
        });
        QCOMPARE(texts, QStringList({ u"是"_s, u"否"_s, u"确定"_s, u"确定"_s, u"取消"_s }));
    }
};

QTEST_MAIN(TestPrompt)
#include "tst_prompt.moc"
