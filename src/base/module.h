// Loading libraries at run time. None is ever unloaded.
#pragma once

#include <string>

namespace Korvane::Tessaro {

// What the system's loader handed out for a module (an HMODULE, a result of dlopen) names it, and so does any
// address inside its code or data. Null stands for the host's executable.
using ModuleHandle = void*;

// Whether the word names a module that is loaded, or is null. Any value may be asked about.
bool NamesModule(ModuleHandle module);

// Names the module beside which LoadLibraryFromModuleDir looks; until then it is this library.
void SetModuleHandle(ModuleHandle module);

// The directory of a module's file, with its closing separator; empty when the system does not tell, so that
// nothing is loaded from wherever the process happens to stand.
std::string GetModuleDirectory(ModuleHandle module);

// Null unless the path ends in ".dll" and the library loads.
ModuleHandle LoadLibraryFile(const std::string& path);

ModuleHandle LoadLibraryFromModuleDir(const std::string& fileName);

// Null when the library does not export the name.
void* GetLibrarySymbol(ModuleHandle library, const char* name);

}  // namespace Korvane::Tessaro
