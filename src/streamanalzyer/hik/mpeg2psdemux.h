// Assembles the frames of a Hik program stream (ISO/IEC 13818-1, 2.5), whose packets say where frames lie:
//
//     last byte of a PES header   bit 1 clear: the packet begins a frame; bit 0 clear: it ends one
//     a video packet              without PES_priority it holds a B frame; with it, an I frame behind a map
//                                 and a P frame behind a pack header alone
#pragma once

#include "streamanalzyer/hik/hikpsmap.h"
#include "streamanalzyer/istreamanalzyer.h"
#include "streamanalzyer/mpeg-2/pes.h"

namespace Korvane::Tessaro {

struct HikAudioFormat {
    int32_t channels = 0;
    int32_t bitsPerSample = 0;
    int32_t samplesPerSec = 0;
};

// Headers are read where they lie, and payload goes into its frame as it arrives, so it is copied once.
// Records come without a number; their bytes last until Recycle. An object takes either a stream or single
// frames.
class CMPEG2PSDemux {
public:
    // Overrides what the maps say about audio.
    void SetFileHeader(const HikAudioFormat& audio) { m_audio = audio; }

    // Packets are skipped until a map has been seen, or this was called.
    void AssumeMap() { m_mapSeen = true; }

    // Reads a stream from `position`, and leaves there where its bytes are still needed.
    Result InputData(CLogicData& data, size_t& position, IFrameCallBack& owner);

    // Reads one frame of another container, all of whose payload is one frame. Nothing when that is refused.
    std::optional<TZ_FRAME_INFO> InputFrame(ByteSpan bytes);

    // The body of the last InputFrame, also when its record was refused.
    ByteSpan LastBody() const { return m_lastBody; }

    void Recycle() { m_frame.Recycle(); }
    void OnInputDropped();

private:
    enum class Kind { kB, kP, kI, kAudio, kData };

    struct Description {
        Kind kind = Kind::kB;
        uint32_t halfPts = 0;  // at 45 kHz, which fits 32 bits
        HikPsMap map;
    };

    struct Packet {
        PesHeader header;
        bool startsFrame = false;
        bool endsFrame = false;
    };

    size_t Demux(CLogicData& data, size_t position);

    // Each gives the position behind what it used, or nothing to wait for more input.
    std::optional<size_t> ParseUnit(CLogicData& data, size_t position);
    std::optional<size_t> ParsePackHeader(CLogicData& data, size_t position);
    std::optional<size_t> ParsePSM(CLogicData& data, size_t position, size_t length);
    std::optional<size_t> ParsePES(CLogicData& data, size_t position, size_t length);

    size_t LoseStep(size_t position);
    size_t RejectUnit(size_t position);
    size_t PassUnitBytes(const CLogicData& data, size_t position);
    void AbandonUnit();

    void FinishPacket(const Packet& packet);
    void DescribePacket(const PesHeader& header);
    void OnFrameStart(size_t earlierBytes);
    void OnFrameEnd();

    void EmitFrame(const Description& description, size_t size);
    std::optional<TZ_FRAME_INFO> FillFrameInfo(const Description& description, ByteSpan bytes);
    bool AdmitKind(const Description& description);
    void DescribeAudio(const HikPsMap& map, TZ_FRAME_INFO& frame) const;

    IFrameCallBack* m_owner = nullptr;  // null for single frames
    Result m_result = TZ_SUCCESS;
    std::optional<HikAudioFormat> m_audio;
    bool m_mapSeen = false;
    bool m_seekingPack = false;

    // The unit being passed: a packet, whose payload so far ends m_frame, or one that is skipped.
    std::optional<Packet> m_packet;
    size_t m_packetBytes = 0;
    size_t m_unitBytesLeft = 0;

    CDynamicBuffer m_frame;
    ByteSpan m_lastBody;
    bool m_stepLost = false;   // since the last packet
    bool m_frameLost = false;  // what still comes of the current frame is dropped

    Description m_current;
    std::optional<Description> m_pending;  // of an ended H.264 frame, which a second field may yet join
    Kind m_pictureKind = Kind::kP;         // as the last pack header or map announced it
    uint32_t m_lastHalfPts = 0;            // of an I or P frame
    uint32_t m_bFramesLeft = 0;
};

}  // namespace Korvane::Tessaro
