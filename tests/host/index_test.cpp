// The index keeps its records compactly; every query must answer as a plain list of what the index callback
// was given would.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "support/components.h"
#include "support/files.h"
#include "support/formats.h"
#include "support/host.h"
#include "support/writers/kvav.h"
#include "support/writers/mkv.h"

namespace Korvane::Tessaro::Test {
namespace {

// Every record the index callback was given, whole: its stale pointers too, which the queries give back.
class ReferenceStore {
public:
    explicit ReferenceStore(const std::string& path)
    {
        // Taken before the handle is created, because OnIndex needs the same mutex: callbacks on
        // the parser's thread wait until m_ended.wait releases it, so m_handle is set first and
        // the end cannot be missed. A refused file has no pass to wait for.
        std::unique_lock lock(m_mutex);
        m_handle = TZ_CreateFileParser(path.c_str(), OnIndex, this);
        if (m_handle != 0) {
            m_ended.wait(lock, [this] { return m_done; });
        }
    }
    // The parser holds this object's address as its user pointer, so a copy would share the handle
    // and destroy it twice.
    ReferenceStore(const ReferenceStore&) = delete;
    ReferenceStore& operator=(const ReferenceStore&) = delete;
    ~ReferenceStore() { TZ_Destroy(m_handle); }

    int32_t Handle() const { return m_handle; }

    // The records that match a filter, in their order.
    std::vector<FILE_INDEX_INFO> Select(int32_t filter) const
    {
        std::vector<FILE_INDEX_INFO> selected;
        std::ranges::copy_if(records, std::back_inserter(selected), [filter](const FILE_INDEX_INFO& record) {
            const TZ_FRAME_INFO& frame = record.frame;
            // The subtype counts for video alone. A record of another type, or a video of another
            // subtype, gets bit 0.
            const int32_t bit = frame.frameType == TZ_FRAME_AUDIO    ? TZ_FILTER_AUDIO
                                : frame.frameType == TZ_FRAME_DATA   ? TZ_FILTER_DATA
                                : frame.frameType != TZ_FRAME_VIDEO  ? 0
                                : frame.frameSubType == TZ_SUBTYPE_I ? TZ_FILTER_VIDEO_I
                                : frame.frameSubType == TZ_SUBTYPE_P ? TZ_FILTER_VIDEO_P
                                : frame.frameSubType == TZ_SUBTYPE_B ? TZ_FILTER_VIDEO_B
                                                                     : 0;
            // TZ_FILTER_ALL is tested by equality, not as a mask: it is the one filter that
            // selects records with bit 0. Any other value, negative ones too, works as a plain
            // mask.
            return filter == TZ_FILTER_ALL || (filter & bit) != 0;
        });
        return selected;
    }

    // The record that a frame offset finds: of those that share it, the first with bytes, else the last.
    size_t Find(int64_t frameOffset) const
    {
        // With lengths 0, 0, 7, 5 on one offset, found moves from record 0 to 1 to 2 and stays
        // there, since record 2 has bytes. With lengths 0, 0 it ends on record 1.
        std::optional<size_t> found;
        for (size_t n = 0; n < records.size(); ++n) {
            if (records[n].position.frameOffset == frameOffset &&
                (!found || records[*found].frame.frameDataLen == 0)) {
                found = n;
            }
        }
        // Throws when no record has the offset, so callers pass offsets taken from records.
        return found.value();
    }

    std::vector<FILE_INDEX_INFO> records;
    Frames frames;  // the same, with their bytes

private:
    static int32_t TZ_CALL OnIndex(void*, TZ_FRAME_INFO* frame, FRAME_POS_INFO* position, int32_t, void* user)
    {
        auto& self = *static_cast<ReferenceStore*>(user);
        const std::lock_guard lock(self.m_mutex);
        // A null frame marks the end of the pass. The notification is sent under the lock, so the
        // constructor goes on only after this call has let go of it.
        if (!frame) {
            self.m_done = true;
            self.m_ended.notify_one();
        } else {
            self.records.push_back({*position, *frame});
            // Frame copies the bytes now, while the pointers are still good; the entry in records
            // keeps the bare pointers.
            self.frames.emplace_back(*frame);
        }
        return 0;
    }

    int32_t m_handle = 0;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
};

// A record field by field, pointers as numbers: with 8-byte pointers a record has padding, which two copies
// of it need not share.
Bytes FieldsOf(const FILE_INDEX_INFO& record)
{
    const TZ_FRAME_INFO& frame = record.frame;
    // The position goes in as one run of raw bytes, which works as long as FRAME_POS_INFO has no
    // padding of its own.
    Bytes fields(reinterpret_cast<const uint8_t*>(&record.position),
                 reinterpret_cast<const uint8_t*>(&record.position + 1));
    const auto add = [&](size_t begin, size_t end) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&frame);
        fields.insert(fields.end(), bytes + begin, bytes + end);
    };
    // The address itself is added and not what it points to, so stale pointers can be compared
    // without being followed.
    const auto addPointer = [&](const void* pointer) {
        const auto address = reinterpret_cast<uintptr_t>(pointer);
        fields.insert(fields.end(), reinterpret_cast<const uint8_t*>(&address),
                      reinterpret_cast<const uint8_t*>(&address + 1));
    };
    // The ranges from here on follow the layout of TZ_FRAME_INFO and break off at each pointer,
    // since padding can sit around one. A field that falls outside these ranges would go
    // uncompared, so a change to the struct has to be carried over here.
    add(0, offsetof(TZ_FRAME_INFO, frameBody));
    addPointer(frame.frameBody);
    add(offsetof(TZ_FRAME_INFO, frameBodyLen), offsetof(TZ_FRAME_INFO, frameBodyLen) + sizeof(int32_t));
    addPointer(frame.frameData);
    add(offsetof(TZ_FRAME_INFO, frameDataLen), offsetof(TZ_FRAME_INFO, signatureEncryptAlgorithm) + 1);
    addPointer(frame.signatureEncDecData);
    add(offsetof(TZ_FRAME_INFO, rotationAngle), offsetof(TZ_FRAME_INFO, extB0Value) + sizeof(uint16_t));
    addPointer(frame.extB0Data);
    add(offsetof(TZ_FRAME_INFO, audioExtRate), offsetof(TZ_FRAME_INFO, audioExtRate) + sizeof(int32_t));
    addPointer(frame.codecExtraData);
    add(offsetof(TZ_FRAME_INFO, codecExtraLen),
        offsetof(TZ_FRAME_INFO, reserved3) + sizeof(TZ_FRAME_INFO::reserved3));
    addPointer(frame.extB1Text);
    // Ends with reserved4, so padding at the tail of the struct stays out.
    add(offsetof(TZ_FRAME_INFO, extB2SeqOffset),
        offsetof(TZ_FRAME_INFO, reserved4) + sizeof(TZ_FRAME_INFO::reserved4));
    return fields;
}

std::vector<Bytes> FieldsOf(const std::vector<FILE_INDEX_INFO>& records)
{
    std::vector<Bytes> fields;
    std::ranges::transform(records, std::back_inserter(fields),
                           [](const auto& record) { return FieldsOf(record); });
    return fields;
}

struct IndexCase {
    std::string name;
    Bytes bytes;
};

// PrintToStringParamName builds the test name from this output, so name has to be unique and made
// of letters, digits and underscores.
std::ostream& operator<<(std::ostream& stream, const IndexCase& file)
{
    return stream << file.name;
}

// KVAV pictures whose extensions change from frame to frame, and so their description.
Bytes ChangingDescriptions()
{
    ByteWriter file;
    for (uint32_t n = 1; n <= 40; ++n) {
        const bool key = n % 10 == 1;
        file.Add(KvavFrame{.kind = key          ? KvavFrame::kI
                                   : n % 3 == 0 ? KvavFrame::kAudio
                                                : KvavFrame::kP,
                           .sequence = n,
                           .timeStamp = static_cast<uint16_t>(40 * n),
                           .tags = KvavEncryptionTag(static_cast<uint8_t>(n % 4), 16 * n),
                           .body = Filler(200 + 16 * n, n)}
                     .Write());
    }
    return file.Take();
}

// Laced Matroska frames of no bytes, which share the offset of the frame after them: a picture behind an
// empty one, and empty AAC frames, which get their ADTS header, before frames with bytes.
Bytes SharedOffsets()
{
    const Bytes tracks = MkvTracks(
        {{1, "V_MPEG4/ISO/AVC", FromHex("01 42 00 0A FF E1 0002 6742 01 0002 68CE"),
          MkvElement(kMkvVideo, Join({MkvUnsigned(kMkvPixelWidth, 16), MkvUnsigned(kMkvPixelHeight, 16)}))},
         {2, "A_AAC", FromHex("1210"), MkvElement(kMkvAudio, {})}});
    Bytes blocks;
    // An empty frame in a lace takes no bytes, so the next one starts at the same place. The last
    // block has two empty frames in a row, which puts three frames on one offset and exercises the
    // loop in ReferenceStore::Find.
    for (const Bytes& block : {MkvBlockData(1, {{}, FromHex("00000002 6588")}, kMkvXiph),
                               MkvBlockData(2, {{}, FromHex("21 1A"), {}, FromHex("21 10")}, kMkvEbml),
                               MkvBlockData(1, {{}, {}, FromHex("00000002 4188")}, kMkvXiph)}) {
        blocks = Join({blocks, MkvElement(kMkvSimpleBlock, block)});
    }
    return MkvFile({tracks, MkvElement(kMkvCluster, blocks)});
}

std::vector<IndexCase> IndexCases()
{
    std::vector<IndexCase> cases;
    for (const Format& format : FormatsOn(TZ_PARSE_FILE)) {
        cases.push_back({format.name, format.make().bytes});
    }
    // Recordings of real encoders, with sound, dates, and frames at offsets that another frame claims.
    for (const char* name :
         {"mp4/h264.mp4", "mp4/h265.mov", "mp4/pcm.mov", "mp4/mjpeg.mov", "mkv/h264.mkv", "mkv/merged.mkv",
          "asf/two-audio.asf", "asf/msmpeg4.asf", "muxed/h264.avi", "muxed/h264.flv", "muxed/pcm.wav"}) {
        // GoogleTest refuses slashes and dots in parameter names, so "mp4/h264.mp4" becomes
        // "mp4_h264_mp4". The extension stays in, which keeps the .avi and .flv versions of
        // muxed/h264 apart.
        std::string caseName = name;
        std::ranges::replace_if(
            caseName, [](char c) { return !std::isalnum(c); }, '_');
        cases.push_back({caseName, ReadData(name)});
    }
    cases.push_back({"KvavChangingDescriptions", ChangingDescriptions()});
    cases.push_back({"MkvSharedOffsets", SharedOffsets()});
    return cases;
}

class IndexQueries : public testing::TestWithParam<IndexCase> {
protected:
    const TempFile m_file{GetParam().bytes};
};

// Besides the named bits and their unions, 31 sets the five lowest bits, 32 the next one alone, -2
// all but the lowest, and INT32_MIN just the sign bit. The expected answer for each comes from
// ReferenceStore::Select.
constexpr int32_t kFilters[] = {TZ_FILTER_ALL,
                                0,
                                TZ_FILTER_VIDEO_I,
                                TZ_FILTER_VIDEO_P,
                                TZ_FILTER_VIDEO_B,
                                TZ_FILTER_AUDIO,
                                TZ_FILTER_DATA,
                                TZ_FILTER_VIDEO_I | TZ_FILTER_AUDIO,
                                TZ_FILTER_VIDEO_P | TZ_FILTER_VIDEO_B | TZ_FILTER_DATA,
                                31,
                                -2,
                                INT32_MIN,
                                32};

TEST_P(IndexQueries, AnswerAsAListOfTheRecordsReported)
{
    const ReferenceStore store(m_file.Path());
    ASSERT_NE(store.Handle(), 0);
    // Without records the loops below would have nothing to compare and the test would pass idly.
    ASSERT_FALSE(store.records.empty());
    const int32_t handle = store.Handle();
    const auto size = static_cast<int32_t>(store.records.size());

    // Runs one step past either end, so -1 and size are checked as the nearest numbers out of
    // range.
    for (int32_t n = -1; n <= size; ++n) {
        FILE_INDEX_INFO record;
        const int32_t result = TZ_GetOneIndex(handle, n, &record.position, &record.frame);
        if (n < 0 || n == size) {
            EXPECT_EQ(result, TZ_ERR_INDEX_OUT_OF_RANGE) << n;
            continue;
        }
        ASSERT_EQ(result, TZ_SUCCESS) << n;
        // Pointers are part of the comparison: the query must give back the addresses that the
        // callback saw.
        EXPECT_EQ(FieldsOf(record), FieldsOf(store.records[static_cast<size_t>(n)])) << "record " << n;
    }

    for (const int32_t filter : kFilters) {
        SCOPED_TRACE(testing::Message() << "filter " << filter);
        const std::vector<FILE_INDEX_INFO> expected = store.Select(filter);
        int32_t count = -1;
        ASSERT_EQ(TZ_GetIndexCount(handle, filter, &count), TZ_SUCCESS);
        EXPECT_EQ(count, static_cast<int32_t>(expected.size()));
        // With 10 records of which 4 match, the limits are 11, 2, 1, 0 and -1, and the calls must
        // copy 4, 2, 1, 0 and 0.
        for (const int32_t max : {size + 1, static_cast<int32_t>(expected.size() / 2), 1, 0, -1}) {
            // One element more than there are records, so the largest limit, size + 1, still fits
            // the arrays.
            std::vector<FILE_INDEX_INFO> got(store.records.size() + 1);
            std::vector<FRAME_POS_INFO> positions(got.size());
            std::vector<TZ_FRAME_INFO> frames(got.size());
            ASSERT_EQ(TZ_GetAllIndex(handle, filter, positions.data(), frames.data(), max, &count),
                      TZ_SUCCESS);
            // A negative limit is raised to 0 before the cast; as a size_t, -1 would be huge and
            // every match would be expected.
            const auto copied = std::min(expected.size(), static_cast<size_t>(std::max(max, 0)));
            ASSERT_EQ(count, static_cast<int32_t>(copied)) << "at most " << max;
            got.resize(copied);
            for (size_t n = 0; n < copied; ++n) {
                got[n] = {positions[n], frames[n]};
            }
            EXPECT_EQ(FieldsOf(got), FieldsOf(std::vector(expected.begin(), expected.begin() + copied)))
                << "at most " << max;
            // Either array alone is filled as with both.
            std::vector<FRAME_POS_INFO> alone(got.size() + 1);
            // The array holds copied + 1 elements although max can be larger, so this relies on
            // the call writing no more than the matches.
            ASSERT_EQ(TZ_GetAllIndex(handle, filter, alone.data(), nullptr, max, &count), TZ_SUCCESS);
            EXPECT_EQ(count, static_cast<int32_t>(copied));
            EXPECT_EQ(std::memcmp(alone.data(), positions.data(), copied * sizeof(FRAME_POS_INFO)), 0);
        }
    }

    // A re-read, through the handle and through the component, finds the record that the offset stands for.
    const auto component = CreateFileParser();
    ASSERT_TRUE(component->open(m_file.Path().c_str()));
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    // The callback uses mutex, ended and done by reference, so the pass has to be over before they
    // go out of scope.
    ASSERT_TRUE(component->startParse([&](KeyValueMap& map, ITessaroData&) {
        const std::lock_guard lock(mutex);
        // A map without a frame type is the component's sign that the pass is over, as the null
        // frame is for the handle.
        done = !map.contains("frametype");
        ended.notify_one();
        return true;
    }));
    {
        std::unique_lock lock(mutex);
        // The predicate covers a pass that has already ended before this line is reached.
        ended.wait(lock, [&] { return done; });
    }
    for (size_t n = 0; n < store.records.size(); ++n) {
        FRAME_POS_INFO position = store.records[n].position;
        // Not simply record n: an empty record that shares its offset with the next one is re-read
        // as that next one, the frame with bytes.
        const Frame& expected = store.frames[store.Find(position.frameOffset)];
        TZ_FRAME_INFO frame;
        ASSERT_EQ(TZ_GetFrameByIndex(handle, &position, &frame), TZ_SUCCESS) << n;
        const Frame reread(frame);
        // A format may read a frame again with the headers around its payload.
        EXPECT_EQ(reread.body, expected.body) << "re-read of record " << n;
        // These fields are compared one by one instead of the whole frame, because frameData and
        // its length may differ when headers are read along.
        EXPECT_EQ(
            (std::vector<int32_t>{reread.info.frameType, reread.info.frameSubType, reread.info.frameSeq,
                                  reread.info.timeStamp, reread.info.frameBodyLen}),
            (std::vector<int32_t>{expected.info.frameType, expected.info.frameSubType, expected.info.frameSeq,
                                  expected.info.timeStamp, expected.info.frameBodyLen}))
            << "re-read of record " << n;

        // The file offset is the only key the component gets. It writes what it found back into
        // the same map, which is read again below.
        KeyValueMap index = {{"fileoffset", position.frameOffset}};
        Memory::TSharedPtr<ITessaroData> data;
        ASSERT_TRUE(component->getFrameDataByIndexInfo(index, data)) << n;
        // Compared with the re-read through the handle rather than with the frame from the pass,
        // as both re-reads must include the same headers.
        EXPECT_EQ(BytesOf(data), reread.data) << "the component's re-read of record " << n;
        EXPECT_EQ((std::vector<int64_t>{index["frameseq"], index["framebodylen"]}),
                  (std::vector<int64_t>{expected.info.frameSeq, expected.info.frameBodyLen}))
            << "the component's re-read of record " << n;
    }
    component->close();
}

// The cases are built when GoogleTest registers the tests, before the first one runs, so the
// recordings have to be readable by then.
INSTANTIATE_TEST_SUITE_P(, IndexQueries, testing::ValuesIn(IndexCases()), testing::PrintToStringParamName());

}  // namespace
}  // namespace Korvane::Tessaro::Test
