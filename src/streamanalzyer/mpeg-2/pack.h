// The packs of a program stream (ISO/IEC 13818-1, 2.5.3). A pack states no length; the next one ends it:
//
//     00 00 01 BA, ten bytes of clock and rate, stuffing | packet | packet | ... | 00 00 01 BA
//
// Packets are stepped over by their length, since a payload may hold what looks like a start code.
#pragma once

#include "streamanalzyer/mpeg-2/pes.h"
#include "streamanalzyer/streamparsebase.h"

namespace Korvane::Tessaro {

// Finds where packs end in the parse buffer, going on where it stopped in the last call.
class CPackCutter {
public:
    // The position of the pack that follows the one at `start`, or kNotFound. When the stream has ended, a
    // packet that is cut short is not waited for.
    size_t FindPackEnd(CLogicData& data, size_t start, bool streamEnded = false);

private:
    size_t FindPackStart(const CLogicData& data, size_t from);

    int64_t m_resumeOffset = 0;
    CSearchCursor m_packSearch;
};

struct PesPacket {
    PesHeader header;
    ByteSpan payload;
};

// Visits the packets of one whole pack, or of a run of packets without a pack header.
class CPackWalker {
public:
    explicit CPackWalker(ByteSpan pack);

    // Moves to the next packet and gives its start code; nothing at the end of the pack.
    std::optional<uint32_t> Next();

    // The packet, from its start code on; empty when it reaches beyond the pack.
    ByteSpan Packet() const { return m_size <= m_rest.size() ? m_rest.first(m_size) : ByteSpan(); }

    // The packet as a PES, with the payload that GetPesPayload gives it. Nothing when the pack ends within
    // the header.
    std::optional<PesPacket> ReadPes();

    // The same for a packet in the MPEG-2 form alone, which has no payload when it is shorter than its
    // header.
    std::optional<PesPacket> ReadDeclaredPes() const;

private:
    ByteSpan m_rest;    // from the current unit to the end of the pack
    size_t m_size = 0;  // of the current unit
};

// The base of the parsers that hand out what packs contain, and can cut the last one at the end of a stream.
class CPackStream : public CStreamParseBase {
public:
    Result FlushData(CLogicData& data, IFrameCallBack& sink) override;

protected:
    // `pack` is a whole pack, or before the stream's first pack a packet alone.
    virtual void ParsePack(ByteSpan pack) = 0;

    // Whether the packets before the first pack, with which a stream joined in the middle of a pack begins,
    // are read too, each on its own.
    virtual bool ReadsPacketsBeforeTheFirstPack() const { return false; }

private:
    bool IsStartCode(uint32_t word) const final
    {
        return word == kPackStartCode || (!m_packSeen && kFirstAudioStreamCode <= word &&
                                          word <= kLastVideoStreamCode && ReadsPacketsBeforeTheFirstPack());
    }
    bool ParseFrameHeader(CLogicData& data, size_t start, TZ_FRAME_INFO& frame) final;
    bool ParseLonePacket(CLogicData& data, size_t start, TZ_FRAME_INFO& frame);
    void OnFrameParsed(TZ_FRAME_INFO& frame) final { ParsePack(DataOf(frame)); }

    CPackCutter m_cutter;
    bool m_flushing = false;
    bool m_packSeen = false;
};

}  // namespace Korvane::Tessaro
