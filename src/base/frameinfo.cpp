#include "base/frameinfo.h"

namespace Korvane::Tessaro {

// Hosts are compiled against these layouts. Those without pointers are the same for every host.
static_assert(sizeof(FRAME_POS_INFO) == 80 && offsetof(FRAME_POS_INFO, frameOffset) == 8);
static_assert(offsetof(FRAME_POS_INFO, reserved) == 16);
static_assert(sizeof(MEDIA_FILE_INFO) == 128 && offsetof(MEDIA_FILE_INFO, createTime) == 4);
static_assert(offsetof(MEDIA_FILE_INFO, fileDuration) == 8 && offsetof(MEDIA_FILE_INFO, frameCount) == 12);
static_assert(offsetof(MEDIA_FILE_INFO, videoCount) == 16 && offsetof(MEDIA_FILE_INFO, audioCount) == 20);
static_assert(offsetof(MEDIA_FILE_INFO, keyFrameCount) == 24 &&
              offsetof(MEDIA_FILE_INFO, maxFrameSize) == 28);
static_assert(offsetof(MEDIA_FILE_INFO, reserved) == 32 && sizeof(TZ_RTP_PARAM) == 32);
static_assert(offsetof(FILE_INDEX_INFO, frame) == 80);

// A frame record holds pointers: with 4-byte ones it is the 256-byte record, field by field. Wider pointers
// keep the fields and their order, each at its natural alignment.
#if UINTPTR_MAX == UINT32_MAX
static_assert(sizeof(TZ_FRAME_INFO) == 256 && sizeof(FILE_INDEX_INFO) == 336);
static_assert(offsetof(TZ_FRAME_INFO, frameType) == 0);
static_assert(offsetof(TZ_FRAME_INFO, frameSubType) == 4);
static_assert(offsetof(TZ_FRAME_INFO, encodeType) == 8);
static_assert(offsetof(TZ_FRAME_INFO, streamType) == 12);
static_assert(offsetof(TZ_FRAME_INFO, frameBody) == 16);
static_assert(offsetof(TZ_FRAME_INFO, frameBodyLen) == 20);
static_assert(offsetof(TZ_FRAME_INFO, frameData) == 24);
static_assert(offsetof(TZ_FRAME_INFO, frameDataLen) == 28);
static_assert(offsetof(TZ_FRAME_INFO, year) == 32);
static_assert(offsetof(TZ_FRAME_INFO, month) == 36);
static_assert(offsetof(TZ_FRAME_INFO, day) == 40);
static_assert(offsetof(TZ_FRAME_INFO, hour) == 44);
static_assert(offsetof(TZ_FRAME_INFO, minute) == 48);
static_assert(offsetof(TZ_FRAME_INFO, second) == 52);
static_assert(offsetof(TZ_FRAME_INFO, millisecond) == 56);
static_assert(offsetof(TZ_FRAME_INFO, timeStamp) == 60);
static_assert(offsetof(TZ_FRAME_INFO, frameSeq) == 64);
static_assert(offsetof(TZ_FRAME_INFO, frameRate) == 68);
static_assert(offsetof(TZ_FRAME_INFO, width) == 72);
static_assert(offsetof(TZ_FRAME_INFO, height) == 76);
static_assert(offsetof(TZ_FRAME_INFO, deinterlace) == 80);
static_assert(offsetof(TZ_FRAME_INFO, mediaFlag) == 84);
static_assert(offsetof(TZ_FRAME_INFO, samplesPerSec) == 88);
static_assert(offsetof(TZ_FRAME_INFO, bitsPerSample) == 92);
static_assert(offsetof(TZ_FRAME_INFO, channels) == 96);
static_assert(offsetof(TZ_FRAME_INFO, valid) == 100);
static_assert(offsetof(TZ_FRAME_INFO, fogFlag) == 104);
static_assert(offsetof(TZ_FRAME_INFO, fogThMode) == 108);
static_assert(offsetof(TZ_FRAME_INFO, fogThIntension) == 112);
static_assert(offsetof(TZ_FRAME_INFO, fogAirLightMode) == 116);
static_assert(offsetof(TZ_FRAME_INFO, fogAirLightIntension) == 120);
static_assert(offsetof(TZ_FRAME_INFO, svcAllLevels) == 124);
static_assert(offsetof(TZ_FRAME_INFO, svcLevelOrder) == 125);
static_assert(offsetof(TZ_FRAME_INFO, tpCompanyType) == 126);
static_assert(offsetof(TZ_FRAME_INFO, tpStreamHeaderLen) == 128);
static_assert(offsetof(TZ_FRAME_INFO, maTotalChannels) == 130);
static_assert(offsetof(TZ_FRAME_INFO, maCurChannel) == 131);
static_assert(offsetof(TZ_FRAME_INFO, encryptType) == 132);
static_assert(offsetof(TZ_FRAME_INFO, encryptLen) == 136);
static_assert(offsetof(TZ_FRAME_INFO, customChangeType) == 140);
static_assert(offsetof(TZ_FRAME_INFO, customChangeLen) == 141);
static_assert(offsetof(TZ_FRAME_INFO, customChangeValue) == 142);
static_assert(offsetof(TZ_FRAME_INFO, reserved1) == 143);
static_assert(offsetof(TZ_FRAME_INFO, rateValue) == 144);
static_assert(offsetof(TZ_FRAME_INFO, rateDenominator) == 146);
static_assert(offsetof(TZ_FRAME_INFO, nSlice) == 148);
static_assert(offsetof(TZ_FRAME_INFO, mSlice) == 150);
static_assert(offsetof(TZ_FRAME_INFO, sliceWidth) == 152);
static_assert(offsetof(TZ_FRAME_INFO, sliceHeight) == 154);
static_assert(offsetof(TZ_FRAME_INFO, blockTableOffset) == 156);
static_assert(offsetof(TZ_FRAME_INFO, blockTableLen) == 158);
static_assert(offsetof(TZ_FRAME_INFO, fisheyeGain) == 160);
static_assert(offsetof(TZ_FRAME_INFO, fisheyeDenoiseLevel) == 161);
static_assert(offsetof(TZ_FRAME_INFO, fisheyeInstallStyle) == 162);
static_assert(offsetof(TZ_FRAME_INFO, fisheyeCorrectMode) == 163);
static_assert(offsetof(TZ_FRAME_INFO, fisheyeCircleX) == 164);
static_assert(offsetof(TZ_FRAME_INFO, fisheyeCircleY) == 166);
static_assert(offsetof(TZ_FRAME_INFO, fisheyeRadius) == 168);
static_assert(offsetof(TZ_FRAME_INFO, encryptOffset) == 170);
static_assert(offsetof(TZ_FRAME_INFO, reserved2) == 171);
static_assert(offsetof(TZ_FRAME_INFO, pictureStructure) == 172);
static_assert(offsetof(TZ_FRAME_INFO, ratioWidth) == 176);
static_assert(offsetof(TZ_FRAME_INFO, ratioHeight) == 177);
static_assert(offsetof(TZ_FRAME_INFO, ratioEncodeWidth) == 178);
static_assert(offsetof(TZ_FRAME_INFO, ratioEncodeHeight) == 179);
static_assert(offsetof(TZ_FRAME_INFO, signatureSampleLen) == 180);
static_assert(offsetof(TZ_FRAME_INFO, signatureEncDecLen) == 184);
static_assert(offsetof(TZ_FRAME_INFO, signatureDigestAlgorithm) == 186);
static_assert(offsetof(TZ_FRAME_INFO, signatureEncryptAlgorithm) == 187);
static_assert(offsetof(TZ_FRAME_INFO, signatureEncDecData) == 188);
static_assert(offsetof(TZ_FRAME_INFO, rotationAngle) == 192);
static_assert(offsetof(TZ_FRAME_INFO, extB0DataLen) == 193);
static_assert(offsetof(TZ_FRAME_INFO, extB0Value) == 194);
static_assert(offsetof(TZ_FRAME_INFO, extB0Data) == 196);
static_assert(offsetof(TZ_FRAME_INFO, audioExtRate) == 200);
static_assert(offsetof(TZ_FRAME_INFO, codecExtraData) == 204);
static_assert(offsetof(TZ_FRAME_INFO, codecExtraLen) == 208);
static_assert(offsetof(TZ_FRAME_INFO, hikPsByte) == 212);
static_assert(offsetof(TZ_FRAME_INFO, extB1TextLen) == 213);
static_assert(offsetof(TZ_FRAME_INFO, reserved3) == 214);
static_assert(offsetof(TZ_FRAME_INFO, extB1Text) == 216);
static_assert(offsetof(TZ_FRAME_INFO, extB2SeqOffset) == 220);
static_assert(offsetof(TZ_FRAME_INFO, reserved4) == 224);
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
