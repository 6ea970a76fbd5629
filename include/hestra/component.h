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

    // Ends the object's life, whatever its references.
    virtual void destroy() = 0;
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

    // False when another factory holds the name already, or memory ran out.
    bool registerFactory(const char* name);

    // False when this factory is not registered under the name.
    bool unregisterFactory(const char* name);
};

// The factory registered under `name`, or null. Any thread.
TZ_API IFactoryUnknown* findFactory(const char* name);

// The same, as the factory interface that the caller expects: findFactory<ITessaro::IFactory>("Tessaro").
// Null also when the factory is of another kind.
template <typename Factory>
Factory* findFactory(const char* name)
{
    return dynamic_cast<Factory*>(findFactory(name));
}

}  // namespace Korvane::Component
