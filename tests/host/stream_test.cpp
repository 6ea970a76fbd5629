/*
 * Exercises the library's C interface as a host uses it: handles are created, byte blocks go to
 * TZ_ParseData, and the tests check result codes, queued frames and the number of bytes still
 * held. Samples come from writers that also list the frames they wrote, so each sample brings its
 * own expected count. Many tests feed a StreamHost, while Put calls the library directly where the
 * code of one call matters. The first test needs all 1023 handle numbers free when it starts.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/files.h"
#include "support/host.h"
#include "support/writers/hikprivate.h"
#include "support/writers/kvav.h"

namespace Korvane::Tessaro::Test {
namespace {

constexpr size_t kMebibyte = 1 << 20;

// The block goes in by pointer, and a queued frame may point straight into it. A caller that reads
// frames afterwards has to keep the block alive, so a temporary will not do.
int32_t Put(int32_t handle, const Bytes& block)
{
    return TZ_ParseData(handle, block.data(), static_cast<uint32_t>(block.size()));
}

TEST(Handles, AreTheLowestFreeNumbersUpTo1023)
{
    for (int32_t expected = 1; expected <= 1023; ++expected) {
        ASSERT_EQ(TZ_CreateTessaro(0), expected);
    }
    EXPECT_EQ(TZ_CreateTessaro(0), 0);
    EXPECT_EQ(TZ_Destroy(7), TZ_SUCCESS);
    EXPECT_EQ(TZ_Destroy(7), TZ_ERR_INVALID_HANDLE);
    // Handle 7 is the only free number here. If the failed open kept it, the next create would
    // return 0 instead of 7.
    EXPECT_EQ(TZ_CreateFileParser("no such file", nullptr, nullptr), 0);
    EXPECT_EQ(TZ_CreateTessaro(0), 7);
    for (int32_t handle = 1; handle <= 1023; ++handle) {
        EXPECT_EQ(TZ_Destroy(handle), TZ_SUCCESS);
    }
    for (const int32_t handle : {INT32_MIN, -1, 0, 1, 1024}) {
        EXPECT_EQ(TZ_ClearBuffer(handle), TZ_ERR_INVALID_HANDLE);
        EXPECT_EQ(TZ_GetLastError(handle), TZ_ERR_INVALID_HANDLE);
    }
}

TEST(Handles, ServeOnlyTheirOwnKind)
{
    const TempFile file(WriteKvav(H264Clip()).bytes);
    const FileHost fileHost(file.Path());
    const StreamHost streamHost;
    uint32_t percent = 0;
    // Preset so that the last check proves the refused call still writes its output.
    int32_t streamType = 99;
    EXPECT_EQ(TZ_GetProcess(streamHost.Handle(), &percent), TZ_ERR_INVALID_HANDLE);
    EXPECT_EQ(TZ_GetStreamType(fileHost.Handle(), &streamType), TZ_ERR_INVALID_HANDLE);
    EXPECT_EQ(streamType, TZ_STREAM_UNKNOWN);
}

TEST(Handles, GiveTheCreatorsReferenceBackOnceWhileACallIsInProgress)
{
    const Bytes noise = Filler(kMebibyte / 4);
    for (int round = 0; round < 20; ++round) {
        const int32_t handle = TZ_CreateTessaro(0);
        std::atomic<bool> running = false;
        std::thread caller([&] {
            running = true;
            Put(handle, noise);
        });
        while (!running) {
            std::this_thread::yield();
        }
        // The flag is set just before the parse call, so the destroy may land before, during or
        // after it. The delay grows from 0 to 380 microseconds over the twenty rounds to move that
        // point.
        std::this_thread::sleep_for(std::chrono::microseconds(20 * round));
        EXPECT_EQ(TZ_Destroy(handle), TZ_SUCCESS);
        EXPECT_EQ(TZ_Destroy(handle), TZ_ERR_INVALID_HANDLE);
        caller.join();
        EXPECT_EQ(TZ_GetLastError(handle), TZ_ERR_INVALID_HANDLE);
    }
}

TEST(StreamHandle, KeepsUnrecognisedInputUpToAMebibyte)
{
    const Bytes zeros(64 * 1024);
    StreamHost host;
    for (size_t fed = zeros.size(); fed <= kMebibyte + zeros.size(); fed += zeros.size()) {
        ASSERT_EQ(Put(host.Handle(), zeros), TZ_ERR_NOT_RECOGNISED);
        // Sixteen blocks of 64 KiB fill the mebibyte exactly and are all kept. The seventeenth
        // goes over the limit, and only 4 bytes remain.
        ASSERT_EQ(host.RemainSize(), fed <= kMebibyte ? fed : 4);
    }
    EXPECT_EQ(TZ_GetLastError(host.Handle()), TZ_ERR_NOT_RECOGNISED);
    EXPECT_EQ(TZ_FlushBuffer(host.Handle()), TZ_ERR_NOT_RECOGNISED);

    const Sample sample = WriteKvav(H264Clip());
    EXPECT_EQ(host.Feed(sample.bytes, 1000).size(), sample.video.size() + sample.audio.size());
}

TEST(StreamHandle, QueuesTheFramesOfTheLastCallOnly)
{
    const Bytes first = KvavFrame{.sequence = 1, .body = Filler(100)}.Write();
    const Bytes second = KvavFrame{.sequence = 2, .body = Filler(100)}.Write();
    const StreamHost host(TZ_STREAM_KVAV);
    TZ_FRAME_INFO frame;
    EXPECT_EQ(Put(host.Handle(), first), TZ_SUCCESS);
    // This call drops the frame of the first one, which was never fetched, so a host has to empty
    // the queue before it parses again.
    EXPECT_EQ(Put(host.Handle(), second), TZ_SUCCESS);
    EXPECT_EQ(TZ_GetOneFrame(host.Handle(), nullptr), TZ_ERR_NULL_PARAM);
    ASSERT_EQ(TZ_GetOneFrame(host.Handle(), &frame), TZ_SUCCESS);
    EXPECT_EQ(frame.frameData, second.data()) << "a frame that lies whole in the block is not copied";
    EXPECT_EQ(TZ_GetOneFrame(host.Handle(), &frame), TZ_ERR_LIST_EMPTY);
    // A null block with a size is reported as out of memory, not as a null parameter.
    EXPECT_EQ(TZ_ParseData(host.Handle(), nullptr, 1), TZ_ERR_OUT_OF_MEMORY);
}

TEST(StreamHandle, ClearingForgetsAFrameThatWasBegun)
{
    const Bytes large = KvavFrame{.body = Filler(9000)}.Write();
    const Bytes small = KvavFrame{.body = Filler(100)}.Write();
    StreamHost host;
    host.Feed(std::span(large).first(5000));
    // Without the clear, the small frame's bytes would be taken as the rest of the 9000-byte body.
    // The recognised stream type outlives the clear.
    EXPECT_EQ(TZ_ClearBuffer(host.Handle()), TZ_SUCCESS);
    EXPECT_EQ(host.RemainSize(), 0u);
    EXPECT_EQ(host.StreamType(), TZ_STREAM_KVAV);
    EXPECT_EQ(host.Feed(small).at(0).data, small);
}

TEST(StreamHandle, DropsAFrameThatNeverEndsAndGoesOn)
{
    StreamHost host(TZ_STREAM_HIK_PRIVATE);
    host.Feed(HikGroupHeader(1, 0x10001000));
    // Zeros follow the group header for a mebibyte more than a frame may hold, so the limit is
    // passed whatever the header takes up.
    host.Feed(Bytes(TZ_MAX_FRAME_SIZE + kMebibyte), kMebibyte);
    EXPECT_EQ(host.Failure(), TZ_ERR_BUFFER_OVERFLOW);
    EXPECT_EQ(TZ_GetLastError(host.Handle()), TZ_ERR_BUFFER_OVERFLOW);
    EXPECT_LE(host.PeakRemainSize(), size_t{TZ_MAX_FRAME_SIZE});

    const Sample sample = WriteHikPrivate(H264Clip());
    EXPECT_EQ(host.Feed(sample.bytes).size(), sample.video.size() + sample.audio.size());
    EXPECT_EQ(host.Failure(), TZ_SUCCESS);
}

TEST(StreamHandle, ATypeWithoutAStreamParserYieldsAndKeepsNothing)
{
    StreamHost host(TZ_STREAM_MP4);
    EXPECT_TRUE(host.Feed(WriteKvav(H264Clip()).bytes).empty());
    EXPECT_EQ(host.Failure(), TZ_SUCCESS);
    EXPECT_EQ(host.RemainSize(), 0u);
    EXPECT_EQ(TZ_FlushBuffer(host.Handle()), TZ_ERR_NOT_RECOGNISED);
}

TEST(StreamHandle, ChecksParameterBlocksAndReadsThemBackAsZeros)
{
    const StreamHost host(TZ_STREAM_KVAV);
    TZ_RTP_PARAM block = {9, 1, 2, 3, 4, 5, 6, 7};
    uint32_t size = 31;
    EXPECT_EQ(TZ_SetParam(host.Handle(), TZ_PARAM_RTP, &block, size), TZ_ERR_NULL_PARAM);
    EXPECT_EQ(TZ_GetParam(host.Handle(), TZ_PARAM_RTP, &block, &size), TZ_ERR_NULL_PARAM);
    size = 40;
    EXPECT_EQ(TZ_SetParam(host.Handle(), TZ_PARAM_RTP, &block, size), TZ_SUCCESS);
    EXPECT_EQ(TZ_GetParam(host.Handle(), TZ_PARAM_RTP, &block, &size), TZ_SUCCESS);
    // A size of 31 is one byte short of the block, while 40 is accepted and comes back as the true
    // 32. The reserved field keeps its 9 because reading back does not touch it; encodeType and
    // discardFlag turn from their set values to 0.
    EXPECT_EQ(std::tuple(size, block.reserved, block.encodeType, block.discardFlag),
              std::tuple(32u, 9u, 0u, 0u));
    EXPECT_EQ(TZ_GetParam(host.Handle(), 5, &block, &size), TZ_SUCCESS);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(TZ_StreamEncryptKey(host.Handle(), TZ_ENCRYPT_AES, nullptr, 16), TZ_ERR_NULL_PARAM);
}

TEST(Library, NamesResultsAndParseTypes)
{
    // Hosts compare these texts, so every one is held byte for byte.
    const std::pair<int32_t, std::string> kTexts[] = {
        {0, "Success!"},
        {1, "Invalid handle!"},
        {2, "File type no supported!"},
        {3, "Stream type no supported!"},
        {4, "Create thread failed!"},
        {5, "Close thread failed!"},
        {6, "Null parameters"},
        {7, "Index out of range"},
        {8, "File size is 0"},
        {9, "File bad formatted!"},
        {10, "File read error!"},
        {11, "File open error!"},
        {12, "Buffer inside dll is overflow!"},
        {13, "System is out of memory!"},
        {14, "list is empty"},
        {15, "IVS version is wrong!"},
        {16, "IVS object count out of range!"},
        {17, "IVS parse type is not supported!"},
        {18, "Unknown error!"},
        {-1, "Unknown error!"},
        {INT32_MIN, "Unknown error!"},
    };
    for (const auto& [code, expected] : kTexts) {
        const char* text = nullptr;
        EXPECT_EQ(TZ_ErrorToString(code, &text), TZ_SUCCESS);
        EXPECT_EQ(text, expected);
    }
    EXPECT_EQ(TZ_ErrorToString(0, nullptr), TZ_ERR_NULL_PARAM);
    for (const auto& [streamType, expected] : {std::pair{8, 3}, {7, 1}, {15, 2}, {20, 1}, {194, 0}, {0, 0}}) {
        // Starts at -1 so that a result of 0 must have been written by the call.
        int32_t parseType = -1;
        EXPECT_EQ(TZ_GetParseType(streamType, &parseType), TZ_SUCCESS);
        EXPECT_EQ(parseType, expected) << streamType;
    }
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
