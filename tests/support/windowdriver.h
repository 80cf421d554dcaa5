#pragma once

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// Finds widgets of a window by objectName (failing the test when absent) and drives them as an
// operator would.
namespace WindowDriver {

QWidget *find(const QWidget *root, const QString &name);

template<typename T>
T *get(const QWidget *root, const QString &name)
{
    QWidget *widget = find(root, name);
    T *typed = qobject_cast<T *>(widget);
    if (!typed && widget)
        qWarning("widget %s is a %s", qPrintable(name), widget->metaObject()->className());
    return typed;
}

// Clicks a button (it must be enabled and visible to the operator).
bool click(const QWidget *root, const QString &name);
// Presses a button through its accessibility interface, as a screen reader or test tool does (this
// reaches a button whose window a modal dialog blocks), and waits until the press has clicked it.
// False when the button is missing or disabled, or the press did not click it.
bool press(const QWidget *root, const QString &name);
// Replaces the text of a line edit, combo box or text box as if typed.
bool type(const QWidget *root, const QString &name, const QString &text);
QString text(const QWidget *root, const QString &name);
bool isEnabled(const QWidget *root, const QString &name);
// Sends a key to the named widget (after giving it the focus).
bool key(const QWidget *root, const QString &name, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The objectName of the widget that has the focus.
QString focusName();

// Runs action on the first modal window of type T once it is open (for the modal previews and
// dialogs that a click opens and that the test must answer or close).
template<typename T>
void whenModal(std::function<void(T *)> action)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto *modal = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
}

} // namespace WindowDriver
