// How the library's life ends.
//
// When the host unloads it, every worker is stopped first; then the static objects are destroyed, and with
// them the handles that are left. When the process ends, nothing is waited for and nothing is freed: a worker
// may be inside a callback that will never return, the host's threads may still use their frames, and on
// Windows all of them have been killed wherever they stood.
#pragma once

namespace Korvane::Tessaro {

// To be called before anything is created that a host may leave behind.
void WatchForProcessEnd();

// For the destructors of static objects: false when only the library is being unloaded.
bool IsProcessEnding();

// Holds a static object that threads may still use while the process ends, and so outlives the others then.
template <typename T>
union ProcessWide {
    constexpr ProcessWide() : object() {}
    ~ProcessWide()
    {
        if (!IsProcessEnding()) {
            object.~T();
        }
    }

    T* operator->() { return &object; }

    T object;
};

}  // namespace Korvane::Tessaro
