// Loading a module as a host does, on whichever system the tests run.
#pragma once

#include <string>

namespace Korvane::Tessaro::Test {

// Null when it does not load; LastModuleError then says why.
void* OpenModule(const std::string& path);
void* ModuleSymbol(void* module, const char* name);
// Windows hands out the functions of a module's export table by their numbers too.
void* ModuleOrdinal(void* module, unsigned ordinal);
bool CloseModule(void* module);
std::string LastModuleError();

// Whether the module that OpenModule(path) loaded is still there.
bool ModuleIsLoaded(const std::string& path);

// A module of the system that every test program has loaded, in another folder than the tests'.
void* SystemModule();

// An address inside a module: on Windows the module's handle, elsewhere the address at which it is mapped.
void* AddressInModule(void* module);

// What the system's loader hands out for the program itself.
void* ProgramModule();

}  // namespace Korvane::Tessaro::Test
