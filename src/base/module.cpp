#include "base/module.h"

#include <atomic>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>
#endif

namespace Korvane::Tessaro {
namespace {

constexpr size_t kMaxPath = 4096;

#if defined(_WIN32)

// The entry routine stores the library's own.
std::atomic<ModuleHandle> g_module = nullptr;

constexpr const char* kSeparators = "/\\";

// A module handle is the module's base address; any other address inside it names it as well.
std::string GetModulePath(ModuleHandle module)
{
    HMODULE handle = nullptr;
    if (module && !GetModuleHandleExA(
                      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                      static_cast<LPCSTR>(module), &handle)) {
        return {};
    }
    std::string path(kMaxPath, '\0');
    const DWORD length = GetModuleFileNameA(handle, path.data(), kMaxPath);
    path.resize(length < kMaxPath ? length : 0);
    return path;
}

ModuleHandle Load(const char* path)
{
    return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

void* Lookup(ModuleHandle library, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

#else

// Its address lies inside this library.
char g_thisLibrary;

std::atomic<ModuleHandle> g_module = &g_thisLibrary;

constexpr const char* kSeparators = "/";

// The loader answers for any address, one of no module included, which a handle given to dlinfo could not be.
std::string GetModulePath(ModuleHandle module)
{
    link_map* map = nullptr;
    Dl_info info;
    if (module && dladdr1(module, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0) {
        return {};
    }
    if (map && map->l_name[0] != '\0') {
        return map->l_name;
    }
    // The program itself, which the loader lists without a name.
    std::string path(kMaxPath, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), kMaxPath);
    path.resize(length > 0 && static_cast<size_t>(length) < kMaxPath ? static_cast<size_t>(length) : 0);
    return path;
}

ModuleHandle Load(const char* path)
{
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

void* Lookup(ModuleHandle library, const char* name)
{
    return dlsym(library, name);
}

#endif

}  // namespace

void SetModuleHandle(ModuleHandle module)
{
    g_module = module;
}

std::string GetModuleDirectory(ModuleHandle module)
{
    const std::string path = GetModulePath(module);
    const size_t separator = path.find_last_of(kSeparators);
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

ModuleHandle LoadLibraryFile(const std::string& path)
{
    return path.ends_with(".dll") ? Load(path.c_str()) : nullptr;
}

ModuleHandle LoadLibraryFromModuleDir(const std::string& fileName)
{
    const std::string directory = GetModuleDirectory(g_module);
    return directory.empty() ? nullptr : LoadLibraryFile(directory + fileName);
}

void* GetLibrarySymbol(ModuleHandle library, const char* name)
{
    return library ? Lookup(library, name) : nullptr;
}

}  // namespace Korvane::Tessaro
