// Matroska and WebM files: an EBML header and a Segment, whose top-level elements are walked in file order.
//
//     EBML header    Segment    SeekHead  Info  Tracks  Cluster  Cluster ...  Cues  Tags
//
// The Tracks come before the first Cluster, or the seek head says where they are. A Cluster holds blocks,
// each with one frame or several laced together.
#pragma once

#include <mutex>
#include <vector>

#include "fileanalzyer/indexpass.h"
#include "fileanalzyer/mkv/mkvcluster.h"
#include "fileanalzyer/mkv/mkvframemaker.h"
#include "fileanalzyer/mkv/mkvtracks.h"

namespace Korvane::Tessaro {

class CMKVFile final : public CContainerFile {
public:
    Result GetFrameByIndex(const FRAME_POS_INFO& position, TZ_FRAME_INFO& frame) override;

private:
    struct Pass {
        CFileReader& reader;
        IIndexCallBack& sink;
        Result result = TZ_SUCCESS;
    };

    // A frame that has bytes, for a re-read to find. Every frame of a file may have one, so it is small.
    struct StoredFrame {
        int64_t offset;
        static constexpr uint32_t kSizeMask = 0x7FFF'FFFF;  // far above the largest frame

        uint32_t size : 31;
        // The record of the pass had bytes (an empty AAC frame gets its ADTS header).
        uint32_t madeWithBytes : 1;
        uint32_t track;  // its position in the track table
    };

    Result IndexFile(CFileReader& reader, IIndexCallBack& sink) override;
    std::optional<int64_t> FindEbmlHeader(CFileReader& reader) const;
    int64_t SkipVoid(CFileReader& reader, int64_t position);
    int64_t WalkSegment(Pass& pass, int64_t start, int64_t end, bool unknownSize);
    void FollowSeekHead(CFileReader& reader, int64_t position, const Ebml::ElementHeader& header,
                        int64_t segmentStart, int64_t segmentEnd);
    void ReadTracks(CFileReader& reader, int64_t position, const Ebml::ElementHeader& header);
    // Returns where the Cluster ends.
    int64_t IndexCluster(Pass& pass, int64_t position, const Ebml::ElementHeader& header, int64_t segmentEnd);
    void IndexBlock(Pass& pass, int64_t position, uint64_t size);
    void IndexFrame(Pass& pass, const Rawdata& raw);
    void Describe(const Track_INFO& track, TZ_FRAME_INFO& frame);
    bool GoesOn(const CFileReader& reader) const { return !StopRequested() && !reader.Failed(); }

    // Calls `visit(header, dataOffset)` for each child element that lies whole in the range, while it returns
    // true; a child of unknown size is given the size of its own children. The children of an element of
    // unknown size at `unknownSizeLevel` end where one that cannot be its child begins. Returns where the
    // walk stopped.
    template <typename Visitor>
    int64_t ForEachChild(CFileReader& reader, int64_t start, int64_t end,
                         std::optional<uint8_t> unknownSizeLevel, Visitor visit);

    // Written by the pass before its first frame, and constant after.
    CMKVTrackObject m_tracks;
    bool m_tracksRead = false;

    CMKVCluster m_cluster;
    CMKVFrameMaker m_passMaker;
    int32_t m_videoCount = 0;
    int32_t m_audioCount = 0;

    std::mutex m_storedLock;
    std::vector<StoredFrame> m_stored;  // in the order of their offsets

    CMKVFrameMaker m_rereadMaker;
};

}  // namespace Korvane::Tessaro
