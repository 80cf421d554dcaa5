/*
 * Drives widgets found by objectName under a root widget, and each lookup first waits for pending
 * background reads so the window's lists are filled. Actions report success as a bool instead of
 * failing the test. A missing widget only logs a warning and yields false, an empty string or
 * nullptr.
 */
#include "tests/support/windowdriver.h"

#include "platform/db/backgroundread.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace WindowDriver {

QWidget *find(const QWidget *root, const QString &name)
{
    // What the window reads apart (its drop-down lists) is in place before a test looks at it.
    BackgroundRead::waitForAll();
    // The root itself may be the named widget, because findChild searches only its descendants,
    // recursively.
    if (root->objectName() == name)
        return const_cast<QWidget *>(root);
    QWidget *widget = root->findChild<QWidget *>(name);
    if (!widget)
        qWarning("no widget named %s", qPrintable(name));
    return widget;
}

bool click(const QWidget *root, const QString &name)
{
    auto *button = get<QAbstractButton>(root, name);
    if (!button || !button->isEnabled())
        return false;
    // This returns true once the click is sent, whether or not any handler acted on it.
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

bool press(const QWidget *root, const QString &name)
{
    auto *button = get<QAbstractButton>(root, name);
    if (!button || !button->isEnabled())
        return false;
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
    QAccessibleActionInterface *actions = accessible ? accessible->actionInterface() : nullptr;
    if (!actions) {
        qWarning("%s offers no accessible actions", qPrintable(name));
        return false;
    }
    bool clicked = false;
    // The receiver is local, so the connection drops when the function returns and a later click
    // cannot write to clicked.
    const QObject receiver;
    QObject::connect(button, &QAbstractButton::clicked, &receiver, [&clicked] { clicked = true; });
    // The press animates the click: the button is clicked a moment later, from the event loop.
    actions->doAction(QAccessibleActionInterface::pressAction());
    // This processes events for up to 5 s and returns false if the click never came.
    return QTest::qWaitFor([&clicked] { return clicked; }, 5000);
}

bool type(const QWidget *root, const QString &name, const QString &text)
{
    QWidget *widget = find(root, name);
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        if (edit->isReadOnly())
            return false;
        edit->setFocus();
        // Select-all then delete empties the edit before typing. The result is compared because a
        // validator or input mask can change or reject typed keys.
        edit->selectAll();
        edit->del();
        QTest::keyClicks(edit, text);
        return edit->text() == text;
    }
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        if (combo->isEditable())
            combo->setCurrentText(text);
        else
            combo->setCurrentIndex(combo->findText(text));
        return combo->currentText() == text;
    }
    if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
        if (plain->isReadOnly())
            return false;
        // Text boxes are set directly instead of typed, and they report true without a check.
        plain->setPlainText(text);
        return true;
    }
    if (auto *rich = qobject_cast<QTextEdit *>(widget)) {
        if (rich->isReadOnly())
            return false;
        rich->setPlainText(text);
        return true;
    }
    return false;
}

QString text(const QWidget *root, const QString &name)
{
    QWidget *widget = find(root, name);
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->currentText();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
        return plain->toPlainText();
    if (auto *rich = qobject_cast<QTextEdit *>(widget))
        return rich->toPlainText();
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    // Other widgets, such as labels, are read through a text property, which gives an empty string
    // when the widget has none or is missing.
    return widget ? widget->property("text").toString() : QString();
}

bool isEnabled(const QWidget *root, const QString &name)
{
    QWidget *widget = find(root, name);
    return widget && widget->isEnabled();
}

bool key(const QWidget *root, const QString &name, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *widget = find(root, name);
    if (!widget)
        return false;
    // The widget gets the focus first so the key arrives as it would from the operator at this
    // field.
    widget->setFocus();
    QTest::keyClick(widget, key, modifiers);
    return true;
}

QString focusName()
{
    QWidget *focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QString();
}

} // namespace WindowDriver
