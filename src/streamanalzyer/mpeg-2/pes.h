// The units of MPEG-2 systems streams (ISO/IEC 13818-1). A PES packet, big-endian:
//
//     0  00 00 01, stream id
//     4  u16 length of the rest
//     6  flags; bit 3 is PES_priority
//     7  flags; the top two bits announce time stamps
//     8  u8 length of the header data, which begins with the five bytes of the PTS
//     .  payload
#pragma once

#include <optional>

#include "base/startcode.h"

namespace Korvane::Tessaro {

inline constexpr uint32_t kProgramEndCode = StartCode(0xB9);
inline constexpr uint32_t kPackStartCode = StartCode(0xBA);
inline constexpr uint32_t kSystemHeaderCode = StartCode(0xBB);
inline constexpr uint32_t kProgramStreamMapCode = StartCode(0xBC);
inline constexpr uint32_t kPrivateStream1Code = StartCode(0xBD);
inline constexpr uint32_t kPaddingStreamCode = StartCode(0xBE);
inline constexpr uint32_t kPrivateStream2Code = StartCode(0xBF);
inline constexpr uint32_t kFirstAudioStreamCode = StartCode(0xC0);
inline constexpr uint32_t kFirstVideoStreamCode = StartCode(0xE0);
inline constexpr uint32_t kLastVideoStreamCode = StartCode(0xEF);

// Whether the word begins a unit that states its length.
constexpr bool IsPacketCode(uint32_t word)
{
    return word >= kSystemHeaderCode && HasStartCodePrefix(word);
}

// The start code and the length, which every unit but the pack header begins with.
inline constexpr size_t kPacketPrefixSize = 6;

// Without its stuffing.
inline constexpr size_t kPackHeaderSize = 14;

inline constexpr uint32_t kPtsTicksPerSecond = 90000;
inline constexpr uint32_t kPtsTicksPerMillisecond = kPtsTicksPerSecond / 1000;

// A rate estimated from the step between two time stamps above this is no picture rate: a step of a few
// ticks.
inline constexpr int32_t kMaxEstimatedRate = 100;

struct PesHeader {
    uint32_t code = 0;
    size_t packetSize = 0;  // as declared, from the start code on; it may be less than the header's
    size_t headerSize = 0;
    bool priority = false;
    bool dtsAnnounced = false;

    // All 33 bits, when they are announced and the header holds them.
    std::optional<uint64_t> pts;

    // The same, with each of its three parts counted only when its marker bit is set.
    std::optional<uint64_t> markedPts;

    // The DTS, marked in the same way, when it is announced beside a PTS and the header holds it.
    std::optional<uint64_t> markedDts;
};

// Nothing unless the bytes begin with 00 00 01 and hold the whole header.
std::optional<PesHeader> ReadPesHeader(ByteSpan bytes);

// The same for a packet of a program stream, which may also be in the MPEG-1 form (ISO/IEC 11172-1).
std::optional<PesHeader> ReadPackPesHeader(ByteSpan bytes);

// The payload of the packet that `bytes` begin with. One whose length cannot be right reaches to their end,
// and is empty when that is further than any packet could reach.
ByteSpan GetPesPayload(const PesHeader& header, ByteSpan bytes);

// The low 32 bits of the marked PTS.
constexpr std::optional<uint32_t> GetPesPts(const PesHeader& header)
{
    return header.markedPts ? std::optional(static_cast<uint32_t>(*header.markedPts)) : std::nullopt;
}

// The low 32 bits of the marked DTS, or of the PTS where no DTS differs from it.
constexpr std::optional<uint32_t> GetPesDecodeTime(const PesHeader& header)
{
    return header.markedDts ? std::optional(static_cast<uint32_t>(*header.markedDts)) : GetPesPts(header);
}

// The frame rate by the step in decode time from `lastTime`, which moves on to the packet's
// (GetPesDecodeTime): pictures follow each other evenly in decode order, while B frames make their
// presentation times jump ahead and back. Nothing without a time, a last one or a step; 0 for a step back.
std::optional<int32_t> GetPesRate(const PesHeader& header, uint32_t& lastTime);

constexpr int32_t PtsToMilliseconds(uint32_t pts)
{
    return static_cast<int32_t>(pts / kPtsTicksPerMillisecond);
}

}  // namespace Korvane::Tessaro
