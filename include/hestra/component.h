// The component framework: reference-counted component objects, and factories that a registry finds by name.
//
// A library registers its factories under their names; a host finds a factory with findFactory, creates its
// objects with the factory's own create, and ends their life with release.
#pragma once

#include <atomic>

#include "hestra/flexstring.h"
#include "tessaro/export.h"

namespace Korvane::Component {

// What getVersion returns: {name, major, minor, revision, revision text, build date}.
struct CVersion {
    flex_string name;
    int majorVersion = 0;
    int minorVersion = 0;
    int revision = 0;
    flex_string revisionText;
    flex_string buildDate;
};

// The base of every component interface. An object starts with one reference, its creator's; the release
// that gives up the last one calls destroy. A copy starts with a reference of its own.
class TZ_API IUnknown {
protected:
    virtual ~IUnknown();

public:
    IUnknown();
    IUnknown(const IUnknown& other);
    IUnknown& operator=(const IUnknown& other);

    // Ends the object's life, whatever its references; no pointer to it may be used after.
    virtual void destroy() = 0;

    // The name and version of the component that implements the object. Any thread.
    virtual CVersion getVersion() const = 0;

    // Both give the number of references after the change; any thread.
    virtual int addRef();
    virtual int release();

private:
    std::atomic<int> m_references;
};

// The base of every factory. A factory is in the registry from registerFactory until unregisterFactory, and
// a library unregisters its factories before it is unloaded.
class TZ_API IFactoryUnknown {
public:
    IFactoryUnknown();
    IFactoryUnknown(const IFactoryUnknown&) = delete;
    IFactoryUnknown& operator=(const IFactoryUnknown&) = delete;
    virtual ~IFactoryUnknown();

    // Registers this factory under a copy of `name`. False when the name is null, another factory holds it
    // already, or memory ran out. Any thread.
    bool registerFactory(const char* name);

    // False when the name is null or this factory is not registered under it. Any thread.
    bool unregisterFactory(const char* name);
};

// The factory registered under `name`; null for a null name or one that nobody holds. The factory stays valid
// until its library unregisters it. Any thread.
TZ_API IFactoryUnknown* findFactory(const char* name);

// The same, as the factory interface that the caller expects: findFactory<ITessaro::IFactory>("Tessaro").
// Null also when the factory is of another kind.
template <typename Factory>
Factory* findFactory(const char* name)
{
    return dynamic_cast<Factory*>(findFactory(name));
}

}  // namespace Korvane::Component
