/*
 * Checks the file parser component against files that the tests write or read from the data
 * folder. A pass runs in the background after startParse and hands each frame to a callable, then
 * makes one last call without a frame; Pass copies what arrives and lets the test wait for that
 * last call. Where the right answer is not a constant, the same file goes through FileHost and
 * both results are compared, entry by entry. Later tests cover re-reading by offset, decryption,
 * error codes, logging, and calls from other threads or from the callable itself. Error codes are
 * kept per thread, so a test reads one on the thread whose call stored it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stop_token>
#include <thread>

#include "hestra/log.h"
#include "support/components.h"
#include "support/files.h"
#include "support/host.h"
#include "support/writers/kvav.h"
#include "support/writers/mp4.h"

namespace Korvane::Tessaro::Test {
namespace {

using Values = std::vector<int64_t>;

// Recordings sized as multiples of this, such as 3 * kReadBlock / 2 = 1,572,864 bytes, do not fit
// into one block of this size.
constexpr size_t kReadBlock = 1 << 20;
// The keys of the file summary. The last call of a pass carries these eight and "process", which
// makes the nine entries that the first test counts.
constexpr const char* kFileKeys[] = {"filelength", "videocount",    "audiocount",   "framecount",
                                     "createtime", "keyframecount", "maxframesize", "fileduration"};

// What the callable of a pass received.
class Pass {
public:
    // The callable keeps a pointer to this Pass, so the Pass must live until its last call: wait
    // before it leaves scope. Map and bytes are copied because the arguments belong to the caller.
    // A map without "frametype" marks the last call.
    IndexFunction Callable(bool answer = true)
    {
        return [this, answer](KeyValueMap& map, ITessaroData& data) {
            const std::lock_guard lock(m_mutex);
            m_maps.push_back(map);
            m_views.push_back(BytesOf(data));
            if (!map.contains("frametype")) {
                // Read here, inside the call, because the code is stored per thread and the
                // waiting test thread could not see it.
                m_lastCode = Hestra::getLastError();
                m_ended.notify_all();
            }
            return answer;
        };
    }

    // Until the last call of the pass.
    void Wait()
    {
        // The condition looks at the newest map only. A Pass used for a second pass would still
        // show the last call of the first and return at once, so every startParse here gets a Pass
        // of its own.
        std::unique_lock lock(m_mutex);
        m_ended.wait(lock, [this] { return !m_maps.empty() && !m_maps.back().contains("frametype"); });
    }

    // Usable while the pass runs. It returns a copy, since a reference into the vector could
    // dangle as soon as the next call appends.
    std::optional<KeyValueMap> MapAt(size_t n)
    {
        const std::lock_guard lock(m_mutex);
        return n < m_maps.size() ? std::optional(m_maps[n]) : std::nullopt;
    }

    // After Wait.
    const std::vector<KeyValueMap>& Maps() const { return m_maps; }
    // These accessors take no lock, which is sound only when no further call can come: after Wait,
    // or when startParse refused to begin.
    const std::vector<Bytes>& Views() const { return m_views; }

    // The code that the last call found stored on its thread.
    int LastCode() const { return m_lastCode; }

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    std::vector<KeyValueMap> m_maps;
    std::vector<Bytes> m_views;
    // No test expects -5 as the code of a last call, so a value that was never stored shows up as
    // a failure.
    int m_lastCode = -5;
};

// Runs a whole pass and returns the parser still open, ready for re-reads. The check for 0 holds
// for the start alone; how the pass itself ended is in pass.LastCode().
Owned<IFileParser> Index(const std::string& path, Pass& pass, const char* streamTypeName = "UNKNOWN",
                         bool answer = true)
{
    auto parser = CreateFileParser(streamTypeName);
    EXPECT_TRUE(parser->open(path.c_str()));
    EXPECT_TRUE(parser->startParse(pass.Callable(answer)));
    EXPECT_EQ(Hestra::getLastError(), 0);
    pass.Wait();
    return parser;
}

// The first bytes of the body, which AesExample's cipher or plain text fill in the frames that the tests
// write.
Bytes EncryptedPart(const Bytes& data, KeyValueMap map)
{
    // The map is taken by value because operator[] may insert. A range that reaches past the data
    // gives empty bytes, so the comparison fails in the test instead of reading outside the
    // buffer.
    const size_t begin = static_cast<size_t>(map["headerlen"]);
    const size_t size = std::min<size_t>(64, static_cast<size_t>(map["framebodylen"]));
    return begin + size <= data.size() ? Bytes(data.begin() + begin, data.begin() + begin + size) : Bytes();
}

TEST(FileComponent, IndexesAndRereadsAsAFileHandleDoes)
{
    const Bytes body = Filler(1000);
    Bytes badTrailer = KvavFrame{.body = body}.Write();
    badTrailer.back() = 1;
    const Bytes blockGrid = FromHex(
        "99 02 01 4001 F000 00"
        "0100 0200 0300 0400 10000000 00000000  0500 0600 0700 0800 20000000 00000000");
    // Each frame brings one special case: a tag with a block grid, a changed last byte, a checksum
    // tag, an audio frame, and then an encrypted recording longer than one block.
    const TempFile file(Join({
        KvavFrame{.kind = KvavFrame::kI, .tags = blockGrid, .body = body}.Write(),
        badTrailer,
        KvavFrame{.kind = KvavFrame::kP, .tags = KvavCrcTag({}), .body = body}.Write(),
        KvavFrame{.kind = KvavFrame::kAudio, .body = body}.Write(),
        KvavEncryptedRecording(3 * kReadBlock / 2),
    }));
    Pass pass;
    const auto parser = Index(file.Path(), pass);
    const FileHost host(file.Path());
    const auto& maps = pass.Maps();
    // One call for each frame and one more for the end, so maps[n] and host.frames[n] describe the
    // same frame for every n below the host's count.
    ASSERT_EQ(maps.size(), host.frames.size() + 1);
    for (size_t n = 0; n < host.frames.size(); ++n) {
        KeyValueMap map = maps[n];
        const TZ_FRAME_INFO& record = host.frames[n].info;
        EXPECT_EQ(
            (Values{map["fileoffset"], map["process"], map["frameseq"], map["valid"], map["framedatalen"]}),
            (Values{host.positions[n].frameOffset, host.progress[n], record.frameSeq, record.valid,
                    record.frameDataLen}))
            << n;
        EXPECT_EQ(pass.Views()[n], host.frames[n].data) << n;
    }
    KeyValueMap grid = maps[0];
    EXPECT_EQ((Values{grid["n_slice"], grid["width"], grid["blockpos_right_2"], grid["filelength"]}),
              (Values{2, 320, 7, 0}));
    // The frame whose last byte was changed is still handed out, marked in "valid", rather than
    // dropped.
    EXPECT_EQ(maps[1].at("valid"), 4);

    // The last call: the summary and the progress, with no frame.
    KeyValueMap last = maps.back();
    // The size is checked before operator[] is used on this map, because reading an absent key
    // would add it and change the count.
    EXPECT_EQ(last.size(), 9u);
    EXPECT_EQ(last["process"], 100);
    EXPECT_TRUE(pass.Views().back().empty());

    unsigned percent = 0;
    EXPECT_TRUE(parser->getProcess(percent));
    EXPECT_EQ(percent, 100u);

    // Only the offset goes in. The call must find the frame by it and fill the rest of the map,
    // which is then compared with what the pass reported for that frame.
    for (const size_t n : {size_t{0}, size_t{2}, host.frames.size() - 1}) {
        KeyValueMap index = {{"fileoffset", maps[n].at("fileoffset")}};
        Memory::TSharedPtr<ITessaroData> data;
        ASSERT_TRUE(parser->getFrameDataByIndexInfo(index, data)) << n;
        EXPECT_EQ(BytesOf(data), pass.Views()[n]);
        KeyValueMap indexed = maps[n];
        for (const char* key :
             {"frametype", "frameseq", "headerlen", "framebodylen", "width", "filelength"}) {
            EXPECT_EQ(index[key], indexed[key]) << key << " of frame " << n;
        }
    }

    // An empty map asks for offset 0; an offset where no frame begins is no frame, with no error code.
    KeyValueMap empty;
    Memory::TSharedPtr<ITessaroData> data;
    ASSERT_TRUE(parser->getFrameDataByIndexInfo(empty, data));
    EXPECT_EQ(BytesOf(data), pass.Views()[0]);
    // Offset 1 lies inside the first frame. The other two take the extremes of the type, where
    // adding offset and header length would overflow a signed 64-bit value.
    const KeyValueMap astray[] = {{{"fileoffset", 1}},
                                  {{"fileoffset", INT64_MAX}, {"headerlen", INT64_MAX}},
                                  {{"fileoffset", INT64_MIN}, {"headerlen", -1}}};
    for (KeyValueMap index : astray) {
        // A value that the call does not produce is planted first, so reading 0 afterwards proves
        // that the call stored it and did not just leave an old 0.
        Hestra::setLastError(-5);
        EXPECT_FALSE(parser->getFrameDataByIndexInfo(index, data));
        EXPECT_EQ(Hestra::getLastError(), 0);
    }

    // The index still knows the frame at offset 0, but its 1000-byte body no longer fits into 100
    // bytes. That is a read error with code 6, unlike the unknown offsets above, which give 0.
    file.Resize(100);
    EXPECT_FALSE(parser->getFrameDataByIndexInfo(empty, data));
    EXPECT_EQ(Hestra::getLastError(), 6);

    EXPECT_TRUE(parser->close());
    EXPECT_FALSE(parser->getFrameDataByIndexInfo(empty, data));
}

TEST(FileComponent, ReportsWhatCannotBeOpenedOrIndexed)
{
    const auto parser = CreateFileParser();
    const TempFile noise(Filler(2 * kReadBlock));
    const std::string missing = DataPath("missing");
    // The first two fail in open with 5, and startParse then reports 5 as well. The noise file
    // opens, leaves the planted -5 alone, and is refused by startParse with 2. One parser serves
    // all three, so a failed open must not spoil the next.
    const std::pair<const char*, int> failures[] = {
        {nullptr, 5}, {missing.c_str(), 5}, {noise.Path().c_str(), 2}};
    for (const auto& [path, code] : failures) {
        Hestra::setLastError(-5);
        EXPECT_EQ(parser->open(path), code != 5);
        EXPECT_EQ(Hestra::getLastError(), code == 5 ? 5 : -5);
        Pass pass;
        EXPECT_FALSE(parser->startParse(pass.Callable()));
        EXPECT_EQ(Hestra::getLastError(), code);
        // Read without Wait, which would block forever here: a refused start makes no call.
        EXPECT_TRUE(pass.Maps().empty());
    }

    KeyValueMap info;
    EXPECT_TRUE(parser->getFileInfo(info));
    // Without a summary all eight keys are still present, each 0. Counting comes first because
    // info[key] would create a missing one.
    EXPECT_EQ(info.size(), 8u);
    for (const char* key : kFileKeys) {
        EXPECT_EQ(info[key], 0) << key;
    }
}

// A pass that fails says so once it is over: to getProcess on any thread, and to the last call of the
// callable on its own. Nothing else changes: startParse succeeds, for the pass begins.
TEST(FileComponent, TellsThePassResultOnceThePassIsOver)
{
    const Bytes movieLast = WriteMp4(H264Clip(), {.movieFirst = false}).bytes;
    const Bytes movieFirst = WriteMp4(H264Clip()).bytes;
    // Gives the position of the box's type text, which follows the box's four-byte size field.
    // Cutting 100 bytes earlier therefore removes the whole box and the end of what stands before
    // it.
    const auto movieAt = [](const Bytes& bytes) {
        const Bytes type = FromText("moov");
        return static_cast<size_t>(std::search(bytes.begin(), bytes.end(), type.begin(), type.end()) -
                                   bytes.begin());
    };
    const struct {
        const char* what;
        Bytes bytes;
        int32_t result;
        int code;
    } cases[] = {
        {"whole", movieFirst, TZ_SUCCESS, 0},
        {"cut before its movie box", Bytes(movieLast.begin(), movieLast.begin() + movieAt(movieLast) - 100),
         TZ_ERR_FILE_FORMAT, 7},
        {"cut in its media", Bytes(movieFirst.begin(), movieFirst.end() - 100), TZ_ERR_FILE_READ, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempFile file(c.bytes);
        EXPECT_EQ(FileHost(file.Path()).result, c.result);

        Pass pass;
        const auto parser = Index(file.Path(), pass);
        EXPECT_EQ(pass.LastCode(), c.code);
        // Two fresh threads, one after the other: the second must get the same code as the first,
        // so asking does not use the code up. The percentage is 100 even for a pass that failed.
        for (int thread = 0; thread < 2; ++thread) {
            std::thread([&] {
                Hestra::setLastError(-5);
                unsigned percent = 0;
                EXPECT_TRUE(parser->getProcess(percent));
                EXPECT_EQ(percent, 100u);
                EXPECT_EQ(Hestra::getLastError(), c.code);
            }).join();
        }
    }
}

TEST(FileComponent, SummarisesAnMp4FileAndHonoursAFalseAnswer)
{
    const std::string path = DataPath("mp4/h264.mp4");
    Pass detected;
    const auto parser = Index(path, detected);
    Pass told;
    // The returned parser is dropped at once, which is fine because Index has already waited for
    // the end of the pass.
    Index(path, told, "MP4");
    ASSERT_GT(detected.Maps().size(), 10u);
    EXPECT_EQ(told.Maps().size(), detected.Maps().size());

    KeyValueMap info;
    EXPECT_TRUE(parser->getFileInfo(info));
    EXPECT_EQ(info["filelength"], static_cast<int64_t>(ReadFile(path).size()));
    EXPECT_GT(info["videocount"], 0);
    KeyValueMap last = detected.Maps().back();
    for (const char* key : kFileKeys) {
        EXPECT_EQ(last[key], info[key]) << key;
    }

    // The summary stays after the pass, and belongs to its file: a file without one, opened next on the same
    // object, has none in its records nor afterwards.
    EXPECT_TRUE(parser->close());
    EXPECT_TRUE(parser->getFileInfo(info));
    EXPECT_EQ(info["filelength"], static_cast<int64_t>(ReadFile(path).size()));
    const TempFile other(KvavFrame{.body = Filler(1000)}.Write());
    ASSERT_TRUE(parser->open(other.Path().c_str()));
    Pass next;
    ASSERT_TRUE(parser->startParse(next.Callable()));
    next.Wait();
    info.clear();
    EXPECT_TRUE(parser->getFileInfo(info));
    // The first record, the last call and the later query are all checked, since the summary of
    // the earlier MP4 file could linger in any of them.
    for (KeyValueMap map : {next.Maps().front(), next.Maps().back(), info}) {
        for (const char* key : kFileKeys) {
            EXPECT_EQ(map[key], 0) << key;
        }
    }

    // The callable's false goes to the file's analyzer as a negative answer of the C callback.
    Pass refusing;
    Index(path, refusing, "MP4", false);
    // The test does not state how many frames a negative answer lets through, only that the
    // component and the C interface agree on them.
    const FileHost host(path, {.streamType = TZ_STREAM_MP4, .onFrame = [](FileHost&, size_t) { return -1; }});
    ASSERT_EQ(refusing.Maps().size(), host.frames.size() + 1);
    for (size_t n = 0; n < host.frames.size(); ++n) {
        EXPECT_EQ(refusing.Views()[n], host.frames[n].data) << n;
    }
}

TEST(FileComponent, DecryptsWithAKeyGivenBeforeOrAfterTheStart)
{
    const AesExample aes;
    const TempFile file(KvavEncryptedRecording(3 * kReadBlock / 2));

    const auto before = CreateFileParser("KVAV");
    // The key is set before open, so opening a file must not clear it.
    EXPECT_TRUE(before->setExtInfo("encryptkey_aes", aes.key.data(), 16));
    Pass clear;
    EXPECT_TRUE(before->open(file.Path().c_str()));
    EXPECT_TRUE(before->startParse(clear.Callable()));
    clear.Wait();
    KeyValueMap first = clear.Maps()[0];
    EXPECT_EQ(first["encrypttype"], TZ_ENCRYPT_AES);
    EXPECT_EQ(EncryptedPart(clear.Views()[0], first), aes.plain);

    Pass stored;
    const auto after = Index(file.Path(), stored, "KVAV");
    const auto rereadBody = [&](size_t n) {
        KeyValueMap index = stored.Maps()[n];
        Memory::TSharedPtr<ITessaroData> data;
        EXPECT_TRUE(after->getFrameDataByIndexInfo(index, data));
        return EncryptedPart(BytesOf(data), index);
    };
    // The pass ran without a key, so the body comes back as cipher text. Once the key is set, the
    // same index entries give plain text with no new pass: decryption takes place at each re-read.
    EXPECT_EQ(rereadBody(0), aes.cipher);
    EXPECT_TRUE(after->setExtInfo("encryptkey_aes", aes.key.data(), 16));
    EXPECT_EQ(Hestra::getLastError(), 0);
    // The final map has no frame, so with N frames there are N + 1 maps and the last frame stands
    // at size() - 2.
    const size_t last = stored.Maps().size() - 2;
    for (const size_t n : {size_t{0}, size_t{1}, last}) {
        EXPECT_EQ(rereadBody(n), aes.plain) << n;
    }

    // The key stays for the next pass.
    EXPECT_TRUE(after->close());
    Pass again;
    // No open comes between close and this start: the parser begins again on the file it had.
    EXPECT_TRUE(after->startParse(again.Callable()));
    again.Wait();
    EXPECT_EQ(EncryptedPart(again.Views()[last], again.Maps()[last]), aes.plain);
}

struct LogLines {
    // The sink is a plain function pointer without a context argument, hence the static members,
    // and the lock is there because a pass logs from its own thread too.
    static void Sink(Hestra::LogLevel, const char* line)
    {
        const std::lock_guard lock(mutex);
        lines.emplace_back(line);
    }

    static inline std::mutex mutex;
    static inline std::vector<std::string> lines;
};

TEST(FileComponent, NeverTellsAPasswordOrAKey)
{
    // Exactly 16 characters, so that the same text can serve as password, as part of the file name
    // and as AES key, and one search finds a leak of any of them.
    const std::string secret = "s3cr3t-of-16byte";
    Hestra::setLogSink(&LogLines::Sink);
    const auto remote = CreateFileParser();
    const std::string path = "nmb://user:" + secret + "@127.0.0.1:1/" + secret + ".mp4";
    EXPECT_FALSE(remote->open(path.c_str()));
    EXPECT_FALSE(remote->startParse(nullptr));
    const std::string message = Hestra::getErrorMessage(Hestra::getLastError());

    Pass pass;
    const auto local = CreateFileParser("MP4");
    EXPECT_TRUE(local->setExtInfo("encryptkey_aes", secret.data(), 16));
    EXPECT_TRUE(local->open(DataPath("mp4/h264.mp4").c_str()));
    EXPECT_TRUE(local->startParse(pass.Callable()));
    pass.Wait();
    // Removed only after Wait, so that the lines written during the pass are collected too.
    Hestra::setLogSink(nullptr);

    const std::lock_guard lock(LogLines::mutex);
    // With no lines collected, the loop below would pass without having checked anything.
    EXPECT_FALSE(LogLines::lines.empty());
    for (const std::string& line : LogLines::lines) {
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
    EXPECT_EQ(message.find(secret), std::string::npos);
}

TEST(FileComponent, AnswersSeveralThreadsDuringThePass)
{
    const AesExample aes;
    const TempFile file(KvavEncryptedRecording(5 * kReadBlock / 2));
    const auto parser = CreateFileParser();
    ASSERT_TRUE(parser->setExtInfo("encryptkey_aes", aes.key.data(), 16));
    ASSERT_TRUE(parser->open(file.Path().c_str()));
    Pass pass;
    ASSERT_TRUE(parser->startParse(pass.Callable()));
    const auto query = [&] {
        std::vector<Memory::TSharedPtr<ITessaroData>> kept;
        // n moves on only after a successful re-read; an entry that the pass has not delivered yet
        // is tried again. The highest entry asked for is 290, so the recording needs at least 291
        // frames or the loop would not end.
        for (size_t n = 0; n < 300;) {
            unsigned percent = 0;
            KeyValueMap info;
            EXPECT_TRUE(parser->getProcess(percent));
            EXPECT_TRUE(parser->getFileInfo(info));
            std::optional<KeyValueMap> index = pass.MapAt(n);
            if (!index || !index->contains("frametype")) {
                std::this_thread::yield();
                continue;
            }
            Memory::TSharedPtr<ITessaroData> data;
            ASSERT_TRUE(parser->getFrameDataByIndexInfo(*index, data));
            // The views are held until all reads are done and checked only then, so a buffer
            // shared between reads would be noticed.
            kept.push_back(data);
            n += 10;
        }
        // Each view holds its own bytes, whatever the other threads read meanwhile.
        for (const auto& data : kept) {
            const Bytes bytes = BytesOf(data);
            ASSERT_GT(bytes.size(), 100u);
            // Counted from the end, so the header length does not matter: the 64 plain bytes run
            // from 2072 to 2008 bytes before the end of the frame.
            EXPECT_EQ(Bytes(bytes.end() - 8 - 2000 - 64, bytes.end() - 8 - 2000), aes.plain);
        }
    };
    {
        // The threads are joined at the end of this block, before the parser is closed and while
        // everything they refer to still exists.
        const std::jthread threads[] = {std::jthread(query), std::jthread(query), std::jthread(query)};
    }
    pass.Wait();
    EXPECT_TRUE(parser->close());
}

// Re-reads may run while the thread that started the pass closes it or starts the next: each either finds no
// frame or gives the bytes of the one it asked for, never bytes of an index that was forgotten meanwhile.
// Large frames keep the copy long enough for the close to land in it.
TEST(FileComponent, RereadsWhileThePassIsClosedOrRestarted)
{
    const Bytes body = Filler(kReadBlock);
    const TempFile file(Join(
        {KvavFrame{.sequence = 1, .body = body}.Write(), KvavFrame{.sequence = 2, .body = body}.Write()}));
    Pass pass;
    const auto parser = Index(file.Path(), pass);
    // Copied before the threads start, so they compare against values that no later pass touches.
    const KeyValueMap first = pass.Maps()[0];
    const Bytes expected = pass.Views()[0];
    std::atomic<int> found = 0;
    // The threads end when they are destroyed, also when a failed check leaves the block early.
    const auto reread = [&](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            KeyValueMap index = first;
            Memory::TSharedPtr<ITessaroData> data;
            // A refusal is a valid outcome at any moment here; only wrong bytes count as a
            // failure.
            if (parser->getFrameDataByIndexInfo(index, data)) {
                EXPECT_EQ(BytesOf(data), expected);
                ++found;
            }
        }
    };
    {
        // Index left its pass open, so the first round restarts over an existing index, while the
        // later rounds start after a close.
        const std::jthread threads[] = {std::jthread(reread), std::jthread(reread), std::jthread(reread)};
        for (int round = 0; round < 40; ++round) {
            Pass again;
            // A pass that was refused would never end.
            ASSERT_TRUE(parser->startParse(again.Callable()));
            again.Wait();
            // Leaves the new index in place for a moment, so that re-reads succeed and some are
            // under way when close comes.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_TRUE(parser->close());
        }
    }
    // If every re-read had been refused, no bytes would have been compared and the test would
    // prove nothing.
    EXPECT_GT(found, 0);
}

// Signals when the callable that holds it is destroyed, which happens with its parser.
struct Farewell {
    explicit Farewell(std::promise<void>& promise) : gone(&promise) {}
    // A copy takes the pointer away from its source, so of several copies only one signals.
    // Setting the promise twice would throw, and from a destructor that ends the program.
    Farewell(const Farewell& other) : gone(std::exchange(const_cast<Farewell&>(other).gone, nullptr)) {}
    ~Farewell()
    {
        if (gone) {
            gone->set_value();
        }
    }
    std::promise<void>* gone;
};

TEST(FileComponent, CanBeReleasedFromItsOwnCallable)
{
    const TempFile file(KvavEncryptedRecording(3 * kReadBlock / 2));
    auto parser = CreateFileParser();
    ASSERT_TRUE(parser->open(file.Path().c_str()));
    std::promise<void> gone;
    std::atomic<int> calls = 0;
    // Starts as true so that the test also fails if the second call never comes. It turns false
    // only when startParse was refused during the running pass and the code was 3.
    std::atomic<bool> restarted = true;
    // The owner gives the parser up, so nothing but the callable's third call releases it.
    IFileParser* const raw = parser.release();
    ASSERT_TRUE(raw->startParse(
        [raw, &calls, &restarted, farewell = std::make_shared<Farewell>(gone)](KeyValueMap&, ITessaroData&) {
            if (++calls == 2) {
                restarted = raw->startParse(nullptr);
                restarted = restarted || Hestra::getLastError() != 3;
            } else if (calls == 3) {
                // The release comes in the middle of a call, so the callable has to stay alive
                // until it returns. The file must produce at least three calls, otherwise the
                // parser is not released and the wait below never ends.
                raw->release();
            }
            return true;
        }));
    // The callable refers to locals of this test, so the test may not return before the callable
    // is destroyed.
    gone.get_future().wait();
    EXPECT_FALSE(restarted);
    EXPECT_GE(calls, 3);
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
