#include "base/frameinfo.h"

namespace Korvane::Tessaro {

// Hosts are compiled against these layouts.
static_assert(sizeof(FRAME_POS_INFO) == 80 && offsetof(FRAME_POS_INFO, frameOffset) == 8);
static_assert(sizeof(MEDIA_FILE_INFO) == 128 && sizeof(TZ_RTP_PARAM) == 32);
static_assert(offsetof(FILE_INDEX_INFO, frame) == 80);

#if UINTPTR_MAX == UINT32_MAX
static_assert(sizeof(TZ_FRAME_INFO) == 256 && sizeof(FILE_INDEX_INFO) == 336);
static_assert(offsetof(TZ_FRAME_INFO, streamType) == 12);
static_assert(offsetof(TZ_FRAME_INFO, frameBody) == 16);
static_assert(offsetof(TZ_FRAME_INFO, frameBodyLen) == 20);
static_assert(offsetof(TZ_FRAME_INFO, frameData) == 24);
static_assert(offsetof(TZ_FRAME_INFO, frameDataLen) == 28);
static_assert(offsetof(TZ_FRAME_INFO, year) == 32);
static_assert(offsetof(TZ_FRAME_INFO, timeStamp) == 60);
static_assert(offsetof(TZ_FRAME_INFO, frameRate) == 68);
static_assert(offsetof(TZ_FRAME_INFO, samplesPerSec) == 88);
static_assert(offsetof(TZ_FRAME_INFO, valid) == 100);
static_assert(offsetof(TZ_FRAME_INFO, fogFlag) == 104);
static_assert(offsetof(TZ_FRAME_INFO, svcAllLevels) == 124);
static_assert(offsetof(TZ_FRAME_INFO, tpCompanyType) == 126);
static_assert(offsetof(TZ_FRAME_INFO, maTotalChannels) == 130);
static_assert(offsetof(TZ_FRAME_INFO, encryptType) == 132);
static_assert(offsetof(TZ_FRAME_INFO, customChangeType) == 140);
static_assert(offsetof(TZ_FRAME_INFO, rateValue) == 144);
static_assert(offsetof(TZ_FRAME_INFO, nSlice) == 148);
static_assert(offsetof(TZ_FRAME_INFO, blockTableOffset) == 156);
static_assert(offsetof(TZ_FRAME_INFO, fisheyeGain) == 160);
static_assert(offsetof(TZ_FRAME_INFO, fisheyeCircleX) == 164);
static_assert(offsetof(TZ_FRAME_INFO, encryptOffset) == 170);
static_assert(offsetof(TZ_FRAME_INFO, pictureStructure) == 172);
static_assert(offsetof(TZ_FRAME_INFO, ratioWidth) == 176);
static_assert(offsetof(TZ_FRAME_INFO, signatureSampleLen) == 180);
static_assert(offsetof(TZ_FRAME_INFO, signatureEncDecData) == 188);
static_assert(offsetof(TZ_FRAME_INFO, rotationAngle) == 192);
static_assert(offsetof(TZ_FRAME_INFO, extB0Value) == 194);
static_assert(offsetof(TZ_FRAME_INFO, extB0Data) == 196);
static_assert(offsetof(TZ_FRAME_INFO, audioExtRate) == 200);
static_assert(offsetof(TZ_FRAME_INFO, codecExtraData) == 204);
static_assert(offsetof(TZ_FRAME_INFO, codecExtraLen) == 208);
static_assert(offsetof(TZ_FRAME_INFO, hikPsByte) == 212);
static_assert(offsetof(TZ_FRAME_INFO, extB1TextLen) == 213);
static_assert(offsetof(TZ_FRAME_INFO, extB1Text) == 216);
static_assert(offsetof(TZ_FRAME_INFO, extB2SeqOffset) == 220);
#endif

void RelocateFrame(TZ_FRAME_INFO& frame, ByteSpan copy)
{
    const auto moved = [&](const void* pointer) {
        const size_t offset = OffsetInFrame(frame, pointer);
        return offset == kNotFound ? nullptr : copy.data() + offset;
    };
    frame.frameBody = moved(frame.frameBody);
    frame.signatureEncDecData = moved(frame.signatureEncDecData);
    frame.extB0Data = moved(frame.extB0Data);
    frame.extB1Text = reinterpret_cast<const char*>(moved(frame.extB1Text));
    frame.codecExtraData = moved(frame.codecExtraData);
    frame.frameData = copy.data();
}

void ClearPointers(TZ_FRAME_INFO& frame)
{
    frame.frameData = nullptr;
    frame.frameBody = nullptr;
    frame.signatureEncDecData = nullptr;
    frame.extB0Data = nullptr;
    frame.extB1Text = nullptr;
    frame.codecExtraData = nullptr;
}

}  // namespace Korvane::Tessaro
