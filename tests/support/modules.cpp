/*
 * Puts one set of functions over the Windows loader and the ELF one, with the implementation
 * chosen at compile time and modules passed as plain pointers. A module from OpenModule or
 * SystemModule holds a reference that CloseModule gives back. LastModuleError reads the system's
 * latest error, so it must be asked right after the call that failed.
 */
#include "support/modules.h"

#if defined(_WIN32)
#include <windows.h>

#include <filesystem>
#else
#include <dlfcn.h>
#include <link.h>
#endif

namespace Korvane::Tessaro::Test {

#if defined(_WIN32)

void* OpenModule(const std::string& path)
{
    return LoadLibraryA(path.c_str());
}

void* ModuleSymbol(void* module, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void* ModuleOrdinal(void* module, unsigned ordinal)
{
    // The number travels in the low 16 bits of the name pointer, so the cast turns 65537 into 1.
    return reinterpret_cast<void*>(
        GetProcAddress(static_cast<HMODULE>(module), MAKEINTRESOURCEA(static_cast<WORD>(ordinal))));
}

bool CloseModule(void* module)
{
    return FreeLibrary(static_cast<HMODULE>(module));
}

std::string LastModuleError()
{
    return "system error " + std::to_string(GetLastError());
}

// Loaded already; this adds the reference that CloseModule gives back.
void* SystemModule()
{
    return LoadLibraryA("kernel32.dll");
}

void* AddressInModule(void* module)
{
    return module;
}

void* ProgramModule()
{
    return GetModuleHandleA(nullptr);
}

// Windows knows a module by its file name.
bool ModuleIsLoaded(const std::string& path)
{
    return GetModuleHandleA(std::filesystem::path(path).filename().string().c_str()) != nullptr;
}

#else

void* OpenModule(const std::string& path)
{
    // RTLD_NOW makes an unresolved symbol fail here rather than at its first use; RTLD_LOCAL keeps
    // the module's symbols from serving modules loaded later.
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* ModuleSymbol(void* module, const char* name)
{
    return dlsym(module, name);
}

void* ModuleOrdinal(void*, unsigned)
{
    return nullptr;
}

bool CloseModule(void* module)
{
    return dlclose(module) == 0;
}

std::string LastModuleError()
{
    // dlerror clears the error as it returns it, so a second call in a row gives "no error".
    const char* error = dlerror();
    return error ? error : "no error";
}

// Loaded already, so closing it later unloads nothing.
void* SystemModule()
{
    return dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
}

// Where the module is mapped, its first bytes being its ELF header.
void* AddressInModule(void* module)
{
    link_map* map = nullptr;
    return module && dlinfo(module, RTLD_DI_LINKMAP, &map) == 0 ? reinterpret_cast<void*>(map->l_addr)
                                                                : nullptr;
}

void* ProgramModule()
{
    return dlopen(nullptr, RTLD_NOW);
}

bool ModuleIsLoaded(const std::string& path)
{
    // RTLD_NOLOAD loads nothing, but success adds a reference. Without the dlclose, asking would
    // itself keep the module loaded.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (module) {
        dlclose(module);
    }
    return module != nullptr;
}

#endif

}  // namespace Korvane::Tessaro::Test
