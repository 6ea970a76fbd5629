#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Korvane::Tessaro {

// A thread of the operating system, for CTZThread. It must be joined before the object goes.
class CSystemThread {
public:
    // Throws std::system_error when the system has no thread to give.
    explicit CSystemThread(std::function<void()> threadProc);

    // Waits until the thread has left this library's code for good. Any other thread may call it, any number
    // of times, also while the library is being unloaded.
    void Join();

    // Tells the system that nobody will.
    void Detach();

private:
#if defined(_WIN32)
    struct HandleCloser {
        void operator()(void* handle) const;
    };
    using Handle = std::unique_ptr<void, HandleCloser>;

    static unsigned long __stdcall ThreadEntry(void* object) noexcept;

    std::function<void()> m_threadProc;
    Handle m_begun;
    Handle m_left;
    Handle m_thread;
#else
    std::mutex m_joinLock;
    std::thread m_thread;
#endif
};

}  // namespace Korvane::Tessaro
