// The sections that say what the PIDs of a transport stream carry (ISO/IEC 13818-1, 2.4.4), big-endian:
//
//     0  table id, 12 bits length of the rest, five bytes of id, version and numbering
//     8  association (PID 0): entries of u16 program number, 13 bits PID of the program's map
//     8  map: u16 clock PID, 12 bits length of descriptors, and those; then entries of stream type,
//        13 bits PID, 12 bits length of descriptors, and those
//     .  CRC
#pragma once

#include <optional>
#include <vector>

#include "base/bytes.h"

namespace Korvane::Tessaro {

inline constexpr uint16_t kPidMask = 0x1FFF;

struct PROGRAM_TABLE {
    uint32_t programNumber = 0;
    uint32_t pmtPid = 0;
};

// The programs of the last association section and the streams of the last map section, whichever program
// that belongs to.
class CTSProgramTable {
public:
    bool IsPsiPid(uint16_t pid) const;

    // The payload of a packet with such a PID. Only the entries that lie within it are read.
    void ParsePSI(uint16_t pid, ByteSpan payload, bool unitStart);

    std::optional<uint8_t> StreamTypeOf(uint16_t pid) const;

    // Whether a map section has been read.
    bool HasMap() const { return m_mapSeen; }

private:
    struct StreamEntry {
        uint16_t pid = 0;
        uint8_t streamType = 0;
    };

    void ParsePAT(ByteSpan section);
    void ParsePMT(ByteSpan section);

    std::vector<PROGRAM_TABLE> m_programs;
    std::vector<StreamEntry> m_streams;
    bool m_mapSeen = false;
};

}  // namespace Korvane::Tessaro
