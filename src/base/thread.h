// Locks and threads.
#pragma once

#include <functional>
#include <mutex>
#include <thread>

namespace Korvane::Tessaro {

using CTZMutex = std::recursive_mutex;
using CTZAutoMutexLock = std::lock_guard<CTZMutex>;

// One worker thread. Start and Stop belong to its owner, on one thread at a time.
class CTZThread {
public:
    CTZThread() = default;
    CTZThread(const CTZThread&) = delete;
    CTZThread& operator=(const CTZThread&) = delete;
    ~CTZThread() { Stop(); }

    // Runs `threadProc` on a new thread; false when the system has none to give.
    bool Start(std::function<void()> threadProc);

    // Waits for the thread to end; making it end is the owner's business. Called on the thread itself, it
    // lets the thread go instead.
    void Stop();

    // Whether the caller is the worker. Any thread may ask.
    bool IsCurrent() const;

private:
    std::thread m_thread;
};

// The system's number for the calling thread.
int CurrentThreadId();

}  // namespace Korvane::Tessaro
