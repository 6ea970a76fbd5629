/*
 * Builds MP4 files from nested boxes. WriteMp4 stores pictures and sounds alternately as media,
 * while AddSample notes each size and offset in its track. FileOf then turns these offsets, which
 * count from the start of the media, into file offsets and joins the boxes in the order the
 * options ask for. The expected sounds carry an ADTS header that the file itself doesn't store.
 */
#include "support/writers/mp4.h"

#include <algorithm>

#include "support/writers/stored.h"
#include "tessaro/tessaro.h"

namespace Korvane::Tessaro::Test {
namespace {

constexpr uint32_t kPicturesPerSecond = 25;
constexpr size_t kAudioSize = 100;

Bytes Descriptor(uint8_t tag, const Bytes& content)
{
    // Seven bits to a byte, the first flagged as continued: 200 becomes 81 48. Two bytes hold
    // sizes up to 16383.
    const size_t size = content.size();
    return ByteWriter().U8(tag).U8(0x80 | size >> 7).U8(size & 0x7F).Add(content).Take();
}

ByteWriter Times(bool wide, uint32_t timescale, uint64_t duration)
{
    const size_t width = wide ? 8 : 4;
    ByteWriter box;
    // `wide` doubles as the version, as version 1 boxes have 64-bit times. The filled field is the
    // modification time.
    box.U8(wide).U24BE(0).BigEndian(kMp4CreationTime, width).Fill(width);
    return box.U32BE(timescale).BigEndian(duration, width);
}

template <typename Entry, typename Write>
Bytes Table(std::string_view type, const std::optional<std::vector<Entry>>& entries, Write write)
{
    // No value means no box, while an empty vector still gives a box with a count of 0. The
    // difference matters for stss, whose absence makes each sample a sync sample.
    if (!entries) {
        return {};
    }
    ByteWriter table;
    table.U32BE(0).U32BE(entries->size());
    for (const Entry& entry : *entries) {
        write(table, entry);
    }
    return Mp4Box(type, table.Take());
}

Bytes SizeTable(const Mp4Track& track)
{
    uint64_t timed = 0;
    for (const auto& [count, duration] : track.times) {
        timed += count;
    }
    ByteWriter table;
    // With a fixed size the count comes from the time runs, as `sizes` can then be empty. Entries
    // of `sizes` are written in either case.
    table.U32BE(0).U32BE(track.fixedSize).U32BE(track.fixedSize != 0 ? timed : track.sizes.size());
    for (const uint32_t size : track.sizes) {
        table.U32BE(size);
    }
    return Mp4Box("stsz", table.Take());
}

Bytes TrackBox(const Mp4Track& track, size_t id, bool wide)
{
    const Bytes tables = Join({
        Mp4Box("stsd", ByteWriter().U32BE(0).U32BE(1).Add(track.entry).Take()),
        Table("stts", std::optional(track.times),
              [](ByteWriter& out, auto run) { out.U32BE(run.first).U32BE(run.second); }),
        Table("stss", track.syncSamples, [](ByteWriter& out, uint32_t number) { out.U32BE(number); }),
        Table("stsc", track.chunkRuns,
              [](ByteWriter& out, auto run) { out.U32BE(run.first).U32BE(run.second).U32BE(1); }),
        SizeTable(track),
        Table(wide ? "co64" : "stco", track.chunkOffsets,
              [wide](ByteWriter& out, uint64_t offset) { out.BigEndian(offset, wide ? 8 : 4); }),
    });
    const Bytes media = Join({
        Mp4Box("mdhd", Times(wide, track.timescale, 0).Fill(4).Take()),
        Mp4Box("hdlr", ByteWriter().At(8).Text(track.handler).Fill(13).Take()),
        Mp4Box("minf", Mp4Box("stbl", tables)),
    });
    // A version 0 header of 84 bytes, in wide files too. Flags 3 mark the track as enabled and
    // used in the movie.
    const Bytes header = Mp4Box("tkhd", ByteWriter().U32BE(3).At(12).U32BE(id).At(84).Take());
    return Mp4Box("trak", Join({header, Mp4Box("mdia", media)}));
}

// Each sample is a chunk.
Mp4Track TrackOf(std::string handler, Bytes entry, size_t count)
{
    // Each sample lasts 90000 / 25 = 3600 ticks. `chunkOffsets` gets an empty vector rather than
    // no value, because AddSample and FileOf dereference it.
    return {.handler = std::move(handler),
            .entry = std::move(entry),
            .times = {{static_cast<uint32_t>(count), 90000 / kPicturesPerSecond}},
            .chunkRuns = Mp4Track::Pairs{{1, 1}},
            .chunkOffsets = std::vector<uint64_t>()};
}

void AddSample(Mp4Track& track, ByteWriter& media, const Bytes& sample)
{
    track.sizes.push_back(static_cast<uint32_t>(sample.size()));
    // Must run before the sample is added, while the media's size is still the sample's start.
    track.chunkOffsets->push_back(media.Size());
    media.Add(sample);
}

// Takes chunk offsets that count from the start of the media.
Bytes FileOf(std::vector<Mp4Track> tracks, const Bytes& media, const Mp4Options& options)
{
    const Bytes type = Mp4Box("ftyp", FromText(std::string_view("isom\0\0\0\0isom", 12)));
    const Bytes mediaBox = options.wide
                               ? ByteWriter().U32BE(1).Text("mdat").U64BE(16 + media.size()).Add(media).Take()
                               : Mp4Box("mdat", media);
    const auto movie = [&] {
        return Mp4MovieBox(tracks, tracks[0].sizes.size() / kPicturesPerSecond, options.wide);
    };
    // Only the header of the media box counts here, 8 bytes or 16 when wide. With the movie last
    // and no wide fields, the 20-byte type box makes this 28.
    const size_t start =
        type.size() + (options.movieFirst ? movie().size() : 0) + mediaBox.size() - media.size();
    for (Mp4Track& track : tracks) {
        for (uint64_t& offset : *track.chunkOffsets) {
            offset += start;
        }
    }
    // movie() runs again here to write the corrected offsets. Their width is fixed, so the size
    // measured above still holds.
    return options.movieFirst ? Join({type, movie(), mediaBox}) : Join({type, mediaBox, movie()});
}

}  // namespace

Bytes Mp4Box(std::string_view type, std::span<const uint8_t> content)
{
    return ByteWriter().U32BE(8 + content.size()).Text(type).Add(content).Take();
}

Bytes Mp4VideoEntry(std::string_view format, int32_t width, int32_t height, const Bytes& boxes)
{
    ByteWriter entry;
    entry.At(6).U16BE(1).At(24).U16BE(static_cast<uint16_t>(width)).U16BE(static_cast<uint16_t>(height));
    return Mp4Box(format, entry.At(74).U16BE(24).U16BE(0xFFFF).Add(boxes).Take());
}

Bytes Mp4AudioEntry(std::string_view format, const Bytes& boxes)
{
    return Mp4Box(
        format,
        ByteWriter().At(6).U16BE(1).At(16).U16BE(1).U16BE(16).At(24).U32BE(8000u << 16).Add(boxes).Take());
}

Bytes Mp4Esds(uint8_t objectType, const Bytes& decoderInfo)
{
    const Bytes config =
        Descriptor(4, ByteWriter().U8(objectType).At(13).Add(Descriptor(5, decoderInfo)).Take());
    // Bytes(4) and Bytes(3) are runs of zeros, for version and flags and for the stream's id and
    // flags; {2} is a single byte of value 2.
    return Mp4Box("esds", Join({Bytes(4), Descriptor(3, Join({Bytes(3), config, Descriptor(6, {2})}))}));
}

Bytes Mp4MovieBox(const std::vector<Mp4Track>& tracks, uint64_t seconds, bool wide)
{
    ByteWriter movie;
    // Time counts in milliseconds here. The last field is the next free track id, one above those
    // given below.
    movie.Add(Mp4Box("mvhd", Times(wide, 1000, seconds * 1000).Fill(76).U32BE(tracks.size() + 1).Take()));
    for (size_t i = 0; i < tracks.size(); ++i) {
        movie.Add(TrackBox(tracks[i], i + 1, wide));
    }
    return Mp4Box("moov", movie.Take());
}

Sample WriteMp4(const Clip& clip, const Mp4Options& options)
{
    constexpr uint8_t kAacObjectType = 0x40;
    constexpr uint8_t kVisualObjectType = 0x20;
    const StoredClip stored = options.mpeg4 ? StoreMpeg4(clip) : StoreH264(clip);
    const Bytes entry = options.mpeg4 ? Mp4VideoEntry("mp4v", clip[0].width, clip[0].height,
                                                      Mp4Esds(kVisualObjectType, stored.codecRecord))
                                      : Mp4VideoEntry("avc1", clip[0].width, clip[0].height,
                                                      Mp4Box("avcC", stored.codecRecord));
    Mp4Track video = TrackOf("vide", entry, clip.size());
    Mp4Track audio =
        TrackOf("soun", Mp4AudioEntry("mp4a", Mp4Esds(kAacObjectType, {0x12, 0x10})), clip.size());
    Sample sample = {.video = stored.expected};
    std::vector<uint32_t> syncSamples;
    ByteWriter media;
    for (uint32_t i = 0; i < clip.size(); ++i) {
        const Bytes sound = Filler(kAudioSize, i + 1);
        AddSample(video, media, stored.samples[i]);
        AddSample(audio, media, sound);
        // The header states a frame length of 107, its own 7 bytes and `kAudioSize`, so both must
        // change together. Its rate and channels follow the decoder info {0x12, 0x10}, not the
        // audio entry.
        sample.audio.push_back(Join({FromHex("FFF150800D7FFC"), sound}));
        if (clip[i].subType == TZ_SUBTYPE_I) {
            // Sample numbers start at 1.
            syncSamples.push_back(i + 1);
        }
    }
    if (options.syncTable) {
        video.syncSamples = syncSamples;
    }
    sample.bytes = FileOf({video, audio}, media.Take(), options);
    return sample;
}

}  // namespace Korvane::Tessaro::Test
