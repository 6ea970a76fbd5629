#pragma once

#include "base/dynamicbuffer.h"
#include "fileanalzyer/io/filereader.h"
#include "fileanalzyer/mkv/mkvtracks.h"

namespace Korvane::Tessaro {

// Makes the frames that a host is given of a block's bytes: the bytes that header removal took put back,
// start codes in place of the NAL lengths of H.264, the codec header before a key frame that does not begin
// with it, an ADTS header before AAC.
class CMKVFrameMaker {
public:
    // Whether frames of the track are handed out with their bytes: not those stored in a form that is not
    // undone here.
    static bool CarriesBytes(const Track_INFO& track);

    // The most that a frame gains.
    static size_t GetPrefixLimit(const Track_INFO& track);

    // Reads the frame's `size` bytes at `offset` straight to their place behind the prefix, sets the picture
    // type and points the frame at its bytes, valid until the next call. For a track that carries bytes.
    // False when the bytes cannot be read; the frame is then unchanged.
    bool Load(const Track_INFO& track, CFileReader& reader, int64_t offset, uint32_t size,
              TZ_FRAME_INFO& frame);

private:
    void MakeVideo(const Track_INFO& track, MutableByteSpan body, TZ_FRAME_INFO& frame);

    CDynamicBuffer m_frame;
};

}  // namespace Korvane::Tessaro
