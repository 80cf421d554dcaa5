#include "platform/ui/progressbox.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// The box a window shows while it prepares a long print: shown only after its delay, the other
// windows taking no input meanwhile, cancelled by its button, Escape or its close button.
class tst_ProgressBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { ProgressBox::setDelay(1000); }

    void showsAfterItsDelay()
    {
        QWidget window;
        window.setWindowTitle(u"派车单查询统计"_s);
        window.show();
        ProgressBox::setDelay(60 * 1000);
        ProgressBox later(&window, u"正在准备统计表，请稍候……"_s);
        QVERIFY(later.setValue(10, 100));
        QVERIFY(!later.isVisible());
        later.finish();
        ProgressBox::setDelay(0);
        ProgressBox box(&window, u"正在准备统计表，请稍候……"_s);
        QVERIFY(box.setValue(40, 100));
        QVERIFY(box.isVisible());
        QCOMPARE(box.windowTitle(), u"派车单查询统计"_s);
        QCOMPARE(box.findChild<QProgressBar *>(u"progressBar"_s)->value(), 40);
        box.finish();
        QVERIFY(!box.isVisible());
    }

    void otherWindowsWaitWhileItRuns()
    {
        QWidget window;
        auto *button = new QPushButton(u"查询"_s, &window);
        auto *edit = new QLineEdit(&window);
        edit->move(0, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy clicked(button, &QPushButton::clicked);
        ProgressBox::setDelay(0);
        {
            ProgressBox box(&window, u"正在准备报表，请稍候……"_s);
            QVERIFY(box.setValue(0, 0));
            QTest::mouseClick(button, Qt::LeftButton);
            QTest::keyClicks(edit, u"abc"_s);
            QVERIFY(!window.close()); // asked to close, the window stays
            QVERIFY(window.isVisible());
            QCOMPARE(clicked.count(), 0);
            QCOMPARE(edit->text(), QString());
            // The box itself answers.
            QSignalSpy cancelled(&box, &ProgressBox::cancelled);
            QTest::mouseClick(box.findChild<QPushButton *>(u"cancelButton"_s), Qt::LeftButton);
            QCOMPARE(cancelled.count(), 1);
            QVERIFY(box.wasCancelled());
            QVERIFY(!box.setValue(1, 0));
        }
        // Once it is gone the window answers again.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        QTest::keyClicks(edit, u"abc"_s);
        QCOMPARE(edit->text(), u"abc"_s);
    }

    void escapeAndItsCloseButtonCancel_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("the box's close button") << false;
    }

    void escapeAndItsCloseButtonCancel()
    {
        QFETCH(bool, escape);
        QWidget window;
        window.show();
        ProgressBox::setDelay(0);
        ProgressBox box(&window, u"正在准备报表，请稍候……"_s);
        QVERIFY(box.setValue(0, 0));
        if (escape)
            QTest::keyClick(&box, Qt::Key_Escape);
        else
            box.close();
        QVERIFY(box.wasCancelled());
        QVERIFY(box.isVisible()); // it stays until the job has stopped
        box.finish();
        QVERIFY(!box.isVisible());
    }

    // A press that is no input event (a screen reader's, through the accessibility bus) finds the
    // other windows' buttons disabled while the job runs; afterwards each is as its window left
    // it, the focused one focused again.
    void pressesWaitForTheJob()
    {
        QWidget window;
        auto *find = new QPushButton(u"查询"_s, &window);
        auto *print = new QPushButton(u"列印查询表"_s, &window);
        auto *off = new QPushButton(u"当前合同"_s, &window);
        print->move(0, 40);
        off->move(0, 80);
        off->setEnabled(false);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        print->setFocus();
        QCOMPARE(QApplication::focusWidget(), print);
        QSignalSpy clicked(find, &QPushButton::clicked);
        ProgressBox::setDelay(0);
        {
            ProgressBox box(&window, u"正在准备报表，请稍候……"_s);
            QVERIFY(box.setValue(0, 0));
            QVERIFY(ProgressBox::isRunning());
            find->animateClick();
            find->click();
            QTest::qWait(150);
            QCOMPARE(clicked.count(), 0);
            QVERIFY(!print->isEnabled());
            // The window enables a button meanwhile: it waits for the job all the same.
            off->setEnabled(true);
            QVERIFY(!off->isEnabled());
            QVERIFY(box.findChild<QPushButton *>(u"cancelButton"_s)->isEnabled());
        }
        QVERIFY(!ProgressBox::isRunning());
        QVERIFY(find->isEnabled());
        QVERIFY(off->isEnabled());
        QCOMPARE(window.focusWidget(), print);
        find->click();
        QCOMPARE(clicked.count(), 1);
    }

    // A dialog opened over the box while the job runs (a message the job could not avoid) takes
    // its input: otherwise nothing could close it.
    void aDialogOverTheBoxAnswers()
    {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ProgressBox::setDelay(0);
        ProgressBox box(&window, u"正在准备报表，请稍候……"_s);
        QVERIFY(box.setValue(0, 0));
        QDialog question(&window);
        auto *edit = new QLineEdit(&question);
        auto *ok = new QPushButton(u"确定"_s, &question);
        ok->move(0, 40);
        connect(ok, &QPushButton::clicked, &question, &QDialog::accept);
        question.setModal(true);
        question.show();
        QVERIFY(QTest::qWaitForWindowExposed(&question));
        QTest::keyClicks(edit, u"abc"_s);
        QCOMPARE(edit->text(), u"abc"_s);
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(question.result(), int(QDialog::Accepted));
        box.finish();
    }
};

QTEST_MAIN(tst_ProgressBox)
#include "tst_progressbox.moc"
