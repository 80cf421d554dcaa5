#include "platform/ui/modalloop.h"

#include <QCloseEvent>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A window as the registry opens it (deleted on close) that refuses to close while it edits, as
// the record windows do.
class EditingWindow : public QWidget
{
public:
    EditingWindow()
    {
        setAttribute(Qt::WA_DeleteOnClose);
        ModalLoop::holdCloses(this);
    }

    bool editing = false;
    QStringList *log = nullptr; // "closed" when a close is carried out

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (editing) {
            event->ignore();
            return;
        }
        if (log)
            *log << u"closed"_s;
        QWidget::closeEvent(event);
    }
};

// Runs a modal dialog of window from its own code, as a print or a question does, with inside
// running once the dialog is up; the dialog is then closed. Reports whether the window was still
// there, shown, when the dialog's exec() returned.
bool runDialog(EditingWindow *window, const std::function<void(QDialog *)> &inside)
{
    QDialog dialog(window);
    QTimer::singleShot(0, &dialog, [&dialog, inside] {
        inside(&dialog);
        // What was asked of the window is carried out after the loop, not inside it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        dialog.reject();
    });
    const QPointer<QWidget> guard(window);
    ModalLoop::exec(&dialog);
    return guard && guard->isVisible();
}

} // namespace

// A window whose modal loop runs is neither closed nor deleted under it; what was asked meanwhile
// is done once the loop has returned.
class tst_ModalLoop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void closesWaitForTheLoop_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("nested");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("closes");
        QTest::newRow("close") << u"close"_s << false << false << true;
        QTest::newRow("close, twice") << u"close twice"_s << false << false << true;
        QTest::newRow("deleteLater") << u"deleteLater"_s << false << false << true;
        QTest::newRow("close in a dialog over the dialog") << u"close"_s << true << false << true;
        QTest::newRow("close while editing: refused after the loop") << u"close"_s << false << true << false;
    }
    void closesWaitForTheLoop()
    {
        QFETCH(QString, asked);
        QFETCH(bool, nested);
        QFETCH(bool, editing);
        QFETCH(bool, closes);
        QStringList log;
        QPointer<EditingWindow> window = new EditingWindow;
        window->show();
        window->editing = editing;
        window->log = &log;
        bool shownInside = false;
        const auto ask = [&] {
            if (asked == u"deleteLater") {
                window->deleteLater();
            } else {
                window->close();
                if (asked == u"close twice")
                    window->close();
            }
        };
        const bool outlived = runDialog(window, [&](QDialog *dialog) {
            if (nested) {
                QDialog inner(dialog);
                QTimer::singleShot(0, &inner, [&] {
                    ask();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    inner.reject();
                });
                ModalLoop::exec(&inner);
            } else {
                ask();
            }
            shownInside = window && window->isVisible();
            QVERIFY(ModalLoop::isRunning());
        });
        QVERIFY(shownInside);
        QVERIFY(outlived);
        QVERIFY(log.isEmpty());
        QVERIFY(!ModalLoop::isRunning());
        if (closes) {
            QTRY_VERIFY(window.isNull());
            // Asked twice, closed once.
            QCOMPARE(log.size(), asked == u"deleteLater" ? 0 : 1);
        } else {
            QTest::qWait(20);
            QVERIFY(window && window->isVisible());
            window->editing = false;
            QVERIFY(window->close());
            QTRY_VERIFY(window.isNull());
        }
    }

    // Outside a loop a close is at once; inside, calls wait with the closes, in the order asked,
    // and one whose context went meanwhile is dropped.
    void idleCallsRunInOrder()
    {
        QStringList done;
        QObject context;
        ModalLoop::whenIdle(&context, [&] { done << u"at once"_s; });
        QCOMPARE(done, QStringList { u"at once"_s });

        QPointer<EditingWindow> window = new EditingWindow;
        window->show();
        window->log = &done;
        auto *gone = new QObject;
        runDialog(window, [&](QDialog *) {
            ModalLoop::whenIdle(&context, [&] { done << u"first"_s; });
            window->close();
            ModalLoop::whenIdle(gone, [&] { done << u"dropped"_s; });
            ModalLoop::whenIdle(&context, [&] { done << u"last"_s; });
            delete gone;
            QVERIFY(done.size() == 1);
        });
        QTRY_VERIFY(window.isNull());
        QCOMPARE(done, (QStringList { u"at once"_s, u"first"_s, u"closed"_s, u"last"_s }));
    }
};

QTEST_MAIN(tst_ModalLoop)
#include "tst_modalloop.moc"
