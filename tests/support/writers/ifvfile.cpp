/*
 * Writes a file of four header objects followed by frame tables, each holding up to five entries
 * and the frames they point to. WriteIfvFile builds the tables first, since the header states the
 * length of the whole file. Entry offsets count from the start of the file, so they rely on the
 * header taking exactly kIfvHeaderSize bytes.
 */
#include "support/writers/ifvfile.h"

#include <algorithm>

#include "tessaro/tessaro.h"

namespace Korvane::Tessaro::Test {
namespace {

constexpr size_t kTableHeadSize = 48;
constexpr size_t kEntrySize = 28;
constexpr size_t kEntriesPerTable = 5;

ByteWriter Object(std::string_view id, size_t size)
{
    // The size covers the whole object, with the 16-byte id and the size field itself.
    return ByteWriter().Add(FromHex(id)).U32LE(size);
}

}  // namespace

Bytes IfvHeaderObjects(size_t totalLength, std::string_view codec)
{
    // The objects take 68 + 56 + 48 + 28 = 200 bytes, which must stay equal to kIfvHeaderSize. The
    // codec has 20 bytes, from 36 to 56.
    return Join({Object("11D2D3AB BAA9CF11 8EE600C0 0C205365", 68).At(60).U32LE(totalLength).At(68).Take(),
                 Object("4152D186 1D31D011 A3A400A0 C90348F6", 56).U32LE(10).At(36).Text(codec).At(56).Take(),
                 Object("E3CB1A4B 0B10D011 A39B00A0 C90348F6", 48).At(48).Take(),
                 Object("20DBFE4C F675CF11 9C0F00A0 C90349CB", 28).At(28).Take()});
}

Bytes IfvFrameTable(const std::vector<IfvEntry>& entries, const Bytes& frames)
{
    const size_t size = kTableHeadSize + entries.size() * kEntrySize + frames.size();
    ByteWriter table = Object("74D40618 DFCA0945 A4BA9AAB CB96AAE8", size);
    table.At(28).U32LE(entries.size()).At(kTableHeadSize);
    for (const IfvEntry& entry : entries) {
        table.U32LE(entry.offset).U32LE(entry.length).U32LE(entry.time).Fill(8).U32LE(entry.kind).Fill(4);
    }
    return table.Add(frames).Take();
}

Sample WriteIfvFile(const Clip& clip, std::string_view codec)
{
    ByteWriter tables;
    for (size_t first = 0; first < clip.size(); first += kEntriesPerTable) {
        // The last table may be shorter: seven pictures make tables of five and two.
        const size_t count = std::min(kEntriesPerTable, clip.size() - first);
        // Where this table's first frame will lie. For a first table of five entries it is 200 + 0
        // + 48 + 140 = 388.
        const size_t start = kIfvHeaderSize + tables.Size() + kTableHeadSize + count * kEntrySize;
        std::vector<IfvEntry> entries;
        ByteWriter frames;
        for (size_t i = first; i < first + count; ++i) {
            // The offset is read before the frame is added. P and B pictures share kind 2.
            entries.push_back({start + frames.Size(), clip[i].bytes.size(), i * 400,
                               clip[i].subType == TZ_SUBTYPE_I ? 3u : 2u});
            frames.Add(clip[i].bytes);
        }
        tables.Add(IfvFrameTable(entries, frames.Take()));
    }
    const size_t totalLength = kIfvHeaderSize + tables.Size();
    return {.bytes = Join({IfvHeaderObjects(totalLength, codec), tables.Take()}), .video = clip};
}

}  // namespace Korvane::Tessaro::Test
