/*
 * Builds small IFV files byte by byte, breaks chosen fields, and checks which frames a FileHost
 * indexes and which result code the chain of frame tables ends with. FileOf puts a header in front
 * of the tables and With overwrites one field, so a broken case can differ from a good file in a
 * single place. The frames come back either from indexing or through a Reread.
 */
#include "support/writers/ifvfile.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/files.h"
#include "support/host.h"

namespace Korvane::Tessaro::Test {
namespace {

// Offsets in bytes: the size and the count from the start of a frame table, the total length from
// the start of the file.
constexpr size_t kSizeField = 16;
constexpr size_t kCountField = 28;
constexpr size_t kTotalLengthField = 60;

// States the exact length of header and tables as the total length; a case that wants another one
// overwrites it.
Bytes FileOf(const Bytes& tables)
{
    return Join({IfvHeaderObjects(kIfvHeaderSize + tables.size(), "XVID"), tables});
}

// Works on its own copy. Four bytes are written, so offset + 4 must not pass the end.
Bytes With(Bytes bytes, size_t offset, size_t value)
{
    std::ranges::copy(ByteWriter().U32LE(value).Take(), &bytes[offset]);
    return bytes;
}

TEST(IfvFile, TheCodecCodeChoosesTheParser)
{
    const struct {
        const char* code;
        Clip clip;
        int32_t encodeType;
        int32_t width;
    } cases[] = {{"X264", H264Clip(), TZ_VIDEO_H264, 176},
                 {"m4s2", Mpeg4Clip(), TZ_VIDEO_MPEG4, 176},
                 {"XVID", Mpeg4Clip(), TZ_ENCODE_NONE, 0}};
    for (const auto& c : cases) {
        const TempFile file(WriteIfvFile(c.clip, c.code).bytes);
        const FileHost host(file.Path());
        // Index 6 has sequence number 7 and the time 240, which is 6 * 40. For XVID no codec or
        // width is filled in, yet the frame must still count as a key frame.
        const TZ_FRAME_INFO& key = host.frames.at(6).info;
        EXPECT_EQ(Numbers({key.encodeType, key.width, key.frameSubType, key.timeStamp, key.frameSeq,
                           key.deinterlace, key.streamType}),
                  Numbers({c.encodeType, c.width, TZ_SUBTYPE_I, 240, 7, 2, TZ_STREAM_IFV}));
        EXPECT_EQ(host.frames.at(7).info.frameSubType, TZ_SUBTYPE_P) << c.code;
    }
}

TEST(IfvFile, TheResultTellsHowTheChainEnded)
{
    const Bytes table = IfvFrameTable({{10, 20}, {30, 20}});
    const Bytes whole = FileOf(Join({table, IfvFrameTable({{12, 20}, {32, 20}})}));
    // A size of 2^32 - table.size() in this table would lead a 32-bit sum back to kIfvHeaderSize,
    // the first table, and round again without end.
    const size_t second = kIfvHeaderSize + table.size();
    const struct {
        const char* what;
        Bytes bytes;
        size_t frames;
        int32_t result;
    } cases[] = {
        {"bytes behind the total length", Join({whole, Filler(100)}), 4, TZ_SUCCESS},
        {"a table at the total length", With(whole, kTotalLengthField, second), 4, TZ_SUCCESS},
        {"an empty table", FileOf(Join({IfvFrameTable({}), table})), 2, TZ_SUCCESS},
        {"a wrong header object", With(whole, 68, 0), 0, TZ_ERR_FILE_FORMAT},
        {"another object", With(whole, second, 0), 2, TZ_ERR_FILE_FORMAT},
        {"a size of 0", With(whole, kIfvHeaderSize + kSizeField, 0), 2, TZ_ERR_FILE_FORMAT},
        {"a size that wraps", With(whole, second + kSizeField, 0 - table.size()), 4, TZ_ERR_FILE_FORMAT},
        {"too many entries", With(whole, kIfvHeaderSize + kCountField, UINT32_MAX), 4, TZ_ERR_FILE_FORMAT},
        {"cut before a table", Bytes(whole.data(), whole.data() + second), 2, TZ_ERR_FILE_READ},
        {"cut in an entry", Bytes(whole.begin(), whole.end() - 1), 3, TZ_ERR_FILE_READ},
        {"a frame beyond the end", FileOf(IfvFrameTable({{10, UINT32_MAX}, {30, 20}})), 1, TZ_ERR_FILE_READ},
        {"the same bytes over and over", FileOf(IfvFrameTable(std::vector<IfvEntry>(100, {0, 3000}))), 1,
         TZ_ERR_FILE_FORMAT},
    };
    for (const auto& c : cases) {
        const TempFile file(c.bytes);
        const FileHost host(file.Path(), {.streamType = TZ_STREAM_IFV});
        EXPECT_EQ(host.frames.size(), c.frames) << c.what;
        EXPECT_EQ(host.result, c.result) << c.what;
    }
}

TEST(IfvFile, AnEmptyFrameDoesNotHideTheNext)
{
    // Both entries start at 10. A reread of frame 1 that took the first match for the offset would
    // come back empty.
    const TempFile file(FileOf(IfvFrameTable({{10, 0}, {10, 20}})));
    const FileHost host(file.Path(), {.streamType = TZ_STREAM_IFV});
    EXPECT_EQ(Column(host.frames, &TZ_FRAME_INFO::frameDataLen), Numbers({0, 20}));
    EXPECT_EQ(host.Reread(1), host.frames.at(1));
}

TEST(IfvFile, AfterANegativeAnswerOnlyARereadGivesBytes)
{
    const Clip clip = H264Clip();
    const TempFile file(WriteIfvFile(clip).bytes);
    const FileHost host(file.Path(), {.onFrame = [](FileHost&, size_t) { return -1; }});
    ASSERT_EQ(host.frames.size(), clip.size());
    EXPECT_TRUE(host.frames[1].data.empty());
    EXPECT_EQ(host.Reread(1).value().body, clip[1].bytes);

    int32_t result = TZ_SUCCESS;
    // The file is indexed by now, so only the reread meets the missing bytes.
    file.Resize(0);
    host.Reread(1, &result);
    EXPECT_EQ(result, TZ_ERR_FILE_READ);
}

}  // namespace
}  // namespace Korvane::Tessaro::Test
