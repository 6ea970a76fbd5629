// MPEG-4 Part 2 video (ISO/IEC 14496-2). Each part of a frame begins with 00 00 01 and its id:
//
//     [sequence, visual object, video object, layer, user data] [group] VOP
#pragma once

#include "streamanalzyer/es/esparser.h"

namespace Korvane::Tessaro {

namespace Mpeg4 {

enum UnitId : uint8_t {
    kFirstObject = 0x00,
    kSecondObject = 0x01,
    kFirstLayer = 0x20,
    kLastLayer = 0x2F,
    kSequence = 0xB0,
    kUserData = 0xB2,
    kGroup = 0xB3,
    kVisualObject = 0xB5,
    kVop = 0xB6,
};

// Stream parsers look for a frame's headers in so many of its bytes.
inline constexpr size_t kHeaderWindow = 100;

// The picture type of the first VOP, which other headers may precede, by its vop_coding_type (ISO/IEC
// 14496-2, 6.2.5): a sprite counts as predicted. TZ_SUBTYPE_NONE without a VOP.
int32_t PictureTypeOf(ByteSpan data);

}  // namespace Mpeg4

class CMPEG4ESParser final : public CESParser {
public:
    // Writes the sub-type when there is a VOP. Size and rate come from a rectangular video object layer, and
    // without one the answer is kNotParsed: also for a sound frame that is a VOP alone.
    int ParseFrameInfo(ByteSpan data, TZ_FRAME_INFO& frame) override;
    int32_t GetFrameType(ByteSpan data) const override;
    int32_t GetEncodeType() const override { return TZ_VIDEO_MPEG4; }

    // Some cameras state their rate in one of four fixed forms of the layer header; `layer` is what follows
    // its start code. True for the form whose rate holds over that of the user data.
    static bool ParsePrivateFrameRate(ByteSpan layer, TZ_FRAME_INFO& frame);

    // What cameras put into the headers: the rate, from the layer or the user data, and hour, minute and
    // second, from a group of VOPs. A layer that states a fixed rate holds over both of the camera forms.
    // Reads all of `headers`; true when it found such a time.
    static bool ParseCameraHeaders(ByteSpan headers, TZ_FRAME_INFO& frame);
};

}  // namespace Korvane::Tessaro
