// The New format, little-endian: audio frames of the short form, auxiliary frames, and pictures. The codes
// 00 00 01 FD and FC begin H.264 pictures, FB and FA MPEG-4 ones; which of them is the I picture depends on
// the mode.
//
//     I header                                      P header
//      0  code                                       0  code
//      4  u8, bits 3 to 0: media flag                4  u24 length of the payload
//      5  u8, bits 4 to 0: frame rate;
//             bits 7 to 5: deinterlace              mode   FD and FB     FC and FA
//      6  u8 width / 8                                 4   I, 16 bytes   P, 8 bytes
//      7  u8 height / 8                              192   P, 8 bytes    I, 16 bytes
//      8  u32 packed date                            193   I, 20 bytes   P, 12 bytes
//     12  u24 length of the payload
#pragma once

#include <optional>

#include "streamanalzyer/kvold/kvoldparser.h"

namespace Korvane::Tessaro {

class CNewStream final : public CKVOldParser {
public:
    enum class Mode { k4, k192, k193 };

    // In the order in which they are tried.
    static constexpr Mode kModes[] = {Mode::k4, Mode::k192, Mode::k193};

    explicit CNewStream(Mode mode) : m_mode(mode) {}

    int32_t GetStreamType() const override { return TZ_STREAM_NEW; }

    static bool IsVideoCode(uint32_t word);

    // Whether coded video begins right behind the header that the video code at `start` has in that mode.
    // Nothing while those bytes have not arrived.
    static std::optional<bool> FitsMode(const CLogicData& data, size_t start, Mode mode);

private:
    bool IsStartCode(uint32_t word) const override;
    bool ParseFrameHeader(CLogicData& data, size_t start, TZ_FRAME_INFO& frame) override;
    void OnFrameParsed(TZ_FRAME_INFO& frame) override;

    bool ParseVideoFrame(CLogicData& data, size_t start, TZ_FRAME_INFO& frame);
    void ReadIHeader(CByteReader header, TZ_FRAME_INFO& frame) const;

    const Mode m_mode;
};

}  // namespace Korvane::Tessaro
