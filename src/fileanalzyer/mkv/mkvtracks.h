// The track table of a Matroska file:
//
//     Tracks    TrackEntry    TrackNumber  TrackType  CodecID  CodecPrivate
//                             Video    PixelWidth  PixelHeight
//                             Audio    SamplingFrequency (a float)  Channels  BitDepth
//                             ContentEncodings    ContentEncoding    Order  Scope  Type  ContentCompression
//               TrackEntry    ...
#pragma once

#include <vector>

#include "base/frameinfo.h"
#include "fileanalzyer/mkv/ebml.h"
#include "streamanalzyer/adts.h"

namespace Korvane::Tessaro {

struct Track_INFO {
    uint64_t nTrackNumber = 0;
    int32_t nTrackType = TZ_FRAME_NONE;  // video or audio
    int32_t nEncodeType = TZ_ENCODE_NONE;
    uint32_t nHeight = 0;
    uint32_t nWidth = 0;
    double dSampleRate = 0;
    uint32_t nChannels = 0;
    uint32_t nBitsPerSample = 0;

    // The codec is named by the format tag of a WAVEFORMATEX, and its frames are handed out as stored.
    bool waveFormat = false;

    // What a frame of the track is given: H.264 parameter sets behind start codes, or the MPEG-4 headers.
    std::vector<uint8_t> codecHeader;
    std::optional<AacConfig> aacConfig;

    // The bytes that header removal took from the start of every frame, which go back in front of it.
    std::vector<uint8_t> strippedHeader;

    // The frames or the CodecPrivate are compressed or encrypted in a form that is not undone here.
    bool encoded = false;
};

class CMKVTrackObject {
public:
    // Takes the Tracks element's data. A TrackEntry cut off at the end is left out.
    void ParseTracks(ByteSpan data);

    // An empty track, of type none, for a number that is not in the table.
    const Track_INFO& GetTrackInfo(uint64_t trackNumber) const;

    bool IsEmpty() const { return m_tracks.empty(); }

    // Where a track of the table stands in it, and the track that stands there: what a frame keeps of its
    // track.
    uint32_t PositionOf(const Track_INFO& track) const
    {
        return static_cast<uint32_t>(&track - m_tracks.data());
    }
    const Track_INFO& AtPosition(uint32_t position) const { return m_tracks[position]; }

private:
    std::vector<Track_INFO> m_tracks;
};

}  // namespace Korvane::Tessaro
