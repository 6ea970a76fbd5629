#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "support/files.h"
#include "support/host.h"
#include "support/modules.h"
#include "support/remotestore.h"
#include "support/writers/kvav.h"

namespace Korvane::Tessaro::Test {
namespace {

constexpr int64_t kReadBlock = 1 << 20;

// Video and audio over several read blocks.
Bytes Recording()
{
    ByteWriter recording;
    for (uint32_t sequence = 1; recording.Size() < 5 * kReadBlock / 2; ++sequence) {
        const uint8_t kind = sequence % 10 == 1 ? KvavFrame::kI : KvavFrame::kP;
        recording.Add(KvavFrame{.kind = kind, .sequence = sequence, .body = Filler(30000, sequence)}.Write());
        recording.Add(
            KvavFrame{.kind = KvavFrame::kAudio, .sequence = sequence, .body = Filler(320)}.Write());
    }
    return recording.Take();
}

std::vector<std::pair<int64_t, int64_t>> Offsets(const std::vector<FRAME_POS_INFO>& positions)
{
    std::vector<std::pair<int64_t, int64_t>> offsets;
    for (const FRAME_POS_INFO& position : positions) {
        offsets.emplace_back(position.frameOffset, position.bodyOffset);
    }
    return offsets;
}

// What a host can ask of an indexed file, reread frames included.
struct Answers {
    Frames frames;
    std::vector<std::pair<int64_t, int64_t>> offsets;
    std::vector<int32_t> progress;
    int32_t result;
    std::vector<int32_t> counts;
    std::vector<int64_t> selected;
    Frames rereads;

    bool operator==(const Answers&) const = default;
};

Answers Ask(const FileHost& host)
{
    Answers answers{host.frames, Offsets(host.positions), host.progress, host.result};
    for (const int32_t filter : {TZ_FILTER_ALL, TZ_FILTER_VIDEO_I, TZ_FILTER_AUDIO}) {
        int32_t count = -1;
        EXPECT_EQ(TZ_GetIndexCount(host.Handle(), filter, &count), TZ_SUCCESS);
        answers.counts.push_back(count);
    }
    FRAME_POS_INFO positions[5];
    TZ_FRAME_INFO frames[5];
    int32_t count = 0;
    EXPECT_EQ(TZ_GetAllIndex(host.Handle(), TZ_FILTER_VIDEO_P, positions, frames, 5, &count), TZ_SUCCESS);
    for (int32_t n = 0; n < count; ++n) {
        answers.selected.push_back(positions[n].frameOffset);
    }
    for (size_t n = 0; n < host.frames.size(); n += 17) {
        answers.rereads.push_back(host.Reread(n).value_or(Frame()));
    }
    return answers;
}

class RemoteFileHandle : public testing::Test {
protected:
    RemoteStore store;
    const Bytes bytes = Recording();
    const TempFile local{bytes};
    const std::string remote = RemoteStore::PathOf(local.Path());
};

TEST_F(RemoteFileHandle, IndexesAndRereadsExactlyAsTheLocalFile)
{
    const RemoteReadPlan plans[] = {{}, {.chunk = 65521}, {.chunk = 300000, .stalls = 2}};
    const FileOptions slice = {.slice = {{kReadBlock - 5000, kReadBlock}}};
    const Answers whole = Ask(FileHost(local.Path()));
    const Answers part = Ask(FileHost(local.Path(), slice));
    ASSERT_EQ(whole.result, TZ_SUCCESS);
    ASSERT_GT(whole.frames.size(), 100u);
    ASSERT_GT(part.frames.size(), 10u);
    for (const RemoteReadPlan& plan : plans) {
        store.PlanReads(plan);
        EXPECT_TRUE(Ask(FileHost(remote)) == whole) << plan.chunk;
        EXPECT_TRUE(Ask(FileHost(remote, slice)) == part) << plan.chunk;
    }
    EXPECT_EQ(store.Counts().connections, 0);
}

// Its analyzer walks the boxes with jumps, and reads every frame through a file of its own.
TEST_F(RemoteFileHandle, AContainerOfARealEncoderReadsAsLocally)
{
    const TempFile mp4(ReadData("mp4/h264.mp4"));
    const FileHost localHost(mp4.Path());
    const Answers whole = Ask(localHost);
    ASSERT_GT(whole.frames.size(), 10u);
    store.PlanReads({.chunk = 1000, .stalls = 1});
    const FileHost remoteHost(RemoteStore::PathOf(mp4.Path()));
    EXPECT_TRUE(Ask(remoteHost) == whole);
    ASSERT_TRUE(localHost.fileInfo && remoteHost.fileInfo);
    EXPECT_EQ(std::memcmp(&*localHost.fileInfo, &*remoteHost.fileInfo, sizeof(MEDIA_FILE_INFO)), 0);
}

TEST_F(RemoteFileHandle, IsRefusedForWrongCredentialsAndPathsThatDoNotSplit)
{
    for (const std::string& path :
         {RemoteStore::PathOf(local.Path(), "wrong"), RemoteStore::PathOf("missing"),
          std::string("nmb://viewer:p:ss@word@storage.example:7100")}) {
        EXPECT_EQ(TZ_CreateFileParser(path.c_str(), nullptr, nullptr), 0) << path;
    }
    EXPECT_EQ(store.Counts().connects, 2);
    EXPECT_EQ(store.Counts().connections, 0);
}

TEST_F(RemoteFileHandle, AReadThatFailsEndsThePassAndKeepsTheFramesBeforeIt)
{
    const FileHost whole(local.Path());
    constexpr int64_t kLimit = 3 * kReadBlock / 2;
    for (const RemoteAnswer answer :
         {RemoteAnswer::kFailure, RemoteAnswer::kNoMoreData, RemoteAnswer::kTooMany}) {
        store.PlanReads({.limit = kLimit, .atLimit = answer});
        const FileHost host(remote);
        EXPECT_EQ(host.result, TZ_ERR_FILE_READ);
        EXPECT_EQ(host.progress.back(), 100);
        ASSERT_GT(host.frames.size(), 10u);
        ASSERT_LT(host.frames.size(), whole.frames.size());
        EXPECT_TRUE(std::equal(host.frames.begin(), host.frames.end(), whole.frames.begin()));
        EXPECT_LE(host.positions.back().frameOffset + host.frames.back().info.frameDataLen, kLimit);
        EXPECT_EQ(host.Reread(0), whole.frames[0]);
    }
}

// Before a handle exists, nothing but the creator can end a read: a read that fails or stalls during
// detection fails the start, the stall after the 10 s that the README states.
TEST_F(RemoteFileHandle, AStartWhoseDetectionCannotReadFails)
{
    for (const RemoteAnswer answer :
         {RemoteAnswer::kFailure, RemoteAnswer::kTooMany, RemoteAnswer::kNothing}) {
        store.PlanReads({.limit = 1000, .atLimit = answer});
        EXPECT_EQ(TZ_CreateFileParser(remote.c_str(), nullptr, nullptr), 0) << static_cast<int>(answer);
        EXPECT_EQ(store.Counts().connections, 0);
    }
}

TEST_F(RemoteFileHandle, ARereadThatGetsFewerBytesFails)
{
    const FileHost host(remote);
    ASSERT_EQ(host.result, TZ_SUCCESS);
    const int64_t frameOffset = host.positions[1].frameOffset;
    for (const RemoteAnswer answer :
         {RemoteAnswer::kNoMoreData, RemoteAnswer::kTooMany, RemoteAnswer::kFailure}) {
        store.PlanReads({.limit = frameOffset + 10, .atLimit = answer});
        int32_t result = TZ_SUCCESS;
        EXPECT_FALSE(host.Reread(1, &result));
        EXPECT_EQ(result, TZ_ERR_FILE_READ);
    }
}

// The host names the module beside which the adapter lies in the second pointer-sized word of its record: by
// what the system's loader handed out for it, or by an address inside it.
TEST_F(RemoteFileHandle, IsLookedForBesideTheModuleThatTheHostNames)
{
    const auto opens = [&] {
        const int32_t handle = TZ_CreateFileParser(remote.c_str(), nullptr, nullptr);
        return handle != 0 && TZ_Destroy(handle) == TZ_SUCCESS;
    };
    const auto name = [](void* module) {
        void* words[2] = {nullptr, module};
        return TZ_LoadLibrary(words);
    };
    EXPECT_EQ(TZ_LoadLibrary(nullptr), TZ_SUCCESS);
    EXPECT_TRUE(opens());

    void* elsewhere = SystemModule();
    ASSERT_NE(elsewhere, nullptr);
    for (void* inElsewhere : {elsewhere, AddressInModule(elsewhere)}) {
        EXPECT_EQ(name(inElsewhere), TZ_SUCCESS);
        const int32_t connects = store.Counts().connects;
        EXPECT_FALSE(opens());
        EXPECT_EQ(store.Counts().connects, connects);
    }

    // The adapter lies beside itself. The program's handle lies inside the system's loader, and names the
    // program all the same, beside which the adapter lies here too.
    for (void* besideTheAdapter : {store.Module(), AddressInModule(store.Module()), ProgramModule()}) {
        ASSERT_EQ(name(elsewhere), TZ_SUCCESS);
        EXPECT_EQ(name(besideTheAdapter), TZ_SUCCESS);
        EXPECT_TRUE(opens());
    }

    // A word that lies in no module is refused, and the module named before stays.
    int onTheStack = 0;
    const auto heap = std::make_unique<int>();
    for (void* noModule : {static_cast<void*>(&onTheStack), static_cast<void*>(heap.get()),
                           reinterpret_cast<void*>(uintptr_t{0x1000})}) {
        EXPECT_EQ(name(noModule), TZ_ERR_NULL_PARAM);
        EXPECT_TRUE(opens());
    }

    // The program's own code lies beside the adapter here, and so does a null word, which stands for it.
    static const int inThisProgram = 0;
    EXPECT_EQ(name(elsewhere), TZ_SUCCESS);
    EXPECT_EQ(name(const_cast<int*>(&inThisProgram)), TZ_SUCCESS);
    EXPECT_TRUE(opens());
    EXPECT_EQ(name(elsewhere), TZ_SUCCESS);
    EXPECT_EQ(name(nullptr), TZ_SUCCESS);
    CloseModule(elsewhere);
    EXPECT_TRUE(opens());
    EXPECT_EQ(TZ_ReleaseLibrary(), TZ_SUCCESS);
    EXPECT_TRUE(opens());
}

int32_t TZ_CALL StallAfterTheFirstFrame(void*, TZ_FRAME_INFO* frame, FRAME_POS_INFO*, int32_t, void* user)
{
    if (frame) {
        static_cast<const RemoteStore*>(user)->PlanReads({.limit = 0, .atLimit = RemoteAnswer::kNothing});
    }
    return 0;
}

TEST_F(RemoteFileHandle, ClosingEndsAStalledRead)
{
    const int32_t handle = TZ_CreateFileParser(remote.c_str(), StallAfterTheFirstFrame, &store);
    ASSERT_NE(handle, 0);
    while (store.Counts().emptyReads < 3) {
        std::this_thread::yield();
    }
    EXPECT_EQ(TZ_Destroy(handle), TZ_SUCCESS);
    EXPECT_EQ(store.Counts().connections, 0);
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
