/*
 * Two threads walk the index of one file handle and re-read its pictures, each compared with the
 * bytes the clip was written from, possibly while the handle's own pass is still adding frames.
 */
#include <gtest/gtest.h>

#include <thread>

#include "support/files.h"
#include "support/host.h"
#include "support/writers/mkv.h"

namespace Korvane::Tessaro::Test {
namespace {

// The pass and the re-reads of other threads share no frame buffer.
TEST(MkvHandle, ReReadsFromOtherThreadsWhileThePassRuns)
{
    const Sample sample = WriteMkv(H264Clip());
    const TempFile file(sample.bytes);
    const int32_t handle = TZ_CreateFileParser(file.Path().c_str(), nullptr, nullptr);
    ASSERT_NE(handle, 0);
    std::mutex rereadInUse;  // the bytes of a re-read last until the next one
    const auto query = [&] {
        size_t video = 0;
        for (int32_t n = 0; video < sample.video.size();) {
            FRAME_POS_INFO position;
            TZ_FRAME_INFO record;
            uint32_t percent = 0;
            // Progress is read before the index. The other way round, the pass could add the frame
            // and finish between the two calls, and a frame that is there would count as missing.
            TZ_GetProcess(handle, &percent);
            if (TZ_GetOneIndex(handle, n, &position, &record) != TZ_SUCCESS) {
                ASSERT_LT(percent, 100u) << "the pass ended after " << video << " pictures";
                std::this_thread::yield();
                continue;
            }
            ++n;
            if (record.frameType == TZ_FRAME_VIDEO) {
                const std::lock_guard lock(rereadInUse);
                ASSERT_EQ(TZ_GetFrameByIndex(handle, &position, &record), TZ_SUCCESS);
                ASSERT_EQ(Bytes(record.frameBody, record.frameBody + record.frameBodyLen),
                          sample.video[video++].bytes);
            }
        }
    };
    {
        // The jthreads join when this block ends, so the handle outlives both queries.
        const std::jthread threads[] = {std::jthread(query), std::jthread(query)};
    }
    EXPECT_EQ(TZ_Destroy(handle), TZ_SUCCESS);
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
