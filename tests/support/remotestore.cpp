#include "support/remotestore.h"

#include <filesystem>
#include <stdexcept>

#include "support/modules.h"

namespace Korvane::Tessaro::Test {
namespace {

template <typename Function>
Function Lookup(void* module, const char* name)
{
    auto* function = reinterpret_cast<Function>(ModuleSymbol(module, name));
    if (!function) {
        throw std::runtime_error(std::string("the stand-in adapter lacks ") + name);
    }
    return function;
}

}  // namespace

// The library finds the same file beside itself, and the system hands both the one loaded copy.
RemoteStore::RemoteStore() : m_module(OpenModule(TESSARO_REMOTE_ADAPTER))
{
    if (!m_module) {
        throw std::runtime_error(std::string("cannot load the stand-in adapter: ") + LastModuleError());
    }
    m_serve = Lookup<RemoteServeFn>(m_module, kRemoteServe);
    m_plan = Lookup<RemotePlanFn>(m_module, kRemotePlan);
    m_counts = Lookup<RemoteCountsFn>(m_module, kRemoteCounts);
    m_serve(std::filesystem::temp_directory_path().string().c_str(), kUser, kPassword);
}

RemoteStore::~RemoteStore()
{
    // Must come before CloseModule, as m_serve points into the module. The null arguments undo the
    // constructor's call.
    m_serve(nullptr, nullptr, nullptr);
    CloseModule(m_module);
}

std::string RemoteStore::PathOf(const std::string& localPath, const std::string& password)
{
    const std::string name = std::filesystem::path(localPath).filename().string();
    // The password goes in unescaped, and the default one contains both separators, ':' and '@'.
    // The local folder is dropped.
    return std::string("nmb://") + kUser + ":" + password + "@storage.example:7100/" + name;
}

RemoteCounts RemoteStore::Counts() const
{
    RemoteCounts counts;
    m_counts(&counts);
    return counts;
}

}  // namespace Korvane::Tessaro::Test
