#include <gtest/gtest.h>

#include <thread>

#include "base/module.h"
#include "fileanalzyer/fileanalyzer.h"
#include "fileanalzyer/io/nmbfile.h"
#include "support/files.h"
#include "support/modules.h"
#include "support/remotestore.h"

namespace Korvane::Tessaro::Test {
namespace {

constexpr size_t kKiB = 1024;
constexpr size_t kMiB = 1024 * kKiB;

// The parts are left empty where the address must not split, since they are compared just for
// those that do.
struct UrlCase {
    const char* path;
    bool splits;
    NMB_URL_INFO parts = {};
};

TEST(NMBUrl, SplitsAtTheFirstColonTheLastAtSignAndTheLastColon)
{
    // In the third row the last colon stands before the 9, so the host becomes "host:7100/x" and
    // the port 9. A port is read as far as its digits go, so "12ab" gives 12. The slash after the
    // port is required, but the file name may be empty; "dir/a:b" is refused because no slash
    // follows its last colon.
    const UrlCase cases[] = {
        {"nmb://admin:p:ss@w@rd@10.0.0.5:7100/rec/ch1.kv",
         true,
         {"10.0.0.5", 7100, "admin", "p:ss@w@rd", "rec/ch1.kv"}},
        {"nmb://admin:pw@host:7100/", true, {"host", 7100, "admin", "pw", ""}},
        {"nmb://admin:pw@host:7100/x:9/f", true, {"host:7100/x", 9, "admin", "pw", "f"}},
        {"nmb://admin:pw@host:12ab/f", true, {"host", 12, "admin", "pw", "f"}},
        {"nmb://admin:@host:7100/f", false},
        {"nmb://:pw@host:7100/f", false},
        {"nmb://admin:pw@:7100/f", false},
        {"nmb://admin:pw@host:/f", false},
        {"nmb://admin:pw@host:7100", false},
        {"nmb://admin:pw@host:7100/dir/a:b", false},
        {"nmb://admin@host:7100/f", false},
        {"NMB://admin:pw@host:7100/f", false},
        {"nmb:/", false},
    };
    for (const UrlCase& test : cases) {
        NMB_URL_INFO parts;
        ASSERT_EQ(ParseNMBUrl(test.path, parts), test.splits) << test.path;
        if (test.splits) {
            EXPECT_EQ(std::tie(parts.user, parts.password, parts.host, parts.port, parts.fileName),
                      std::tie(test.parts.user, test.parts.password, test.parts.host, test.parts.port,
                               test.parts.fileName))
                << test.path;
        }
    }
    NMB_URL_INFO parts;
    EXPECT_FALSE(ParseNMBUrl(nullptr, parts));
}

// The members are built in the order they are declared: the file needs the bytes, and the path
// needs the file.
class RemoteFile : public testing::Test {
protected:
    RemoteStore store;
    // A little more than the 1 MiB that the longest read asks for, so that read does not meet the
    // end of the file.
    const Bytes bytes = Filler(kMiB + 4321);
    const TempFile local{bytes};
    const std::string path = RemoteStore::PathOf(local.Path());

    // A failed open still gives an object that can be called, so callers test IsOpen and not the
    // pointer.
    void ExpectNullFile(const FilePtr& file) const
    {
        EXPECT_FALSE(file->IsOpen());
        EXPECT_STREQ(file->GetFileName(), "Null");
        EXPECT_EQ(store.Counts().connections, 0);
    }
};

TEST_F(RemoteFile, WhatDoesNotOpenGivesTheNullFileAndLeavesNoConnection)
{
    ExpectNullFile(CreateFileManipulate(nullptr, FileMode::kRead));
    ExpectNullFile(CreateFileManipulate(path.c_str(), FileMode::kReadWrite));
    ExpectNullFile(CreateFileManipulate("nmb://viewer:@storage.example:7100/f", FileMode::kRead));
    // The count of connects includes those already closed. The three addresses above are turned
    // down before any connect; the wrong password and the missing file below cost one each, and
    // neither connection stays.
    EXPECT_EQ(store.Counts().connects, 0);

    ExpectNullFile(CreateFileManipulate(RemoteStore::PathOf(local.Path(), "wrong").c_str(), FileMode::kRead));
    ExpectNullFile(CreateFileManipulate(RemoteStore::PathOf("missing").c_str(), FileMode::kRead));
    EXPECT_EQ(store.Counts().connects, 2);
}

TEST_F(RemoteFile, IsNotFoundOutsideTheDirectoryOfTheLibrary)
{
    void* elsewhere = SystemModule();
    ASSERT_NE(elsewhere, nullptr);
    SetModuleHandle(AddressInModule(elsewhere));
    const FilePtr file = CreateFileManipulate(path.c_str(), FileMode::kRead);
    // Put back before anything is checked, and before the module that the address lies in is
    // closed, so a failed check cannot leave the handle changed for later tests.
    SetModuleHandle(nullptr);  // the test program's, where the library's code lies too
    CloseModule(elsewhere);
    ExpectNullFile(file);
    EXPECT_EQ(store.Counts().connects, 0);
}

// The worker opens the file again, and loads no module for that.
TEST_F(RemoteFile, OpensAgainThroughTheAdapterThatItHasLoaded)
{
    const FilePtr file = CreateFileManipulate(path.c_str(), FileMode::kRead);
    ASSERT_TRUE(file->IsOpen());
    void* elsewhere = SystemModule();
    SetModuleHandle(AddressInModule(elsewhere));
    // The handle now points where the adapter is not found, as the test before shows, so this can
    // succeed just by using the one already loaded.
    const FilePtr again = file->OpenAgain();
    SetModuleHandle(nullptr);
    CloseModule(elsewhere);
    EXPECT_TRUE(again->IsOpen());
    EXPECT_EQ(store.Counts().connections, 2);
    EXPECT_EQ(again->GetLength(), std::ssize(bytes));
}

TEST_F(RemoteFile, ReadsLikeALocalFileAndHidesItsPassword)
{
    {
        const FilePtr file = CreateFileManipulate(path.c_str(), FileMode::kRead);
        ASSERT_TRUE(file->IsOpen());
        EXPECT_EQ(file->GetFileName(),
                  "nmb://viewer@storage.example:7100/" + path.substr(path.rfind('/') + 1));
        EXPECT_EQ(std::string(file->GetFileName()).find("ss@word"), std::string::npos);
        EXPECT_EQ(file->Write(bytes.data(), 10), 0);

        EXPECT_EQ(file->GetLength(), std::ssize(bytes));
        const int32_t tells = store.Counts().tells;
        EXPECT_EQ(file->GetLength(), std::ssize(bytes));
        // The length is kept after the first call; the second one must not ask the adapter again.
        EXPECT_EQ(store.Counts().tells, tells);

        const FilePtr again = file->OpenAgain();
        ASSERT_TRUE(again->IsOpen());
        EXPECT_EQ(store.Counts().connections, 2);
        Bytes head(100);
        ASSERT_TRUE(again->Seek(-100, SeekOrigin::kEnd));
        // The seek stops 100 bytes before the end, so a read of 200 gives 100 and no error.
        EXPECT_EQ(again->Read(head.data(), 200), 100);
        EXPECT_TRUE(std::ranges::equal(head, std::span(bytes).last(100)));
        EXPECT_TRUE(file->Seek(7, SeekOrigin::kBegin));
        EXPECT_EQ(file->Read(head.data(), 100), 100);
        EXPECT_TRUE(std::ranges::equal(head, std::span(bytes).subspan(7, 100)));

        EXPECT_TRUE(file->Close());
        EXPECT_FALSE(file->IsOpen());
        EXPECT_FALSE(file->Seek(0, SeekOrigin::kBegin));
        EXPECT_EQ(file->Read(head.data(), 100), 0);
    }
    // The second object was never closed by hand. Leaving the block released it, and that must end
    // its connection and its file too.
    EXPECT_EQ(store.Counts().connections, 0);
    EXPECT_EQ(store.Counts().openFiles, 0);
}

// What a read of 1 MiB gives under a plan: the bytes delivered, the calls made to the adapter, and
// whether the file is still open afterwards.
struct ReadCase {
    const char* name;
    RemoteReadPlan plan;
    int64_t delivered;
    int32_t reads;
    bool staysOpen;
};

TEST_F(RemoteFile, ReadWaitsForLateDataAndStopsAtAFailure)
{
    constexpr int64_t kAsked = kMiB;
    constexpr uint32_t kChunk = 64 * kKiB;
    // 1 MiB in chunks of 64 KiB takes 16 reads. With two empty answers before each chunk it takes
    // 48. With a limit of 100000 bytes the first read brings them all and the second meets the
    // answer planned for the limit.
    const ReadCase cases[] = {
        {"short", {.chunk = kChunk}, kAsked, 16, true},
        {"late", {.chunk = kChunk, .stalls = 2}, kAsked, 48, true},
        {"failing", {.limit = 100000, .atLimit = RemoteAnswer::kFailure}, 100000, 2, false},
        {"ending", {.limit = 100000, .atLimit = RemoteAnswer::kNoMoreData}, 100000, 2, true},
        {"too many", {.limit = 100000, .atLimit = RemoteAnswer::kTooMany}, 100000, 2, false},
    };
    for (const ReadCase& test : cases) {
        const FilePtr file = CreateFileManipulate(path.c_str(), FileMode::kRead);
        store.PlanReads(test.plan);
        // The store counts on from case to case, so the reads of this case are the difference.
        const int32_t reads = store.Counts().reads;
        Bytes buffer(kAsked);
        ASSERT_EQ(file->Read(buffer.data(), kAsked), test.delivered) << test.name;
        EXPECT_EQ(store.Counts().reads - reads, test.reads) << test.name;
        const auto delivered = static_cast<size_t>(test.delivered);
        EXPECT_TRUE(std::ranges::equal(std::span(buffer).first(delivered), std::span(bytes).first(delivered)))
            << test.name;
        EXPECT_EQ(file->IsOpen(), test.staysOpen) << test.name;
    }
}

// The adapter hands the number of a file it has closed to the next file it opens.
TEST_F(RemoteFile, ForgetsAFileThatTheAdapterHasDropped)
{
    const FilePtr failed = CreateFileManipulate(path.c_str(), FileMode::kRead);
    store.PlanReads({.limit = 100, .atLimit = RemoteAnswer::kFailure});
    Bytes buffer(1000);
    ASSERT_EQ(failed->Read(buffer.data(), 1000), 100);
    // The plan holds for the whole store, so it is cleared before the next file is opened.
    store.PlanReads({});
    EXPECT_TRUE(failed->Close());

    const FilePtr next = CreateFileManipulate(path.c_str(), FileMode::kRead);
    ASSERT_TRUE(next->IsOpen());
    EXPECT_FALSE(failed->IsOpen());
    EXPECT_EQ(failed->Read(buffer.data(), 1000), 0);
    EXPECT_FALSE(failed->Seek(0, SeekOrigin::kBegin));
    // A second close must not pass the old number to the adapter. That number may now belong to
    // the next file, which would then be closed, and the count of open files would be 0.
    failed->Close();
    EXPECT_TRUE(next->IsOpen());
    EXPECT_EQ(store.Counts().openFiles, 1);
}

TEST_F(RemoteFile, AReadGivesUpAfterAStallButWaitsForASlowLink)
{
    const FilePtr file = CreateFileManipulate(path.c_str(), FileMode::kRead);
    store.PlanReads({.limit = 1000, .atLimit = RemoteAnswer::kNothing});
    file->LimitWaiting(std::chrono::milliseconds(30));
    Bytes buffer(2000);
    // The read gives back what came before the stall. The next one gets nothing, yet a stall is
    // not a failure and leaves the file open.
    EXPECT_EQ(file->Read(buffer.data(), 2000), 1000);
    EXPECT_EQ(file->Read(buffer.data(), 2000), 0);
    EXPECT_TRUE(file->IsOpen());

    // Pauses far shorter than the stall that is allowed, which add up to much more.
    store.PlanReads({.chunk = 50, .intervalMs = 10});
    file->LimitWaiting(std::chrono::milliseconds(250));
    ASSERT_TRUE(file->Seek(0, SeekOrigin::kBegin));
    EXPECT_EQ(file->Read(buffer.data(), 2000), 2000);
    EXPECT_TRUE(std::ranges::equal(buffer, std::span(bytes).first(2000)));
}

// Detection gives up on a link that stalls, but not on one that delivers slowly.
TEST_F(RemoteFile, DetectionWaitsForASlowLinkAndGivesUpOnAStall)
{
    // The first picture lies beyond the first two blocks that detection reads.
    Bytes late(2 * kMiB, 0xFF);
    const Bytes stream = ReadData("es/hd.h264");
    late.insert(late.end(), stream.begin(), stream.end());
    const TempFile lateFile(late);
    int32_t localType = TZ_STREAM_UNKNOWN;
    // The type found in the same bytes on disk is what the slow link has to arrive at.
    ASSERT_EQ(DetectFileFormat(CreateFileManipulate(lateFile.Path().c_str(), FileMode::kRead), localType),
              TZ_SUCCESS);
    ASSERT_NE(localType, TZ_STREAM_UNKNOWN);

    constexpr std::chrono::milliseconds kLongestStall(200);
    const struct {
        const char* name;
        RemoteReadPlan plan;
        Result result;
    } cases[] = {
        {"slow", {.chunk = 128 * kKiB, .intervalMs = 20}, TZ_SUCCESS},
        {"stalled", {.limit = kMiB + 100, .atLimit = RemoteAnswer::kNothing}, TZ_ERR_FILE_READ},
    };
    for (const auto& test : cases) {
        const FilePtr file =
            CreateFileManipulate(RemoteStore::PathOf(lateFile.Path()).c_str(), FileMode::kRead);
        store.PlanReads(test.plan);
        int32_t streamType = TZ_STREAM_UNKNOWN;
        EXPECT_EQ(DetectFileFormat(file, streamType, kLongestStall), test.result) << test.name;
        if (test.result == TZ_SUCCESS) {
            EXPECT_EQ(streamType, localType) << test.name;
        }
    }
}

TEST_F(RemoteFile, AStalledReadGivesUpWhenTheFileRoadCloses)
{
    std::stop_source closing;
    const FilePtr file = CreateFileManipulate(path.c_str(), FileMode::kRead, closing.get_token());
    store.PlanReads({.limit = 1000, .atLimit = RemoteAnswer::kNothing});
    // Asks for the stop after three empty reads, when the read below is surely waiting. The thread
    // is declared after the stop source that it uses, so it is joined before that is destroyed.
    std::jthread closer([&] {
        while (store.Counts().emptyReads < 3) {
            std::this_thread::yield();
        }
        closing.request_stop();
    });
    Bytes buffer(2000);
    // No limit on waiting is set here, so it is the stop request that ends the read. The 1000
    // bytes already received are still delivered.
    EXPECT_EQ(file->Read(buffer.data(), 2000), 1000);
    EXPECT_TRUE(file->IsOpen());

    // The second object of the same road stops waiting at once.
    EXPECT_EQ(file->OpenAgain()->Read(buffer.data(), 2000), 1000);
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
