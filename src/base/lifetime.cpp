#include "base/lifetime.h"

#include <atomic>

#include "base/module.h"
#include "base/thread.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace Korvane::Tessaro {
namespace {

enum class Phase { kLoaded, kUnloading, kProcessEnding };

std::atomic<Phase> g_phase = Phase::kLoaded;

// Only the first call counts.
void EndLife(Phase phase)
{
    Phase loaded = Phase::kLoaded;
    if (g_phase.compare_exchange_strong(loaded, phase) && phase == Phase::kUnloading) {
        CTZThread::StopAll();
    }
}

}  // namespace

bool IsProcessEnding()
{
    return g_phase == Phase::kProcessEnding;
}

#if defined(_WIN32)

void WatchForProcessEnd() {}

// The entry routine. It runs after the static objects are built, and before they are destroyed.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID processEnding)
{
    if (reason == DLL_PROCESS_ATTACH) {
        SetModuleHandle(module);
    } else if (reason == DLL_PROCESS_DETACH) {
        EndLife(processEnding ? Phase::kProcessEnding : Phase::kUnloading);
    }
    return TRUE;
}

#else

// The order tells the two ends apart. exit destroys the static objects that were built while the program ran
// before it calls the libraries' destructor functions; dlclose calls those first.
void WatchForProcessEnd()
{
    static const struct Watch {
        ~Watch()
        {
            EndLife(Phase::kProcessEnding);
            CTZThread::DetachLeftovers();
        }
    } watch;
}

[[gnu::destructor]] static void OnUnload()
{
    EndLife(Phase::kUnloading);
}

#endif

}  // namespace Korvane::Tessaro
