#include "base/systemthread.h"

#include <utility>

#if defined(_WIN32)
#include <windows.h>

#include <system_error>
#endif

namespace Korvane::Tessaro {

#if defined(_WIN32)

// A thread needs the loader lock both to begin and to end, and FreeLibrary holds that lock while it waits for
// the workers. So the constructor waits until the thread has begun, and Join waits for a signal that the
// thread gives as it leaves, not for its end.
namespace {

// Runs out only when the creator itself holds the loader lock.
constexpr DWORD kBeginTimeoutMs = 5000;

HANDLE Checked(HANDLE handle)
{
    if (!handle) {
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category());
    }
    return handle;
}

HANDLE NewSignal()
{
    return Checked(CreateEventA(nullptr, TRUE, FALSE, nullptr));
}

}  // namespace

void CSystemThread::HandleCloser::operator()(void* handle) const
{
    CloseHandle(handle);
}

CSystemThread::CSystemThread(std::function<void()> threadProc)
    : m_threadProc(std::move(threadProc)), m_begun(NewSignal()), m_left(NewSignal())
{
    m_thread.reset(Checked(CreateThread(nullptr, 0, ThreadEntry, this, 0, nullptr)));
    WaitForSingleObject(m_begun.get(), kBeginTimeoutMs);
}

// The library may be gone the moment that the signal is given, so the call that gives it must not return.
// It goes on to wait, and the system ends the thread from there.
DWORD WINAPI CSystemThread::ThreadEntry(void* object) noexcept
{
    const CSystemThread& self = *static_cast<CSystemThread*>(object);
    SetEvent(self.m_begun.get());
    self.m_threadProc();
    if (QueueUserAPC(reinterpret_cast<PAPCFUNC>(reinterpret_cast<void*>(ExitThread)), GetCurrentThread(),
                     0)) {
        SignalObjectAndWait(self.m_left.get(), GetCurrentThread(), INFINITE, TRUE);
    }
    return 0;
}

// The thread's end counts too: as the process ends, it is killed without a signal.
void CSystemThread::Join()
{
    const HANDLE either[] = {m_left.get(), m_thread.get()};
    WaitForMultipleObjects(2, either, FALSE, INFINITE);
}

void CSystemThread::Detach() {}

#else

CSystemThread::CSystemThread(std::function<void()> threadProc) : m_thread(std::move(threadProc)) {}

void CSystemThread::Join()
{
    const std::lock_guard lock(m_joinLock);
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void CSystemThread::Detach()
{
    const std::lock_guard lock(m_joinLock);
    if (m_thread.joinable()) {
        m_thread.detach();
    }
}

#endif

}  // namespace Korvane::Tessaro
