#include "base/thread.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace Korvane::Tessaro {
namespace {

thread_local const CTZThread* t_current = nullptr;

}  // namespace

bool CTZThread::Start(std::function<void()> threadProc)
{
    try {
        m_thread = std::thread([this, threadProc = std::move(threadProc)] {
            t_current = this;
            threadProc();
        });
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void CTZThread::Stop()
{
    if (!m_thread.joinable()) {
        return;
    }
    if (IsCurrent()) {
        m_thread.detach();
    } else {
        m_thread.join();
    }
}

bool CTZThread::IsCurrent() const
{
    return t_current == this;
}

int CurrentThreadId()
{
#if defined(_WIN32)
    return static_cast<int>(GetCurrentThreadId());
#else
    return gettid();
#endif
}

}  // namespace Korvane::Tessaro
