#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

// Several Qt Test classes share one executable per area: each registers itself
// with QINTRA_TEST(ClassName) at the end of its .cpp and the shared main runs them all.
namespace testregistry
{
using Factory = std::function<std::unique_ptr<QObject>()>;
std::vector<std::pair<const char *, Factory>> &classes();
inline bool add(const char *name, Factory f)
{
    classes().emplace_back(name, std::move(f));
    return true;
}
} // namespace testregistry

#define QINTRA_TEST(Class)                                                                         \
    static const bool qintra_registered_##Class =                                                  \
        testregistry::add(#Class, [] { return std::unique_ptr<QObject>(new Class); });
