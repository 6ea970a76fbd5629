// A failed allocation anywhere on the file road costs the pass its start, a frame or a re-read, each with
// the code for memory, and nothing else: no exception, no leak, and no lost frame reported as success.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "allocation/allocation.h"
#include "support/files.h"
#include "support/formats.h"
#include "support/writers/mkv.h"

namespace Korvane::Tessaro::Test {
namespace {

// Positions[n] belongs to frames[n], since the callback pushes both together; the re-read test
// relies on that pairing. Index leaves counts empty, and only the run that measures the whole pass
// fills it.
struct FileRun {
    int32_t handle = 0;  // 0 when the start failed
    int32_t result = TZ_SUCCESS;
    Frames frames;
    std::vector<FRAME_POS_INFO> positions;
    AllocationCounts counts;
};

// Takes the callbacks of one pass as host code.
class IndexHost {
public:
    // A call without a frame marks the end of the pass; every other call adds one entry to each
    // vector. HostSide is declared first and so destroyed last, which puts the lock and both
    // insertions inside its scope.
    static int32_t TZ_CALL OnIndex(void*, TZ_FRAME_INFO* frame, FRAME_POS_INFO* position, int32_t, void* user)
    {
        const HostSide host;
        auto& self = *static_cast<IndexHost*>(user);
        const std::lock_guard lock(self.m_mutex);
        if (!frame) {
            // The flag is set under the mutex, so a Wait that begins after the end still sees it.
            // Notifying before the lock is released also keeps the waiter from returning, and the
            // host on its stack from being destroyed, while the condition variable is in use.
            self.m_done = true;
            self.m_ended.notify_one();
        } else {
            self.frames.emplace_back(*frame);
            self.positions.push_back(*position);
        }
        return 0;
    }

    // Blocks until the end call arrives, with no timeout, so a pass that never reports its end,
    // even after a failure, hangs the test here.
    void Wait()
    {
        std::unique_lock lock(m_mutex);
        m_ended.wait(lock, [this] { return m_done; });
    }

    Frames frames;
    std::vector<FRAME_POS_INFO> positions;

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
};

// Starts a pass and waits for its end; the handle is the caller's to destroy.
FileRun Index(const std::string& path, int32_t streamType)
{
    // The library gets a pointer to this local, so a started pass must have made its last call
    // before the function returns; Wait ensures that.
    IndexHost host;
    FileRun run;
    run.handle = TZ_CreateFileParserEx1(streamType, path.c_str(), IndexHost::OnIndex, nullptr, &host);
    // A failed start leaves result at TZ_SUCCESS and both vectors empty, so callers look at handle
    // before they judge the result.
    if (run.handle != 0) {
        host.Wait();
        run.result = TZ_GetLastError(run.handle);
    }
    const HostSide side;
    run.frames = std::move(host.frames);
    run.positions = std::move(host.positions);
    return run;
}

// Takes the position by value, so whatever the library does through the pointer leaves the
// caller's entry unchanged for the next read. The code goes out through result, and a frame comes
// back only on success.
std::optional<Frame> Reread(int32_t handle, FRAME_POS_INFO position, int32_t& result)
{
    TZ_FRAME_INFO record;
    result = TZ_GetFrameByIndex(handle, &position, &record);
    // Declared after the library call, so that the call's own allocations are still under the
    // caller's watch while the copy into a Frame counts as the host's.
    const HostSide host;
    return result == TZ_SUCCESS ? std::optional(Frame(record)) : std::nullopt;
}

struct FileCase {
    std::string name;
    int32_t streamType;
    Bytes bytes;
};

// PrintToStringParamName builds the test name from this output, so a case name must be unique and
// hold only letters, digits and underscores.
std::ostream& operator<<(std::ostream& stream, const FileCase& file)
{
    return stream << file.name;
}

std::vector<FileCase> FileCases()
{
    std::vector<FileCase> cases;
    for (const Format& format : FormatsOn(TZ_PARSE_FILE)) {
        cases.push_back({format.name, format.streamType, format.make().bytes});
    }
    // Recordings of real encoders, whose analyzers take other ways through their structures.
    for (const auto& [name, streamType] :
         std::initializer_list<std::pair<const char*, int32_t>>{{"mp4/h264.mp4", TZ_STREAM_MP4},
                                                                {"mp4/h265.mov", TZ_STREAM_MP4},
                                                                {"mkv/h264.mkv", TZ_STREAM_MKV},
                                                                {"asf/two-audio.asf", TZ_STREAM_ASF},
                                                                {"muxed/h264.avi", TZ_STREAM_AVI},
                                                                {"muxed/h264.flv", TZ_STREAM_FLV}}) {
        std::string caseName = name;
        // For example, "mp4/h264.mp4" becomes "mp4_h264_mp4". The file itself is still read by its
        // unchanged name.
        std::replace_if(
            caseName.begin(), caseName.end(), [](char c) { return !std::isalnum(c); }, '_');
        cases.push_back({caseName, streamType, ReadData(name)});
    }
    return cases;
}

class FileAllocation : public testing::TestWithParam<FileCase> {
protected:
    // Written when the fixture is constructed, before the test body sets up a watch, so making the
    // file is outside every count.
    const TempFile m_file{GetParam().bytes};
    const int32_t m_type = GetParam().streamType;
};

TEST_P(FileAllocation, APassFailsWithTheCodeForMemoryOrLosesNothing)
{
    TZ_Destroy(Index(m_file.Path(), m_type).handle);  // what is made once for the whole program
    FileRun whole;
    {
        // The block ends this watch before the loop makes its own. The count of live bytes must be
        // 0 even though whole still holds its frames, because those were allocated on the host
        // side.
        const AllocationWatch watch;
        whole = Index(m_file.Path(), m_type);
        TZ_Destroy(whole.handle);
        whole.counts = watch.Counts();
        ASSERT_EQ(whole.counts.live, 0);
    }
    ASSERT_EQ(whole.result, TZ_SUCCESS);
    ASSERT_FALSE(whole.frames.empty());

    for (const uint64_t failAt : AllocationsToFail(whole.counts.calls)) {
        SCOPED_TRACE(testing::Message() << "allocation " << failAt << " of " << whole.counts.calls);
        const AllocationWatch watch(failAt);
        const FileRun run = Index(m_file.Path(), m_type);
        TZ_Destroy(run.handle);
        const HostSide host;
        // Without this, a pass that never reached allocation failAt would look like one that
        // survived the failure.
        ASSERT_TRUE(watch.Counts().failed);
        EXPECT_EQ(watch.Counts().live, 0) << "bytes leaked";
        // No pass ran, so there is nothing to compare; the default TZ_SUCCESS would otherwise
        // demand the full number of frames.
        if (run.handle == 0) {
            continue;
        }
        // Frames may be missing but not altered or reordered. Together with the equal count below,
        // a successful pass must therefore give exactly the frames of the whole one.
        EXPECT_TRUE(IsSubsequence(run.frames, whole.frames));
        if (run.result == TZ_SUCCESS) {
            EXPECT_EQ(run.frames.size(), whole.frames.size()) << "frames lost, and the pass succeeded";
        } else {
            EXPECT_EQ(run.result, TZ_ERR_OUT_OF_MEMORY);
        }
        if (HasFailure()) {
            break;
        }
    }
}

TEST_P(FileAllocation, AReReadFailsWithTheCodeForMemoryAndTheNextOneSucceeds)
{
    const FileRun pass = Index(m_file.Path(), m_type);
    ASSERT_EQ(pass.result, TZ_SUCCESS);
    ASSERT_FALSE(pass.frames.empty());
    // First, middle and last: 0, 2 and 4 of five frames. The last index would wrap around for an
    // empty pass, which the assertion above rules out.
    for (const size_t n : {size_t{0}, pass.frames.size() / 2, pass.frames.size() - 1}) {
        SCOPED_TRACE(testing::Message() << "frame " << n);
        int32_t result = TZ_SUCCESS;
        // Read outside any watch, this is the reference for the later reads, and it comes before
        // the counted read so that one-time work of a first read is not counted.
        const std::optional<Frame> clean = Reread(pass.handle, pass.positions[n], result);
        uint64_t calls = 0;
        {
            const AllocationWatch watch;
            Reread(pass.handle, pass.positions[n], result);
            calls = watch.Counts().calls;
        }
        for (const uint64_t failAt : AllocationsToFail(calls)) {
            SCOPED_TRACE(testing::Message() << "allocation " << failAt << " of " << calls);
            AllocationWatch watch(failAt);
            const std::optional<Frame> again = Reread(pass.handle, pass.positions[n], result);
            // Ends the injected failure but not the counting, so the last re-read below runs on
            // the same handle with memory available and must give the clean frame.
            watch.StopFailing();
            const HostSide host;
            ASSERT_TRUE(watch.Counts().failed);
            EXPECT_TRUE(result == TZ_SUCCESS || result == TZ_ERR_OUT_OF_MEMORY) << result;
            EXPECT_TRUE(!again || again == clean);
            EXPECT_EQ(Reread(pass.handle, pass.positions[n], result), clean);  // counted, not failed
        }
    }
    const AllocationWatch watch;
    TZ_Destroy(pass.handle);
}

// A Matroska block of seven bytes may claim 256 frames. A file of them costs memory in proportion to its
// size, not to the frames it claims.
TEST(FileMemory, AFileOfDamagedLacesStaysWithinItsSize)
{
    constexpr size_t kSize = 1024 * 1024;
    const Bytes block = FromHex("A3 85 81 0000 84 FE");  // 255 frames of fixed lacing in no bytes
    Bytes blocks;
    // Stops at 149,797 blocks, or 1,048,579 bytes, which together claim about 38 million frames.
    // One small record kept for each claimed frame would go far past the limit.
    while (blocks.size() < kSize) {
        blocks.insert(blocks.end(), block.begin(), block.end());
    }
    const Bytes tracks = MkvTracks({{1, "A_AAC", FromHex("1210"), MkvElement(kMkvAudio, {})}});
    const TempFile file(MkvFile({tracks, MkvElement(kMkvCluster, blocks)}));
    // Begins after the file is written, so the test's own buffers are not part of the peak.
    const AllocationWatch watch;
    const FileRun run = Index(file.Path(), TZ_STREAM_MKV);
    TZ_Destroy(run.handle);
    EXPECT_EQ(run.result, TZ_SUCCESS);
    EXPECT_TRUE(run.frames.empty());
    EXPECT_LE(watch.Counts().peakLive, static_cast<int64_t>(kSize));
}

INSTANTIATE_TEST_SUITE_P(, FileAllocation, testing::ValuesIn(FileCases()), testing::PrintToStringParamName());

}  // namespace
}  // namespace Korvane::Tessaro::Test
