// A failed allocation inside a component method or TZ_ParseIVS is answered there, by its result and last
// error: no exception crosses the interface, nothing leaks, and no record is handed over half made.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "allocation/allocation.h"
#include "support/components.h"
#include "support/files.h"
#include "support/writers/ivs.h"
#include "support/writers/kvav.h"
#include "support/writers/mp4.h"
#include "tessaro/ivs.h"

namespace Korvane::Tessaro::Test {
namespace {

constexpr size_t kPacketSize = 1400;

// Fails each allocation of `run` in turn, after a run that counts them. `run` gives what the host saw.
template <typename Run>
void FailEachAllocation(Run run, int32_t outOfMemory = TZ_ERR_OUT_OF_MEMORY)
{
    run();  // what is made once for the whole program
    uint64_t calls = 0;
    decltype(run()) whole;
    {
        const AllocationWatch watch;
        whole = run();
        ASSERT_EQ(watch.Counts().live, 0);
        calls = watch.Counts().calls;
    }
    ASSERT_GT(calls, 0u);
    for (const uint64_t failAt : AllocationsToFail(calls)) {
        SCOPED_TRACE(testing::Message() << "allocation " << failAt << " of " << calls);
        const AllocationWatch watch(failAt);
        try {
            const auto seen = run();
            const HostSide host;
            EXPECT_TRUE(IsSubsequence(seen.frames, whole.frames));
            EXPECT_TRUE(seen.complete || seen.failure == outOfMemory) << seen.failure;
        } catch (...) {
            const HostSide host;
            ADD_FAILURE() << "an exception crossed the interface";
        }
        const HostSide host;
        EXPECT_TRUE(watch.Counts().failed);
        EXPECT_EQ(watch.Counts().live, 0) << "bytes leaked";
        if (testing::Test::HasFailure()) {
            break;
        }
    }
}

// What a host saw, as frames: a component's bodies, or the records of an analytics block.
struct Seen {
    Frames frames;
    bool complete = true;          // every call succeeded
    int32_t failure = TZ_SUCCESS;  // the last error of the first that did not

    void Fail(int32_t code)
    {
        if (complete) {
            complete = false;
            failure = code;
        }
    }
};

// The components' own code.
constexpr int32_t kComponentOutOfMemory = 9;

// As a host that has set the library up before.
template <typename Interface>
Owned<Interface> Create(const char* factoryName, const char* streamTypeName)
{
    auto* factory = Component::findFactory<typename Interface::IFactory>(factoryName);
    return Owned<Interface>(factory->create(streamTypeName));
}

Frame FrameOf(const Bytes& body, int32_t type = TZ_FRAME_VIDEO)
{
    Frame frame;
    frame.info.frameType = type;
    frame.body = body;
    return frame;
}

TEST(ComponentAllocation, TheStreamComponentAnswersFalseWithTheCodeForMemory)
{
    const Bytes stream = WriteKvav(H264Clip()).bytes;
    initTessaroComponentLibrary();
    FailEachAllocation(
        [&] {
            Seen seen;
            if (auto component = Create<ITessaro>("Tessaro", "KVAV")) {
                for (size_t offset = 0; offset < stream.size(); offset += kPacketSize) {
                    const size_t size = std::min(kPacketSize, stream.size() - offset);
                    if (!component->put(stream.data() + offset, static_cast<unsigned>(size))) {
                        seen.Fail(Hestra::getLastError());
                    }
                    KeyValueMap info;
                    Memory::TSharedPtr<ITessaroData> data;
                    while (component->get(info, data)) {
                        const HostSide host;
                        // None when the view could not be made: a lost frame. Empty for bytes that were
                        // skipped.
                        if (data && data->getLen() != 0) {
                            seen.frames.push_back(FrameOf(BytesOf(data)));
                        }
                    }
                }
                component->clearBuffer();
            } else {
                seen.Fail(kComponentOutOfMemory);
            }
            return seen;
        },
        kComponentOutOfMemory);
}

TEST(ComponentAllocation, TheFileComponentAnswersFalseWithTheCodeForMemory)
{
    const TempFile file(WriteMp4(H264Clip()).bytes);
    initTessaroComponentLibrary();
    FailEachAllocation(
        [&] {
            Seen seen;
            auto parser = Create<IFileParser>("FileParser", "UNKNOWN");
            if (!parser) {
                seen.Fail(kComponentOutOfMemory);
                return seen;
            }
            std::mutex mutex;
            std::vector<int64_t> offsets;
            std::optional<IndexFunction> onIndex;
            {
                const HostSide host;
                onIndex = [&](KeyValueMap& index, ITessaroData&) {
                    const HostSide inCallback;
                    const std::lock_guard lock(mutex);
                    if (index.count("fileoffset") != 0) {
                        offsets.push_back(index["fileoffset"]);
                    }
                    return true;
                };
            }
            if (!parser->open(file.Path().c_str()) || !parser->startParse(std::move(*onIndex))) {
                seen.Fail(Hestra::getLastError());
                return seen;
            }
            // The last call may be lost with its keys, so the host asks.
            for (unsigned percent = 0; parser->getProcess(percent) && percent < 100;) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            for (const int64_t offset : offsets) {
                KeyValueMap index;
                Memory::TSharedPtr<ITessaroData> data;
                {
                    const HostSide host;
                    index["fileoffset"] = offset;
                }
                if (parser->getFrameDataByIndexInfo(index, data)) {
                    const HostSide host;
                    if (data) {  // none when the view could not be made
                        seen.frames.push_back(FrameOf(BytesOf(data)));
                    }
                } else {
                    seen.Fail(Hestra::getLastError());
                }
            }
            return seen;
        },
        kComponentOutOfMemory);
}

// The analytics callback keeps each delivery as a frame of its record type.
int32_t TZ_CALL DeliverAnalytics(int32_t recordType, void* records, int32_t byteCount, void* user)
{
    const HostSide host;
    const auto* bytes = static_cast<const uint8_t*>(records);
    static_cast<Seen*>(user)->frames.push_back(
        FrameOf(records ? Bytes(bytes, bytes + byteCount) : Bytes(), recordType));
    return 0;
}

TEST(AnalyticsAllocation, TZ_ParseIVSAnswersTheCodeForMemoryAndHandsOverWholeBlocksAlone)
{
    const IvsTrackObject object{.id = 7, .state = 1, .points = {{1, 2, 3, 4}, {5, 6, 7, 8}}};
    const IvsB0Object vehicle{.attributes = Join({IvsVehicleColor{.color = 3}.Write(),
                                                  IvsPlateText{.text = FromText("AB123")}.Write()})};
    const std::pair<Bytes, int32_t> blocks[] = {
        {IvsTrackBlock{.version = 1, .objects = {object, object}}.Write(), TZ_IVS_PARSE_TRACK},
        {IvsTrackBlock{.version = 2, .objects = {object}, .extensions = {{.objectId = 7}}}.Write(),
         TZ_IVS_PARSE_TRACK_EX},
        {Join({IvsSegmentA0{.objects = {{.byte0 = 1}, {.byte0 = 2}}}.Write(),
               IvsSegmentB0{.objects = {vehicle, vehicle}}.Write()}),
         TZ_IVS_PARSE_SEGMENTS},
    };
    for (const auto& entry : blocks) {
        const Bytes& block = entry.first;
        const int32_t parseType = entry.second;
        SCOPED_TRACE(parseType);
        FailEachAllocation([&] {
            Seen seen;
            const int32_t result = TZ_ParseIVS(block.data(), static_cast<uint32_t>(block.size()), parseType,
                                               DeliverAnalytics, &seen);
            if (result != TZ_SUCCESS) {
                seen.Fail(result);
            }
            return seen;
        });
    }
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
