/*
 * Drives the file parser through its handle interface, from paths refused at creation to handles
 * destroyed in the middle of a pass. Most tests write a synthetic recording to a temporary file,
 * let FileHost run the pass, and compare the frames, positions, progress and result it gathered
 * with the bytes that went in. Queries by number, filter or offset follow on the same handle. The
 * tests on threads and destruction create the handle themselves, because they act while the pass
 * runs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <thread>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "support/files.h"
#include "support/host.h"
#include "support/writers/asf.h"
#include "support/writers/hikprivate.h"
#include "support/writers/ifvfile.h"
#include "support/writers/kvav.h"
#include "support/writers/mkv.h"
#include "support/writers/mp4.h"

namespace Korvane::Tessaro::Test {
namespace {

using Ints = std::vector<int32_t>;

// The expected progress in OffsetsStayTrueAcrossReadBlocks is computed from this, so it has to
// match the block size the parser reads with.
constexpr size_t kReadBlock = 1 << 20;

// Polls until the pass reports 100 percent. A failing TZ_GetProcess ends the loop too, so a bad
// handle cannot hang the test.
void WaitForPass(int32_t handle)
{
    for (uint32_t percent = 0; TZ_GetProcess(handle, &percent) == TZ_SUCCESS && percent < 100;) {
        std::this_thread::yield();
    }
}

// The count starts at -1, so a query that fails without writing cannot pass for an empty
// selection.
int32_t Count(int32_t handle, int32_t filter = TZ_FILTER_ALL)
{
    int32_t count = -1;
    TZ_GetIndexCount(handle, filter, &count);
    return count;
}

TEST(FileHandle, IsRefusedForWhatCannotBeIndexed)
{
    const TempFile noise(Filler(2 * kReadBlock));
    const TempFile empty;
    for (const std::string& path : {noise.Path(), empty.Path(), DataPath("clips"), DataPath("missing")}) {
        EXPECT_EQ(TZ_CreateFileParser(path.c_str(), nullptr, nullptr), 0) << path;
    }
    EXPECT_EQ(TZ_CreateFileParser(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(TZ_CreateFileParserEx(TZ_STREAM_PS, noise.Path().c_str(), nullptr, nullptr), 0);

    // Naming the stream type replaces detection: the empty file refused above now gets a handle,
    // and its pass reports 100 and nothing else.
    const FileHost forced(empty.Path(), {.streamType = TZ_STREAM_KVAV});
    EXPECT_EQ(forced.progress, Ints{100});
    EXPECT_EQ(TZ_GetOneIndex(forced.Handle(), 0, nullptr, nullptr), TZ_ERR_LIST_EMPTY);
}

// What is no file or disk is refused at once: a FIFO without a writer would block the open, and a device such
// as /dev/zero would feed detection for ever.
TEST(FileHandle, IsRefusedAtOnceForWhatIsNoFileOrDisk)
{
    std::vector<std::string> paths;
#if defined(_WIN32)
    paths = {"NUL", "CON"};
#else
    const TempFile place;
    const std::string fifo = place.Path() + ".fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    paths = {fifo, "/dev/zero", "/dev/urandom", "/dev/null"};
#endif
    for (const std::string& path : paths) {
        EXPECT_EQ(TZ_CreateFileParser(path.c_str(), nullptr, nullptr), 0) << path;
    }
#if !defined(_WIN32)
    std::remove(fifo.c_str());
#endif
}

// Detection reads a bounded prefix, the 16 MiB that the README states: a recording behind more zeros than
// that is not looked for.
TEST(FileHandle, DetectionReadsNoFurtherThanItsLimit)
{
    constexpr uint64_t kDetectionLimit = 16 * kReadBlock;
    const Bytes recording = Join({KvavFrame{.kind = KvavFrame::kI, .body = Filler(1000)}.Write(),
                                  KvavFrame{.kind = KvavFrame::kP, .body = Filler(1000)}.Write()});
    // Behind 14 MiB of zeros the recording still lies inside the 16 MiB prefix and is found;
    // behind 16 MiB its first byte is already past it.
    for (const auto& [zeros, found] :
         {std::pair{kDetectionLimit - 2 * kReadBlock, true}, std::pair{kDetectionLimit, false}}) {
        const TempFile file;
        file.WriteAt(zeros, recording);
        const int32_t handle = TZ_CreateFileParser(file.Path().c_str(), nullptr, nullptr);
        EXPECT_EQ(handle != 0, found) << zeros;
        TZ_Destroy(handle);
    }
}

TEST(FileHandle, IndexesWholeFramesAndFiltersThem)
{
    const Bytes body = Filler(1000);
    // One wrong byte at the end of an otherwise whole frame makes the parser drop it, so seven
    // frames written give six records.
    Bytes badTrailer = KvavFrame{.body = body}.Write();
    badTrailer.back() = 1;
    const TempFile file(Join({
        KvavFrame{.kind = KvavFrame::kI, .body = body}.Write(),
        badTrailer,
        KvavFrame{.kind = KvavFrame::kP, .tags = KvavCrcTag({}), .body = body}.Write(),
        KvavFrame{.kind = KvavFrame::kAudio, .body = body}.Write(),
        KvavFrame{.kind = KvavFrame::kB, .sequence = 9, .body = body}.Write(),
        KvavFrame{.kind = KvavFrame::kAuxiliary, .subByte = 6, .body = body}.Write(),
        KvavFrame{.kind = KvavFrame::kI, .subByte = 1, .sequence = 9, .body = body}.Write(),
    }));
    const FileHost host(file.Path());
    const int32_t handle = host.Handle();
    EXPECT_EQ(Column(host.frames, &TZ_FRAME_INFO::valid), (Ints{0, 4, 0, 0, 8, 0}));
    // Filter 31 selects five of the six: one record matches none of its bits, yet TZ_FILTER_ALL
    // includes it.
    EXPECT_EQ((Ints{Count(handle), Count(handle, 1), Count(handle, 9), Count(handle, 31), Count(handle, 0)}),
              (Ints{6, 1, 2, 5, 0}));

    FRAME_POS_INFO positions[2] = {};
    TZ_FRAME_INFO frames[2] = {};
    int32_t count = 0;
    // There is room for two records. The dropped frame still takes up its bytes, so the P picture
    // starts at 2 * 1032 = 2064; the audio frame behind it is skipped and the B picture comes
    // second.
    EXPECT_EQ(TZ_GetAllIndex(handle, TZ_FILTER_VIDEO_P | TZ_FILTER_VIDEO_B | TZ_FILTER_DATA, positions,
                             frames, 2, &count),
              TZ_SUCCESS);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(std::pair(positions[0].frameOffset, positions[0].bodyOffset),
              std::pair(int64_t{2064}, int64_t{2096}));
    EXPECT_EQ(frames[1].frameSubType, TZ_SUBTYPE_B);
    EXPECT_EQ(TZ_GetAllIndex(handle, TZ_FILTER_ALL, positions, frames, -3, &count), TZ_SUCCESS);
    EXPECT_EQ(count, 0);

    EXPECT_EQ(TZ_GetOneIndex(handle, 2, nullptr, frames), TZ_SUCCESS);
    EXPECT_EQ(frames[0].frameType, TZ_FRAME_AUDIO);
    EXPECT_EQ(TZ_GetOneIndex(handle, 6, nullptr, nullptr), TZ_ERR_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(TZ_GetOneIndex(handle, -1, nullptr, nullptr), TZ_ERR_INDEX_OUT_OF_RANGE);
    EXPECT_EQ(TZ_GetLastError(handle), TZ_ERR_INDEX_OUT_OF_RANGE);
}

TEST(FileHandle, ARereadTrustsOnlyTheFrameOffsetAndRenewsEveryPointer)
{
    const Bytes tags = FromHex("9C 010000 0200 0000 AABB  B0 09 0000 000000 01 CC  B1 04 6100");
    const TempFile file(Join(
        {KvavFrame{.tags = tags, .body = Filler(100)}.Write(), KvavEncryptedRecording(5 * kReadBlock / 2)}));
    const FileHost host(file.Path());
    // The body offset points 1 GiB into a file of about 2.5 MiB, so the re-read succeeds only if
    // it starts from the frame offset.
    FRAME_POS_INFO position = {.bodyOffset = 1 << 30, .frameOffset = 0};
    TZ_FRAME_INFO record;
    ASSERT_EQ(TZ_GetFrameByIndex(host.Handle(), &position, &record), TZ_SUCCESS);
    EXPECT_EQ(Frame(record), host.frames[0]);
    EXPECT_EQ(host.frames[0].signature, FromHex("AA BB"));

    position.frameOffset = 1;
    EXPECT_EQ(TZ_GetFrameByIndex(host.Handle(), &position, &record), TZ_FRAME_NOT_FOUND);
    EXPECT_EQ(TZ_GetFrameByIndex(host.Handle(), nullptr, &record), TZ_ERR_NULL_PARAM);

    // The first frame has a body of 100 bytes plus header and tags, so 100 bytes cut it short. The
    // failed re-read must not leave a body pointer behind.
    file.Resize(100);
    position.frameOffset = 0;
    EXPECT_EQ(TZ_GetFrameByIndex(host.Handle(), &position, &record), TZ_ERR_FILE_READ);
    EXPECT_EQ(record.frameBody, nullptr);
}

TEST(FileHandle, AKeyGivenAfterTheStartDecryptsRereads)
{
    const AesExample aes;
    // 4 + 4 + 4 = 12 bytes, the same 12 that the third frame passes to its encryption tag.
    const Bytes pictureHeader = ByteWriter().Text("JPEG").U32LE(0).U32LE(aes.cipher.size()).Take();
    const TempFile file(Join({
        KvavFrame{.tags = KvavEncryptionTag(0, 64), .body = aes.cipher}.Write(),
        KvavFrame{.tags = FromHex("89 00 0000"), .body = aes.cipher}.Write(),
        KvavFrame{.subByte = 6, .tags = KvavEncryptionTag(12, 64), .body = Join({pictureHeader, aes.cipher})}
            .Write(),
    }));
    const FileHost host(file.Path(), {.streamType = TZ_STREAM_KVAV});
    ASSERT_EQ(host.frames.size(), 3u);
    // Without a key the body comes back as stored. The key is set after the pass, so the re-reads
    // themselves must apply it, and the third body must also lose its 12-byte header to equal the
    // plain bytes.
    EXPECT_EQ(host.Reread(0).value().body, aes.cipher);
    EXPECT_EQ(TZ_FileEncryptKey(host.Handle(), TZ_ENCRYPT_AES, aes.key.data(), 16), TZ_SUCCESS);
    for (size_t n = 0; n < host.frames.size(); ++n) {
        EXPECT_EQ(host.Reread(n).value().body, aes.plain) << n;
    }
}

TEST(FileHandle, ASliceHasTrueOffsetsBeyondFourGibibytes)
{
    constexpr int64_t kFar = (int64_t{5} << 30) + 3;
    const Sample sample = WriteKvav(H264Clip());
    const TempFile file(sample.bytes);
    file.WriteAt(kFar, sample.bytes);

    // The slice starts 100 bytes before the second copy and ends at kFar - 100 + size + 99, one
    // byte short of its end. The last frame is cut and drops out, hence the - 1 below.
    const FileHost slice(file.Path(), {.slice = {{kFar - 100, std::ssize(sample.bytes) + 99}}});
    ASSERT_EQ(slice.frames.size(), sample.video.size() + sample.audio.size() - 1);
    EXPECT_EQ(slice.result, TZ_SUCCESS);
    EXPECT_EQ(slice.positions[0].frameOffset, kFar);
    EXPECT_EQ(slice.Reread(2).value().body, sample.video[1].bytes);

    // An empty slice, and one behind the end of the file whose start plus length would overflow 64
    // bits. Both end as a successful pass without frames.
    for (const auto& range : {std::pair<int64_t, int64_t>{1000, 0}, {INT64_MAX, INT64_MAX}}) {
        const FileHost nothing(file.Path(), {.slice = range});
        EXPECT_EQ(nothing.progress, Ints{100});
        EXPECT_EQ(nothing.result, TZ_SUCCESS);
    }
}

// Their frames are found through headers and tables, which a slice lacks.
TEST(FileHandle, ASliceOfAContainerThatListsItsFramesIsRefused)
{
    for (const Sample& sample :
         {WriteMp4(H264Clip()), WriteMkv(H264Clip()), WriteAsf(H264Clip()), WriteIfvFile(H264Clip())}) {
        const TempFile file(sample.bytes);
        // The whole file has to yield frames first. The slice then covers the same bytes, so the
        // refusal comes from slicing and not from the content.
        ASSERT_FALSE(FileHost(file.Path()).frames.empty());
        const FileHost slice(file.Path(), {.slice = {{0, std::ssize(sample.bytes)}}});
        EXPECT_TRUE(slice.frames.empty());
        EXPECT_EQ(slice.progress, Ints{100});
        EXPECT_EQ(slice.result, TZ_ERR_FILE_TYPE_UNSUPPORTED);
    }
}

TEST(FileHandle, OffsetsStayTrueAcrossReadBlocks)
{
    // Thirty pictures of 100,004 bytes do not line up with blocks of 1,048,576, so some lie across
    // a border and their offsets must still hold.
    const Clip clip(30, {Join({FromHex("00 00 00 01"), Filler(100000)}), TZ_SUBTYPE_I, 640, 480});
    const Bytes bytes = WriteHikPrivate(clip).bytes;
    const TempFile file(bytes);
    const FileHost host(file.Path());
    ASSERT_EQ(host.frames.size(), 60u);
    for (size_t n = 0; n < host.frames.size(); ++n) {
        EXPECT_TRUE(std::ranges::equal(
            host.frames[n].body, std::span(bytes).subspan(static_cast<size_t>(host.positions[n].bodyOffset),
                                                          host.frames[n].body.size())))
            << n;
    }
    EXPECT_EQ(host.progress.front(), 0);
    // One block as a share of the file: 104,857,600 divided by a little over 3 million, rounded
    // down.
    EXPECT_EQ(host.progress[30], static_cast<int32_t>(100 * kReadBlock / bytes.size()));
}

// A slice that runs past the end of the file holds what lies behind its start, and its progress counts that.
TEST(FileHandle, ASliceThatRunsPastTheEndGoesAsTheBytesItHolds)
{
    const Clip clip(30, {Join({FromHex("00 00 00 01"), Filler(100000)}), TZ_SUBTYPE_I, 640, 480});
    const Bytes bytes = WriteHikPrivate(clip).bytes;
    const TempFile file(bytes);
    const int64_t start = FileHost(file.Path()).positions.at(20).frameOffset;
    const TempFile rest(Bytes(bytes.begin() + static_cast<ptrdiff_t>(start), bytes.end()));
    // The same tail in a file of its own is the measure for the slice. Positions are not compared,
    // since they differ by start.
    const FileHost whole(rest.Path());
    ASSERT_GT(whole.progress.size(), 3u);
    // Both lengths reach past the end, and start + INT64_MAX would overflow. Measured against
    // INT64_MAX, progress would hardly leave 0.
    for (const int64_t length : {static_cast<int64_t>(bytes.size()), INT64_MAX}) {
        const FileHost slice(file.Path(), {.slice = {{start, length}}});
        EXPECT_EQ(slice.progress, whole.progress) << length;
        EXPECT_EQ(slice.frames, whole.frames) << length;
    }
}

TEST(FileHandle, IndexesALastFrameThatALiveStreamWouldHoldBack)
{
    const TempFile kvav(KvavFrame{.body = Filler(1)}.Write());
    EXPECT_EQ(FileHost(kvav.Path(), {.streamType = TZ_STREAM_KVAV}).frames.size(), 1u);

    const Bytes group = Join({HikPictureGroup(H264Clip().front(), 1), HikBlock(0x1001, Filler(80))});
    const TempFile hik(group);
    EXPECT_EQ(FileHost(hik.Path(), {.streamType = TZ_STREAM_HIK_PRIVATE}).frames.size(), 2u);
    // One byte less and the last block is no longer whole, so the end of the file releases
    // complete frames only.
    hik.Resize(group.size() - 1);
    EXPECT_EQ(FileHost(hik.Path(), {.streamType = TZ_STREAM_HIK_PRIVATE}).frames.size(), 1u);
}

TEST(FileHandle, AFileThatShrinksDuringThePassEndsItWithAReadError)
{
    const TempFile file(KvavEncryptedRecording(5 * kReadBlock / 2));
    // The cut from 2.5 to 1.5 blocks happens in the callback of the first frame, while later
    // blocks are still to be read.
    const FileHost host(file.Path(), {.onFrame = [&](FileHost&, size_t n) {
                            if (n == 0) {
                                file.Resize(3 * kReadBlock / 2);
                            }
                            return 0;
                        }});
    EXPECT_EQ(host.result, TZ_ERR_FILE_READ);
    // 1,572,864 bytes divided by the length of one frame, rounded down: whole frames before the
    // cut are reported, the cut one is not.
    EXPECT_EQ(host.frames.size(), 3 * kReadBlock / 2 / host.frames[0].data.size());
}

TEST(FileHandle, SharesTheFileWithTheRecorderThatIsStillWritingIt)
{
    const Sample sample = WriteKvav(H264Clip());
    const TempFile file;
    std::ofstream recorder(file.Path(), std::ios::binary);
    recorder.write(reinterpret_cast<const char*>(sample.bytes.data()), std::ssize(sample.bytes)).flush();

    const FileHost host(file.Path());
    ASSERT_EQ(host.frames.size(), sample.video.size() + sample.audio.size());
    // Writing must still work while the parser holds the file. The recorder closes before the
    // removal, because on Windows an open handle that does not share deletion would refuse it.
    EXPECT_TRUE(recorder.put('K').flush());
    recorder.close();
    EXPECT_EQ(std::remove(file.Path().c_str()), 0);
    EXPECT_EQ(host.Reread(0), host.frames[0]);
}

TEST(FileHandle, AnswersSeveralThreadsDuringThePass)
{
    const AesExample aes;
    const TempFile file(KvavEncryptedRecording(5 * kReadBlock / 2));
    const int32_t handle = TZ_CreateFileParser(file.Path().c_str(), nullptr, nullptr);
    std::mutex rereadInUse;  // the bytes of a re-read last until the next one
    const auto query = [&] {
        for (int32_t n = 0; n < 300;) {
            FRAME_POS_INFO position;
            TZ_FRAME_INFO record;
            uint32_t percent = 0;
            TZ_FileEncryptKey(handle, TZ_ENCRYPT_AES, aes.key.data(), 16);
            TZ_GetProcess(handle, &percent);
            if (Count(handle, TZ_FILTER_VIDEO_I) > n &&
                TZ_GetOneIndex(handle, n++, &position, nullptr) == TZ_SUCCESS) {
                const std::lock_guard lock(rereadInUse);
                ASSERT_EQ(TZ_GetFrameByIndex(handle, &position, &record), TZ_SUCCESS);
                ASSERT_EQ(Bytes(record.frameBody, record.frameBody + 64), aes.plain);
            }
        }
    };
    {
        // The jthreads join when this block closes, so the checks behind it run after the last
        // query.
        const std::jthread threads[] = {std::jthread(query), std::jthread(query), std::jthread(query)};
    }
    WaitForPass(handle);
    EXPECT_EQ(TZ_GetLastError(handle), TZ_SUCCESS);
    EXPECT_EQ(TZ_Destroy(handle), TZ_SUCCESS);
}

// The state of a host whose callback keeps calling the library.
struct BusyHost {
    static int32_t TZ_CALL OnIndex(void*, TZ_FRAME_INFO* frame, FRAME_POS_INFO* position, int32_t, void* user)
    {
        BusyHost& host = *static_cast<BusyHost*>(user);
        TZ_FRAME_INFO record;
        if (frame) {
            // The first calls can arrive before the result of TZ_CreateFileParser is stored, and
            // handle is then still 0. The outcome of the re-read is ignored here.
            TZ_GetFrameByIndex(host.handle, position, &record);
        }
        // Written on each call, so a frame reported after the end would turn it back to false and
        // fail the test.
        host.ended = !frame;
        ++host.calls;
        return 0;
    }

    std::atomic<int32_t> handle = 0;
    std::atomic<int> calls = 0;
    std::atomic<bool> ended = false;
};

TEST(FileHandle, CanBeDestroyedAtAnyMomentOfThePass)
{
    const TempFile file(KvavEncryptedRecording(5 * kReadBlock / 2));
    // Twenty rounds, at 0, 60 and so on up to 1140 callbacks; the first destroys right after
    // creation. The recording has to bring at least 1140 callbacks, or the waiting loop would not
    // end.
    for (int calls = 0; calls < 1200; calls += 60) {
        BusyHost host;
        host.handle = TZ_CreateFileParser(file.Path().c_str(), BusyHost::OnIndex, &host);
        while (host.calls < calls) {
            std::this_thread::yield();
        }
        // Destruction may cut the pass short, but it must still deliver the call with the null
        // frame before it returns, since host goes out of scope at the end of the round.
        EXPECT_EQ(TZ_Destroy(host.handle), TZ_SUCCESS);
        EXPECT_TRUE(host.ended) << "the last callback comes before the return";
        EXPECT_EQ(TZ_GetLastError(host.handle), TZ_ERR_INVALID_HANDLE);
    }
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
