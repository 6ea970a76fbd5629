#pragma once

#include <array>
#include <memory>

#include "streamanalzyer/istreamanalzyer.h"
#include "streamanalzyer/startcodeevidence.h"

namespace Korvane::Tessaro {

class IFileAnalzyer;

// The identifier with which an IFV file begins.
inline constexpr std::array<uint8_t, 16> kIfvFileObject = {0x11, 0xD2, 0xD3, 0xAB, 0xBA, 0xA9, 0xCF, 0x11,
                                                           0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};

// Recognises a format by sliding a four-byte window over its first bytes. The earliest signature that
// decides wins; some must be seen several times, counted over all calls. When none decides, the start codes
// seen so far may still tell a raw video stream.
class CStreamTypeDetector {
public:
    // Fewer bytes than this are kept and not looked at, unless they are all that a file holds.
    static constexpr size_t kMinProbeSize = 4096;

    // A stream keeps no more than this while its format is unknown.
    static constexpr size_t kMaxUnrecognised = kMiB;

    // A TZ_STREAM_TYPE, unknown while undecided. Consumes what it has examined.
    int32_t Detect(CLogicData& data);

    // The factories. Null for a type that has no such class.
    static std::unique_ptr<IStreamAnalzyer> CreateStreamAnalyzer(int32_t streamType);
    static std::unique_ptr<IFileAnalzyer> CreateFileAnalyzer(int32_t streamType);

private:
    enum Counter {
        kHb,
        kKvpt,
        kKVOldAudio,
        kMp4,
        kH3c,
        kHengYi,
        kDali,
        kLvff,
        kPu8000,
        kStar,
        kZwsj,
        kDvr,
        kPacks,
        kCounters
    };

    int32_t ProbeWord(CLogicData& data, uint32_t word, size_t position);
    int32_t ProbeSignature(CLogicData& data, uint32_t word, size_t position);
    int32_t ProbePackStart();
    int32_t ProbeProgramStreamPacket(CLogicData& data, uint32_t code, size_t position);
    int32_t ProbeAviChunk(CLogicData& data, uint32_t id, size_t position);

    // Whether the packet or chunk at `position` is all there. If not, the scan stops before it until it is,
    // unless the file ends first.
    bool IsWhole(const CLogicData& data, size_t position, size_t size);

    // Counts a sighting; true from the `needed`th on.
    bool Seen(Counter counter, uint32_t needed) { return ++m_sightings[counter] >= needed; }

    std::array<uint32_t, kCounters> m_sightings{};
    CStartCodeEvidence m_startCodes;
    bool m_inProgramStream = false;  // a pack start was seen
    bool m_awaitsUnit = false;       // the scan stops before a packet or chunk that is not whole yet
};

}  // namespace Korvane::Tessaro
