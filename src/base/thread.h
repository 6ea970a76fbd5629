// Locks and threads.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

namespace Korvane::Tessaro {

#if defined(_WIN32)
// A critical section. Of all locks it alone does not wait for an owner that was killed as the process ends.
class CTZMutex {
public:
    CTZMutex();
    CTZMutex(const CTZMutex&) = delete;
    CTZMutex& operator=(const CTZMutex&) = delete;
    ~CTZMutex();

    void lock();
    bool try_lock();
    void unlock();

private:
    void* m_section[6];  // room for a CRITICAL_SECTION, whose header would bring all its macros along
};
#else
using CTZMutex = std::recursive_mutex;
#endif

using CTZAutoMutexLock = std::lock_guard<CTZMutex>;

// One worker thread. Start and Stop belong to its owner, on one thread at a time.
class CTZThread {
public:
    CTZThread() = default;
    CTZThread(const CTZThread&) = delete;
    CTZThread& operator=(const CTZThread&) = delete;
    ~CTZThread() { Stop(); }

    // Runs `threadProc` on a new thread; false when the system has none to give, std::bad_alloc when memory
    // ran out. A request on `stop` must make it end.
    bool Start(std::function<void()> threadProc, std::stop_source stop);

    // Waits for the thread to end; making it end is the owner's business. Called on the thread itself, it
    // lets the thread go instead.
    void Stop();

    // Whether the caller is the worker. Any thread may ask.
    bool IsCurrent() const;

    // Makes every worker end and waits for it, whoever owns it and also when it was let go.
    static void StopAll();

    // As the process ends: nobody will wait for those that were let go.
    static void DetachLeftovers();

    struct Worker;

private:
    std::shared_ptr<Worker> m_worker;
};

// The system's number for the calling thread.
int CurrentThreadId();

}  // namespace Korvane::Tessaro
