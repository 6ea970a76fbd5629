/*
 * Keeps what the latest association and map sections say, so that a transport stream can tell
 * table PIDs from the rest and look up a stream's type. The association has to come first, since
 * its PIDs are what let later packets through as maps. Each new section replaces the list of its
 * kind.
 */
#include "streamanalzyer/mpeg-2/tsprogramtable.h"

#include "base/bytereader.h"

namespace Korvane::Tessaro {
namespace {

constexpr uint16_t kPatPid = 0;
constexpr uint8_t kPmtTableId = 2;
constexpr uint16_t kLengthMask = 0x0FFF;
constexpr size_t kSectionHeaderSize = 8;
constexpr size_t kCrcSize = 4;

// What there is of the section between its header and its CRC.
CByteReader SectionBody(ByteSpan section)
{
    CByteReader reader(section);
    const size_t length = reader.Skip(1).U16BE() & kLengthMask;
    // The length counts from byte 3 and includes the CRC: 13 gives a size of 16, and bytes 8 to 11
    // are the body, one association entry. The minimum keeps the subtraction below from wrapping
    // when the length is 0.
    const size_t size = std::max(reader.Position() + length, kCrcSize);
    return CByteReader(Slice(Slice(section, 0, size - kCrcSize), kSectionHeaderSize));
}

}  // namespace

bool CTSProgramTable::IsPsiPid(uint16_t pid) const
{
    return pid == kPatPid || std::ranges::count(m_programs, pid, &PROGRAM_TABLE::pmtPid) != 0;
}

void CTSProgramTable::ParsePSI(uint16_t pid, ByteSpan payload, bool unitStart)
{
    CByteReader reader(payload);
    reader.Skip(unitStart ? reader.U8() : 0);  // pointer_field
    const ByteSpan section = reader.Rest();
    if (section.empty()) {
        return;
    }
    if (pid == kPatPid) {
        ParsePAT(section);
    } else if (section[0] == kPmtTableId) {
        ParsePMT(section);
    }
}

std::optional<uint8_t> CTSProgramTable::StreamTypeOf(uint16_t pid) const
{
    const auto entry = std::ranges::find(m_streams, pid, &StreamEntry::pid);
    return entry != m_streams.end() ? std::optional(entry->streamType) : std::nullopt;
}

void CTSProgramTable::ParsePAT(ByteSpan section)
{
    m_programs.clear();
    for (CByteReader reader = SectionBody(section); !reader.AtEnd();) {
        PROGRAM_TABLE program;
        program.programNumber = reader.U16BE();
        program.pmtPid = reader.U16BE() & kPidMask;
        if (reader.Ok()) {
            m_programs.push_back(program);
        }
    }
}

void CTSProgramTable::ParsePMT(ByteSpan section)
{
    // Set even when no entry follows; the transport stream replays its held packets when this
    // first turns true.
    m_mapSeen = true;
    m_streams.clear();
    CByteReader reader = SectionBody(section);
    reader.Skip(sizeof(uint16_t));              // PCR_PID
    reader.Skip(reader.U16BE() & kLengthMask);  // descriptors
    while (!reader.AtEnd()) {
        StreamEntry entry;
        entry.streamType = reader.U8();
        entry.pid = reader.U16BE() & kPidMask;
        reader.Skip(reader.U16BE() & kLengthMask);
        // An entry cut off by the end of the body is not kept.
        if (reader.Ok()) {
            m_streams.push_back(entry);
        }
    }
}

}  // namespace Korvane::Tessaro
