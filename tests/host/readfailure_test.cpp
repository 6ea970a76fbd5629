// A read that fails or comes back short, wherever it falls in a pass or a re-read, ends in the code for a
// failed read: the frames indexed before it stay as they were, and no record describes bytes that were not
// read. The stand-in remote store fails the reads, one at a time and in small pieces.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/files.h"
#include "support/formats.h"
#include "support/host.h"
#include "support/remotestore.h"

namespace Korvane::Tessaro::Test {
namespace {

// Small, so that even a small file takes many reads.
constexpr uint32_t kPieceSize = 4096;

// Every read up to 64, then a stride that reaches the last.
std::vector<int32_t> ReadsToFail(int32_t total)
{
    std::vector<int32_t> reads;
    const int32_t stride = std::max(1, (total - 64) / 64);
    for (int32_t n = 1; n <= total; n += n < 64 ? 1 : stride) {
        reads.push_back(n);
    }
    return reads;
}

class ReadFailure : public testing::TestWithParam<Format> {
protected:
    RemoteStore store;
    const TempFile local{GetParam().make().bytes};
    const std::string remote = RemoteStore::PathOf(local.Path());
    const FileOptions options{.streamType = GetParam().streamType};
};

TEST_P(ReadFailure, EndsThePassWithTheCodeAndKeepsTheFramesBeforeIt)
{
    store.PlanReads({.chunk = kPieceSize});
    const FileHost whole(remote, options);
    ASSERT_EQ(whole.result, TZ_SUCCESS);
    ASSERT_FALSE(whole.frames.empty());
    const int32_t reads = store.Counts().reads;

    for (const RemoteAnswer answer : {RemoteAnswer::kFailure, RemoteAnswer::kNoMoreData}) {
        for (const int32_t n : ReadsToFail(reads)) {
            SCOPED_TRACE(testing::Message()
                         << "read " << n << " of " << reads << ", answer " << static_cast<int>(answer));
            store.PlanReads({.chunk = kPieceSize, .atLimit = answer, .failRead = n});
            const FileHost host(remote, options);
            store.PlanReads({});
            if (host.Handle() == 0) {
                continue;  // the start failed
            }
            ASSERT_LE(host.frames.size(), whole.frames.size());
            EXPECT_TRUE(std::equal(host.frames.begin(), host.frames.end(), whole.frames.begin()));
            if (host.result == TZ_SUCCESS) {
                EXPECT_EQ(host.frames.size(), whole.frames.size()) << "frames lost, and the pass succeeded";
            } else {
                EXPECT_EQ(host.result, TZ_ERR_FILE_READ);
            }
            EXPECT_EQ(host.progress.back(), 100);
            for (size_t k = 0; k < host.frames.size(); k += std::max<size_t>(1, host.frames.size() / 4)) {
                EXPECT_EQ(host.Reread(k), whole.Reread(k)) << "frame " << k;
            }
            if (HasFailure()) {
                return;
            }
        }
    }
}

// A short read leaves the file open, and the next re-read succeeds. A failure closes the remote file for
// good.
TEST_P(ReadFailure, ARereadThatFailsGivesTheCode)
{
    const FileHost host(remote, options);
    ASSERT_EQ(host.result, TZ_SUCCESS);
    const Frames clean = host.RereadAll();
    for (const RemoteAnswer answer : {RemoteAnswer::kNoMoreData, RemoteAnswer::kFailure}) {
        for (size_t k = 0; k < host.frames.size(); k += std::max<size_t>(1, host.frames.size() / 5)) {
            SCOPED_TRACE(testing::Message() << "frame " << k << ", answer " << static_cast<int>(answer));
            store.PlanReads({.chunk = kPieceSize, .atLimit = answer, .failRead = 1});
            int32_t result = TZ_SUCCESS;
            const std::optional<Frame> again = host.Reread(k, &result);
            store.PlanReads({});
            if (again) {
                EXPECT_EQ(again, clean[k]);  // from bytes read before
            } else {
                EXPECT_EQ(result, TZ_ERR_FILE_READ);
            }
            const std::optional<Frame> next = host.Reread(k, &result);
            if (answer == RemoteAnswer::kNoMoreData || next) {
                EXPECT_EQ(next, clean[k]);
            } else {
                EXPECT_EQ(result, TZ_ERR_FILE_READ);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, ReadFailure, testing::ValuesIn(FormatsOn(TZ_PARSE_FILE)),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace Korvane::Tessaro::Test
