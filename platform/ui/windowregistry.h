#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// Single-instance windows by name: created on first use, shown again while they live, and created
// anew after they have closed (windows are destroyed on close). While a modal loop runs, a window's
// close and destruction wait for it (ModalLoop::holdCloses).
class WindowRegistry
{
public:
    using Factory = std::function<QWidget *()>;

    static WindowRegistry &instance();

    void registerWindow(const QString &name, Factory factory);
    bool isRegistered(const QString &name) const;
    QStringList names() const;

    // Creates the window if it does not exist, shows it modeless and raises it. Returns it, or
    // nullptr when no window of that name is registered.
    QWidget *show(const QString &name);
    // The living instance, or nullptr.
    QWidget *existing(const QString &name) const;
    // Closes every living window (used at exit and by tests); while a modal loop runs, once it has
    // returned.
    void closeAll();

private:
    QHash<QString, Factory> m_factories;
    QHash<QString, QPointer<QWidget>> m_instances;
};
