/*
 * Keeps one process-wide registry of factories by window class name, plus the window of each class
 * that is open now. create calls a stored factory. The open windows are held through QPointer, so
 * a destroyed window reads back as null.
 */
#include "menuregistry.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace
{

struct Registry {
    QHash<QString, WindowFactory> factories;
    QHash<QString, QPointer<QWidget>> open;
};

Registry &registry()
{
    // This is a function-local static, built on first use, so registrations made during startup
    // never meet an unbuilt registry.
    static Registry r;
    return r;
}

} // namespace

namespace WindowRegistry
{

void add(const QString &windowClass, WindowFactory factory)
{
    // Inserting under a name that already exists replaces that name's earlier factory.
    registry().factories.insert(windowClass, std::move(factory));
}

void remove(const QString &windowClass)
{
    registry().factories.remove(windowClass);
}

bool has(const QString &windowClass)
{
    // An empty class name never counts as registered.
    return !windowClass.isEmpty() && registry().factories.contains(windowClass);
}

QWidget *create(const QString &windowClass, const WindowRequest &request)
{
    const auto it = registry().factories.constFind(windowClass);
    // A stored but empty std::function counts as no factory, so create returns null instead of
    // calling it.
    if (it == registry().factories.cend() || !*it)
        return nullptr;
    return (*it)(request);
}

QWidget *current(const QString &windowClass)
{
    return registry().open.value(windowClass).data();
}

void setCurrent(const QString &windowClass, QWidget *window)
{
    // Passing null removes the entry instead of storing a null pointer.
    if (window)
        registry().open.insert(windowClass, window);
    else
        registry().open.remove(windowClass);
}

} // namespace WindowRegistry
