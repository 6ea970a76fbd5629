#include "fileanalzyer/mkv/mkvtracks.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "streamanalzyer/audioformat.h"
#include "streamanalzyer/decoderconfig.h"
#include "streamanalzyer/riff.h"

namespace Korvane::Tessaro {
namespace {

constexpr uint8_t kVideoTrackType = 1;
constexpr uint8_t kAudioTrackType = 2;

// What an Audio element without those children stands for.
constexpr double kDefaultSampleRate = 8000;
constexpr uint32_t kDefaultChannels = 1;
constexpr uint32_t kDefaultBitsPerSample = 16;
constexpr double kMaxSampleRate = 96000;

// A ContentEncoding says what a writer did to the frames, to the CodecPrivate or to the settings of the next
// encoding (its scope), and in which order; a reader undoes them from the highest order down. Header removal
// took the same bytes from the start of each; zlib, bzlib, lzo and encryption need libraries of their own.
enum EncodingScope : uint64_t { kFramesScope = 1, kPrivateScope = 2, kNextEncodingScope = 4 };
constexpr uint64_t kCompressionType = 0;
constexpr uint64_t kZlib = 0;
constexpr uint64_t kHeaderRemoval = 3;

struct ContentEncoding {
    uint64_t order = 0;
    uint64_t scope = kFramesScope;
    uint64_t type = kCompressionType;
    uint64_t algorithm = kZlib;
    ByteSpan settings;
};

struct CodecName {
    std::string_view id;
    bool prefix;  // whether longer IDs that begin with it match too
    int32_t encodeType;
};

// A_MS/ACM carries a WAVEFORMATEX in its CodecPrivate, whose format tag names the codec.
constexpr std::string_view kWaveFormatCodec = "A_MS/ACM";

constexpr CodecName kCodecs[] = {
    {"V_MPEG4/ISO/AVC", false, TZ_VIDEO_H264}, {"V_MPEG4/ISO/ASP", false, TZ_VIDEO_MPEG4},
    {"A_PCM/INT/LIT", false, TZ_AUDIO_PCM8},   {"A_AAC", true, TZ_AUDIO_AAC},
    {"A_MPEG/L3", true, TZ_AUDIO_MP3},         {kWaveFormatCodec, true, TZ_ENCODE_NONE},
};

// A string element may be padded with zeros.
void TakeCodecId(ByteSpan codecId, Track_INFO& track)
{
    const auto text = std::string_view(reinterpret_cast<const char*>(codecId.data()), codecId.size());
    const std::string_view name = text.substr(0, text.find('\0'));
    track.nEncodeType = TZ_ENCODE_NONE;
    track.waveFormat = false;
    for (const CodecName& codec : kCodecs) {
        if (codec.prefix ? name.starts_with(codec.id) : name == codec.id) {
            track.nEncodeType = codec.encodeType;
            track.waveFormat = codec.id == kWaveFormatCodec;
            return;
        }
    }
}

// A float of four or eight bytes; nothing for another size.
std::optional<double> ReadFloat(ByteSpan data)
{
    if (data.size() == sizeof(float)) {
        return std::bit_cast<float>(static_cast<uint32_t>(Ebml::ReadUnsigned(data)));
    }
    if (data.size() == sizeof(double)) {
        return std::bit_cast<double>(Ebml::ReadUnsigned(data));
    }
    return std::nullopt;
}

void ParseVideo(ByteSpan data, Track_INFO& track)
{
    track.nTrackType = TZ_FRAME_VIDEO;
    Ebml::ForEachChild(data, [&](const Ebml::ElementHeader& child, ByteSpan value) {
        if (child.id == Ebml::kPixelWidth) {
            track.nWidth = static_cast<uint32_t>(Ebml::ReadUnsigned(value));
        } else if (child.id == Ebml::kPixelHeight) {
            track.nHeight = static_cast<uint32_t>(Ebml::ReadUnsigned(value));
        }
    });
}

void ParseAudio(ByteSpan data, Track_INFO& track)
{
    track.nTrackType = TZ_FRAME_AUDIO;
    track.dSampleRate = kDefaultSampleRate;
    track.nChannels = kDefaultChannels;
    track.nBitsPerSample = kDefaultBitsPerSample;
    Ebml::ForEachChild(data, [&](const Ebml::ElementHeader& child, ByteSpan value) {
        if (child.id == Ebml::kChannels) {
            track.nChannels = static_cast<uint32_t>(Ebml::ReadUnsigned(value));
        } else if (child.id == Ebml::kBitDepth) {
            track.nBitsPerSample = static_cast<uint32_t>(Ebml::ReadUnsigned(value));
        } else if (child.id == Ebml::kSamplingFrequency) {
            const double rate = ReadFloat(value).value_or(kDefaultSampleRate);
            // Also what is not a number, or will not become one.
            track.dSampleRate = rate >= 0 && rate <= kMaxSampleRate ? rate : kDefaultSampleRate;
        }
    });
}

void ParseCompression(ByteSpan data, ContentEncoding& encoding)
{
    Ebml::ForEachChild(data, [&](const Ebml::ElementHeader& child, ByteSpan value) {
        if (child.id == Ebml::kContentCompAlgo) {
            encoding.algorithm = Ebml::ReadUnsigned(value);
        } else if (child.id == Ebml::kContentCompSettings) {
            encoding.settings = value;
        }
    });
}

void ParseContentEncodings(ByteSpan data, std::vector<ContentEncoding>& encodings)
{
    Ebml::ForEachChild(data, [&](const Ebml::ElementHeader& entry, ByteSpan entryData) {
        if (entry.id != Ebml::kContentEncoding) {
            return;
        }
        ContentEncoding& encoding = encodings.emplace_back();
        Ebml::ForEachChild(entryData, [&](const Ebml::ElementHeader& child, ByteSpan value) {
            switch (child.id) {
                case Ebml::kContentEncodingOrder: encoding.order = Ebml::ReadUnsigned(value); break;
                case Ebml::kContentEncodingScope: encoding.scope = Ebml::ReadUnsigned(value); break;
                case Ebml::kContentEncodingType: encoding.type = Ebml::ReadUnsigned(value); break;
                case Ebml::kContentCompression: ParseCompression(value, encoding); break;
                default: break;
            }
        });
    });
}

// Header removal is undone by putting its bytes back, those of the lowest order first; anything else marks
// the track. Gives the CodecPrivate as it was written.
std::vector<uint8_t> UndoEncodings(std::vector<ContentEncoding>& encodings, ByteSpan codecPrivate,
                                   Track_INFO& track)
{
    std::ranges::stable_sort(encodings, {}, &ContentEncoding::order);
    std::vector<uint8_t> restored;
    for (const ContentEncoding& encoding : encodings) {
        if (encoding.type != kCompressionType || encoding.algorithm != kHeaderRemoval ||
            (encoding.scope & kNextEncodingScope) != 0) {
            track.encoded = true;
        }
        if ((encoding.scope & kFramesScope) != 0) {
            track.strippedHeader.insert(track.strippedHeader.end(), encoding.settings.begin(),
                                        encoding.settings.end());
        }
        if ((encoding.scope & kPrivateScope) != 0) {
            restored.insert(restored.end(), encoding.settings.begin(), encoding.settings.end());
        }
    }
    restored.insert(restored.end(), codecPrivate.begin(), codecPrivate.end());
    return restored;
}

void ParseTrackEntryChild(const Ebml::ElementHeader& child, ByteSpan value, Track_INFO& track,
                          ByteSpan& codecPrivate, std::vector<ContentEncoding>& encodings)
{
    switch (child.id) {
        case Ebml::kTrackNumber: track.nTrackNumber = Ebml::ReadUnsigned(value); break;
        case Ebml::kTrackType:
            if (const uint64_t type = Ebml::ReadUnsigned(Slice(value, 0, 1));
                type == kVideoTrackType || type == kAudioTrackType) {
                track.nTrackType = type == kVideoTrackType ? TZ_FRAME_VIDEO : TZ_FRAME_AUDIO;
            }
            break;
        case Ebml::kVideo: ParseVideo(value, track); break;
        case Ebml::kAudio: ParseAudio(value, track); break;
        case Ebml::kCodecId: TakeCodecId(value, track); break;
        case Ebml::kCodecPrivate: codecPrivate = value; break;
        case Ebml::kContentEncodings: ParseContentEncodings(value, encodings); break;
        default: break;
    }
}

// The first SPS and the first PPS of an AVCDecoderConfigurationRecord, or nothing unless there are both.
std::vector<uint8_t> AvcCodecHeader(ByteSpan record)
{
    const AvcConfig config = ReadAvcConfig(record);
    std::vector<uint8_t> header;
    if (!config.sps.empty() && !config.pps.empty()) {
        AppendWithStartCode(header, config.sps[0]);
        AppendWithStartCode(header, config.pps[0]);
    }
    return header;
}

void TakeCodecPrivate(ByteSpan codecPrivate, Track_INFO& track)
{
    if (track.waveFormat) {
        track.nEncodeType = WaveFormatToAudioType(WaveFormat(CByteReader(codecPrivate)).tag);
        return;
    }
    switch (track.nEncodeType) {
        case TZ_VIDEO_H264: track.codecHeader = AvcCodecHeader(codecPrivate); break;
        case TZ_VIDEO_MPEG4: track.codecHeader.assign(codecPrivate.begin(), codecPrivate.end()); break;
        case TZ_AUDIO_AAC: track.aacConfig = ReadAacConfig(codecPrivate); break;
        default: break;
    }
}

}  // namespace

void CMKVTrackObject::ParseTracks(ByteSpan data)
{
    Ebml::ForEachChild(data, [this](const Ebml::ElementHeader& entry, ByteSpan entryData) {
        if (entry.id != Ebml::kTrackEntry) {
            return;
        }
        Track_INFO track;
        ByteSpan codecPrivate;
        std::vector<ContentEncoding> encodings;
        Ebml::ForEachChild(entryData, [&](const Ebml::ElementHeader& child, ByteSpan value) {
            ParseTrackEntryChild(child, value, track, codecPrivate, encodings);
        });
        // The codec may be named after its private data.
        TakeCodecPrivate(UndoEncodings(encodings, codecPrivate, track), track);
        m_tracks.push_back(std::move(track));
    });
}

const Track_INFO& CMKVTrackObject::GetTrackInfo(uint64_t trackNumber) const
{
    static const Track_INFO kNoTrack;
    const auto found = std::ranges::find(m_tracks, trackNumber, &Track_INFO::nTrackNumber);
    return found == m_tracks.end() ? kNoTrack : *found;
}

}  // namespace Korvane::Tessaro
