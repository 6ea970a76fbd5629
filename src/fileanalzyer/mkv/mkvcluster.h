// The blocks of a Cluster. A SimpleBlock, or a Block inside a BlockGroup, holds one or more frames of a
// track:
//
//     0 track number (a size-like number)    then: 2 time code    flags, whose bits 1-2 give the lacing
//     with lacing: frame count - 1, the sizes of all frames but the last, the frames one after another
//
// Xiph lacing adds up size bytes until one is below 255; EBML lacing codes the first size as a number and
// each further one as its difference from the one before; fixed lacing splits the rest in equal parts. One
// byte counts up to 256 frames, so a lace is checked against its block before any frame is listed: a block of
// a few bytes could otherwise stand for hundreds of frames.
#pragma once

#include <vector>

#include "fileanalzyer/mkv/ebml.h"

namespace Korvane::Tessaro {

struct Rawdata {
    uint64_t nTrackNumber = 0;
    uint32_t nFrameLen = 0;
    int64_t nFrameOffset = 0;  // of the frame's first byte in the file
};

class CMKVCluster {
public:
    // How much of a block's start the parse needs to see, at most.
    static constexpr size_t kBlockHeadLimit = 64 * kKiB;

    // Takes the first bytes of a block's data, at most kBlockHeadLimit, the data's size and its place in the
    // file, and appends its frames to the list. False, and nothing listed, for a block that is damaged: a
    // lace whose frames cannot each have a byte, whose fixed frames do not divide its bytes, or whose sizes
    // run past the block; and for one whose head or lace sizes run past the bytes seen.
    bool ParseSimpleBlock(ByteSpan head, uint64_t size, int64_t offset);

    const std::vector<Rawdata>& GetFrames() const { return m_frames; }
    void Clear() { m_frames.clear(); }

private:
    std::vector<Rawdata> m_frames;
};

}  // namespace Korvane::Tessaro
