#pragma once

#include "base/dynamicbuffer.h"
#include "fileanalzyer/mkv/mkvtracks.h"

namespace Korvane::Tessaro {

// Makes the frames that a host is given of a block's bytes: start codes in place of the NAL lengths of H.264,
// the codec header before a key frame that does not begin with it, an ADTS header before AAC.
class CMKVFrameMaker {
public:
    // Whether frames of the track are handed out with their bytes.
    static bool CarriesBytes(const Track_INFO& track);

    // The most that a frame gains.
    static size_t GetPrefixLimit(const Track_INFO& track);

    // Sets the picture type and points the frame at its bytes, valid until the next call. For a track that
    // carries bytes.
    void Make(const Track_INFO& track, ByteSpan stored, TZ_FRAME_INFO& frame);

private:
    void MakeVideo(const Track_INFO& track, ByteSpan stored, TZ_FRAME_INFO& frame);

    CDynamicBuffer m_frame;
};

}  // namespace Korvane::Tessaro
