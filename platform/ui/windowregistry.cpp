/*
 * Keeps factories and living windows in two hashes keyed by name. show() builds a window from its
 * factory only when the QPointer slot is empty. The slot is empty on first use and again after the
 * window was deleted on close.
 */
#include "platform/ui/windowregistry.h"

#include "platform/ui/modalloop.h"

WindowRegistry &WindowRegistry::instance()
{
    static WindowRegistry registry;
    return registry;
}

void WindowRegistry::registerWindow(const QString &name, Factory factory)
{
    m_factories.insert(name, std::move(factory));
}

bool WindowRegistry::isRegistered(const QString &name) const
{
    return m_factories.contains(name);
}

QStringList WindowRegistry::names() const
{
    return m_factories.keys();
}

QWidget *WindowRegistry::show(const QString &name)
{
    // operator[] adds an empty slot for a name never shown, so an unregistered name leaves a null
    // entry behind.
    QPointer<QWidget> &slot = m_instances[name];
    if (!slot) {
        const auto factory = m_factories.constFind(name);
        if (factory == m_factories.cend())
            return nullptr;
        QWidget *window = (*factory)();
        if (!window)
            return nullptr;
        window->setAttribute(Qt::WA_DeleteOnClose);
        ModalLoop::holdCloses(window);
        slot = window;
    }
    slot->show();
    slot->raise();
    slot->activateWindow();
    return slot;
}

QWidget *WindowRegistry::existing(const QString &name) const
{
    return m_instances.value(name);
}

void WindowRegistry::closeAll()
{
    // Loops over a copy, so code run by a close can change m_instances without disturbing the
    // loop.
    const auto instances = m_instances;
    for (const QPointer<QWidget> &window : instances) {
        if (window)
            window->close();
    }
}
