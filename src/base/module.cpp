#include "base/module.h"

#include <atomic>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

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

// A module handle is the module's base address; any other address inside it names it as well. The loader
// looks the address up in its own list, and reads nothing there.
bool FindModule(ModuleHandle module, HMODULE& handle)
{
    return GetModuleHandleExA(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        static_cast<LPCSTR>(module), &handle);
}

bool IsModule(ModuleHandle module)
{
    HMODULE handle = nullptr;
    return FindModule(module, handle);
}

std::string GetModulePath(ModuleHandle module)
{
    HMODULE handle = nullptr;
    if (module && !FindModule(module, handle)) {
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

// An address inside each object that the loader has loaded. The loader holds a lock of its own while it
// lists them, under which it must not be asked anything else, and no exception may cross it.
std::vector<uintptr_t> LoadedObjects()
{
    struct Listing {
        std::vector<uintptr_t> objects;
        bool outOfMemory = false;
    } listing;
    dl_iterate_phdr(
        [](dl_phdr_info* object, size_t, void* data) {
            auto& list = *static_cast<Listing*>(data);
            for (ElfW(Half) n = 0; n < object->dlpi_phnum; ++n) {
                const ElfW(Phdr)& segment = object->dlpi_phdr[n];
                if (segment.p_type == PT_LOAD && segment.p_memsz > 0) {
                    try {
                        list.objects.push_back(object->dlpi_addr + segment.p_vaddr);
                    } catch (const std::bad_alloc&) {
                        list.outOfMemory = true;
                        return 1;
                    }
                    break;
                }
            }
            return 0;
        },
        &listing);
    if (listing.outOfMemory) {
        throw std::bad_alloc();
    }
    return std::move(listing.objects);
}

link_map* ObjectAt(const void* address)
{
    Dl_info info;
    link_map* map = nullptr;
    return dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) != 0 ? map : nullptr;
}

// A module is named by what dlopen returned for it, or by any address inside it. The GNU C library's dlopen
// hands out the object's entry in the loader's list, so a handle is told by comparing it with the entries;
// the word itself is never read through, since it may be anything. Handles come first: the program's entry
// lies inside the loader's own data, and names the program, not the loader.
link_map* FindModule(ModuleHandle module)
{
    for (const uintptr_t address : LoadedObjects()) {
        link_map* map = ObjectAt(reinterpret_cast<const void*>(address));
        if (map && map == module) {
            return map;
        }
    }
    return ObjectAt(module);
}

bool IsModule(ModuleHandle module)
{
    return FindModule(module) != nullptr;
}

std::string GetModulePath(ModuleHandle module)
{
    link_map* const map = module ? FindModule(module) : nullptr;
    if (module && !map) {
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

bool NamesModule(ModuleHandle module)
{
    return !module || IsModule(module);
}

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
