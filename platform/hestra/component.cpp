/*
 * Keeps a process-wide table of factories by name and implements the atomic reference count of
 * IUnknown. The public factory functions answer a null name with failure and leave the rest to the
 * registry, which locks around each use of the map. The map holds plain pointers and takes no
 * reference, so a factory has to live as long as it is registered or a found pointer is in use.
 */
#include "hestra/component.h"

#include <map>
#include <mutex>
#include <new>
#include <string_view>

namespace Korvane::Component {
namespace {

// Factories by name. Built by the first registration, so it outlives every factory that a library keeps as
// a static object.
class CRegistry {
public:
    static CRegistry& Instance()
    {
        static CRegistry registry;
        return registry;
    }

    bool Add(std::string_view name, IFactoryUnknown* factory)
    {
        const std::lock_guard lock(m_lock);
        // A name already taken keeps its first factory, and the result is false.
        return m_factories.try_emplace(flex_string(name), factory).second;
    }

    bool Remove(std::string_view name, const IFactoryUnknown* factory)
    {
        const std::lock_guard lock(m_lock);
        const auto entry = m_factories.find(name);
        // A factory whose own registration failed must not drop the one that holds the name.
        if (entry == m_factories.end() || entry->second != factory) {
            return false;
        }
        m_factories.erase(entry);
        return true;
    }

    IFactoryUnknown* Find(std::string_view name) const
    {
        const std::lock_guard lock(m_lock);
        const auto entry = m_factories.find(name);
        return entry == m_factories.end() ? nullptr : entry->second;
    }

private:
    mutable std::mutex m_lock;
    std::map<flex_string, IFactoryUnknown*, std::less<>> m_factories;
};

}  // namespace

// The first reference belongs to the creator, who gives it up with release.
IUnknown::IUnknown() : m_references(1) {}

IUnknown::IUnknown(const IUnknown& /*other*/) : m_references(1) {}

// The references belong to the object, not to its value.
IUnknown& IUnknown::operator=(const IUnknown& /*other*/)
{
    return *this;
}

IUnknown::~IUnknown() = default;

int IUnknown::addRef()
{
    return m_references.fetch_add(1, std::memory_order_relaxed) + 1;
}

int IUnknown::release()
{
    // acq_rel lets the last owner see the other owners' writes before it destroys the object. The
    // count is returned from a local, as the object may be gone by then.
    const int references = m_references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (references == 0) {
        destroy();
    }
    return references;
}

IFactoryUnknown::IFactoryUnknown() = default;

IFactoryUnknown::~IFactoryUnknown() = default;

bool IFactoryUnknown::registerFactory(const char* name)
{
    try {
        return name && CRegistry::Instance().Add(name, this);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool IFactoryUnknown::unregisterFactory(const char* name)
{
    return name && CRegistry::Instance().Remove(name, this);
}

IFactoryUnknown* findFactory(const char* name)
{
    return name ? CRegistry::Instance().Find(name) : nullptr;
}

}  // namespace Korvane::Component
