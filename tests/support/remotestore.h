// The stand-in remote-storage adapter that the tests build, and the test's hold on it. The adapter serves the
// files of one local folder to one user, and answers reads as the test plans them.
#pragma once

#include <cstdint>
#include <string>

namespace Korvane::Tessaro::Test {

// What a read gets once it reaches `limit`.
enum class RemoteAnswer : int32_t {
    kNothing,     // nothing, however often it is asked
    kFailure,     // the failure code, and the file is closed
    kNoMoreData,  // the end code
    kTooMany,     // a count of one byte more than was asked for; the buffer is left alone
};

struct RemoteReadPlan {
    uint32_t chunk = 0;       // the most that one call delivers; 0 for all that is asked
    uint32_t stalls = 0;      // calls that deliver nothing before each call that delivers
    uint32_t intervalMs = 0;  // calls deliver nothing until this long after the file's last delivery
    int64_t limit = INT64_MAX;
    RemoteAnswer atLimit = RemoteAnswer::kNothing;
    int32_t failRead = 0;  // the read, counted from the plan, that gets the answer at the limit; 0 for none
};

// Calls since the store was set up.
struct RemoteCounts {
    int32_t connects = 0;     // create calls, accepted or not
    int32_t connections = 0;  // open now
    int32_t openFiles = 0;    // open now
    int32_t reads = 0;
    int32_t emptyReads = 0;  // that delivered nothing
    int32_t tells = 0;
};

extern "C" {
using RemoteServeFn = void (*)(const char* folder, const char* user, const char* password);
using RemotePlanFn = void (*)(const RemoteReadPlan* plan);
using RemoteCountsFn = void (*)(RemoteCounts* counts);
}

inline constexpr const char* kRemoteServe = "nmbTestServe";
inline constexpr const char* kRemotePlan = "nmbTestPlanReads";
inline constexpr const char* kRemoteCounts = "nmbTestCounts";

// One at a time. Serves the temporary folder, in which TempFile makes its files.
class RemoteStore {
public:
    static constexpr const char* kUser = "viewer";
    static constexpr const char* kPassword = "p:ss@word";

    RemoteStore();
    RemoteStore(const RemoteStore&) = delete;
    RemoteStore& operator=(const RemoteStore&) = delete;
    ~RemoteStore();

    // The remote path of a local file in the served folder.
    static std::string PathOf(const std::string& localPath, const std::string& password = kPassword);

    void PlanReads(const RemoteReadPlan& plan) const { m_plan(&plan); }
    RemoteCounts Counts() const;

    // The adapter's module, as the system's loader handed it to the tests.
    void* Module() const { return m_module; }

private:
    void* m_module;
    RemoteServeFn m_serve;
    RemotePlanFn m_plan;
    RemoteCountsFn m_counts;
};

}  // namespace Korvane::Tessaro::Test
