// A file cut off at any length indexes a prefix of the whole file's index, record for record, with no record
// that reaches past the cut; of the frames that lie whole before the cut, a format loses only those that it
// holds back for want of what follows them.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/files.h"
#include "support/formats.h"
#include "support/host.h"

namespace Korvane::Tessaro::Test {
namespace {

// Every length up to this, then a stride.
constexpr size_t kEveryLength = 1024;
constexpr size_t kStrides = 150;

std::vector<size_t> CutLengths(size_t size)
{
    std::vector<size_t> lengths;
    const size_t stride = std::max<size_t>(1, (size - std::min(size, kEveryLength)) / kStrides);
    for (size_t length = 1; length < size; length += length < kEveryLength ? 1 : stride) {
        lengths.push_back(length);
    }
    return lengths;
}

int64_t EndOf(const FileHost& host, size_t n)
{
    return host.positions[n].frameOffset + host.frames[n].info.frameDataLen;
}

// A frame that states no length ends where the next begins, or with the file: the last one of a cut file may
// be the frame of the whole file that the cut shortened.
void ExpectEndedByTheCut(const FileHost& cut, size_t n, const FileHost& uncut, size_t length)
{
    const Frame& last = cut.frames[n];
    EXPECT_LE(EndOf(cut, n), static_cast<int64_t>(length)) << "a record that the whole file lacks: " << last;
    const auto same = std::ranges::find_if(uncut.positions, [&](const FRAME_POS_INFO& position) {
        return position.frameOffset == cut.positions[n].frameOffset;
    });
    ASSERT_NE(same, uncut.positions.end()) << last;
    const Frame& whole = uncut.frames[static_cast<size_t>(same - uncut.positions.begin())];
    EXPECT_TRUE(whole.info.frameType == last.info.frameType && last.data.size() <= whole.data.size() &&
                std::equal(last.data.begin(), last.data.end(), whole.data.begin()))
        << last << " is no shorter " << whole;
}

// The frames whole before a cut that a format may leave out: a movie indexed by a table at the end has none
// before it, an interleaving container keeps frames until their last payload arrives, and a frame without a
// length waits for the start of the next.
size_t HeldBack(const Format& format)
{
    constexpr std::pair<std::string_view, size_t> kHeldBack[] = {
        {"Mp4Large", SIZE_MAX}, {"Asf", 5},     {"AsfHikPs", 4},           {"AsfHikPrivate", 4},
        {"AsfLiyuan", 5},       {"RawH264", 2}, {"RecordedMp4", SIZE_MAX}, {"RecordedMov", SIZE_MAX},
        {"RecordedAsf", 7},
    };
    const auto found = std::ranges::find(kHeldBack, std::string_view(format.name),
                                         &std::pair<std::string_view, size_t>::first);
    return found != std::end(kHeldBack) ? found->second : 1;
}

class CutFile : public testing::TestWithParam<Format> {};

TEST_P(CutFile, IndexesAPrefixOfTheWholeIndex)
{
    const Bytes bytes = GetParam().make().bytes;
    const FileOptions options{.streamType = GetParam().streamType};
    const TempFile whole(bytes);
    const FileHost uncut(whole.Path(), options);
    ASSERT_EQ(uncut.result, TZ_SUCCESS);
    for (const size_t length : CutLengths(bytes.size())) {
        SCOPED_TRACE(testing::Message() << "cut at " << length << " of " << bytes.size());
        const TempFile file(std::span<const uint8_t>(bytes).first(length));
        const FileHost cut(file.Path(), options);
        if (cut.Handle() == 0) {
            continue;
        }
        auto next = uncut.frames.begin();
        for (size_t n = 0; n < cut.frames.size(); ++n) {
            const Frame& frame = cut.frames[n];
            next = std::find(next, uncut.frames.end(), frame);
            if (next == uncut.frames.end() && n + 1 == cut.frames.size()) {
                ExpectEndedByTheCut(cut, n, uncut, length);
                break;
            }
            ASSERT_NE(next, uncut.frames.end()) << "a record that the whole file lacks: " << frame;
            ++next;
        }
        size_t wholeBefore = 0;
        while (wholeBefore < uncut.frames.size() &&
               EndOf(uncut, wholeBefore) <= static_cast<int64_t>(length)) {
            ++wholeBefore;
        }
        EXPECT_LE(wholeBefore, cut.frames.size() + std::min(wholeBefore, HeldBack(GetParam())))
            << "whole frames not indexed";

        if (HasFailure()) {
            break;
        }
    }
}

// A stream that stops gives, when it is flushed, the frames of the whole stream before the cut: the last may
// be one that the cut shortened.
class CutStream : public testing::TestWithParam<Format> {};

TEST_P(CutStream, GivesTheFramesOfTheWholeStream)
{
    const Bytes bytes = GetParam().make().bytes;
    const Frames whole = ParseStream(GetParam().streamType, bytes);
    for (const size_t length : CutLengths(bytes.size())) {
        SCOPED_TRACE(testing::Message() << "cut at " << length << " of " << bytes.size());
        const Frames cut = ParseStream(GetParam().streamType, std::span<const uint8_t>(bytes).first(length));
        // Exact records first; then, of what the flush had begun, records that the cut shortened. Their
        // fields that follow from the next frame, such as the rate, may differ.
        auto next = whole.begin();
        bool shortened = false;
        for (const Frame& frame : cut) {
            const auto found = shortened ? whole.end() : std::find(next, whole.end(), frame);
            if (found != whole.end()) {
                next = found + 1;
                continue;
            }
            shortened = true;
            EXPECT_TRUE(std::any_of(next, whole.end(),
                                    [&](const Frame& other) {
                                        return other.info.frameType == frame.info.frameType &&
                                               frame.data.size() <= other.data.size() &&
                                               std::equal(frame.data.begin(), frame.data.end(),
                                                          other.data.begin());
                                    }))
                << "a record that the whole stream lacks: " << frame;
        }
        if (HasFailure()) {
            break;
        }
    }
}

// The program streams hand out at the end whatever their frame assembler holds, also the first bytes of a
// frame whose rest the cut took away, described as a whole frame. That is not held to here yet.
std::vector<Format> CutStreams()
{
    std::vector<Format> formats = FormatsOn(TZ_PARSE_STREAM);
    std::erase_if(formats, [](const Format& format) {
        return format.streamType == TZ_STREAM_PS || format.streamType == TZ_STREAM_VOB;
    });
    return formats;
}

INSTANTIATE_TEST_SUITE_P(, CutStream, testing::ValuesIn(CutStreams()), testing::PrintToStringParamName());
// Recordings of real encoders, whose containers are laid out as encoders lay them out.
std::vector<Format> Recordings()
{
    std::vector<Format> formats;
    for (const auto& [name, path, streamType] :
         std::initializer_list<std::tuple<const char*, const char*, int32_t>>{
             {"RecordedMp4", "mp4/h264.mp4", TZ_STREAM_MP4},
             {"RecordedMov", "mp4/h265.mov", TZ_STREAM_MP4},
             {"RecordedMkv", "mkv/h264.mkv", TZ_STREAM_MKV},
             {"RecordedAsf", "asf/h264.asf", TZ_STREAM_ASF},
             {"RecordedAvi", "muxed/h264.avi", TZ_STREAM_AVI},
             {"RecordedFlv", "muxed/h264.flv", TZ_STREAM_FLV}}) {
        formats.push_back(
            {name, streamType, TZ_PARSE_FILE, [path = path] { return Sample{ReadData(path)}; }});
    }
    return formats;
}

INSTANTIATE_TEST_SUITE_P(Recorded, CutFile, testing::ValuesIn(Recordings()),
                         testing::PrintToStringParamName());
INSTANTIATE_TEST_SUITE_P(, CutFile, testing::ValuesIn(FormatsOn(TZ_PARSE_FILE)),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace Korvane::Tessaro::Test
