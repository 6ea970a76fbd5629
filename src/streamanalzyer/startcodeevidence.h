#pragma once

#include <cstdint>

namespace Korvane::Tessaro {

// Judges which raw video stream the start codes seen so far suggest. Evidence only accumulates, in constant
// space.
class CStartCodeEvidence {
public:
    // The byte after a 00 00 01.
    void Add(uint8_t id);

    // The start codes lie in a container that is not recognised: cutting its video as a raw stream would hand
    // out frames with the container's headers inside.
    void RuleOutRawStreams() { m_inContainer = true; }

    // A TZ_STREAM_TYPE; unknown while no codec has enough to show.
    int32_t DetectElementaryStream() const;

private:
    // H.264 and SVAC: a sequence and a picture parameter set in a row, and enough slices.
    struct NalEvidence {
        void Add(uint32_t type, bool isSlice);
        bool IsEnough() const;

        uint32_t previousType = 0;
        bool parameterSetsSeen = false;
        uint64_t count = 0;
    };

    void AddH265(uint32_t type);

    uint8_t m_previousId = 0;
    bool m_notNalStream = false;   // a start code was followed by a byte that no NAL-unit header can be
    bool m_notH264OrSvac = false;  // an MPEG picture and its first slice were seen
    bool m_inContainer = false;    // a pack, a PES packet or a chunk of AVI was seen
    uint64_t m_vopCount = 0;
    uint64_t m_mpeg2Successions = 0;
    NalEvidence m_h264;
    NalEvidence m_svac;
    uint32_t m_h265SetsInARow = 0;  // a bit for each of the three parameter sets
    bool m_isH265 = false;
};

}  // namespace Korvane::Tessaro
