// The factory of a component that this library implements, in the registry for as long as it lives.
#pragma once

#include <new>

#include "hestra/flexstring.h"

namespace Korvane::Tessaro {

// Creates `Impl` objects, built from a stream type's name, behind `Interface`.
template <typename Interface, typename Impl>
class CLocalFactory final : public Interface::IFactory {
public:
    // `name` must outlive the factory.
    explicit CLocalFactory(const char* name) : m_name(name) { this->registerFactory(name); }
    ~CLocalFactory() override { this->unregisterFactory(m_name); }

    const char* getFactoryType() const override { return "Local"; }

    Interface* create(const flex_string& streamTypeName) override
    {
        try {
            return new Impl(streamTypeName);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }

private:
    const char* m_name;
};

}  // namespace Korvane::Tessaro
