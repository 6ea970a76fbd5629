// The MPEG-2 transport stream (ISO/IEC 13818-1, 2.4): packets of 188 bytes.
//
//     0  47
//     1  flags, of which bit 6 says that a PES or a section begins here; 13 bits PID
//     3  bit 5: an adaptation field follows; bit 4: a payload follows
//     4  [u8 length of the adaptation field, and that] [payload]
//
// The payloads of a PID are gathered into a unit, which becomes a frame when the PID's next PES begins.
#pragma once

#include "streamanalzyer/es/esparser.h"
#include "streamanalzyer/framehelper.h"
#include "streamanalzyer/mpeg-2/streammap.h"
#include "streamanalzyer/mpeg-2/tsprogramtable.h"
#include "streamanalzyer/mpegaudio.h"
#include "streamanalzyer/streamcutter.h"

namespace Korvane::Tessaro {

inline constexpr uint8_t kTsSyncByte = 0x47;
inline constexpr size_t kTsPacketSize = 188;

class CTSStream final : public CStreamCutter {
public:
    int32_t GetStreamType() const override { return TZ_STREAM_TS; }
    void OnInputDropped(DropReason reason) override;

private:
    using Packet = std::span<const uint8_t, kTsPacketSize>;

    // So many video and audio PIDs are followed at a time.
    static constexpr size_t kMaxUnits = 16;

    // So many packets that come before the first map are kept for the streams that it will name, the
    // latest ones.
    static constexpr size_t kMaxEarlyPackets = 128 * kKiB / kTsPacketSize;

    // The frame that is being gathered on one PID.
    struct Unit {
        enum class State { kHeader, kPayload, kSkipping };

        // Forgets the frame, and skips the rest of it.
        void Drop();

        uint16_t pid = 0;
        uint8_t streamType = 0;
        State state = State::kHeader;
        std::vector<uint8_t> header;  // a PES header may span packets
        CDynamicBuffer payload;
        std::optional<uint32_t> pts;
        std::optional<uint32_t> decodeTime;
        CPictureWatch watch;
        CMpegAudioLabel label;
    };

    void OnParseBegin() override;
    size_t CutFrames(CLogicData& data) override;
    size_t DemuxRun(ByteSpan run);
    void DemuxPacket(Packet packet);
    void ParsePSI(uint16_t pid, ByteSpan payload, bool unitStart);
    void HoldEarly(uint16_t pid, Packet packet);

    Unit* SelectUnit(uint16_t pid);
    Unit* AddUnit(uint16_t pid);
    void Gather(Unit& unit, ByteSpan payload);
    void GatherHeader(Unit& unit, ByteSpan payload);

    // `next` is the start of the PID's next PES.
    void CompleteUnit(Unit& unit, ByteSpan next);
    void EstimateRate(std::optional<uint32_t> decodeTime, ByteSpan next);
    void CompleteVideo(Unit& unit, int32_t encodeType);
    void CompleteAudio(Unit& unit);
    void EmitFrame(Unit& unit, TZ_FRAME_INFO& frame);

    CTSProgramTable m_programTable;
    std::vector<std::array<uint8_t, kTsPacketSize>> m_early;  // a ring once it is full
    size_t m_earliest = 0;
    std::vector<Unit> m_units;
    Unit* m_current = nullptr;  // that of the last packet, which most packets continue

    std::unique_ptr<CESParser> m_esParser;  // the first video stream fixes the codec
    CFrameHelper m_frameHelper;
    int32_t m_rateEstimate = 0;
};

}  // namespace Korvane::Tessaro
