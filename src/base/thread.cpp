#include "base/thread.h"

#include <atomic>
#include <list>
#include <optional>
#include <system_error>

#include "base/lifetime.h"
#include "base/systemthread.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace Korvane::Tessaro {

struct CTZThread::Worker {
    std::stop_source stop{std::nostopstate};
    std::optional<CSystemThread> thread;
    std::atomic<bool> letGo = false;
    std::atomic<bool> done = false;
};

namespace {

using WorkerList = std::list<std::shared_ptr<CTZThread::Worker>>;

// Every worker that has not been joined.
struct Workers {
    CTZMutex lock;
    WorkerList list;
};

// Built before the objects that own workers, and so destroyed after them.
[[gnu::init_priority(101)]] ProcessWide<Workers> g_workers;

thread_local const CTZThread* t_current = nullptr;

// Nobody else waits for those that were let go. The caller holds the lock.
void JoinLeftovers()
{
    g_workers->list.remove_if([](const auto& worker) {
        const bool over = worker->letGo && worker->done;
        if (over) {
            worker->thread->Join();
        }
        return over;
    });
}

}  // namespace

bool CTZThread::Start(std::function<void()> threadProc, std::stop_source stop)
{
    WatchForProcessEnd();
    try {
        WorkerList entry = {std::make_shared<Worker>()};
        Worker& worker = *entry.front();
        worker.stop = std::move(stop);
        worker.thread.emplace([this, &worker, threadProc = std::move(threadProc)] {
            t_current = this;
            threadProc();
            worker.done = true;
        });
        m_worker = entry.front();
        const CTZAutoMutexLock lock(g_workers->lock);
        JoinLeftovers();
        g_workers->list.splice(g_workers->list.end(), entry);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void CTZThread::Stop()
{
    const std::shared_ptr<Worker> worker = std::move(m_worker);
    if (!worker) {
        return;
    }
    if (IsCurrent()) {
        worker->letGo = true;
        return;
    }
    worker->thread->Join();
    const CTZAutoMutexLock lock(g_workers->lock);
    g_workers->list.remove(worker);
}

bool CTZThread::IsCurrent() const
{
    return t_current == this;
}

// All are asked before any is waited for, since one's callback may wait for another.
void CTZThread::StopAll()
{
    WorkerList workers;
    {
        const CTZAutoMutexLock lock(g_workers->lock);
        workers.swap(g_workers->list);
    }
    for (const auto& worker : workers) {
        worker->stop.request_stop();
    }
    for (const auto& worker : workers) {
        worker->thread->Join();
    }
}

void CTZThread::DetachLeftovers()
{
    const CTZAutoMutexLock lock(g_workers->lock);
    for (const auto& worker : g_workers->list) {
        if (worker->letGo) {
            worker->thread->Detach();
        }
    }
}

#if defined(_WIN32)

static_assert(sizeof(CTZMutex) >= sizeof(CRITICAL_SECTION));

CTZMutex::CTZMutex()
{
    InitializeCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(m_section));
}

CTZMutex::~CTZMutex()
{
    DeleteCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(m_section));
}

void CTZMutex::lock()
{
    EnterCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(m_section));
}

bool CTZMutex::try_lock()
{
    return TryEnterCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(m_section));
}

void CTZMutex::unlock()
{
    LeaveCriticalSection(reinterpret_cast<CRITICAL_SECTION*>(m_section));
}

int CurrentThreadId()
{
    return static_cast<int>(GetCurrentThreadId());
}

#else

int CurrentThreadId()
{
    return gettid();
}

#endif

}  // namespace Korvane::Tessaro
