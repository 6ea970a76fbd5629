// The components as a host obtains them: through the registry, by name.
#pragma once

#include <memory>

#include "support/bytewriter.h"
#include "tessaro/ifileparser.h"
#include "tessaro/itessaro.h"

namespace Korvane::Tessaro::Test {

struct Release {
    void operator()(Component::IUnknown* object) const { object->release(); }
};

// A component object that gives up its reference with the pointer.
template <typename Interface>
using Owned = std::unique_ptr<Interface, Release>;

// Null when the factory is missing or does not create one.
template <typename Interface>
Owned<Interface> CreateComponent(const char* factoryName, const char* streamTypeName)
{
    initTessaroComponentLibrary();
    auto* factory = Component::findFactory<typename Interface::IFactory>(factoryName);
    return Owned<Interface>(factory ? factory->create(streamTypeName) : nullptr);
}

inline Owned<ITessaro> CreateTessaro(const char* streamTypeName = "UNKNOWN")
{
    return CreateComponent<ITessaro>("Tessaro", streamTypeName);
}

inline Owned<IFileParser> CreateFileParser(const char* streamTypeName = "UNKNOWN")
{
    return CreateComponent<IFileParser>("FileParser", streamTypeName);
}

inline Bytes BytesOf(const ITessaroData& data)
{
    const auto* buffer = reinterpret_cast<const uint8_t*>(data.getBuffer());
    return buffer ? Bytes(buffer, buffer + data.getLen()) : Bytes();
}

inline Bytes BytesOf(const Memory::TSharedPtr<ITessaroData>& data)
{
    return data ? BytesOf(*data) : Bytes();
}

}  // namespace Korvane::Tessaro::Test
