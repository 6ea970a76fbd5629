// A remote-storage adapter for the tests: serves the files of one local folder to one user, and answers reads
// as the test has planned them. Loaded by the library under the adapter's own name.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "fileanalzyer/io/nmbadapter.h"
#include "support/remotestore.h"

using namespace Korvane::Tessaro;
using namespace Korvane::Tessaro::Test;

#if defined(_WIN32)
// C linkage keeps each exported name unmangled, so that it can be looked up by its plain name once
// the module is loaded.
#define STANDIN_EXPORT extern "C" __declspec(dllexport)
#else
#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

constexpr int32_t kEndOfData = -2;

using Clock = std::chrono::steady_clock;

// One open file and the pacing of its reads. lastDelivery starts at the opening, so with an
// interval in the plan the first read has to wait as well.
struct OpenFile {
    std::FILE* stream = nullptr;
    uint32_t stalled = 0;  // since the last delivery
    Clock::time_point lastDelivery = Clock::now();
};

// The state behind all exported calls. Files are not tied to the connection that opened them, so
// closing a connection leaves them open.
struct Store {
    std::mutex mutex;
    std::string folder;
    std::string user;
    std::string password;
    RemoteReadPlan plan;
    int32_t readsPlanned = 0;  // since the plan
    RemoteCounts counts;
    std::set<NMBHandle> connections;
    std::map<NMBHandle, OpenFile> files;
    // Goes up with each connection and is not reset by nmbTestServe, so a handle from before does
    // not become valid again. 0 is left for a refusal.
    NMBHandle nextHandle = 1;
};

Store& TheStore()
{
    static Store store;
    return store;
}

// Locked for every call.
struct Call {
    // The store has to stand before the lock: members are initialized in this order, and the lock
    // takes the store's mutex. That mutex is not recursive, so the helpers below take a Store&
    // instead of making a second Call.
    Store& store = TheStore();
    std::lock_guard<std::mutex> lock{store.mutex};
};

OpenFile* FindFile(Store& store, NMBHandle file)
{
    const auto found = store.files.find(file);
    return found == store.files.end() ? nullptr : &found->second;
}

void CloseFile(Store& store, NMBHandle file)
{
    if (OpenFile* open = FindFile(store, file)) {
        std::fclose(open->stream);
        store.files.erase(file);
        store.counts.openFiles = static_cast<int32_t>(store.files.size());
    }
}

int32_t Deliver(Store& store, OpenFile& file, void* buffer, uint32_t count)
{
    const RemoteReadPlan& plan = store.plan;
    const int64_t position = ftello(file.stream);
    // A read at the limit is not counted, since || stops early. With failRead 3, two counted reads
    // go on, the third gets the planned answer and the fourth goes on again. Reads that end in a
    // stall count too.
    if (position >= plan.limit || ++store.readsPlanned == plan.failRead) {
        switch (plan.atLimit) {
            case RemoteAnswer::kNothing: return kNMBReadNothingYet;
            case RemoteAnswer::kFailure: return kNMBReadFailed;
            case RemoteAnswer::kNoMoreData: return kEndOfData;
            // Claims one byte more than was asked for, with nothing written to the buffer.
            case RemoteAnswer::kTooMany: return static_cast<int32_t>(count + 1);
        }
    }
    // Both the stalls and the interval must be over: with stalls 2 and no interval, two reads come
    // back empty and the third delivers. An empty read moves neither the file position nor
    // lastDelivery.
    if (file.stalled < plan.stalls ||
        Clock::now() - file.lastDelivery < std::chrono::milliseconds(plan.intervalMs)) {
        ++file.stalled;
        return kNMBReadNothingYet;
    }
    file.stalled = 0;
    file.lastDelivery = Clock::now();
    // A chunk of 0 sets no cap. With count 4096, chunk 1000 and 300 bytes left before the limit,
    // 300 are read, and the next read starts at the limit.
    uint64_t wanted = plan.chunk == 0 ? count : std::min(count, plan.chunk);
    wanted = std::min<uint64_t>(wanted, static_cast<uint64_t>(plan.limit - position));
    // No more than count, so it fits a size of any width.
    const size_t delivered = std::fread(buffer, 1, static_cast<size_t>(wanted), file.stream);
    return delivered > 0 ? static_cast<int32_t>(delivered) : kEndOfData;
}

}  // namespace

STANDIN_EXPORT void nmbTestServe(const char* folder, const char* user, const char* password)
{
    Call call;
    // The streams are closed before the map is emptied, as erasing an entry does not close its
    // stream.
    for (auto& [handle, file] : call.store.files) {
        std::fclose(file.stream);
    }
    call.store.files.clear();
    call.store.connections.clear();
    // A null or empty folder makes nmbCreate refuse every connection.
    call.store.folder = folder ? folder : "";
    call.store.user = user ? user : "";
    call.store.password = password ? password : "";
    call.store.plan = {};
    call.store.counts = {};
}

STANDIN_EXPORT void nmbTestPlanReads(const RemoteReadPlan* plan)
{
    Call call;
    call.store.plan = *plan;
    call.store.readsPlanned = 0;
}

STANDIN_EXPORT void nmbTestCounts(RemoteCounts* counts)
{
    Call call;
    *counts = call.store.counts;
}

STANDIN_EXPORT NMBHandle nmbCreate(const NMB_CONNECT_INFO* info)
{
    Call call;
    // Counted before the check, so refused attempts show in connects as well.
    ++call.store.counts.connects;
    if (call.store.folder.empty() || info->user != call.store.user || info->password != call.store.password) {
        return 0;
    }
    const NMBHandle handle = call.store.nextHandle++;
    call.store.connections.insert(handle);
    call.store.counts.connections = static_cast<int32_t>(call.store.connections.size());
    return handle;
}

STANDIN_EXPORT int32_t nmbClose(NMBHandle system)
{
    Call call;
    call.store.connections.erase(system);
    call.store.counts.connections = static_cast<int32_t>(call.store.connections.size());
    return 0;
}

STANDIN_EXPORT NMBHandle nmbOpenFile(NMBHandle system, const char* fileName, int32_t mode)
{
    Call call;
    const std::filesystem::path name(fileName);
    // The dots are resolved in the text alone: a/../../b becomes ../b and is refused, while a/../b
    // becomes b and passes.
    if (!call.store.connections.contains(system) || mode != kNMBOpenRead || name.empty() ||
        name.has_root_path() || name.lexically_normal().string().starts_with("..")) {
        return 0;
    }
    std::FILE* stream = std::fopen((std::filesystem::path(call.store.folder) / name).string().c_str(), "rb");
    if (!stream) {
        return 0;
    }
    // The lowest number free, as a system hands out its descriptors: a closed file's number comes again.
    NMBHandle handle = 1;
    while (call.store.files.contains(handle)) {
        ++handle;
    }
    call.store.files[handle] = {.stream = stream};
    call.store.counts.openFiles = static_cast<int32_t>(call.store.files.size());
    return handle;
}

STANDIN_EXPORT int32_t nmbRead(NMBHandle file, void* buffer, uint32_t count)
{
    Call call;
    ++call.store.counts.reads;
    OpenFile* open = FindFile(call.store, file);
    if (!open) {
        return kNMBReadFailed;
    }
    const int32_t result = Deliver(call.store, *open, buffer, count);
    if (result == kNMBReadNothingYet) {
        ++call.store.counts.emptyReads;
    } else if (result == kNMBReadFailed) {
        // A failed read closes the file: open dangles from here on, and the handle's number is
        // free for the next opening.
        CloseFile(call.store, file);
    }
    return result;
}

STANDIN_EXPORT int32_t nmbSeek(NMBHandle file, int64_t offset, int32_t origin)
{
    Call call;
    constexpr int kOrigins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    OpenFile* open = FindFile(call.store, file);
    return open && origin >= 0 && origin <= 2 && fseeko(open->stream, offset, kOrigins[origin]) == 0
               ? kNMBSeekDone
               : 0;
}

STANDIN_EXPORT int64_t nmbTell(NMBHandle file)
{
    Call call;
    ++call.store.counts.tells;
    OpenFile* open = FindFile(call.store, file);
    return open ? ftello(open->stream) : -1;
}

STANDIN_EXPORT int32_t nmbCloseFile(NMBHandle file)
{
    Call call;
    // An unknown handle is ignored and still answered with 0, as after a failed read that has
    // closed the file already.
    CloseFile(call.store, file);
    return 0;
}

STANDIN_EXPORT int32_t isNMBHandleValid(NMBHandle system)
{
    Call call;
    return call.store.connections.contains(system) ? 1 : 0;
}

STANDIN_EXPORT int32_t isNMBFileHandleValid(NMBHandle file)
{
    Call call;
    return call.store.files.contains(file) ? 1 : 0;
}
