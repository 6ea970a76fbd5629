#include "support/writers/riff.h"

#include <algorithm>

#include "tessaro/tessaro.h"

namespace Korvane::Tessaro::Test {
namespace {

constexpr size_t kWavFrameSize = 4096;

Bytes StreamList(std::string_view type, std::string_view codec, uint32_t sampleSize, const Bytes& format,
                 bool openDml)
{
    ByteWriter header;
    header.Text(type).Text(codec).At(20).U32LE(1001).U32LE(30000).At(44).U32LE(sampleSize).At(56);
    const Bytes superIndex =
        RiffChunk(openDml ? "indx" : "JUNK", ByteWriter().At(8).Text("00dc").At(24).Take());
    return RiffList("LIST", "strl",
                    Join({RiffChunk("strh", header.Take()), RiffChunk("strf", format), superIndex}));
}

// Its entries lead nowhere, and look like frame chunks.
Bytes IndexChunk(std::string_view id)
{
    const Bytes entry = ByteWriter().Text("00dc").U32LE(8).U32LE(4).U32LE(100).Take();
    return RiffChunk(id, Join({entry, entry, entry}));
}

// Adds an entry for each to the "idx1" index.
Bytes FrameChunks(std::span<const Picture> pictures, Sample& sample, ByteWriter& index)
{
    ByteWriter chunks;
    const auto add = [&](std::string_view id, const Bytes& frame, bool isKey) {
        index.Text(id).U32LE(isKey ? 0x10 : 0).U32LE(4 + chunks.Size()).U32LE(frame.size());
        chunks.Add(RiffChunk(id, frame));
    };
    for (const Picture& picture : pictures) {
        sample.audio.push_back(Filler(320, static_cast<uint32_t>(sample.audio.size() + 1)));
        add("01wb", sample.audio.back(), true);
        add("00dc", picture.bytes, picture.subType == TZ_SUBTYPE_I);
    }
    return chunks.Take();
}

}  // namespace

Bytes RiffChunk(std::string_view id, std::span<const uint8_t> content)
{
    return ByteWriter().Text(id).U32LE(content.size()).Add(content).Fill(content.size() % 2).Take();
}

Bytes RiffList(std::string_view id, std::string_view type, std::span<const uint8_t> chunks)
{
    return RiffChunk(id, ByteWriter().Text(type).Add(chunks).Take());
}

Bytes WaveFields::Write() const
{
    constexpr uint32_t kRate = 11025;
    ByteWriter format;
    return format.U16LE(tag)
        .U16LE(channels)
        .U32LE(kRate)
        .U32LE(kRate * blockSize)
        .U16LE(blockSize)
        .U16LE(bits)
        .Take();
}

Bytes AviHeaderList(std::string_view codec, const WaveFields& audio, bool openDml)
{
    const Bytes bitmap =
        ByteWriter().U32LE(40).U32LE(320).U32LE(200).U16LE(1).U16LE(24).Text(codec).At(40).Take();
    return RiffList("LIST", "hdrl",
                    Join({RiffChunk("avih", ByteWriter().U32LE(33367).At(24).U32LE(2).At(56).Take()),
                          StreamList("vids", codec, 0, bitmap, openDml),
                          StreamList("auds", "", audio.blockSize, audio.Write(), openDml)}));
}

Sample WriteAvi(const Clip& clip, std::string_view codec)
{
    Sample sample = {.video = clip};
    ByteWriter index;
    const Bytes movie = RiffList("LIST", "movi", FrameChunks(clip, sample, index));
    sample.bytes =
        RiffList("RIFF", "AVI ", Join({AviHeaderList(codec), movie, RiffChunk("idx1", index.Take())}));
    return sample;
}

Sample WriteOpenDml(const Clip& clip, std::string_view codec)
{
    Sample sample = {.video = clip};
    ByteWriter index;
    const Bytes first = FrameChunks(std::span(clip).first(clip.size() / 2), sample, index);
    const Bytes second = FrameChunks(std::span(clip).subspan(clip.size() / 2), sample, index);
    const Bytes indexes = Join({IndexChunk("ix00"), IndexChunk("ix01"), IndexChunk("ix02")});
    sample.bytes =
        Join({RiffList("RIFF", "AVI ",
                       Join({AviHeaderList(codec, {}, true), RiffList("LIST", "movi", Join({first, indexes})),
                             RiffChunk("idx1", index.Take())})),
              RiffList("RIFF", "AVIX", RiffList("LIST", "movi", Join({second, indexes})))});
    return sample;
}

Sample WriteWav(std::span<const uint8_t> samples)
{
    Sample sample;
    const Bytes tags = RiffList("LIST", "INFO", RiffChunk("ICMT", FromText("some metadata")));
    sample.bytes = RiffList("RIFF", "WAVE",
                            Join({RiffChunk("JUNK", Filler(301)), RiffChunk("fmt ", WaveFields().Write()),
                                  tags, RiffChunk("data", samples), tags}));
    for (size_t at = 0; at < samples.size(); at += kWavFrameSize) {
        const auto frame = samples.subspan(at, std::min(kWavFrameSize, samples.size() - at));
        sample.audio.emplace_back(frame.begin(), frame.end());
    }
    return sample;
}

}  // namespace Korvane::Tessaro::Test
