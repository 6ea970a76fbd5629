#pragma once

#include <optional>
#include <vector>

#include "base/framecopylist.h"
#include "fileanalzyer/asf/asfheader.h"

namespace Korvane::Tessaro {

// What a picture of an ASF stream lacks for a decoder, which the stream keeps elsewhere: MPEG-4 key frames
// get the codec data of the header unless they begin with their own, and H.264 key frames the parameter
// sets of the header unless they hold an SPS. Some H.264 recorders send the parameter sets as a small key
// frame of their own; every later key frame gets it in front, and every later picture that begins with a
// three-byte start code gets the NAL header of a non-IDR slice.
//
// Pictures are known by their frame offsets, which grow in file order, so a re-read gets what the pass gave.
class CCodecHeaderInserter {
public:
    explicit CCodecHeaderInserter(const CASFHeaderInfo& header) : m_header(header) {}

    // In the pass, in file order, before Insert for the same picture.
    void Remember(int64_t offset, ByteSpan picture, bool keyFrame);

    // The most that Insert can add.
    size_t PrefixLimit() const;

    // The picture as a decoder takes it: `picture` itself, or a copy in `copies`.
    ByteSpan Insert(int64_t offset, ByteSpan picture, bool keyFrame, CFrameCopyList& copies) const;

private:
    bool IsSmallH264KeyFrame(ByteSpan picture, bool keyFrame) const;
    bool NeedsHeaderParameterSets(ByteSpan picture, bool keyFrame) const;

    const CASFHeaderInfo& m_header;
    std::optional<int64_t> m_keyFrameOffset;
    std::vector<uint8_t> m_keyFrame;
};

}  // namespace Korvane::Tessaro
